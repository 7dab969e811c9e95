// sql.conversion: casts, parenthesised expressions, backtick constructors,
// NULL and EMPTY, field extraction and type inspection.
#include <string>

#include "translator/functions/catalogue/modules.hpp"
#include "translator/functions/catalogue/sql_conversion_templates.hpp"

namespace velmora::catalogue {

namespace {

using C = FunctionCategoryEnum;
using D = DataTypeEnum;
using I = InferenceModeEnum;
using namespace conversion;

// Expected outcome of an example as a pair of text and type, as in ("123", BIGINT). A failed
// TRY_CAST is given as the text "NULL" with the target type.
Value out(std::string value, DataTypeEnum type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }
// Like out, with the integer 5 as a third member. The examples below use it for their DOUBLE
// results, while the other types use the pair.
Value out5(std::string value, DataTypeEnum type) {
    return Value::tuple({Value(std::move(value)), enum_value(type), Value(int64_t{5})});
}

// The letters T and U differ because the target type is independent of the source type. `nullable`
// changes the wording of the result and nothing else: CAST passes false, UNSAFE_CAST and TRY_CAST
// pass true.
DocSignaturePtr cast_signature(bool nullable) {
    return doc_signature({param("expr", "T", "The expression to convert"),
                          param("as_type", D::TYPE, "The target data type")},
                         returns("U", nullable ? "The expression converted to the specified type, or NULL if "
                                                 "conversion fails"
                                               : "The expression converted to the specified type"));
}

// Used by both CAST and CAST_PG, which are two spellings of one conversion.
const char* kCastDescription =
    "Returns the given expression casted to the given type, or raise an exception if the conversion fails.";

// Sets what the four cast entries have in common and leaves the SQL templates, the doc and the
// examples to the caller. The formatter name is a separate argument from the function name, though
// the callers here pass the same text for both. Inference is DYNAMIC because the result type is
// the one named in as_type.
Fn cast_entry(std::string name, const std::string& formatter_name) {
    Fn fn(std::move(name));
    fn.operator_form_factory("cast_like", {Value(formatter_name)})
        .category(C::CORE__TYPES)
        .positions({"expr", "as_type"})
        .inference(I::DYNAMIC);
    return fn;
}

// Writes each conversion in both spellings from one table, so the two groups cannot drift apart.
// The six rows give fourteen items: a label and six CAST forms, then a label and six :: forms. The
// first row becomes CAST(42 AS DOUBLE) and 42::DOUBLE, both expecting 42.0e0.
ValueList cast_examples() {
    struct Conversion {
        std::string value, type, olx;
        Value out;
        std::string note;
    };
    // The exponent matters: 3.14e0 is a DOUBLE literal, while 3.14 is a DECIMAL one. The values
    // are plain literals because they are placed directly before ::, without parentheses. That
    // operator binds tightly, so a compound expression here would have just its last operand cast.
    const std::vector<Conversion> conversions{
        {"42", "DOUBLE", "42.0e0", out5("42.0", D::DOUBLE), "Integer to double"},
        {"3.14e0", "BIGINT", "3", out("3", D::BIGINT), "Double to integer (truncates)"},
        {"'123'", "BIGINT", "123", out("123", D::BIGINT), "String to integer"},
        {"42", "VARCHAR", "'42'", out("42", D::VARCHAR), "Integer to string"},
        {"3.14", "VARCHAR", "'3.14'", out("3.14", D::VARCHAR), "Decimal to string"},
        {"'2024-01-15'", "DATE", "DATE '2024-01-15'", out("2024-01-15", D::DATE), "String to date"},
    };
    // A label heads the examples that come after it, so it must be pushed before its group.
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

// The four casts come first and build on cast_entry and the shared cast templates. The wrappers
// for parentheses and backticks follow, then NULL and EMPTY, field extraction and the two type
// inspectors. The lambdas capture nothing and use file-level helpers. An entry with a single sql
// template uses it for its engines in general; engine-named templates stand in where the SQL has
// to differ.
void declare_sql_conversion(CatalogueModule& m) {
    // The documented form of the strict cast. Its examples cover the :: spelling too.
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
        // For DataFusion the second argument is the template from datafusion_json_or, where
        // UNSAFE_CAST and TRY_CAST hand in a simple cast.
        return cast_entry("CAST", "CAST")
            .sql(simple_cast("CAST"))
            .duckdb(duckdb_cast("CAST"))
            .bigquery(bigquery_cast("CAST"))
            .datafusion(datafusion_cast("CAST", datafusion_json_or("CAST")))
            .doc(FunctionDoc::create(std::move(doc)))
            .examples(cast_examples());
    });
    // The :: spelling, with the same four templates as CAST so that both produce the same SQL. A
    // change to the templates of one has to be made to the other.
    m.add("cast_pg_function", [] {
        FunctionDocSpec doc;
        doc.description = kCastDescription;
        // Keeps this spelling out of the generated docs. That is why no signatures, notes or
        // display order are set and the example list is empty; CAST documents both spellings.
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
        // There is no general sql template here, so each engine is named with its own. An engine
        // added later needs a line of its own in this chain, and the same holds for TRY_CAST.
        return cast_entry("UNSAFE_CAST", "UNSAFE_CAST")
            .duckdb(duckdb_cast("CAST"))
            .trino(simple_cast("CAST"))
            .bigquery(bigquery_cast("SAFE_CAST"))
            .datafusion(datafusion_cast("CAST", simple_cast("CAST")))
            .doc(FunctionDoc::create(std::move(doc)))
            .examples({catalogue::example("UNSAFE_CAST('123' AS BIGINT)", "123", out("123", D::BIGINT), "Valid string to integer")});
    });
    // Differs from CAST in what happens to a value that does not convert: the row gets NULL and
    // the query goes on.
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
        // BigQuery has no TRY_CAST; SAFE_CAST is its name for the same behaviour. A failed
        // conversion keeps the target type, so TRY_CAST('abc' AS BIGINT) is expected to be a
        // BIGINT NULL and not an untyped one.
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
    // Writes the parentheses of the source back into the SQL. Without them (1 + 2) * 3 would come
    // out as 1 + 2 * 3 and give 7 instead of 9. The type is that of the inner expression.
    m.add("parenthesized_function", [] {
        return Fn("PARENTHESIZED")
            .operator_form("format_parenthesized")
            .category(C::INTERNAL)
            .sql("({{ jexpr(p('expr')) }})")
            .positions({"expr"})
            .inference(I::DYNAMIC);
    });
    // Passes its value through without adding any SQL. Unlike the parenthesised form it accepts
    // one type, VARCHAR to VARCHAR, so its inference can be STATIC with a fixed signature.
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
        // The parameter is made directly with DocParam::make, with the type as an enum value; the
        // closing true goes with a parameter that may be left out.
        doc.signatures = {doc_signature({DocParam::make(Value("type"), enum_value(D::TYPE),
                                                        Value("The data type for the NULL value"), Value(true))},
                                        returns("T", "A NULL value of the specified type"))};
        doc.notes = bullets({"Creates a typed NULL value", "If no type specified, defaults to VARCHAR",
                             "Gives explicit NULLs and helps type inference in complex queries",
                             "NULL propagates through most operations",
                             "Serves to initialise optional fields or give default values"});
        // The cast gives the engine a type for the NULL, which a bare NULL lacks. A type of BIGINT
        // renders as CAST(NULL AS BIGINT). With no type the text type is used, spelled STRING for
        // BigQuery, which has no VARCHAR, and the SQL comment in the output marks that the type
        // was not chosen by the caller.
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
    // Stands for an argument that was left out, which differs from passing NULL. It takes no
    // arguments.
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
        // Renders as a quoted string, so the SQL still parses if the marker reaches the output.
        return Fn("EMPTY")
            .operator_form("format_empty")
            .category(C::CORE__TYPES)
            .sql("'EMPTY()'")
            .inference(I::DYNAMIC)
            .doc(FunctionDoc::create(std::move(doc)));
    });
    // The DataFusion template picks one of four forms, tested in this order: a lone position
    // without fields, one field of a row, several fields of a row, and everything else through
    // EXTRACT_FIELD. The position test comes first because `fields` is empty in that case and the
    // later forms all read it. Positions count from 1 and the struct names from 0, so position 3
    // reads 'c2'.
    m.add("extract_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the extracted fields from the given expression.";
        doc.display_order = 100;
        // Both signatures differ in the base alone, so the rest is built once here. The order
        // base, positions, fields, as_fields is that of the positions call below.
        auto params = [](std::string base_type, std::string base_description) {
            return std::vector<DocParamPtr>{
                param("base", std::move(base_type), std::move(base_description)),
                DocParam::make(Value("positions"), enum_value(D::BIGINT),
                               Value("Position(s) to extract (unused for field-only extraction)"), Value(true)),
                param("fields", D::FIELD, "Field name(s) to extract"),
                DocParam::make(Value("as_fields"), enum_value(D::FIELD),
                               Value("Optional renamed field name(s) in result"), Value(true))};
        };
        // The shape of the base decides the shape of the result: a row gives a scalar or a ROW, an
        // array of rows gives an array of the same.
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
        // name_text lower-cases a field name and doubles single quotes, so it's becomes 'it''s'.
        // For fields A and B with X as the new name of A and an empty one for B, the row form
        // gives named_struct('x', get_field(base, 'a'), 'b', get_field(base, 'b')). One field of a
        // row ignores as_fields, since a scalar has no field name. EXTRACT_FIELD receives the
        // names as the aliases of a STRUCT whose values are all '_'; a second STRUCT with the
        // output names is added when as_fields is given.
        return Fn("EXTRACT")
            .operator_form("format_extract")
            .category(C::ARRAY_OF_ROWS)
            .duckdb(extract_template())
            .trino(extract_template())
            .bigquery(extract_template())
            // A field taken by its position (the aggregation rewrite's
            // reading of a combined aggregate row) comes from a struct built
            // positionally, whose fields DataFusion names c0, c1, ... Fields
            // of a row are read with get_field (a row's fields are named in
            // lower case there), several of them packed with named_struct
            // under their output names. DataFusion has no lambda to map the
            // elements of an array of rows: that form calls EXTRACT_FIELD,
            // which the engine running the SQL provides.
            .datafusion(R"({% macro name_text(field) %}'{{ field.get_value()|string|lower|replace("'", "''") }}'{% endmacro %}{% if not ne(p('fields')) and not p('positions').is_array() and ne(p('positions')) %}get_field({{ jexpr(p('base')) }}, 'c{{ p('positions').get_value_int() - 1 }}'){% elif gto(p('base')).is_row() and not p('fields').is_array() %}get_field({{ jexpr(p('base')) }}, {{ name_text(p('fields')) }}){% elif gto(p('base')).is_row() %}named_struct({% for field, as_field in zip(gie(p('fields')), gie(p('as_fields'))) %}{{ name_text(as_field if as_field.is_not_empty() else field) }}, get_field({{ jexpr(p('base')) }}, {{ name_text(field) }}){{ ', ' if not loop.last }}{% endfor %}){% else %}EXTRACT_FIELD({{ jexpr(p('base')) }},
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
    // The answer is settled during translation. The type name is written into the SQL as a string
    // literal and the expression itself is not, so the engine does not evaluate it.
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
    // Here the expression does go into the SQL and the engine reports its own type name, so the
    // same call can answer differently per engine.
    m.add("sqltypeof_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the type of the given expression in the target database.";
        doc.display_order = 400;
        doc.signatures = {doc_signature({param("expr", "T", "The expression to get the SQL type of")},
                                        returns("VARCHAR", "A string representing the database-specific SQL type"))};
        doc.notes = bullets({"Returns the target database's type name as a string", "The name varies by engine",
                             "Useful to debug type translations: shows how Olvex types map to SQL types",
                             "Can differ from TYPEOF which shows Olvex types"});
        // Trino's typeof gives names in lower case; UPPER brings them to capitals. DataFusion's
        // arrow_typeof answers with Arrow type names, such as Int64 for a BIGINT.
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
