/*
 * Writes the SQL of the CTEs of a layered query and of the final SELECT over the last one. A
 * query_ function typically computes in C++ what its Jinja template needs, collects it in a Dict
 * and renders through render_over. The templates name a CTE by prefix and layer number and read
 * from the number below, so the layers form a chain. The array forms do the same work on the
 * elements of one column, intermediary_array, with SQL chosen by dialect after
 * check_array_mode_language has accepted it. Compiled templates are function-local statics, built
 * on first use and shared by later calls.
 */
#include "translator/query/cte_writers.hpp"

#include <algorithm>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "shared/errors.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"
#include "registry/feature_lookup.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/sources/source_query.hpp"
#include "translator/sql/sql_names.hpp"
#include "shared/template/template_runtime.hpp"
#include "shared/text.hpp"
#include "translator/format/expression_renderer.hpp"
#include "translator/rewrites/rewrite_features_extend.hpp"

namespace velmora {

namespace {

// The trailing separator of every CTE but the last.
#define VL_CTE_CLOSE "){% if layer != last_layer %}, \n{% endif %}"

// The WHERE conditions of a layer, each a boolean feature inlined.
const char* const kSharedMacros =
    "{% macro where(where_for_this_layer) %}{% if ne(where_for_this_layer) %}WHERE "
    "{% for c in where_for_this_layer.get_inner_exprs(local_features=local_features) %}\n"
    "    {% if layer != last_layer %}    {% endif %}{% if not loop.first %}AND {% endif %}"
    "{{ jexpr(c, force_display_recursively=True) }}{% endfor %}{% endif %}{% endmacro %}";

// The column list comes written (see write_standard_columns); kStandard is
// the same CTE with the columns as rows of a list, for a record whose writers
// the template looks up.
const std::string kStandardWritten = std::string(kSharedMacros) +
                                     "{{ cte_prefix }}{{ layer }} AS (\n"
                                     "SELECT\n"
                                     "{{ columns }}\n"
                                     "{% if layer > 0 %}FROM {{ cte_prefix }}{{ layer - 1 }}{% endif %}\n"
                                     "{{ where(where_for_this_layer) }}\n" VL_CTE_CLOSE;

// Each row of columns is the tuple (node, shown, alias, more) that query_standard builds. The loop
// and write_standard_columns must produce the same text, so a change of spacing or separators here
// has to be made there too. Layer 0 has nothing below it and gets no FROM.
const std::string kStandard = std::string(kSharedMacros) +
                              "{{ cte_prefix }}{{ layer }} AS (\n"
                              "SELECT\n"
                              "{% for node, shown, alias, more in columns %}{% if shown %}\n"
                              "\t{{ jexpr(node, layer, False) }}{% if alias %} AS {{ wi(node.get_value()) }}{% endif %}"
                              "{% if more %}, \n{% endif %}{% endif %}\n"
                              "{% endfor %}\n"
                              "{% if layer > 0 %}FROM {{ cte_prefix }}{{ layer - 1 }}{% endif %}\n"
                              "{{ where(where_for_this_layer) }}\n" VL_CTE_CLOSE;

// The array form is written with the dialect's lambda functions: Trino's
// FILTER, TRANSFORM and ROW types, DuckDB's list_filter, list_transform and
// STRUCT types.
const std::string kStandardArray =
    std::string(kSharedMacros) +
    "{{ cte_prefix }}{{ layer }} AS (\n"
    "SELECT\n"
    "    {% for f in features_non_affected %}{{ wi(f) }}, {% endfor %}\n"
    "    {{ lambdas.keep }}({{ lambdas.map }}(\n"
    "        {{ wi(intermediary_array) }},\n"
    "        x -> CAST(ROW(\n"
    "            {% for n in node_list %}{{ jexpr(n, layer, check_explicit_node=False, identifier_wrapper=iwi) }}"
    "{{ ', ' if not loop.last }}{% endfor %}\n"
    "        ) AS {{ lambdas.row_type }}(\n"
    "            {% for n in node_list %}{{ wi(n.get_value()) }} {{ gt(n.get_value()) }}{{ ', ' if not loop.last }}"
    "{% endfor %}\n"
    "        ))\n"
    "    ), x -> {% if ne(where_for_this_layer) %}"
    "{% for c in where_for_this_layer.get_inner_exprs(local_features=local_features) %}x.{{ wi(c.get_value()) }}"
    "{{ ' AND ' if not loop.last }}{% endfor %}{% else %}TRUE{% endif %}) as {{ wi(intermediary_array) }}\n"
    "FROM {% if layer > 0 %} {{ cte_prefix }}{{ layer - 1 }} {% else %} source_transform {% endif %}\n" VL_CTE_CLOSE;

// BigQuery has no lambdas: the elements are rows of a subquery over the
// array, kept in their order by their position.
const std::string kStandardArrayBigquery =
    std::string(kSharedMacros) +
    "{{ cte_prefix }}{{ layer }} AS (\n"
    "SELECT\n"
    "    {% for f in features_non_affected %}{{ wi(f) }}, {% endfor %}\n"
    "    ARRAY(\n"
    "        SELECT AS STRUCT x.* EXCEPT (element_position)\n"
    "        FROM (\n"
    "            SELECT\n"
    "                {% for n in node_list %}CAST({{ jexpr(n, layer, check_explicit_node=False, identifier_wrapper=iwi) }}"
    " AS {{ gt(n.get_value()) }}) AS {{ wi(n.get_value()) }}, {% endfor %}\n"
    "                element_position\n"
    "            FROM UNNEST({{ wi(intermediary_array) }}) AS x WITH OFFSET AS element_position\n"
    "        ) AS x\n"
    "        WHERE {% if ne(where_for_this_layer) %}"
    "{% for c in where_for_this_layer.get_inner_exprs(local_features=local_features) %}x.{{ wi(c.get_value()) }}"
    "{{ ' AND ' if not loop.last }}{% endfor %}{% else %}TRUE{% endif %}\n"
    "        ORDER BY element_position\n"
    "    ) as {{ wi(intermediary_array) }}\n"
    "FROM {% if layer > 0 %} {{ cte_prefix }}{{ layer - 1 }} {% else %} source_transform {% endif %}\n" VL_CTE_CLOSE;

// A node that the stage computes is expanded to its whole expression, while the others are written
// with jexpr's defaults. The comma depends on loop.last, so nodes must not be skipped inside the
// loop: a skipped last node would leave a comma dangling.
const char* const kKeysAndInputs =
    "{{ cte_prefix }}{{ layer }} AS (\n"
    "{% for node in node_list %}{% if node.get_value() in stage.fields_or_features_to_compute %}"
    "{{ jexpr(node, force_display_recursively=True) }}{% else %}{{ jexpr(node) }}{% endif %}\n"
    "{% if not loop.last %}, \n{% endif %}{% endfor %}" VL_CTE_CLOSE;

// The source query arrives as finished text; the template adds only the CTE's name, parentheses
// and separator.
const char* const kSource = "{{ cte_prefix }}{{ layer }} AS (\n{{ source_query }}\n" VL_CTE_CLOSE;
const char* const kError = "{{ cte_prefix }}{{ layer }} AS (\n\n{cte_type=} has no associated treatment.\n\n" VL_CTE_CLOSE;

// This is the outer SELECT and not a CTE, hence no closing parenthesis or layer separator. Carried
// order keys are written after the selected columns, each with its own leading comma, which relies
// on at least one column being selected. The three ORDER BY lists are read in step, so the first
// direction and the first NULLS setting belong to the first key.
const char* const kFinal =
    "\n\n/*\nreference = {{ reference }} [final layer={{ last_layer + 1 }}]\nCteTypeEnum.FINAL\n*/\n\n"
    "SELECT\n"
    "    {% for f in query_attributes.select.get_inner_exprs(local_features=local_features) %}{{ jexpr(f) }}"
    "{{ ', ' if not loop.last }}{% endfor %}"
    "{% for f in order_keys_carried %}, {{ jexpr(f) }}{% endfor %}\n"
    "FROM {{ cte_prefix }}{{ last_layer }}\n"
    "{% if query_attributes.order_by.is_not_empty() %}ORDER BY\n"
    "    {% for k, d, n in zip(query_attributes.order_by.get_inner_exprs(local_features=local_features), "
    "query_attributes.order_by_asc_desc.get_inner_exprs(local_features=local_features), "
    "query_attributes.order_by_nulls.get_inner_exprs(local_features=local_features)) %}\n"
    "    {{ jexpr(k) }}\n"
    "    {% if ne(d) %} {{ jexpr(d) }}{% endif %}\n"
    "    {% if ne(n) %} NULLS {{ jexpr(n) }}{% endif %}\n"
    "    {% if not loop.last %}, {% endif %}\n"
    "    {% endfor %}\n"
    "{% endif %}\n"
    "{% if query_attributes.limit.is_not_empty() and not discard_limit_offset %}LIMIT "
    "{{ jexpr(query_attributes.limit) }}{% endif %}\n"
    "{% if query_attributes.offset.is_not_empty() and not discard_limit_offset %}OFFSET "
    "{{ jexpr(query_attributes.offset) }}{% endif %}";

// Expands to adjacent string literals, so it can be pasted into the middle of a template text.
// Each element of the zip is a key with its direction and its NULLS setting, which the loops
// unpack as k, d and n.
#define VL_ORDER_KEYS                                                                                    \
    "zip(query_attributes.order_by.get_inner_exprs(local_features=local_features), "                     \
    "query_attributes.order_by_asc_desc.get_inner_exprs(local_features=local_features), "                \
    "query_attributes.order_by_nulls.get_inner_exprs(local_features=local_features))"

// Trino sorts with a comparator: one CASE per key, the first that tells two
// elements apart decides.
const char* const kFinalArray =
    "SELECT\n"
    "{% for f in features_non_affected %}\n\t{{ wi(f) }}, {% endfor %}\n"
    "TRANSFORM(\n"
    "{% if ne(query_attributes.limit) %}SLICE({% endif %}"
    "{% if ne(query_attributes.order_by) %}\nARRAY_SORT({% endif %}"
    "{% if ne(query_attributes.having) %}FILTER(intermediary_array, x -> {{ jexpr(query_attributes.having) }}),  -- "
    "Having clause{% else %}intermediary_array,  -- No having clause{% endif %}\n"
    "{% if ne(query_attributes.order_by) %}(x, y) ->"
    "{% set keys = " VL_ORDER_KEYS " %}{% if keys|length > 1 %} COALESCE({% endif %}"
    "{% for k, d, n in keys %}"
    "{% set j = jexpr(k, identifier_wrapper=iwi) %}{% if keys|length > 1 %}NULLIF({% endif %}\n"
    "CASE\n"
    "WHEN x.{{ j }} IS NULL AND y.{{ j }} IS NULL THEN 0\n"
    "WHEN x.{{ j }} IS NULL THEN -1\n"
    "WHEN y.{{ j }} IS NULL THEN 1\n"
    "WHEN x.{{ j }} < y.{{ j }} THEN -1\n"
    "WHEN x.{{ j }} > y.{{ j }} THEN 1\n"
    "ELSE 0\n"
    "END{% if jexpr(d) == 'DESC' %} * -1{% endif %}{% if keys|length > 1 %}, 0), {% endif %}{% endfor %}"
    "{% if keys|length > 1 %}0){% endif %}\n"
    "),{% endif %}"
    "{% if ne(query_attributes.limit) %}1, {{ jexpr(query_attributes.limit) }}), {% endif %}\n"
    "x -> CAST(\n"
    "ROW({% for f in select_list %}{{ jexpr(f) }}{{ ', ' if not loop.last }}{% endfor %})\n"
    "AS ROW({% for f in select_list %}{{ wi(f) }} {{ gt(f) }}{{ ', ' if not loop.last }}{% endfor %})\n"
    ")\n"
    ") AS feature_transformed\n"
    "FROM {{ cte_prefix }}{{ last_layer }}";

// DuckDB has no comparator sort: the elements are sorted by a list
// aggregate over them, nulls first for an ascending key and last for a
// descending one. An empty array gives no row to that aggregate, hence the
// empty list of the same type in its place.
const char* const kFinalArrayDuckdb =
    "SELECT\n"
    "{% for f in features_non_affected %}\n\t{{ wi(f) }}, {% endfor %}\n"
    "list_transform(\n"
    "{% if ne(query_attributes.limit) %}list_slice({% endif %}"
    "{% set elements = ('list_filter(intermediary_array, x -> ' ~ jexpr(query_attributes.having) ~ ')') "
    "if ne(query_attributes.having) else 'intermediary_array' %}"
    "{% if ne(query_attributes.order_by) %}\nCOALESCE((SELECT list(element ORDER BY "
    "{% for k, d, n in " VL_ORDER_KEYS " %}element.{{ jexpr(k, identifier_wrapper=iwi) }}"
    "{% if jexpr(d) == 'DESC' %} DESC NULLS LAST{% else %} ASC NULLS FIRST{% endif %}{{ ', ' if not loop.last }}"
    "{% endfor %}) FROM (SELECT UNNEST({{ elements }}) AS element)), list_filter(intermediary_array, x -> FALSE))"
    "{% else %}{{ elements }}{% endif %}\n"
    "{% if ne(query_attributes.limit) %}, 1, {{ jexpr(query_attributes.limit) }}){% endif %},\n"
    "x -> CAST(\n"
    "ROW({% for f in select_list %}{{ jexpr(f) }}{{ ', ' if not loop.last }}{% endfor %})\n"
    "AS STRUCT({% for f in select_list %}{{ wi(f) }} {{ gt(f) }}{{ ', ' if not loop.last }}{% endfor %})\n"
    ")\n"
    ") AS feature_transformed\n"
    "FROM {{ cte_prefix }}{{ last_layer }}";

// BigQuery filters, sorts and cuts the elements in a subquery over them.
const char* const kFinalArrayBigquery =
    "SELECT\n"
    "{% for f in features_non_affected %}\n\t{{ wi(f) }}, {% endfor %}\n"
    "ARRAY(\n"
    "SELECT AS STRUCT {% for f in select_list %}CAST({{ jexpr(f) }} AS {{ gt(f) }}) AS {{ wi(f) }}"
    "{{ ', ' if not loop.last }}{% endfor %}\n"
    "FROM UNNEST(intermediary_array) AS x WITH OFFSET AS element_position\n"
    "{% if ne(query_attributes.having) %}WHERE {{ jexpr(query_attributes.having) }}\n{% endif %}"
    "ORDER BY {% if ne(query_attributes.order_by) %}{% for k, d, n in " VL_ORDER_KEYS " %}"
    "x.{{ jexpr(k, identifier_wrapper=iwi) }}{% if jexpr(d) == 'DESC' %} DESC NULLS LAST{% else %} ASC NULLS FIRST"
    "{% endif %}, {% endfor %}{% endif %}element_position\n"
    "{% if ne(query_attributes.limit) %}LIMIT {{ jexpr(query_attributes.limit) }}\n{% endif %}"
    ") AS feature_transformed\n"
    "FROM {{ cte_prefix }}{{ last_layer }}";

#undef VL_ORDER_KEYS

// An aggregate of constants alone has no layer below it to read: it reads
// the one row of a query without inputs.
const char* const kAggregate =
    "\n    {{ cte_prefix }}{{ layer }} AS (\n"
    "        WITH AGGREGATION AS (\n"
    "            SELECT\n"
    "                {% set S = deduplicate(features_non_affected_exprs + (fields_aggregate or [])) %}"
    "{% set F = deduplicate(features_non_affected_exprs + (fields_aggregate or []) + [feature_final_expr]) %}"
    "{% for item in S %}{{ jexpr(item) }}, {% endfor %}\n"
    "                {{ row_keyword }}({% for feature_expr in features_to_aggregate %}\n\t"
    "{{ jexpr(feature_expr, force_display_recursively=True) }}{{ ', ' if not loop.last }}{% endfor %}\n"
    "                ) AS {{ wi(feature_final_expr) }}\n"
    "            {% if layer > 0 %}FROM {{ cte_prefix }}{{ layer - 1 }}{% endif %}\n"
    "            {% if S %}GROUP BY\n"
    "                {% for item in S %}{{ jexpr(item) }}{{ ', ' if not loop.last }}{% endfor %}{% endif %}\n"
    "        )\n"
    "        SELECT\n"
    "            {% for item in F %}{{ wi(item) }}{{ ', ' if not loop.last }}{% endfor %}\n"
    "        FROM AGGREGATION\n"
    "    " VL_CTE_CLOSE;

// Written in Trino's dialect (lambdas, reduce, map_concat, transform_values):
// array mode serves the nested queries of list transformations.
const char* const kAggregateArray =
    "\n    {{ cte_prefix }}{{ layer }} AS (\n"
    "        SELECT\n"
    "            {% for feature in features_non_affected %}\n\t{{ wi(feature) }}, {% endfor %}\n"
    "            {% if no_aggregate_metric_to_compute %}"
    "array_distinct(TRANSFORM(intermediary_array, x -> CAST(ROW(x.{{ wi(field_aggregate) }}) AS ROW("
    "{{ wi(field_aggregate) }} VARCHAR))))"
    "{% else %}\n"
    "            -- one entry per key: the key and the sum of the values collected under it\n"
    "            reduce(\n"
    "                intermediary_array,\n"
    "                CAST(MAP() AS MAP(VARCHAR, ARRAY(DOUBLE))),\n"
    "                (accumulation, x) -> map_concat(\n"
    "                    accumulation,\n"
    "                    MAP(\n"
    "                        ARRAY[{{ x_field_aggregate }}],\n"
    "                        ARRAY[COALESCE(element_at(accumulation, {{ x_field_aggregate }}), ARRAY[]) || "
    "ARRAY[x.{{ wi(field_expr) }}]]\n"
    "                    )\n"
    "                ),\n"
    "                accumulation -> map_values(IF(cardinality(accumulation)>0, transform_values(accumulation, "
    "(k, v) -> CAST(ROW(\n"
    "                    k\n"
    "                    , reduce(v, 0, (s, x) -> s + x, s -> s)\n"
    "                ) AS ROW(\n"
    "                    {{ wi(field_aggregate) }} VARCHAR\n"
    "                    , {{ wi(field_aggregate_name) }} DOUBLE\n"
    "                )))))\n"
    "            ){% endif %}\n"
    "            AS intermediary_array\n"
    "        FROM {{ cte_prefix }}{{ layer - 1 }}\n"
    "    " VL_CTE_CLOSE;

// DuckDB groups the elements by their key in a subquery over them; an empty
// array gives no value, as Trino's fold does. In both forms the carried
// columns keep the names the earlier layers gave them.
const char* const kAggregateArrayDuckdb =
    "\n    {{ cte_prefix }}{{ layer }} AS (\n"
    "        SELECT\n"
    "            {% for feature in features_non_affected %}\n\t{{ wi(feature) }}, {% endfor %}\n"
    "            {% if no_aggregate_metric_to_compute %}"
    "list_distinct(list_transform(intermediary_array, x -> CAST(ROW({{ x_field_aggregate }}) AS STRUCT("
    "{{ wi(field_aggregate) }} VARCHAR))))"
    "{% else %}(\n"
    "                SELECT list(CAST(ROW(k, s) AS STRUCT({{ wi(field_aggregate) }} VARCHAR, "
    "{{ wi(field_aggregate_name) }} DOUBLE)) ORDER BY k)\n"
    "                FROM (\n"
    "                    SELECT CAST({{ x_field_aggregate }} AS VARCHAR) AS k, "
    "CAST(SUM(x.{{ wi(field_expr) }}) AS DOUBLE) AS s\n"
    "                    FROM (SELECT UNNEST(intermediary_array) AS x)\n"
    "                    GROUP BY 1\n"
    "                )\n"
    "            ){% endif %}\n"
    "            AS intermediary_array\n"
    "        FROM {{ cte_prefix }}{{ layer - 1 }}\n"
    "    " VL_CTE_CLOSE;

// BigQuery groups the elements by their key in a subquery over them.
const char* const kAggregateArrayBigquery =
    "\n    {{ cte_prefix }}{{ layer }} AS (\n"
    "        SELECT\n"
    "            {% for feature in features_non_affected %}\n\t{{ wi(feature) }}, {% endfor %}\n"
    "            {% if no_aggregate_metric_to_compute %}"
    "ARRAY(SELECT AS STRUCT k AS {{ wi(field_aggregate) }} FROM (SELECT DISTINCT CAST({{ x_field_aggregate }} AS STRING) "
    "AS k FROM UNNEST(intermediary_array) AS x) ORDER BY k)"
    "{% else %}ARRAY(\n"
    "                SELECT AS STRUCT CAST({{ x_field_aggregate }} AS STRING) AS {{ wi(field_aggregate) }}, "
    "CAST(SUM(x.{{ wi(field_expr) }}) AS FLOAT64) AS {{ wi(field_aggregate_name) }}\n"
    "                FROM UNNEST(intermediary_array) AS x\n"
    "                GROUP BY 1\n"
    "                ORDER BY 1\n"
    "            ){% endif %}\n"
    "            AS intermediary_array\n"
    "        FROM {{ cte_prefix }}{{ layer - 1 }}\n"
    "    " VL_CTE_CLOSE;

// UNNEST in the select list gives one row per element. Only the unnested column is written, so the
// layers above cannot read another column of the layer below through this CTE.
const char* const kUnnestSelectList =
    "{{ cte_prefix }}{{ layer }} AS (\n"
    "SELECT UNNEST({{ wi(feature_base) }}) AS {{ wi(feature_final) }}\n"
    "{% if layer > 0 %}FROM {{ cte_prefix }}{{ layer - 1 }}{% endif %}\n" VL_CTE_CLOSE;

// Trino's UNNEST of an array of rows yields one column per field, so the fields are named in
// t(...) and packed again into one row. For fields a and b this writes CAST(ROW(a, b) AS the
// feature's type) over UNNEST(...) AS t(a, b). The cast is what gives the row its field names
// back.
const char* const kUnnestCrossJoin =
    "{% set fields = gto(feature_final).get_row_inner_type() %}"
    "{{ cte_prefix }}{{ layer }} AS (\n"
    "SELECT CAST(ROW({% for f in fields %}{{ wi(f.name) }}{{ ', ' if not loop.last }}{% endfor %}) AS "
    "{{ gt(feature_final) }}) AS {{ wi(feature_final) }}\n"
    "{% if layer > 0 %}FROM {{ cte_prefix }}{{ layer - 1 }}{% endif %}\n"
    "CROSS JOIN UNNEST({{ wi(feature_base) }}) AS t({% for f in fields %}{{ wi(f.name) }}"
    "{{ ', ' if not loop.last }}{% endfor %})\n" VL_CTE_CLOSE;

// Written in DuckDB's SQL (UNNEST in the select list, struct literals, LIST
// and ANY_VALUE), whatever the target dialect.
const char* const kArrayMergeJoin =
    "{{ cte_prefix }}{{ layer }} AS (\n"
    "\n"
    "    WITH\n"
    "{% for a in arrays_info %}"
    "        unnested_{{ loop.index0 }} AS (\n"
    "            SELECT\n"
    "                {% for k in features_key %}{{ wi(k) }}, {% endfor %}\n"
    "{% if loop.first %}"
    "                {% for f in features_non_affected_filtered %}{{ wi(f) }}, {% endfor %}\n"
    "                {% for b in arrays_info %}{{ wi(b.name) }}, {% endfor %}\n"
    "{% endif %}"
    "                UNNEST({{ wi(a.name) }}) AS {{ a.unnested_alias }}\n"
    "            FROM {{ cte_prefix }}{{ layer - 1 }}\n"
    "        ){{ ',' if not loop.last }}\n"
    "{% endfor %}"
    "        ,\n"
    "\n"
    "        joined AS (\n"
    "            SELECT\n"
    "{% set first = arrays_info[0] %}"
    "{% for f in first.fields %}"
    "                {{ first.alias }}.{{ first.unnested_alias }}.{{ wi(f.name) }} AS {{ wi(f.name) }}"
    "{{ ',' if not (loop.last and not subsequent_non_join_fields) }}\n"
    "{% endfor %}"
    "{% for r in subsequent_non_join_fields %}"
    "                {{ r.alias }}.{{ r.unnested_alias }}.{{ wi(r.field_name) }} AS {{ wi(r.field_name) }}"
    "{{ ',' if not loop.last }}\n"
    "{% endfor %}"
    "                {% for k in features_key %}, {{ first.alias }}.{{ wi(k) }} AS {{ wi(k) }}{% endfor %}\n"
    "                {% for f in features_non_affected_filtered %}, {{ first.alias }}.{{ wi(f) }} AS {{ wi(f) }}"
    "{% endfor %}\n"
    "                {% for b in arrays_info %}, {{ first.alias }}.{{ wi(b.name) }} AS {{ wi(b.name) }}{% endfor %}\n"
    "            FROM unnested_0 {{ first.alias }}\n"
    "{% for a in arrays_info[1:] %}"
    "            LEFT JOIN unnested_{{ loop.index }} {{ a.alias }}\n"
    "                ON {% for k in features_key %}{{ first.alias }}.{{ wi(k) }} = {{ a.alias }}.{{ wi(k) }}"
    "{{ ' AND ' if not loop.last or join_field_names }}{% endfor %}\n"
    "                {% for j in join_field_names %}{{ first.alias }}.{{ first.unnested_alias }}.{{ wi(j) }} = "
    "{{ a.alias }}.{{ a.unnested_alias }}.{{ wi(j) }}{{ ' AND ' if not loop.last }}{% endfor %}\n"
    "{% endfor %}"
    "        ),\n"
    "\n"
    "        reaggregated AS (\n"
    "            SELECT\n"
    "                {% for k in features_key %}{{ wi(k) }}, {% endfor %}\n"
    "                {% for f in features_non_affected_filtered %}ANY_VALUE({{ wi(f) }}) AS {{ wi(f) }}, {% endfor %}\n"
    "                {% for b in arrays_info %}ANY_VALUE({{ wi(b.name) }}) AS {{ wi(b.name) }}, {% endfor %}\n"
    "                LIST({\n"
    "{% for f in output_fields %}"
    "                    {{ wi(f.name|lower) }}: {{ wi(f.name) }}{{ ',' if not loop.last }}\n"
    "{% endfor %}"
    "                }) AS {{ wi(feature_final) }}\n"
    "            FROM joined\n"
    "            {% if features_key %}GROUP BY {% for k in features_key %}{{ wi(k) }}{{ ', ' if not loop.last }}"
    "{% endfor %}{% endif %}\n"
    "        )\n"
    "\n"
    "    SELECT\n"
    "        {% for k in features_key %}{{ wi(k) }}, {% endfor %}\n"
    "        {% for f in features_non_affected_filtered %}{{ wi(f) }}, {% endfor %}\n"
    "        {% for b in arrays_info %}{{ wi(b.name) }}, {% endfor %}\n"
    "        {{ wi(feature_final) }}\n"
    "    FROM reaggregated\n"
    "\n" VL_CTE_CLOSE;

#undef VL_CTE_CLOSE

// Renders with the writer's own values in front of the stage's parameters.
std::string render_over(const TemplateCompiled& tpl, const StageParams& jinja_params, const Dict& extra) {
    return jinja_params.render(tpl, &extra);
}

// Without query attributes the clause is None, which inner_names turns into an empty list.
Value clause_value(const std::shared_ptr<QueryAttributes>& qa, const char* clause) {
    return qa ? Value(std::static_pointer_cast<Object>(qa->clause(clause))) : Value();
}

Value container_value(const LocalFeaturesPtr& lf) { return Value(std::static_pointer_cast<Object>(lf)); }

// Inner values that are not texts are left out, so the result can be shorter than the expression
// and its positions do not match the expression's. It serves membership tests only. A value that
// is no expression gives an empty list.
std::vector<std::string> inner_names(const Value& expr, const LocalFeatures& lf) {
    std::vector<std::string> out;
    ExprPtr e = expr_of_value(expr);
    if (!e) return out;
    Value values = e->get_inner_values(&lf);
    for (const Value& v : values.items())
        if (v.is_text()) out.push_back(v.as_str());
    return out;
}

// The dialect that writes the array form; refused where it cannot be
// written.
LanguageEnum array_form(const StageParams& jinja_params) {
    // Callers go through here before choosing a template: languages other than DuckDB, Trino and
    // BigQuery are refused, so by_dialect needs no further case.
    jinja_params.require(StageParam::LANGUAGE);
    check_array_mode_language(jinja_params.language);
    return jinja_params.language;
}

// Trino is the fallback, which is right only for a language that array_form has accepted. The
// result is a reference to one of the arguments, so these must outlive its use; the callers pass
// statics.
const TemplateCompiled& by_dialect(LanguageEnum language, const TemplateCompiled& trino, const TemplateCompiled& duckdb,
                                   const TemplateCompiled& bigquery) {
    return language == LanguageEnum::DUCKDB ? duckdb : language == LanguageEnum::BIGQUERY ? bigquery : trino;
}

Value node_list(const StageParams& jinja_params, const LocalFeatures& lf) {
    jinja_params.require(StageParam::NODES);
    return jinja_params.nodes->get_inner_exprs(&lf);
}

}  // namespace

// An absent language equals none of the three and is refused as well, printed as None in the
// message.
void check_array_mode_language(std::optional<LanguageEnum> language) {
    if (language == LanguageEnum::DUCKDB || language == LanguageEnum::TRINO || language == LanguageEnum::BIGQUERY) return;
    throw UserException("TRANSFORM-NOT-IMPLEMENTED",
                        "TRANSFORM_L is not implemented for language=" +
                            (language ? py_repr(enum_value(*language)) : std::string("None")));
}

// The conditions are keyed by layer number. A layer without an entry gets an empty expression and
// not None, so that the templates can apply the same emptiness test to it and write no WHERE.
Value where_for_layer(const StageParams& jinja_params) {
    jinja_params.require(StageParam::WHERE_BY_LAYER);
    jinja_params.require(StageParam::LAYER);
    const Value& by_layer = jinja_params.where_by_layer;
    if (by_layer.is_dict())
        if (const Value* w = by_layer.as_dict().get(Value(jinja_params.layer))) return *w;
    return Value(std::static_pointer_cast<Object>(std::make_shared<EmptyExpr>()));
}

// Hides only what serves this layer's WHERE and nothing afterwards. With the condition w, the
// selection [a] and the next layer reporting [b], the nodes a and b are shown and w is not; if the
// next layer also reported w, it would be shown, or that layer could not read it.
bool is_node_displayed(const std::string& node_value, const std::vector<std::string>& where_values,
                       const std::vector<std::string>& select_values,
                       const std::vector<std::string>& next_layer_to_report_values) {
    auto in = [&](const std::vector<std::string>& v) { return std::find(v.begin(), v.end(), node_value) != v.end(); };
    if (!in(where_values)) return true;
    if (in(select_values)) return true;
    return in(next_layer_to_report_values);
}

namespace {

// The standard CTE's columns as kStandard's loop writes them, without a row
// value per column: a shown node as "\n\t" + its SQL (+ " AS " + its name
// where it is first computed) + ", \n" when a shown node follows; a line
// break after every node.
std::string write_standard_columns(const StageParams& jp, const ValueList& nodes, const std::vector<bool>& shown,
                                   const std::vector<bool>& aliased, const std::vector<bool>& shown_after) {
    std::string out;
    // These are the arguments of the template's jexpr(node, layer, False). Slot 0 is replaced for
    // each column, so one list serves the whole loop.
    ValueList jexpr_args{Value(), Value(jp.layer), Value(false)};
    ValueList wi_args(1);
    const Dict no_keywords;
    const Callable* writer = nullptr;
    // The exact type is compared because a class derived from Callable may be called differently;
    // such a writer takes the general path through call_value. The exact match is also what makes
    // the static_cast below correct.
    if (jp.jexpr.is_object() && &typeid(*jp.jexpr.as_object()) == &typeid(Callable)) {
        const auto& f = static_cast<const Callable&>(*jp.jexpr.as_object());
        if (f.writes()) writer = &f;
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (shown[i]) {
            out += "\n\t";
            jexpr_args[0] = nodes[i];
            // A writer that can append does so directly into the output. Otherwise its result is
            // created first and written by the template runtime, as a placeholder in a template
            // would be.
            if (writer)
                writer->write(jexpr_args, no_keywords, out);
            else
                tmpl::write_value(out, tmpl::call_value(jp.jexpr, jexpr_args, no_keywords));
            if (aliased[i]) {
                out += " AS ";
                // The alias is the node's own name passed through wi, the same wrapper with which
                // other templates here write column names.
                wi_args[0] = require_expr(nodes[i], "node")->get_value();
                tmpl::write_value(out, tmpl::call_value(jp.wi, wi_args, no_keywords));
            }
            // The comma depends on a later shown node, not on a later node: for a, a hidden b and
            // c, the comma follows a, b leaves an empty line and c gets no comma.
            if (shown_after[i]) out += ", \n";
        }
        out += '\n';
    }
    return out;
}

}  // namespace

// Decides for each node whether it is shown, whether it needs its name as an alias and whether a
// comma follows. Then it either writes the columns itself or leaves that to the loop in kStandard.
// All the per-node lists run parallel to the node list, so they must be filled in the same order.
std::string query_standard(const StageParams& jp, const LocalFeaturesPtr& lf) {
    static const TemplateCompiled tpl(kStandard);
    static const TemplateCompiled written(kStandardWritten);
    // Comes before the layer is read, because where_for_layer is the call that requires LAYER.
    const Value where = where_for_layer(jp);
    const int64_t layer = jp.layer;
    const std::vector<std::string> where_values = inner_names(where, *lf);
    jp.require(StageParam::QUERY_ATTRIBUTES);
    // Selected names stay visible even when a condition uses them, since the final SELECT reads
    // them from the last layer.
    const std::vector<std::string> select_values = inner_names(clause_value(jp.query_attributes, "select"), *lf);
    std::vector<std::string> next_report;
    jp.require(StageParam::QUERY_PLAN);
    const Value& plan = jp.query_plan;
    // The last layer has no following stage: with three stages and layer 2, 3 is not below 3 and
    // the report list stays empty. Conditions of that layer are then shown only if they are
    // selected.
    if (plan.is_sequence() && static_cast<size_t>(layer + 1) < plan.items().size()) {
        Value stage = plan.items()[static_cast<size_t>(layer + 1)];
        Value report;
        // A stage without this attribute is treated like one that reports nothing.
        if (stage.is_object() && stage.as_object()->get_attr("fields_or_features_to_report", report))
            next_report = names_of(report, "fields_or_features_to_report");
    }
    jp.require(StageParam::LAYER_FOR_FEATURE_MIN);
    const Value& first_layers = jp.layer_for_feature_min;
    const Value nodes = node_list(jp, *lf);
    std::vector<bool> shown;
    for (const Value& n : nodes.items())
        shown.push_back(is_node_displayed(require_expr(n, "node")->get_value_str(), where_values, select_values, next_report));
    // Whether a node after the i-th is shown, one pass from the end rather
    // than a search past every node.
    std::vector<bool> shown_after(shown.size(), false);
    // Runs from the end and stops at index 1, so zero or one node needs no step. For shown = 1, 0,
    // 1 it first sets shown_after[1] from shown[2], then shown_after[0] from shown_after[1], which
    // gives 1, 1, 0.
    for (size_t i = shown.size(); i-- > 1;) shown_after[i - 1] = shown_after[i] || shown[i];
    // A node gets AS with its name only in the first layer that computes it; above that layer it
    // is already a column of that name.
    std::vector<bool> aliased(nodes.items().size(), false);
    for (size_t i = 0; i < nodes.items().size(); ++i) {
        const Expr& node = *require_expr(nodes.items()[i], "node");
        const Value* first = nullptr;
        if (first_layers.is_dict()) {
            const Value& name = node.value();
            // A text name is looked up directly; another kind of value goes through its text form,
            // so both find the same text keys.
            first = name.is_str() ? first_layers.as_dict().get_text(name.as_str())
                                  : first_layers.as_dict().get(Value(node.get_value_str()));
        }
        // A feature missing from the table gets no alias.
        aliased[i] = first && *first == Value(layer);
    }
    Dict extra;
    extra.set(Value("local_features"), container_value(lf));
    extra.set(Value("where_for_this_layer"), where);
    // The template reads the writers it finds in the record; the columns are
    // written here with the same ones, as the template would call them.
    if (jp.has(StageParam::JEXPR) && jp.has(StageParam::WI)) {
        // The text is produced under the source of kStandard, whose loop it replaces, although
        // kStandardWritten is the template rendered with it.
        extra.set(Value("columns"), Value(text_logged_as_rendering(tpl.source(), [&] {
                      return write_standard_columns(jp, nodes.items(), shown, aliased, shown_after);
                  })));
        return render_over(written, jp, extra);
    }
    // Fallback for parameters that lack one of the two writers: the template looks them up itself.
    // The tuple's order is the one in which kStandard's loop unpacks it.
    Value columns = Value::list();
    for (size_t i = 0; i < nodes.items().size(); ++i)
        columns.items().push_back(Value::tuple({nodes.items()[i], Value(static_cast<bool>(shown[i])),
                                                Value(static_cast<bool>(aliased[i])), Value(static_cast<bool>(shown_after[i]))}));
    extra.set(Value("columns"), columns);
    return render_over(tpl, jp, extra);
}

// Applies one layer to the elements of the array: each element is rebuilt from the layer's nodes,
// then the layer's conditions filter the rebuilt elements. The conditions therefore read fields by
// the nodes' names, and a node used by a condition must be in the node list.
std::string query_standard_array(const StageParams& jp, const LocalFeaturesPtr& lf,
                                 const std::vector<std::string>& features_non_affected) {
    static const TemplateCompiled lambdas_form(kStandardArray);
    static const TemplateCompiled bigquery(kStandardArrayBigquery);
    const LanguageEnum language = array_form(jp);
    // Trino and DuckDB share one template because both have lambdas; only the function and type
    // words differ, and these come from the lambdas entry below.
    const TemplateCompiled& tpl = language == LanguageEnum::BIGQUERY ? bigquery : lambdas_form;
    // Names inside an element are read through x, the lambda's parameter or, in BigQuery, the
    // alias of the unnested rows: price becomes x.price. Without the prefix they would be looked
    // up as columns of the layer below.
    static const Value iwi(std::static_pointer_cast<Object>(std::make_shared<Callable>(
        "iwi", [](const ValueList& args, const Dict&) { return Value("x." + py_str(args.at(0))); })));
    // With these words the template reads FILTER(TRANSFORM(array, x -> CAST(ROW(...) AS
    // ROW(...))), x -> condition); the DuckDB words keep the same nesting.
    static const Value trino = make_dict({{"keep", Value("FILTER")}, {"map", Value("TRANSFORM")}, {"row_type", Value("ROW")}});
    static const Value duckdb =
        make_dict({{"keep", Value("list_filter")}, {"map", Value("list_transform")}, {"row_type", Value("STRUCT")}});
    Dict extra;
    extra.set(Value("lambdas"), language == LanguageEnum::DUCKDB ? duckdb : trino);
    extra.set(Value("local_features"), container_value(lf));
    extra.set(Value("where_for_this_layer"), where_for_layer(jp));
    extra.set(Value("features_non_affected"), names_value(features_non_affected));
    // The final and aggregate array templates spell this column name out, so it cannot be changed
    // here alone.
    extra.set(Value("intermediary_array"), Value("intermediary_array"));
    extra.set(Value("iwi"), iwi);
    extra.set(Value("node_list"), node_list(jp, *lf));
    return render_over(tpl, jp, extra);
}

// The stage goes in as an object because the template asks it which nodes are computed in this
// layer.
std::string query_keys_and_inputs(const StageParams& jp, const QueryPlanStagePtr& stage, const LocalFeaturesPtr& lf) {
    static const TemplateCompiled tpl(kKeysAndInputs);
    Dict extra;
    extra.set(Value("local_features"), container_value(lf));
    extra.set(Value("stage"), Value(std::static_pointer_cast<Object>(stage)));
    extra.set(Value("node_list"), node_list(jp, *lf));
    return render_over(tpl, jp, extra);
}

std::string query_source(const StageParams& jp, const LocalFeaturesPtr& lf) {
    static const TemplateCompiled tpl(kSource);
    // The source query reads these three of the parameters.
    Dict source;
    // A parameter the stage does not hold is left out of the record rather than entered as None.
    for (const StageParam param : {StageParam::IDENTIFIERS, StageParam::LANGUAGE, StageParam::LAYER}) {
        Value v;
        if (jp.find(stage_param_name(param), v)) source.set(Value(std::string(stage_param_name(param))), std::move(v));
    }
    Dict extra;
    // The source query is inserted as a value, so template marks that might occur inside it are
    // not evaluated.
    extra.set(Value("source_query"), Value(create_source_query(source, lf)));
    return render_over(tpl, jp, extra);
}

std::string query_error(const StageParams& jp) {
    static const TemplateCompiled tpl(kError);
    return render_over(tpl, jp, Dict());
}

// Debug comments copy SQL of the query (literals included) into a block
// comment: a "*/" there would end the comment and run the rest as SQL, a "/*"
// would open a nested one in dialects that nest them. Both are broken up.
std::string inert_in_block_comment(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (i + 1 < text.size() && ((text[i] == '*' && text[i + 1] == '/') || (text[i] == '/' && text[i + 1] == '*')))
            out += ' ';
    }
    return out;
}

namespace {

// Lists the ORDER BY keys that the SELECT clause lacks, in key order, as the expressions they were
// written with. Both clauses are compared by identifier name, so a selected expression that is no
// plain identifier does not count as selecting a key.
Value order_keys_not_selected(const StageParams& jp) {
    Value out = Value::list();
    jp.require(StageParam::QUERY_ATTRIBUTES);
    jp.require(StageParam::LOCAL_FEATURES);
    const LocalFeaturesPtr& lf = jp.local_features;
    ExprPtr s = jp.query_attributes->clause("select");
    ExprPtr o = jp.query_attributes->clause("order_by");
    // Without an ORDER BY the list is empty and kFinal adds no column.
    if (!o || o->is_empty()) return out;
    std::vector<std::string> selected;
    // Without selected items the comparison list stays empty, so each identifier key is carried.
    if (s && !s->is_empty())
        for (const Value& item : s->get_inner_exprs(lf.get()).items())
            if (ExprPtr e = expr_of_value(item); e && e->is_identifier()) selected.push_back(e->get_value_identifier());
    for (const Value& item : o->get_inner_exprs(lf.get()).items()) {
        ExprPtr e = expr_of_value(item);
        // A key that is not an identifier has no name to compare and is not carried.
        if (!e || !e->is_identifier()) continue;
        const std::string name = e->get_value_identifier();
        if (std::find(selected.begin(), selected.end(), name) != selected.end()) continue;
        // Counting a carried key as selected keeps a repeated key from going out twice: SELECT a
        // with ORDER BY b, a, b carries b once.
        selected.push_back(name);
        out.items().push_back(item);
    }
    return out;
}

}  // namespace

// Writes the outer SELECT over the last layer. The options change it for a query nested in a
// transform: transform_u drops LIMIT and OFFSET and carries the unselected order keys, transform_c
// only carries the keys.
std::string query_final(const StageParams& jp, const std::vector<std::string>& options, const Value& reference) {
    static const TemplateCompiled tpl(kFinal);
    Dict extra;
    // kFinal prints the reference inside a block comment, so its text has to be broken up first.
    // None is passed on as it is.
    extra.set(Value("reference"), reference.is_none() ? reference : Value(inert_in_block_comment(py_str(reference))));
    // Kept in a variable because it decides two things: whether LIMIT and OFFSET are written and,
    // below, whether order keys are carried.
    const bool transform_u = std::find(options.begin(), options.end(), "transform_u") != options.end();
    extra.set(Value("discard_limit_offset"), Value(transform_u));
    // A transform's query is packed by a writer that sorts the packed array
    // by the query's ORDER BY keys: the keys it does not select go out with
    // it (after the selected ones, which are what it packs).
    Value carried = Value::list();
    // With neither option the list stays empty: extra columns would otherwise show up in the
    // result of an ordinary query.
    if (transform_u || std::find(options.begin(), options.end(), "transform_c") != options.end())
        carried = order_keys_not_selected(jp);
    extra.set(Value("order_keys_carried"), std::move(carried));
    return render_over(tpl, jp, extra);
}

// Filters the array by HAVING, sorts it, cuts it to LIMIT and then casts each element to the
// selected fields. The order of these steps is fixed by the nesting in the templates: cutting
// before sorting would keep the wrong elements, and casting first would lose keys that are not
// selected.
std::string query_final_array(const StageParams& jp, const std::vector<std::string>& features_non_affected) {
    static const TemplateCompiled trino(kFinalArray);
    static const TemplateCompiled duckdb(kFinalArrayDuckdb);
    static const TemplateCompiled bigquery(kFinalArrayBigquery);
    const TemplateCompiled& tpl = by_dialect(array_form(jp), trino, duckdb, bigquery);
    // Returns the bare name, unlike the iwi of query_standard_array, because these templates write
    // the qualifier themselves. A comparator needs the same key twice, as x.price and y.price, so
    // a built-in "x." would not do.
    static const Value iwi(std::static_pointer_cast<Object>(
        std::make_shared<Callable>("iwi", [](const ValueList& args, const Dict&) { return Value(py_str(args.at(0))); })));
    // Both parameters are asked for before the pointers behind them are followed.
    jp.require(StageParam::QUERY_ATTRIBUTES);
    jp.require(StageParam::LOCAL_FEATURES);
    const LocalFeaturesPtr& lf = jp.local_features;
    Dict extra;
    extra.set(Value("features_non_affected"), names_value(features_non_affected));
    extra.set(Value("iwi"), iwi);
    ExprPtr s = jp.query_attributes->clause("select");
    // The template loops over this list twice, once for the values and once for the field types,
    // so both come out in the same order. Without a SELECT clause it is empty.
    extra.set(Value("select_list"), s ? s->get_inner_exprs(lf.get()) : Value::list());
    return render_over(tpl, jp, extra);
}

// ------------------------------------------------------------------ aggregates

namespace {

// Names of statistics over a pair of expressions, which hold their input in "expr_y" where other
// aggregates have "expr". They stand here without "AGG_", so a function name must lose that prefix
// before it is compared.
const std::vector<std::string>& two_variable_statistics() {
    static const std::vector<std::string> names = {"CORR", "COVAR_POP", "COVAR_SAMP",
                                                   "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2"};
    return names;
}

// Turns "AGG_CORR" into "CORR". The text is removed wherever it occurs, not only at the front, and
// the 4 is its length.
std::string without_agg_prefix(std::string name) {
    for (size_t at; (at = name.find("AGG_")) != std::string::npos;) name.erase(at, 4);
    return name;
}

// The templates pass these values to jexpr and wi next to real expressions, so a name is wrapped
// as an identifier expression first.
Value identifier_value(const std::string& name) {
    return Value(std::static_pointer_cast<Object>(std::make_shared<IdentifierExpr>(name)));
}

// Lets the aggregate template remove repeated identifiers itself, after it has joined the carried
// features and the group keys. A name in both lists would otherwise be written twice in SELECT and
// GROUP BY.
Value deduplicate_function() {
    static const Value fn(std::static_pointer_cast<Object>(std::make_shared<Callable>(
        "deduplicate", [](const ValueList& args, const Dict&) {
            return deduplicate_identifier_expr_preserve_order(args.at(0));
        })));
    return fn;
}

// A carried feature as the user wrote it: its own name, or for an
// expression written inline (the engine names it) that expression. Merged
// aggregates keep the definition the user wrote in a copy of their own,
// and a merged aggregate stands for the aggregates read from it.
std::string written_form(const std::string& name, const LocalFeaturesPtr& lf) {
    // Names the user chose need no rendering; only names the engine generated go on.
    if (!is_generated_feature_name(name)) return name;
    // The name under which a merged aggregate's copy would be stored. When the container has that
    // copy it is rendered in place of the feature, as the feature itself has been rewritten by the
    // merge.
    const std::string copy = feature_to_feature_ref(name);
    try {
        const format::ExpressionRenderer renderer(lf);
        const format::Doc doc =
            renderer.render(Value(Expression::Identifier(lf->contains(copy) ? copy : name)), true);
        // The large width keeps an expression of up to about 1000 characters on one line, which
        // suits an error message.
        return std::string(strip_unicode_space(format::pretty_print(doc, 1000)));
    } catch (const std::exception&) {
        // Rendering here only improves the wording, so a failure falls back to the engine's name
        // instead of replacing the error that is being built.
        return name;
    }
}

}  // namespace

// For features the user should recognise in a message. An AGGREGATE feature is replaced by the
// EXTRACT features that read from it: if m is read by total and n, the result names total and n
// and not m.
std::vector<std::string> written_forms(const std::vector<std::string>& names, const LocalFeaturesPtr& lf) {
    std::vector<std::string> out;
    for (const auto& name : names) {
        // A name the container lacks gives null here and is then shown through written_form like
        // an ordinary one.
        const FeaturePtr feature = lf->contains(name) ? lf->get(name) : nullptr;
        bool shown = false;
        if (feature && feature->function == "AGGREGATE")
            for (const auto& [other, read] : lf->all_items()) {
                const ExprPtr base = read->function == "EXTRACT" ? read->param("base") : nullptr;
                // Only an EXTRACT whose base is an identifier naming this very aggregate counts as
                // reading from it.
                if (!base || !base->is_identifier() || base->get_value_identifier() != name) continue;
                out.push_back(written_form(other, lf));
                shown = true;
            }
        // An aggregate that nothing extracts from still has to appear, so it is shown under its
        // own form.
        if (!shown) out.push_back(written_form(name, lf));
    }
    // unique removes adjacent repeats only, so the sort must come first. It also keeps the message
    // independent of the order of the names.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Sorts by written form, then by name, and returns the first location found, so the same set of
// names points at the same place whatever its order.
Value location_of_written_first(const std::vector<std::string>& names, const LocalFeaturesPtr& lf) {
    std::vector<std::pair<std::string, std::string>> by_form;
    for (const auto& name : names) by_form.emplace_back(written_form(name, lf), name);
    std::sort(by_form.begin(), by_form.end());
    for (const auto& [form, name] : by_form) {
        // An inline expression that was merged keeps its positions in its copy.
        const std::string copy = feature_to_feature_ref(name);
        Value location = feature_name_to_location(lf->contains(copy) ? copy : name, lf.get());
        // A copy without positions does not end the search: the feature's own name is tried before
        // moving on.
        if (location.is_sequence() && location.items().empty()) location = feature_name_to_location(name, lf.get());
        if (location.is_sequence() && !location.items().empty()) return location;
    }
    // None of the names has a position, and the error is raised without one.
    return Value();
}

// Writes a layer that groups by the carried features together with the group keys and computes one
// column, feature_final, from one or more aggregates. Since carried features join the GROUP BY, a
// feature that is not a key would split the groups, which is why such features are refused outside
// transform_u.
std::string query_aggregate(const std::string& feature_final, const LocalFeaturesPtr& lf, const StageParams& jp,
                            const std::vector<std::string>& features_non_affected,
                            const std::vector<std::string>& options) {
    static const TemplateCompiled tpl(kAggregate);
    const std::string function = get_feature_function(feature_final, *lf);
    ExprPtr group_by = get_feature_param(feature_final, "group_by", *lf);
    std::vector<std::string> group_names;
    // The group key names, used to tell permitted carried features from others. An absent GROUP BY
    // leaves the list empty, so each carried feature then counts as not grouped.
    if (group_by->is_array()) {
        for (const Value& v : group_by->get_inner_exprs(lf.get()).items())
            group_names.push_back(require_expr(v, "group key")->get_value_feature_name());
    } else if (!group_by->is_empty()) {
        // Beyond this point the group by is either an array or empty.
        throw UserException("AGGREGATE-GROUP-BY-NOT-ARRAY", "The group by must be an array, not group_by=" + group_by->repr());
    }
    // With the keys [country] and the carried features [country, city, city] this holds [city]:
    // keys are dropped and repeats are reported once.
    std::vector<std::string> carried_only;
    for (const auto& name : features_non_affected)
        if (std::find(group_names.begin(), group_names.end(), name) == group_names.end() &&
            std::find(carried_only.begin(), carried_only.end(), name) == carried_only.end())
            carried_only.push_back(name);
    // Under transform_u these features are allowed and become additional grouping columns through
    // the template's list S.
    if (!carried_only.empty() && std::find(options.begin(), options.end(), "transform_u") == options.end()) {
        throw UserException("AGGREGATE-WITH-REPORT",
                            "No other features than the aggregated ones or derived from them should be returned in the "
                            "resultset. In this case: " +
                                py_repr(names_value(written_forms(carried_only, lf))) + ".",
                            location_of_written_first(carried_only, lf));
    }
    // Stays None without a GROUP BY; the template reads that as an empty list. If nothing is
    // carried either, no GROUP BY is written and the whole layer becomes one group.
    Value fields_aggregate;
    if (group_by->is_array())
        fields_aggregate = Value::list(group_by->get_inner_exprs(lf.get()).items());
    else if (group_by->is_not_empty())
        fields_aggregate = Value::list({Value(std::static_pointer_cast<Object>(group_by))});
    // Made a plain list because the template joins it to the group keys with +.
    Value carried = Value::list(feature_names_to_expr(features_non_affected)->get_inner_exprs(lf.get()).items());
    Value to_aggregate = Value::list();
    if (function == "AGGREGATE") {
        ExprPtr features = get_feature_param(feature_final, "features", *lf);
        // An AGGREGATE feature bundles several aggregates into one row. Each listed literal must
        // lead to a feature with an aggregate function; its name is passed on, and the template
        // expands it to the full call.
        for (const Value& v : features->get_inner_exprs(lf.get()).items()) {
            FeaturePtr inline_feature = require_expr(v, "inline feature")->get_value_feature(lf.get());
            // A literal that leads to no feature is a wrong argument rather than a refused query,
            // hence the TypeError.
            if (!inline_feature) throw TypeError("an AGGREGATE feature lists feature literals only");
            if (!is_aggregate_function(inline_feature->function))
                throw UserException("ONLY-AGGREGATE-FUNCTIONS-ALLOWED",
                                    "Only aggregate functions are allowed in the AGGREGATE function, not field_function=" +
                                        py_repr(Value(inline_feature->function)));
            to_aggregate.items().push_back(identifier_value(inline_feature->name));
        }
    } else if (is_aggregate_function(function)) {
        // A single aggregate is its own only entry: the template writes its expanded call in
        // parentheses and names the result after the same feature.
        to_aggregate.items().push_back(identifier_value(feature_final));
    }
    Dict extra;
    extra.set(Value("feature_final_expr"), identifier_value(feature_final));
    extra.set(Value("features_non_affected_exprs"), carried);
    extra.set(Value("features_to_aggregate"), to_aggregate);
    extra.set(Value("fields_aggregate"), fields_aggregate);
    extra.set(Value("deduplicate"), deduplicate_function());
    // DataFusion reads a parenthesised list of expressions as a tuple it
    // cannot plan; struct() builds the same positional row (fields c0, c1, ...).
    const bool datafusion_row =
        function == "AGGREGATE" && (jp.require(StageParam::LANGUAGE), jp.language == LanguageEnum::DATAFUSION);
    // For the aggregates a and b the template gives (a, b), or struct(a, b) for DataFusion. A
    // single aggregate keeps the empty word, since its parentheses only group.
    extra.set(Value("row_keyword"), Value(datafusion_row ? "struct" : ""));
    return render_over(tpl, jp, extra);
}

// Aggregates the elements of intermediary_array by one key, into an array of rows holding the key
// and a sum. Key and metric are found by walking the container for aggregate functions, not passed
// in by the caller.
std::string query_aggregate_array(const LocalFeaturesPtr& lf, const StageParams& jp,
                                  const std::vector<std::string>& features_non_affected) {
    static const TemplateCompiled trino(kAggregateArray);
    static const TemplateCompiled duckdb(kAggregateArrayDuckdb);
    static const TemplateCompiled bigquery(kAggregateArrayBigquery);
    const TemplateCompiled& tpl = by_dialect(array_form(jp), trino, duckdb, bigquery);
    Value field_expr, key, name;
    // Stays true while no aggregate other than the placeholder metric turns up. The templates then
    // write only the distinct keys and read neither field_expr nor the metric's name.
    bool no_metric = true;
    for (const auto& [feature_name, f] : lf->all_items()) {
        // The container also holds features that are not aggregates; they say nothing about key or
        // metric.
        if (!is_aggregate_function(f->function)) continue;
        Value group = get_feature_param(feature_name, "group_by", *lf)->get_inner_exprs(lf.get());
        // The templates group by a single key expression, so a second key has no place to go.
        if (group.items().size() > 1)
            throw UserException("ONLY-ONE-GROUP-BY-ALLOWED", "Only one group by is allowed in the AGGREGATE_ARRAY function.");
        const auto& pairs = two_variable_statistics();
        // Decides which parameter holds the input: AGG_CORR is compared as CORR, found in the list
        // and read from "expr_y", while a function outside the list is read from "expr".
        const bool two = std::find(pairs.begin(), pairs.end(), without_agg_prefix(f->function)) != pairs.end();
        // The templates have room for one metric, so with several aggregates the last in the
        // container's order supplies both the expression and the name.
        field_expr = get_feature_param(feature_name, two ? "expr_y" : "expr", *lf)->get_value();
        name = Value(feature_name);
        if (feature_name != "FAKE_AGGREGATION_METRIC") no_metric = false;
        // An aggregate without a group key leaves a key found earlier in place.
        if (group.items().size() == 1) key = require_expr(group.items()[0], "group key")->get_value();
    }
    // No key at all folds every element under one constant key; a key
    // written empty reads the element itself.
    const bool has_key = !key.is_none() && !(key.is_text() && key.as_str().empty());
    const std::string key_text = has_key ? py_str(key) : "CONSTANT_KEY";
    const LanguageEnum language = jp.language;
    // For the key country this is x.country, quoted as the dialect requires. Without a key it is
    // the SQL literal 'CONSTANT_KEY', quotes included, which puts all elements into one group.
    const std::string x_key = key.is_none() ? "'CONSTANT_KEY'" : has_key ? "x." + sql_identifier(key_text, language) : "x.";
    Dict extra;
    extra.set(Value("features_non_affected"), names_value(features_non_affected));
    extra.set(Value("field_expr"), field_expr);
    // Key name and key expression go in separately: the templates pass the name through wi for the
    // output field, and insert the expression as it stands because it is already SQL.
    extra.set(Value("field_aggregate"), Value(key_text));
    extra.set(Value("x_field_aggregate"), Value(x_key));
    extra.set(Value("field_aggregate_name"), name);
    extra.set(Value("no_aggregate_metric_to_compute"), Value(no_metric));
    return render_over(tpl, jp, extra);
}

// Joins several arrays of rows on their joined fields and packs the matches into one new array.
// The template unnests each array in a CTE of its own, left-joins the later ones to the first, and
// aggregates back per feature key, so elements of the first array without a match survive. The
// code below prepares the field lists for these steps.
std::string query_array_merge_join(const std::string& feature_final, const StageParams& jp, const LocalFeaturesPtr& lf,
                                   const std::vector<std::string>& features_non_affected) {
    static const TemplateCompiled tpl(kArrayMergeJoin);
    auto lower = [](std::string s) {
        // tolower needs a value in the range of unsigned char, hence the lambda's parameter type:
        // a negative char would be undefined behaviour.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    auto inner = [&](const char* param) { return get_feature_param(feature_final, param, *lf)->get_inner_exprs(lf.get()); };
    const Value expressions = inner("expressions");
    std::vector<std::string> join_names;
    // Join names are lowered here once, and is_join expects its argument lowered too, so field
    // names match whatever their letter case.
    for (const Value& v : inner("joined").items()) join_names.push_back(lower(py_str(require_expr(v, "joined")->get_value())));
    auto is_join = [&](const std::string& n) { return std::find(join_names.begin(), join_names.end(), n) != join_names.end(); };
    // The keys keep their spelling, since they are written into the SQL as column names.
    std::vector<std::string> keys;
    for (const Value& v : inner("feature_keys").items()) keys.push_back(py_str(require_expr(v, "feature_keys")->get_value()));

    // arrays drives the unnesting, output_fields the packed struct, and subsequent the columns
    // that the joined step takes from arrays after the first.
    Value arrays = Value::list(), output_fields = Value::list(), subsequent = Value::list();
    std::vector<std::string> array_names, seen;
    size_t i = 0;
    for (const Value& v : expressions.items()) {
        ExprPtr e = require_expr(v, "expressions");
        const std::string name = py_str(e->get_value());
        array_names.push_back(name);
        TypePtr t = e->get_type(lf.get());
        // The fields are read from the element type, so a feature of unknown type is refused along
        // with one that is no array.
        if (!t || !t->is_array()) throw TypeError("the merged feature " + name + " is not an array of rows");
        Value fields = Value::list();
        Value non_join = Value::list();
        for (const RowFieldPtr& field : t->get_array_inner_type()->get_row_inner_type()) {
            // A Value holds a pointer to a non-const object, hence the const cast; the template
            // only reads the field's name.
            const Value field_value = Value(std::const_pointer_cast<Object>(std::static_pointer_cast<const Object>(field)));
            fields.items().push_back(field_value);
            const std::string low = lower(field->name());
            if (!field->name().empty() && is_join(low)) {
                // A joined field occurs in more than one array but must be packed once: with "Id"
                // in the first and "id" in the second only "Id" goes out, in the spelling met
                // first.
                if (std::find(seen.begin(), seen.end(), low) == seen.end()) {
                    output_fields.items().push_back(field_value);
                    seen.push_back(low);
                }
            } else {
                output_fields.items().push_back(field_value);
                if (!field->name().empty()) seen.push_back(low);
                // Only named fields are listed here, because the joined step reaches them by name.
                if (!field->name().empty()) non_join.items().push_back(field_value);
            }
        }
        // The numbering follows the template's: it calls the CTEs unnested_0, unnested_1 and so on
        // by loop position, so the second array is unnested_1 with the alias u1 and the column
        // array_1_unnested. The arrays must stay in the order of the expressions.
        const std::string alias = "u" + std::to_string(i);
        const std::string unnested = "array_" + std::to_string(i) + "_unnested";
        // The template writes all fields of the first array in a loop of its own, joined ones
        // included. For later arrays only the fields outside the join are added, as their joined
        // fields equal the first array's.
        if (i > 0)
            for (const Value& f : non_join.items())
                subsequent.items().push_back(make_dict({{"alias", Value(alias)},
                                                        {"unnested_alias", Value(unnested)},
                                                        {"field_name", tmpl::get_attribute(f, "name")}}));
        arrays.items().push_back(make_dict({{"name", Value(name)},
                                            {"alias", Value(alias)},
                                            {"unnested_alias", Value(unnested)},
                                            {"fields", fields},
                                            {"non_join_fields", non_join}}));
        ++i;
    }
    // Keys and merged arrays have their own loops in the template, so they are taken out of the
    // carried features. Otherwise the keys [id] and the carried [id, city] would select id twice.
    std::vector<std::string> carried;
    for (const auto& n : features_non_affected)
        if (std::find(keys.begin(), keys.end(), n) == keys.end() &&
            std::find(array_names.begin(), array_names.end(), n) == array_names.end())
            carried.push_back(n);
    Dict extra;
    // extra is rendered in front of the stage's parameters, so setting a name the stage already
    // holds would hide the stage's value. Such names are left alone.
    auto writer_value = [&](const char* key, Value v) {
        if (!jp.holds(key)) extra.set(Value(key), std::move(v));
    };
    // Set without that test: the container passed in is always the one the template sees.
    extra.set(Value("local_features"), container_value(lf));
    writer_value("feature_final", Value(feature_final));
    writer_value("features_non_affected_filtered", names_value(carried));
    writer_value("arrays_info", arrays);
    writer_value("join_field_names", names_value(join_names));
    writer_value("features_key", names_value(keys));
    writer_value("output_fields", output_fields);
    writer_value("subsequent_non_join_fields", subsequent);
    return render_over(tpl, jp, extra);
}

// Turns an array column into one row per element, with a template chosen by what the dialect
// accepts.
std::string query_unnest(const std::string& feature_final, const StageParams& jp, const LocalFeaturesPtr& lf) {
    static const TemplateCompiled select_list(kUnnestSelectList);
    static const TemplateCompiled cross_join(kUnnestCrossJoin);
    const Value base = get_feature_param(feature_final, "base", *lf)->get_value();
    // The language comes from the feature container and not from the stage's parameters, and it
    // may be absent; that case ends in the error below.
    const std::optional<LanguageEnum> language = lf->language();
    const TemplateCompiled* tpl = nullptr;
    if (language == LanguageEnum::DUCKDB || language == LanguageEnum::DATAFUSION)
        tpl = &select_list;
    else if (language == LanguageEnum::TRINO)
        tpl = &cross_join;
    else
        throw ApplicationException("UNSUPPORTED-LANGUAGE-FOR-UNNEST",
                                   "Unsupported language for UNNEST: " +
                                       (language ? "LanguageEnum." + enum_name(*language) : std::string("None")));
    Dict extra;
    extra.set(Value("local_features"), container_value(lf));
    // The stage's own entries win over the writer's, as the parameters say.
    if (!jp.holds("feature_base")) extra.set(Value("feature_base"), base);
    if (!jp.holds("feature_final")) extra.set(Value("feature_final"), Value(feature_final));
    // The pointer is set by now: each branch above either assigns a template or throws.
    return render_over(*tpl, jp, extra);
}

}  // namespace velmora
