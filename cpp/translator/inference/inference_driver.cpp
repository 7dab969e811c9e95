#include "translator/inference/inference_driver.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/misc/location.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/attribute_inference.hpp"
#include "translator/dag/layers.hpp"
#include "translator/dependencies.hpp"
#include "translator/inference/feature_inference.hpp"
#include "translator/inference/nested_generators.hpp"
#include "translator/inference/typing_seal.hpp"

namespace velmora::inference {

namespace {

thread_local int nesting = 0;

// Counts one run of the driver on this thread's stack.
class NestingGuard {
public:
    NestingGuard() {
        if (nesting >= kMaxInferenceNesting)
            throw UserException("INFERENCE-NESTED-TOO-DEEPLY",
                                "Type inference nested more than " + std::to_string(kMaxInferenceNesting) +
                                    " levels deep (list transforms within list transforms).");
        ++nesting;
    }
    ~NestingGuard() { --nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// The given features in dependency order: by layer, then by name. Each
// feature's layer is computed from its direct dependencies among the given
// features, which places it exactly where the transitive dependencies would,
// in time linear in the graph.
// The given names by id, in their first places, read where the caller's
// list holds them (it outlives the run), with an index over them: open
// addressing over the ids, at most half full.
class GivenNames {
public:
    explicit GivenNames(const std::vector<std::string>& names) {
        size_t size = 16;
        while (size < names.size() * 2) size *= 2;
        slots_.assign(size, dag::kNoNode);
        names_.reserve(names.size());
        for (const auto& n : names) {
            const size_t at = slot_of(n);
            if (slots_[at] != dag::kNoNode) continue;
            slots_[at] = static_cast<dag::NodeId>(names_.size());
            names_.push_back(&n);
        }
    }
    dag::NodeId find(std::string_view name) const { return slots_[slot_of(name)]; }
    const std::string& name(dag::NodeId id) const { return *names_[static_cast<size_t>(id)]; }
    size_t size() const { return names_.size(); }

private:
    size_t slot_of(std::string_view name) const {
        const size_t mask = slots_.size() - 1;
        for (size_t at = std::hash<std::string_view>{}(name) & mask;; at = (at + 1) & mask) {
            const dag::NodeId id = slots_[at];
            if (id == dag::kNoNode || *names_[static_cast<size_t>(id)] == name) return at;
        }
    }
    std::vector<const std::string*> names_;
    std::vector<dag::NodeId> slots_;
};

// Where the container holds each given name, found once per set of its
// keys: the entry's place is kept, not the feature, so a feature replaced
// under its name is read as it is now, and once a key is added or removed
// the place is found again. A run asks for the same names' features some
// five times each.
class HeldPlaces {
public:
    HeldPlaces(const LocalFeatures& local_features, size_t count) : lf_(local_features), places_(count) {}

    // The feature the container holds under the given name `name` (of id
    // `id`), or null.
    FeaturePtr get(dag::NodeId id, std::string_view name) {
        const Dict& features = *lf_.features();
        const uint64_t stamp = features.key_stamp();
        Place& place = places_[static_cast<size_t>(id)];
        if (!place.found || place.stamp != stamp) {
            place.at = place_of(features, features.get_text(name));
            place.stamp = stamp;
            place.found = true;
        }
        return place.at == kNotHeld ? nullptr : feature_of_value(features.items()[place.at].second);
    }

private:
    static constexpr size_t kNotHeld = static_cast<size_t>(-1);
    static size_t place_of(const Dict& features, const Value* value) {
        if (!value) return kNotHeld;
        const auto& items = features.items();
        const size_t at = static_cast<size_t>(reinterpret_cast<const char*>(value) -
                                              reinterpret_cast<const char*>(&items.front().second)) /
                          sizeof(Dict::Item);
        if (at >= items.size() || &items[at].second != value) throw std::logic_error("a map's value outside its entries");
        return at;
    }
    struct Place {
        uint64_t stamp = 0;
        size_t at = kNotHeld;
        bool found = false;
    };
    const LocalFeatures& lf_;
    std::vector<Place> places_;
};

struct ProcessingOrder {
    ProcessingOrder(const std::vector<std::string>& feature_names, const LocalFeatures& lf)
        : names(feature_names), held(lf, names.size()) {}
    GivenNames names;
    HeldPlaces held;
    std::vector<dag::NodeId> ids;  // in processing order
};

ProcessingOrder processing_order(const std::vector<std::string>& feature_names, LocalFeatures& lf,
                                 bool follow_feature_literals) {
    // The given names, each once: their ids are 0 .. count - 1.
    ProcessingOrder out(feature_names, lf);
    const GivenNames& names = out.names;
    const size_t count = names.size();
    // What each reads among them, in one flat list: reads[ends[k - 1] .. ends[k]).
    std::vector<dag::NodeId> reads;
    reads.reserve(count * 2);
    std::vector<size_t> ends(count);
    std::vector<std::string> scratch;
    for (size_t k = 0; k < count; ++k) {
        const dag::NodeId id = static_cast<dag::NodeId>(k);
        const std::string& name = names.name(id);
        for (const auto& d : direct_dependencies_of(name, out.held.get(id, name), lf, follow_feature_literals, scratch))
            if (const dag::NodeId dep = names.find(d); dep != dag::kNoNode) reads.push_back(dep);
        ends[k] = reads.size();
    }
    auto begin_of = [&ends](size_t k) { return k == 0 ? size_t{0} : ends[k - 1]; };
    // Layer by layer: a name's layer is one past the highest of the names it
    // reads, each reading counted, as the dag's topological layering has it.
    std::vector<size_t> readers_at(count + 1, 0);
    for (const dag::NodeId d : reads) ++readers_at[static_cast<size_t>(d) + 1];
    for (size_t k = 0; k < count; ++k) readers_at[k + 1] += readers_at[k];
    std::vector<dag::NodeId> readers(reads.size());
    {
        std::vector<size_t> next(readers_at.begin(), readers_at.end() - 1);
        for (size_t k = 0; k < count; ++k)
            for (size_t i = begin_of(k); i < ends[k]; ++i)
                readers[next[static_cast<size_t>(reads[i])]++] = static_cast<dag::NodeId>(k);
    }
    std::vector<size_t> remaining(count);
    dag::LayerMap layers;
    layers.reserve(count);
    std::vector<dag::NodeId> current, following;
    for (size_t k = 0; k < count; ++k)
        if ((remaining[k] = ends[k] - begin_of(k)) == 0) current.push_back(static_cast<dag::NodeId>(k));
    for (int64_t layer = 0; !current.empty(); ++layer) {
        following.clear();
        for (const dag::NodeId k : current) {
            layers.emplace_back(k, layer);
            const size_t at = static_cast<size_t>(k);
            for (size_t i = readers_at[at]; i < readers_at[at + 1]; ++i)
                if (--remaining[static_cast<size_t>(readers[i])] == 0) following.push_back(readers[i]);
        }
        current.swap(following);
    }
    if (layers.size() != count) {
        // A cycle: the dag's layering reports it, shown at the member
        // written first in the request's text.
        dag::NameTable table;
        table.reserve(count);
        for (size_t k = 0; k < count; ++k) table.intern(names.name(static_cast<dag::NodeId>(k)));
        dag::DepMap graph;
        for (size_t k = 0; k < count; ++k)
            graph.add(static_cast<dag::NodeId>(k),
                      std::vector<dag::NodeId>(reads.begin() + static_cast<std::ptrdiff_t>(begin_of(k)),
                                               reads.begin() + static_cast<std::ptrdiff_t>(ends[k])));
        auto first_written = [&lf](const std::vector<std::string>& members) {
            Value first;
            for (const auto& member : members) keep_earliest(first, feature_name_to_location(member, &lf));
            return first;
        };
        layers = dag::topological_layers(graph, table, first_written);
    }
    std::sort(layers.begin(), layers.end(), [&](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : names.name(a.first) < names.name(b.first);
    });
    // The run reads the names where the caller's list holds them, uncopied.
    out.ids.reserve(layers.size());
    for (const auto& [id, layer] : layers) out.ids.push_back(id);
    return out;
}

void complete_list_transform(const std::string& name, const FeaturePtr& feature, LocalFeatures& lf) {
    // A TRANSFORM written with METHOD LAMBDA carries its USING query, whose
    // parts the element query is made of; they are read from it once.
    if (!feature->params->contains(Value("fields")) && feature->params->contains(Value("raw_query")))
        complete_transform_l_from_query(name, lf);
    if (!feature->params->contains(Value("fields")))
        throw UserException("PARAMETER-FIELDS-NOT-FOUND",
                            "Parameter 'fields' not found in feature_name_ordered=" + py_repr_string(name));
    // The nested computation works on a copy, so the request's own features
    // stay as they are.
    LocalFeaturesPtr fields = compute_local_fields_with_inferred_attributes_transform_l(name, lf.clone());
    Value literals = Value::list();
    for (const auto& [field_name, field] : fields->all_items())
        literals.items().emplace_back(std::make_shared<LiteralExpr>(Value(field), scalar_type("FEATURE")));
    feature->params->set(Value("fields"), Value(std::make_shared<ArrayExpr>(literals)));
    const Dict explicit_fields = compute_explicit_fields_transform_l(name, lf);
    for (const auto& [key, value] : explicit_fields.items()) feature->params->set(key, value);
}

// What a run of the driver has looked up: the restrictions of the function
// each feature name calls, and those of each function. A run meets a few
// functions over many features, asks for the function of each feature and
// of its dependencies again and again, and each answer is a lookup; no
// feature changes its function during a run. Emptied whenever the run may
// have changed the registry.
class RunLookups {
public:
    // The restrictions of the function the named feature calls.
    const std::vector<RestrictionEnum>& restrictions_of_name(const std::string& feature_name,
                                                             const LocalFeatures& local_features) {
        // A held feature's function is the one the lookup would give once the
        // name passes its check: read where it is, no entry kept per name.
        if (const FeaturePtr held = local_features.get(feature_name)) {
            check_feature_name(feature_name);
            return restrictions_of_function(held->function);
        }
        auto at = by_name_.find(feature_name);
        if (at != by_name_.end()) return *at->second;
        const std::vector<RestrictionEnum>& found =
            restrictions_of_function(get_feature_function(feature_name, local_features));
        by_name_.emplace(feature_name, &found);
        return found;
    }
    const std::vector<RestrictionEnum>& restrictions_of_function(const std::string& function) {
        auto at = restrictions_.find(function);
        if (at == restrictions_.end()) at = restrictions_.emplace(function, get_function_restrictions(function)).first;
        return at->second;
    }
    void clear() {
        by_name_.clear();
        restrictions_.clear();
    }

private:
    // Nodes of an unordered map stay where they are: the pointers into
    // restrictions_ hold until it is emptied.
    std::unordered_map<std::string, std::vector<RestrictionEnum>> restrictions_;
    std::unordered_map<std::string, const std::vector<RestrictionEnum>*> by_name_;
};

// `function` is the feature's own function when the caller has it at hand.
// `held`, when given, is what the container holds under the name now
// (null: nothing), found by the caller.
std::vector<RestrictionEnum> restrictions_of(const std::string& feature_name, const LocalFeatures& local_features,
                                             RunLookups* known, const std::string* function = nullptr,
                                             const FeaturePtr* held = nullptr) {
    std::vector<RestrictionEnum> out;
    auto merge = [&out](const std::vector<RestrictionEnum>& restrictions) {
        for (RestrictionEnum r : restrictions)
            if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    };
    auto add_function = [&](const std::string& function) {
        if (known) return merge(known->restrictions_of_function(function));
        merge(get_function_restrictions(function));
    };
    auto add = [&](const std::string& name) {
        if (known) return merge(known->restrictions_of_name(name, local_features));
        add_function(get_feature_function(name, local_features));
    };
    if (function)
        add_function(*function);
    else
        add(feature_name);
    std::vector<std::string> scratch;
    const std::vector<std::string>& dependencies =
        held ? direct_dependencies_of(feature_name, *held, local_features, true, scratch)
                 : direct_dependencies_of(feature_name, local_features, true, scratch);
    for (const auto& dep : dependencies) add(dep);
    return out;
}

}  // namespace

std::vector<RestrictionEnum> infer_feature_restrictions(const std::string& feature_name,
                                                        const LocalFeatures& local_features) {
    return restrictions_of(feature_name, local_features, nullptr);
}

namespace {

// set_expr_types on the feature already found.
void type_identifier_params(const Feature& feature, const LocalFeatures& local_features) {
    for (const auto& [key, value] : feature.params->items()) {
        ExprPtr expr = expr_of_value(value);
        if (!expr || !expr->is_identifier()) continue;
        // The named feature found once: its type is the identifier's own
        // (as get_type gives it) when it has one.
        FeaturePtr named = local_features.get(expr->value().as_str());
        if (named && named->feature_type) {
            if (!named->feature_type->is_unknown()) continue;
        } else if (!expr->get_type(nullptr)->is_unknown()) {
            continue;
        }
        // A held feature still without a type has nothing to give yet.
        if (named && !named->feature_type) continue;
        expr->set_type(get_expr_type(*expr, local_features));
    }
}

}  // namespace

FeaturePtr set_expr_types(const std::string& feature_name, const LocalFeatures& local_features) {
    FeaturePtr feature = get_feature(feature_name, local_features);
    type_identifier_params(*feature, local_features);
    return feature;
}

void compute_local_features_with_inferred_attributes(const std::vector<std::string>& feature_names,
                                                     LocalFeatures& local_features, bool follow_feature_literals) {
    NestingGuard guard;
    // Typed again while all that its last typing read stands as it left it,
    // the container would come out as it is.
    if (typing_seal_holds(local_features, feature_names)) return;
    // Features held in common with another container are copied before any
    // of them is written to.
    local_features.own_features();
    // The order and the restrictions each ask for the direct dependencies of
    // the same features, and typing changes no parameter the rules read
    // (identifiers are read whatever their type): a run keeps them, unless
    // the caller's run (the layering) keeps them already.
    std::optional<DirectDependencyMemo> dependencies;
    if (!DirectDependencyMemo::serving(local_features)) {
        dependencies.emplace(local_features);
        keep_parameter_reads(*dependencies, feature_names, local_features);
    }
    ProcessingOrder order = processing_order(feature_names, local_features, follow_feature_literals);

    // Every user-defined function is known before any call of one is typed.
    // The order asked for the dependencies of every name, which looked each
    // one up (its name checked): a held feature is what a lookup gives now.
    for (const dag::NodeId id : order.ids) {
        const std::string& name = order.names.name(id);
        if (const FeaturePtr held = order.held.get(id, name)) {
            if (held->function != "UDF") continue;
        } else if (get_feature_function(name, local_features) != "UDF") {
            continue;
        }
        Value config = get_feature_param(name, "config", local_features)->get_value();
        local_function_registry()->add_function_as_json(name, config);
    }

    // Each name was looked up above, so its function is that of the feature
    // the container holds under it.
    RunLookups lookups;
    for (const dag::NodeId id : order.ids) {
        const std::string& name = order.names.name(id);
        FeaturePtr feature = order.held.get(id, name);
        if (!feature) feature = local_features.at(name);
        std::optional<InferenceAnswer> answer;
        try {
            if (feature->function == "TRANSFORM_L") {
                // The nested computation may make further functions known.
                lookups.clear();
                complete_list_transform(name, feature, local_features);
                answer = infer_feature_type_and_signature(name, local_features);
            } else {
                // Nothing ran since the lookup above: the feature is the one held.
                answer = infer_held_feature_type_and_signature(name, feature, local_features);
            }
        } catch (const ApplicationException& e) {
            // A type nested too deeply is built far from any text; the
            // feature whose type it would be was written somewhere.
            if (e.code() != "TYPE-NESTED-TOO-DEEPLY" || !e.location().is_none()) throw;
            throw ApplicationException(e.code(), e.message(), feature_name_to_location(name, &local_features),
                                       e.extensions());
        }
        if (answer) {
            feature->feature_type = std::move(answer->type);
            feature->signature = std::move(answer->signature);
        }
        // The typing may have replaced what the container holds under the
        // name: the dependencies are those of the feature held now.
        FeaturePtr held = order.held.get(id, name);
        feature->restrictions = restrictions_of(name, local_features, &lookups, &feature->function, &held);
        // The feature held under the name (its name checked by the order), as
        // set_expr_types would find it.
        type_identifier_params(held ? *held : *local_features.at(name), local_features);
    }
}

void initialize_inference() {
    install_attribute_inference([](LocalFeatures& local_features, const std::vector<std::string>& names,
                                   bool follow_feature_literals) {
        compute_local_features_with_inferred_attributes(names, local_features, follow_feature_literals);
    });
}

}  // namespace velmora::inference
