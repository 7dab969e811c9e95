/*
 * Turns the features of a container into plain nested maps and lists, and diffs two such results
 * by feature name. readable_snapshot renders each feature's parameters through readable_expr,
 * which calls readable_value for what a node holds; readable_value goes back to readable_expr when
 * it meets another expression. compare_readable_snapshots works only on finished snapshots, so it
 * needs no access to the features themselves.
 */
#include "datamodel/expr_and_features/readable_format.hpp"

#include <algorithm>

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// A value inside a readable expression, made JSON-writable.
Value readable_value(const Value& v) {
    // The tests for expression, feature and type come before the generic ones, since a value
    // caught by is_object below would be reduced to its str() text and lose its structure.
    if (expr_of_value(v)) return readable_expr(v);
    // A feature is shown by name only, so a snapshot does not descend into the features that its
    // expressions refer to.
    if (auto f = feature_of_value(v)) return Value(f->name);
    if (auto t = type_from_value(v)) return Value(t->serialize(LanguageEnum::OLVEX));
    if (v.is_sequence()) {
        Value out = Value::list();
        for (const auto& item : v.items()) out.items().push_back(readable_value(item));
        return out;
    }
    if (v.is_dict()) {
        Value out = Value::dict();
        for (const auto& [k, val] : v.as_dict().items()) out.as_dict().set(Value(py_str(k)), readable_value(val));
        return out;
    }
    if (v.is_enum()) return Value(v.as_str());
    if (v.is_object()) return Value(v.as_object()->str());
    return v;
}

// Sorting here is what gives the three lists of a comparison their ascending order, because names
// are appended in the order they are visited.
std::vector<std::string> sorted_keys(const Dict& d) {
    std::vector<std::string> out;
    for (const auto& [k, v] : d.items()) {
        if (!k.is_text()) throw TypeError("feature names must be str, not " + k.type_name());
        out.push_back(k.as_str());
    }
    std::sort(out.begin(), out.end());
    return out;
}

Value names_value(const std::vector<std::string>& names) {
    Value out = Value::list();
    for (const auto& n : names) out.items().push_back(Value(n));
    return out;
}

}  // namespace

Value readable_expr(const Value& expr) {
    auto e = expr_of_value(expr);
    // A plain value goes to readable_value, which returns here only if expr_of_value finds an
    // expression. Both functions use that same test, so they cannot bounce one value between them
    // forever.
    if (!e) return readable_value(expr);
    Value out = make_dict({{"kind", Value(enum_value(e->kind()).as_str())}});
    if (e->is_array()) {
        Value elements = Value::list();
        for (const auto& item : e->value().items()) elements.items().push_back(readable_expr(item));
        out.as_dict().set(Value("value"), elements);
    } else if (!e->is_empty()) {
        out.as_dict().set(Value("value"), readable_value(e->value()));
    }
    if (e->type()) out.as_dict().set(Value("type"), Value(e->type()->serialize(LanguageEnum::OLVEX)));
    return out;
}

Value readable_snapshot(const LocalFeatures& local_features) {
    Value out = Value::dict();
    for (const auto& [name, f] : local_features.all_items()) {
        // A name whose feature pointer is null gets no entry, so a comparison treats it as absent.
        if (!f) continue;
        Value feature = make_dict({{"function", Value(f->function)}});
        if (f->feature_type) feature.as_dict().set(Value("feature_type"), Value(f->feature_type->serialize(LanguageEnum::OLVEX)));
        Value params = Value::dict();
        for (const auto& [p, e] : f->params->items()) params.as_dict().set(Value(py_str(p)), readable_expr(e));
        feature.as_dict().set(Value("params"), params);
        out.as_dict().set(Value(name), feature);
    }
    return out;
}

Value compare_readable_snapshots(const Value& previous, const Value& current) {
    if (!previous.is_dict() || !current.is_dict())
        throw TypeError("readable snapshots must be dicts, not " + previous.type_name() + " and " + current.type_name());
    const Dict &prev = previous.as_dict(), &cur = current.as_dict();
    std::vector<std::string> added, removed, modified;
    // With previous {a, b} and current {b, c}, where b differs, this loop puts c in added and b in
    // modified; the second loop puts a in removed. The inner cur.get cannot be null, as the name
    // was taken from cur.
    for (const auto& name : sorted_keys(cur)) {
        const Value* before = prev.get(Value(name));
        if (!before) added.push_back(name);
        else if (!(*before == *cur.get(Value(name)))) modified.push_back(name);
    }
    for (const auto& name : sorted_keys(prev))
        if (!cur.contains(Value(name))) removed.push_back(name);
    bool changes = !added.empty() || !removed.empty() || !modified.empty();
    return make_dict({{"has_changes", Value(changes)},
                      {"added", names_value(added)},
                      {"removed", names_value(removed)},
                      {"modified", names_value(modified)}});
}

}  // namespace velmora
