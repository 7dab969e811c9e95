/*
 * Writes the CTE that adds computed features to a row, or to the rows of an array, and works out
 * the type of the extended value. query_extend pairs the base's fields with the features bound to
 * them, gathers the names in an ExternalParams and picks a strategy by looking for an aggregate
 * among the added features and what they depend on. Without one, the previous layer is unpacked
 * into columns, a nested translation computes the added features over them, and the result is
 * packed again. With one, the nested query aggregates on its own and is left joined to the base on
 * the bound fields. Both strategies, and compute_extend_output_type, put the base fields first and
 * the added features after them, because values and type fields are matched by position.
 */
#include "translator/query/extend_cte.hpp"

#include <algorithm>
#include <map>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/list_utils.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "shared/text.hpp"
#include "translator/dependencies.hpp"
#include "translator/fetch.hpp"
#include "translator/query/cte_writers.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/rewrites/rewrite_features_extend.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

// ------------------------------------------------------------------ templates

// The carried columns (the layer's features not affected) keep their plain
// names: the nested query selects them, and the next layer reads them, as
// wi(F).

#define VL_EXTEND_SEPARATOR "{% if layer != last_layer %}, \n{% endif %}"
// The choice is made at render time from `language`, so one template text serves BigQuery and the
// dialects that write ROW. The DataFusion templates do not use it; they build the row with
// named_struct.
#define VL_STRUCT_OR_ROW "{{ 'STRUCT' if language == LanguageEnum.BIGQUERY else 'ROW' }}"
// The separator belongs to `body`, not to the loop. The callers end the body with ", " and always
// write another column after the loop, so an empty list leaves no stray comma.
#define VL_EACH(list, body) "{% for F in " list ".get_inner_exprs() %}" body "{% endfor %}"
// Same loop for the final templates, which hand the stage's local features to get_inner_exprs. The
// unpacking templates use VL_EACH, since unpacking_select renders them from a small Dict of its
// own.
#define VL_EACH_LF(list, body) "{% for F in " list ".get_inner_exprs(local_features=local_features) %}" body "{% endfor %}"
// Writes the base features, then the added ones, without names: the CAST around the row gives each
// value its field name by position. Changing the order of features_external would therefore put
// values under the wrong fields.
#define VL_EXTERNAL_COLUMNS "{% for X in features_external %}\n\t{{ wi(X) }}{{ ',' if not loop.last }}{% endfor %}"

// Unpacking SELECT of a row base.
const char* const kT1 =
    "\n        SELECT\n            " VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n            "
    "{% for D, B in zip(fields_base_features.get_inner_exprs(), fields_base_fields.get_inner_exprs()) %}"
    "\n            {{ base_sql if base_sql is defined else base.get_value() }}.{{ wi(B) }} AS {{ wi(D) }}"
    "{{ ',' if not loop.last }}\n            {% endfor %}"
    "\n            \n        FROM {{ cte_prefix }}{{ layer - 1 }}\n    ";

// A row whose array is empty or NULL is unpacked all the same, as one row
// without an element: its position is 0 for an empty array and NULL for a
// NULL one, so that the packing gives the row back its array as it was.
// Elements are numbered from 1.
#define VL_POSITION_OR_NONE(position) "CASE WHEN {{ wi(base) }} IS NOT NULL THEN COALESCE(" position ", 0) END"

// Unpacking SELECT of an array of rows, elements addressed by index.
const char* const kT2a =
    "\n        WITH\n        base2 AS (\n            SELECT\n                ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,\n                "
    VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n                {{ wi(base) }}\n            FROM {{ cte_prefix }}{{ layer - 1 }}\n        )\n        SELECT\n"
    "            UNIQUE_ID_XXX,\n            " VL_POSITION_OR_NONE("ordinality_num") " AS ORDINALITY_NUMBER_XXX,\n            "
    VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n            "
    "{% for B, D in zip(fields_base_fields.get_inner_exprs(), fields_base_features.get_inner_exprs()) %}"
    "{{ wi(base) }}[ordinality_num].{{ wi(B) }} AS {{ wi(D) }}{{ ',' if not loop.last }}{% endfor %}"
    "\n        FROM base2\n        LEFT JOIN UNNEST(generate_series(1, array_length({{ wi(base) }}))) AS t(ordinality_num) ON TRUE\n    ";

// The first part of the Trino and BigQuery unpacking; `position` is how the
// element position is read.
#define VL_T2_HEAD(position)                                                                                        \
    "\n            WITH\n            base2 AS (\n                SELECT\n"                                           \
    "                    ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,\n                    " VL_EACH(                     \
        "features_non_affected", "{{ wi(F) }}, ") "\n                    {{ wi(base) }}\n"                            \
    "                FROM {{ cte_prefix }}{{ layer - 1 }}\n            )\n            SELECT\n"                      \
    "                UNIQUE_ID_XXX,\n                " position ",\n                " VL_EACH(                   \
        "features_non_affected", "{{ wi(F) }}, ") "\n                "

// Trino unnests an array of rows into one column per row field, so the alias list has to name all
// the base fields in type order before the ordinality column. LEFT JOIN ... ON TRUE keeps a row
// whose array has no elements; its ordinality is then NULL and VL_POSITION_OR_NONE turns it into 0
// or NULL.
const char* const kT2b =
    VL_T2_HEAD(VL_POSITION_OR_NONE("ORDINALITY_NUMBER_XXX") " AS ORDINALITY_NUMBER_XXX")
    "{% for B, D in zip(fields_base_fields.get_inner_exprs(), fields_base_features.get_inner_exprs()) %}"
    "{{ wi(B) }} AS {{ wi(D) }}{{ ',' if not loop.last }}{% endfor %}"
    "  /* Comes from the cross join */\n            FROM base2\n"
    "            LEFT JOIN UNNEST ({{ wi(base) }}) WITH ORDINALITY AS t("
    "{% for B in fields_base_fields.get_inner_exprs() %}{{ wi(B) }}, {% endfor %}ORDINALITY_NUMBER_XXX) ON TRUE\n        ";

// BigQuery numbers the elements by their offset in the array: a window over
// the unnested rows would number them in no particular order.
const char* const kT2c =
    VL_T2_HEAD(VL_POSITION_OR_NONE("ELEMENT_OFFSET_XXX + 1") " AS ORDINALITY_NUMBER_XXX")
    "{% for B, D in zip(fields_base_fields.get_inner_exprs(), fields_base_features.get_inner_exprs()) %}"
    "items.{{ wi(B) }} AS {{ wi(D) }}{{ ',' if not loop.last }}{% endfor %}"
    "  /* Comes from the cross join */\n            FROM base2\n"
    "            LEFT JOIN UNNEST({{ wi(base) }}) as items WITH OFFSET AS ELEMENT_OFFSET_XXX\n        ";

// Registered beside the others, rendered by no writer: the aggregating
// strategy over an array of rows has no unpacking step.
const char* const kT2aWithAggregation =
    "\n        WITH\n        base2 AS (\n            SELECT\n                ROW_NUMBER() OVER () AS UNIQUE_ID_XXX,\n                "
    VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n                {{ wi(base) }}\n            FROM {{ cte_prefix }}{{ layer - 1 }}\n        )\n        SELECT\n"
    "            UNIQUE_ID_XXX,\n            ROW_NUMBER() OVER () AS ORDINALITY_NUMBER_XXX,\n            "
    VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n            "
    "{% for B in fields_base_fields.get_inner_exprs() %}unnest.{{ wi(B) }}{{ ',' if not loop.last }}{% endfor %}"
    "  /* Comes from the cross join */\n        FROM base2, UNNEST({{ wi(base) }})\n    ";

// Final CTE for a row base without aggregation. The previous layer is not named here: it is read
// inside external_sql, through the unpacking SELECT bound there. There is one output row per row
// of that query, so nothing is grouped.
const char* const kT3 =
    "\n        {{ cte_prefix }}{{ layer }} AS (\n        WITH\n        base_other_key AS (\n"
    "        {{ indent(external_sql, 1) }}\n        )\n        SELECT\n        "
    VL_EACH_LF("features_non_affected", "\n\t{{ wi(F) }} AS {{ wi(F) }}, ")
    "\n            CAST(\n                " VL_STRUCT_OR_ROW "(\n                    " VL_EXTERNAL_COLUMNS
    "\n                ) AS {{ feature_final_type_sql }}\n            ) AS {{ wi(feature_final) }}\n"
    "        FROM base_other_key\n        )" VL_EXTEND_SEPARATOR;

// The packed array of a row: its elements in order, or, for a row unpacked
// without an element, an empty array (position 0) or NULL.
#define VL_PACKED_ARRAY(position, members)                                                                        \
    "\n        CASE WHEN MAX(" position ") > 0 THEN CAST(\n            ARRAY_AGG(\n                " members         \
    "\n                ORDER BY " position "\n            )\n            AS {{ feature_final_type_sql }}\n        )" \
    "\n        WHEN MAX(" position ") = 0 THEN CAST({{ 'ARRAY[]' if language == LanguageEnum.TRINO else '[]' }} AS "    \
    "{{ feature_final_type_sql }})\n        END\n        AS {{ wi(feature_final) }}"

// Final CTE for an array base without aggregation. Grouping by the row number, not by the carried
// features, keeps two identical source rows apart. The carried features have one value throughout
// a group, so ANY_VALUE returns exactly that value. The row number stays in the output as a column
// of the layer.
const char* const kT4 =
    "\n        {{ cte_prefix }}{{ layer }} AS (\n        WITH\n        base_other_key AS (\n"
    "        {{ indent(external_sql, 1) }}\n        )\n        SELECT\n        UNIQUE_ID_XXX,\n        "
    VL_EACH_LF("features_non_affected", "\n\tANY_VALUE({{ wi(F) }}) AS {{ wi(F) }}, ")
    VL_PACKED_ARRAY("ORDINALITY_NUMBER_XXX", VL_STRUCT_OR_ROW "(" VL_EXTERNAL_COLUMNS ")")
    "\n        FROM base_other_key\n        GROUP BY UNIQUE_ID_XXX\n"
    "        )" VL_EXTEND_SEPARATOR;

// The packed members of the aggregating strategy: the base fields are read
// from the base itself (`base_value` writes one, F holding its name), the
// added features from the aggregation joined to it, so a base that has no
// group keeps its own fields.
#define VL_PACKED_MEMBERS(base_value)                                                                             \
    "{% for N, FROM_BASE, F in packed_members %}\n\t{% if FROM_BASE %}" base_value                                \
    "{% else %}base_aggregation.{{ wi(F) }}{% endif %}{{ ',' if not loop.last }}{% endfor %}"

// Final CTE for a row base with aggregation. The LEFT JOIN keeps a base row that has no matching
// group, with NULL for its added features; a NULL in a bound field matches no group either, since
// the join compares with "=". The ON clause is made from the bound pairs alone.
const char* const kT5 =
    "\n        {{ cte_prefix }}{{ layer }} AS (\n        WITH\n        base_aggregation AS (\n"
    "        {{ indent(aggregation_query, 1) }}\n        )\n        SELECT\n        "
    VL_EACH_LF("features_non_affected", "\n\tprevious_layer.{{ wi(F) }}, ")
    "\n            CAST(" VL_STRUCT_OR_ROW "(" VL_PACKED_MEMBERS("previous_layer.{{ base_feature_name }}.{{ wi(F) }}")
    ") AS {{ feature_final_type_sql }}) AS {{ wi(feature_final) }}\n"
    "        FROM {{ cte_prefix }}{{ layer - 1 }} as previous_layer\n        LEFT JOIN base_aggregation ON "
    "{% for field, feature in binding_field_to_feature %}previous_layer.{{ base_feature_name }}.{{ wi(field) }} = "
    "base_aggregation.{{ wi(feature) }}{{ ' AND ' if not loop.last }}{% endfor %}"
    "\n        )" VL_EXTEND_SEPARATOR;

// An array base: its elements, unpacked one per row as for the strategy
// without aggregation (`elements_query`, each base field under its own
// alias), are joined to the aggregation on the bound fields and regrouped by
// the row they came from, in element order.
#define VL_T6(unique_id, ordinality, members)                                                                     \
    "\n        {{ cte_prefix }}{{ layer }} AS (\n        WITH\n        base_aggregation AS (\n"                       \
    "        {{ indent(aggregation_query, 1) }}\n        ),\n        base_elements AS (\n"                          \
    "        {{ indent(elements_query, 1) }}\n        )\n        SELECT\n            base_elements." unique_id     \
    ",\n            " VL_EACH_LF("features_non_affected", "\n\tANY_VALUE(base_elements.{{ wi(F) }}) AS {{ wi(F) }}, ") \
    VL_PACKED_ARRAY("base_elements." ordinality, members)                                                         \
    "\n        FROM base_elements\n        LEFT JOIN base_aggregation ON "                                           \
    "{% for element, feature in element_join %}base_elements.{{ wi(element) }} = base_aggregation.{{ wi(feature) }}" \
    "{{ ' AND ' if not loop.last }}{% endfor %}"                                                                     \
    "\n        GROUP BY base_elements." unique_id "\n        )" VL_EXTEND_SEPARATOR

// The base members are read under the element aliases that with_aggregation makes up, for example
// base_elements.BASE_FIELD_1_XXX, and not under the fields' own names.
const char* const kT6 = VL_T6("UNIQUE_ID_XXX", "ORDINALITY_NUMBER_XXX",
                              VL_STRUCT_OR_ROW "(" VL_PACKED_MEMBERS("base_elements.{{ wi(F) }}") ")");

// DataFusion reads a.b as the column b of the table a, folds unquoted names to
// lower case, casts a struct to another by field name (a ROW(...) has fields
// c0, c1, ...) and cannot unnest a column of the query it is joined to. Its
// templates read a field with get_field under the lower-case name that its
// rows give their fields, pack the row with named_struct under the output
// type's field names, quote the internal columns, and number the elements of
// an array with an unnest in the select list.
#define VL_FIELD_NAME(name) "'{{ " name "|lower|replace(\"'\", \"''\") }}'"
// Each pair holds the output type's field name and the column to read. The names matter here,
// because DataFusion matches struct fields by name in the CAST: a field Total is written as
// 'total'. A single quote in a name is doubled by VL_FIELD_NAME so that it stays inside the string
// literal.
#define VL_NAMED_STRUCT                                                                                           \
    "named_struct({% for N, X in features_external_named %}\n\t" VL_FIELD_NAME("N") ", {{ wi(X) }}"              \
    "{{ ',' if not loop.last }}{% endfor %})"

// Does the work of kT1 with the base read as a plain column and the field given to get_field as a
// string literal. A dotted path would be taken for a table and its column.
const char* const kT1DataFusion =
    "\n        SELECT\n            " VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n            "
    "{% for D, B in zip(fields_base_features.get_inner_exprs(), fields_base_fields.get_inner_exprs()) %}"
    "\n            get_field({{ wi(base) }}, " VL_FIELD_NAME("B.get_value()") ") AS {{ wi(D) }}"
    "{{ ',' if not loop.last }}\n            {% endfor %}"
    "\n            \n        FROM {{ cte_prefix }}{{ layer - 1 }}\n    ";

// The rows are numbered in base2, before base3 multiplies them, so that all elements of one array
// share a UNIQUE_ID_XXX. The unnested list holds the positions: an array of two elements gives 1
// and 2, an empty array gives the single position 0, and a NULL array a single NULL. In the last
// two cases the comparison with 0 is not true, so the ELSE branch supplies the one entry that
// keeps the row.
const char* const kT2aDataFusion =
    "\n        WITH\n        base2 AS (\n            SELECT\n                ROW_NUMBER() OVER () AS \"UNIQUE_ID_XXX\",\n                "
    VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n                {{ wi(base) }}\n            FROM {{ cte_prefix }}{{ layer - 1 }}\n        ),\n"
    "        base3 AS (\n            SELECT\n                \"UNIQUE_ID_XXX\",\n                "
    VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n                {{ wi(base) }},\n                unnest(CASE WHEN array_length({{ wi(base) }}) > 0 THEN "
    "generate_series(1, array_length({{ wi(base) }})) ELSE make_array(CASE WHEN {{ wi(base) }} IS NOT NULL THEN 0 END) "
    "END) AS ordinality_num\n"
    "            FROM base2\n        )\n        SELECT\n"
    "            \"UNIQUE_ID_XXX\",\n            ordinality_num AS \"ORDINALITY_NUMBER_XXX\",\n            "
    VL_EACH("features_non_affected", "{{ wi(F) }}, ")
    "\n            "
    "{% for B, D in zip(fields_base_fields.get_inner_exprs(), fields_base_features.get_inner_exprs()) %}"
    "get_field({{ wi(base) }}[ordinality_num], " VL_FIELD_NAME("B.get_value()") ") AS {{ wi(D) }}{{ ',' if not loop.last }}{% endfor %}"
    "\n        FROM base3\n    ";

// Counterpart of kT3. The struct carries its field names already before the CAST, which then sets
// the field types by matching those names.
const char* const kT3DataFusion =
    "\n        {{ cte_prefix }}{{ layer }} AS (\n        WITH\n        base_other_key AS (\n"
    "        {{ indent(external_sql, 1) }}\n        )\n        SELECT\n        "
    VL_EACH_LF("features_non_affected", "\n\t{{ wi(F) }} AS {{ wi(F) }}, ")
    "\n            CAST(\n                " VL_NAMED_STRUCT
    "\n                AS {{ feature_final_type_sql }}\n            ) AS {{ wi(feature_final) }}\n"
    "        FROM base_other_key\n        )" VL_EXTEND_SEPARATOR;

// Counterpart of kT4. The internal columns are quoted wherever they are read, as kT2aDataFusion
// creates them quoted in upper case and an unquoted name would be folded to lower case and not be
// found.
const char* const kT4DataFusion =
    "\n        {{ cte_prefix }}{{ layer }} AS (\n        WITH\n        base_other_key AS (\n"
    "        {{ indent(external_sql, 1) }}\n        )\n        SELECT\n        \"UNIQUE_ID_XXX\",\n        "
    VL_EACH_LF("features_non_affected", "\n\tANY_VALUE({{ wi(F) }}) AS {{ wi(F) }}, ")
    VL_PACKED_ARRAY("\"ORDINALITY_NUMBER_XXX\"", VL_NAMED_STRUCT)
    "\n        FROM base_other_key\n        GROUP BY \"UNIQUE_ID_XXX\"\n"
    "        )" VL_EXTEND_SEPARATOR;

// Named version of VL_PACKED_MEMBERS. N is the output field's name, while F is where the value is
// read from, so the two may differ: a base element read from BASE_FIELD_1_XXX still ends up under
// its own field name.
#define VL_NAMED_PACKED_MEMBERS(base_value)                                                                       \
    "named_struct({% for N, FROM_BASE, F in packed_members %}\n\t" VL_FIELD_NAME("N") ", {% if FROM_BASE %}"      \
    base_value "{% else %}base_aggregation.{{ wi(F) }}{% endif %}{{ ',' if not loop.last }}{% endfor %})"

// Counterpart of kT5. Base fields are read with get_field both in the packed row and in the join
// condition, and the base is written through wi from base_feature, where kT5 uses the already
// quoted base_feature_name.
const char* const kT5DataFusion =
    "\n        {{ cte_prefix }}{{ layer }} AS (\n        WITH\n        base_aggregation AS (\n"
    "        {{ indent(aggregation_query, 1) }}\n        )\n        SELECT\n        "
    VL_EACH_LF("features_non_affected", "\n\tprevious_layer.{{ wi(F) }}, ")
    "\n            CAST("
    VL_NAMED_PACKED_MEMBERS("get_field(previous_layer.{{ wi(base_feature) }}, " VL_FIELD_NAME("F") ")")
    " AS {{ feature_final_type_sql }}) AS {{ wi(feature_final) }}\n"
    "        FROM {{ cte_prefix }}{{ layer - 1 }} as previous_layer\n        LEFT JOIN base_aggregation ON "
    "{% for field, feature in binding_field_to_feature %}get_field(previous_layer.{{ wi(base_feature) }}, "
    VL_FIELD_NAME("field") ") = base_aggregation.{{ wi(feature) }}{{ ' AND ' if not loop.last }}{% endfor %}"
    "\n        )" VL_EXTEND_SEPARATOR;

// Shares the skeleton of kT6; what differs is the quoting of the internal columns and the named
// struct for the members.
const char* const kT6DataFusion = VL_T6("\"UNIQUE_ID_XXX\"", "\"ORDINALITY_NUMBER_XXX\"",
                                        VL_NAMED_PACKED_MEMBERS("base_elements.{{ wi(F) }}"));

// These names must match the ones written in the unpacking and final templates. In the strategy
// without aggregation they are also bound as BIGINT inputs and selected by the nested query, so
// that they survive it and the packing can regroup and order the elements.
constexpr const char* kInternalColumns[] = {"UNIQUE_ID_XXX", "ORDINALITY_NUMBER_XXX"};

// ------------------------------------------------------------------ helpers

std::vector<std::string> inner_value_texts(const ExprPtr& expr, const LocalFeatures& lf) {
    std::vector<std::string> out;
    const Value values = expr->get_inner_values(&lf);
    // A parameter whose values are not a sequence gives an empty list and no error. The loops that
    // pair binding fields with binding features then have nothing to pair.
    if (values.is_sequence())
        for (const Value& v : values.items()) out.push_back(py_str(v));
    return out;
}

// The names an array parameter's items hold (their values).
std::vector<std::string> item_names(const std::string& feature, const char* param, const LocalFeatures& lf) {
    std::vector<std::string> out;
    const Value items = get_feature_param(feature, param, lf)->get_inner_exprs(&lf);
    // Each item has to be an expression here, whereas inner_value_texts takes the plain inner
    // values. The order of the items is kept, and for `features` it decides the order of the added
    // fields.
    for (const Value& item : items.items()) out.push_back(py_str(require_expr(item, "an item")->get_value()));
    return out;
}

// An empty list returns at once without a lookup. Callers that need the starting names too put
// them in the result themselves.
std::vector<std::string> upstream_of(const std::vector<std::string>& names, LocalFeatures& lf) {
    if (names.empty()) return {};
    ValueList nodes;
    for (const auto& n : names) nodes.emplace_back(n);
    return get_upstream_dependencies(nodes, lf, nullptr, false);
}

// Keeps the order of the parts and any duplicates; callers that need each name once pass the
// result to deduplicated. The parts are given by pointer so that the lists are not copied into the
// initializer list.
std::vector<std::string> concat(std::initializer_list<const std::vector<std::string>*> parts) {
    std::vector<std::string> out;
    for (const auto* part : parts) out.insert(out.end(), part->begin(), part->end());
    return out;
}

// The first occurrence stays in place. With A carried, A and B as base features and C added, the
// nested query selects A, B, C rather than A twice.
std::vector<std::string> deduplicated(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    const Value distinct = deduplicate_preserve_order(names_value(names));
    for (const Value& v : distinct.items()) out.push_back(v.as_str());
    return out;
}

// Exact, case-sensitive comparison. Callers that match without regard to case, such as the binding
// of fields, change the case beforehand.
bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Never returns null: where the request has no base features it gives an empty container, so
// callers can chain union_with on the result directly.
LocalFeaturesPtr local_features_base() {
    LocalFeaturesPtr base = local_features_of_value(get_local_features_base());
    return base ? base : std::make_shared<LocalFeatures>();
}

// Makes a feature that stands for a value already present as a column. The nested translation then
// takes it as given, with the stated type, and does not compute it again.
FeaturePtr input_feature(const std::string& name, const TypePtr& type) {
    Dict params;
    params.set(Value("type"), Value(Expression::LiteralType(type)));
    Dict fields;
    fields.set(Value("name"), Value(name));
    fields.set(Value("function"), Value("INPUT"));
    fields.set(Value("params"), Value(std::make_shared<Dict>(params)));
    return create_feature_or_raise(fields);
}

// The features whose types are being computed on this thread, outermost
// first: an EXTEND met again while typing itself reads its own output.
thread_local std::vector<std::string> extend_typing_stack;

// Holds a feature's name on the typing stack for the length of a scope. The constructor throws
// before it pushes, and a destructor does not run for an object whose constructor threw, so the
// stack stays balanced on both error paths.
struct TypingGuard {
    explicit TypingGuard(const std::string& name) {
        if (holds(extend_typing_stack, name)) {
            // The chain shows the way round the cycle: with A and B on the stack and A met again,
            // the message ends in "A -> B -> A.".
            std::string chain;
            for (const auto& n : extend_typing_stack) chain += n + " -> ";
            throw UserException("EXTEND-RECURSIVE-DEFINITION",
                                "EXTEND feature " + name + " is needed to compute its own added features: " + chain +
                                    name + ".");
        }
        // The size is compared before the push, so kMaxExtendNesting features may be open at once
        // and the next one is refused. The cycle test comes first, so a loop is reported as a loop
        // even at the limit.
        if (extend_typing_stack.size() >= kMaxExtendNesting)
            throw UserException("EXTEND-NESTED-TOO-DEEPLY", "EXTEND features nest more than " +
                                                                 std::to_string(kMaxExtendNesting) +
                                                                 " levels deep at feature " + name + ".");
        extend_typing_stack.push_back(name);
    }
    // Removes the last name, which is this guard's own as long as guards are scoped locals that
    // end in reverse order. It also runs when typing ends in an exception, so a failed request
    // leaves no name behind for the next one on this thread.
    ~TypingGuard() { extend_typing_stack.pop_back(); }
    // A copy would pop the stack a second time for a single push.
    TypingGuard(const TypingGuard&) = delete;
    TypingGuard& operator=(const TypingGuard&) = delete;
};

// The names one EXTEND works with. base_fields, base_features and bound run in parallel, one entry
// per base field in type order; bound_base_features holds just the bound ones and is no longer
// than they are. query_extend fills all but final_nodes.
struct ExternalParams {
    // The features the layer passes on unchanged beside the extended one.
    std::vector<std::string> features_non_affected;
    std::string base;
    std::vector<std::string> base_fields;
    // For each base field, the feature bound to it or, for an unbound field, its name in upper
    // case. This is the column name that the added features read the field under.
    std::vector<std::string> base_features;
    // Whether each base field is bound, and the features the bound ones
    // stand for, in base order.
    std::vector<bool> bound;
    std::vector<std::string> bound_base_features;
    std::vector<std::string> added;
    // Empty unless the mode is EXTEND_ARRAY_OF_ROWS, where it holds kInternalColumns.
    std::vector<std::string> internal;
    // What the nested query selects. Each strategy sets it just before it calls nested_sql,
    // because the two need different columns.
    std::vector<std::string> final_nodes;
};

// Gathers the features of the EXTEND's `catalog` parameter in a container keyed by their names, so
// that the added features' dependencies can be looked up there.
LocalFeaturesPtr catalog_container(const std::string& feature_final, const LocalFeatures& lf) {
    auto catalog = std::make_shared<LocalFeatures>();
    const Value items = get_feature_param(feature_final, "catalog", lf)->get_inner_exprs(&lf);
    for (const Value& item : items.items()) {
        FeaturePtr feature = require_expr(item, "a catalog item")->get_value_feature(&lf);
        catalog->set(feature->name, feature);
    }
    return catalog;
}

LocalFeaturesPtr dependency_container(const ExternalParams& ep, const LocalFeatures& catalog,
                                      const std::vector<std::string>& internal_bindings) {
    // The request's base features are joined to the catalogue, as the bindings and inputs that the
    // added features lean on may stand in either.
    LocalFeaturesPtr source = local_features_base()->union_with(catalog);
    auto dependencies = std::make_shared<LocalFeatures>();
    // The result is the union over the added features, so a dependency shared by two of them is
    // held once. Without added features the container is empty.
    for (const auto& added : ep.added)
        dependencies->update(*get_local_features_dependencies_extend(added, *source, internal_bindings));
    return dependencies;
}

// Runs a whole translation inside the current one and returns its SQL text. The container passed
// in is all that is handed over as specific features, so it must already hold what the final nodes
// need.
std::string nested_sql(const std::vector<std::string>& final_nodes, const LocalFeaturesPtr& container,
                       LanguageEnum language, const char* reference) {
    Dict keywords;
    keywords.set(Value("select"), Value(Expression::IdentifierList(final_nodes)));
    FetchSqlQueryArgs args;
    args.query_attributes = QueryAttributes::from_keywords(keywords);
    args.local_features_specific = container;
    args.language = language;
    args.reference = reference;
    return fetch_sql_query(args)->query;
}

std::string type_sql(const std::string& feature_final, const LocalFeatures& lf, LanguageEnum language) {
    TypePtr type = get_feature_type(feature_final, lf);
    // The packing templates cast to this type, so a feature without one cannot be written and the
    // layer stops here with an error.
    if (!type) throw ApplicationException("FEATURE-NOT-TYPED", "Feature " + feature_final + " has no type.");
    return type->serialize(language);
}

// The final template's values, in front of the stage's parameters.
Dict final_params(const ExternalParams& ep, const std::string& feature_final, const LocalFeatures& lf,
                  LanguageEnum language) {
    Dict params;
    params.set(Value("features_non_affected"), Value(feature_names_to_expr(ep.features_non_affected)));
    // Must keep the order in which compute_extend_output_type lists the fields: base fields, then
    // added features.
    params.set(Value("features_external"), names_value(concat({&ep.base_features, &ep.added})));
    params.set(Value("feature_final"), Value(feature_final));
    params.set(Value("feature_final_type_sql"), Value(type_sql(feature_final, lf, language)));
    // The packed row's fields by name, for the dialects that build a row by
    // naming its fields: the output type's fields stand in the order of
    // features_external.
    Value named = Value::list();
    if (TypePtr type = get_feature_type(feature_final, lf)) {
        // For an array the names are those of the element's row, since the struct is built per
        // element.
        const TypePtr row = type->is_array_of_rows() ? type->get_array_inner_type() : type;
        if (row->is_row()) {
            const RowFields& fields = row->get_row_inner_type();
            const auto external = concat({&ep.base_features, &ep.added});
            // Pairs by position and stops at the shorter list. With type fields id, name, total,
            // base features USER_ID, NAME and the added feature SUM_X, the pairs are (id,
            // USER_ID), (name, NAME) and (total, SUM_X).
            for (size_t i = 0; i < fields.size() && i < external.size(); ++i)
                named.items().push_back(Value::tuple({Value(fields[i]->name()), Value(external[i])}));
        }
    }
    params.set(Value("features_external_named"), named);
    params.set(Value("base_feature"), Value(ep.base));
    return params;
}

// The unpacking SELECT of the previous layer: one row per base row (or per
// element of the base array), each base field under the name given for it in
// `aliases`.
std::string unpacking_select(const StageParams& jp, const ExternalParams& ep, const std::vector<std::string>& aliases,
                             LanguageEnum language, const std::string& mode) {
    Dict unpack;
    unpack.set(Value("features_non_affected"), Value(feature_names_to_expr(ep.features_non_affected)));
    unpack.set(Value("base"), Value(Expression::Identifier(ep.base)));
    // A stored base's name holds its namespace's dots: the writer quotes it
    // where needed (a template rendered without base_sql writes it bare).
    unpack.set(Value("base_sql"), Value(identifier_when_needed(ep.base, language)));
    // The template zips these names with the aliases, so both lists need one entry per base field
    // in the same order.
    unpack.set(Value("fields_base_fields"), Value(feature_names_to_expr(ep.base_fields)));
    unpack.set(Value("fields_base_features"), Value(feature_names_to_expr(aliases)));
    unpack.set(Value("fields_added"), Value(feature_names_to_expr(ep.added)));
    // The template is rendered from this plain Dict and not through jp.render, so the stage
    // parameters it uses have to be copied over by hand. A template that starts to use another
    // stage parameter needs it added to this list.
    for (const StageParam param : {StageParam::LAYER, StageParam::CTE_PREFIX, StageParam::WI, StageParam::JEXPR,
                                   StageParam::NE}) {
        jp.require(param);
        Value v;
        jp.find(stage_param_name(param), v);
        unpack.set(Value(std::string(stage_param_name(param))), std::move(v));
    }
    unpack.set(Value("zip"), zip_function());
    // `mode` picks the template. with_aggregation passes the plain array mode here, so both
    // strategies unpack an array with the same text.
    return TemplateCompiled(get_template_extend("features_overwrite", mode, language)).render(unpack);
}

// Strategy for added features that can be computed row by row. The unpacked previous layer is
// presented to the nested translation as a bound source query, and each of its rows comes back
// with the added features beside it.
std::string without_aggregation(const std::string& feature_final, const LocalFeaturesPtr& lf, const StageParams& jp,
                                LanguageEnum language, ExternalParams& ep, const RowFields& base_fields,
                                const std::vector<std::string>& features, const std::string& mode) {
    LocalFeaturesPtr catalog = catalog_container(feature_final, *lf);
    const std::string select = unpacking_select(jp, ep, ep.base_features, language, mode);

    auto overwrite = std::make_shared<LocalFeatures>();
    {
        // The unpacking SELECT becomes the query of a BIND_SQL feature. `features` lists its
        // columns in the order the templates write them: the internal columns, the carried
        // features, then the base features.
        Dict params;
        params.set(Value("query"), Value(Expression::Literal(Value(select), enum_value(DataTypeEnum::QUERY))));
        params.set(Value("features"), Value(Expression::IdentifierList(features)));
        Dict fields;
        fields.set(Value("name"), Value("SQL_OVERWRITE"));
        fields.set(Value("function"), Value("BIND_SQL"));
        fields.set(Value("params"), Value(std::make_shared<Dict>(params)));
        overwrite->set("SQL_OVERWRITE", create_feature_or_raise(fields));
    }
    // Each column of the SELECT also needs an INPUT feature, which gives the nested translation
    // its type. Carried features take their type from the outer container, the internal ones are
    // BIGINT, and the base features take the type of the field they unpack.
    for (const auto& name : ep.features_non_affected) overwrite->set(name, input_feature(name, get_feature_type(name, *lf)));
    for (const auto& name : ep.internal) overwrite->set(name, input_feature(name, scalar_type("BIGINT")));
    for (size_t i = 0; i < ep.base_features.size() && i < base_fields.size(); ++i)
        overwrite->set(ep.base_features[i], input_feature(ep.base_features[i], base_fields[i]->field_type()));

    // The added features come last and the internal columns first. A name in two groups, such as a
    // carried feature that is also bound to a base field, is selected once.
    ep.final_nodes = deduplicated(concat({&ep.internal, &ep.features_non_affected, &ep.base_features, &ep.added}));
    // These are the columns SQL_OVERWRITE already supplies. A binding that offers one of them is
    // left out of the dependencies, so that the nested query reads the unpacked layer and not the
    // binding's own source.
    const auto internal_bindings = concat({&ep.internal, &ep.features_non_affected, &ep.base_features});
    LocalFeaturesPtr dependencies = dependency_container(ep, *catalog, internal_bindings);
    // The clone gives the nested translation a container of its own to work on.
    const std::string sql = nested_sql(ep.final_nodes, dependencies->union_with(*overwrite)->clone(), language,
                                       "extend_without_aggregation");

    Dict params = final_params(ep, feature_final, *lf, language);
    params.set(Value("external_sql"), Value(sql));
    return jp.render(TemplateCompiled(get_template_extend("final", mode, language)), &params);
}

// Aggregates that share a group-by stand merged in the catalogue, each read
// back by position from one AGGREGATE feature. The nested translation merges
// the aggregates it computes on its own, and would take the merged feature
// for one more of them: each reader takes back its own aggregate instead.
void unmerge_aggregates(LocalFeatures& dependencies) {
    // Replacements and merged names are collected first and applied after the loop. The container
    // is thus not changed while it is walked, and a merged aggregate stays available until all its
    // readers have been found.
    std::vector<std::pair<std::string, FeaturePtr>> readers;
    std::vector<std::string> merged;
    for (const auto& [name, feature] : dependencies.all_items()) {
        // The tests that follow let through just the readers described above: an EXTRACT whose
        // base is a named AGGREGATE feature and whose position is an integer. Any other EXTRACT
        // stays as it is.
        if (feature->function != "EXTRACT") continue;
        const Value* base = feature->params->get(Value("base"));
        const Value* position = feature->params->get(Value("positions"));
        if (!base || !position) continue;
        ExprPtr base_expr = require_expr(*base, "base");
        if (!base_expr->is_identifier()) continue;
        const std::string aggregate = base_expr->get_value_identifier();
        FeaturePtr merged_feature = dependencies.get(aggregate);
        const Value at = require_expr(*position, "positions")->get_value();
        if (!merged_feature || merged_feature->function != "AGGREGATE" || !at.is_int()) continue;
        const Value members =
            get_feature_param(aggregate, "features", dependencies)->get_inner_exprs(&dependencies);
        const int64_t i = at.as_int();
        // Positions count from 1, hence the i - 1 below: position 2 reads members.items()[1]. A
        // position outside the members leaves the reader unchanged.
        if (i < 1 || i > static_cast<int64_t>(members.items().size())) continue;
        // The member is copied under the reader's name, so features that refer to the reader still
        // find it. If M aggregates SUM_X and COUNT_Y and N extracts position 2 of M, N itself
        // becomes the COUNT_Y aggregate.
        Dict update;
        update.set(Value("name"), Value(name));
        readers.emplace_back(name, require_expr(members.items()[i - 1], "an AGGREGATE member")
                                       ->get_value_feature(&dependencies)
                                       ->model_copy(update));
        if (!holds(merged, aggregate)) merged.push_back(aggregate);
    }
    // The merged aggregates are removed once their readers no longer point to them; if they
    // stayed, the nested translation would have the merged feature beside the separate ones.
    for (auto& [name, feature] : readers) dependencies.set(name, feature);
    for (const auto& name : merged) dependencies.pop(name);
}

// The members of the packed row of the aggregating strategy, in the order of
// the output type's fields: (field name, whether it is a base field, what it
// is read from: the name under which `base` holds the base field, or the
// added feature).
Value packed_members(const ExternalParams& ep, const std::vector<std::string>& base,
                     const std::string& feature_final, const LocalFeatures& lf) {
    // Stays empty when the output has no type or is neither a row nor an array of rows.
    Value members = Value::list();
    TypePtr type = get_feature_type(feature_final, lf);
    if (!type) return members;
    const TypePtr row = type->is_array_of_rows() ? type->get_array_inner_type() : type;
    if (!row->is_row()) return members;
    const RowFields& fields = row->get_row_inner_type();
    for (size_t i = 0; i < fields.size() && i < base.size() + ep.added.size(); ++i) {
        // The index runs over the base names first and then over the added ones. With two base
        // names and one added feature, i = 2 is not from the base and reads ep.added[0].
        const bool from_base = i < base.size();
        members.items().push_back(Value::tuple({Value(fields[i]->name()), Value(from_base),
                                                Value(from_base ? base[i] : ep.added[i - base.size()])}));
    }
    return members;
}

// Strategy for added features that aggregate, directly or through something they depend on. The
// aggregation runs as a query of its own, and the base is joined to it afterwards, so the
// aggregate is not limited to the rows of the base.
std::string with_aggregation(const std::string& feature_final, const LocalFeaturesPtr& lf, const StageParams& jp,
                             LanguageEnum language, ExternalParams& ep, const std::string& cte_mode) {
    const bool array = cte_mode == "EXTEND_ARRAY_OF_ROWS";
    // Names the final template alone. The elements of an array are still unpacked with cte_mode,
    // further down.
    const std::string mode = array ? "EXTEND_ARRAY_OF_ROWS_WITH_AGGREGATION" : "EXTEND_ROW_WITH_AGGREGATION";
    LocalFeaturesPtr catalog = catalog_container(feature_final, *lf);
    // The nested query aggregates on its own, one row per group, keyed by the
    // features the bound base fields stand for; the CTE joins it to the base
    // on those fields. The writer supplies nothing to it, so every binding
    // that feeds the aggregation (the one of its group keys too) goes with it.
    ep.final_nodes = deduplicated(concat({&ep.bound_base_features, &ep.added}));
    // The empty list means that no binding is left out as already supplied, unlike in
    // without_aggregation.
    LocalFeaturesPtr dependencies = dependency_container(ep, *catalog, {});
    // Has to happen before the nested translation, which does its own merging of the aggregates.
    unmerge_aggregates(*dependencies);
    const std::string sql =
        nested_sql(ep.final_nodes, dependencies->clone(), language, "extend_with_aggregation");
    // Marks where the nested query begins and ends in the generated SQL, with the name of the
    // feature it belongs to.
    const std::string aggregation_query =
        "/* OLVEX START (" + feature_final + ") */ " + sql + " /* OLVEX END (" + feature_final + ") */";

    Dict params = final_params(ep, feature_final, *lf, language);
    params.set(Value("aggregation_query"), Value(aggregation_query));
    // kT5 writes this name as it is into a dotted path, so the quoting has to be done here.
    params.set(Value("base_feature_name"), Value(identifier_when_needed(ep.base, language)));
    const std::vector<std::string> fields = inner_value_texts(get_feature_param(feature_final, "binding_fields", *lf), *lf);
    const std::vector<std::string> bound = inner_value_texts(get_feature_param(feature_final, "binding_features", *lf), *lf);
    Value pairs = Value::list();
    // Pairs the field and the feature as the EXTEND states them, by position. The row templates
    // join on these pairs; the array template uses element_join instead.
    for (size_t i = 0; i < fields.size() && i < bound.size(); ++i)
        pairs.items().push_back(Value::tuple({Value(fields[i]), Value(bound[i])}));
    params.set(Value("binding_field_to_feature"), pairs);
    if (!array) {
        // For a row, the base members are read from the previous layer's row under the field names
        // themselves.
        params.set(Value("packed_members"), packed_members(ep, ep.base_fields, feature_final, *lf));
        return jp.render(TemplateCompiled(get_template_extend("final", mode, language)), &params);
    }

    // The elements' fields are unpacked under names of their own, which
    // neither a carried feature nor a bound one can take.
    std::vector<std::string> aliases;
    Value element_join = Value::list();
    // With fields id and name, and id bound to USER_ID, the aliases are BASE_FIELD_1_XXX and
    // BASE_FIELD_2_XXX, and the join compares BASE_FIELD_1_XXX with USER_ID. The unbound field
    // gets an alias, as it must be packed again, but takes no part in the join.
    for (size_t i = 0; i < ep.base_fields.size(); ++i) {
        aliases.push_back("BASE_FIELD_" + std::to_string(i + 1) + "_XXX");
        if (ep.bound[i]) element_join.items().push_back(Value::tuple({Value(aliases.back()), Value(ep.base_features[i])}));
    }
    params.set(Value("elements_query"), Value(unpacking_select(jp, ep, aliases, language, cte_mode)));
    params.set(Value("element_join"), element_join);
    // The aliases replace the field names as the place to read from; the names of the output
    // fields still come from the type, so no alias shows in the packed row.
    params.set(Value("packed_members"), packed_members(ep, aliases, feature_final, *lf));
    return jp.render(TemplateCompiled(get_template_extend("final", mode, language)), &params);
}

}  // namespace

// Returns the fields of the base row, or of the element row for an array, in type order and with
// the names create_field_name gives them. Both the typing and query_extend take their fields from
// here, so the SQL and the type agree on names and order.
RowFields extract_base_fields_from_base_row_feature(const std::string& base, const LocalFeatures& lf) {
    TypePtr type = get_feature_type(base, lf);
    const RowFields* fields = nullptr;
    if (type && type->is_row())
        fields = &type->get_row_inner_type();
    else if (type && type->is_array_of_rows())
        fields = &type->get_array_inner_type()->get_row_inner_type();
    else
        throw UserException("EXTEND-BASE-TYPE-ERROR", "Param base base=" + py_repr_string(base) +
                                                          " with function EXTEND must be of type Row or ArrayOfRows, not " +
                                                          (type ? py_str(type_value(type)) : std::string("None")) + ".");
    RowFields out;
    // The position counts from 1 and rises for each field, named or not.
    int64_t position = 1;
    for (const RowFieldPtr& field : *fields)
        out.push_back(RowField::make(create_field_name(Value(field->name()), position++), field->field_type()));
    return out;
}

// Builds the type of the extended value: the base fields, then one field per added feature, in an
// array if the base is one. Typing the added features can lead back here through another EXTEND,
// which is why the guard is held to the end.
TypePtr compute_extend_output_type(const std::string& feature_final, LocalFeatures& lf) {
    const std::string function = get_feature_function(feature_final, lf);
    if (function != "EXTEND")
        throw UserException("EXTEND-FUNCTION-ERROR", "Function for feature_final=" + py_repr_string(feature_final) +
                                                         " should be EXTEND, not " + function + ".");
    // Taken after the function check, so the stack holds EXTEND features alone, and before any
    // typing that may recurse.
    TypingGuard guard(feature_final);
    const std::string base = py_str(get_feature_param(feature_final, "base", lf)->get_value());
    RowFields fields = extract_base_fields_from_base_row_feature(base, lf);
    const std::vector<std::string> features = item_names(feature_final, "features", lf);
    const Value as_fields = get_feature_param(feature_final, "as_fields", lf)->get_inner_exprs(&lf);

    // Typed on a copy, so that the caller's container and the request's base
    // stay as they were.
    LocalFeaturesPtr inference = local_features_base()->union_with(lf)->clone();
    // The language and the final nodes are set before prepare_query, and the types are read from
    // the container after it.
    inference->set_language(lf.language());
    inference->set_final_nodes(names_value(features));
    inference->prepare_query();
    for (size_t i = 0; i < features.size() && i < as_fields.items().size(); ++i) {
        const Value given = require_expr(as_fields.items()[i], "an as_fields item")->get_value();
        // An as_fields entry that is empty or not text means that no name was given, and the field
        // is then named after the feature.
        const std::string name =
            given.is_str() && !given.as_str().empty() ? given.as_str() : field_name_of_feature(features[i]);
        // The position restarts from 1 for the added fields and does not go on from the base
        // fields.
        fields.push_back(RowField::make(create_field_name(Value(name), static_cast<int64_t>(i + 1)),
                                        get_feature_type(features[i], *inference)));
    }
    // The shape of the result follows the base: a row gives a row, an array of rows an array of
    // rows.
    TypePtr base_type = get_feature_param_type(feature_final, "base", lf);
    if (base_type && base_type->is_row()) return RowType::make(std::move(fields));
    if (base_type && base_type->is_array_of_rows()) return array_type(RowType::make(std::move(fields)));
    throw UserException("EXTEND-BASE-TYPE-ERROR", "Param base for feature_final=" + py_repr_string(feature_final) +
                                                      " must be of type Row or ArrayOfRows, not " +
                                                      (base_type ? py_str(type_value(base_type)) : std::string("None")) +
                                                      ".");
}

// Looks up the template text by step, mode and language. "features_overwrite" is the SELECT that
// unpacks the previous layer, "final" the CTE that packs the result. The returned text still has
// to be compiled and rendered by the caller.
std::string get_template_extend(const std::string& step, const std::string& mode, LanguageEnum language) {
    const bool datafusion = language == LanguageEnum::DATAFUSION;
    if (step == "features_overwrite") {
        if (mode == "EXTEND_ROW") return datafusion ? kT1DataFusion : kT1;
        // Unnesting differs most between dialects, so Trino, BigQuery and DataFusion each have a
        // template; any other language gets kT2a, which reads elements by index.
        if (mode == "EXTEND_ARRAY_OF_ROWS")
            return language == LanguageEnum::TRINO ? kT2b
                   : language == LanguageEnum::BIGQUERY ? kT2c
                   : datafusion ? kT2aDataFusion
                                : kT2a;
        if (mode == "EXTEND_ARRAY_OF_ROWS_WITH_AGGREGATION") return kT2aWithAggregation;
    } else if (step == "final") {
        if (mode == "EXTEND_ROW") return datafusion ? kT3DataFusion : kT3;
        if (mode == "EXTEND_ARRAY_OF_ROWS") return datafusion ? kT4DataFusion : kT4;
        if (mode == "EXTEND_ROW_WITH_AGGREGATION") return datafusion ? kT5DataFusion : kT5;
        if (mode == "EXTEND_ARRAY_OF_ROWS_WITH_AGGREGATION") return datafusion ? kT6DataFusion : kT6;
    }
    // Reached for an unknown step as well as for an unknown mode of a known step; the message
    // gives the pair.
    throw KeyError("(" + py_repr_string(step) + ", " + py_repr_string(mode) + ")");
}

// Cuts a container down to what one added feature needs: the feature, what it reads upstream, and
// the bindings that supply those, with what the bindings read in turn. Bindings that offer a name
// in internal_bindings are left out, since the caller supplies that name itself.
LocalFeaturesPtr get_local_features_dependencies_extend(const std::string& feature_name, LocalFeatures& lf,
                                                        const std::vector<std::string>& internal_bindings) {
    std::vector<std::string> dependencies{feature_name};
    for (auto& name : upstream_of({feature_name}, lf)) dependencies.push_back(std::move(name));

    // One level of nested extensions: what their added features read.
    std::vector<std::string> nested;
    for (const auto& name : dependencies) {
        if (get_feature_function(name, lf) != "EXTEND") continue;
        const Value items = get_feature_param(name, "features", lf)->get_inner_exprs(&lf);
        for (const Value& item : items.items()) {
            ExprPtr e = require_expr(item, "a features item");
            // An item that is not a plain feature name is passed over.
            if (e->is_identifier()) nested.push_back(e->get_value_identifier());
        }
    }
    if (!nested.empty()) {
        const std::vector<std::string> reached = upstream_of(nested, lf);
        dependencies.insert(dependencies.end(), nested.begin(), nested.end());
        dependencies.insert(dependencies.end(), reached.begin(), reached.end());
    }

    std::vector<std::string> extras;
    // The entity of an input's type is added so that a binding which offers the entity, and not
    // the input by name, is also found below.
    for (const auto& name : dependencies) {
        if (get_feature_function(name, lf) != "INPUT") continue;
        TypePtr type = get_feature_type(name, lf);
        if (auto entity = type ? type->get_entity() : std::nullopt) extras.push_back(*entity);
    }
    for (const auto& [name, feature] : lf.all_items()) {
        if (!binds_extended_features(feature->function)) continue;
        const std::vector<std::string> bound = inner_value_texts(get_feature_param(name, "features", lf), lf);
        // The whole binding is dropped, even if it offers other features as well. With USER_ID in
        // internal_bindings, a binding of USER_ID and NAME is skipped although NAME may be needed.
        if (std::any_of(bound.begin(), bound.end(), [&](const auto& b) { return holds(internal_bindings, b); })) continue;
        // extras grows during the loop, so a binding accepted earlier also counts as a needed name
        // for the ones that come after it.
        if (std::any_of(bound.begin(), bound.end(),
                        [&](const auto& b) { return holds(dependencies, b) || holds(extras, b); }))
            extras.push_back(name);
    }
    // The extras hold the entities of the inputs beside the bindings: only
    // the names of features are followed upstream (an entity names none).
    std::vector<std::string> held_extras;
    for (const auto& name : extras)
        if (lf.contains(name)) held_extras.push_back(name);
    const std::vector<std::string> reached = upstream_of(held_extras, lf);
    extras.insert(extras.end(), reached.begin(), reached.end());

    auto out = std::make_shared<LocalFeatures>();
    // Walking the container, and not the name lists, keeps its order, drops names that are no
    // features and makes duplicates in the lists harmless.
    for (const auto& [name, feature] : lf.all_items())
        if (holds(dependencies, name) || holds(extras, name)) out->set(name, feature);
    return out;
}

// Entry point for the CTE of an EXTEND layer. It resolves the bindings and the base's fields,
// decides between the two strategies and returns the text of the whole CTE.
std::string query_extend(const std::string& feature_final, const LocalFeaturesPtr& lf, const StageParams& jp,
                         const std::optional<std::vector<std::string>>& features_non_affected,
                         std::optional<LanguageEnum> language) {
    if (!language) throw ApplicationException("LANGUAGE-NOT-SET", "Language should not be None");
    jp.require(StageParam::CTE_TYPE);
    // The name of the stage's CTE type doubles as the key for the templates, so the two spellings
    // have to agree with those in get_template_extend.
    const std::string mode = enum_name(jp.cte_type);

    std::map<std::string, std::string> binding;
    {
        const auto fields = inner_value_texts(get_feature_param(feature_final, "binding_fields", *lf), *lf);
        const auto features = inner_value_texts(get_feature_param(feature_final, "binding_features", *lf), *lf);
        // Keyed by the field name in upper case, so a binding field "Id" finds the base field
        // "id". If a field is bound twice, the later feature replaces the earlier one.
        for (size_t i = 0; i < fields.size() && i < features.size(); ++i) binding[to_upper(fields[i])] = features[i];
    }
    ExternalParams ep;
    ep.features_non_affected = features_non_affected.value_or(std::vector<std::string>{});
    ep.base = py_str(get_feature_param(feature_final, "base", *lf)->get_value());
    const RowFields base_fields = extract_base_fields_from_base_row_feature(ep.base, *lf);
    for (const RowFieldPtr& field : base_fields) {
        // The field's name is what the SQL reads it by, and also its column name when unbound, so
        // a field without one cannot be unpacked.
        if (field->name().empty())
            throw UserException("EXTEND-NO-NAME", "Field field=" + field->repr() + " has no name.");
        ep.base_fields.push_back(field->name());
        auto bound = binding.find(to_upper(field->name()));
        // With fields id and name and id bound to USER_ID, base_features becomes USER_ID, NAME and
        // bound becomes true, false.
        ep.base_features.push_back(bound != binding.end() ? bound->second : to_upper(field->name()));
        ep.bound.push_back(bound != binding.end());
        if (ep.bound.back()) ep.bound_base_features.push_back(bound->second);
    }
    ep.added = item_names(feature_final, "features", *lf);
    if (mode == "EXTEND_ARRAY_OF_ROWS") ep.internal.assign(std::begin(kInternalColumns), std::end(kInternalColumns));

    bool aggregates = false;
    for (const auto& added : ep.added) {
        // The added feature itself belongs to the chain, so a direct aggregate is found as well as
        // one further upstream. One hit among any of the added features sends the whole EXTEND to
        // the aggregating strategy.
        std::vector<std::string> chain{added};
        for (auto& name : upstream_of({added}, *lf)) chain.push_back(std::move(name));
        // Aggregates that share a group-by stand merged in one AGGREGATE
        // feature, read back by position: that merge aggregates as well.
        for (const auto& name : chain) {
            const std::string function = get_feature_function(name, *lf);
            aggregates = is_aggregate_function(function) || function == "AGGREGATE" || aggregates;
        }
    }
    // The columns of the unpacking SELECT in the order the templates write them; the strategy
    // without aggregation declares them on its bound query.
    const std::vector<std::string> features = concat({&ep.internal, &ep.features_non_affected, &ep.base_features});
    if (aggregates) return with_aggregation(feature_final, lf, jp, *language, ep, mode);
    return without_aggregation(feature_final, lf, jp, *language, ep, base_fields, features, mode);
}

}  // namespace velmora
