// sql.conversion: casts, parenthesised expressions, backtick constructors,
// NULL and EMPTY, field extraction and type inspection.
#include <string>

#include "translator/functions/catalogue/modules.hpp"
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

namespace {

std::string datafusion_cast(std::string_view fn, const std::string& fallback) {
    return fill_cast_format(std::string(kRenamedMacro).append(kDatafusionRowCast), fn, fallback);
}

}  // namespace

// BigQuery has no LIST_TRANSFORM: one field of every row of an array is read
// there through UNNEST, as several fields are. DuckDB subscripts only unnamed
// structs by an integer: a position is read there with struct_extract_at.
// BigQuery's bare subscript of a struct counts from zero, and positions here
// count from one: it reads them with ORDINAL.
const std::string& extract_template() {
    static const std::string text = R"({% macro element_at_key(p_base, key) %} 1 {% endmacro %}
{% macro elements_at_key(p_base, key) %} 1 {% endmacro %}
{% macro extract_individual(p_base, position, field, as_field) %}
    {% if position is not none and position.get_value() is not none %}
        {% if p_base == 'x' %}
            {% if language == LanguageEnum.DUCKDB %}struct_extract_at(x, {{ jexpr(position) }}){% elif language == LanguageEnum.BIGQUERY %}x[ORDINAL({{ jexpr(position) }})]{% else %}x[{{ jexpr(position) }}]{% endif %}
        {% elif gto(p('base')).is_row() %}
            {% if language == LanguageEnum.DUCKDB %}struct_extract_at({{ jexpr(p_base) }}, {{ jexpr(position) }}){% elif language == LanguageEnum.BIGQUERY %}{{ jexpr(p_base) }}[ORDINAL({{ jexpr(position) }})]{% else %}{{ jexpr(p_base) }}[{{ jexpr(position) }}]{% endif %}
        {% elif gto(p('base')).is_index_unique() %}
            {{ element_at_key(p_base, position) }} -- TODO: Implement this
        {% elif gto(p('base')).is_index_multi() %}
            {{ elements_at_key(p_base, position) }} -- TODO: Implement this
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

namespace {

using C = FunctionCategoryEnum;
using D = DataTypeEnum;
using I = InferenceModeEnum;
using namespace conversion;

Value out(std::string value, DataTypeEnum type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }
Value out5(std::string value, DataTypeEnum type) {
    return Value::tuple({Value(std::move(value)), enum_value(type), Value(int64_t{5})});
}

DocSignaturePtr cast_signature(bool nullable) {
    return doc_signature({param("expr", "T", "The expression to convert"),
                          param("as_type", D::TYPE, "The target data type")},
                         returns("U", nullable ? "The expression converted to the specified type, or NULL if "
                                                 "conversion fails"
                                               : "The expression converted to the specified type"));
}

const char* kCastDescription =
    "Returns the given expression casted to the given type, or raise an exception if the conversion fails.";

Fn cast_entry(std::string name, const std::string& formatter_name) {
    Fn fn(std::move(name));
    fn.operator_form_factory("cast_like", {Value(formatter_name)})
        .category(C::CORE__TYPES)
        .positions({"expr", "as_type"})
        .inference(I::DYNAMIC);
    return fn;
}

ValueList cast_examples() {
    struct Conversion {
        std::string value, type, olx;
        Value out;
        std::string note;
    };
    const std::vector<Conversion> conversions{
        {"42", "DOUBLE", "42.0e0", out5("42.0", D::DOUBLE), "Integer to double"},
        {"3.14e0", "BIGINT", "3", out("3", D::BIGINT), "Double to integer (truncates)"},
        {"'123'", "BIGINT", "123", out("123", D::BIGINT), "String to integer"},
        {"42", "VARCHAR", "'42'", out("42", D::VARCHAR), "Integer to string"},
        {"3.14", "VARCHAR", "'3.14'", out("3.14", D::VARCHAR), "Decimal to string"},
        {"'2024-01-15'", "DATE", "DATE '2024-01-15'", out("2024-01-15", D::DATE), "String to date"},
    };
    ValueList items{examples_label("With CAST operator")};
    for (const auto& c : conversions)
        items.push_back(catalogue::example("CAST(" + c.value + " AS " + c.type + ")", c.olx, c.out, c.note));
    items.push_back(examples_label("Postgres style with :: operator"));
    for (const auto& c : conversions) items.push_back(catalogue::example(c.value + "::" + c.type, c.olx, c.out, c.note));
    return items;
}

// What DataFusion has for the type of a value is arrow_typeof.
const char* kSqlTypeofDatafusion = "arrow_typeof({{ jexpr(p('expr')) }})";

}  // namespace

void declare_sql_conversion(CatalogueModule& m) {
    m.add("cast_function", [] {
        FunctionDocSpec doc;
        doc.description = kCastDescription;
        doc.display_order = 100;
        doc.signatures = {cast_signature(false)};
        doc.notes = bullets({"Converts a value from one data type to another",
                             "Supports conversions between numeric types (BIGINT, DECIMAL, DOUBLE) and between "
                             "numeric and string types (VARCHAR), with special handling for ROW and ARRAY types",
                             "Conversion may fail if the value cannot be represented in the target type",
                             "For safe casting that returns NULL on failure, use TRY_CAST",
                             "NULL values remain NULL after casting",
                             "Precision may be lost when converting between numeric types",
                             "Follows the SQL standard casting rules"});
        return cast_entry("CAST", "CAST")
            .sql(simple_cast("CAST"))
            .duckdb(duckdb_cast("CAST"))
            .bigquery(bigquery_cast("CAST"))
            .datafusion(datafusion_cast("CAST", datafusion_json_or("CAST")))
            .doc(FunctionDoc::create(std::move(doc)))
            .examples(cast_examples());
    });
    m.add("cast_pg_function", [] {
        FunctionDocSpec doc;
        doc.description = kCastDescription;
        doc.tags = {Tag::SKIP_DOC_GENERATION};
        return cast_entry("CAST_PG", "CAST_PG")
            .sql(simple_cast("CAST"))
            .duckdb(duckdb_cast("CAST"))
            .bigquery(bigquery_cast("CAST"))
            .datafusion(datafusion_cast("CAST", datafusion_json_or("CAST")))
            .doc(FunctionDoc::create(std::move(doc)))
            .examples({});
    });
    m.add("unsafe_cast_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the given expression casted to the given type, allowing to change or remove entity type";
        doc.display_order = 120;
        doc.signatures = {cast_signature(true)};
        doc.notes = "- Same as CAST but allowing to change or remove entity type";
        return cast_entry("UNSAFE_CAST", "UNSAFE_CAST")
            .duckdb(duckdb_cast("CAST"))
            .trino(simple_cast("CAST"))
            .bigquery(bigquery_cast("SAFE_CAST"))
            .datafusion(datafusion_cast("CAST", simple_cast("CAST")))
            .doc(FunctionDoc::create(std::move(doc)))
            .examples({catalogue::example("UNSAFE_CAST('123' AS BIGINT)", "123", out("123", D::BIGINT), "Valid string to integer")});
    });
    m.add("try_cast_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the given expression casted to the given type, or NULL if the cast fails.";
        doc.display_order = 150;
        doc.signatures = {cast_signature(true)};
        doc.notes = bullets({"Converts a value like CAST",
                             "Returns NULL instead of raising an error when the conversion fails",
                             "Supports the same conversions as CAST",
                             "The safe alternative when the input may hold invalid values",
                             "NULL values remain NULL"});
        return cast_entry("TRY_CAST", "TRY_CAST")
            .duckdb(duckdb_cast("TRY_CAST"))
            .trino(simple_cast("TRY_CAST"))
            .bigquery(bigquery_cast("SAFE_CAST"))
            .datafusion(datafusion_cast("TRY_CAST", simple_cast("TRY_CAST")))
            .doc(FunctionDoc::create(std::move(doc)))
            .examples({catalogue::example("TRY_CAST('123' AS BIGINT)", "123", out("123", D::BIGINT), "Valid string to integer"),
                       catalogue::example("TRY_CAST('abc' AS BIGINT)", "NULL::BIGINT", out("NULL", D::BIGINT),
                               "Invalid string returns NULL"),
                       catalogue::example("TRY_CAST(42 AS DOUBLE)", "42.0e0", out5("42.0", D::DOUBLE), "Integer to double"),
                       catalogue::example("TRY_CAST('2024-01-15' AS DATE)", "DATE '2024-01-15'", out("2024-01-15", D::DATE),
                               "Valid string to date"),
                       catalogue::example("TRY_CAST('not-a-date' AS DATE)", "NULL::DATE", out("NULL", D::DATE),
                               "Invalid date string returns NULL")});
    });
    m.add("parenthesized_function", [] {
        return Fn("PARENTHESIZED")
            .operator_form("format_parenthesized")
            .category(C::INTERNAL)
            .sql("({{ jexpr(p('expr')) }})")
            .positions({"expr"})
            .inference(I::DYNAMIC);
    });
    m.add("backtick_constructor_function", [] {
        return Fn("BACKTICK_CONSTRUCTOR")
            .operator_form("format_backtick_constructor")
            .category(C::INTERNAL)
            .sql("{{ jexpr(p('value')) }}")
            .positions({"value"})
            .signatures("VARCHAR -> VARCHAR")
            .inference(I::STATIC);
    });
    m.add("null_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns a NULL value of the given type.";
        doc.display_order = 200;
        doc.signatures = {doc_signature({DocParam::make(Value("type"), enum_value(D::TYPE),
                                                        Value("The data type for the NULL value"), Value(true))},
                                        returns("T", "A NULL value of the specified type"))};
        doc.notes = bullets({"Creates a typed NULL value", "If no type specified, defaults to VARCHAR",
                             "Gives explicit NULLs and helps type inference in complex queries",
                             "NULL propagates through most operations",
                             "Serves to initialise optional fields or give default values"});
        return Fn("NULL")
            .operator_form("format_null")
            .category(C::CORE__TYPES)
            .sql("{% if ne(p('type')) %}CAST(NULL AS {{ jexpr(p('type')) }}){% else %}CAST(NULL AS {{ 'STRING' if "
                 "language == LanguageEnum.BIGQUERY else 'VARCHAR' }}) /* NULL::UNSPECIFIED is by convention VARCHAR "
                 "*/{% endif %}")
            .positions({"type"})
            .inference(I::DYNAMIC)
            .doc(FunctionDoc::create(std::move(doc)));
    });
    m.add("empty_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns an EMPTY filling for empty parameters in functions.";
        doc.display_order = 300;
        doc.signatures = {doc_signature({}, returns("EMPTY", "A special EMPTY constant value"))};
        doc.notes = bullets({"Represents an empty or absent value",
                             "Used internally for optional parameters and in function signatures to mark optional "
                             "positions",
                             "Differs from NULL: it marks a value left out, not a missing value",
                             "Part of the Olvex type system"});
        return Fn("EMPTY")
            .operator_form("format_empty")
            .category(C::CORE__TYPES)
            .sql("'EMPTY()'")
            .inference(I::DYNAMIC)
            .doc(FunctionDoc::create(std::move(doc)));
    });
    m.add("extract_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the extracted fields from the given expression.";
        doc.display_order = 100;
        auto params = [](std::string base_type, std::string base_description) {
            return std::vector<DocParamPtr>{
                param("base", std::move(base_type), std::move(base_description)),
                DocParam::make(Value("positions"), enum_value(D::BIGINT),
                               Value("Position(s) to extract (unused for field-only extraction)"), Value(true)),
                param("fields", D::FIELD, "Field name(s) to extract"),
                DocParam::make(Value("as_fields"), enum_value(D::FIELD),
                               Value("Optional renamed field name(s) in result"), Value(true))};
        };
        doc.signatures = {
            doc_signature(params("ROW<T>", "Row or array of rows to extract from"),
                          returns("U or ROW<V>", "Extracted field(s) as scalar (1 field) or ROW (multiple fields)")),
            doc_signature(params("ARRAY<ROW<T>>", "Array of rows to extract from"),
                          returns("ARRAY<U> or ARRAY<ROW<V>>",
                                  "Extracted field(s) as `ARRAY<U>` (1 field) or `ARRAY<ROW<V>>` (multiple fields)"))};
        doc.notes = bullets({"Takes one or more fields from a ROW or an ARRAY of rows",
                             "One field gives a scalar, several give a ROW of the selected fields",
                             "For arrays of rows each element is transformed and the array structure stays",
                             "Fields can be given new names with as_fields",
                             "Operator syntax base[field] and function syntax",
                             "NULL handling: NULL rows return NULL fields"});
        return Fn("EXTRACT")
            .operator_form("format_extract")
            .category(C::ARRAY_OF_ROWS)
            .duckdb(extract_template())
            .trino(extract_template())
            .bigquery(extract_template())
            // A field taken by its position (the aggregation rewrite's
            // reading of a combined aggregate row) comes from a struct built
            // positionally, whose fields DataFusion names c0, c1, ...
            .datafusion(R"({% if not ne(p('fields')) and not p('positions').is_array() and ne(p('positions')) %}get_field({{ jexpr(p('base')) }}, 'c{{ p('positions').get_value_int() - 1 }}'){% else %}EXTRACT_FIELD({{ jexpr(p('base')) }},
    {% if p('fields').is_array() %}
        STRUCT({% for field in gie(p('fields')) %}'_' AS {{ jexpr(field)|lower }}{{ ', ' if not loop.last }}{% endfor %})
    {% else %}
        STRUCT('_' AS {{ jexpr(p('fields'))|lower }})
    {% endif %}
    {% if ne(p('as_fields')) %},
        {% if p('as_fields').is_array() %}
            STRUCT({% for field, as_field in zip(gie(p('fields')), gie(p('as_fields'))) %} '_' AS {% if as_field.is_not_empty() %}{{ jexpr(as_field)|lower }}{% else %}{{ jexpr(field)|lower }}{% endif %} {{ ', ' if not loop.last }} {% endfor %})
        {% else %}
            STRUCT('_' AS {{ jexpr(p('as_fields'))|lower }})
        {% endif %}
    {%endif %}
){% endif %})")
            .positions({"base", "positions", "fields", "as_fields"})
            .inference(I::DYNAMIC)
            .doc(FunctionDoc::create(std::move(doc)));
    });
    m.add("typeof_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the type of the given expression in Olvex.";
        doc.display_order = 300;
        doc.signatures = {doc_signature({param("expr", "T", "The expression to get the type of")},
                                        returns("VARCHAR", "A string representing the Olvex type name"))};
        doc.notes = bullets({"Returns the Olvex type name as a string", "Type is determined at compile time",
                             "Names are those of Olvex (for example BIGINT, VARCHAR, ARRAY)",
                             "Useful for type checks in conditional logic, debugging and understanding type inference"});
        return Fn("TYPEOF")
            .category(C::METADATA)
            .sql("'{{ gtf(p('expr')) }}'")
            .positions({"expr"})
            .inference(I::DYNAMIC)
            .doc(FunctionDoc::create(std::move(doc)));
    });
    m.add("sqltypeof_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the type of the given expression in the target database.";
        doc.display_order = 400;
        doc.signatures = {doc_signature({param("expr", "T", "The expression to get the SQL type of")},
                                        returns("VARCHAR", "A string representing the database-specific SQL type"))};
        doc.notes = bullets({"Returns the target database's type name as a string", "The name varies by engine",
                             "Useful to debug type translations: shows how Olvex types map to SQL types",
                             "Can differ from TYPEOF which shows Olvex types"});
        return Fn("SQLTYPEOF")
            .category(C::METADATA)
            .sql("TYPEOF({{ jexpr(p('expr')) }})")
            .trino("UPPER(TYPEOF({{ jexpr(p('expr')) }}))")
            .datafusion(kSqlTypeofDatafusion)
            .positions({"expr"})
            .inference(I::DYNAMIC)
            .doc(FunctionDoc::create(std::move(doc)));
    });
}

}  // namespace velmora::catalogue
