/*
 * Turns rows held in memory into the text of a SELECT by rendering one of three Jinja templates:
 * for no columns, for columns without rows, and for rows. The generator first settles the column
 * names, their type texts and their parsed types as parallel lists, then passes them to the
 * template together with helper callables. Outside BigQuery the template calls back into C++ for
 * each present cell, where an array literal is tried before a cast from text; BigQuery cells are
 * quoted in the template itself. A single text answer takes the same path as a one-row, one-column
 * table.
 */
#include "actions/static_data.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "actions/show_listing.hpp"
#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/jinja.hpp"
#include "shared/output_data.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {
namespace {

// The texts are whitespace-exact: callers deliver them as they come.
const std::string& no_columns_template() {
    static const std::string t = template_lines({{0, ""}, {12, "SELECT NULL"}, {8, ""}});
    return t;
}

// No rows: the columns as empty texts over a source that yields nothing.
const std::string& no_rows_template(bool bigquery) {
    // For the keys a and b the select list is '' AS a, '' AS b. WHERE FALSE drops the one row of
    // the source, so the result has column names and no rows.
    static const std::string other = template_lines({{0, ""},
                                            {12, "SELECT"},
                                            {12, "{% for key in all_keys %}"},
                                            {12, "'' AS {{ key }}{% if not loop.last %},{% endif %}"},
                                            {12, "{% endfor %}"},
                                            {12, "FROM (VALUES (NULL)) AS t(KEY) WHERE FALSE"},
                                            {8, ""}});
    static const std::string bq = template_lines({{0, ""},
                                         {16, "SELECT"},
                                         {16, "{% for key in all_keys %}"},
                                         {16, "'' AS {{ key }}{% if not loop.last %},{% endif %}"},
                                         {16, "{% endfor %}"},
                                         {16, "FROM (SELECT 1) WHERE FALSE"},
                                         {12, ""}});
    return bigquery ? bq : other;
}

// Each row loops over all_keys and not over its own keys, so all rows have the same width and
// order, and a key that a row lacks still takes its place as NULL. In the VALUES branch that NULL
// is cast to the column's type, and loop.index0 is the position by which cell() finds the type, so
// all_keys, all_types and the columns given to cell() must stay in the same order. In the BigQuery
// branch the names come from the STRUCT type of the outer CAST instead of an alias list.
const std::string& rows_template() {
    static const std::string t = template_lines({
        {0, ""},
        {12, "SELECT"},
        {16, "{% for key in all_keys -%}"},
        {16, "{{ wi(key) }}{% if not loop.last %},{% endif %}"},
        {16, "{% endfor %}"},
        {12, "FROM"},
        {12, "{%- if language == LanguageEnum.BIGQUERY %}"},
        {12, "UNNEST("},
        {16, "CAST(["},
        {20, "{% for item in data -%}"},
        {20, "STRUCT("},
        {24, "{% for key in all_keys -%}"},
        {28, "{% if key in item and item[key] is not none -%}"},
        {28, "'{{ sanitize(item[key], language) }}'"},
        {28, "{% else %}"},
        {28, "NULL"},
        {28, "{% endif %}"},
        {28, "{%- if not loop.last -%}, {% endif -%}"},
        {24, "{% endfor %}"},
        {20, "){{ ', ' if not loop.last }}"},
        {20, "{%- endfor %}"},
        {16, "] AS ARRAY<STRUCT<"},
        {20, "{%- for key in all_keys -%}"},
        {20, "{{ wi(key) }} STRING{{ ', ' if not loop.last }}"},
        {20, "{%- endfor -%}"},
        {16, ">>)"},
        {12, ") as t"},
        {12, "{% else %}"},
        {12, "("},
        {16, "VALUES"},
        {16, "{% for item in data -%}"},
        {16, "("},
        {20, "{% for key, type in zip(all_keys, all_types) -%}"},
        {24, "{% if key in item and item[key] is not none -%}"},
        {24, "{{ cell(item[key], loop.index0) }}"},
        {24, "{%- else -%}"},
        {24, "CAST(NULL AS {{ type }})"},
        {24, "{%- endif %}"},
        {24, "{%- if not loop.last %},{% endif %}"},
        {20, "{% endfor %}"},
        {16, "){% if not loop.last %},{% endif %}"},
        {16, "{% endfor %}"},
        {12, ") AS t ("},
        {16, "{% for key in all_keys -%}"},
        {16, "{{ wi(key) }}{% if not loop.last %},{% endif %}"},
        {16, "{% endfor %}"},
        {12, ")"},
        {12, "{%- endif %}"},
        {8, ""},
    });
    return t;
}

// Changes only the letters a to z, so the result does not depend on the locale and other bytes
// stay as they are.
std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A column's or element's type as the cell literals write it: DataFusion
// keeps JSON as its text.
std::string cell_type_text(const Type& type, LanguageEnum language) {
    std::string text = type.serialize(language);
    return language == LanguageEnum::DATAFUSION && upper_ascii(text) == "JSON" ? "VARCHAR" : text;
}

// A list in an array column as the dialect's own array literal, each element
// cast to the element type. The JSON text that other cells are cast from is
// refused by DataFusion, and DuckDB reads it as its own list notation, which
// loses the escapes (a line break, any letter outside ASCII). Empty when some
// element has no such literal (a row, or a non-list where a list belongs).
std::optional<std::string> array_literal(const Value& value, const Type& type, LanguageEnum language) {
    // Giving up is not an error here: on nullopt the caller falls back to casting the value's
    // text.
    if (!value.is_sequence() || !type.is_array()) return std::nullopt;
    const Type& element = *type.get_array_inner_type();
    if (!element.is_array() && !element.is_scalar()) return std::nullopt;
    const std::string element_text = cell_type_text(element, language);
    // With E as the element type and A as the array type, a list of the text x and a none becomes,
    // in the bracket form, CAST([CAST('x' AS E), CAST(NULL AS E)] AS A). An empty list becomes
    // CAST([] AS A), where the outer cast alone gives the type.
    std::string out = "CAST(";
    out += language == LanguageEnum::DATAFUSION ? "make_array(" : language == LanguageEnum::TRINO ? "ARRAY[" : "[";
    bool first = true;
    for (const Value& item : value.items()) {
        if (!first) out += ", ";
        first = false;
        // Tested before the element type, so a none in place of an inner array also becomes a
        // typed NULL and does not make the recursion give up.
        if (item.is_none()) {
            out += "CAST(NULL AS " + element_text + ")";
        } else if (element.is_array()) {
            std::optional<std::string> inner = array_literal(item, element, language);
            // One inner list without a literal abandons the whole outer one, so a half-built text
            // is never returned.
            if (!inner) return std::nullopt;
            out += *inner;
        } else {
            if (item.is_sequence() || item.is_dict()) return std::nullopt;
            out += "CAST('" + sanitize_static_data_in_query(item, language) + "' AS " + element_text + ")";
        }
    }
    out += language == LanguageEnum::DATAFUSION ? ")" : "]";
    return out + " AS " + cell_type_text(type, language) + ")";
}

// The literal of one present cell, by the column's position: a list in an
// array column as an array literal, else its text cast to the column's type.
Value cell_function(std::vector<std::pair<TypePtr, std::string>> columns, LanguageEnum language) {
    // The lambda holds the columns through a shared pointer, so they live as long as the callable
    // does, past the end of this function.
    auto shared = std::make_shared<const std::vector<std::pair<TypePtr, std::string>>>(std::move(columns));
    return Value(std::static_pointer_cast<Object>(std::make_shared<Callable>(
        "cell", [shared, language](const ValueList& args, const Dict& kwargs) {
            // Guards the index below: with two columns only the positions 0 and 1 pass. The sign
            // is tested first, so the cast to size_t is reached only by values that are not
            // negative.
            if (args.size() != 2 || !kwargs.empty() || !args[1].is_int() || args[1].as_int() < 0 ||
                static_cast<size_t>(args[1].as_int()) >= shared->size())
                throw TypeError("cell() takes a value and a column position");
            const auto& [type, type_text] = (*shared)[static_cast<size_t>(args[1].as_int())];
            // The type is null for a column taken from the rows' keys. A list in such a column
            // therefore skips the array literal and is cast from its text to VARCHAR.
            if (type)
                if (std::optional<std::string> literal = array_literal(args[0], *type, language))
                    return Value(*literal);
            return Value("CAST('" + sanitize_static_data_in_query(args[0], language) + "' AS " + type_text + ")");
        })));
}

}  // namespace

std::string generate_query_sql_to_return_static_data(const Value& data,
                                                     const std::optional<StaticColumns>& fixed_columns,
                                                     LanguageEnum language) {
    if (!data.is_list()) throw TypeError("data must be a list, not " + data.type_name());
    // These three lists grow together, one entry for each column, because the later steps match
    // them by index alone.
    Value keys = Value::list();
    Value types = Value::list();
    std::vector<TypePtr> parsed;
    if (fixed_columns) {
        for (const auto& [name, type_text] : *fixed_columns) {
            keys.items().push_back(Value(name));
            parsed.push_back(deserialize_type(type_text));
            // Parsing the type and writing it out again is what moves it from the engine's
            // notation to that of the target language.
            types.items().push_back(Value(parsed.back()->serialize(language)));
        }
    } else {
        std::vector<std::string> seen;
        for (const Value& row : data.items()) {
            if (!row.is_dict()) throw TypeError("every row of data must be a dict, not " + row.type_name());
            for (const auto& [key, value] : row.as_dict().items()) {
                (void)value;
                if (!key.is_str()) throw TypeError("column names must be str, not " + key.type_name());
                // The rows {a: 1} and {b: 2, a: 3} give the columns a, b: the second a is skipped,
                // and the first row gets NULL for b.
                if (std::find(seen.begin(), seen.end(), key.as_str()) != seen.end()) continue;
                seen.push_back(key.as_str());
                keys.items().push_back(key);
                types.items().push_back(Value("VARCHAR"));
                parsed.push_back(nullptr);
            }
        }
    }
    // Has to come before the columns for cell() are built, since they copy these texts. It covers
    // the casts of NULL and of plain cells, as cell_type_text does for those inside array
    // literals.
    if (language == LanguageEnum::DATAFUSION)
        for (Value& t : types.items())
            if (upper_ascii(t.as_str()) == "JSON") t = Value("VARCHAR");

    // Tested before the rows are, because the other templates need at least one column. An empty
    // list without fixed columns ends here, and so do rows that are all empty maps.
    if (keys.items().empty()) return TemplateCompiled(no_columns_template()).render();
    Dict params;
    params.set(Value("all_keys"), keys);
    // This template reads nothing but all_keys, so the remaining parameters are set only after it.
    if (data.items().empty())
        return TemplateCompiled(no_rows_template(language == LanguageEnum::BIGQUERY)).render(params);
    params.set(Value("data"), data);
    params.set(Value("all_types"), types);
    params.set(Value("zip"), zip_function());
    params.set(Value("wi"), wi_sql_factory(language));
    params.set(Value("sanitize"), sanitize_function());
    std::vector<std::pair<TypePtr, std::string>> columns;
    for (size_t i = 0; i < parsed.size(); ++i) columns.emplace_back(parsed[i], types.items()[i].as_str());
    params.set(Value("cell"), cell_function(std::move(columns), language));
    params.set(Value("language"), enum_value(language));
    params.set(Value("LanguageEnum"), language_enum_object());
    return TemplateCompiled(rows_template()).render(params);
}

std::optional<StaticColumns> static_columns_from_value(const Value& fixed_columns) {
    // None and an empty list differ: none leaves the columns to the rows' keys, while an empty
    // list fixes them at zero columns, which ends in SELECT NULL whatever the rows hold.
    if (fixed_columns.is_none()) return std::nullopt;
    if (!fixed_columns.is_list())
        throw TypeError("fixed_columns must be a list or None, not " + fixed_columns.type_name());
    StaticColumns columns;
    for (const Value& pair : fixed_columns.items()) {
        // The size is tested before the members are read, so a shorter sequence gives the
        // TypeError and no read past its end.
        if (!pair.is_sequence() || pair.items().size() != 2 || !pair.items()[0].is_str() || !pair.items()[1].is_str())
            throw TypeError("every fixed column must be a pair of two str, not " + pair.type_name());
        columns.emplace_back(pair.items()[0].as_str(), pair.items()[1].as_str());
    }
    return columns;
}

const StaticColumns& static_output_columns() {
    static const StaticColumns columns{{"OUTPUT", "VARCHAR"}};
    return columns;
}

Value static_columns_value(const StaticColumns& columns) {
    Value out = Value::list();
    for (const auto& [name, type_text] : columns) out.items().push_back(Value::tuple({Value(name), Value(type_text)}));
    return out;
}

void add_static_text_answer(const std::string& text, LanguageEnum language) {
    Value row = Value::dict();
    // This key must equal the name in static_output_columns(). A key outside the fixed columns is
    // dropped, and the answer would then be NULL.
    row.as_dict().set(Value("OUTPUT"), Value(text));
    Value rows = Value::list();
    rows.items().push_back(row);
    // The query is rendered before add_output_data is entered, so if rendering throws, neither of
    // the two outputs has been written by this call.
    add_output_data("query_sql", Value(generate_query_sql_to_return_static_data(rows, static_output_columns(), language)));
    add_output_data("query_outputs", static_columns_value(static_output_columns()));
}

}  // namespace velmora
