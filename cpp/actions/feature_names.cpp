#include "actions/feature_names.hpp"

#include <cstdint>
#include <limits>

#include "actions/action_seams.hpp"
#include "actions/orchestrator.hpp"
#include "meta/feature_lists.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/string_utils.hpp"

namespace velmora {

namespace {

// A listing stops at 1,000 rows unless it says otherwise; a statement that
// acts on the features a list stands for acts on all of them.
const std::string kEveryRow = " LIMIT " + std::to_string(std::numeric_limits<int64_t>::max());

// The SHOW statements a listing "*(" ... ")" stands for. The bare star
// stands for every feature; a star over namespaces ("*(IN a, b)", what a
// star over FROM tables or over a namespace gives) for the features of each.
// A specification with a LIMIT of its own lists what the user asked for.
std::vector<std::string> listing_queries(const std::string& expression) {
    if (expression == "*") return {"SHOW FEATURES" + kEveryRow};
    const std::string listing = expression.size() > 2 ? expression.substr(2, expression.size() - 3) : "";
    if (!listing.starts_with("IN ")) return {"SHOW " + listing + (specification_sets_limit(listing) ? "" : kEveryRow)};
    std::vector<std::string> queries;
    for (size_t from = 3;;) {
        const size_t comma = listing.find(", ", from);
        queries.push_back("SHOW FEATURES IN " +
                          listing.substr(from, comma == std::string::npos ? comma : comma - from) + kEveryRow);
        if (comma == std::string::npos) return queries;
        from = comma + 2;
    }
}

}  // namespace

void check_feature_name_to_select(const std::string& expression) {
    if (!is_valid_name(expression))
        throw UserException("INVALID-FEATURE-NAME-TO-SELECT", "Invalid feature name: " + expression);
}

std::vector<std::string> feature_expressions_to_feature_names(const std::vector<std::string>& feature_expressions) {
    std::vector<std::string> names;
    for (const auto& expression : feature_expressions) {
        if (expression.rfind("*(", 0) == 0 || expression == "*") {
            // The listing runs as a SHOW statement: without the SHOW action
            // the nested request could only fail, and its failure would read
            // as the engine's own.
            if (!installed_action_seams().show_entities)
                throw UserException("FEATURE-LISTING-NOT-AVAILABLE",
                                    "The features of " + expression +
                                        " are found by a SHOW listing, which this engine build cannot run yet: "
                                        "name the features to select instead.");
            for (const std::string& query : listing_queries(expression))
                for (auto& name : feature_names_from_query(query)) names.push_back(std::move(name));
        } else if (!expression.empty() && expression[0] == '*') {
            throw UserException("SELECT-ALL-NOT-IMPLEMENTED", "SelectAll is not implemented");
        } else {
            check_feature_name_to_select(expression);
            names.push_back(expression);
        }
    }
    return names;
}

std::vector<std::string> feature_names_from_query(const std::string& query, bool metaprogramming) {
    QueryRequest request;
    request.query = query;
    request.language = LanguageEnum::DUCKDB;
    request.reference = unused_nested_reference("feature_names_from_query");
    request.metaprogramming = metaprogramming;
    const Value details = get_details_from_response(safe_query_vl_helper(request));
    const Value entities = lookup_item(details, Value("entities"));
    if (entities.is_none()) throw UserException("NO-FEATURES-FOUND", "No features found in query: " + query);
    std::vector<std::string> names;
    for (const Value& entity : iterate_items(entities)) {
        const Value name = lookup_item(entity, Value("NAME"));
        // A listing of other entities (JDBC catalogs, documentation) has rows
        // that name no feature.
        if (!name.is_text())
            throw UserException("LISTING-NAMES-NO-FEATURES",
                                "The listing of query " + query + " names no features to select");
        names.push_back(name.as_str());
    }
    return names;
}

}  // namespace velmora
