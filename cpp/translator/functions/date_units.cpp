#include "translator/functions/date_units.hpp"

#include <array>
#include <cctype>

namespace velmora::catalogue {

namespace {

// The written text per dialect, in the order DuckDB, Trino, BigQuery,
// DataFusion; an empty text where the dialect has no form with the
// documented result.
struct Row {
    std::string_view name;
    std::array<std::string_view, 4> written;
};

struct Table {
    std::string_view function;
    std::vector<Row> rows;
};

// DATE_TRUNC: BigQuery's WEEK starts on Sunday, the other engines' weeks on
// Monday (ISOWEEK). DATE_ADD: written as DuckDB and BigQuery interval
// keywords, inside DataFusion's interval text and Trino's quoted unit.
// DATE_DIFF counts whole units elapsed, as Trino and BigQuery do: DuckDB's
// DATE_SUB, DataFusion's seconds between the two instants over the unit's
// length (so only fixed-length units there), BigQuery's TIMESTAMP_DIFF,
// which has no month, quarter or year. EXTRACT_FROM_DATE: the day of the
// week runs from 1 for Monday to 7 for Sunday, the week and its year are
// ISO's.
const std::vector<Table>& tables() {
    static const std::vector<Table> all{
        {"DATE_TRUNC",
         {{"second", {"second", "second", "SECOND", "second"}},
          {"minute", {"minute", "minute", "MINUTE", "minute"}},
          {"hour", {"hour", "hour", "HOUR", "hour"}},
          {"day", {"day", "day", "DAY", "day"}},
          {"week", {"week", "week", "ISOWEEK", "week"}},
          {"month", {"month", "month", "MONTH", "month"}},
          {"quarter", {"quarter", "quarter", "QUARTER", "quarter"}},
          {"year", {"year", "year", "YEAR", "year"}}}},
        {"DATE_ADD",
         {{"second", {"SECOND", "second", "SECOND", "second"}},
          {"minute", {"MINUTE", "minute", "MINUTE", "minute"}},
          {"hour", {"HOUR", "hour", "HOUR", "hour"}},
          {"day", {"DAY", "day", "DAY", "day"}},
          {"week", {"WEEK", "week", "WEEK", "week"}},
          {"month", {"MONTH", "month", "MONTH", "month"}},
          {"quarter", {"QUARTER", "quarter", "QUARTER", "quarter"}},
          {"year", {"YEAR", "year", "YEAR", "year"}}}},
        {"DATE_DIFF",
         {{"second", {"second", "second", "SECOND", "1"}},
          {"minute", {"minute", "minute", "MINUTE", "60"}},
          {"hour", {"hour", "hour", "HOUR", "3600"}},
          {"day", {"day", "day", "DAY", "86400"}},
          {"week", {"week", "week", "WEEK", "604800"}},
          {"month", {"month", "month", "", ""}},
          {"quarter", {"quarter", "quarter", "", ""}},
          {"year", {"year", "year", "", ""}}}},
        {"EXTRACT_FROM_DATE",
         {{"year", {"YEAR", "YEAR", "YEAR", "year"}},
          {"quarter", {"QUARTER", "QUARTER", "QUARTER", "quarter"}},
          {"month", {"MONTH", "MONTH", "MONTH", "month"}},
          {"week", {"WEEK", "WEEK", "ISOWEEK", "week"}},
          {"day", {"DAY", "DAY", "DAY", "day"}},
          {"hour", {"HOUR", "HOUR", "HOUR", "hour"}},
          {"minute", {"MINUTE", "MINUTE", "MINUTE", "minute"}},
          {"second", {"SECOND", "SECOND", "SECOND", "second"}},
          {"dow", {"ISODOW", "DOW", "DOW", "isodow"}},
          {"doy", {"DOY", "DOY", "DAYOFYEAR", "doy"}},
          {"yow", {"ISOYEAR", "YOW", "ISOYEAR", "isoyear"}}}},
    };
    return all;
}

const Table* table_of(std::string_view function) {
    for (const Table& table : tables())
        if (table.function == function) return &table;
    return nullptr;
}

std::optional<size_t> column_of(LanguageEnum language) {
    switch (language) {
        case LanguageEnum::DUCKDB: return 0;
        case LanguageEnum::TRINO:
        case LanguageEnum::QUERYPLAN: return 1;
        case LanguageEnum::BIGQUERY: return 2;
        case LanguageEnum::DATAFUSION: return 3;
        default: return std::nullopt;
    }
}

}  // namespace

bool takes_date_unit(std::string_view function) { return table_of(function) != nullptr; }

std::vector<DateUnit> date_units(std::string_view function, LanguageEnum language) {
    std::vector<DateUnit> out;
    const Table* table = table_of(function);
    const std::optional<size_t> column = column_of(language);
    if (!table || !column) return out;
    for (const Row& row : table->rows)
        if (!row.written[*column].empty()) out.push_back({row.name, row.written[*column]});
    return out;
}

std::optional<std::string_view> written_date_unit(std::string_view function, LanguageEnum language,
                                                  std::string_view unit) {
    std::string lower(unit);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const DateUnit& known : date_units(function, language))
        if (known.name == lower) return known.written;
    return std::nullopt;
}

std::string date_unit_setter(std::string_view function, LanguageEnum language) {
    std::string map;
    for (const DateUnit& known : date_units(function, language))
        map += std::string(map.empty() ? "" : ", ") + "'" + std::string(known.name) + "': '" +
               std::string(known.written) + "'";
    return "{% set unit = {" + map + "}[p('unit').get_value() | lower] %}";
}

}  // namespace velmora::catalogue
