#include "actions/show_create_features.hpp"

#include <algorithm>
#include <set>

#include "actions/action_support.hpp"
#include "actions/feature_names.hpp"
#include "actions/static_data.hpp"
#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/output_data.hpp"
#include "shared/request_context.hpp"
#include "translator/format/query_layout.hpp"
#include "translator/dependencies.hpp"
#include "translator/layering.hpp"

namespace velmora {
namespace {

std::vector<std::string> names_in(const Value& list, const char* what) {
    if (!list.is_sequence()) throw TypeError(std::string(what) + " must be a list, not " + list.type_name());
    std::vector<std::string> out;
    for (const Value& v : list.items()) {
        if (!v.is_str()) throw TypeError(std::string(what) + " must hold str, not " + v.type_name());
        out.push_back(v.as_str());
    }
    return out;
}

// The layer plan's names, layer by layer in ascending layer number.
std::vector<std::string> layered_names(const ComputeFeaturesPerLayerOutput& plan) {
    const ComputeFeaturesPerLayerOutput::Layout& laid = plan.layout();
    std::vector<const std::pair<int64_t, std::vector<dag::NodeId>>*> layers;
    for (const auto& layer : laid.features_per_layer_min) layers.push_back(&layer);
    std::stable_sort(layers.begin(), layers.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::vector<std::string> out;
    for (const auto* layer : layers)
        for (const dag::NodeId id : layer->second) out.push_back(laid.names.name(id));
    return out;
}

// The named features and every feature of the container they read,
// directly or through others.
std::set<std::string> reached_from(const std::vector<std::string>& names, const LocalFeatures& lf) {
    std::set<std::string> reached(names.begin(), names.end());
    std::vector<std::string> frontier(names.begin(), names.end());
    while (!frontier.empty()) {
        const std::string name = std::move(frontier.back());
        frontier.pop_back();
        if (!lf.contains(name)) continue;
        for (const std::string& dependency : compute_direct_dependencies(name, lf, nullptr, true))
            if (reached.insert(dependency).second) frontier.push_back(dependency);
    }
    return reached;
}

}  // namespace

void show_create_features(const AntlrActions& actions, const Value& /*used_global_properties*/,
                          bool /*is_explain_only*/, LanguageEnum /*language*/,
                          const GetFeatureDetailsFromAntlrActionsOutput& /*feature_details_from_antlr_actions*/) {
    std::vector<std::string> names;
    Value language_value;
    for (const AntlrActionPtr& action : actions.where_type(OlvexActionType::SHOW_CREATE_FEATURES).actions) {
        const Value features = action->get(Value("features"), Value::list());
        for (std::string& name : names_in(features, "the features of SHOW CREATE FEATURES")) names.push_back(std::move(name));
        language_value = action->get(Value("language"));
    }
    names = distinct_names(names);
    if (names.empty()) return;
    // The names come from the statement as written, so a malformed one is the
    // user's error, told before the registry is asked.
    for (const std::string& name : names) check_feature_name_to_select(name);
    // A language the statement does not name, or names wrongly, is the
    // query language's own.
    const LanguageEnum target = enum_from_value<LanguageEnum>(language_value).value_or(LanguageEnum::OLVEX);

    LocalFeaturesPtr base = local_features_of_value(get_local_features_base());
    LocalFeaturesPtr lf = base ? base->clone() : std::make_shared<LocalFeatures>();
    lf->set_language(LanguageEnum::OLVEX);
    Value final_nodes = Value::list();
    for (const std::string& name : names) final_nodes.items().push_back(Value(name));
    lf->set_final_nodes(final_nodes);
    lf->load_features(names);
    lf->load_unnamed_features();
    lf->refresh();
    const std::vector<std::string> layered = layered_names(*compute_container_layers(*lf, nullptr, false));

    // An expression written without a name is printed inside the definition
    // that reads it: listed on its own it would be a bare SELECT item, which
    // CREATE FEATURES refuses to store. The container also holds the
    // request's own features: of those, only the ones the named features
    // read belong to the text, which recreates what it shows and no more.
    // What the registry lent is there for the named features alone.
    const std::set<std::string> in_layers(layered.begin(), layered.end());
    const std::set<std::string> reached = reached_from(names, *lf);
    auto shown = [&](const std::string& name) {
        const bool of_the_request = base && base->contains(name);
        return (reached.contains(name) || !of_the_request) && !is_generated_feature_name(name);
    };
    std::vector<std::string> to_format;
    for (const std::string& name : lf->keys())
        if (!in_layers.contains(name) && shown(name)) to_format.push_back(name);
    for (const std::string& name : layered)
        if (shown(name)) to_format.push_back(name);

    QueryAttributes query_attributes;
    query_attributes.set_clause("select", Value(feature_names_to_expr(names)));
    format::FormatRequest request;
    request.features_to_format = to_format;
    request.is_create = true;
    request.width = 80;
    const std::string text = format::format_olvex(query_attributes, lf, request);
    add_output_data("code_snippet", Value(text));
    add_static_text_answer(text, target);
}

}  // namespace velmora
