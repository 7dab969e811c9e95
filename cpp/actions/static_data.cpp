#include "actions/static_data.hpp"

#include <algorithm>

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
        {24, "CAST('{{ sanitize(item[key], language) }}' AS {{ type }})"},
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

std::string upper_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string generate_query_sql_to_return_static_data(const Value& data,
                                                     const std::optional<StaticColumns>& fixed_columns,
                                                     LanguageEnum language) {
    if (!data.is_list()) throw TypeError("data must be a list, not " + data.type_name());
    Value keys = Value::list();
    Value types = Value::list();
    if (fixed_columns) {
        for (const auto& [name, type_text] : *fixed_columns) {
            keys.items().push_back(Value(name));
            types.items().push_back(Value(deserialize_type(type_text)->serialize(language)));
        }
    } else {
        std::vector<std::string> seen;
        for (const Value& row : data.items()) {
            if (!row.is_dict()) throw TypeError("every row of data must be a dict, not " + row.type_name());
            for (const auto& [key, value] : row.as_dict().items()) {
                (void)value;
                if (!key.is_str()) throw TypeError("column names must be str, not " + key.type_name());
                if (std::find(seen.begin(), seen.end(), key.as_str()) != seen.end()) continue;
                seen.push_back(key.as_str());
                keys.items().push_back(key);
                types.items().push_back(Value("VARCHAR"));
            }
        }
    }
    if (language == LanguageEnum::DATAFUSION)
        for (Value& t : types.items())
            if (upper_ascii(t.as_str()) == "JSON") t = Value("VARCHAR");

    if (keys.items().empty()) return TemplateCompiled(no_columns_template()).render();
    Dict params;
    params.set(Value("all_keys"), keys);
    if (data.items().empty())
        return TemplateCompiled(no_rows_template(language == LanguageEnum::BIGQUERY)).render(params);
    params.set(Value("data"), data);
    params.set(Value("all_types"), types);
    params.set(Value("zip"), zip_function());
    params.set(Value("wi"), wi_sql_factory(language));
    params.set(Value("sanitize"), sanitize_function());
    params.set(Value("language"), enum_value(language));
    params.set(Value("LanguageEnum"), language_enum_object());
    return TemplateCompiled(rows_template()).render(params);
}

std::optional<StaticColumns> static_columns_from_value(const Value& fixed_columns) {
    if (fixed_columns.is_none()) return std::nullopt;
    if (!fixed_columns.is_list())
        throw TypeError("fixed_columns must be a list or None, not " + fixed_columns.type_name());
    StaticColumns columns;
    for (const Value& pair : fixed_columns.items()) {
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
    row.as_dict().set(Value("OUTPUT"), Value(text));
    Value rows = Value::list();
    rows.items().push_back(row);
    add_output_data("query_sql", Value(generate_query_sql_to_return_static_data(rows, static_output_columns(), language)));
    add_output_data("query_outputs", static_columns_value(static_output_columns()));
}

}  // namespace velmora
