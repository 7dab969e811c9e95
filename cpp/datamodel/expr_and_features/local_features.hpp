// The features of one request or query: a mapping from feature name to
// Feature in insertion order, with the settings the engine steps read (target
// language, final nodes, options, constant values, intermediary nodes and
// isolated features). Lookups give the held Feature itself; clone gives a
// container that shares nothing mutable with its source.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/feature.hpp"

namespace velmora {

class LocalFeatures;
using LocalFeaturesPtr = std::shared_ptr<LocalFeatures>;

// What the type inference leaves on a container whose features it has all
// typed (defined by the inference; the container only carries it).
struct TypingSeal;

class LocalFeatures : public Object, public DeepCopyable {
public:
    LocalFeatures() = default;
    // Holds the features of `features` (name -> Feature), in its order.
    explicit LocalFeatures(const Dict& features);

    // --- the mapping
    size_t size() const { return features_->size(); }
    bool contains(std::string_view name) const;
    // The held feature, or null.
    FeaturePtr get(std::string_view name) const;
    // The held feature; KeyError when absent.
    FeaturePtr at(std::string_view name) const;
    // Adds, or replaces in place keeping the name's position.
    void set(const std::string& name, FeaturePtr feature);
    // Removes and returns the feature, or null when absent.
    FeaturePtr pop(std::string_view name);
    std::vector<std::string> keys() const;
    // (name, feature) pairs taken now: changing the container while walking
    // them is safe.
    std::vector<std::pair<std::string, FeaturePtr>> all_items() const;
    // The name -> Feature mapping itself.
    const std::shared_ptr<Dict>& features() const { return features_; }
    // Adds or replaces every feature of the other container or mapping.
    void update(const LocalFeatures& other);
    void update(const Dict& features);
    // Sets one field of a held feature; ApplicationException
    // "FEATURE-NOT-IN-LOCAL-FEATURES" when the name is not held.
    void update_feature_property(std::string_view name, std::string_view field, const Value& value);
    // The names held, in order.
    std::vector<std::string> available_features_named() const { return keys(); }
    // Whether a held name equals `name` once both are upper-cased.
    bool holds_ignoring_case(std::string_view name) const;
    // A container of the named features (the same objects) with this one's
    // settings; ApplicationException "FEATURE-NOT-IN-LOCAL-FEATURES" for a
    // name not held.
    LocalFeaturesPtr subset(const std::vector<std::string>& names) const;
    // a | b: the features of both (the same objects), b's replacing a's of
    // the same name; the settings are a's.
    LocalFeaturesPtr union_with(const LocalFeatures& other) const;
    // An independent copy: features, their expressions and types, and every
    // setting are copied.
    LocalFeaturesPtr clone() const;
    // A container for a step that may leave the features as they are: it
    // holds this container's features themselves (with copies of the
    // settings, as clone() copies them) and its typing seal, until
    // own_features() gives it copies of its own. Whoever is about to change
    // a feature of it calls own_features() first; a container that may be
    // changed by code that does not must be a clone().
    LocalFeaturesPtr share_features() const;
    // The same for the features of `names` that this container holds, in
    // its order; the node lists keep only the names it holds then, and it
    // carries no typing seal (the caller may give it one that fits).
    LocalFeaturesPtr share_features_of(const std::vector<std::string>& names) const;
    bool shares_features() const { return shared_source_ != nullptr; }
    // Replaces every feature held in common with the container shared from
    // by a copy, as clone() would have copied them, and drops the seal; a
    // feature added since is kept as it is. Nothing when not sharing.
    void own_features();

    // What the last typing of the whole container recorded, or null. Kept by
    // share_features(), not by copies.
    const std::shared_ptr<const TypingSeal>& typing_seal() const { return typing_seal_; }
    void set_typing_seal(std::shared_ptr<const TypingSeal> seal) { typing_seal_ = std::move(seal); }

    // --- settings
    std::optional<LanguageEnum> language() const { return language_; }
    void set_language(std::optional<LanguageEnum> language) { language_ = language; }
    // Lists of names (final_nodes, intermediary_nodes, isolated_features),
    // the options list and the constant values dict, held by reference.
    Value final_nodes = Value::list();
    Value options = Value::list();
    Value const_values = Value::dict();
    Value intermediary_nodes = Value::list();
    Value isolated_features = Value::list();
    // While true the container does not refresh itself after loads.
    bool suppress_refresh = false;
    // While features come in from the registry: an unnamed feature a
    // definition reads that clashes with a different one of the same name
    // already held is added under a name of its own, and the unnamed
    // features a definition carries without reading them are left out
    // (add_unnamed_features_of). Off otherwise, since after the rewrites a
    // held unnamed feature may differ from the copy a definition carries and
    // still be the one meant.
    bool keep_unnamed_apart = false;

    // Each takes a list (or tuple) of names / options, or a dict of constants;
    // the container keeps a list (dict) of its own.
    void set_final_nodes(const Value& names);
    void set_options(const Value& options);
    void set_const_values(const Value& values);

    // name -> the feature's to_dict.
    Value to_dict() const;

    // --- engine steps run on the container (see LocalFeaturesSteps)
    // Afterwards every named feature is held: missing ones are looked up
    // (the registry store after the container) and added. Refreshes the
    // container unless refreshing is suppressed.
    void load_features(const std::vector<std::string>& names);
    // Adds the unnamed features that held features carry inside them (and
    // those these carry), where the container lacks them; returns the names
    // added, in the order added.
    std::vector<std::string> load_unnamed_features();
    // The same for the features of `names` only (names not held are skipped).
    std::vector<std::string> load_unnamed_features_of(const std::vector<std::string>& names);
    // Makes the user-defined functions that the features call known to the
    // request's local function registry.
    void load_functions_in_local_function_registry();
    // Has the type inference type the named features.
    void infer_attributes(const std::vector<std::string>& names, std::optional<bool> follow_feature_literals);
    // Lays the container's final nodes out in layers (with its intermediary
    // nodes and isolated features); the layering planner's record.
    Value compute_features_per_layer(const std::shared_ptr<Dict>& additional_dependencies,
                                     std::optional<bool> follow_feature_literals);
    // The same without additional dependencies, feature literals not followed.
    Value prepare_query();
    // Readies the base container of a request for the statements that clone
    // it: the target language set and every held feature typed.
    void compute_local_features_base(LanguageEnum language);
    // Recomputes the intermediary nodes and isolated features now (also while
    // refreshing after loads is suppressed); nothing when no layer provides it.
    void refresh();

    static constexpr std::string_view arg_label = "a LocalFeatures";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "LocalFeatures"; }
    std::string repr() const override;
    bool truthy() const override { return size() > 0; }
    Value deep_copy(DeepCopyMemo& memo) const override;

private:
    // Copies the language and every setting into `out`, as a clone copies them.
    void copy_settings_to(LocalFeatures& out, DeepCopyMemo& memo) const;
    // Refreshes the container after a load, unless suppressed.
    void refresh_after_load();
    // Adds the unnamed features the `pending` features carry (and those
    // these carry) where the container lacks them; the names added, in order.
    std::vector<std::string> add_unnamed_features_of(std::vector<FeaturePtr> pending);

    std::shared_ptr<Dict> features_ = std::make_shared<Dict>();
    std::optional<LanguageEnum> language_;
    // The container whose features this one holds until own_features().
    std::shared_ptr<const LocalFeatures> shared_source_;
    std::shared_ptr<const TypingSeal> typing_seal_;
    // The upper-cased names, valid while the mapping's key stamp is.
    struct CaseIndex {
        uint64_t stamp = 0;
        bool built = false;
        std::unordered_set<std::string> upper_names;
    };
    mutable CaseIndex case_index_;
};

// The container a value holds, or null.
LocalFeaturesPtr local_features_of_value(const Value& v);

// The name that the container's feature `name` is an ALIAS of, or none when
// it holds no ALIAS of a feature by its name under `name`.
std::optional<std::string> aliased_name(const LocalFeatures& local_features, std::string_view name);

// The feature an ALIAS chain ends at: a name itself when it is no ALIAS of
// a feature the container holds. The chains are the input's to make long,
// and every selected feature may start one: each name is walked once, and a
// cycle of aliases (refused elsewhere) ends where it meets itself.
class AliasEnds {
public:
    explicit AliasEnds(const LocalFeatures& local_features) : lf_(local_features) {}

    const std::string& of(const std::string& start);

private:
    const LocalFeatures& lf_;
    std::map<std::string, std::string> ends_;
};

// The steps a container runs on itself that belong to higher layers (the
// registry lookup, the layering planner, the type inference, the query
// plan). Those layers install them at start-up; a step not installed is a
// std::logic_error when run, except `refresh`, which the container skips
// while no layer provides it.
struct LocalFeaturesSteps {
    std::function<void(LocalFeatures&, const std::vector<std::string>& names)> load_features;
    std::function<void(LocalFeatures&)> load_functions_in_local_function_registry;
    std::function<void(LocalFeatures&, const std::vector<std::string>& names, std::optional<bool> follow_feature_literals)>
        infer_attributes;
    std::function<Value(LocalFeatures&, const std::shared_ptr<Dict>& additional_dependencies,
                        std::optional<bool> follow_feature_literals)>
        compute_features_per_layer;
    // Recomputes the container's intermediary nodes and isolated features.
    std::function<void(LocalFeatures&)> refresh;
    // Records the typing that compute_local_features_base has just run over
    // every feature (see TypingSeal); skipped while no layer provides it.
    std::function<void(LocalFeatures&)> seal_typing;
};

// Replaces the installed steps; a step left empty in `steps` keeps the one
// installed before.
void install_local_features_steps(const LocalFeaturesSteps& steps);

}  // namespace velmora
