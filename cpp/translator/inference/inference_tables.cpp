/*
 * Answers, from fixed tables, what type inference asks about a function name, a data type or a
 * type family, and narrows the handler chain to the handlers worth asking for one function. Each
 * table is a static inside its function, built at the first call, so one table can be built from
 * another without depending on start-up order. The by-name helpers scan these short tables in
 * order and answer with an empty view, null or false when nothing matches. The handler chain goes
 * one step further: inference_handlers_for turns it once into a hash map of handler pointers.
 * Views and pointers handed out here borrow from the statics, whose entries must therefore never
 * move.
 */
#include "translator/inference/inference_tables.hpp"

#include <algorithm>

#include "translator/inference/handlers/handlers.hpp"

namespace velmora::inference {

namespace {

using T = DataTypeEnum;

// The first row with an equal key wins. The view returned points into the table's own text, so the
// table passed in must outlive it; a temporary would leave the view dangling.
template <class Table>
std::string_view lookup(const Table& table, std::string_view key) {
    // Bound by reference because the value is returned as a view: a copied row would die with its
    // loop pass and take the text along.
    for (const auto& [k, v] : table)
        if (k == key) return v;
    return {};
}

bool listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// A row added here also reaches the dispatch, since the chain takes the source handler's list from
// this table.
const std::vector<SourceFunction>& source_functions_list() {
    static const std::vector<SourceFunction> table{
        {"EXTERNAL_SQL_QUERY", scalar_type("SQLSOURCE")},
        {"EXTERNAL_VIEW_QUERY", scalar_type("VIEWSOURCE")},
        {"SOURCE_HTTP", scalar_type("HTTPSOURCE")},
        {"SOURCE_REDIS", scalar_type("REDISSOURCE")},
    };
    return table;
}

// Null means the name is no source function, so callers test before reading the type.
const SourceFunction* find_source_function(std::string_view function) {
    for (const auto& s : source_functions_list())
        if (s.name == function) return &s;
    return nullptr;
}

bool is_operator_stylistic_form(StylisticFormEnum form) {
    return form == StylisticFormEnum::OPERATOR || form == StylisticFormEnum::KEYWORD ||
           form == StylisticFormEnum::SPECIAL;
}

// The text is a signature fragment: the first argument's type, then the type that repeats, marked
// by the dots. Each function here also has a row in variadic_param_names, but not the reverse:
// GREATEST_FN yields "exprs" there and an empty view here.
const std::vector<std::pair<std::string, std::string>>& variadic_expected_types_table() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"CONCAT_FN", "VARCHAR, VARCHAR..."}, {"CONCAT_WS_FN", "VARCHAR, VARCHAR..."},
        {"ALL_FN", "BOOLEAN, BOOLEAN..."},    {"ANY_FN", "BOOLEAN, BOOLEAN..."},
        {"NONE_FN", "BOOLEAN, BOOLEAN..."},
    };
    return table;
}

const std::vector<std::pair<std::string, std::string>>& variadic_param_names() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"ARRAY_CONCAT_FN", "list_of_exprs"}, {"ALL_FN", "array"},   {"ANY_FN", "array"},
        {"NONE_FN", "array"},                 {"GREATEST_FN", "exprs"}, {"LEAST_FN", "exprs"},
        {"COALESCE_FN", "values"},            {"CONCAT_FN", "exprs"}, {"CONCAT_WS_FN", "exprs"},
    };
    return table;
}

std::string_view variadic_param_name(std::string_view function) { return lookup(variadic_param_names(), function); }

std::string_view variadic_expected_types(std::string_view function) {
    return lookup(variadic_expected_types_table(), function);
}

// No name stands both here and in annotation_passthrough_functions, so at most one of the two
// predicates holds for a function.
const std::vector<std::string>& annotation_exempt_functions() {
    static const std::vector<std::string> names{
        "ROW_CONSTRUCTOR", "BIND_VALUES", "BIND_SQL", "BIND_SQL_OR",    "BIND_COLUMNS",        "VARIANT",
        "EXTEND",          "CARRY",       "AGGREGATE", "ARRAY_MERGE_FN", "ARRAY_MERGE_JOIN_FN", "EXTERNAL_COLUMNS",
    };
    return names;
}

const std::vector<std::string>& annotation_passthrough_functions() {
    static const std::vector<std::string> names{
        "CAST",  "CAST_PG",   "TRY_CAST",               "UNSAFE_CAST",  "TYPEOF", "ARRAY_AGG",   "ALIAS",
        "ARRAY_SUM", "POTENTIAL_MACRO_OR_UDF", "JSON_PARSE_AS", "REPEAT", "RELATED", "PARENTHESIZED",
    };
    return names;
}

bool is_annotation_exempt(std::string_view function) { return listed(annotation_exempt_functions(), function); }
bool is_annotation_passthrough(std::string_view function) {
    return listed(annotation_passthrough_functions(), function);
}

// Pairs read source first, then target, and direction counts: VARCHAR to BITSTRING and its reverse
// are two rows. No type is paired with itself, so is_cast_valid_pair(VARCHAR, VARCHAR) is false
// and a caller must settle equal types on its own.
const std::vector<std::pair<DataTypeEnum, DataTypeEnum>>& cast_valid_pairs() {
    static const std::vector<std::pair<DataTypeEnum, DataTypeEnum>> pairs{
        {T::BIGINT, T::DOUBLE},     {T::BIGINT, T::VARCHAR},    {T::DECIMAL, T::BIGINT},
        {T::DECIMAL, T::DOUBLE},    {T::DECIMAL, T::VARCHAR},   {T::DOUBLE, T::BIGINT},
        {T::DOUBLE, T::DECIMAL},    {T::VARCHAR, T::BIGINT},    {T::VARCHAR, T::DECIMAL},
        {T::VARCHAR, T::DOUBLE},    {T::VARCHAR, T::DATE},      {T::VARCHAR, T::TIMESTAMP},
        {T::DATE, T::TIMESTAMP},    {T::TIMESTAMP, T::DATE},    {T::DATE, T::VARCHAR},
        {T::TIMESTAMP, T::VARCHAR}, {T::VARCHAR, T::BITSTRING}, {T::BITSTRING, T::VARCHAR},
    };
    return pairs;
}

bool is_cast_valid_pair(DataTypeEnum source, DataTypeEnum target) {
    const auto& pairs = cast_valid_pairs();
    return std::find(pairs.begin(), pairs.end(), std::make_pair(source, target)) != pairs.end();
}

const std::vector<std::pair<std::string, std::string>>& generic_family_to_subset() {
    static const std::vector<std::pair<std::string, std::string>> table{
        {"numeric", "numeric"}, {"comparable", "partial_ordering"}, {"any", "all_scalars"}};
    return table;
}

std::string_view generic_family_subset(std::string_view family) { return lookup(generic_family_to_subset(), family); }

namespace {

// The functions the source handler answers for: those of its table.
std::vector<std::string_view> source_function_names() {
    // The views own no text; they stay good because the source table is a static that lives as
    // long as the chain built from them.
    std::vector<std::string_view> names;
    for (const SourceFunction& s : source_functions_list()) names.push_back(s.name);
    return names;
}

}  // namespace

// The order of the rows is the order in which inference_handlers_for returns them. A function
// missing from its handler's list never reaches that handler, so a new test in a handler needs its
// name added here too. A row without a list is offered every function.
const std::vector<InferenceHandler>& inference_handlers() {
    // Each list names every function its handler tests for (the handler's
    // own tests decide; the list only spares the others the call).
    static const std::vector<InferenceHandler> chain{
        {"_infer_source_functions", infer_source_functions, source_function_names()},
        {"_infer_external_sql_view", infer_external_sql_view, {"EXTERNAL_SQL", "EXTERNAL_VIEW"}},
        {"_infer_external_columns", infer_external_columns, {"EXTERNAL_COLUMNS"}},
        {"_infer_source_jdbc", infer_source_jdbc, {"SOURCE_JDBC"}},
        {"_infer_external_http", infer_external_http, {"EXTERNAL_HTTP"}},
        {"_infer_external_extract_input", infer_external_extract_input,
         {"EXTERNAL_VIEW_EXTRACT", "EXTERNAL_SQL_EXTRACT", "INPUT", "INPUT_TRANSFORM_L", "EXTRACT_FROM_TABLE"}},
        {"_infer_eval_const", infer_eval_const, {"EVAL_CONST"}},
        {"_infer_simple_functions", infer_simple_functions,
         {"PARENTHESIZED", "EMPTY", "NULL", "JSON_PARSE_AS", "CONSTANT", "VALUE", "BIND_VALUE", "ALIAS",
          "ALIAS_ONLINE", "ALIAS_OFFLINE", "SEQUENCE", "IS_DOWNSTREAM_OF", "IS_UPSTREAM_OF", "PREPARED_STATEMENT",
          "MACRO", "UDF", "VARIANT", "SQLTYPEOF", "TYPEOF", "DIVIDE", "TRY_DIVIDE", "EXTERNAL_REDIS"}},
        {"_infer_case_when", infer_case_when, {"CASE_WHEN", "CASE_WHEN_VALUE"}},
        {"_infer_if", infer_if, {"IF"}},
        {"_infer_cast", infer_cast, {"CAST", "CAST_PG", "TRY_CAST", "UNSAFE_CAST"}},
        {"_infer_comparison", infer_comparison,
         {"EQUALS", "NOT_EQUALS", "GREATER_THAN", "GREATER_THAN_OR_EQUALS", "LESS_THAN", "LESS_THAN_OR_EQUALS",
          "BETWEEN", "NOT_BETWEEN", "IS_NULL", "IS_NOT_NULL", "NOT_DISPLAYS_AS", "DISPLAYS_AS", "LEAST_FN",
          "GREATEST_FN"}},
        {"_infer_index_functions", infer_index_functions,
         {"INDEX_UNIQUE", "INDEX_MULTI", "ELEMENT_AT_KEY", "ELEMENTS_AT_KEY", "ELEMENT_AT_POS", "ELEMENTS_AT_POS",
          "SLICE", "SLICE_END"}},
        {"_infer_unwrap_flatten", infer_unwrap_flatten, {"UNWRAP_ONE", "UNWRAP", "FLATTEN_FN", "UNNEST"}},
        {"_infer_merge_functions", infer_merge_functions, {"MERGE_FN", "ARRAY_MERGE_FN", "ARRAY_MERGE_JOIN_FN"}},
        {"_infer_carry", infer_carry, {"CARRY"}},
        {"_infer_scd", infer_scd, {"SCD_AT_TIME", "ACCUMULATION_AT_TIME"}},
        {"_infer_extract", infer_extract, {"EXTRACT"}},
        {"_infer_extend", infer_extend, {"EXTEND"}},
        {"_infer_potential_macro_or_udf", infer_potential_macro_or_udf, {"POTENTIAL_MACRO_OR_UDF"}},
        {"_infer_transforms", infer_transforms, {"TRANSFORM_L", "TRANSFORM_A", "TRANSFORM_C", "TRANSFORM_U"}},
        // Aggregates and windows are told by the registry.
        {"_infer_aggregate_and_window", infer_aggregate_and_window},
        {"_infer_related", infer_related, {"RELATED"}},
        {"_infer_external_with_bindings", infer_external_with_bindings, {"EXTERNAL_WITH_BINDINGS"}},
        {"_infer_constructors", infer_constructors, {"ROW_CONSTRUCTOR", "ARRAY_CONSTRUCTOR"}},
        {"_infer_zip", infer_zip, {"ZIP_FN"}},
        {"_infer_array_misc", infer_array_misc, {"ARRAY_CONCAT_FN", "ARRAY_HISTOGRAM"}},
        {"_infer_to_base", infer_to_base, {"TO_BASE"}},
        {"_infer_bind", infer_bind, {"BIND_SQL", "BIND_SQL_OR", "BIND_VALUES", "BIND_COLUMNS"}},
        {"_infer_arithmetic", infer_arithmetic,
         {"ADD", "SUBTRACT", "MULTIPLY", "DIVIDE_TYPE", "TRY_DIVIDE_TYPE", "MODULO"}},
    };
    return chain;
}

// The result keeps chain order. CONCAT_FN, which no list names, gets only the aggregate and window
// handler; CAST gets infer_cast and then that one; ADD gets that one and then infer_arithmetic.
const std::vector<const InferenceHandler*>& inference_handlers_for(std::string_view function) {
    // Every call of a request is offered to the chain: the handlers that
    // would decline it by its name alone are left out once, here, instead
    // of each being asked for each call.
    struct Dispatch {
        std::vector<const InferenceHandler*> unlisted;  // for a function no list names
        std::unordered_map<std::string_view, std::vector<const InferenceHandler*>> listed;
    };
    // Built once, under the language's guard for local statics, and only read afterwards, so the
    // references returned stay valid and unchanged.
    static const Dispatch dispatch = [] {
        Dispatch d;
        // Held by reference: the map keeps the addresses of these very elements, and a copy would
        // be gone when the lambda returns.
        const std::vector<InferenceHandler>& chain = inference_handlers();
        // Every listed name gets its empty entry before any handler is placed. Otherwise a handler
        // without a list would miss the names that only later rows bring in: ADD would lose the
        // aggregate and window handler, which stands before infer_arithmetic.
        for (const InferenceHandler& h : chain)
            for (std::string_view f : h.functions) d.listed.try_emplace(f);
        for (const InferenceHandler& h : chain) {
            if (h.functions.empty()) {
                d.unlisted.push_back(&h);
                // Appending at this point of the walk puts the handler after the earlier rows'
                // handlers and before the later ones in each name's list. The map's own iteration
                // order does not matter, as each list grows by one.
                for (auto& [f, handlers] : d.listed) handlers.push_back(&h);
                continue;
            }
            for (std::string_view f : h.functions) {
                std::vector<const InferenceHandler*>& handlers = d.listed[f];
                // A name repeated within one row would add its handler twice; rows are taken one
                // at a time, so a repeat finds that handler at the back. The empty test comes
                // first because back() on an empty vector is undefined.
                if (handlers.empty() || handlers.back() != &h) handlers.push_back(&h);
            }
        }
        return d;
    }();
    const auto at = dispatch.listed.find(function);
    // Both branches are const vectors inside the static, so the choice yields a reference and
    // copies nothing.
    return at == dispatch.listed.end() ? dispatch.unlisted : at->second;
}

}  // namespace velmora::inference
