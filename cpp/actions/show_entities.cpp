/*
 * Answers SHOW statements over features, library functions, documentation and JDBC metadata. Each
 * action is dispatched on its entity text, after its WHERE, LIKE and listed names have been turned
 * into filters. Except for JDBC, a branch stores the joined filters as the action's "where", has
 * the listing query generated from the action's data, obtains the result rows and passes both to
 * one writer; "where" must therefore be set before the query is generated. The JDBC branch uses no
 * filters and no listing query: it asks a host module for rows and writes its outputs itself.
 */
#include "actions/show_entities.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "actions/action_seams.hpp"
#include "actions/action_support.hpp"
#include "actions/docs_content.hpp"
#include "actions/host_calls.hpp"
#include "actions/show_docs.hpp"
#include "actions/show_features.hpp"
#include "actions/show_library.hpp"
#include "actions/static_data.hpp"
#include "shared/credentials.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "shared/string_utils.hpp"

namespace velmora {
namespace {

// An entity that is not text is reported as None, whatever its type.
[[noreturn]] void refuse_unknown_entity(const Value& entity) {
    throw UserException("UNKNOWN-ENTITY",
                        "Unknown entity: entity=" + (entity.is_str() ? py_repr_string(entity.as_str()) : std::string("None")));
}

// The match is exact, letter case included: "features" is not "FEATURES".
bool is_one_of(const std::string& entity, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (entity == word) return true;
    return false;
}

// No separator at either end; no parts give the empty text.
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

// The WHERE condition as written, the LIKE pattern and the listed names,
// each value a text literal of the language.
std::vector<std::string> statement_filters(const AntlrAction& action) {
    // The order is fixed: condition, pattern, names. An entry that is None adds nothing, one of
    // the wrong type throws, and a statement with none of the three gives an empty list.
    std::vector<std::string> filters;
    const Value where = action.get(Value("where"));
    if (!where.is_none()) {
        if (!where.is_str()) throw TypeError("where must be a str, not " + where.type_name());
        filters.push_back(where.as_str());
    }
    const Value pattern = action.get(Value("pattern"));
    if (!pattern.is_none()) {
        if (!pattern.is_str()) throw TypeError("pattern must be a str, not " + pattern.type_name());
        filters.push_back("NAME LIKE " + olvex_text_literal(pattern.as_str()));
    }
    const Value names = action.get(Value("names"));
    if (!names.is_none()) {
        if (!names.is_sequence()) throw TypeError("names must be a list, not " + names.type_name());
        std::vector<std::string> equalities;
        for (const Value& name : names.items()) {
            if (!name.is_str()) throw TypeError("every listed name must be a str, not " + name.type_name());
            equalities.push_back("NAME = " + olvex_text_literal(name.as_str()));
        }
        // The parentheses keep the alternatives together once the filters are joined with AND:
        // names a and b become one filter, (NAME = a OR NAME = b), with each name as a literal. An
        // empty list adds no filter, so it does not narrow the listing.
        if (!equalities.empty()) filters.push_back("(" + joined(equalities, " OR ") + ")");
    }
    return filters;
}

bool flag(const AntlrAction& action, const char* key) { return action.get(Value(key)) == Value(true); }

// No level, or an empty text, means 1. An integer is returned unchanged, even out of range,
// because the caller checks the bounds; a bool is refused.
int64_t in_level(const Value& level) {
    if (level.is_none() || (level.is_str() && level.as_str().empty())) return 1;
    if (level.is_int() && !level.is_bool()) return level.as_int();
    const std::string text = level.is_str() ? level.as_str() : std::string();
    // Digits alone are accepted, so "-1", "+2" and " 3" all throw.
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (!level.is_str() || digits == 0 || digits != text.size())
        throw ValueError("invalid literal for int() with base 10: " + (level.is_str() ? py_repr_string(text) : level.type_name()));
    // A level of more digits than any valid one is out of range all the same.
    const size_t first = std::min(text.find_first_not_of('0'), text.size());
    // Leading zeros do not count: "007" has one significant digit and gives 7, and "000" gives 0.
    // "1000" has four and gives 100, just above the caller's limit of 99, so a very long number is
    // refused there instead of overflowing std::stoll.
    return text.size() - first > 3 ? 100 : std::stoll(text);
}

// The rows leave twice, as "entities" and inside the text of "query_sql", which returns them as
// static data. Whatever must stay hidden has to be masked before this call. The listing query that
// produced them goes out under the internal key.
void write_outputs(const Value& rows, const ListingQuery& query, LanguageEnum language) {
    add_output_data("entities", rows);
    add_output_data("query_sql", Value(generate_query_sql_to_return_static_data(
                                     rows, static_columns_from_value(query.query_outputs), language)));
    add_output_data("query_outputs", query.query_outputs);
    add_output_data(kInternalQueryOutput, Value(query.query_sql));
}

// A stored parameter that names a credential (a connection's PASSWORD)
// shows the mask: its value is a secret as a whole, which no rule over
// texts recognises inside the parameters' stored form.
Value masked_parameters(const Value& params) {
    using Json = nlohmann::ordered_json;
    // Only a text holding a JSON object is examined; anything else is returned as it came.
    if (!params.is_str()) return params;
    // With false as the last argument a malformed text yields a discarded value instead of an
    // exception. The ordered type keeps the keys in their stored order when the object is written
    // back.
    Json stored = Json::parse(params.as_str(), nullptr, false);
    if (stored.is_discarded() || !stored.is_object()) return params;
    bool masked = false;
    for (auto& [name, expression] : stored.items()) {
        if (!is_credential_property(name) || !expression.is_object()) continue;
        auto value = expression.find("value");
        // An empty value stays empty, so the listing still tells an unset credential from a masked
        // one.
        if (value == expression.end() || !value->is_string() || value->get<std::string>().empty()) continue;
        *value = kCredentialMask;
        masked = true;
    }
    // With nothing masked the stored text itself is returned, which spares it any change of
    // spacing from being written anew.
    return masked ? Value(stored.dump()) : params;
}

// Definitions stored before their credentials were kept encrypted may still
// hold them in the clear: a listing shows none, in any column.
Value without_credentials(Value rows) {
    // Parameters come first, because their rule goes by property name; the second pass then covers
    // the rows as a whole. An empty answer from it means the rows go out as they stand.
    for (Value& row : rows.items())
        if (row.is_dict())
            if (Value* params = row.as_dict().get_text("PARAMS")) *params = masked_parameters(*params);
    if (std::optional<Value> masked = masked_output(rows, {})) return *masked;
    return rows;
}

// Created fewer than seven days ago, counted in calendar days. The time is
// written as a literal: CURRENT_TIMESTAMP() is a constant of the request's
// text only, and the listing must compare the creation with the time now,
// the start of the difference being the creation.
std::string recent_filter() {
    // Written in UTC. For a feature created on 1 March the day difference is 6 on 7 March, which
    // lists it, and 7 on 8 March, which does not, whatever the hours.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // Fills a local structure, where gmtime would use a buffer shared between threads.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return std::string("DATE_DIFF(CREATED_AT, TIMESTAMP '") + text + "', 'DAY') < 7";
}

// The namespace a FROM or IN text names. A part may be written quoted
// (VL."SALES", "VL.SALES"); the stored names hold no quote, so a filter on
// the text as written matched nothing.
std::string namespace_named(const std::string& text) {
    // Quotes go and all else stays, letter case included: both VL."SALES" and "VL.SALES" become
    // VL.SALES.
    std::string out;
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

// Takes the filters by value because it appends its own. Every refusal of an option or namespace
// comes before the host is asked for rows.
void list_features(AntlrAction& action, std::vector<std::string> filters, LanguageEnum language) {
    // Refused with a code, as every refusal a request can meet is.
    if (flag(action, "option_my")) throw UserException("OPTION-MY-NOT-IMPLEMENTED", "Option MY not implemented yet");
    if (flag(action, "option_recent")) filters.push_back(recent_filter());
    const Value from = action.get(Value("from_"));
    const Value in = action.get(Value("in_"));
    if (!from.is_none() && !in.is_none()) throw UserException("CANNOT-USE-FROM-AND-IN", "Cannot use both FROM and IN");
    if (!from.is_none()) {
        if (!from.is_str()) throw UserException("FROM-NOT-STRING", "FROM must be a string");
        // 99 is the deepest level IN accepts, so FROM filters as IN does at level 99.
        filters.push_back(generate_sql_filter_for_namespaces({namespace_named(from.as_str())}, 99));
    }
    if (!in.is_none()) {
        // Read before the type of IN is checked, so a malformed level is reported first. A level
        // given without IN is not looked at.
        const int64_t level = in_level(action.get(Value("in_level")));
        if (!in.is_str()) throw UserException("IN-NAMESPACE-NOT-STRING", "IN namespace must be a string");
        if (level < 1 || level > 99) throw UserException("IN-LEVEL-OUT-OF-RANGE", "IN level must be between 1 and 99");
        filters.push_back(generate_sql_filter_for_namespaces({namespace_named(in.as_str())}, level));
    }
    // ALL replaces every filter with TRUE, the condition, pattern, names and RECENT included. FROM
    // and IN have been checked by then, so a wrong one is refused even with ALL.
    action.set(Value("where"), Value(flag(action, "option_all") ? std::string("TRUE") : joined(filters, " AND ")));

    const ListingQuery query = generate_sql_for_show_features(action.data());
    // Only the query text is sent; the library and documentation listings send their rows along
    // with it.
    const Value rows = call_host_function(kActionUtilsModule, "query_duckdb", {Value(query.query_sql)});
    if (!rows.is_list()) throw TypeError("the listing's rows must be a list, not " + rows.type_name());
    write_outputs(without_credentials(rows), query, language);
}

// Functions, signatures and tests differ only in the two functions passed here, one giving the
// rows and the other the query over them. The two must agree on the column names.
void list_library(AntlrAction& action, const std::vector<std::string>& filters, Value (*row_builder)(),
                  ListingQuery (*query_builder)(const Value&), LanguageEnum language) {
    action.set(Value("where"), Value(joined(filters, " AND ")));
    // The library's rows are the engine's own list, never a host value.
    const Value rows = row_builder();
    // Generated even when there are no rows, since the writer still needs its output columns.
    const ListingQuery query = query_builder(action.data());
    // Over no rows the listing is empty: there is no table to query.
    Value result = Value::list();
    if (!rows.items().empty())
        result = call_host_function(kActionUtilsModule, "query_dict_with_duckdb", {rows, Value(query.query_sql)});
    if (!result.is_list()) throw TypeError("the listing's rows must be a list, not " + result.type_name());
    write_outputs(result, query, language);
}

// The documentation's rows have a NAME like every other listing: its LIKE
// pattern and listed names narrow it as they narrow the others.
void list_docs(AntlrAction& action, const std::vector<std::string>& filters, LanguageEnum language) {
    // The format the content is converted to, "MD" unless the options name another. The text is
    // taken as written, so "svelte" is not "SVELTE" in the test below.
    std::string target = "MD";
    const Value options = action.get(Value("options"));
    if (options.is_dict()) {
        if (const Value* format = options.as_dict().get_text("LANGUAGE")) {
            if (!format->is_str()) throw TypeError("the LANGUAGE option must be a str, not " + format->type_name());
            target = format->as_str();
        }
    } else if (!options.is_none()) {
        throw TypeError("options must be a dict, not " + options.type_name());
    }
    action.set(Value("where"), Value(joined(filters, " AND ")));
    const Value rows = generate_dict_for_show_docs();
    ListingQuery query = generate_sql_for_show_docs(action.data());
    Value result = Value::list();
    if (!rows.items().empty())
        result = call_host_function(kActionUtilsModule, "query_dict_with_duckdb", {rows, Value(query.query_sql)});
    if (!result.is_list()) throw TypeError("the listing's rows must be a list, not " + result.type_name());
    // Converts the rows the query returned, not the kept ones it read, so each request can choose
    // its own format.
    for (const Value& row : result.items()) convert_content(row, target);
    // The writer takes the columns of "query_sql" from this list, so the extra one must be added
    // before the call.
    if (target == "SVELTE") query.query_outputs.items().push_back(Value::tuple({Value("SVELTE_PATH"), Value("VARCHAR")}));
    write_outputs(result, query, language);
}

// Turns each double underscore into a dot: SALES__EU becomes SALES.EU.
std::string dotted(std::string text) { return replace_all(text, "__", "."); }

// Pairs of name and type. Every column is declared VARCHAR, DATA_TYPE included.
Value jdbc_columns(std::initializer_list<const char*> names) {
    Value out = Value::list();
    for (const char* name : names) out.items().push_back(Value::tuple({Value(name), Value("VARCHAR")}));
    return out;
}

// The condition, pattern and listed names do not narrow these listings; only the project and, for
// tables and columns, the IN text do.
void list_jdbc(const AntlrAction& action, const std::string& entity, LanguageEnum language) {
    const Value identity = get_current_identity_required();
    Value project;
    if (!identity.is_object() || !identity.as_object()->get_attr("project_id", project) || !project.is_str())
        throw TypeError("the identity's project_id must be a str");
    const Value in = action.get(Value("in_"));
    // Catalogs and schemas are listed without IN, and one given with them is ignored.
    const bool searches = entity == "JDBC TABLES" || entity == "JDBC COLUMNS";
    if (searches && !in.is_str())
        throw UserException("JDBC-SEARCHES-WO-IN", "JDBC entities searches must use the IN criteria.");

    const Value lang = enum_value(language);
    Value columns, rows;
    // The module answers a pair, of which the second item holds the rows. Further items are
    // tolerated; fewer than two throw.
    auto second = [](const Value& pair) {
        if (!pair.is_sequence() || pair.items().size() < 2)
            throw TypeError("the JDBC module must answer a pair, not " + pair.type_name());
        return pair.items()[1];
    };
    if (entity == "JDBC CATALOGS") {
        columns = jdbc_columns({"TABLE_CAT"});
        // One fixed row, so catalogs need no call for their rows.
        rows = Value::list({Value::list({Value("vl")})});
    } else if (entity == "JDBC SCHEMAS") {
        columns = jdbc_columns({"TABLE_SCHEM", "TABLE_CATALOG"});
        rows = second(call_host_function(kJdbcModule, "get_schemas", {lang, project}));
    } else if (entity == "JDBC TABLES") {
        columns = jdbc_columns({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE"});
        rows = second(call_host_function(kJdbcModule, "get_tables_by_schema", {lang, project, Value(dotted(in.as_str()))}));
    } else {
        columns = jdbc_columns({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME"});
        const std::string& path = in.as_str();
        // Split at the last dot, before double underscores become dots: VL__SALES.ORDERS gives
        // schema VL.SALES and table ORDERS. A path without a dot is all table, with an empty
        // schema.
        const size_t dot = path.rfind('.');
        const std::string schema = dot == std::string::npos ? "" : path.substr(0, dot);
        const std::string table = dot == std::string::npos ? path : path.substr(dot + 1);
        rows = second(call_host_function(kJdbcModule, "get_columns_by_table",
                                         {lang, project, Value(dotted(schema)), Value(dotted(table))}));
    }
    // None in place of the rows is reported as an unknown entity; an empty list is a valid answer
    // and goes on.
    if (rows.is_none()) refuse_unknown_entity(Value(entity));
    // The dict form serves "query_sql" alone; "entities" receives the rows as the module gave
    // them.
    const Value maps = call_host_function(kJdbcModule, "entities_to_entities_dict", {rows, columns});
    if (!maps.is_list()) throw TypeError("the JDBC rows must become a list, not " + maps.type_name());
    add_output_data("entities", rows);
    add_output_data("query_outputs", columns);
    add_output_data("query_sql",
                    Value(generate_query_sql_to_return_static_data(maps, static_columns_from_value(columns), language)));
}

void show_one(AntlrAction& action, LanguageEnum language) {
    const Value entity_value = action.get(Value("entity"));
    if (!entity_value.is_str()) refuse_unknown_entity(entity_value);
    const std::string& entity = entity_value.as_str();
    // Built before the dispatch, so a filter of the wrong type throws for every entity, even those
    // that use no filters.
    std::vector<std::string> filters = statement_filters(action);
    if (is_one_of(entity, {"FEATURE", "FEATURES"})) {
        list_features(action, std::move(filters), language);
    } else if (is_one_of(entity, {"FUNCTION", "FUNCTIONS"})) {
        list_library(action, filters, &generate_dict_for_show_functions, &generate_sql_for_show_functions, language);
    } else if (is_one_of(entity, {"FUNCTION SIGNATURE", "FUNCTION SIGNATURES", "FUNCTIONS SIGNATURE",
                                  "FUNCTIONS SIGNATURES"})) {
        list_library(action, filters, &generate_dict_for_show_function_signatures,
                     &generate_sql_for_show_function_signatures, language);
    } else if (is_one_of(entity, {"FUNCTION TEST", "FUNCTION TESTS", "FUNCTIONS TEST", "FUNCTIONS TESTS"})) {
        list_library(action, filters, &generate_dict_for_show_function_tests, &generate_sql_for_show_function_tests,
                     language);
    } else if (is_one_of(entity, {"DOC", "DOCS"})) {
        list_docs(action, filters, language);
    } else if (is_one_of(entity, {"JDBC CATALOGS", "JDBC SCHEMAS", "JDBC TABLES", "JDBC COLUMNS"})) {
        list_jdbc(action, entity, language);
    } else {
        refuse_unknown_entity(entity_value);
    }
}

}  // namespace

// The actions run one after another, and an exception from one leaves the rest unanswered. The
// explain flag is not read: the host is called either way.
void show_entities(const AntlrActions& actions, bool /*is_explain_only*/, LanguageEnum language) {
    for (const AntlrActionPtr& action : actions.where_type(OlvexActionType::SHOW_ENTITIES).actions) show_one(*action, language);
}

}  // namespace velmora
