// The cast and extraction templates of sql.conversion.
#include <string>

#include "translator/functions/catalogue/sql_conversion_templates.hpp"

namespace velmora::catalogue {

namespace conversion {

// A value of no type of its own (a bare NULL) is a NULL of the target type:
// the text-typed NULL that it renders alone is no array or row, and
// DataFusion makes an array of it one NULL element, where Trino and BigQuery
// refuse the cast.
// A FLOAT, DOUBLE or DECIMAL converted to an integer type drops its
// fraction: DuckDB's cast rounds (a DOUBLE's halves to even), Trino's and
// BigQuery's round halves away from zero, DataFusion's truncates. The value
// is truncated before the cast except on DataFusion, whose cast does it.
const std::string_view kSimpleCast =
    "%(fn)s({% if gto(p('expr')).is_unspecified() %}NULL"
    "{% elif language != LanguageEnum.DATAFUSION and (gto(p('expr')).is_xxxfloat() or gto(p('expr')).is_decimal()) "
    "and p('as_type').get_value_type().is_xxxint() %}"
    "{% if language == LanguageEnum.TRINO %}TRUNCATE{% else %}TRUNC{% endif %}({{ jexpr(p('expr')) }})"
    "{% else %}{{ jexpr(p('expr')) }}{% endif %} AS {{ jexpr(p('as_type')) }})";

// Whether a cast from `source` to `target` gives some field, in a row or in
// the rows of an array at any depth, another name: a non-empty text then.
// Rows of equal length convert field by field in order.
const std::string_view kRenamedMacro = R"tpl(
{%%- macro renamed(source, target) -%%}
    {%%- if source.is_row() and target.is_row() and source.fields|length == target.fields|length -%%}
        {%%- for type_source in source.fields -%%}
            {%%- if type_source.name|lower != target.fields[loop.index0].name|lower -%%}R{%%- endif -%%}
            {{ renamed(type_source.field_type, target.fields[loop.index0].field_type) }}
        {%%- endfor -%%}
    {%%- elif source.is_array() and target.is_array() -%%}
        {{ renamed(source.element_type, target.element_type) }}
    {%%- endif -%%}
{%%- endmacro -%%}
)tpl";

// A source field is read by its whole name: inside a text (a single quote
// doubled) for a row, as an identifier quoted where a bare one would not read
// as that name (a dot, a quote, a reserved word) for the elements of an array.
// DuckDB converts a named struct by name, so a field that is itself a row
// whose fields take other names, or an array of such rows, is rebuilt
// without names too; the others are read as they are. A NULL row stays
// NULL, where the unnamed row would be a row of NULL fields; so does each
// NULL row of an array, which is rebuilt row by row (a NULL array giving
// NULL).
const std::string_view kDuckdbRowArrayCast = R"tpl(
{%%- macro unnamed(value, source, target, depth) -%%}
    {%%- if renamed(source, target) and source.is_row() -%%}
        CASE WHEN {{ value }} IS NULL THEN NULL ELSE row(
            {%%- for type_source in source.fields -%%}
                {{ unnamed(value ~ "['" ~ type_source.name|lower|replace("'", "''") ~ "']", type_source.field_type, target.fields[loop.index0].field_type, depth) }}{{ ', ' if not loop.last }}
            {%%- endfor -%%}
        ) END
    {%%- elif renamed(source, target) -%%}
        [{{ unnamed("element_" ~ depth, source.element_type, target.element_type, depth + 1) }} FOR element_{{ depth }} IN {{ value }}]
    {%%- else -%%}
        {{ value }}
    {%%- endif -%%}
{%%- endmacro -%%}
{%%- set type_target = p('as_type').get_value_type() -%%}
{%%- if gto(p('expr')).is_row() -%%}
    {%%- set target_fields = type_target.fields if type_target.is_row() and type_target.fields|length == gto(p('expr')).fields|length else none -%%}
    CASE WHEN {{ jexpr(p('expr')) }} IS NULL THEN NULL ELSE row(
        {%%- for type_source in gto(p('expr')).fields -%%}
            {{ unnamed(jexpr(p('expr')) ~ "['" ~ type_source.name|lower|replace("'", "''") ~ "']", type_source.field_type, target_fields[loop.index0].field_type if target_fields is not none else type_source.field_type, 1) }}{{ ', ' if not loop.last }}
        {%%- endfor -%%}
    )::{{ jexpr(p('as_type')) }} END
{%%- elif gto(p('expr')).is_array_of_rows() -%%}
    {%%- set source_fields = gto(p('expr')).get_array_inner_type().get_row_inner_type() -%%}
    {%%- set target_fields = type_target.get_array_inner_type().get_row_inner_type() if type_target.is_array_of_rows() and type_target.get_array_inner_type().get_row_inner_type()|length == source_fields|length else none -%%}
    [CASE WHEN item IS NULL THEN NULL ELSE row(
        {%%- for type_source in source_fields -%%}
            {{ unnamed("item." ~ wi(type_source.name|lower, when_needed=True), type_source.field_type, target_fields[loop.index0].field_type if target_fields is not none else type_source.field_type, 1) }}{{ ', ' if not loop.last }}
        {%%- endfor -%%}
    ) END FOR item IN {{ jexpr(p('expr')) }}]::{{ jexpr(p('as_type')) }}
{%%- elif gto(p('expr')).is_array() and renamed(gto(p('expr')), type_target) -%%}
    {{ unnamed(jexpr(p('expr')), gto(p('expr')), type_target, 1) }}::{{ jexpr(p('as_type')) }}
{%%- else -%%}
    %(fallback)s
{%%- endif -%%}
)tpl";

// The target is a type literal, whose own type is TYPE: the branch is chosen
// by the type it holds.
const std::string_view kBigqueryJsonCast = R"(
{%%- if p('as_type').get_value_type().is_json() -%%}
    TO_JSON_STRING({{ jexpr(p('expr')) }})
{%%- else -%%}
    %(fallback)s
{%%- endif -%%}
)";

const std::string_view kDatafusionJsonCast = R"(
{%%- if p('as_type').get_value_type().is_json() -%%}
    CAST({{ jexpr(p('expr')) }} AS VARCHAR)
{%%- else -%%}
    %(fallback)s
{%%- endif -%%}
)";

// DataFusion casts a struct to another by field name, where the other
// engines convert field by field in order: a row is rebuilt under the target's
// field names (in lower case, as its rows name their fields) and cast then, so
// that the fields meet by position there too; a NULL row stays NULL, not a
// row of NULL fields. A field that is itself a row is rebuilt the same way
// when a field under it takes another name. Rows of different lengths and
// arrays of rows keep the plain cast (type inference refuses an array whose
// rows would take other names).
const std::string_view kDatafusionRowCast = R"tpl(
{%%- macro rebuilt(value, source, target) -%%}
    CASE WHEN {{ value }} IS NULL THEN NULL ELSE named_struct(
        {%%- for type_source in source.fields -%%}
            {%%- set type_target = target.fields[loop.index0] -%%}
            {%%- set field = "get_field(" ~ value ~ ", '" ~ type_source.name|lower|replace("'", "''") ~ "')" -%%}
            '{{ type_target.name|lower|replace("'", "''") }}', {{ rebuilt(field, type_source.field_type, type_target.field_type) if type_source.field_type.is_row() and renamed(type_source.field_type, type_target.field_type) else field }}{{ ', ' if not loop.last }}
        {%%- endfor -%%}
    ) END
{%%- endmacro -%%}
{%%- if gto(p('expr')).is_row() and p('as_type').get_value_type().is_row() and gto(p('expr')).fields|length == p('as_type').get_value_type().fields|length -%%}
    %(fn)s({{ rebuilt(jexpr(p('expr')), gto(p('expr')), p('as_type').get_value_type()) }} AS {{ jexpr(p('as_type')) }})
{%%- else -%%}
    %(fallback)s
{%%- endif -%%}
)tpl";

std::string fill_cast_format(std::string_view format, std::string_view fn, std::string_view fallback) {
    std::string out;
    out.reserve(format.size() + fn.size() + fallback.size());
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%') {
            std::string_view rest = format.substr(i);
            if (rest.starts_with("%%")) {
                out += '%';
                ++i;
                continue;
            }
            if (rest.starts_with("%(fn)s")) {
                out += fn;
                i += 5;
                continue;
            }
            if (rest.starts_with("%(fallback)s")) {
                out += fallback;
                i += 11;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string simple_cast(std::string_view fn) { return fill_cast_format(kSimpleCast, fn, ""); }

std::string duckdb_cast(std::string_view fallback_fn) {
    return fill_cast_format(std::string(kRenamedMacro).append(kDuckdbRowArrayCast), "", simple_cast(fallback_fn));
}

std::string bigquery_cast(std::string_view fallback_fn) {
    return fill_cast_format(kBigqueryJsonCast, "", simple_cast(fallback_fn));
}

std::string datafusion_json_or(std::string_view fallback_fn) {
    return fill_cast_format(kDatafusionJsonCast, "", simple_cast(fallback_fn));
}

std::string datafusion_cast(std::string_view fn, const std::string& fallback) {
    return fill_cast_format(std::string(kRenamedMacro).append(kDatafusionRowCast), fn, fallback);
}

// BigQuery has no LIST_TRANSFORM: one field of every row of an array is read
// there through UNNEST, as several fields are. DuckDB subscripts only unnamed
// structs by an integer: a position is read there with struct_extract_at.
// BigQuery's bare subscript of a struct counts from zero, and positions here
// count from one: it reads them with ORDINAL.
const std::string& extract_template() {
    static const std::string text = R"({% macro extract_individual(p_base, position, field, as_field) %}
    {% if position is not none and position.get_value() is not none %}
        {% if p_base == 'x' %}
            {% if language == LanguageEnum.DUCKDB %}struct_extract_at(x, {{ jexpr(position) }}){% elif language == LanguageEnum.BIGQUERY %}x[ORDINAL({{ jexpr(position) }})]{% else %}x[{{ jexpr(position) }}]{% endif %}
        {% elif gto(p('base')).is_row() %}
            {% if language == LanguageEnum.DUCKDB %}struct_extract_at({{ jexpr(p_base) }}, {{ jexpr(position) }}){% elif language == LanguageEnum.BIGQUERY %}{{ jexpr(p_base) }}[ORDINAL({{ jexpr(position) }})]{% else %}{{ jexpr(p_base) }}[{{ jexpr(position) }}]{% endif %}
        {% else %}
            -- ERROR for p_base type = {{ gt(p_base) }}
        {% endif %}
    {% endif %}
    {% if field is not none and field.get_value() is not none %}
        {% if p_base == 'x' %}
            x.{{ jexpr(field) }}
        {% else %}
            {{ jexpr(p_base) }}.{{ jexpr(field) }}
        {% endif %}
    {% endif %}
{% endmacro %}
CAST(
{% if p('positions').is_array() %}
    {% if gto(p('base')).is_array_of_rows() %}
        {% if language == LanguageEnum.DUCKDB %}
            LIST_TRANSFORM({{ jexpr(p('base')) }}, x -> ROW({% for position, field, as_field in zip(gie(p('positions')), gie(p('fields')), gie(p('as_fields'))) %} {{ extract_individual('x', position, field, as_field) }}{{ ', ' if not loop.last }} {% endfor %}) )
        {% elif language == LanguageEnum.TRINO %}
            TRANSFORM({{ jexpr(p('base')) }}, x -> ROW({% for position, field, as_field in zip(gie(p('positions')), gie(p('fields')), gie(p('as_fields'))) %} {{ extract_individual('x', position, field, as_field) }}{{ ', ' if not loop.last }} {% endfor %}) )
        {% elif language == LanguageEnum.BIGQUERY %}
            ARRAY( SELECT AS STRUCT {% for position, field, as_field in zip(gie(p('positions')), gie(p('fields')), gie(p('as_fields'))) %} {{ extract_individual('x', position, field, as_field) }}{{ ', ' if not loop.last }} {% endfor %} FROM UNNEST({{ jexpr(p('base')) }}) x )
        {% endif %}
    {% elif gto(p('base')).is_row() %}
        {{ 'STRUCT' if language == LanguageEnum.BIGQUERY else 'ROW' }}({% for position, field, as_field in zip(gie(p('positions')), gie(p('fields')), gie(p('as_fields'))) %} {{ extract_individual(p('base'), position, field, as_field) }}{{ ', ' if not loop.last }} {% endfor %})
    {% else %}
        -- ERROR MULTI for gt(p('base')) = {{ gt(p('base')) }}
    {% endif %}
{% else %}
    {% if gto(p('base')).is_array_of_rows() %}
        {% if language == LanguageEnum.BIGQUERY %}
            ARRAY( SELECT {{ extract_individual('x', p('positions'), p('fields'), None) }} FROM UNNEST({{ jexpr(p('base')) }}) x )
        {% else %}
            {{ 'TRANSFORM' if language == LanguageEnum.TRINO else 'LIST_TRANSFORM' }}({{ jexpr(p('base')) }}, x -> {{ extract_individual('x' , p('positions'), p('fields'), None) }})
        {% endif %}
    {% elif gto(p('base')).is_row() %}
        {{ extract_individual(p('base'), p('positions'), p('fields'), None) }}
    {% else %}
        -- ERROR SINGLE for gt(p('base')) = {{ gt(p('base')) }}
    {% endif %}
{% endif %}
as {{ gt(identifier) }}))";
    return text;
}

// A field is a field literal, which SQL writes as a quoted identifier;
// get_field takes the field's name as a text.
const std::string& extract_template_datafusion() {
    static const std::string text = R"({% macro element_at_pos(p_base, position) %}
    {% if gto(position).is_xxxint() and position.get_value_int() < 0 %}
        {{ jexpr(p_base) }}[CAST(ARRAY_LENGTH({{ jexpr(p_base) }}) - {{ abs(position.get_value_int()) }} + 1 AS INT)]
    {% else %}
        {{ jexpr(p_base) }}[{{ jexpr(position) }}]
    {% endif %}
{% endmacro %}
{% macro extract_individual(p_base, position, field) %}
    {% if position is not none and position.get_value() is not none %}
        {% if gto(p('base')).is_array() %}
            {{ element_at_pos(p_base, position) }}
        {% elif gto(p('base')).is_array_of_rows() %}
            {% if field is not none and field.get_value() is not none %}
                get_field({{ element_at_pos(p_base, position) }}, '{{ field.get_value_feature_name()|lower|replace("'", "''") }}')
            {% else %}
                {{ element_at_pos(p_base, position) }}
            {% endif %}
        {% elif gto(p('base')).is_row() %}
            get_field({{ jexpr(p_base) }}, {{ jexpr(position) }}) -- Position treated as field name for ROW
        {% else %}
            -- ERROR for p_base type = {{ gt(p_base) }}
        {% endif %}
    {% elif field is not none and field.get_value() is not none %}
        get_field({{ jexpr(p_base) }}, '{{ field.get_value_feature_name()|lower|replace("'", "''") }}')
    {% endif %}
{% endmacro %}
CAST(
{% if p('positions').is_array() %}
    {% if gto(p('base')).is_array_of_rows() %}
        make_array( {% for position in gie(p('positions')) %} {{ extract_individual(p('base'), position, none) }}{{ ', ' if not loop.last }} {% endfor %} )
    {% elif gto(p('base')).is_array() %}
        make_array( {% for position in gie(p('positions')) %} {{ extract_individual(p('base'), position, none) }}{{ ', ' if not loop.last }} {% endfor %} )
    {% elif gto(p('base')).is_row() %}
        ROW( {% for position, field in zip(gie(p('positions')), gie(p('fields'))) %} {{ extract_individual(p('base'), position, field) }}{{ ', ' if not loop.last }} {% endfor %} )
    {% else %}
        -- ERROR MULTI for gt(p('base')) = {{ gt(p('base')) }}
    {% endif %}
{% else %}
    {% if gto(p('base')).is_array_of_rows() or gto(p('base')).is_array() or gto(p('base')).is_row() %}
        {{ extract_individual(p('base'), p('positions'), p('fields')) }}
    {% else %}
        -- ERROR SINGLE for gt(p('base')) = {{ gt(p('base')) }}
    {% endif %}
{% endif %}
AS {{ gt(identifier) }}))";
    return text;
}

}  // namespace conversion

}  // namespace velmora::catalogue
