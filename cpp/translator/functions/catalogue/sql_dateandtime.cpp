// sql.dateandtime: the current timestamp and the conversions between
// timestamps, ISO 8601 texts, unix times and milliseconds; truncation,
// arithmetic and durations (sql_dateandtime_arithmetic.cpp); formatting,
// parsing and extraction (sql_dateandtime_formatting.cpp).
//
// Where an engine's function of the same name gives another result than
// the documented one, the entry writes that engine's form with the
// documented result: DuckDB's TO_TIMESTAMP answers a TIMESTAMP WITH TIME
// ZONE, Trino's TO_ISO8601 adds milliseconds and a zone, BigQuery's
// TIMESTAMP_SECONDS takes no DECIMAL, DataFusion has no TO_MILLISECONDS.
#include "translator/functions/catalogue/sql_dateandtime_shared.hpp"

namespace velmora::catalogue {

using namespace dateandtime;

// Fills a catalogue module with the entries that give the current time and turn timestamps into
// texts, unix seconds and back, and intervals into milliseconds. An entry is a name and a
// capture-free lambda, whose Fn chain holds the SQL templates per dialect, the type signature and
// the documentation. arg() puts a placeholder into a template for the argument of that name, so
// the names given to positions() must match the ones the templates ask for. The entries share no
// state. Control ends by passing the same module to declare_arithmetic() and then
// declare_formatting(), which add the rest.
void declare_sql_dateandtime(CatalogueModule& m) {
    // There is no argument, so the chain has no positions() call and the signature starts at the
    // arrow. The general sql() template covers the dialects without one of their own; DuckDB gets
    // now() in its place.
    m.add("current_timestamp_function", [] {
        // The example reads just the year from the clock, so its documented 2026 holds for a run
        // in that year and cannot be compared with a run in another.
        return Fn("CURRENT_TIMESTAMP")
            .category(C::METAPROGRAMMING__NON_DETERMINISTIC)
            .sql("current_timestamp")
            .duckdb("now()")
            .inference(I::STATIC)
            .signatures("-> TIMESTAMP")
            .aliases({"NOW"})
            .doc(FunctionDoc::create({
                .description = "Returns the current date and time.",
                .signatures = {doc_signature({}, returns("TIMESTAMP", "The current timestamp at execution time"))},
                .notes = bullets({"Returns current date and time as a TIMESTAMP",
                                  "Non-deterministic: value changes each time it is evaluated",
                                  "Useful for recording when data was processed", "Alias: NOW",
                                  "Execution time depends on when the query runs",
                                  "Use with caution in features that require reproducibility"}),
            }))
            .examples({ex("EXTRACT(YEAR FROM @literal(CURRENT_TIMESTAMP()))", "2026", result("2026", T::BIGINT),
                          "Get current timestamp (non-deterministic, example output)")});
    });
    // Both separators of the documented format have to be read in the four dialects. For Trino,
    // '2024-12-25 14:45:00' first becomes '2024-12-25T14:45:00' through REPLACE, is then parsed to
    // a timestamp with a zone, and the outer CAST drops the zone. A text that already has the T
    // and no space passes REPLACE unchanged.
    m.add("from_iso8601_timestamp_function", [] {
        // One example has the T and the other a space, so together they exercise both forms; keep
        // the pair when changing a template.
        return Fn("FROM_ISO8601_TIMESTAMP")
            .category(C::DATE_AND_TIME__PARSING_DATE)
            // Trino reads only the T separator, and its answer carries a zone;
            // BigQuery's CAST reads both separators.
            .duckdb(arg("string") + "::TIMESTAMP")
            .trino("CAST(FROM_ISO8601_TIMESTAMP(REPLACE(" + arg("string") + ", ' ', 'T')) AS TIMESTAMP)")
            .bigquery("CAST(" + arg("string") + " AS TIMESTAMP)")
            .datafusion("to_timestamp(" + arg("string") + ")")
            .positions({"string"})
            .inference(I::STATIC)
            .signatures("VARCHAR -> TIMESTAMP")
            .doc(FunctionDoc::create({
                .description = "Returns a timestamp from the given ISO 8601 string.",
                .signatures = {doc_signature({param("string", "VARCHAR", "An ISO 8601 formatted timestamp string")},
                                             returns("TIMESTAMP", "A TIMESTAMP value parsed from the ISO 8601 string"))},
                .notes = bullets({"Parses ISO 8601 formatted datetime strings",
                                  "Format: YYYY-MM-DDTHH:MM:SS or YYYY-MM-DD HH:MM:SS",
                                  "Supports timezone information in the input string",
                                  "Returns NULL if the string is not valid ISO 8601 format",
                                  "Useful for converting standardized datetime strings to timestamps"}),
            }))
            .examples({ex("FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:00')", "TIMESTAMP '2024-03-15 10:30:00'",
                          result("2024-03-15T10:30:00", T::TIMESTAMP), "Parse ISO 8601 timestamp"),
                       ex("FROM_ISO8601_TIMESTAMP('2024-12-25 14:45:00')", "TIMESTAMP '2024-12-25 14:45:00'",
                          result("2024-12-25T14:45:00", T::TIMESTAMP), "Parse timestamp with space separator")});
    });
    // The four templates write the same text from codes that differ: Trino's minutes are %i, and
    // %M there would write 10:30 on 15 March as 10:March. The T follows no percent sign, so it is
    // copied as it stands.
    m.add("to_iso8601_function", [] {
        // The format stops at whole seconds, so 10:30:00.75 is written as 10:30:00, and a trip
        // back through FROM_ISO8601_TIMESTAMP does not restore the fraction. BigQuery takes the
        // format first and the timestamp second, the reverse of the other three.
        return Fn("TO_ISO8601")
            .category(C::DATE_AND_TIME__FORMATTING_DATE)
            .duckdb("strftime(" + arg("timestamp") + ", '%Y-%m-%dT%H:%M:%S')")
            .trino("DATE_FORMAT(" + arg("timestamp") + ", '%Y-%m-%dT%H:%i:%s')")
            .bigquery("FORMAT_TIMESTAMP('%Y-%m-%dT%H:%M:%S', " + arg("timestamp") + ")")
            .datafusion("to_char(" + arg("timestamp") + ", '%Y-%m-%dT%H:%M:%S')")
            .positions({"timestamp"})
            .inference(I::STATIC)
            .signatures("TIMESTAMP -> VARCHAR")
            .doc(FunctionDoc::create({
                .description = "Returns an ISO 8601 string from the given timestamp.",
                .display_order = 400,
                .signatures = {doc_signature({param("timestamp", "TIMESTAMP", "A TIMESTAMP value to convert")},
                                             returns("VARCHAR", "An ISO 8601 formatted string representation"))},
                .notes = bullets({"Converts timestamp to ISO 8601 string format", "Output format: YYYY-MM-DDTHH:MM:SS",
                                  "Includes timezone information",
                                  "Useful for standardized datetime string representation",
                                  "Inverse of FROM_ISO8601_TIMESTAMP"}),
            }))
            .examples({ex("TO_ISO8601(TIMESTAMP '2024-03-15 10:30:00')", "'2024-03-15T10:30:00'",
                          result("2024-03-15T10:30:00", T::VARCHAR), "Convert timestamp to ISO 8601")});
    });
    // 1710498645.25 seconds become 1710498645250000 microseconds, which keeps the quarter second.
    // round() comes before the cast because a product of binary fractions can land just under the
    // whole number, and a truncating cast would then be a microsecond short. The factor and the
    // function belong together: make_timestamp with one argument, TIMESTAMP_MICROS and
    // to_timestamp_micros read microseconds, while Trino's FROM_UNIXTIME reads seconds and gets no
    // factor.
    m.add("from_unixtime_function", [] {
        // The seconds as whole microseconds, so that a DECIMAL keeps its
        // fraction and the answer is a TIMESTAMP without a zone.
        return Fn("FROM_UNIXTIME")
            .category(C::DATE_AND_TIME__CONVERSION_DATE)
            .duckdb("make_timestamp(CAST(round(" + arg("unixtime") + "::DOUBLE * 1000000) AS BIGINT))")
            .trino("FROM_UNIXTIME(" + arg("unixtime") + ")")
            .bigquery("TIMESTAMP_MICROS(CAST(ROUND(" + arg("unixtime") + " * 1000000) AS INT64))")
            .datafusion("to_timestamp_micros(CAST(round(" + arg("unixtime") + " * 1000000) AS BIGINT))")
            .positions({"unixtime"})
            .inference(I::STATIC)
            .signatures("[BIGINT | DECIMAL] -> TIMESTAMP")
            .doc(FunctionDoc::create({
                .description = "Returns a timestamp from the given unix timestamp (BIGINT representation of the number "
                               "of seconds since 1970-01-01 00:00:00 UTC).",
                .signatures = {doc_signature(
                    {param("unixtime", "BIGINT", "Unix timestamp (seconds since 1970-01-01 00:00:00 UTC)")},
                    returns("TIMESTAMP", "A TIMESTAMP value corresponding to the unix timestamp"))},
                .notes = bullets({"Converts Unix epoch timestamp to TIMESTAMP",
                                  "Input is seconds since January 1, 1970 00:00:00 UTC",
                                  "Accepts BIGINT or DECIMAL values",
                                  "Useful for converting Unix timestamps from external systems",
                                  "Inverse of TO_UNIXTIME"}),
            }))
            .examples({});
    });
    // DuckDB's EPOCH also accepts an INTERVAL and then counts its length, which is how
    // TO_MILLISECONDS uses it below. The cast to TIMESTAMP fixes the meaning here to a point in
    // time, and lets a DATE in as its midnight: 1970-01-02 gives 86400.
    m.add("to_unixtime_function", [] {
        // EPOCH answers in seconds with the fraction after the point, so 1970-01-01 00:00:01.5
        // gives 1.5 in DuckDB. No factor has to be undone, since FROM_UNIXTIME applies its own
        // inside its templates.
        return Fn("TO_UNIXTIME")
            .category(C::DATE_AND_TIME__CONVERSION_DATE)
            .duckdb("EPOCH(" + arg("timestamp") + "::TIMESTAMP)")
            .trino("TO_UNIXTIME(" + arg("timestamp") + ")")
            .bigquery("UNIX_SECONDS(" + arg("timestamp") + ")")
            .datafusion("extract(epoch FROM " + arg("timestamp") + ")")
            .positions({"timestamp"})
            .inference(I::STATIC)
            .signatures("TIMESTAMP -> DECIMAL")
            .doc(FunctionDoc::create({
                .description = "Returns a unix timestamp (BIGINT representation of the number of seconds since "
                               "1970-01-01 00:00:00 UTC) from the given timestamp.",
                .signatures = {doc_signature({param("timestamp", "TIMESTAMP", "A TIMESTAMP value to convert")},
                                             returns("DECIMAL", "Unix timestamp as DECIMAL (seconds since epoch)"))},
                .notes = bullets({"Converts TIMESTAMP to Unix epoch seconds",
                                  "Returns seconds since January 1, 1970 00:00:00 UTC",
                                  "Result is a DECIMAL to preserve sub-second precision",
                                  "Useful for interoperability with systems using Unix timestamps",
                                  "Inverse of FROM_UNIXTIME"}),
            }))
            .examples({});
    });
    // DuckDB and DataFusion scale the seconds first and cut afterwards: 1.0006 seconds give
    // 1000.6, trunc() makes it 1000, and the cast has a whole number to convert. Cutting before
    // the multiplication would lose the milliseconds. BigQuery adds the interval to the epoch
    // instead, reads the sum as 1000600 microseconds, and DIV by 1000 gives 1000. DIV cuts toward
    // zero as trunc() does, so minus 1.0006 seconds gives -1000 in these three dialects.
    m.add("to_milliseconds_function", [] {
        // Truncated toward zero, as documented: DuckDB's and BigQuery's casts
        // round (1.0006 seconds gave 1001), and DataFusion has no
        // TO_MILLISECONDS.
        return Fn("TO_MILLISECONDS")
            .category(C::DATE_AND_TIME__DURATION)
            .trino("TO_MILLISECONDS(" + arg("interval") + ")")
            .duckdb("CAST(trunc(EPOCH(" + arg("interval") + ") * 1000) AS BIGINT)")
            .bigquery("DIV(UNIX_MICROS(TIMESTAMP_MICROS(0) + " + arg("interval") + "), 1000)")
            .datafusion("CAST(trunc(date_part('epoch', " + arg("interval") + ") * 1000) AS BIGINT)")
            .positions({"interval"})
            .inference(I::STATIC)
            .signatures("INTERVAL -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the truncated number of milliseconds in the given interval.",
                .signatures = {doc_signature({param("interval", "INTERVAL", "An INTERVAL value to convert")},
                                             returns("BIGINT", "The total number of milliseconds as BIGINT"))},
                .notes = bullets({"Converts interval duration to milliseconds", "Returns truncated millisecond count",
                                  "Useful for duration calculations and comparisons",
                                  "Result is always a whole number (BIGINT)",
                                  "Sub-millisecond precision is truncated, not rounded"}),
            }))
            .examples({ex("TO_MILLISECONDS(PARSE_DURATION('1 second'))", "1000", result(int64_t{1000}, T::BIGINT),
                          "Convert 1 second to milliseconds"),
                       ex("TO_MILLISECONDS(PARSE_DURATION('5 minutes'))", "300000",
                          result(int64_t{300000}, T::BIGINT), "Convert 5 minutes to milliseconds")});
    });
    // The display_order numbers run across the files and do not follow the order of these calls:
    // EXTRACT_FROM_DATE has 100, DATE_TRUNC 200, DATE_FORMAT 300 and TO_ISO8601 400. Look at the
    // other two files before choosing a new one.
    dateandtime::declare_arithmetic(m);
    dateandtime::declare_formatting(m);
}

}  // namespace velmora::catalogue
