// sql.dateandtime: DATE_TRUNC, DATE_ADD, DATE_DIFF and PARSE_DURATION.
//
// The unit is written from the fixed table of date_units.hpp, never from
// the call's text; the amount of DATE_ADD is multiplied into an interval
// rather than quoted inside one, so that it may be a column.
#include "translator/functions/catalogue/sql_dateandtime_shared.hpp"

namespace velmora::catalogue::dateandtime {

// Adds the entries that truncate, shift and compare timestamps by a unit, and the one that reads a
// duration from a text. The first three build their templates with with_unit(), which puts a
// setter in front, so that the unit placeholder and the branches after it see the dialect's word
// and not the one in the call. The language passed to with_unit() must therefore fit the dialect
// method that receives the template. Branches compare with that dialect's spelling, upper case for
// BigQuery and lower case for DataFusion; a word in the other case would fall through to the else
// part.
void declare_arithmetic(CatalogueModule& m) {
    // DuckDB has no template of its own here: the general sql() one is built with DuckDB's units,
    // and the other three dialects override it. In DataFusion the branch decides the type of the
    // answer: 'month' on 2024-03-15 10:30:45 gives the DATE 2024-03-01, while 'hour' stays a
    // timestamp at 10:00:00. If the table gains another unit longer than a day, the list in the
    // branch needs it too, or DataFusion would answer a timestamp where DuckDB answers a DATE.
    m.add("date_trunc_function", [] {
        // This is template text and not a value: the argument's SQL takes its place when the
        // template is rendered. DataFusion's template can therefore hold it in both branches, of
        // which one is written out. The documented results for 'day' and 'month' are bare dates,
        // the one for 'hour' carries its time.
        const std::string ts = arg("timestamp");
        // BigQuery's DATE_TRUNC takes a DATE. DuckDB answers a DATE for the
        // units from a day up; DataFusion is cast to the same.
        return Fn("DATE_TRUNC")
            .category(C::DATE_AND_TIME__FORMATTING_DATE)
            .sql(with_unit("DATE_TRUNC", L::DUCKDB, "DATE_TRUNC('{{ unit }}', " + ts + ")"))
            .trino(with_unit("DATE_TRUNC", L::TRINO, "DATE_TRUNC('{{ unit }}', " + ts + ")"))
            .bigquery(with_unit("DATE_TRUNC", L::BIGQUERY, "TIMESTAMP_TRUNC(" + ts + ", {{ unit }})"))
            .datafusion(with_unit("DATE_TRUNC", L::DATAFUSION,
                                  "{% if unit in ['day', 'week', 'month', 'quarter', 'year'] %}"
                                  "CAST(date_trunc('{{ unit }}', " + ts + ") AS DATE)"
                                  "{% else %}date_trunc('{{ unit }}', " + ts + "){% endif %}"))
            .positions({"timestamp", "unit"})
            .signatures("TIMESTAMP, VARCHAR -> TIMESTAMP")
            .doc(FunctionDoc::create({
                .description = "Returns the given timestamp truncated to the given unit.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("timestamp", "TIMESTAMP", "The TIMESTAMP to truncate"),
                     param("unit", "VARCHAR", "The time unit to truncate to (e.g., 'day', 'hour', 'month')")},
                    returns("TIMESTAMP", "The timestamp truncated to the specified unit"))},
                .notes = bullets({"Truncates timestamp to the beginning of the specified unit",
                                  "Common units: 'second', 'minute', 'hour', 'day', 'week', 'month', 'quarter', 'year'",
                                  "Useful for grouping timestamps into time buckets",
                                  "Time components smaller than the unit are set to their minimum values",
                                  "Example: DATE_TRUNC(timestamp, 'day') returns midnight of that day"}),
            }))
            .examples({ex("DATE_TRUNC(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), 'day')",
                          "TIMESTAMP '2024-03-15 00:00:00'", result("2024-03-15", T::TIMESTAMP),
                          "Truncate to start of day"),
                       ex("DATE_TRUNC(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), 'hour')",
                          "TIMESTAMP '2024-03-15 10:00:00'", result("2024-03-15T10:00:00", T::TIMESTAMP),
                          "Truncate to start of hour"),
                       ex("DATE_TRUNC(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), 'month')",
                          "TIMESTAMP '2024-03-01 00:00:00'", result("2024-03-01", T::TIMESTAMP),
                          "Truncate to start of month")});
    });
    // DuckDB multiplies the amount by an interval of one unit: 7 with 'day' becomes (7) * INTERVAL
    // 1 day. DataFusion builds the interval's text when the query runs: -1 with 'month' is joined
    // into '-1 month' and cast to INTERVAL. A quarter is written there as three months, so 2
    // quarters become '6 month'.
    m.add("date_add_function", [] {
        // The parentheses keep an amount such as a + b whole before a template multiplies it;
        // without them a + b * 7 would scale b alone. Trino's template takes the bare argument,
        // since the commas already set it apart. In BigQuery a month is added to a DATETIME and
        // the sum turned back by TIMESTAMP(); neither conversion names a zone, so both use the
        // same default. Weeks become days there: 2 weeks are written as ((2) * 7) DAY.
        const std::string ts = arg("timestamp"), value = "(" + arg("value") + ")";
        // BigQuery adds months, quarters and years to a DATETIME only, and
        // weeks to neither; DataFusion reads no quarter in an interval text.
        return Fn("DATE_ADD")
            .category(C::DATE_AND_TIME__ARITHMETIC_DATE)
            .trino(with_unit("DATE_ADD", L::TRINO, "DATE_ADD('{{ unit }}', " + arg("value") + ", " + ts + ")"))
            .duckdb(with_unit("DATE_ADD", L::DUCKDB, "DATE_ADD(" + ts + ", " + value + " * INTERVAL 1 {{ unit }})"))
            .bigquery(with_unit("DATE_ADD", L::BIGQUERY,
                                "{% if unit in ['MONTH', 'QUARTER', 'YEAR'] %}"
                                "TIMESTAMP(DATETIME_ADD(DATETIME(" + ts + "), INTERVAL " + value + " {{ unit }}))"
                                "{% elif unit == 'WEEK' %}TIMESTAMP_ADD(" + ts + ", INTERVAL (" + value + " * 7) DAY)"
                                "{% else %}TIMESTAMP_ADD(" + ts + ", INTERVAL " + value + " {{ unit }}){% endif %}"))
            .datafusion(with_unit("DATE_ADD", L::DATAFUSION,
                                  "{% if unit == 'quarter' %}(" + ts + " + CAST(CAST(" + value +
                                      " * 3 AS VARCHAR) || ' month' AS INTERVAL))"
                                      "{% else %}(" + ts + " + CAST(CAST(" + value +
                                      " AS VARCHAR) || ' {{ unit }}' AS INTERVAL)){% endif %}"))
            .positions({"timestamp", "unit", "value"})
            .signatures("TIMESTAMP, VARCHAR, BIGINT -> TIMESTAMP")
            .doc(FunctionDoc::create({
                .description = "Returns the date/timestamp after adding a given number of a given units to the given "
                               "date/timestamp.",
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .parameters = {param("timestamp", "TIMESTAMP", "The base timestamp"),
                                   param("unit", "VARCHAR", "The time unit to add (e.g., 'day', 'hour', 'month')"),
                                   param("value", "BIGINT", "The number of units to add")},
                    .return_type = returns("TIMESTAMP", "A new timestamp with the interval added"),
                    .display_order = 300})},
                .notes = bullets({"Adds a specified interval to a timestamp",
                                  "Common units: 'second', 'minute', 'hour', 'day', 'week', 'month', 'year'",
                                  "Value can be positive (future) or negative (past)",
                                  "Useful for date arithmetic and scheduling", "Handles month/year boundaries correctly"}),
            }))
            .examples({ex("DATE_ADD(TIMESTAMP '2024-03-15 10:00:00', 'day', 7)", "TIMESTAMP '2024-03-22 10:00:00'",
                          result("2024-03-22T10:00:00", T::TIMESTAMP), "Add 7 days"),
                       ex("DATE_ADD(TIMESTAMP '2024-03-15 10:00:00', 'hour', 3)", "TIMESTAMP '2024-03-15 13:00:00'",
                          result("2024-03-15T13:00:00", T::TIMESTAMP), "Add 3 hours"),
                       ex("DATE_ADD(TIMESTAMP '2024-03-15 10:00:00', 'month', -1)", "TIMESTAMP '2024-02-15 10:00:00'",
                          result("2024-02-15T10:00:00", T::TIMESTAMP), "Subtract 1 month")});
    });
    // The result is timestamp2 minus timestamp1, but the dialects want the two in different
    // orders: DuckDB and Trino take the start first, BigQuery the end. Swapping them in one
    // template would flip the sign in that dialect alone. DuckDB's DATE_SUB is the function that
    // counts finished units: 15 March 10:00 to 16 March 09:00 is 23 hours and gives 0 days, where
    // its DATE_DIFF would give 1.
    m.add("date_diff_function", [] {
        // BigQuery's weeks are counted from finished days: 20 days give DIV(20, 7), which is 2,
        // and -20 gives -2 because DIV cuts toward zero. In DataFusion both timestamps become
        // seconds and the unit stands as a divisor, so the table has to supply a number there and
        // not a word. With a divisor of 86400, 27 hours are 97200 seconds, 1.125 after the
        // division, and trunc() leaves 1; minus 27 hours gives -1.
        const std::string t1 = arg("timestamp1"), t2 = arg("timestamp2");
        // The whole units elapsed, as Trino and BigQuery count them: DuckDB's
        // DATE_DIFF counts the unit boundaries crossed instead (23:00 to 01:00
        // is a day there), and DataFusion's DATE_PART of the difference reads
        // one field of the interval (a day and three hours gave 3 hours).
        return Fn("DATE_DIFF")
            .category(C::DATE_AND_TIME__ARITHMETIC_DATE)
            .duckdb(with_unit("DATE_DIFF", L::DUCKDB, "DATE_SUB('{{ unit }}', " + t1 + ", " + t2 + ")"))
            .trino(with_unit("DATE_DIFF", L::TRINO, "DATE_DIFF('{{ unit }}', " + t1 + ", " + t2 + ")"))
            .bigquery(with_unit("DATE_DIFF", L::BIGQUERY,
                                "{% if unit == 'WEEK' %}DIV(TIMESTAMP_DIFF(" + t2 + ", " + t1 +
                                    ", DAY), 7){% else %}TIMESTAMP_DIFF(" + t2 + ", " + t1 + ", {{ unit }}){% endif %}"))
            .datafusion(with_unit("DATE_DIFF", L::DATAFUSION,
                                  "CAST(trunc((date_part('epoch', " + t2 + ") - date_part('epoch', " + t1 +
                                      ")) / {{ unit }}) AS BIGINT)"))
            .positions({"timestamp1", "timestamp2", "unit"})
            .signatures("TIMESTAMP, TIMESTAMP, VARCHAR -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the difference between the two given timestamps in the given unit.",
                .signatures = {DocSignature::make(DocSignatureSpec{
                    .parameters = {param("timestamp1", "TIMESTAMP", "The start timestamp"),
                                   param("timestamp2", "TIMESTAMP", "The end timestamp"),
                                   param("unit", "VARCHAR", "The time unit for the difference (e.g., 'day', 'hour')")},
                    .return_type = returns("BIGINT", "The number of units between the two timestamps as BIGINT"),
                    .display_order = 400})},
                .notes = bullets({"Calculates difference between two timestamps",
                                  "Result is timestamp2 - timestamp1 in the specified unit",
                                  "Common units: 'second', 'minute', 'hour', 'day', 'week', 'month', 'year'",
                                  "Positive if timestamp2 is after timestamp1, negative otherwise",
                                  "Useful for calculating durations and time elapsed"}),
            }))
            .examples({ex("DATE_DIFF(TIMESTAMP '2024-03-15 10:00:00', TIMESTAMP '2024-03-22 10:00:00', 'day')", "7",
                          result(int64_t{7}, T::BIGINT), "Difference in days"),
                       ex("DATE_DIFF(TIMESTAMP '2024-03-15 10:00:00', TIMESTAMP '2024-03-15 13:00:00', 'hour')", "3",
                          result(int64_t{3}, T::BIGINT), "Difference in hours")});
    });
    // not_supported fills the general template, so Trino and BigQuery, which get none of their own
    // here, end there, while DuckDB and DataFusion override it. The cast leaves the reading to the
    // engine, so '2 hours 30 minutes' gives one interval from several units. Months stay months,
    // since they have no fixed length: '3 months' is documented as '3 mons' and not as a number of
    // days. The examples of TO_MILLISECONDS build their intervals with this function, so they
    // depend on it as well.
    m.add("parse_duration_function", [] {
        // A cast reads a column as well as a literal. BigQuery has no
        // PARSE_DURATION and Trino's reads only forms such as '1d' or
        // '3.5h', not the documented '1 day'.
        return Fn("PARSE_DURATION")
            .category(C::DATE_AND_TIME__DURATION)
            .sql(not_supported)
            .duckdb("CAST(" + arg("duration") + " AS INTERVAL)")
            .datafusion("CAST(" + arg("duration") + " AS INTERVAL)")
            .positions({"duration"})
            .inference(I::STATIC)
            .signatures("VARCHAR -> INTERVAL")
            .doc(FunctionDoc::create({
                .description = "Returns an interval from the given duration string.",
                .signatures = {doc_signature(
                    {param("duration", "VARCHAR", "A duration string to parse (e.g., '1 day', '2 hours')")},
                    returns("INTERVAL", "An INTERVAL value representing the duration"))},
                .notes = bullets({"Parses duration strings into INTERVAL values",
                                  "Supports formats like '1 day', '2 hours 30 minutes', '3 months'",
                                  "Useful for creating intervals from string representations",
                                  "Common units: seconds, minutes, hours, days, weeks, months, years",
                                  "Can combine multiple units in a single string"}),
            }))
            .examples({ex("PARSE_DURATION('1 day')", "INTERVAL '1 day'", result("1 days", T::INTERVAL),
                          "Parse 1 day interval"),
                       ex("PARSE_DURATION('2 hours 30 minutes')", "INTERVAL '2 hours 30 minutes'",
                          result("2 hours 30 mins", T::INTERVAL), "Parse combined interval"),
                       ex("PARSE_DURATION('3 months')", "INTERVAL '3 months'", result("3 mons", T::INTERVAL),
                          "Parse 3 months interval")});
    });
}

}  // namespace velmora::catalogue::dateandtime
