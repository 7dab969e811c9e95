/*
 * Records the state of a fully typed container and later tells whether that state still stands, so
 * that a repeated typing can be skipped. Sealing walks the features in container order and lays
 * the nodes of their parameters end to end in one list, with each feature's mark holding where its
 * share ends. The check repeats the same walk in step with that list, so both must visit nodes in
 * the same order. A cutter copies the marks of a part's features into a smaller seal with its own
 * offsets. Wherever a condition fails the answer is no seal, or a seal that does not hold, and
 * never an error.
 */
#include "translator/inference/typing_seal.hpp"

#include <typeinfo>
#include <utility>

#include "datamodel/functions/function_registry.hpp"
#include "translator/dependencies.hpp"

namespace velmora {

struct TypingSeal {
    // A seal lives as long as its container, past the request's peak: a
    // mark names its function by its place among `functions`.
    struct FeatureMark {
        FeaturePtr feature;
        std::shared_ptr<Dict> params;
        uint64_t params_stamp = 0;
        TypePtr type;
        std::vector<RestrictionEnum> restrictions;
        size_t nodes_end = 0;  // its parameters' nodes end here in `nodes`
        size_t function = 0;   // its place in `functions`
    };
    // An expression node of the parameters, in the order of a walk that
    // visits each node and then its elements.
    struct NodeMark {
        ExprPtr expr;
        TypePtr type;
        // Zero for anything but an array. The count is compared besides the node itself, since the
        // same array object could have gained or lost elements.
        size_t elements = 0;
    };
    struct FunctionMark {
        std::string name;
        ConstFunctionConfigPtr config;
    };
    uint64_t keys = 0;  // the key stamp of the feature map
    std::vector<FeatureMark> features;
    std::vector<NodeMark> nodes;
    std::vector<FunctionMark> functions;
};

namespace inference {

namespace {

// Compares exact classes, so a node of a class derived from one of these is turned down as well.
bool is_plain_node_class(const Expr& e) {
    const std::type_info& t = typeid(e);
    return t == typeid(IdentifierExpr) || t == typeid(LiteralExpr) || t == typeid(ArrayExpr) || t == typeid(EmptyExpr);
}

// Walks the parameters of `feature`, each node before its elements, calling
// visit(expr) for each; false as soon as a visit is, or a value is no
// expression, or the arrays nest too deeply.
template <class Visit>
bool walk_params(const Feature& feature, Visit&& visit) {
    for (const auto& [key, value] : feature.params->items())
        if (!visit_parameter_nodes(value, visit)) return false;
    return true;
}

// The place of the function's mark, or marks.size().
size_t find_function(const std::vector<TypingSeal::FunctionMark>& marks, const std::string& name) {
    for (size_t k = 0; k < marks.size(); ++k)
        if (marks[k].name == name) return k;
    return marks.size();
}

// Returns null as soon as one feature does not qualify: a container is sealed whole or not at all.
std::shared_ptr<TypingSeal> sealed_state(const LocalFeatures& lf) {
    auto seal = std::make_shared<TypingSeal>();
    const Dict& held = *lf.features();
    seal->keys = held.key_stamp();
    seal->features.reserve(held.size());
    seal->nodes.reserve(held.size() * 4);
    for (const auto& [name, value] : held.items()) {
        const FeaturePtr feature = feature_of_value(value);
        if (!feature || typeid(*feature) != typeid(Feature)) return nullptr;
        const Feature& f = *feature;
        if (!f.feature_type || f.feature_type->is_unknown()) return nullptr;
        const size_t function = find_function(seal->functions, f.function);
        if (function == seal->functions.size()) {
            // Asked once per distinct function, when it is first met. The push that follows puts
            // its mark exactly at index `function`, which find_function returned as the list's
            // size.
            if (!depends_by_parameters_alone(f.function)) return nullptr;
            seal->functions.push_back({f.function, function_registry()->resolve(f.function).in_force});
        }
        const bool nodes_ok = walk_params(f, [&](const ExprPtr& e) {
            if (!is_plain_node_class(*e)) return false;
            // A name the container lacks could be added later and change what typing reads, so it
            // prevents the seal.
            if (e->is_identifier() && !lf.contains(e->value().as_str())) return false;
            if (e->is_literal() && e->get_type(&lf)->is_feature()) return false;
            seal->nodes.push_back({e, e->type(), e->is_array() ? e->value().items().size() : 0});
            return true;
        });
        if (!nodes_ok) return nullptr;
        // Taken after the walk, so nodes.size() is the end of this feature's share. Features with
        // 3 and 2 nodes get the ends 3 and 5, and the second owns indexes 3 and 4.
        seal->features.push_back(
            {feature, f.params, f.params->key_stamp(), f.feature_type, f.restrictions, seal->nodes.size(), function});
    }
    // Room reserved on a guess and not used is given back.
    seal->nodes.shrink_to_fit();
    return seal;
}

}  // namespace

// A null state is stored too, which removes a seal left by an earlier typing.
void seal_typing(LocalFeatures& local_features) { local_features.set_typing_seal(sealed_state(local_features)); }

TypingSealCutter::TypingSealCutter(const LocalFeatures& whole) : seal_(whole.typing_seal()) {
    if (!seal_) return;
    marks_.reserve(seal_->features.size());
    // The keys are bare addresses; they stay valid because seal_ shares ownership of the marks,
    // which hold the features.
    for (size_t k = 0; k < seal_->features.size(); ++k) marks_.emplace(seal_->features[k].feature.get(), k);
}

void TypingSealCutter::seal(LocalFeatures& part) const {
    // Cleared first, so that each early return below leaves the part without a seal.
    part.set_typing_seal(nullptr);
    if (!seal_) return;
    auto cut = std::make_shared<TypingSeal>();
    // The whole table is copied, even functions the part does not call, because the marks refer to
    // it by index.
    cut->functions = seal_->functions;
    const Dict& held = *part.features();
    cut->features.reserve(held.size());
    for (const auto& [name, value] : held.items()) {
        const Feature* feature = feature_in_value(value);
        const auto found = feature ? marks_.find(feature) : marks_.end();
        if (found == marks_.end()) return;
        const size_t k = found->second;
        const TypingSeal::FeatureMark& mark = seal_->features[k];
        // A feature's nodes begin where those of the mark before it end, or at 0 for the first.
        for (size_t n = k ? seal_->features[k - 1].nodes_end : 0; n < mark.nodes_end; ++n) {
            const TypingSeal::NodeMark& at = seal_->nodes[n];
            if (at.expr->is_identifier() && !part.contains(at.expr->value().as_str())) return;
            cut->nodes.push_back(at);
        }
        cut->features.push_back(mark);
        // The end is rewritten for the shorter list. If the whole has ends 3, 5 and 9 and the part
        // holds the first and third features, the part's ends are 3 and 7.
        cut->features.back().nodes_end = cut->nodes.size();
    }
    // The stamp must come from the part's own map, as typing_seal_holds compares it with that map.
    cut->keys = held.key_stamp();
    part.set_typing_seal(std::move(cut));
}

bool typing_seal_holds(const LocalFeatures& local_features, const std::vector<std::string>& feature_names) {
    const TypingSeal* seal = local_features.typing_seal().get();
    if (!seal) return false;
    const Dict& held = *local_features.features();
    if (held.key_stamp() != seal->keys || held.size() != seal->features.size()) return false;
    for (const auto& mark : seal->functions) {
        const FunctionRegistry::Resolved found = function_registry()->resolve(mark.name);
        // Both the entry in force and the built-in one must be the sealed entry, so a function
        // that now resolves to another definition breaks the seal.
        if (found.in_force != mark.config || found.built_in != mark.config) return false;
    }
    size_t k = 0, node = 0;
    for (const auto& [name, value] : held.items()) {
        // Marks are matched by place, not by name: the k-th held feature must be the very object
        // of the k-th mark.
        const TypingSeal::FeatureMark& mark = seal->features[k++];
        if (!value.is_object() || value.as_object().get() != mark.feature.get()) return false;
        const Feature& f = *mark.feature;
        if (f.function != seal->functions[mark.function].name || f.params != mark.params || f.params->key_stamp() != mark.params_stamp ||
            f.feature_type != mark.type || f.restrictions != mark.restrictions)
            return false;
        const bool nodes_same = walk_params(f, [&](const ExprPtr& e) {
            // Stops a feature that now has more nodes before it reads into the next one's share;
            // the test after the walk catches one that has fewer.
            if (node == mark.nodes_end) return false;
            const TypingSeal::NodeMark& at = seal->nodes[node++];
            return e == at.expr && e->type() == at.type &&
                   (e->is_array() ? e->value().items().size() : 0) == at.elements;
        });
        if (!nodes_same || node != mark.nodes_end) return false;
    }
    for (const auto& name : feature_names)
        if (!held.get_text(name)) return false;
    return true;
}

}  // namespace inference

}  // namespace velmora
