// sql.dateandtime: DATE_FORMAT, DATE_PARSE and EXTRACT_FROM_DATE.
//
// Formats are strftime's (%Y-%m-%d %H:%M:%S). Trino reads MySQL's codes,
// where %M is the month's name and %i the minutes, so its templates rename
// the two codes that differ; BigQuery formats a TIMESTAMP with
// FORMAT_TIMESTAMP, its FORMAT_DATE taking a DATE only.
#include "translator/functions/catalogue/sql_dateandtime_shared.hpp"

namespace velmora::catalogue::dateandtime {

namespace {

// Adds the entries that write a timestamp as a text, read one from a text, and take a single field
// out of one. Writing and parsing share a strftime format, which this helper rewrites for Trino
// with filters that run on the argument's SQL while the template is rendered: '%H:%M:%S' becomes
// '%H:%i:%s'. The filters mind case, so %m for the month stays, and neither replacement yields a
// code the other looks for. An entry that uses the helper must have a position named format.
// Extraction takes a unit instead and goes through with_unit().
std::string trino_format() { return "{{ jexpr(p('format')) | replace('%M', '%i') | replace('%S', '%s') }}"; }

// Puts the format after the parameters passed in, because it is the last position in both entries
// that call this, DATE_FORMAT and DATE_PARSE. The list comes by value, so the push_back changes no
// vector of the caller's.
std::vector<DocParamPtr> format_param(std::vector<DocParamPtr> first, std::string description) {
    first.push_back(param("format", "VARCHAR", std::move(description)));
    // A by-value parameter is moved out by a plain return, so the list is not copied and needs no
    // std::move.
    return first;
}

}  // namespace

void declare_formatting(CatalogueModule& m) {
    // BigQuery's FORMAT_TIMESTAMP wants the format before the timestamp, the other three after it.
    // Arguments are placed by name and not by number, so the order of the call itself stays the
    // same for every dialect.
    m.add("date_format_function", [] {
        // The second example is the one that shows a lost renaming on Trino: with %M left in
        // place, 10:30:45 would come out as 10:March:45. The first has no code that the renaming
        // touches.
        return Fn("DATE_FORMAT")
            .category(C::DATE_AND_TIME__FORMATTING_DATE)
            .duckdb("strftime(" + arg("timestamp") + ", " + arg("format") + ")")
            .trino("DATE_FORMAT(" + arg("timestamp") + ", " + trino_format() + ")")
            .bigquery("FORMAT_TIMESTAMP(" + arg("format") + ", " + arg("timestamp") + ")")
            .datafusion("to_char(" + arg("timestamp") + ", " + arg("format") + ")")
            .positions({"timestamp", "format"})
            .inference(I::STATIC)
            .signatures("TIMESTAMP, VARCHAR -> VARCHAR")
            .doc(FunctionDoc::create({
                .description = "Returns a string from the given timestamp and format.",
                .display_order = 300,
                .signatures = {doc_signature(format_param({param("timestamp", "TIMESTAMP", "The TIMESTAMP to format")},
                                                          "The format string (e.g., '%Y-%m-%d')"),
                                             returns("VARCHAR", "A formatted string representation of the timestamp"))},
                .notes = bullets({"Formats timestamp according to the specified format string",
                                  "Format uses strftime-style placeholders (e.g., %Y for year, %m for month)",
                                  "Useful for custom date/time string representations",
                                  "Format syntax varies slightly by database engine",
                                  "Common patterns: '%Y-%m-%d' for date, '%H:%M:%S' for time"}),
            }))
            .examples({ex("DATE_FORMAT(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), '%Y-%m-%d')", "'2024-03-15'",
                          result("2024-03-15", T::VARCHAR), "Format as date only"),
                       ex("DATE_FORMAT(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), '%H:%M:%S')", "'10:30:45'",
                          result("10:30:45", T::VARCHAR), "Format as time only")});
    });
    // Trino gets the same renaming as in DATE_FORMAT, so one format serves for writing and
    // reading: '%d/%m/%Y %H:%M' is sent as '%d/%m/%Y %H:%i'. A change to one of the two entries'
    // formats has to be made in the other too.
    m.add("date_parse_function", [] {
        // A time of day that the format leaves out is read as zero: '2024-03-15' gives midnight,
        // and '15/03/2024 10:30' gives 10:30:00. Parsing therefore undoes DATE_FORMAT just for the
        // fields the format names: 10:30:45 written with '%Y-%m-%d' comes back as 00:00:00.
        return Fn("DATE_PARSE")
            .category(C::DATE_AND_TIME__PARSING_DATE)
            .duckdb("STRPTIME(" + arg("string") + ", " + arg("format") + ")")
            .trino("DATE_PARSE(" + arg("string") + ", " + trino_format() + ")")
            .bigquery("PARSE_TIMESTAMP(" + arg("format") + ", " + arg("string") + ")")
            .datafusion("to_timestamp(" + arg("string") + ", " + arg("format") + ")")
            .positions({"string", "format"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR -> TIMESTAMP")
            .doc(FunctionDoc::create({
                .description = "Returns a timestamp from the given string and format.",
                .signatures = {doc_signature(
                    format_param({param("string", "VARCHAR", "The date/time string to parse")},
                                 "The format string matching the input (e.g., '%Y-%m-%d')"),
                    returns("TIMESTAMP", "A TIMESTAMP value parsed from the string"))},
                .notes = bullets({"Parses date/time string according to the specified format",
                                  "Format uses strftime-style placeholders matching the input",
                                  "Returns NULL if the string doesn't match the format", "Inverse of DATE_FORMAT",
                                  "Useful for parsing custom date formats from external sources"}),
            }))
            .examples({ex("DATE_PARSE('2024-03-15', '%Y-%m-%d')", "DATE_PARSE('2024-03-15', '%Y-%m-%d')",
                          result("2024-03-15T00:00:00", T::TIMESTAMP), "Parse date string"),
                       ex("DATE_PARSE('15/03/2024 10:30', '%d/%m/%Y %H:%M')",
                          "DATE_PARSE('15/03/2024 10:30', '%d/%m/%Y %H:%M')",
                          result("2024-03-15T10:30:00", T::TIMESTAMP), "Parse custom format")});
    });
    // BigQuery has no DOW field, so the table's word serves there as a mark for the branch that
    // computes the day. DAYOFWEEK runs from 1 for Sunday: Sunday gives (1 + 5) mod 7 + 1 = 7,
    // Monday (2 + 5) mod 7 + 1 = 1, and Friday 15 March 2024 (6 + 5) mod 7 + 1 = 5. Adding 5
    // instead of subtracting 2 matters, because MOD keeps the sign of a negative number and Sunday
    // would become 0.
    m.add("extract_date_function", [] {
        // The three signatures let one set of templates take a DATE, a TIMESTAMP or an INTERVAL,
        // with a BIGINT as the answer. DataFusion's date_part is cast to keep to that type. Its
        // unit stands inside quotes, as a text argument, while the EXTRACT of the other dialects
        // takes it as a bare keyword.
        const std::string ts = arg("timestamp");
        // Every dialect gets the unit's field from the table, so that the day
        // of the week runs from 1 for Monday on each (DuckDB's and
        // DataFusion's DOW give 0 for Sunday, BigQuery's DAYOFWEEK 1).
        return Fn("EXTRACT_FROM_DATE")
            .category(C::DATE_AND_TIME__EXTRACTION_DATE)
            .duckdb(with_unit("EXTRACT_FROM_DATE", L::DUCKDB, "EXTRACT({{ unit }} FROM " + ts + ")"))
            .trino(with_unit("EXTRACT_FROM_DATE", L::TRINO, "EXTRACT({{ unit }} FROM " + ts + ")"))
            .bigquery(with_unit("EXTRACT_FROM_DATE", L::BIGQUERY,
                                "{% if unit == 'DOW' %}(MOD(EXTRACT(DAYOFWEEK FROM " + ts +
                                    ") + 5, 7) + 1){% else %}EXTRACT({{ unit }} FROM " + ts + "){% endif %}"))
            .datafusion(with_unit("EXTRACT_FROM_DATE", L::DATAFUSION,
                                  "CAST(date_part('{{ unit }}', " + ts + ") AS BIGINT)"))
            .positions({"timestamp", "unit"})
            .signatures("DATE, VARCHAR -> BIGINT")
            .signatures("TIMESTAMP, VARCHAR -> BIGINT")
            .signatures("INTERVAL, VARCHAR -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the part of the given timestamp in the given unit.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("timestamp", "DATE", "A DATE, TIMESTAMP, or INTERVAL value"),
                     param("unit", "VARCHAR", "The time unit to extract (e.g., 'year', 'month', 'day')")},
                    returns("BIGINT", "The extracted component as BIGINT"))},
                .notes = bullets({"Extracts a specific component from a date/time value",
                                  "Common units: 'year', 'month', 'day', 'hour', 'minute', 'second'",
                                  "Also supports: 'dow' (day of week), 'doy' (day of year), 'week'",
                                  "Works with DATE, TIMESTAMP, and INTERVAL types", "Day of week: 1 = Monday, 7 = Sunday",
                                  "Useful for grouping by time components or filtering by date parts"}),
            }))
            .examples({ex("EXTRACT_FROM_DATE(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), 'year')", "2024",
                          result(int64_t{2024}, T::BIGINT), "Extract year component"),
                       ex("EXTRACT_FROM_DATE(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), 'month')", "3",
                          result(int64_t{3}, T::BIGINT), "Extract month component"),
                       ex("EXTRACT_FROM_DATE(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), 'day')", "15",
                          result(int64_t{15}, T::BIGINT), "Extract day component"),
                       ex("EXTRACT_FROM_DATE(FROM_ISO8601_TIMESTAMP('2024-03-15T10:30:45'), 'hour')", "10",
                          result(int64_t{10}, T::BIGINT), "Extract hour component")});
    });
}

}  // namespace velmora::catalogue::dateandtime
