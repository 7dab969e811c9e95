// sql.bind: the entries through which a query gives values to features
// (values, arrays, columns of a table, query results), the keyset entries and
// the internal reader of one bound column. Each binding call stands for a
// table whose rows give one value to each feature it binds; the source query
// builder joins them into the query's source.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;
// Mode of the positions that hold one argument, such as a value, a query or a name. The queries
// and tables_per_query of BIND_SQL_OR are declared with it too, although both are arrays.
constexpr auto FULL = EvaluationModeEnum::DYNAMIC_FULL;
// Mode of the positions that gather a run of expressions: features, columns, tables and
// extra_args. The templates walk the features and columns through get_inner_exprs, so the order in
// which they were written is the order of the SQL columns. It is an evaluation mode, not a data
// type, despite the name.
constexpr auto ARRAY = EvaluationModeEnum::DYNAMIC_ARRAY;

namespace {

// The bound features' quoted names, in order.
constexpr const char* kBindSql = R"(( SELECT
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}
    t2.{{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}
    {%- endfor %}
    FROM ({{ jexpr(p('query')) }}) AS t2 ))";

// DataFusion matches names exactly once it has folded the unquoted ones to
// lower case: each column is read by the name the query gives it, and named
// after its feature again where the two differ.
constexpr const char* kBindSqlDataFusion = R"(( SELECT
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}
    {%- set read = bound_column(p('query'), feature.get_value()) %}
    t2.{{ read }}{% if read != wi(feature.get_value()) %} AS {{ wi(feature.get_value()) }}{% endif %}{{ ', ' if not loop.last }}
    {%- endfor %}
    FROM ({{ jexpr(p('query')) }}) AS t2 ))";

// The DataFusion text of BIND_SQL_OR. The query is picked once, ahead of the loop, because
// bound_column and the FROM clause must look at the same one: a name looked up in another query
// might not exist in t2. The name read is compared with the quoted feature name, so both have to
// be in their final written form. If the query yields "x" for the feature X, the column becomes
// t2."x" AS "X"; if it yields "X", it is plain t2."X".
constexpr const char* kBindSqlOrDataFusion = R"(( SELECT
    {%- set query = p('queries').get_inner_exprs(local_features=local_features)[0] %}
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}
    {%- set read = bound_column(query, feature.get_value()) %}
    t2.{{ read }}{% if read != wi(feature.get_value()) %} AS {{ wi(feature.get_value()) }}{% endif %}{{ ', ' if not loop.last }}
    {%- endfor %}
    FROM ({{ jexpr(query) }}) AS t2 ))";

// The text of BIND_SQL_OR on the other dialects. It reads element 0 of the queries and no other,
// so a preference for a different query has to be settled before rendering, and the array must
// hold at least one element. Columns are matched by name: for X and Y it writes ( SELECT t2."X",
// t2."Y" FROM (first query) AS t2 ), whatever order the query returns them in. The doubled
// parentheses at both ends are the raw string's delimiter followed by one that belongs to the SQL.
constexpr const char* kBindSqlOr = R"(( SELECT
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}
    t2.{{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}
    {%- endfor %}
    FROM ({{ jexpr(p('queries').get_inner_exprs(local_features=local_features)[0]) }}) AS t2 ))";

// A table source is written as a qualified name whose every part is a quoted
// identifier of the dialect, so a name cannot change what the query does
// (BigQuery's identifiers hold no dots to split at).
std::string bind_columns(const char* table_name) {
    // Columns and features are walked together, so pairing is by position: columns a, b and
    // features X, Y give "a" as "X", "b" as "Y". This differs from BIND_SQL, which pairs by name.
    // The source type is compared with exactly 'SQL'; in that case the content is a query and goes
    // unquoted into a parenthesised derived table, which needs the alias _source. The caller's
    // table_name is itself template text, spliced in before rendering, so it may hold Jinja
    // expressions of its own.
    return std::string(R"(( SELECT
    {%- for column_name, feature in zip(p('columns').get_inner_exprs(local_features=local_features), p('features').get_inner_exprs(local_features=local_features)) %}
    {{ wi(column_name) }} as {{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}
    {%- endfor %}
    FROM {% if p('source_type').get_value_str() == 'SQL' %}({{ p('source_content').get_value_str() }}) AS _source{% else %})") +
           table_name + R"({% endif %} ))";
}

// The name of the row field the loop's k-th bound feature reads: the fields
// bind by position, and an unnamed field is named field_k. A feature past the
// last field reads field_k, which the database then reports missing.
constexpr const char* kBoundField =
    "(fields[loop.index0].name|lower if loop.index0 < fields|length else 'field_' ~ loop.index)";

// Whether the binding numbers its elements (WITH ORDINALITY): the flag is a
// boolean literal, so its value is what tells. The position goes to the last
// bound feature, so a binding of one feature binds the elements only.
constexpr const char* kOrdinality =
    "{% set ordinality = ne(p('ordinality')) and p('ordinality').get_value() is true"
    " and p('features').get_inner_exprs(local_features=local_features)|length > 1 %}";

}  // namespace

// Registers the entries one by one, each under a key with a lambda that builds its Fn. The lambdas
// capture nothing and use only namespace-level constants and helpers, so they do not depend on
// when they are run. Entries declared with no_template carry no SQL and count on another step to
// deal with the call; the others render a parenthesised SELECT, except EXTRACT_FROM_TABLE, which
// renders a single expression. The documented signatures of the binding functions leave out the
// features position, though the templates depend on it.
void declare_sql_bind(CatalogueModule& m) {
    // No dialect has a text for this call, so its value has to be taken from the bound positions
    // rather than from rendered SQL. There are no signatures either: the type is inferred
    // dynamically, because any expression may be bound. The operator form is given as a string, so
    // the compiler does not notice if the formatter's name changes.
    m.add("bind_value_function", [] {
        return Fn("BIND_VALUE")
            .category(C::CORE__BIND)
            .position("value", FULL)
            .position("features", ARRAY)
            .inference(I::DYNAMIC)
            .operator_form("format_bind_value")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Binds the given value to the given feature.",
                .display_order = 100,
                .signatures = {doc_signature({param("value", "T", "The value to bind to the feature")},
                                             returns("T", "The bound value"))},
                .notes = bullets({
                    "Associates a single value with a feature.",
                    "The value may be any expression type.",
                    "Returns the value it was given.",
                    "The bound feature reads that value in the rest of the query.",
                    "Serves the definition of features over given inputs.",
                    "Serves the materialisation of features for one value.",
                }),
            }));
    });

    // Rows and plain elements need different texts. Trino and DataFusion name the unnested columns
    // in t1(...), so the feature count must equal the column count; DataFusion unnests twice for
    // rows, first the list and then the struct. DuckDB and BigQuery read row fields one at a time
    // through kBoundField, whose outer parentheses make the quote-doubling filter cover the whole
    // conditional. For rows with fields f1, f2 and features X, Y, N with ordinality, DuckDB
    // selects t['f1'], t['f2'] and o, the last feature taking the position instead of a third
    // field.
    m.add("bind_values_function", [] {
        return Fn("BIND_VALUES")
            .category(C::CORE__BIND)
            .position("array", FULL)
            .position("features", ARRAY)
            .position("ordinality", FULL)
            .inference(I::DYNAMIC)
            .operator_form("format_bind_values")
            .trino(std::string(kOrdinality) + R"(( SELECT t1.* FROM UNNEST({{ jexpr(p('array')) }}) {{ 'WITH ORDINALITY' if ordinality else '' }} AS t1(
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}{{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}{% endfor -%}
) ))")
            // With ordinality the last bound feature takes the element's
            // position, which only UNNEST in FROM gives.
            .duckdb(std::string(kOrdinality) + R"(( {% if gto(p('array')).get_array_inner_type().is_row() %}{% set fields = gto(p('array')).get_array_inner_type().fields %}
    SELECT
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}
    {% if ordinality and loop.last %}o{% else %}t['{{ )" + kBoundField + R"(|replace("'", "''") }}']{% endif %} as {{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}
    {%- endfor %}
    {% if ordinality %}FROM UNNEST({{ jexpr(p('array')) }}) WITH ORDINALITY AS u(t, o){% else %}FROM (SELECT UNNEST({{ jexpr(p('array')) }}) as t){% endif %}
{% elif ordinality %}
    SELECT * FROM UNNEST({{ jexpr(p('array')) }}) WITH ORDINALITY AS u(
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}{{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}{% endfor -%}
)
{% else %}
    SELECT UNNEST({{ jexpr(p('array')) }}) AS {{ wi(p('features').get_inner_exprs(local_features=local_features)[0].get_value()) }}
{% endif %} ))")
            // BigQuery numbers the elements from 0 (WITH OFFSET); the
            // position bound is counted from 1, as on the other engines.
            .bigquery(std::string(kOrdinality) + R"(( {% if gto(p('array')).get_array_inner_type().is_row() %}{% set fields = gto(p('array')).get_array_inner_type().fields %}
    SELECT
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}
    {% if ordinality and loop.last %}ORDINALITY_OFFSET_XXX + 1{% else %}{{ wi()" + kBoundField + R"(, when_needed=True) }}{% endif %} as {{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}
    {%- endfor %}
    FROM (SELECT * FROM UNNEST({{ jexpr(p('array')) }}){{ ' WITH OFFSET AS ORDINALITY_OFFSET_XXX' if ordinality else '' }})
{% elif ordinality %}{% set features = p('features').get_inner_exprs(local_features=local_features) %}
    SELECT {{ wi(features[0].get_value()) }}, ORDINALITY_OFFSET_XXX + 1 AS {{ wi(features[-1].get_value()) }}
    FROM UNNEST({{ jexpr(p('array')) }}) AS {{ wi(features[0].get_value()) }} WITH OFFSET AS ORDINALITY_OFFSET_XXX
{% else %}
    SELECT * FROM UNNEST({{ jexpr(p('array')) }}) AS {{ wi(p('features').get_inner_exprs(local_features=local_features)[0].get_value()) }}
{% endif %} ))")
            // DataFusion has no WITH ORDINALITY: the positions are a series
            // unnested beside the elements.
            .datafusion(std::string(kOrdinality) + R"(( SELECT t1.* FROM
{%- if ordinality %} (SELECT
{%- if gto(p('array')).get_array_inner_type().is_row() %} UNNEST(UNNEST({{ jexpr(p('array')) }}))
{%- else %} UNNEST({{ jexpr(p('array')) }})
{%- endif %}, UNNEST(generate_series(1, CAST(array_length({{ jexpr(p('array')) }}) AS BIGINT))))
{%- elif gto(p('array')).get_array_inner_type().is_row() %} UNNEST(UNNEST({{ jexpr(p('array')) }}))
{%- else %} UNNEST({{ jexpr(p('array')) }})
{%- endif %} AS t1(
    {%- for feature in p('features').get_inner_exprs(local_features=local_features) %}{{ wi(feature.get_value()) }}{{ ', ' if not loop.last }}{% endfor -%}
) ))")
            .doc(FunctionDoc::create({
                .description = "Binds the given array of values to the given feature or features.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("array", "ARRAY<ROW<T>>", "An array of row values to bind as a table"),
                     optional_param("ordinality", "BOOLEAN", "Include row number column")},
                    returns("TABLE<T>", "A table with the array values unnested into rows and columns"))},
                .notes = bullets({
                    "The array becomes a table, one row per element.",
                    "Arrays of plain values are accepted: the element is the bound value.",
                    "Arrays of rows are accepted: each field is a column.",
                    "The k-th field of a row binds the k-th named feature.",
                    "An array of plain values binds the first named feature.",
                    "Each row gives one value to each bound feature.",
                    "The optional ordinality adds row numbering.",
                }),
            }));
    });

    // The table name is quoted as a whole first, and then each dot is replaced by a closing quote,
    // a dot and an opening quote: sales.orders becomes "sales.orders" and then "sales"."orders".
    // Splitting has to come after quoting, since the outer quotes come from wi. Every dot counts
    // as a separator between parts. The features must be listed in the order of the columns they
    // bind, because bind_columns pairs them by position.
    m.add("bind_table_function", [] {
        return Fn("BIND_COLUMNS")
            .category(C::CORE__BIND)
            .position("columns", ARRAY)
            .position("source_type", FULL)
            .position("source_content", FULL)
            .position("features", ARRAY)
            .inference(I::DYNAMIC)
            .operator_form("format_bind_columns")
            .sql(bind_columns(R"({{ wi(p('source_content'))|replace('.', '"."') }})"))
            .doc(FunctionDoc::create({
                .description = "Binds columns from a table to the given features.",
                .display_order = 300,
                .signatures = {doc_signature(
                    {param("columns", "ARRAY<VARCHAR>", "Array of column names to select from the source"),
                     param("source_type", "VARCHAR", "Type of source: TABLE, SQL, CSV, or JSON"),
                     param("source_content", "VARCHAR",
                           "The source content (table name, SQL query, CSV text, or JSON text)")},
                    returns("TABLE<T>", "A table with the selected columns bound to features"))},
                .notes = bullets({
                    "The source is written TABLE(name), SQL(query), CSV(data) or JSON(data).",
                    "Columns are named as the source names them.",
                    "Columns map to the named features in order.",
                    "The number of columns must match the number of features.",
                    "Each source row gives one value to each bound feature.",
                    "CSV and JSON sources are read from the text given.",
                }),
            }));
    });

    // The query becomes the derived table t2, so it must be able to stand inside parentheses in a
    // FROM clause. Only the bound features are selected from it: further columns are dropped, and
    // their order does not matter. A query ending in "id AS X" shows why DataFusion has its own
    // text: the unquoted X is folded to x there, so asking for t2."X" would find no column, while
    // bound_column gives the name that the query really yields.
    m.add("bind_sql_function", [] {
        return Fn("BIND_SQL")
            .category(C::CORE__BIND)
            .position("query", FULL)
            .position("features", ARRAY)
            .inference(I::DYNAMIC)
            .operator_form("format_bind_sql")
            .sql(kBindSql)
            .bigquery(kBindSql)
            .datafusion(kBindSqlDataFusion)
            .doc(FunctionDoc::create({
                .description = "Binds the result of the given SQL query to the given feature or features.",
                .display_order = 400,
                .tags = {Tag::SKIP_DOC_GENERATION},
                .signatures = {doc_signature({param("query", "VARCHAR", "A SQL query to execute and bind results from")},
                                             returns("TABLE<T>", "A table containing the query results bound to features"))},
                .notes = bullets({
                    "The query runs on the database that the query targets.",
                    "Its result columns map to the named features by name.",
                    "The result must hold a column for each bound feature.",
                    "The columns must match the features' schema.",
                    "Each result row gives one value to each bound feature.",
                    "Subqueries are allowed.",
                    "Complex SQL is allowed.",
                }),
            }));
    });

    // The two arrays run in parallel: the k-th string of tables_per_query describes the k-th
    // query, so code that reorders or filters one must do the same to the other. With queries q1,
    // q2 and tables "customers", "orders,items", a query that already reads orders is better
    // served by q2. The templates ignore tables_per_query and render the first query, which is
    // therefore also the result when nothing has chosen another.
    m.add("bind_sql_or_function", [] {
        return Fn("BIND_SQL_OR")
            .category(C::CORE__BIND)
            .position("queries", FULL)
            .position("tables_per_query", FULL)
            .position("features", ARRAY)
            .inference(I::DYNAMIC)
            .operator_form("format_bind_sql_or")
            .sql(kBindSqlOr)
            .bigquery(kBindSqlOr)
            .datafusion(kBindSqlOrDataFusion)
            .doc(FunctionDoc::create({
                .description = "Binds the result of one of the given SQL queries to the given feature or features. "
                               "Used for keyset optimization.",
                .display_order = 500,
                .tags = {Tag::SKIP_DOC_GENERATION},
                .signatures = {doc_signature(
                    {param("queries", "ARRAY<VARCHAR>",
                           "Array of SQL queries, any of which can be used to retrieve the keyset"),
                     param("tables_per_query", "ARRAY<VARCHAR>",
                           "Array of comma-separated table names, one string per query indicating which tables "
                           "that query uses")},
                    returns("TABLE<T>", "A table containing the query results bound to features"))},
                .notes = bullets({
                    "Any of the queries yields the same keys.",
                    "The query is chosen by the tables that the rest of the query uses.",
                    "A query over a table already used is preferred.",
                    "So no join between different key sources is needed.",
                    "Each query lists the tables it reads.",
                    "The chosen query's columns map to the named features by name.",
                    "Falls back to the first query if no optimization opportunity is found",
                }),
            }));
    });

    // This is a definition rather than a binding: it has no operator form, no features position
    // and no SQL, and its arguments are there to be read by whatever resolves BIND_KEYSET. Unlike
    // the binding functions it has a fixed signature and static inference, since the result is
    // TABLE whatever the arguments are. The brackets with EMPTY mark the tables as an argument
    // that may be left out.
    m.add("keyset_function", [] {
        return Fn("KEYSET")
            .category(C::METADATA)
            .position("name", FULL)
            .position("entity", FULL)
            .position("query", FULL)
            .position("tables", ARRAY)
            .inference(I::STATIC)
            .signatures("VARCHAR, ENTITY, VARCHAR, [ARRAYVARCHAR | EMPTY] -> TABLE")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Returns a reference to a keyset.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("name", "VARCHAR", "The name identifier for this keyset"),
                     param("entity", "ENTITY", "The entity type this keyset represents"),
                     param("query", "VARCHAR", "SQL query defining how to retrieve the keyset"),
                     optional_param("tables", "ARRAY<VARCHAR>",
                                    "Array of table names referenced in the query (optional)")},
                    returns("TABLE", "A table representing the defined keyset"))},
                .notes = bullets({
                    "A keyset is a named collection of entity keys.",
                    "It is reusable across queries.",
                    "It serves batch computation over many keys.",
                    "Its query retrieves the keys.",
                    "The query may hold the placeholders $1, $2, ...",
                    "The tables list the tables the query reads.",
                }),
            }));
    });

    // Having no template, this call must have been replaced by BIND_SQL or BIND_SQL_OR before SQL
    // is rendered. Placeholders are numbered from 1 in the order of extra_args: with the arguments
    // 7 and 'EU', $1 stands for 7 and $2 for 'EU', wherever they occur in the query. Since both
    // replacements match columns by name, the keyset's query has to yield columns named like the
    // bound features.
    m.add("bind_keyset_function", [] {
        return Fn("BIND_KEYSET")
            .category(C::CORE__BIND)
            .position("name", FULL)
            .position("entity", FULL)
            .position("extra_args", ARRAY)
            .position("features", ARRAY)
            .inference(I::DYNAMIC)
            .operator_form("format_bind_keyset")
            .sql(no_template)
            .doc(FunctionDoc::create({
                .description = "Binds entity keys from a named keyset defined in the registry.",
                .display_order = 600,
                .tags = {Tag::SKIP_DOC_GENERATION},
                .signatures = {doc_signature(
                    {param("name", "VARCHAR", "The keyset name identifier (e.g., 'ALL', 'BY_DATE')"),
                     param("entity", "ENTITY", "The entity type to look up keysets for"),
                     optional_param("extra_args", "ARRAY<T>",
                                    "Additional arguments for placeholder substitution ($1, $2, ...)")},
                    returns("TABLE<T>", "A table containing the keyset keys bound to features"))},
                .notes = bullets({
                    "Written @BIND_KEYSET(name, entity, args...).",
                    "Resolved before translation by looking up KEYSET features in the registry.",
                    "One matching keyset gives BIND_SQL.",
                    "Several matching keysets give BIND_SQL_OR.",
                    "The extra arguments replace the $1, $2, ... placeholders of the keyset queries.",
                }),
            }));
    });

    // Reads one bound column back in the type its feature declares: for X of type BIGINT the text
    // is CAST("X" AS BIGINT). The cast matters because a source may deliver the column in another
    // type, such as INTEGER. Both the name and the type come from the feature itself; the table,
    // type and source positions do not reach the SQL. The column is written without a table
    // prefix, so its name must be unambiguous where the expression is placed.
    m.add("extract_from_table_function", [] {
        return Fn("EXTRACT_FROM_TABLE")
            .category(C::INTERNAL)
            .positions({"table", "feature", "type", "source"})
            .inference(I::DYNAMIC)
            .sql(R"(CAST({{ wi(p('feature').get_value()) }} AS {{ gt(p('feature').get_value()) }}))");
    });
}

}  // namespace velmora::catalogue
