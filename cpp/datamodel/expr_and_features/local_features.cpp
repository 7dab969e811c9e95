/*
 * Keeps features under their names in one dictionary, with settings beside them, and copies,
 * shares, merges and extends that set. Features are held by pointer, so a subset, union or sharing
 * container sees changes made to them in place, while clone() and own_features() make separate
 * ones. Loading, typing, layering and refreshing run as steps the engine installs beforehand
 * through install_local_features_steps(). Unnamed features carried inside definitions can be taken
 * into the container, renamed where one name stands for two definitions. The member table offers
 * these operations and the rewrite passes to the host.
 */
#include "datamodel/expr_and_features/local_features.hpp"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "datamodel/datamodel_init.hpp"
#include "datamodel/expr_and_features/container_rewrites.hpp"
#include "datamodel/expr_and_features/feature_references.hpp"
#include "datamodel/expr_and_features/readable_format.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "shared/local_features_services.hpp"
#include "shared/errors.hpp"
#include "shared/nesting.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// About how many containers and objects of one feature of a request other
// parts of the request hold as well (see clone()).
constexpr size_t kMemoEntriesPerFeature = 8;

// The key is passed along only for the error text, so that a bad entry in a large dict can be
// found.
FeaturePtr require_feature(const Value& v, const std::string& name) {
    auto f = feature_of_value(v);
    if (!f) throw TypeError("LocalFeatures['" + name + "'] must be a Feature, not " + v.type_name());
    return f;
}

std::string require_name(const Value& v) {
    if (!v.is_text()) throw TypeError("feature names must be str, not " + v.type_name());
    return v.as_str();
}

// The result is a new list, so later changes to the caller's list do not reach the setting. Only
// the outer kind is checked: the elements are taken as they come, text or not.
Value names_list(const Value& names, std::string_view what) {
    if (!names.is_sequence()) throw TypeError(std::string(what) + " must be a list, not " + names.type_name());
    return Value::list(names.items());
}

Value strings_value(const std::vector<std::string>& names) {
    Value out = Value::list();
    for (const auto& n : names) out.items().push_back(Value(n));
    return out;
}

// The message carries the container's repr, which lists the held names, so a misspelt name can be
// compared with what was there.
[[noreturn]] void not_held(std::string_view name, const LocalFeatures& lf) {
    throw ApplicationException("FEATURE-NOT-IN-LOCAL-FEATURES", "Feature " + py_repr_string(name) +
                                                                    " is not in local_features=" + lf.repr());
}

}  // namespace

// An entry that fails either check throws out of the constructor, so no half-filled container
// results. update(const Dict&) relies on this.
LocalFeatures::LocalFeatures(const Dict& features) {
    for (const auto& [k, v] : features.items()) {
        std::string name = require_name(k);
        set(name, require_feature(v, name));
    }
}

bool LocalFeatures::contains(std::string_view name) const { return features_->get_text(name) != nullptr; }

// Const, yet it may rebuild the kept index. The stamp of the keys tells whether a name came or
// went; replacing a feature under the same name does not matter here, since only names are
// indexed.
bool LocalFeatures::holds_ignoring_case(std::string_view name) const {
    // Asked after every exact miss (each feature the registry supplies is
    // one), so the upper-cased names are kept while the keys stay the same.
    if (!case_index_.built || case_index_.stamp != features_->key_stamp()) {
        case_index_.upper_names.clear();
        for (const auto& [k, v] : features_->items()) case_index_.upper_names.insert(to_upper(k.as_str()));
        case_index_.stamp = features_->key_stamp();
        case_index_.built = true;
    }
    return case_index_.upper_names.count(to_upper(name)) > 0;
}

// Null when the name is not held; at() is the variant that throws instead.
FeaturePtr LocalFeatures::get(std::string_view name) const {
    const Value* v = features_->get_text(name);
    return v ? feature_of_value(*v) : nullptr;
}

FeaturePtr LocalFeatures::at(std::string_view name) const {
    const Value* v = features_->get_text(name);
    if (!v) throw KeyError(py_repr_string(name));
    return feature_of_value(*v);
}

void LocalFeatures::set(const std::string& name, FeaturePtr feature) { features_->set(Value(name), Value(feature)); }

// The feature is fetched before the erase, so the caller's pointer keeps it alive once the
// dictionary has let go. A name not held gives null.
FeaturePtr LocalFeatures::pop(std::string_view name) {
    FeaturePtr f = get(name);
    features_->erase(Value(std::string(name)));
    return f;
}

std::vector<std::string> LocalFeatures::keys() const {
    std::vector<std::string> out;
    out.reserve(features_->size());
    for (const auto& [k, v] : features_->items()) out.push_back(k.as_str());
    return out;
}

// A snapshot holding its own pointers: the container may be changed while the result is walked.
std::vector<std::pair<std::string, FeaturePtr>> LocalFeatures::all_items() const {
    std::vector<std::pair<std::string, FeaturePtr>> out;
    out.reserve(features_->size());
    for (const auto& [k, v] : features_->items()) out.emplace_back(k.as_str(), feature_of_value(v));
    return out;
}

// Walking the snapshot from all_items() rather than the dictionary keeps this correct even when a
// container is updated with itself. On a shared name the feature of `other` replaces the held one.
void LocalFeatures::update(const LocalFeatures& other) {
    for (const auto& [name, f] : other.all_items()) set(name, f);
}

// The whole dict is checked in a temporary container first, so a wrong key or value in the last
// entry throws before any earlier entry has changed this container.
void LocalFeatures::update(const Dict& features) {
    LocalFeatures checked(features);
    update(checked);
}

// Changes the feature object itself, not a copy, so every container sharing that object sees the
// new value. The value is checked by set_field.
void LocalFeatures::update_feature_property(std::string_view name, std::string_view field, const Value& value) {
    FeaturePtr f = get(name);
    if (!f) not_held(name, *this);
    f->set_field(field, value);
}

// The result follows the order of `names`, not of this container, and refers to the same feature
// objects. One unknown name fails the whole call. The intermediary nodes, isolated features and
// refresh suppression are not carried over, unlike in union_with().
LocalFeaturesPtr LocalFeatures::subset(const std::vector<std::string>& names) const {
    auto out = std::make_shared<LocalFeatures>();
    for (const auto& n : names) {
        FeaturePtr f = get(n);
        if (!f) not_held(n, *this);
        out->set(n, f);
    }
    out->language_ = language_;
    out->final_nodes = Value::list(final_nodes.items());
    out->options = Value::list(options.items());
    // The lists above get a new outer list only, while the constants are copied in depth, so
    // changing a nested constant in the subset leaves this container's constants alone.
    out->const_values = velmora::deep_copy(const_values);
    return out;
}

// Where both hold a name, the feature of `other` wins because it is applied second; the settings,
// however, come from this container alone.
LocalFeaturesPtr LocalFeatures::union_with(const LocalFeatures& other) const {
    auto out = std::make_shared<LocalFeatures>();
    out->update(*this);
    out->update(other);
    out->language_ = language_;
    out->final_nodes = Value::list(final_nodes.items());
    out->options = Value::list(options.items());
    out->const_values = velmora::deep_copy(const_values);
    out->intermediary_nodes = Value::list(intermediary_nodes.items());
    out->isolated_features = Value::list(isolated_features.items());
    out->suppress_refresh = suppress_refresh;
    return out;
}

// One memo serves the features and the settings, so an object reached from several places is
// copied once and the copies refer to each other as the originals did. For 100 features the memo
// starts with room for 800 entries.
LocalFeaturesPtr LocalFeatures::clone() const {
    DeepCopyMemo memo;
    // A feature brings some of its containers (those held elsewhere too,
    // such as the expressions the builder keeps by node id) into the memo:
    // reserved up front, the memo of a large container is not rehashed over
    // and over while it fills.
    memo.copies.reserve(features_->size() * kMemoEntriesPerFeature);
    return local_features_of_value(deep_copy(memo));
}

// A cheap alternative to clone(): the dictionary is new, so adding or removing names stays local,
// but its values are the source's own feature objects. Call own_features() on the result before
// changing a feature that the source must keep as it is.
LocalFeaturesPtr LocalFeatures::share_features() const {
    auto out = std::make_shared<LocalFeatures>();
    *out->features_ = *features_;
    DeepCopyMemo memo;
    copy_settings_to(*out, memo);
    // Records where the features came from and keeps the source alive, which own_features() needs
    // to tell borrowed features from later additions. shared_from_this() requires that this
    // container is itself held by a shared_ptr.
    out->shared_source_ = std::static_pointer_cast<const LocalFeatures>(shared_from_this());
    out->typing_seal_ = typing_seal_;
    return out;
}

// Entries come in this container's order, whatever the order of `names`, and names not held are
// skipped without an error, unlike in subset(). The typing seal is not handed on, as
// share_features() does for the full set.
LocalFeaturesPtr LocalFeatures::share_features_of(const std::vector<std::string>& names) const {
    auto out = std::make_shared<LocalFeatures>();
    // The views borrow the caller's strings, which outlive this call; nothing of the set is kept
    // afterwards.
    std::unordered_set<std::string_view> wanted(names.begin(), names.end());
    out->features_->reserve(std::min(wanted.size(), features_->size()));
    for (const auto& [name, value] : features_->items())
        if (wanted.count(name.as_str())) out->features_->set(name, value);
    DeepCopyMemo memo;
    copy_settings_to(*out, memo);
    // Drops the names of features left behind, so these lists do not point at something the
    // smaller container lacks. With a and b held, the list [a, c, b] becomes [a, b]. Entries that
    // are not text are kept.
    auto held_only = [&](Value& list) {
        Value kept = Value::list();
        for (const Value& name : list.items())
            if (!name.is_text() || out->contains(name.as_str())) kept.items().push_back(name);
        list = std::move(kept);
    };
    held_only(out->intermediary_nodes);
    held_only(out->isolated_features);
    out->shared_source_ = std::static_pointer_cast<const LocalFeatures>(shared_from_this());
    return out;
}

// Replaces the features still shared with the source by copies, once: with no source recorded, the
// call does nothing. Afterwards changes to a feature here no longer reach the source through that
// shared object.
void LocalFeatures::own_features() {
    if (!shared_source_) return;
    // This local keeps the source alive until the end of the call, since the set of addresses
    // below is only meaningful while the source's features exist.
    const std::shared_ptr<const LocalFeatures> source = std::move(shared_source_);
    shared_source_.reset();
    typing_seal_.reset();
    // Features are told apart by address, not by name: one set here under an old name since the
    // sharing is already this container's own.
    std::unordered_set<const Object*> theirs;
    theirs.reserve(source->features_->size());
    for (const auto& item : source->features_->items())
        if (item.second.is_object()) theirs.insert(item.second.as_object().get());
    // One memo for the whole pass, so features that refer to each other are copied together and a
    // part common to two of them stays common.
    DeepCopyMemo memo;
    memo.copies.reserve(features_->size() * kMemoEntriesPerFeature);
    // What leads back to the source container leads to this one, as in a clone.
    memo.copies.emplace(static_cast<const DeepCopyable&>(*source).memo_identity(), Value(shared_from_this()));
    *features_ = features_->with_values([&](const Value& v) {
        // A feature not found in the source keeps its identity, so pointers to it held elsewhere
        // remain valid; only borrowed ones go through the copy.
        return v.is_object() && theirs.count(v.as_object().get()) ? velmora::deep_copy(v, memo) : v;
    });
}

Value LocalFeatures::deep_copy(DeepCopyMemo& memo) const {
    auto out = std::make_shared<LocalFeatures>();
    // Registered before the features are copied: a feature or setting that leads back to this
    // container then finds the new one in the memo instead of starting another copy of it. The
    // sharing source and typing seal are not passed to the copy.
    memo.remember(memo_identity(), out);
    *out->features_ = features_->with_values([&memo](const Value& v) { return velmora::deep_copy(v, memo); });
    copy_settings_to(*out, memo);
    return Value(out);
}

// Takes the caller's memo rather than making one, so that in deep_copy() a setting and a feature
// holding the same object end up holding the same copy.
void LocalFeatures::copy_settings_to(LocalFeatures& out, DeepCopyMemo& memo) const {
    out.language_ = language_;
    out.final_nodes = velmora::deep_copy(final_nodes, memo);
    out.options = velmora::deep_copy(options, memo);
    out.const_values = velmora::deep_copy(const_values, memo);
    out.intermediary_nodes = velmora::deep_copy(intermediary_nodes, memo);
    out.isolated_features = velmora::deep_copy(isolated_features, memo);
    out.suppress_refresh = suppress_refresh;
}

void LocalFeatures::set_final_nodes(const Value& names) { final_nodes = names_list(names, "final_nodes"); }

// None means no options and is stored as an empty list, so readers of the setting find a list
// either way.
void LocalFeatures::set_options(const Value& opts) {
    options = opts.is_none() ? Value::list() : names_list(opts, "options");
}

void LocalFeatures::set_const_values(const Value& values) {
    if (values.is_none()) {
        const_values = Value::dict();
        return;
    }
    if (!values.is_dict()) throw TypeError("const_values must be a dict, not " + values.type_name());
    // Only the outer dict is new: the values in it are those the caller passed. Adding a key to
    // the caller's dict later has no effect here.
    Value copy = Value::dict();
    for (const auto& [k, v] : values.as_dict().items()) copy.as_dict().set(k, v);
    const_values = copy;
}

// Keeps the container's order, and a name whose feature pointer is null is written as None rather
// than left out.
Value LocalFeatures::to_dict() const {
    Value out = Value::dict();
    Dict& dict = out.as_dict();
    dict.reserve(features_->size());
    // The container's own keys: no two alike.
    for (const auto& [name, f] : all_items()) dict.append_new(Value(name), f ? f->to_dict() : Value());
    return out;
}

// ------------------------------------------------------------ engine steps

namespace {

std::mutex steps_mutex;
// Takes no lock itself, so callers hold steps_mutex around it and around what they do with the
// reference. The static inside is built at first use, whatever order other files' statics are
// initialized in.
LocalFeaturesSteps& installed_steps() {
    static LocalFeaturesSteps steps;
    return steps;
}

// Returns a copy so that a step runs with the lock released. A step may call back into a
// container, which asks for the steps again; with the non-recursive mutex still held that would
// lock up.
LocalFeaturesSteps current_steps() {
    std::lock_guard<std::mutex> lock(steps_mutex);
    return installed_steps();
}

// Gives back the reference it was passed. The callers hand it a member of the temporary from
// current_steps(), which lives until the end of the full expression, so the step must be called in
// that same expression and the reference not stored.
template <class Step>
const Step& require_step(const Step& step, const char* name) {
    if (!step) throw std::logic_error(std::string("the engine has not installed the container step ") + name);
    return step;
}

}  // namespace

// Merges rather than replaces: an empty step leaves the one installed before, so different parts
// of the engine can each install their own, in separate calls.
void install_local_features_steps(const LocalFeaturesSteps& steps) {
    std::lock_guard<std::mutex> lock(steps_mutex);
    LocalFeaturesSteps& held = installed_steps();
    if (steps.load_features) held.load_features = steps.load_features;
    if (steps.load_functions_in_local_function_registry)
        held.load_functions_in_local_function_registry = steps.load_functions_in_local_function_registry;
    if (steps.infer_attributes) held.infer_attributes = steps.infer_attributes;
    if (steps.compute_features_per_layer) held.compute_features_per_layer = steps.compute_features_per_layer;
    if (steps.refresh) held.refresh = steps.refresh;
    if (steps.seal_typing) held.seal_typing = steps.seal_typing;
}

// The automatic refresh, which suppress_refresh turns off; an explicit refresh() ignores that
// flag. In both, a refresh step that is not installed is skipped, whereas the steps going through
// require_step() throw.
void LocalFeatures::refresh_after_load() {
    if (suppress_refresh) return;
    LocalFeaturesSteps steps = current_steps();
    if (steps.refresh) steps.refresh(*this);
}

void LocalFeatures::refresh() {
    LocalFeaturesSteps steps = current_steps();
    if (steps.refresh) steps.refresh(*this);
}

void LocalFeatures::load_features(const std::vector<std::string>& names) {
    require_step(current_steps().load_features, "load_features")(*this, names);
    refresh_after_load();
}

// The list is collected before anything is added, since adding changes the dictionary being read.
// The refresh runs only when something was added.
std::vector<std::string> LocalFeatures::load_unnamed_features() {
    // Every held feature, read in place rather than found again by name.
    std::vector<FeaturePtr> pending;
    pending.reserve(features_->size());
    for (const auto& [name, held] : features_->items())
        if (FeaturePtr f = feature_of_value(held)) pending.push_back(std::move(f));
    std::vector<std::string> added = add_unnamed_features_of(std::move(pending));
    if (!added.empty()) refresh_after_load();
    return added;
}

// Limits the search to the given features and what they carry; names not held are skipped. No
// refresh follows, unlike load_unnamed_features(), so a caller that needs one runs it.
std::vector<std::string> LocalFeatures::load_unnamed_features_of(const std::vector<std::string>& names) {
    std::vector<FeaturePtr> pending;
    for (const auto& name : names)
        if (FeaturePtr f = get(name)) pending.push_back(std::move(f));
    return add_unnamed_features_of(std::move(pending));
}

namespace {

using Renames = std::unordered_map<std::string, std::string>;

// Whether two expressions say the same, their types aside; `pairs` receives
// the names the two sides read at the same places.
bool same_expression(const Value& a, const Value& b, std::vector<std::pair<std::string, std::string>>& pairs) {
    // A work list in place of recursion, as stored data decides the nesting. It holds pointers
    // into both expressions, which must not change meanwhile. Comparing [a, 1] with [b, 1] gives
    // true and the pair (a, b): whether a and b mean the same is left to the caller. When the
    // answer is false, `pairs` may be partly filled.
    std::vector<std::pair<const Value*, const Value*>> work{{&a, &b}};
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        auto* ex = x->is_object() ? dynamic_cast<const Expr*>(x->as_object().get()) : nullptr;
        auto* ey = y->is_object() ? dynamic_cast<const Expr*>(y->as_object().get()) : nullptr;
        // If either side is not an expression, the two are compared as plain values.
        if (!ex || !ey) {
            if (!(*x == *y)) return false;
            continue;
        }
        if (ex->kind() != ey->kind()) return false;
        if (ex->is_identifier()) {
            pairs.emplace_back(ex->value().as_str(), ey->value().as_str());
        } else if (ex->is_array()) {
            const ValueList& xs = ex->value().items();
            const ValueList& ys = ey->value().items();
            if (xs.size() != ys.size()) return false;
            for (size_t i = 0; i < xs.size(); ++i) work.emplace_back(&xs[i], &ys[i]);
        } else if (!(ex->value() == ey->value())) {
            return false;
        }
    }
    return true;
}

// The unnamed features of `owner`'s own definition that it reads, directly
// or through one another: `theirs` may also carry parts it no longer reads.
std::unordered_set<std::string> unnamed_parts_read(const Feature& owner, const Dict& theirs) {
    // If the owner reads u, u reads v, and `theirs` holds u, v and w, the result is {u, v}. Parts
    // of parts are looked up in the owner's map too, not in the map each part carries.
    std::unordered_set<std::string> read;
    std::vector<const Feature*> features{&owner};
    while (!features.empty()) {
        const Feature* f = features.back();
        features.pop_back();
        std::vector<const Value*> exprs;
        for (const auto& [param, expr] : f->params->items()) exprs.push_back(&expr);
        while (!exprs.empty()) {
            const Value* v = exprs.back();
            exprs.pop_back();
            auto* e = v->is_object() ? dynamic_cast<const Expr*>(v->as_object().get()) : nullptr;
            if (!e) continue;
            if (e->is_array()) {
                for (const Value& element : e->value().items()) exprs.push_back(&element);
            } else if (e->is_identifier()) {
                const std::string& name = e->value().as_str();
                const Value* part = theirs.get_text(name);
                // A name absent from `theirs` belongs to a named feature and is not followed. The
                // failed insert of a name met before also ends the walk when parts read each other
                // in a circle.
                if (!part || !read.insert(name).second) continue;
                // The plain pointer outlives `p`, because the dict `theirs` still holds the
                // feature.
                if (FeaturePtr p = feature_of_value(*part)) features.push_back(p.get());
            }
        }
    }
    return read;
}

// Whether the unnamed feature `held` of the container and the unnamed
// feature `incoming` of another feature's definition are one definition:
// the same function over the same arguments, where an argument naming a
// feature names the same one, and one that names an unnamed feature names
// one that is again the same (`incoming`'s read from `theirs`).
bool same_unnamed_definition(const LocalFeatures& container, const FeaturePtr& held, const FeaturePtr& incoming,
                             const Dict& theirs) {
    std::vector<std::pair<FeaturePtr, FeaturePtr>> work{{held, incoming}};
    // Each incoming feature is compared once. Meeting it again adds nothing to the verdict and
    // would make definitions that refer to each other loop without end.
    std::unordered_set<const Feature*> seen;
    while (!work.empty()) {
        auto [x, y] = work.back();
        work.pop_back();
        // The same object on both sides needs no comparison; this also covers a pair in which both
        // are null.
        if (x == y || !seen.insert(y.get()).second) continue;
        if (!x || !y || x->function != y->function || x->params->size() != y->params->size()) return false;
        std::vector<std::pair<std::string, std::string>> names;
        const auto& xs = x->params->items();
        const auto& ys = y->params->items();
        // Parameters are compared by position, so the same arguments stored in another order count
        // as a different definition. That errs towards a rename, not towards taking one feature
        // for the other.
        for (size_t i = 0; i < xs.size(); ++i)
            if (!(xs[i].first == ys[i].first) || !same_expression(xs[i].second, ys[i].second, names)) return false;
        for (const auto& [a, b] : names) {
            // Differently named parts count as different even if their contents agree.
            if (a != b) return false;
            const Value* theirs_b = theirs.get_text(b);
            if (!theirs_b) continue;  // a named feature: the same name is the same feature
            // When the container does not hold the part, the left side is null and the next round
            // answers false.
            work.emplace_back(container.get(a), feature_of_value(*theirs_b));
        }
    }
    return true;
}

// The expression with the identifiers `renames` names renamed; the
// expression itself when it names none of them.
Value renamed_expression(const Value& v, const Renames& renames) {
    // Array elements are replaced in place, so the expression passed in must belong to a copy the
    // caller may change; with_unnamed_renamed() makes that copy first. An identifier is not
    // altered but replaced by a new one.
    auto* e = v.is_object() ? dynamic_cast<const Expr*>(v.as_object().get()) : nullptr;
    if (!e) return v;
    if (e->is_identifier()) {
        auto it = renames.find(e->value().as_str());
        if (it == renames.end()) return v;
        // The type and stylistic details go along, so the new identifier differs from the old one
        // in its name only.
        auto renamed = std::make_shared<IdentifierExpr>(it->second, e->type());
        renamed->stylistic_details = e->stylistic_details;
        return Value(std::static_pointer_cast<Object>(renamed));
    }
    if (e->is_array()) {
        // Arrays of a definition hold identifiers and literals a few levels
        // deep at most; stored data decides the depth, so it is bounded.
        NestingGuard guard("while renaming the unnamed features of a definition");
        for (Value& element : e->value().items()) element = renamed_expression(element, renames);
    }
    return v;
}

// A copy of `owner` whose unnamed features named in `renames` carry their
// new names, in its own definition and in theirs. The stored definition and
// whatever else holds it are left as they are.
FeaturePtr with_unnamed_renamed(const FeaturePtr& owner, const Renames& renames) {
    DeepCopyMemo memo;
    FeaturePtr copy = feature_of_value(deep_copy(Value(std::static_pointer_cast<Object>(owner)), memo));
    std::vector<FeaturePtr> work{copy};
    // Guards against visiting a part twice when several features carry it, and against circles
    // among the parts.
    std::unordered_set<const Feature*> seen{copy.get()};
    while (!work.empty()) {
        FeaturePtr f = work.back();
        work.pop_back();
        // The name inside the feature must agree with the key it is stored under. With x renamed
        // to x_2, this changes the feature's own name, and the steps below change the reads of it
        // and the keys in both dependency maps.
        if (auto it = renames.find(f->name); it != renames.end()) f->name = it->second;
        for (auto& [param, expr] : f->params->items()) expr = renamed_expression(expr, renames);
        if (f->dependencies) {
            // The map is rebuilt because keys change; going through the old one in order keeps the
            // entries in their places. Depths are passed on as they were.
            auto renamed = std::make_shared<Dict>();
            for (const auto& [k, depth] : f->dependencies->items()) {
                auto it = k.is_str() ? renames.find(k.as_str()) : renames.end();
                renamed->set(it == renames.end() ? k : Value(it->second), depth);
            }
            f->dependencies = renamed;
        }
        if (!f->unnamed_dependencies.is_dict()) continue;
        Value renamed = Value::dict();
        for (const auto& [k, dep] : f->unnamed_dependencies.as_dict().items()) {
            auto it = k.is_str() ? renames.find(k.as_str()) : renames.end();
            renamed.as_dict().set(it == renames.end() ? k : Value(it->second), dep);
            // Parts that are not renamed are visited as well, since they may read one that is.
            if (FeaturePtr d = feature_of_value(dep); d && seen.insert(d.get()).second) work.push_back(d);
        }
        f->unnamed_dependencies = renamed;
    }
    return copy;
}

}  // namespace

std::vector<std::string> LocalFeatures::add_unnamed_features_of(std::vector<FeaturePtr> pending) {
    // Unnamed features may carry unnamed features of their own: a work list
    // rather than a recursion, since the nesting comes from stored data.
    std::vector<std::string> added;
    // Walked by index with the size read anew each round: features added below join the end of
    // `pending`, so the parts they carry are taken in too, and push_back may move the vector's
    // storage.
    for (size_t i = 0; i < pending.size(); ++i) {
        // An unnamed feature is named after its place in the text that
        // defined it, so two definitions stored from two requests (or a
        // stored one and the request's own) can each hold a different
        // unnamed feature of one name. Taking the one held for both would
        // compute one feature from the other's expression: the definition
        // being added gets its own names for those.
        // A stored definition may also still carry parts of an earlier
        // definition of a feature it names (replaced since): they are read
        // by nothing, and would only be typed without the features they name.
        // A definition that carries no unnamed feature has none to rename or
        // leave out: its parameters are not walked for reads of one.
        std::optional<std::unordered_set<std::string>> read;
        // With the flag off no read set is built: the feature already held under a name is kept,
        // and parts are added without asking whether they are read.
        if (keep_unnamed_apart && pending[i]->unnamed_dependencies.is_dict() &&
            !pending[i]->unnamed_dependencies.as_dict().empty()) {
            const Dict& theirs = pending[i]->unnamed_dependencies.as_dict();
            read = unnamed_parts_read(*pending[i], theirs);
            Renames renames;
            for (const auto& [k, v] : theirs.items()) {
                if (!k.is_str() || !read->count(k.as_str()) || !contains(k.as_str())) continue;
                FeaturePtr held = get(k.as_str());
                // The same definition under the same name needs no second feature; the one held
                // serves both readers.
                if (same_unnamed_definition(*this, held, feature_of_value(v), theirs)) continue;
                std::string fresh;
                // Counts up from 2 until the name is free both here and among the definition's own
                // parts. If x and x_2 are held and the definition carries x_3, x becomes x_4. The
                // first test makes the loop run at least once.
                for (int round = 2; fresh.empty() || contains(fresh) || theirs.get_text(fresh); ++round)
                    fresh = k.as_str() + "_" + std::to_string(round);
                renames.emplace(k.as_str(), std::move(fresh));
            }
            if (!renames.empty()) {
                FeaturePtr renamed = with_unnamed_renamed(pending[i], renames);
                // The container's entry is replaced only if it is this very object. A different
                // feature held under the name is not overwritten by the renamed copy.
                if (get(pending[i]->name) == pending[i]) set(renamed->name, renamed);
                pending[i] = std::move(renamed);
                // Only parts it reads are renamed: the copy reads them under their new names.
                for (const auto& [old_name, fresh] : renames) {
                    read->erase(old_name);
                    read->insert(fresh);
                }
            }
        }
        // Read only now, because a rename has put another feature in this place. The reference
        // goes into the feature, not into `pending`, so growing the vector below leaves it valid.
        const Value& unnamed = pending[i]->unnamed_dependencies;
        if (!unnamed.is_dict()) continue;
        for (const auto& [k, v] : unnamed.as_dict().items()) {
            std::string dep_name = require_name(k);
            // An unset `read` means no filtering. Otherwise parts the definition no longer reads
            // stay out of the container.
            if (read && !read->count(dep_name)) continue;
            // With unnamed features kept apart, a name still found here stands for the same
            // definition, as the differing ones were renamed above.
            if (contains(dep_name)) continue;
            FeaturePtr dep = feature_of_value(v);
            if (!dep)
                throw TypeError("the unnamed dependency " + py_repr_string(dep_name) + " of " +
                                py_repr_string(pending[i]->name) + " must be a Feature, not " + v.type_name());
            set(dep_name, dep);
            added.push_back(dep_name);
            pending.push_back(std::move(dep));
        }
    }
    return added;
}

void LocalFeatures::load_functions_in_local_function_registry() {
    require_step(current_steps().load_functions_in_local_function_registry,
                 "load_functions_in_local_function_registry")(*this);
}

// The choice whether to follow feature literals is handed to the step unchanged, including when it
// is unset.
void LocalFeatures::infer_attributes(const std::vector<std::string>& names, std::optional<bool> follow_feature_literals) {
    require_step(current_steps().infer_attributes, "infer_attributes")(*this, names, follow_feature_literals);
}

Value LocalFeatures::compute_features_per_layer(const std::shared_ptr<Dict>& additional_dependencies,
                                                std::optional<bool> follow_feature_literals) {
    return require_step(current_steps().compute_features_per_layer, "compute_features_per_layer")(
        *this, additional_dependencies, follow_feature_literals);
}

Value LocalFeatures::prepare_query() { return compute_features_per_layer(nullptr, false); }

// The first match settles the answer, and an empty container gives false.
// compute_local_features_base() uses the result to choose how dependencies are followed.
bool holds_feature_references(const LocalFeatures& local_features) {
    // Read in place: asked of every base container, it needs no copy of the names.
    for (const auto& [name, held] : local_features.features()->items()) {
        const std::string_view function = feature_in_value(held)->function;
        if (function == "VARIANT" || function == "MACRO" || function == "PREPARED_STATEMENT") return true;
    }
    return false;
}

// The order matters: the language is set before typing so the typing step sees it, and sealing
// comes last, once typing has finished without throwing. The sealing step is optional; the typing
// step is not.
void LocalFeatures::compute_local_features_base(LanguageEnum language) {
    set_language(language);
    infer_attributes(keys(), holds_feature_references(*this));
    LocalFeaturesSteps steps = current_steps();
    if (steps.seal_typing) steps.seal_typing(*this);
}

// Shows feature names only, not the features, which keeps error messages that embed it short of
// whole definitions.
std::string LocalFeatures::repr() const {
    std::string out = "LocalFeatures(features=" + py_repr(strings_value(keys()));
    out += ", language=" + (language_ ? enum_debug_form(enum_value(*language_).as_enum()) : std::string("None"));
    out += ", final_nodes=" + py_repr(final_nodes) + ")";
    return out;
}

namespace {

Value values_of(const LocalFeatures& lf) {
    Value out = Value::list();
    for (const auto& [k, v] : lf.features()->items()) out.items().push_back(v);
    return out;
}

// The name is borrowed from the argument: templates call this for each
// feature they show. The feature is given by reference, so that the one copy
// made of it is the call's result.
const Value& get_of(const LocalFeatures& lf, std::string_view name, const Value& fallback) {
    const Value* v = lf.features()->get_text(name);
    return v ? *v : fallback;
}

Value pop_of(LocalFeatures& lf, const std::string& name, const Value& fallback) {
    const Value* v = lf.features()->get(Value(name));
    if (!v) return fallback;
    // Copied out before the erase, since `v` points into the dictionary entry that is about to go.
    Value out = *v;
    lf.features()->erase(Value(name));
    return out;
}

void update_of(LocalFeatures& lf, const Value& other) {
    // A container is tried first and its features taken without a check; a dict goes through the
    // checking update, which changes nothing when an entry is wrong.
    if (auto source = local_features_of_value(other)) lf.update(*source);
    else if (other.is_dict()) lf.update(other.as_dict());
    else throw TypeError("update takes a LocalFeatures or a dict, not " + other.type_name());
}

// A list setting given a list (or tuple) of its own.
template <Value LocalFeatures::*Setting>
void set_list(LocalFeatures& lf, const ValueList& items) {
    lf.*Setting = Value::list(items);
}

}  // namespace

const MemberTable& LocalFeatures::member_table() {
    using LF = LocalFeatures;
    // Built once: every attribute read or method call on a container asks
    // for the table, so nothing is made before the built table is returned.
    static const MemberTable table([]() {
        // Default for the optional arguments: a script that leaves one out passes None, which get
        // and pop hand back for a missing name.
        const Value none;
        MemberTableBuilder<LF> b("LocalFeatures");
        b
            .attribute("features", [](const LF& lf) { return Value(lf.features()); }).shares_state()
            .attribute("final_nodes", &LF::final_nodes, &set_list<&LF::final_nodes>).shares_state()
            .attribute("options", &LF::options, &set_list<&LF::options>).shares_state()
            .attribute("intermediary_nodes", &LF::intermediary_nodes, &set_list<&LF::intermediary_nodes>)
            .shares_state()
            .attribute("isolated_features", &LF::isolated_features, &set_list<&LF::isolated_features>)
            .shares_state()
            .attribute("const_values", &LF::const_values).shares_state()
            .writable("_suppress_refresh", &LF::suppress_refresh)
            .method("keys", &LF::keys)
            .method("available_features_named", &LF::available_features_named)
            .method("items", &LF::all_items)
            .method("all_items", &LF::all_items)
            .method("values", &values_of)
            .method("get", &get_of, {param("name"), param("default", none)})
            .method("pop", &pop_of, {param("name"), param("default", none)})
            .method("update", &update_of, {param("other")})
            .method("update_feature_property", &LF::update_feature_property,
                    {param("feature_name"), param("property_name"), param("value")})
            .method("subset", &LF::subset, {param("feature_names")})
            .method("clone", &LF::clone)
            .method("get_language", &LF::language)
            .method("set_language", &LF::set_language, {param("language")})
            .method("set_final_nodes", &LF::set_final_nodes, {param("final_nodes")})
            .method("set_options", &LF::set_options, {param("options")})
            .method("set_const_values", &LF::set_const_values, {param("const_values")})
            .method("get_const_values", [](const LF& lf) { return lf.const_values; }).shares_state()
            .method("_is_refresh_suppressed", [](const LF& lf) { return lf.suppress_refresh; })
            .method("to_dict", &LF::to_dict)
            .method("load_features", &LF::load_features, {param("feature_names")})
            .method("load_unnamed_features", [](LF& lf) { lf.load_unnamed_features(); })
            .method("load_functions_in_local_function_registry",
                    [](LF& lf) { lf.load_functions_in_local_function_registry(); })
            .method("infer_attributes", &LF::infer_attributes,
                    {param("feature_names"), keyword("follow_feature_literals", none)})
            .method("compute_features_per_layer", &LF::compute_features_per_layer,
                    {keyword("additional_dependencies", none), keyword("follow_feature_literals", none)})
            .method("prepare_query", &LF::prepare_query)
            .method("refresh", &LF::refresh)
            .method("compute_local_features_base", &LF::compute_local_features_base, {param("language")});
        // Each rewrite pass becomes a method under its own name. The passes singled out below take
        // an argument; a new pass without one needs no branch here.
        for (std::size_t i = 0; i < REWRITE_PASS_COUNT; ++i) {
            const RewritePass pass = static_cast<RewritePass>(i);
            const std::string name(rewrite_pass_name(pass));
            if (pass == RewritePass::REWRITE_BOUND_FEATURE_DEFINITIONS) {
                // `pass` is captured by value, because the method is called long after this loop
                // has ended.
                b.method(name, [pass](LF& lf, bool strict_mode) {
                    return run_container_rewrite(lf, pass, ContainerRewriteCall::strict(strict_mode));
                }, {param("strict_mode", Value(false))});
            } else if (pass == RewritePass::AGG_TRANSFORM_REWRITE) {
                b.method(name, [pass, name](LF& lf, const Value& query_attributes) {
                    // Null for a plain value as well as for an object of another kind, so one test
                    // below covers both.
                    auto qa = query_attributes.is_object()
                                  ? std::dynamic_pointer_cast<QueryAttributes>(query_attributes.as_object())
                                  : nullptr;
                    if (!qa) throw TypeError(name + "() query_attributes must be a QueryAttributes, not " +
                                             query_attributes.type_name());
                    return run_container_rewrite(lf, pass, ContainerRewriteCall::with_clauses(qa));
                }, {param("query_attributes")});
            } else if (pass == RewritePass::REWRITE_FEATURES_TABLES) {
                // A language left out arrives as an empty optional and is passed on that way, not
                // replaced by the container's language here.
                b.method(name, [pass](LF& lf, std::optional<LanguageEnum> language) {
                    return run_container_rewrite(lf, pass, ContainerRewriteCall::in_language(language));
                }, {keyword("language", none)});
            } else {
                b.method(name, [pass](LF& lf) { return run_container_rewrite(lf, pass); });
            }
        }
        return MemberTable(b);
    }());
    return table;
}

// Null, rather than an error, for anything else, so callers can use it as a test of the kind.
LocalFeaturesPtr local_features_of_value(const Value& v) {
    if (!v.is_object()) return nullptr;
    return std::dynamic_pointer_cast<LocalFeatures>(v.as_object());
}

// Follows one step only and does not check that the target is held. Empty for a name not held, for
// a feature that is no ALIAS, and for a target that is not a plain identifier; AliasEnds::of()
// chains these steps.
std::optional<std::string> aliased_name(const LocalFeatures& local_features, std::string_view name) {
    const FeaturePtr feature = local_features.get(name);
    if (!feature || feature->function != "ALIAS") return std::nullopt;
    const ExprPtr target = feature->param("feature");
    if (!target || !target->is_identifier()) return std::nullopt;
    return target->get_value_identifier();
}

// With a naming b, b naming c, and c no alias, asking for a walks a, b, c and records c as the end
// of all three. An answer once recorded is given again without reading the container, so the
// aliases must not change while this object is in use.
const std::string& AliasEnds::of(const std::string& start) {
    if (const auto found = ends_.find(start); found != ends_.end()) return found->second;
    std::optional<std::string> first = aliased_name(lf_, start);
    // Most names are no alias: they end at themselves, with nothing to walk.
    if (!first || !lf_.contains(*first) || *first == start) return ends_.try_emplace(start, start).first->second;
    std::vector<std::string> path{start, *first};
    // The path above has already copied the name, so it can be moved from here; the other order
    // would put an emptied string in the path.
    std::unordered_set<std::string> met{start, std::move(*first)};
    std::string end = start;
    while (true) {
        const std::string& at = path.back();
        // Reaching a name answered earlier ends the walk: its recorded end is the end for the
        // whole path.
        if (const auto found = ends_.find(at); found != ends_.end()) {
            end = found->second;
            break;
        }
        end = at;
        std::optional<std::string> next = aliased_name(lf_, at);
        // Three ways to stop at the current name: it is no alias, its target is not held, or the
        // target was met before. For a circle a, b, c asked from a, the walk stops at c, so all
        // three end there. The insert comes last so that only held targets are marked.
        if (!next || !lf_.contains(*next) || !met.insert(*next).second) break;
        // The push may move the path's strings, which invalidates `at`; it is not used after this
        // and is taken anew next round.
        path.push_back(std::move(*next));
    }
    // Recording the end for the whole path spares later questions about its middle names the walk.
    // A name that already has an end keeps it.
    for (const auto& name : path) ends_.try_emplace(name, end);
    return ends_.at(start);
}

// Hands over three functions that work on plain values: one makes an empty container, one takes a
// readable snapshot of a container, one compares two snapshots. It must run before anything asks
// for these services.
void initialize_datamodel() {
    install_local_features_services(
        {[] { return Value(std::make_shared<LocalFeatures>()); },
         [](const Value& container) {
             auto lf = local_features_of_value(container);
             if (!lf) throw TypeError("expected a LocalFeatures, not " + container.type_name());
             return readable_snapshot(*lf);
         },
         [](const Value& previous, const Value& current) { return compare_readable_snapshots(previous, current); }});
}

}  // namespace velmora
