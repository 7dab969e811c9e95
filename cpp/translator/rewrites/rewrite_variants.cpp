/*
 * Turns variants into ordinary features in two passes over the result of one analysis. The first
 * pass stores a feature for each node that is renamed, is a variant or has changed parameters; the
 * second gives each selected feature that is still a VARIANT a copy of the node computing it. The
 * second relies on the first, because it looks its targets up in the container. Names stored on
 * the way are collected, and they decide which types are reset before the layers are recomputed.
 * One expression catalogue serves the analysis and both passes.
 */
#include "translator/rewrites/rewrite_variants.hpp"

#include <algorithm>
#include <unordered_set>

#include "datamodel/functions/function_accessors.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "translator/dependencies.hpp"
#include "translator/fetch.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

namespace variants {

// Nodes are ordered by their printed names so the text does not depend on the map's order, while
// fields keep the order of their record. A node A with the field x = 1 prints as a blank line,
// "A:" and then "  x: 1"; an empty map gives the header alone.
std::string shape_decluttered_info(const Value& decluttered_info) {
    if (!decluttered_info.is_dict()) throw TypeError("decluttered_info must be a dict, not " + decluttered_info.type_name());
    auto text = [](const Value& v) { return v.is_str() ? v.as_str() : py_str(v); };
    std::vector<const Dict::Item*> sorted;
    // Pointers into the dict are sorted instead of the items, so the dict must stay unchanged
    // until the text is built.
    for (const auto& item : decluttered_info.as_dict().items()) sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(), [&](auto* a, auto* b) { return text(a->first) < text(b->first); });
    std::string out = "\n*** Decluttered Node Info:";
    for (const auto* node : sorted) {
        out += "\n\n" + text(node->first) + ":";
        if (!node->second.is_dict()) throw TypeError("a node record must be a dict, not " + node->second.type_name());
        for (const auto& field : node->second.as_dict().items())
            out += "\n  " + text(field.first) + ": " + text(field.second);
    }
    return out;
}

}  // namespace variants

namespace {

using namespace variants;

bool is_variant(const FeaturePtr& feature) { return feature && feature->function == "VARIANT"; }

std::string base_of_variant(const Feature& variant) {
    ExprPtr base = variant.param("base");
    return base ? base->get_value_str() : std::string();
}

// A copy under another name with a parameter map of its own (the
// expressions stay shared), so that a later rewrite changing one feature's
// parameters in place leaves the feature it was copied from alone.
FeaturePtr renamed(const Feature& feature, const std::string& name, std::shared_ptr<Dict> params = nullptr) {
    // A map passed in is used as it is, so the caller must hand over one that no other feature
    // holds; without one, the feature's own map is copied.
    Dict update;
    update.set(Value("name"), Value(name));
    update.set(Value("params"), Value(params ? std::move(params) : std::make_shared<Dict>(*feature.params)));
    return feature.model_copy(update);
}

// The node that computes a selected VARIANT: its own or its base's copy
// under its replacements, a node they were merged into, or the node of its
// base under those replacements.
std::optional<std::string> target_of(const std::string& final_name, const Feature& variant, const NodeInfo& info,
                                     const LocalFeatures& lf, ExprCatalog& catalog) {
    const std::string base = base_of_variant(variant);
    // A variant without replacements is treated as having an empty map, here and in the comparison
    // with the records below.
    const TextMap replacements =
        serialize_params(variant.function, *variant.params, &lf, &catalog).replacements.value_or(TextMap{});
    const std::string own = create_unique_node_name(final_name, replacements);
    const std::string of_base = create_unique_node_name(base, replacements);
    // The order sets the preference: a node under the variant's own name, then one under its
    // base's name, then a node that lists either as equivalent. Only after these are the records
    // compared by original name and replacements.
    if (lf.contains(own)) return own;
    if (lf.contains(of_base)) return of_base;
    for (const auto& [name, record] : info.entries()) {
        const auto& eq = record.equivalent_nodes;
        if (std::find(eq.begin(), eq.end(), own) != eq.end() || std::find(eq.begin(), eq.end(), of_base) != eq.end())
            return name;
    }
    for (const auto& [name, record] : info.entries())
        if (record.original_name == base && text_map_equal(record.replacements.value_or(TextMap{}), replacements))
            return name;
    return std::nullopt;
}

}  // namespace

void rewrite_variants(LocalFeatures& lf) {
    if (!rewrites::any_feature_calls(lf, {"VARIANT"})) return;
    const auto items = lf.all_items();

    // The catalogue lives for this call only: what it holds is released
    // with it, and no other request sees it.
    ExprCatalog catalog;
    std::vector<std::string> rewritten;
    std::unordered_set<std::string> rewritten_set;
    // A node can be stored twice, first as a copy of its base and then with changed parameters.
    // The later feature replaces the earlier one, but the name is listed once.
    auto store = [&](const std::string& name, FeaturePtr feature) {
        lf.set(name, std::move(feature));
        if (rewritten_set.insert(name).second) rewritten.push_back(name);
    };

    // The analysis has to run before anything is stored, since it reads the VARIANT features that
    // the loops below replace.
    const NodeInfo info = dag_with_variants(lf, catalog);
    add_output_data("rewrite_variants", Value(shape_decluttered_info(info.to_value())));

    std::vector<const std::pair<std::string, NodeRecord>*> sorted;
    for (const auto& entry : info.entries()) sorted.push_back(&entry);
    // Going through the nodes by name makes the order of the stores the same for the same set of
    // nodes.
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const auto* entry : sorted) {
        const std::string& node = entry->first;
        const NodeRecord& record = entry->second;
        if (node.starts_with("#") || is_serialized_array(node)) continue;
        FeaturePtr feature = get_feature(record.original_name, lf);
        if (is_variant(feature)) {
            // The node computes the innermost base (the analysis read a
            // variant of a variant through to it); the analysis has refused
            // a cycle of bases already.
            while (is_variant(feature)) feature = get_feature(base_of_variant(*feature), lf);
            // Stored at once because the test below may skip the rest: a variant whose own
            // parameters did not change would otherwise remain a VARIANT.
            store(node, renamed(*feature, node));
        }
        // Nothing is left to do only when both name and parameters are unchanged. A node with
        // another name is stored even with equal parameters, because the copies that read it refer
        // to that name.
        if (node == record.original_name && record.original_parameters == record.transformed_parameters) continue;
        auto params = std::make_shared<Dict>(*feature->params);
        const std::vector<std::string> positions = get_function_positions(feature->function);
        // Serialized parameters are matched to names by position. With [a, b] turned into [a, c],
        // only the parameter named by positions[1] is set; the first keeps its present expression.
        // An index beyond any of the three lists is not written.
        for (size_t i = 0; i < record.original_parameters.size() && i < record.transformed_parameters.size(); ++i) {
            if (record.original_parameters[i] == record.transformed_parameters[i] || i >= positions.size()) continue;
            params->set(Value(positions[i]), Value(deserialize_expr(record.transformed_parameters[i], &lf, &catalog)));
        }
        store(node, renamed(*feature, node, params));
    }

    // A selected variant already stored under its own name by the loop above is no longer a
    // VARIANT and is passed over here.
    for (const std::string& final_name : names_of(lf.final_nodes, "final_nodes")) {
        FeaturePtr feature = lf.get(final_name);
        if (!is_variant(feature)) continue;
        std::optional<std::string> target = target_of(final_name, *feature, info, lf, catalog);
        if (!target) continue;
        if (FeaturePtr stored = lf.get(*target)) store(final_name, renamed(*stored, final_name));
    }

    // Types worked out from the former definitions may no longer hold, so they go back to unknown.
    // Names the container does not hold are skipped.
    for (const std::string& name : get_downstream_features(rewritten, lf, false))
        if (FeaturePtr held = lf.get(name)) held->feature_type = std::make_shared<UnknownType>();
    // Comes last because the stores above changed which feature reads which.
    lf.compute_features_per_layer(nullptr, true);
}

// The pass ignores the fetch context and returns an empty Value, as its whole effect is on the
// container it is given.
void install_variant_rewrites() {
    install_fetch_rewrite(RewritePass::REWRITE_VARIANTS, [](LocalFeatures& lf, const FetchRewriteContext&) {
        rewrite_variants(lf);
        return Value();
    });
}

}  // namespace velmora
