// Rows and arrays of rows: construction, extension (EXTEND, CARRY, RELATED),
// transforms, merges and unnesting. EXTEND, RELATED, TRANSFORM, TRANSFORM_U,
// ARRAY_MERGE_JOIN_FN and UNNEST carry no SQL of their own: a rewrite
// replaces their features or a CTE writer writes them.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {
namespace {

// Pairs the printed text of an example's result with its type. The text is display form and not
// SQL: the string 'Alice' appears as a bare Alice in "{id: 42, name: Alice}", so the type has to
// travel beside it to tell a row (ROW) from an array of rows (ARRAYROW).
Value shown(const char* text, DataTypeEnum type) { return Value::tuple({Value(text), enum_value(type)}); }

// The elements of `expressions`, comma-separated.
constexpr const char* kExpressions =
    "{% for expr in gie(p('expressions')) %}{{ jexpr(expr) }}{{ ', ' if not loop.last }}{% endfor %}";

// The carried fields: the element row's fields past the base's own.
constexpr const char* kCarriedPairs =
    "zip(gto(identifier).get_array_inner_type().get_row_inner_type()[base_field_count:], gie(p('add')))";

// Joins template fragments into one owned string. The views may point into temporaries, such as
// the string merged_fields returns inside a with({...}) call; those live until the end of the full
// expression, which is long enough because the bytes are copied before the call returns. Keeping
// such a list of views in a variable for later use would leave them dangling.
std::string with(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto part : parts) out += part;
    return out;
}

// Every field of every row, written by `part` (the row's SQL, then the
// field), joined by ", ".
std::string merged_fields(const char* part) {
    // `part` is pasted in as template code, not as text: it is the argument of parts.append and is
    // evaluated for each field, where it can use `expr`, `field` and the inner `loop`. The
    // fragment prints nothing itself. It leaves the list `parts` behind, and the caller's next
    // fragment must join it, so this piece has to come first in the template. Appending to a list
    // made before the loops is what lets the values outlast them.
    return with({"{%- set parts = [] %}{% for expr in gie(p('expressions')) %}{% for field in "
                 "gto(expr).get_row_inner_type() %}{%- set _ = parts.append(",
                 part, ") %}{% endfor %}{% endfor %}"});
}

// The parameter builders here keep the wording the same in the entries of the transform family.
// TRANSFORM_C, TRANSFORM and TRANSFORM_U all use this one, so a change of text shows up in each of
// them.
DocParamPtr from_param() { return param("from", "ARRAY<ROW>", "Array of rows to transform"); }
// Used by TRANSFORM and TRANSFORM_U. TRANSFORM_C also declares the `by` and `imports` positions
// but leaves both out of its documented signature.
DocParamPtr by_param() {
    return param("by", "FEATURE", "Optional explicit aggregation key feature for grouping results");
}
DocParamPtr imports_param() {
    return param("imports", "ARRAY<FEATURE>", "Optional array of features to import into the transform scope");
}
DocReturnPtr transformed() { return returns("ARRAY<ROW>", "Transformed array of rows"); }

// Builds the same example for each transform method, so that every one is held to the same result.
// `method` is placed directly before the closing parenthesis and therefore brings its own leading
// space, as in " METHOD UNNEST"; an empty string gives the form without a METHOD clause. The
// filter keeps 2 and 3 of the values 1, 2 and 3, so sum_value is 5.
Value transform_example(const char* method, const char* note) {
    std::string call = std::string("TRANSFORM(ZIP(ARRAY[1, 2, 3] AS value) USING (SELECT sum(value) FILTER (WHERE "
                                   "value > 1) as sum_value)") +
                       method + ")";
    return catalogue::example(call, "ARRAY[ROW(5 AS sum_value)]", shown("[{sum_value: 5}]", DataTypeEnum::ARRAYROW), note);
}

// The module's notes begin and end with a line break.
std::string notes(std::initializer_list<std::string_view> lines) { return "\n" + bullets(lines) + "\n"; }

// Documentation that holds a tag and no text, for the function entries behind MERGE and
// ARRAY_MERGE. What users read about those two is in the operator entries, MERGE_OP and
// ARRAY_MERGE_OP.
FunctionDocPtr skip_homepage_doc() { return FunctionDoc::create({.tags = {Tag::SKIP_HOMEPAGE}}); }

}  // namespace

// Registers each entry under a key together with a lambda that builds it. The key is separate from
// the name given to Fn or Op: "merge_operator" builds MERGE_OP, for example. The lambdas capture
// nothing, so an entry depends only on its own text and the helpers above. Entries with dynamic
// inference give no signature string, because their result type follows from the fields of their
// arguments; the others, apart from TRANSFORM_L, TRANSFORM_A and the two operators, state one.
void declare_olvex_row(CatalogueModule& m) {
    // Field names are taken from the result type (`identifier`), not from the `fields` position,
    // which no template reads. The n-th field of that type names the n-th expression, so both
    // lists must have the same order and length; zip would otherwise silently stop at the shorter
    // one.
    m.add("row_constructor_function", [] {
        // DuckDB and DataFusion take the names inside the call, in lower case: ROW(42 AS id,
        // 'Alice' AS name) becomes STRUCT_PACK("id" := 42, "name" := 'Alice') in the first and
        // NAMED_STRUCT('id', 42, 'name', 'Alice') in the second. There the name is a string
        // literal, so a single quote in it is doubled. Trino and BigQuery build the row by
        // position and get the names from the CAST to the result type.
        return Fn("ROW_CONSTRUCTOR")
            .category(FunctionCategoryEnum::INTERNAL)
            .operator_form("format_row_constructor")
            .duckdb("STRUCT_PACK({% for field, expr in zip(gto(identifier).fields, gie(p('expressions'))) "
                    "%}\"{{ field.name|lower }}\" := {{ jexpr(expr) }}{{ ', ' if not loop.last }}{% endfor %})")
            .trino(with({"CAST(ROW(", kExpressions, ") AS {{ gt(identifier) }})"}))
            .bigquery(with({"CAST(STRUCT(", kExpressions, ") AS {{ gt(identifier, include_parameters=False) }})"}))
            .datafusion("NAMED_STRUCT({% for field, expr in zip(gto(identifier).fields, gie(p('expressions'))) "
                        "%}'{{ field.name|lower|replace(\"'\", \"''\") }}', {{ jexpr(expr) }}{{ ', ' if not loop.last }}"
                        "{% endfor %})")
            .position("expressions", EvaluationModeEnum::DYNAMIC_ARRAY)
            .position("fields")
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(FunctionDoc::create({
                .description = "Constructs a row structure from a list of expressions with named fields",
                .signatures = {doc_signature(
                    {param("expressions", "ARRAY<EXPRESSION>", "Array of expressions to use as field values"),
                     param("fields", "ARRAY<FIELD>", "Array of field names for the row structure")},
                    returns("ROW", "A structured row with named fields"))},
                .notes = notes({
                    "Rows are ordered collections of values of different types",
                    "Each value becomes one field of the row",
                    "A field without a name is named field_<position>",
                    "A given name is used as the field name",
                    "Field names must be unique within the row",
                    "The number of expressions must match the number of fields",
                    "Internal function behind the ROW() constructor syntax",
                }),
            }))
            .examples({
                catalogue::example("ROW(1, 'hello', TRUE)", "ROW(1 AS field_1, 'hello' AS field_2, TRUE AS field_3)",
                        shown("{field_1: 1, field_2: hello, field_3: true}", DataTypeEnum::ROW),
                        "Basic row construction"),
                catalogue::example("ROW(42 AS id, 'Alice' AS name)", "ROW(42 AS id, 'Alice' AS name)",
                        shown("{id: 42, name: Alice}", DataTypeEnum::ROW), "Row with named fields"),
            });
    });
    // The two signatures differ only in the base: a single row gives a row, an array of rows gives
    // an array of rows. The argument types follow the order of `positions`, so a new position
    // needs its type at the same place in both strings. The sixth position, `catalog`, is part of
    // the signatures but not of the documented parameters.
    m.add("extend_function", [] {
        return Fn("EXTEND")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            .operator_form("format_extend")
            .sql(no_template)
            .positions({"base", "features", "as_fields", "binding_fields", "binding_features", "catalog"})
            .signatures("ROW, ARRAYFEATURE, ARRAYFIELD, ARRAYFIELD, ARRAYFEATURE, ARRAYFEATURE -> ROW")
            .signatures("ARRAYROW, ARRAYFEATURE, ARRAYFIELD, ARRAYFIELD, ARRAYFEATURE, ARRAYFEATURE -> ARRAYROW")
            .doc(FunctionDoc::create({
                .description = "Adds computed feature fields to a base row or array of rows with field bindings",
                .display_order = 900,
                .signatures = {doc_signature(
                    {param("base", "ROW or ARRAY<ROW>", "Base row or array of rows to add fields to"),
                     param("features", "ARRAY<FEATURE>", "Array of features to compute and add as fields"),
                     param("as_fields", "ARRAY<FIELD>", "Array of field names for the new features"),
                     param("binding_fields", "ARRAY<FIELD>", "Array of field names from base to bind to features"),
                     param("binding_features", "ARRAY<FEATURE>", "Array of feature names to bind the fields to")},
                    returns("ROW or ARRAY[ROW]", "Base with additional computed fields"))},
                .notes = notes({
                    "Computed features become new fields of existing rows",
                    "The binding clause maps base fields to feature inputs",
                    "The features are computed from the bound field values",
                    "Accepts a single row or an array of rows",
                    "New field names must not clash with existing fields",
                }),
            }))
            .examples({});
    });
    // Appends the same scalars to every row. The result type lists the base's fields first and the
    // carried ones after them, and the templates rely on that order to find the new names. With a
    // base of two fields and one scalar, the result has three fields; the slice from index 2
    // leaves the third, which is paired with the scalar. The DuckDB and DataFusion templates must
    // set base_field_count before kCarriedPairs is used, since that fragment reads it.
    m.add("carry_function", [] {
        // DuckDB inserts the new fields into each struct. Trino rebuilds the row by position, for
        // example ROW(x[1], x[2], scalar), with subscripts that start at 1; the inner CAST names
        // the fields of each row and the outer one types the whole array. Each base field there is
        // followed by a comma, so at least one added expression is required. BigQuery selects the
        // base fields by name and aliases the scalars. DataFusion repeats one struct of scalars as
        // often as the base has rows, so that both arguments of ZIP_MERGE have the same length.
        return Fn("CARRY")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            .operator_form("format_carry")
            .duckdb(with({"{%- set base_field_count = "
                          "gto(p('base')).get_array_inner_type().get_row_inner_type()|length %}"
                          "CAST(list_transform({{ jexpr(p('base')) }}, x -> struct_insert(x, {% for field, expr in ",
                          kCarriedPairs,
                          " %}\"{{ field.name }}\" := {{ jexpr(expr) }}{{ ', ' if not loop.last }}"
                          "{%- endfor %})) AS {{ gt(identifier) }})"}))
            .trino(with({"{%- set inner_fields = gto(p('base')).get_array_inner_type().get_row_inner_type() %}"
                         "CAST(transform({{ jexpr(p('base')) }}, x -> CAST(ROW("
                         "{% for field in inner_fields %}x[{{ loop.index }}], {% endfor %}"
                         "{% for expr in gie(p('add')) %}{{ jexpr(expr) }}{{ ', ' if not loop.last }}{% endfor %}"
                         ") AS {{ gto(identifier).get_array_inner_type().serialize(LanguageEnum.TRINO) }})) AS "
                         "{{ gt(identifier) }})"}))
            .bigquery(with({"{%- set inner_fields = gto(p('base')).get_array_inner_type().get_row_inner_type() %}"
                            "ARRAY(SELECT AS STRUCT{% for field in inner_fields %} "
                            "base_row.{{ wi(field.name, when_needed=True) }}, "
                            "{% endfor %}{% for field, expr in "
                            "zip(gto(identifier).get_array_inner_type().get_row_inner_type()[inner_fields|length:], "
                            "gie(p('add'))) %}{{ jexpr(expr) }} AS {{ wi(field.name, when_needed=True) }}"
                            "{{ ', ' if not loop.last }}"
                            "{% endfor %}\nFROM UNNEST({{ jexpr(p('base')) }}) AS base_row)"}))
            .datafusion(with({"{%- set base_field_count = "
                              "gto(p('base')).get_array_inner_type().get_row_inner_type()|length %}"
                              "ZIP_MERGE({{ jexpr(p('base')) }}, array_repeat(named_struct({% for field, expr in ",
                              kCarriedPairs,
                              " %}'{{ field.name|replace(\"'\", \"''\") }}', {{ jexpr(expr) }}"
                              "{{ ', ' if not loop.last }}{% endfor %}), "
                              "array_length({{ jexpr(p('base')) }})))"}))
            .position("base")
            .position("add", EvaluationModeEnum::DYNAMIC_ARRAY)
            .position("as_fields")
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(FunctionDoc::create({
                .description =
                    "Carries one or more scalar values into each row of an array of rows, adding them as new fields",
                .display_order = 850,
                .signatures = {doc_signature(
                    {param("base", "ARRAY<ROW>", "Array of rows to enrich"),
                     param("add", "ARRAY<EXPRESSION>", "Scalar expressions to carry into each row"),
                     param("as_fields", "ARRAY<FIELD>", "Field names for the carried scalars")},
                    returns("ARRAY<ROW>", "Array of rows with additional scalar fields"))},
                .notes = notes({
                    "Every row of the array gets the scalar values as new fields",
                    "Each scalar is repeated across all rows",
                    "Field names come from the AS clause or default to the feature name",
                    "Equivalent to ARRAY_MERGE(ZIP(REPEAT(scalar, ARRAY_LENGTH(base)) AS field), base), but "
                    "cheaper",
                }),
            }))
            .examples({});
    });
    // The positions put `base` first and `add` second, while the written form
    // RELATED(joined_feature VIA base_feature) names the added feature first. Code that reads the
    // arguments by index must follow the positions. The result type is left UNSPECIFIED in the
    // signature, as it is the type of whichever feature is joined.
    m.add("related_function", [] {
        return Fn("RELATED")
            .category(FunctionCategoryEnum::CORE__STRUCTURAL)
            .operator_form("format_related")
            .sql(no_template)
            .positions({"base", "add"})
            .signatures("FEATURE, FEATURE -> UNSPECIFIED")
            .doc(FunctionDoc::create({
                .description = "Joins a feature or an aggregation using a key as base",
                .signatures = {doc_signature({param("base", "FEATURE", "Base feature to use for binding"),
                                              param("add", "FEATURE", "Feature to add")},
                                             returns("T", "The joined feature value"))},
                .notes = notes({
                    "RELATED is a shorthand for EXTEND that wraps and unwraps by itself",
                    "RELATED(joined_feature VIA base_feature) expands to EXTEND(joined_feature AS joined_field WITH "
                    "ROW(base_feature AS field_name))[joined_field]",
                    "It saves the row construction that EXTEND needs",
                    "It saves the field extraction that EXTEND needs",
                    "It is rewritten during query processing",
                }),
            }))
            .examples({});
    });
    // The only method of the family whose SQL is written here. The query's text comes from
    // qvlh(None, identifier), not from the `raw_query` position. The source array is rendered
    // again for the NULL test and for the length test, so its expression appears in the statement
    // more than once.
    m.add("transform_c_function", [] {
        // The order of the CASE branches matters. For a NULL array the length test is NULL and not
        // true, so without the first branch the array would fall through to ELSE, where COALESCE
        // could turn it into an empty array. For a non-empty array such as [1, 2, 3] and a query
        // that keeps only values above 9, the subquery gives NULL and COALESCE makes it an empty
        // array.
        return Fn("TRANSFORM_C")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            // The subquery folds no rows into NULL: an empty array, or one
            // whose every element the query leaves out, gives an empty array,
            // and only a NULL array stays NULL. An array without elements is
            // not queried at all, or an aggregate of the query would make one
            // row of NULLs out of nothing.
            .duckdb("\nCASE WHEN {{ jexpr(p('from')) }} IS NULL THEN NULL WHEN len({{ jexpr(p('from')) }}) = 0 THEN ARRAY[] "
                    "ELSE COALESCE((\n    {{ qvlh(None, identifier) }}\n), ARRAY[]) END\n")
            // Comments out the rest of every line holding LIMIT.
            .trino("\nCASE WHEN {{ jexpr(p('from')) }} IS NULL THEN NULL WHEN cardinality({{ jexpr(p('from')) }}) = 0 "
                   "THEN ARRAY[] ELSE COALESCE((\n    {{ qvlh(None, identifier).replace('LIMIT', '-- LIMIT') }}\n), "
                   "ARRAY[]) END\n        ")
            // BigQuery refuses the correlated form; the text is only a sketch
            // inside a comment, so the nested query's own comment marks are
            // broken up to keep it one comment, nested or not.
            .bigquery(R"SQL(
/*

ATTENTION!
BigQuery supports neither a WITH clause inside a correlated subquery
nor the column alias form "AS t(ITEM, CATEGORY, PRICE)".
The transform has to be written along these lines:

(
    SELECT ARRAY_AGG(STRUCT(
        {% for row_field in gto(identifier).get_array_inner_type().get_row_inner_type() %}{{ row_field.name }} AS {{ row_field.name|lower }}{{ ', ' if not loop.last }}{% endfor %}
    )
    -- ORDER BY sum_price DESC  -- ORDER BY needs to be here
    )
    FROM (
        {{ qvlh(None, identifier).replace('/*', '/ *').replace('*/', '* /') }}
    )
)

*/
)SQL")
            .datafusion(not_supported)
            .positions({"from", "raw_query", "by", "imports"})
            .signatures("ARRAYROW, QUERY, [FEATURE | EMPTY], [ARRAYFEATURE | EMPTY] -> ARRAYROW")
            .doc(FunctionDoc::create({
                .description = "Transforms an array of rows using a correlated subquery",
                .display_order = 1000,
                .tags = {Tag::SKIP_DOC_GENERATION},
                .signatures = {doc_signature(
                    {from_param(), param("raw_query", "QUERY", "Raw query representation for correlated subquery")},
                    transformed())},
                .notes = notes({
                    "A correlated subquery runs the query once per row of the source",
                    "The query may reference fields of the outer query",
                    "More powerful than the LAMBDA method",
                    "Can be slower than the other methods",
                    "Support depends on the database",
                }),
            }))
            .examples({transform_example(" METHOD CORRELATED", "Correlated subquery transformation")});
    });
    // The entry users write and read about; TRANSFORM_C and TRANSFORM_U are tagged to stay out of
    // the generated documentation. Its first four positions and their signature types are the
    // same, in the same order, as those of these two, and `method` comes last. A change to the
    // shared part belongs in all three entries.
    m.add("transform_function", [] {
        // The bracketed parts of the signature accept EMPTY, which makes `by`, `imports` and
        // `method` optional, while the array and the query are required. The example passes no
        // METHOD clause and so covers the default.
        return Fn("TRANSFORM")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            .operator_form("format_transform")
            .sql(no_template)
            .positions({"from", "raw_query", "by", "imports", "method"})
            .signatures("ARRAYROW, QUERY, [FEATURE | EMPTY], [ARRAYFEATURE | EMPTY], [VARCHAR | EMPTY] -> ARRAYROW")
            .doc(FunctionDoc::create({
                .description = "Transforms an array of rows using a subquery with optional METHOD",
                .display_order = 1000,
                .signatures = {doc_signature(
                    {from_param(), param("raw_query", "QUERY", "Raw query representation"), by_param(),
                     imports_param(),
                     param("method", "VARCHAR",
                           "Optional transform method: UNNEST (default), CORRELATED, LAMBDA, ARRAY")},
                    transformed())},
                .notes = notes({
                    "Rewritten to TRANSFORM_U, TRANSFORM_C, TRANSFORM_L or TRANSFORM_A by its METHOD clause, "
                    "UNNEST (TRANSFORM_U) by default",
                    "Syntax: TRANSFORM(array USING (query) [METHOD UNNEST|CORRELATED|LAMBDA|ARRAY] [KEY feature] "
                    "[IMPORT features])",
                }),
            }))
            .examples({transform_example("", "Default UNNEST transformation")});
    });
    // Has no operator form, unlike TRANSFORM, and takes no `method` argument: the name itself
    // already stands for the chosen method. Its example spells out METHOD UNNEST and expects the
    // same [{sum_value: 5}] as the default form.
    m.add("transform_u_function", [] {
        return Fn("TRANSFORM_U")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            .sql(no_template)
            .positions({"from", "raw_query", "by", "imports"})
            .signatures("ARRAYROW, QUERY, [FEATURE | EMPTY], [ARRAYFEATURE | EMPTY] -> ARRAYROW")
            .doc(FunctionDoc::create({
                .description = "Transforms an array of rows using UNNEST with full SQL query capabilities",
                .display_order = 1000,
                .tags = {Tag::SKIP_DOC_GENERATION},
                .signatures = {doc_signature(
                    {from_param(), param("raw_query", "QUERY", "Raw query representation for unnest query"),
                     by_param(), imports_param()},
                    transformed())},
                .notes = notes({
                    "UNNEST flattens the array into table rows",
                    "Supports every operation of a full SQL query",
                    "The most flexible transform method",
                    "The query can join other data sources",
                    "When the data comes from BIND_VALUES or similar, without a clear INPUT key among its "
                    "dependencies, the BY clause must name the aggregation key",
                }),
            }))
            .examples({transform_example(" METHOD UNNEST", "UNNEST transformation")});
    });
    // The lambda and array methods, which only the transform-method rewrite
    // writes (from TRANSFORM with METHOD LAMBDA or ARRAY): internal entries
    // without documentation or declared positions (a lambda transform
    // carries the parts of its query besides those of TRANSFORM), typed by
    // the transform handler, which refuses the array method.
    m.add("transform_l_function", [] {
        return Fn("TRANSFORM_L").category(FunctionCategoryEnum::INTERNAL).sql(no_template);
    });
    // Users meet this method only as the ARRAY choice in the METHOD clause documented under
    // TRANSFORM.
    m.add("transform_a_function", [] {
        return Fn("TRANSFORM_A").category(FunctionCategoryEnum::INTERNAL).sql(no_template);
    });
    // Holds the documentation, diagram and examples of MERGE but no SQL; the templates are in
    // MERGE_FN. The examples fix the field order: col1 and col2 of the first row come before col3
    // and col4 of the second. The value 1e0 is a double, which is why it is shown as 1.0 while the
    // integer 1 stays 1.
    m.add("merge_operator", [] {
        return Op("MERGE_OP")
            .display_name("MERGE")
            .category(FunctionCategoryEnum::ROW)
            .doc(OperatorDoc::create({
                .description = "Merges multiple row structures into a single row with combined fields",
                .railroad_diagram = generate_unbounded_railroad("MERGE", "row"),
                .signatures = {doc_signature({param("row", "ROW", "Row expression to merge")},
                                             returns("ROW", "A single row containing all fields from input rows"))},
                .notes = notes({
                    "Takes at least two rows",
                    "Field names must be unique across all rows",
                    "Fields are combined from left to right",
                    "Duplicate field names are an error",
                }),
            }))
            .examples({
                catalogue::example("MERGE(ROW(1 AS col1, 'a' AS col2), ROW(1e0 AS col3, TRUE AS col4))",
                        "ROW(1 AS col1, 'a' AS col2, 1e0 AS col3, TRUE AS col4)",
                        shown("{col1: 1, col2: a, col3: 1.0, col4: true}", DataTypeEnum::ROW),
                        "Merge two rows with different fields"),
                catalogue::example("MERGE(ROW(1 AS col1, 'a' AS col2), ROW(1e0 AS col3, TRUE AS col4), ROW(1 AS col5))",
                        "ROW(1 AS col1, 'a' AS col2, 1e0 AS col3, TRUE AS col4, 1 AS col5)",
                        shown("{col1: 1, col2: a, col3: 1.0, col4: true, col5: 1}", DataTypeEnum::ROW),
                        "Merge three rows"),
            });
    });
    // The second value given to format_variadic_op is the name of the position that holds the
    // rows, so renaming `expressions` means changing it there, in `positions` and in the
    // templates. In DuckDB struct_concat keeps the field names by itself; the other engines have
    // the merged row written out field by field from the types of the inputs.
    m.add("merge_function", [] {
        // For rows r of two fields and s of two fields, Trino gets r[1], r[2], s[1], s[2]:
        // loop.index belongs to the inner loop and starts again at 1 with each row. BigQuery reads
        // the same fields by name, as in r.col1. In both, the CAST to the result type supplies the
        // final names, so the parts must stay in the order of that type. DataFusion needs name and
        // value pairs, and each part expands to text such as 'col1', get_field(r, 'col1').
        return Fn("MERGE_FN")
            .category(FunctionCategoryEnum::ROW)
            .operator_form_factory("format_variadic_op", {Value("MERGE"), Value("expressions")})
            .duckdb(with({"struct_concat(", kExpressions, ")"}))
            .trino(with({merged_fields("jexpr(expr) ~ '[' ~ loop.index ~ ']'"),
                         "CAST(ROW({{ parts|join(', ') }}) AS {{ gto(identifier).serialize(LanguageEnum.TRINO) }})"}))
            .bigquery(with({merged_fields("jexpr(expr) ~ '.' ~ field.name"),
                            "CAST(STRUCT({{ parts|join(', ') }}) AS {{ "
                            "gto(identifier).serialize(LanguageEnum.BIGQUERY) }})"}))
            // DataFusion has no function that merges rows: the merged row is
            // built from the fields of each, read with get_field (its rows
            // name their fields in lower case).
            .datafusion(with({merged_fields("\"'\" ~ field.name|lower|replace(\"'\", \"''\") ~ \"', get_field(\" ~ "
                                            "jexpr(expr) ~ \", '\" ~ field.name|lower|replace(\"'\", \"''\") ~ \"')\""),
                              "named_struct({{ parts|join(', ') }})"}))
            .positions({"expressions"}, EvaluationModeEnum::DYNAMIC_ARRAY)
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(skip_homepage_doc());
    });
    // Documents both the merge by position and the JOIN ON form. The SQL for the merge by position
    // is in ARRAY_MERGE_FN.
    m.add("array_merge_operator", [] {
        // In the first example the arrays have 2 rows and 1 row, so the result has 2, and the
        // second row has NULL for col3 and col4. The expected SQL casts these, as in NULL::DOUBLE,
        // because a bare NULL would not carry the type that the field has in the first row.
        return Op("ARRAY_MERGE_OP")
            .display_name("ARRAY_MERGE")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            .doc(OperatorDoc::create({
                .description = "Merges multiple arrays of rows element-wise into a single array of combined rows, "
                               "with optional join on common fields.",
                .display_order = 700,
                .railroad_diagram = "\n"
                                    "Diagram(\n"
                                    "  Sequence(\n"
                                    "    Terminal(\"ARRAY_MERGE\"),\n"
                                    "    Terminal(\"(\"),\n"
                                    "    NonTerminal(\"array_of_rows\"),\n"
                                    "    Terminal(\",\"),\n"
                                    "    OneOrMore(NonTerminal(\"array_of_rows\"), Terminal(\",\")),\n"
                                    "    Choice(0,\n"
                                    "      Skip(),\n"
                                    "      Sequence(\n"
                                    "        Terminal(\"JOIN ON\"),\n"
                                    "        NonTerminal(\"field\"),\n"
                                    "        Terminal(\",\"),\n"
                                    "        OneOrMore(NonTerminal(\"field\"), Terminal(\",\")),\n"
                                    "      ),\n"
                                    "    ),\n"
                                    "    Terminal(\")\"),\n"
                                    "  )\n"
                                    ")",
                .signatures = {doc_signature(
                    {param("array_of_rows", "ARRAY<ROW>", "Array of rows to merge"),
                     optional_param("field", "FIELD", "Optional fields to join on")},
                    returns("ARRAY<ROW>",
                            "Array of rows where each row contains merged fields from corresponding positions"))},
                .notes = notes({
                    "Takes at least two arrays",
                    "Rows are merged by position",
                    "Shorter arrays are padded with NULL values",
                    "Field names must be unique across all rows",
                    "The result is as long as the longest input array",
                    "The optional JOIN ON clause merges rows by joining on one or many common fields",
                }),
            }))
            .examples({
                catalogue::example("ARRAY_MERGE(ARRAY[ROW(1 AS col1, 'a' AS col2), ROW(2 AS col1, 'b' AS col2)], ARRAY[ROW(1e0 "
                        "AS col3, TRUE AS col4)])",
                        "ARRAY[ROW(1 AS col1, 'a' AS col2, 1e0 AS col3, TRUE AS col4), ROW(2 AS col1, 'b' AS col2, "
                        "NULL::DOUBLE as col3, NULL::BOOLEAN as col4)]",
                        shown("[{col1: 1, col2: a, col3: 1.0, col4: true}, {col1: 2, col2: b, col3: NULL, col4: "
                              "NULL}]",
                              DataTypeEnum::ARRAYROW),
                        "Merge two arrays, second array is shorter and padded with NULLs"),
                catalogue::example("ARRAY_MERGE(ARRAY[ROW(1 AS col1, 'a' AS col2), ROW(2 AS col1, 'b' AS col2)], ARRAY[ROW(1e0 "
                        "AS col3, TRUE AS col4)], ARRAY[ROW(1 AS col5)])",
                        "ARRAY[ROW(1 AS col1, 'a' AS col2, 1e0 AS col3, TRUE AS col4, 1 AS col5), ROW(2 AS col1, 'b' "
                        "AS col2, NULL::DOUBLE as col3, NULL::BOOLEAN as col4, NULL::BIGINT as col5)]",
                        shown("[{col1: 1, col2: a, col3: 1.0, col4: true, col5: 1}, {col1: 2, col2: b, col3: NULL, "
                              "col4: NULL, col5: NULL}]",
                              DataTypeEnum::ARRAYROW),
                        "Merge three arrays with different lengths"),
            });
    });
    // DuckDB, Trino and BigQuery all count an index up to the length of the longest array and read
    // each field of each array at that index. An argument that is not an array counts as length 0
    // in GREATEST, and one that is not an array of rows adds no fields. The values are placed by
    // position in DuckDB and Trino, and the CAST to the result type gives them their names, so the
    // loop over the arrays must keep the order of that type's fields.
    m.add("array_merge_function", [] {
        // With arrays of 2 rows and 1 row, i runs over 1 and 2 in DuckDB; list_element past the
        // end of the second array is NULL, and so are its fields. Trino writes that padding out
        // with a CASE. BigQuery offsets start at 0, so i runs over 0 and 1, each array is
        // left-joined on its offset, and ORDER BY i keeps the rows in position. The aliases a0, a1
        // are counted in a namespace object, since a plain variable set inside a loop is lost
        // after each pass; both loops must skip the same arguments or the aliases would no longer
        // match.
        return Fn("ARRAY_MERGE_FN")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            .operator_form_factory("format_variadic_op", {Value("ARRAY_MERGE"), Value("expressions")})
            .duckdb(R"SQL(CAST(LIST_TRANSFORM(GENERATE_SERIES(1, GREATEST({% for array in gie(p('expressions')) %}{% if gto(array).is_array() %}ARRAY_LENGTH({{ jexpr(array) }}){% else %}0{% endif %}{{ ', ' if not loop.last }}{% endfor %})), i -> ROW({%- set parts = [] %}{% for array in gie(p('expressions')) %}{% if gto(array).is_array_of_rows() %}{% for row_field in gto(array).get_array_inner_type().get_row_inner_type() %}{%- set _ = parts.append('list_element(' ~ jexpr(array) ~ ', i).' ~ row_field.name) %}{% endfor %}{% endif %}{% endfor %}{{ parts|join(', ') }})) as {{ gt(identifier) }}))SQL")
            .trino(R"SQL(CAST(transform(sequence(1, GREATEST({% for array in gie(p('expressions')) %}{% if gto(array).is_array() %}cardinality({{ jexpr(array) }}){% else %}0{% endif %}{{ ', ' if not loop.last }}{% endfor %})), i -> ROW({%- set parts = [] %}{% for array in gie(p('expressions')) %}{% if gto(array).is_array_of_rows() %}{% for row_field in gto(array).get_array_inner_type().get_row_inner_type() %}{%- set _ = parts.append('CASE WHEN i <= cardinality(' ~ jexpr(array) ~ ') THEN element_at(' ~ jexpr(array) ~ ', i).' ~ row_field.name ~ ' ELSE NULL END') %}{% endfor %}{% endif %}{% endfor %}{{ parts|join(', ') }})) AS {{ gt(identifier) }}))SQL")
            .bigquery(R"SQL(ARRAY(SELECT AS STRUCT {%- set parts = [] %}{% set idx = namespace(val=0) %}{% for array in gie(p('expressions')) %}{% if gto(array).is_array_of_rows() %}{% for row_field in gto(array).get_array_inner_type().get_row_inner_type() %}{%- set _ = parts.append('a' ~ idx.val ~ '.' ~ row_field.name) %}{% endfor %}{% set idx.val = idx.val + 1 %}{% endif %}{% endfor %} {{ parts|join(', ') }}
FROM UNNEST(GENERATE_ARRAY(0, GREATEST({% for array in gie(p('expressions')) %}{% if gto(array).is_array() %}ARRAY_LENGTH({{ jexpr(array) }}){% else %}0{% endif %}{{ ', ' if not loop.last }}{% endfor %}) - 1)) AS i
{% set idx = namespace(val=0) %}{% for array in gie(p('expressions')) %}{% if gto(array).is_array_of_rows() %}LEFT JOIN (SELECT *, o AS o{{ idx.val }} FROM UNNEST({{ jexpr(array) }}) WITH OFFSET AS o) AS a{{ idx.val }} ON i = a{{ idx.val }}.o{{ idx.val }}
{% set idx.val = idx.val + 1 %}{% endif %}{% endfor %}ORDER BY i))SQL")
            .datafusion("\n                ZIP_MERGE({%- for array in gie(p('expressions')) -%}\n                    {% if "
                        "gto(array).is_array() %}{{ jexpr(array) }}{% endif %}\n                    {%- if not "
                        "loop.last -%}, {% endif -%}\n                {%- endfor -%})\n            ")
            .positions({"expressions"}, EvaluationModeEnum::DYNAMIC_ARRAY)
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(skip_homepage_doc());
    });
    // The JOIN ON form has an operator form of its own, because format_variadic_op as used for
    // ARRAY_MERGE_FN is given just a keyword and one list of arguments, while this function also
    // has `joined`. The dynamic array mode is set for `expressions` alone, which is why the two
    // positions are declared separately.
    m.add("array_merge_join_function", [] {
        return Fn("ARRAY_MERGE_JOIN_FN")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS)
            .operator_form("format_array_merge_join_fn")
            .sql(no_template)
            .position("expressions", EvaluationModeEnum::DYNAMIC_ARRAY)
            .position("joined")
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(skip_homepage_doc());
    });
    // The result is typed as a single ROW, although one call yields as many rows as the array has
    // elements: the signature describes what each output row looks like.
    m.add("unnest_function", [] {
        // The text given to sql is a marker and not SQL. It is the same for all engines, and a
        // statement that still contained it would not parse, so the CTE writer has to write the
        // unnesting itself.
        return Fn("UNNEST")
            .category(FunctionCategoryEnum::CORE__STRUCTURAL)
            .sql("[*** UNNEST ***]")
            .positions({"base"})
            .signatures("ARRAYROW -> ROW")
            .doc(FunctionDoc::create({
                .description = "Unnests an array of rows into a table of rows",
                .signatures = {doc_signature({param("base", "ARRAY<ROW>", "Array of rows to unnest")},
                                             returns("ROW", "Unnested row"))},
                .notes = notes({
                    "Each row of the array becomes a row of the output table",
                    "The output table has as many rows as the array",
                    "The columns are the fields of the array's rows",
                    "Column names and types are those of the array's fields",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
