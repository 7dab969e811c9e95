// olvex.source: the entries through which features read data that lives
// outside the feature graph.
//
// - Connections (SOURCE_JDBC, SOURCE_REDIS, SOURCE_HTTP): a source feature's
//   value is a JSON object of its settings, computed once when CREATE
//   FEATURES stores it, by the template display_source_sql makes.
// - Mappings (EXTERNAL_SQL, EXTERNAL_COLUMNS, EXTERNAL_VIEW, EXTERNAL_REDIS,
//   EXTERNAL_HTTP): what a feature definition calls to read one row. The SQL
//   and view mappings are rewritten into a query part and an extract part,
//   which the source query builder writes into the source CTE; the Redis and
//   HTTP mappings are rendered by their own templates as calls of functions
//   the executing engine provides, naming the source feature in a literal.
// - EXTERNAL_WITH_BINDINGS gathers every external read and binding of a query.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

using C = FunctionCategoryEnum;
using R = RestrictionEnum;

// The template of a connection entry or of a rewritten mapping: one
// json_object call with the entry's name and a pair per given position, in
// declared order.
std::string display_source_sql(std::string_view function, const std::vector<std::string>& params) {
    // Builds the list literal that the template's for loop walks. Names {"query", "on_condition"}
    // give ['query', 'on_condition']. They are pasted between single quotes as they stand, so a
    // position name must not hold a quote. An empty vector gives [], over which the loop prints
    // nothing, leaving an object with the function pair alone.
    std::string printed = "[";
    for (size_t i = 0; i < params.size(); ++i) {
        // The separator goes before each name but the first, so the list needs no trimming at its
        // end.
        if (i) printed += ", ";
        printed += "'" + params[i] + "'";
    }
    printed += "]";
    // The function pair is written unconditionally and comes first, so each later pair can bring
    // its own leading comma, and a position left out leaves no stray one. SOURCE_JDBC given dsn
    // and tables but no timeout renders as json_object('function', 'SOURCE_JDBC', 'dsn', ...,
    // 'tables', ...). The keys are the position names themselves, so renaming a position also
    // renames the key in the JSON.
    return "\n        json_object(\n            'function', '" + std::string(function) + "'\n            {% for param in " +
           printed +
           "%}\n                {% if ne(p(param)) %}, '{{ param }}', {{ jexpr(p(param)) }}{% endif %}\n"
           "            {% endfor %}\n        )";
}

namespace {

// An entry whose template display_source_sql makes from its own name and
// positions, evaluated DYNAMIC_FULL each.
Fn source_entry(std::string name, std::initializer_list<std::string> positions) {
    // The name is copied here, not moved as in extract_entry, because the template below needs it
    // again.
    Fn fn(name);
    fn.positions(positions);
    // The same list feeds both the declared positions and the template, so the loop cannot ask p()
    // for a position the entry lacks. Callers go on chaining category, signatures and restrictions
    // on the returned Fn, but a position added in such a chain would not reach the JSON, since the
    // template text is already made by then.
    return fn.sql(display_source_sql(name, std::vector<std::string>(positions)));
}

// The extract half of a rewritten mapping: it takes the source made by the query half, one column
// and the type wanted, and yields a single scalar. source_type must be the type which the matching
// query entry returns: SQLSOURCE from EXTERNAL_SQL_QUERY, VIEWSOURCE from EXTERNAL_VIEW_QUERY. If
// the two differ, the halves no longer fit together.
Fn extract_entry(std::string name, const char* source_type) {
    Fn fn(std::move(name));
    fn.category(C::INTERNAL).positions({"source", "column", "type"});
    // For "SQLSOURCE" the signature reads "SQLSOURCE, SQLCOLUMN, TYPE -> {scalar}", one input per
    // position in the same order. source_type must not be null, because a std::string is built
    // from it. not_supported takes the place of a template, as the source query builder writes
    // this part itself.
    return fn.signatures(std::string(source_type) + ", SQLCOLUMN, TYPE -> {scalar}").sql(not_supported);
}

// The source feature's name as a text literal of the dialect: doubled
// quotes, or backslash escapes on BigQuery.
constexpr const char* kSourceName = R"({{ p('source').value|replace("'", "''") }})";
// Backslashes must be doubled before quotes are escaped. The name it's becomes it\'s. In the
// reverse order, the backslash just added before the quote would itself be doubled, and the quote
// would then end the literal early. The raw string leaves the escapes for the template engine to
// read, where "\\" means one backslash.
constexpr const char* kSourceNameBigQuery = R"({{ p('source').value|replace("\\", "\\\\")|replace("'", "\\'") }})";

// The source argument is template text, kSourceName or kSourceNameBigQuery, and not a feature
// name: the real name is filled in and escaped when the template is rendered. It is pasted between
// single quotes, so it has to escape in the way the target dialect expects.
std::string external_redis(const char* source) {
    std::string s(source);
    // The field decides between a call of three arguments and one of two; a missing field is
    // dropped and not passed as NULL. For a source feature named cache, the call is
    // EXTERNAL_REDIS('cache', key, field) or EXTERNAL_REDIS('cache', key). Key and field go
    // through jexpr and are rendered as SQL expressions, while the source is fixed text.
    return "{% if ne(p('field')) %}\n    EXTERNAL_REDIS('" + s +
           "', {{ jexpr(p('key')) }}, {{ jexpr(p('field')) }})\n{% else %}\n    EXTERNAL_REDIS('" + s +
           "', {{ jexpr(p('key')) }})\n{% endif %}";
}

// The request parts as name/value pairs: named_struct, or DuckDB's struct
// literal (DuckDB has no named_struct).
std::string external_http(const char* source, bool duckdb) {
    // This is a template expression, evaluated once per request part, and not finished SQL. With
    // method given as 'GET' it yields 'method': 'GET' for DuckDB and 'method', 'GET' otherwise.
    // The separator has to agree with the opening and closing text chosen below.
    std::string part = duckdb ? R"("'" ~ pos ~ "': " ~ jexpr(p(pos)))" : R"("'" ~ pos ~ "', " ~ jexpr(p(pos)))";
    // DuckDB's braces are printed from quoted template strings, so that the template reader does
    // not meet bare braces close to its own delimiters. The rendered text is { 'method': 'GET' }.
    std::string open = duckdb ? "{{ '{' }}" : "named_struct(";
    std::string close = duckdb ? "{{ '}' }}" : ")";
    // The loop collects the parts that were given by appending to one list, since a variable set
    // inside a Jinja loop does not outlive it; assigning the result of append to _ keeps it out of
    // the output. With only a method the call is EXTERNAL_HTTP('api', named_struct( 'method',
    // 'GET' )); with no part the list is empty and the call is EXTERNAL_HTTP('api'). The part
    // names repeat the positions of EXTERNAL_HTTP after source, so a position added there must be
    // added here too or it is never sent.
    return R"({% set params = [] %}
{%- for pos in ['method', 'path', 'headers', 'query_params', 'body', 'timeout'] if ne(p(pos)) -%}
    {%- set _ = params.append()" +
           part + R"() -%}
{%- endfor -%}
EXTERNAL_HTTP(
    ')" + std::string(source) +
           R"('
    {%- if params %}, )" + open + R"( {{ params | join(', ') }} )" + close + R"(
    {%- endif %}
))";
}

}  // namespace

// Registers the entries one by one, each under a key with a lambda that builds its Fn and captures
// nothing. The key and the function name are separate and often differ: "external_sql_function"
// builds EXTERNAL_SQL_EXTRACT, while EXTERNAL_SQL is under "external_sql_unified_function". Search
// by the name given to Fn, source_entry or extract_entry, not by the key. In each signature the
// inputs follow the order of the positions, so the two must be changed together.
void declare_olvex_source(CatalogueModule& m) {
    m.add("external_with_bindings_function", [] {
        // Lists no signatures and sets DYNAMIC inference instead. It has no template either, so
        // its SQL cannot come from this entry.
        return Fn("EXTERNAL_WITH_BINDINGS")
            .category(C::INTERNAL)
            .positions({"key", "sources", "features"})
            .inference(InferenceModeEnum::DYNAMIC)
            .restrictions({R::OFFLINE})
            .sql(not_supported);
    });

    m.add("external_sql_unified_function", [] {
        // The form a feature definition writes. [VARCHAR | EMPTY] marks the inputs that may be
        // left out: with just query and type, the JSON holds function, query and type. The
        // rewritten form splits these positions: query, on_condition and source_table go to
        // EXTERNAL_SQL_QUERY, and a type is taken by EXTERNAL_SQL_EXTRACT for each column.
        return source_entry("EXTERNAL_SQL", {"query", "on_condition", "type", "source_table"})
            .category(C::SOURCE__MAPPING)
            .signatures("VARCHAR, [VARCHAR | EMPTY], TYPE, [VARCHAR | EMPTY] -> ROW")
            .restrictions({R::OFFLINE})
            .operator_form("format_external_sql")
            .doc(FunctionDoc::create({
                .description = "Returns a row of data mapping a line from the given SQL query",
                .tags = {Tag::SKIP_HOMEPAGE},
                .signatures = {doc_signature(
                    {param("query", "VARCHAR", "SQL query to execute on offline data warehouse"),
                     optional_param("on_condition", "VARCHAR", "Optional join condition for linking to main query"),
                     param("type", "TYPE", "Expected return type schema"),
                     optional_param("source_table", "VARCHAR",
                                    "Original table name when source was TABLE (for BIND_SQL_OR optimization)")},
                    returns("ROW", "Row of data from SQL query result"))},
                .notes = bullets({
                    "The query runs on the offline data warehouse, for batch computation.",
                    "on_condition tells how the results join to the entities of the query.",
                    "Offline only.",
                }),
            }));
    });

    m.add("external_table_function", [] {
        // Marks the five positions that hold lists. The last two, source_type and source_content,
        // are single values and are declared without it.
        constexpr auto ARRAY = EvaluationModeEnum::DYNAMIC_ARRAY;
        // Built on Fn directly and not through source_entry, so no JSON form of this mapping
        // exists. The signature has seven inputs, the five arrays first and then the two texts,
        // matching the order of the position calls. How source_content is to be read depends on
        // source_type: a table name for TABLE, a query for SQL, the data itself for CSV and JSON.
        return Fn("EXTERNAL_COLUMNS")
            .category(C::SOURCE__MAPPING)
            .position("source_columns", ARRAY)
            .position("aliases", ARRAY)
            .position("types", ARRAY)
            .position("bound_columns", ARRAY)
            .position("bound_features", ARRAY)
            .positions({"source_type", "source_content"})
            .signatures("ARRAYFEATURE, ARRAYFEATURE, ARRAYTYPE, ARRAYFEATURE, ARRAYFEATURE, VARCHAR, VARCHAR -> ROW")
            .restrictions({R::OFFLINE})
            .operator_form("format_external_columns")
            .sql(not_supported)
            .doc(FunctionDoc::create({
                .description = "Mapping of source columns to features.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("source_columns", "ARRAY<FEATURE>", "Array of source column names"),
                     param("aliases", "ARRAY<FEATURE>", "Array of alias names"),
                     param("types", "ARRAY<TYPE>", "Array of types"),
                     param("bound_columns", "ARRAY<FEATURE>", "Array of bound column names"),
                     param("bound_features", "ARRAY<FEATURE>", "Array of bound feature names"),
                     param("source_type", "VARCHAR", "Source type: TABLE, SQL, CSV, JSON"),
                     param("source_content", "VARCHAR", "Source content: table name, SQL query, CSV text, JSON text")},
                    returns("ROW", "Row of data from table source"))},
            }));
    });

    m.add("source_sql_function", [] {
        // The query half of EXTERNAL_SQL. It has no type position, because its result is a
        // SQLSOURCE as a whole, and types come in only when EXTERNAL_SQL_EXTRACT takes a column
        // from it.
        return source_entry("EXTERNAL_SQL_QUERY", {"query", "on_condition", "source_table"})
            .category(C::INTERNAL)
            .signatures("VARCHAR, [VARCHAR | EMPTY], [VARCHAR | EMPTY] -> SQLSOURCE")
            .restrictions({R::OFFLINE})
            .operator_form("format_external_sql_query");
    });

    m.add("external_sql_function", [] {
        // Carries the same OFFLINE restriction as the query half it reads from.
        return extract_entry("EXTERNAL_SQL_EXTRACT", "SQLSOURCE")
            .restrictions({R::OFFLINE})
            .operator_form("format_external_sql_extract");
    });

    m.add("connexion_jdbc_function", [] {
        // The optional timeout stands before the required tables, so when it is left out it still
        // keeps its place as EMPTY in the signature. The operator form gets the function name, the
        // main position dsn and then the remaining positions as a list; these repeat the names
        // declared above and must be kept in step with them.
        return source_entry("SOURCE_JDBC", {"dsn", "timeout", "tables"})
            .category(C::SOURCE__CONNECTION)
            .signatures("VARCHAR, [DECIMAL | VARCHAR | EMPTY], ARRAYVARCHAR -> JDBCSOURCE")
            .restrictions({R::ONLINE})
            .operator_form_factory("format_source_with_properties",
                                   {Value("SOURCE_JDBC"), Value("dsn"), Value::list({Value("timeout"), Value("tables")})})
            .doc(FunctionDoc::create({
                .description = "Creates a JDBC connection to the given DSN",
                .signatures = {doc_signature(
                    {param("dsn", "VARCHAR", "Data Source Name or JDBC connection string"),
                     optional_param("timeout", "DECIMAL", "Optional connection timeout"),
                     param("tables", "ARRAY<VARCHAR>", "Array of table names to expose")},
                    returns("JDBCSOURCE", "JDBC source connection for online queries"))},
                .notes = bullets({
                    "Connects to an online database for real-time serving.",
                    "The tables parameter limits the tables that can be reached.",
                    "Online only.",
                    "Used with EXTERNAL_VIEW.",
                }),
            }));
    });

    m.add("external_view_unified_function", [] {
        // The online counterpart of EXTERNAL_SQL, with the same first three positions but no
        // source_table. Its two halves are EXTERNAL_VIEW_QUERY and EXTERNAL_VIEW_EXTRACT.
        return source_entry("EXTERNAL_VIEW", {"query", "on_condition", "type"})
            .category(C::SOURCE__MAPPING)
            .signatures("VARCHAR, [VARCHAR | EMPTY], TYPE -> ROW")
            .restrictions({R::ONLINE})
            .operator_form("format_external_view")
            .doc(FunctionDoc::create({
                .description = "Returns a row of data mapping a line from the given view on an online source",
                .tags = {Tag::SKIP_HOMEPAGE},
                .signatures = {doc_signature(
                    {param("query", "VARCHAR", "SQL query to execute on online source"),
                     optional_param("on_condition", "VARCHAR", "Optional join condition for linking to request"),
                     param("type", "TYPE", "Expected return type schema")},
                    returns("ROW", "Row of data from online view query"))},
                .notes = bullets({
                    "The query runs on an online source for each request, with low latency.",
                    "on_condition tells how the results join to the request context.",
                    "Online only.",
                    "Complements EXTERNAL_SQL for online use.",
                }),
            }));
    });

    m.add("source_jdbc_function", [] {
        // The query half of EXTERNAL_VIEW, despite the key it is registered under; the connection
        // itself is SOURCE_JDBC, under "connexion_jdbc_function". Its VIEWSOURCE result is the
        // first input of EXTERNAL_VIEW_EXTRACT.
        return source_entry("EXTERNAL_VIEW_QUERY", {"query", "on_condition"})
            .category(C::INTERNAL)
            .signatures("VARCHAR, [VARCHAR | EMPTY] -> VIEWSOURCE")
            .restrictions({R::ONLINE})
            .operator_form("format_external_view_query");
    });

    m.add("external_jdbc_function", [] {
        // Differs from EXTERNAL_SQL_EXTRACT in the source type it accepts, its operator form and
        // its ONLINE restriction.
        return extract_entry("EXTERNAL_VIEW_EXTRACT", "VIEWSOURCE")
            .restrictions({R::ONLINE})
            .operator_form("format_external_view_extract");
    });

    m.add("source_redis_function", [] {
        // Only uri is required. With uri and timeout given, the JSON has the pairs function, uri
        // and timeout, and no keys for the other settings, so whatever reads it must cope with
        // absent keys and not look for nulls.
        return source_entry("SOURCE_REDIS", {"uri", "username", "password", "timeout", "key_patterns"})
            .category(C::SOURCE__CONNECTION)
            .signatures("VARCHAR, [VARCHAR | EMPTY], [VARCHAR | EMPTY], [DECIMAL | VARCHAR | EMPTY], "
                        "[ARRAYVARCHAR | EMPTY] -> REDISSOURCE")
            .restrictions({R::ONLINE})
            .operator_form_factory("format_source_with_properties",
                                   {Value("SOURCE_REDIS"), Value("uri"),
                                    Value::list({Value("username"), Value("password"), Value("timeout"),
                                                 Value("key_patterns")})})
            .doc(FunctionDoc::create({
                .description = "Creates a Redis connection to the given URI",
                .signatures = {doc_signature(
                    {param("uri", "VARCHAR", "Redis connection URI (e.g., redis://localhost:6379)"),
                     optional_param("username", "VARCHAR", "Optional Redis username for authentication"),
                     optional_param("password", "VARCHAR", "Optional Redis password for authentication"),
                     optional_param("timeout", "DECIMAL", "Optional connection timeout"),
                     optional_param("key_patterns", "ARRAY<VARCHAR>",
                                    "Optional array of allowed key patterns for security")},
                    returns("REDISSOURCE", "Redis source connection for online queries"))},
                .notes = bullets({
                    "Creates a Redis connection for real-time feature serving.",
                    "Suited to low-latency key-value lookups.",
                    "The connection is pooled and reused across requests.",
                    "Redis strings and hashes are supported.",
                    "key_patterns limits the keys that can be read.",
                    "Online only.",
                    "Used with EXTERNAL_REDIS.",
                }),
            }));
    });

    m.add("external_redis_function", [] {
        // The two templates differ only in how the source feature's name is escaped: sql takes the
        // form with doubled quotes, and bigquery replaces it with backslash escapes. The
        // REDISSOURCE input is what SOURCE_REDIS returns, but the rendered call passes the
        // feature's name and not its JSON.
        return Fn("EXTERNAL_REDIS")
            .category(C::SOURCE__MAPPING)
            .positions({"source", "key", "field"})
            .signatures("REDISSOURCE, VARCHAR, [VARCHAR | EMPTY] -> VARCHAR")
            .restrictions({R::ONLINE})
            .operator_form("format_external_redis")
            .sql(external_redis(kSourceName))
            .bigquery(external_redis(kSourceNameBigQuery))
            .doc(FunctionDoc::create({
                .description = "Returns the value of the given key and field (optionally) from the given Redis source",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("source", "REDISSOURCE", "REDISSOURCE connection from SOURCE_REDIS"),
                     param("key", "VARCHAR", "Redis key to fetch"),
                     optional_param("field", "VARCHAR", "Optional field name for Redis Hash lookups")},
                    returns("VARCHAR", "Value from Redis key or hash field"))},
                .notes = bullets({
                    "Given a key alone, reads the Redis string stored under it.",
                    "Given a key and a field, reads that field of the Redis hash stored under the key.",
                    "The result is text.",
                    "Parse or cast it as needed.",
                    "The source's connection settings are those stored with the source feature.",
                    "Online only.",
                    "Complements EXTERNAL_VIEW for key-value lookups.",
                }),
            }));
    });

    m.add("source_http_function", [] {
        // Apart from uri, the positions carry the same names, in the same order, as those
        // EXTERNAL_HTTP takes after its source, so a request part can be set here as a default or
        // there for one call. Headers, query_params and body are ROW values, while timeout may be
        // a number or a text.
        return source_entry("SOURCE_HTTP", {"uri", "method", "path", "headers", "query_params", "body", "timeout"})
            .category(C::SOURCE__CONNECTION)
            .signatures("VARCHAR, [VARCHAR | EMPTY], [VARCHAR | EMPTY], [ROW | EMPTY], [ROW | EMPTY], [ROW | EMPTY], "
                        "[DECIMAL | VARCHAR | EMPTY] -> HTTPSOURCE")
            .restrictions({R::ONLINE})
            .operator_form_factory("format_source_with_properties",
                                   {Value("SOURCE_HTTP"), Value("uri"),
                                    Value::list({Value("method"), Value("path"), Value("headers"),
                                                 Value("query_params"), Value("body"), Value("timeout")})})
            .doc(FunctionDoc::create({
                .description = "Creates a HTTP connection to the given URI",
                .signatures = {doc_signature(
                    {param("uri", "VARCHAR", "Base URI for HTTP requests (e.g., https://api.example.com/v1)"),
                     optional_param("method", "VARCHAR", "Optional HTTP method (GET, POST, etc.)"),
                     optional_param("path", "VARCHAR", "Optional URL path to append to base URI"),
                     optional_param("headers", "ROW", "Optional ROW of HTTP headers"),
                     optional_param("query_params", "ROW", "Optional ROW of query string parameters"),
                     optional_param("body", "ROW", "Optional ROW for request body (JSON)"),
                     optional_param("timeout", "DECIMAL", "Optional request timeout")},
                    returns("HTTPSOURCE", "HTTP source connection for online API calls"))},
                .notes = bullets({
                    "Creates an HTTP connection for real-time API feature enrichment.",
                    "Gives full control over the request: method, path, headers, query parameters, body.",
                    "The connection settings are reused across requests.",
                    "Online only.",
                    "Used with EXTERNAL_HTTP, which makes the actual calls.",
                    "Supports the methods GET, POST, PUT, DELETE and PATCH.",
                    "JSON responses are parsed as feature values.",
                }),
            }));
    });

    m.add("external_http_function", [] {
        // Sets no restriction of its own, unlike the other mappings: its HTTPSOURCE input comes
        // from SOURCE_HTTP, which is restricted to ONLINE. DuckDB needs its own text for the
        // struct literal and BigQuery for the escaping of the source name, so a change to the call
        // belongs in external_http, where it reaches all three.
        return Fn("EXTERNAL_HTTP")
            .category(C::SOURCE__MAPPING)
            .positions({"source", "method", "path", "headers", "query_params", "body", "timeout"})
            .signatures("HTTPSOURCE, [VARCHAR | EMPTY], [VARCHAR | EMPTY], [ROW | EMPTY], [ROW | EMPTY], "
                        "[ROW | EMPTY], [DECIMAL | VARCHAR | EMPTY] -> JSON")
            .operator_form("format_external_http")
            .sql(external_http(kSourceName, false))
            .duckdb(external_http(kSourceName, true))
            .bigquery(external_http(kSourceNameBigQuery, false))
            .doc(FunctionDoc::create({
                .description = "Returns the JSON response from a HTTP call",
                .display_order = 300,
                .signatures = {doc_signature(
                    {param("source", "HTTPSOURCE", "HTTPSOURCE connection from SOURCE_HTTP"),
                     optional_param("method", "VARCHAR", "Optional HTTP method override"),
                     optional_param("path", "VARCHAR", "Optional path override or extension"),
                     optional_param("headers", "ROW", "Optional headers override or extension"),
                     optional_param("query_params", "ROW", "Optional query parameters override or extension"),
                     optional_param("body", "ROW", "Optional request body override"),
                     optional_param("timeout", "DECIMAL", "Optional timeout override")},
                    returns("JSON", "Parsed JSON response from HTTP API"))},
                .notes = bullets({
                    "Makes the HTTP call and returns the JSON response, ready for field extraction.",
                    "Every parameter can override the defaults of SOURCE_HTTP.",
                    "So requests can vary per query.",
                    "Retries and error responses are handled by the executing engine.",
                    "Online only, through its source.",
                    "Common uses: fraud detection APIs, machine-learning model APIs.",
                    "Common uses: enrichment APIs.",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
