/*
 * Turns all DESCRIBE statements of a request into one answer. The names are gathered first, then
 * resolved one by one against the request's features into a single list, which is written both as
 * a structured output and as the JSON text of a static answer. Both writes come after the loop, so
 * an exception for a name leaves neither behind.
 */
#include "actions/describe.hpp"

#include "actions/action_support.hpp"
#include "actions/feature_names.hpp"
#include "actions/static_data.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/output_data.hpp"

namespace velmora {
namespace {

// Outputs are kept as a dict of levels keyed by namespace. A level that does not exist yet counts
// as not holding the name, so the first writer of a request passes.
bool current_level_holds(const std::string& output_name) {
    const Value data = read_output_data();
    if (!data.is_dict()) return false;
    const Value* level = data.as_dict().get(Value(current_output_namespace()));
    return level && level->is_dict() && level->as_dict().contains(Value(output_name));
}

}  // namespace

void describe(const AntlrActions& actions, const Value& /*used_global_properties*/, bool /*is_explain_only*/,
              LanguageEnum language, const GetFeatureDetailsFromAntlrActionsOutput& feature_details_from_antlr_actions) {
    std::vector<std::string> names;
    for (const AntlrActionPtr& action : actions.where_type(OlvexActionType::DESCRIBE).actions) {
        // A statement without entities adds nothing, while entities of another type than a
        // sequence are an error.
        const Value entities = action->get(Value("entities"));
        if (entities.is_none()) continue;
        if (!entities.is_sequence())
            throw TypeError("the entities of a DESCRIBE statement must be a list, not " + entities.type_name());
        for (const Value& name : entities.items()) names.push_back(feature_name_text(name));
    }
    if (names.empty()) return;
    // Checked before any lookup, and only when there are names, so a request without DESCRIBE
    // never trips over another statement's "entities".
    if (current_level_holds("entities")) throw ApplicationException("ENTITIES-OVERWRITTEN", "Entities already defined");

    const LocalFeatures& local_features = *feature_details_from_antlr_actions.local_features;
    Value described = Value::list();
    for (const std::string& name : names) {
        // The name is the statement's as written: a malformed one is the
        // user's error, not the lookup's.
        check_feature_name_to_select(name);
        // A source connection is described with its credentials masked.
        FeaturePtr feature = get_feature(name, local_features);
        described.items().push_back(masked_description(*feature, feature->to_dict(), &local_features));
    }
    add_output_data("entities", described);
    add_static_text_answer(compact_json(described), language);
}

}  // namespace velmora
