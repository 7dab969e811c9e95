// sql.json: JSON_PARSE, JSON_FORMAT, JSON_EXTRACT, JSON_EXTRACT_SCALAR and
// JSON_PARSE_AS.
//
// DataFusion has no JSON type: there JSON_PARSE and JSON_FORMAT write their
// argument unchanged, and json_extract, json_extract_scalar and
// JSON_PARSE_AS are functions that the DataFusion engine running the query
// must provide.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using T = DataTypeEnum;

// Gives the expected outcome of an example as a tuple of the value and its type. The value is
// passed as text even for numbers, so BIGINT 42 goes in as "42" with T::BIGINT. An example whose
// tuple needs a third element, as the DOUBLE case of JSON_PARSE_AS does, has to build the tuple
// itself.
Value result(const char* value, T type) { return Value::tuple({Value(value), enum_value(type)}); }

// An example whose result, written in Olvex, is the call itself.
Value same(const std::string& call, const char* value, T type, const char* note) {
    // The call is passed twice, as the input and as the text expected back. That suits a call
    // which is its own result in Olvex; one whose result is written differently, such as
    // JSON_PARSE_AS('42', TYPE 'BIGINT') giving 42, goes to catalogue::example directly with two
    // texts.
    return catalogue::example(call, call, result(value, type), note);
}

// Builds a document with exactly one signature. The order argument is independent of where an
// entry stands in the code: the entries are declared alphabetically, while the values run
// JSON_PARSE 100, JSON_PARSE_AS 200, JSON_EXTRACT 300, JSON_EXTRACT_SCALAR 400, JSON_FORMAT 500.
// The steps of 100 let a new function go between two others without renumbering.
FunctionDocPtr json_doc(const char* description, int64_t order, std::vector<DocParamPtr> params, DocReturnPtr out,
                        std::string notes) {
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // field added here has to be put in that order, and fields left out keep their defaults. The
    // by-value arguments are moved from and must not be read after this call.
    return FunctionDoc::create({.description = description,
                                .display_order = order,
                                .signatures = {doc_signature(std::move(params), std::move(out))},
                                .notes = std::move(notes)});
}

// Starts an entry with the parts the JSON functions share; the caller chains templates, typing,
// documentation and examples onto it. The names in positions are the ones the templates look up
// with p('...'), so renaming one means changing both. Their order is the argument order: for
// JSON_EXTRACT, expr comes first and json_path second.
Fn json_entry(std::string name, std::initializer_list<std::string> positions) {
    // The setters run on a temporary that is destroyed at the end of this statement, so the entry
    // has to be returned by value; a returned reference would dangle. Where the last setter yields
    // an lvalue reference, std::move lets the result be moved instead of copied.
    return std::move(Fn(std::move(name)).category(FunctionCategoryEnum::JSON).positions(positions));
}

// Fixes both the name expr and the type JSON, so it fits only functions that take a value already
// parsed. JSON_PARSE and JSON_PARSE_AS take VARCHAR text under the same name and therefore call
// param directly.
DocParamPtr json_param(const char* description) { return param("expr", "JSON", description); }

}  // namespace

// The builders handed to add capture nothing, neither m nor a local, so they stay valid whenever
// they are run, even after this function has returned. A builder that needs outside data should
// capture it by value to keep that property.
void declare_sql_json(CatalogueModule& m) {
    // The result stays JSON, which shows in the expected texts: '$.name' gives "Alice" with its
    // quotes, and '$.users[0]' gives {"name":"Bob"} without the space after the colon that the
    // input had. An expected value for a new example therefore can't simply be cut out of the
    // input document.
    m.add("json_extract_function", [] {
        return json_entry("JSON_EXTRACT", {"expr", "json_path"})
            .sql("JSON_EXTRACT({{ jexpr(p('expr')) }}, {{ jexpr(p('json_path')) }})")
            .datafusion("json_extract({{ jexpr(p('expr')) }}, {{ jexpr(p('json_path')) }})")
            .inference(InferenceModeEnum::STATIC)
            .signatures("JSON -> JSON")
            .doc(json_doc("Returns the value of the given JSON path in the given JSON expression.", 300,
                          {json_param("The JSON expression to extract from"),
                           param("json_path", "VARCHAR", "The JSON path to extract (e.g., '$.field.subfield')")},
                          returns("JSON", "The JSON value at the specified path"),
                          bullets({"Extracts values from JSON documents using JSONPath syntax",
                                   "Supports nested field access with dot notation ($.field.subfield)",
                                   "Supports array indexing ($.array[0])",
                                   "Returns JSON type, preserving structure (objects, arrays, etc.)",
                                   "Returns NULL if the path doesn't exist", "Use JSON_EXTRACT_SCALAR for string values",
                                   "JSONPath starts with $ representing the root"})))
            .examples({same(R"(JSON_EXTRACT(JSON_PARSE('{"name": "Alice", "age": 30}'), '$.name'))", R"("Alice")",
                            T::JSON, "Extract field from JSON object"),
                       same(R"(JSON_EXTRACT(JSON_PARSE('{"users": [{"name": "Bob"}, {"name": "Charlie"}]}'), '$.users[0]'))",
                            R"({"name":"Bob"})", T::JSON, "Extract array element"),
                       same(R"(JSON_EXTRACT(JSON_PARSE('{"data": {"value": 42}}'), '$.data.value'))", "42", T::JSON,
                            "Extract nested field")});
    });
    // Uses the same arguments as JSON_EXTRACT but yields plain text: on the same document '$.name'
    // gives Alice without quotes, and '$.age' gives the text 30 typed VARCHAR, not a number.
    m.add("json_extract_scalar_function", [] {
        // DuckDB needs its own template because its JSON_EXTRACT returns JSON, quotes included,
        // while JSON_EXTRACT_STRING returns the unquoted text this entry promises.
        return json_entry("JSON_EXTRACT_SCALAR", {"expr", "json_path"})
            .sql("JSON_EXTRACT_SCALAR({{ jexpr(p('expr')) }}, {{ jexpr(p('json_path')) }})")
            .duckdb("JSON_EXTRACT_STRING({{ jexpr(p('expr')) }}, {{ jexpr(p('json_path')) }})")
            .datafusion("json_extract_scalar({{ jexpr(p('expr')) }}, {{ jexpr(p('json_path')) }})")
            .inference(InferenceModeEnum::STATIC)
            .signatures("JSON -> VARCHAR")
            .doc(json_doc("Returns the scalar value of the given JSON path in the given JSON expression.", 400,
                          {json_param("The JSON expression to extract from"),
                           param("json_path", "VARCHAR", "The JSON path to extract (e.g., '$.field')")},
                          returns("VARCHAR", "The scalar value as VARCHAR at the specified path"),
                          bullets({"Extracts scalar values from JSON as strings",
                                   "Converts JSON primitives (strings, numbers, booleans) to VARCHAR",
                                   "Supports nested field access with dot notation",
                                   "Supports array indexing ($.array[0])", "Returns NULL if the path doesn't exist",
                                   "Returns NULL if the value is not a scalar (object or array)",
                                   "Use JSON_EXTRACT to preserve JSON structure",
                                   "JSONPath starts with $ representing the root"})))
            .examples({same(R"(JSON_EXTRACT_SCALAR(JSON_PARSE('{"name": "Alice", "age": 30}'), '$.name'))", "Alice",
                            T::VARCHAR, "Extract string value"),
                       same(R"(JSON_EXTRACT_SCALAR(JSON_PARSE('{"name": "Alice", "age": 30}'), '$.age'))", "30",
                            T::VARCHAR, "Extract number as string"),
                       same(R"(JSON_EXTRACT_SCALAR(JSON_PARSE('{"active": true}'), '$.active'))", "true", T::VARCHAR,
                            "Extract boolean as string")});
    });
    // The reverse of JSON_PARSE, which the examples check by nesting the two calls. The result is
    // JSON text, not the bare value: the JSON string "hello" keeps its quotes here, whereas
    // JSON_EXTRACT_SCALAR would drop them.
    m.add("json_format_function", [] {
        // There is no general template, since the databases spell this differently; each of the
        // four has its own line. On DataFusion JSON_FORMAT(JSON_PARSE(x)) comes down to x itself.
        return json_entry("JSON_FORMAT", {"expr"})
            .duckdb("{{ jexpr(p('expr')) }}::VARCHAR")
            .trino("JSON_FORMAT({{ jexpr(p('expr')) }})")
            .bigquery("TO_JSON_STRING({{ jexpr(p('expr')) }})")
            .datafusion("{{ jexpr(p('expr')) }}")
            .inference(InferenceModeEnum::STATIC)
            .signatures("JSON -> VARCHAR")
            .doc(json_doc("Returns the given JSON expression as a string.", 500,
                          {json_param("The JSON expression to convert to string")},
                          returns("VARCHAR", "A VARCHAR representation of the JSON value"),
                          bullets({"Converts JSON values to their string representation",
                                   "Preserves JSON structure in the string output",
                                   "Objects are formatted as JSON object strings",
                                   "Arrays are formatted as JSON array strings",
                                   "Primitives are converted to their string representation",
                                   "Useful for storing or transmitting JSON as text", "Inverse of JSON_PARSE",
                                   "Output is valid JSON format"})))
            .examples({same(R"(JSON_FORMAT(JSON_PARSE('{"name": "Alice", "age": 30}')))",
                            R"({"name": "Alice", "age": 30})", T::VARCHAR, "Convert JSON object to string"),
                       same("JSON_FORMAT(JSON_PARSE('[1, 2, 3]'))", "[1, 2, 3]", T::VARCHAR,
                            "Convert JSON array to string"),
                       same(R"(JSON_FORMAT(JSON_PARSE('"hello"')))", R"("hello")", T::VARCHAR,
                            "Convert JSON string to string")});
    });
    // Turns text into JSON so that the other functions can take it; their signatures start from
    // JSON, which is why their examples wrap the literal in this call.
    m.add("json_parse_function", [] {
        // In DuckDB a cast to JSON does the parsing and keeps the text as written, so the expected
        // value still has the spaces of the input: {"name": "Alice", "age": 30}.
        return json_entry("JSON_PARSE", {"expr"})
            .duckdb("{{ jexpr(p('expr')) }}::JSON")
            .trino("JSON_PARSE({{ jexpr(p('expr')) }})")
            .bigquery("PARSE_JSON({{ jexpr(p('expr')) }})")
            .datafusion("{{ jexpr(p('expr')) }}")
            .inference(InferenceModeEnum::STATIC)
            .signatures("VARCHAR -> JSON")
            .doc(json_doc("Returns the given string as a JSON expression.", 100,
                          {param("expr", "VARCHAR", "The JSON string to parse")},
                          returns("JSON", "A JSON value parsed from the string"),
                          bullets({"Parses JSON string into JSON type", "Accepts valid JSON format strings",
                                   "Supports objects, arrays, and primitives",
                                   "Returns NULL if the string is not valid JSON", "Inverse of JSON_FORMAT",
                                   "Useful for converting stored JSON strings to queryable JSON",
                                   "Validates JSON syntax during parsing",
                                   "Use JSON_EXTRACT after parsing to access nested values"})))
            .examples({same(R"(JSON_PARSE('{"name": "Alice", "age": 30}'))", R"({"name": "Alice", "age": 30})",
                            T::JSON, "Parse JSON object string"),
                       same("JSON_PARSE('[1, 2, 3, 4, 5]')", "[1, 2, 3, 4, 5]", T::JSON, "Parse JSON array string"),
                       same("JSON_PARSE('42')", "42", T::JSON, "Parse JSON number")});
    });
    // The result type is whatever the TYPE argument names, which a fixed signature can't express.
    // The entry therefore sets no signatures and uses DYNAMIC inference, unlike the STATIC entries
    // above.
    m.add("json_parse_as_function", [] {
        // The type reaches the SQL through identifier, not through p('as_type'): as bare SQL after
        // AS in three databases, and as a quoted string argument for DataFusion. DuckDB first
        // extracts '$', the whole document, as a string and casts that. The step removes JSON
        // quotes, so '"hello"' becomes hello before the cast to VARCHAR; casting the JSON value
        // itself would leave them in.
        return json_entry("JSON_PARSE_AS", {"expr", "as_type"})
            .duckdb("CAST(JSON_EXTRACT_STRING(JSON({{ jexpr(p('expr')) }}), '$') AS {{ gt(identifier) }})")
            .trino("CAST(JSON_PARSE({{ jexpr(p('expr')) }}) AS {{ gt(identifier) }})")
            .bigquery("CAST(PARSE_JSON({{ jexpr(p('expr')) }}) AS {{ gt(identifier) }})")
            .datafusion("JSON_PARSE_AS({{ jexpr(p('expr')) }}, '{{ gta(identifier) }}')")
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(json_doc("Returns the value of a JSON expression represented as a string in the given type.", 200,
                          {param("expr", "VARCHAR", "The JSON string to parse"),
                           param("as_type", "TYPE", "The target data type to cast the parsed value to")},
                          returns("T", "The parsed JSON value cast to the specified type"),
                          bullets({"Parses JSON string and casts to a specific type in one operation",
                                   "Combines JSON_PARSE and CAST functionality",
                                   "Useful for extracting typed values from JSON strings",
                                   "Supports casting to numeric types (BIGINT, DOUBLE, DECIMAL)",
                                   "Supports casting to VARCHAR and other SQL types",
                                   "Returns NULL if parsing fails or cast is not possible",
                                   "More efficient than separate parse and cast operations",
                                   "Type must be a valid SQL data type"})))
            .examples({
                catalogue::example("JSON_PARSE_AS('42', TYPE 'BIGINT')", "42", result("42", T::BIGINT),
                                   "Parse and cast to BIGINT"),
                catalogue::example("JSON_PARSE_AS('3.14', TYPE 'DOUBLE')", "3.14e0",
                                   Value::tuple({Value("3.14"), enum_value(T::DOUBLE), Value(int64_t{5})}),
                                   "Parse and cast to DOUBLE"),
                catalogue::example(R"(JSON_PARSE_AS('"hello"', TYPE 'VARCHAR'))", "'hello'",
                                   result("hello", T::VARCHAR), "Parse and cast to VARCHAR"),
                catalogue::example("JSON_PARSE_AS('[1, 2, 3]', TYPE 'ARRAY(BIGINT)')", "ARRAY[1, 2, 3]",
                                   result("[1, 2, 3]", T::ARRAYBIGINT), "Parse and cast to ARRAY of BIGINT"),
                catalogue::example(R"(JSON_PARSE_AS('{"name": "Alice", "age": 30}', TYPE 'ROW(name VARCHAR, age BIGINT)'))",
                                   "ROW('Alice' as name, 30 as age)", result("{name: Alice, age: 30}", T::ROW),
                                   "Parse and cast to ROW"),
                catalogue::example(
                    R"(JSON_PARSE_AS('[{"name": "Alice", "age": 30}, {"name": "Bob", "age": 20}]', TYPE 'ARRAY(ROW(name VARCHAR, age BIGINT))'))",
                    "ARRAY[ROW('Alice', 30), ROW('Bob', 20)]::ARRAY(ROW(name VARCHAR, age BIGINT))",
                    result("[{name: Alice, age: 30}, {name: Bob, age: 20}]", T::ARRAYROW),
                    "Parse and cast to ARRAY of ROWS"),
            });
    });
}

}  // namespace velmora::catalogue
