/*
 * Converts between plain values and the planner's id structures, in one reader and one writer per
 * shape. The readers check each value's kind as they reach it and intern names into the caller's
 * table, so ids follow the order in which the names are met. The writers turn ids back into names
 * and need the same table the ids came from. A refusal can come halfway through a read, and names
 * interned before it stay in the table.
 */
#include "translator/dag/dag_values.hpp"

#include <string>

#include "shared/value_codec.hpp"

namespace velmora::dag {

namespace {

const Dict& dict_of(const Value& v, std::string_view label) {
    if (!v.is_dict()) refuse_value(ArgSite{label}, "a dict", described(v));
    return v.as_dict();
}

const std::string& name_of(const Value& v, std::string_view label) {
    if (!v.is_text()) refuse_value(ArgSite{label}, "a str", described(v));
    return v.as_str();
}

// A bool is refused on its own test, so True cannot pass for layer 1.
int64_t layer_of(const Value& v, std::string_view label) {
    if (!v.is_int() || v.is_bool()) refuse_value(ArgSite{label}, "an int", described(v));
    return v.as_int();
}

}  // namespace

// Two passes over the dict, so that new keys take their ids before names that stand only in lists:
// on an empty table, {"a": ["c"], "b": ["a"]} gives a=0, b=1, c=2, where a single pass would give
// c=1. Both passes run in the dict's order, which keeps lists[i] beside keys[i].
DepMap dep_map_from_value(const Value& map, NameTable& names, std::string_view label) {
    const Dict& d = dict_of(map, label);
    const std::string key_label = std::string(label) + " keys";
    const std::string list_label = std::string(label) + " values";
    const std::string item_label = std::string(label) + " items";
    DepMap out;
    for (const auto& [key, list] : d.items()) out.keys.push_back(names.intern(name_of(key, key_label)));
    for (const auto& [key, list] : d.items()) {
        if (!list.is_list()) refuse_value(ArgSite{list_label}, "a list", described(list));
        std::vector<NodeId> ids;
        ids.reserve(list.items().size());
        for (const Value& item : list.items()) ids.push_back(names.intern(name_of(item, item_label)));
        out.lists.push_back(std::move(ids));
    }
    return out;
}

// Every id in the map must come from `names`, since the look-up of a name checks no range.
// `distinct_keys` is the caller's promise and is not verified here; without it each key goes
// through `set`.
Value dep_map_to_value(const DepMap& map, const NameTable& names, bool distinct_keys) {
    Value out = Value::dict();
    Dict& d = out.as_dict();
    d.reserve(map.size());
    for (size_t i = 0; i < map.size(); ++i) {
        Value key(names.name(map.keys[i]));
        if (distinct_keys) d.append_new(std::move(key), names_to_value(map.lists[i], names));
        else d.set(key, names_to_value(map.lists[i], names));
    }
    return out;
}

// The order and repeats of the list are kept: ["x", "y", "x"] becomes three ids, the first and
// last equal.
std::vector<NodeId> names_from_value(const Value& list, NameTable& names, std::string_view label) {
    if (!list.is_list()) refuse_value(ArgSite{label}, "a list", described(list));
    const std::string item_label = std::string(label) + " items";
    std::vector<NodeId> out;
    out.reserve(list.items().size());
    for (const Value& item : list.items()) out.push_back(names.intern(name_of(item, item_label)));
    return out;
}

Value names_to_value(const std::vector<NodeId>& ids, const NameTable& names) {
    Value out = Value::list();
    out.items().reserve(ids.size());
    for (NodeId id : ids) out.items().emplace_back(names.name(id));
    return out;
}

LayerMap layer_map_from_value(const Value& map, NameTable& names, std::string_view label) {
    const Dict& d = dict_of(map, label);
    const std::string key_label = std::string(label) + " keys";
    const std::string value_label = std::string(label) + " values";
    LayerMap out;
    out.reserve(d.size());
    for (const auto& [key, layer] : d.items())
        out.emplace_back(names.intern(name_of(key, key_label)), layer_of(layer, value_label));
    return out;
}

Value layer_map_to_value(const LayerMap& map, const NameTable& names, bool distinct_keys) {
    Value out = Value::dict();
    Dict& d = out.as_dict();
    d.reserve(map.size());
    for (const auto& [id, layer] : map) {
        if (distinct_keys) d.append_new(Value(names.name(id)), Value(static_cast<long long>(layer)));
        else d.set(Value(names.name(id)), Value(static_cast<long long>(layer)));
    }
    return out;
}

// Here the keys are the layer numbers, so only the lists add names to the table, layer by layer in
// the dict's order.
LayerLists layer_lists_from_value(const Value& map, NameTable& names, std::string_view label) {
    const Dict& d = dict_of(map, label);
    const std::string key_label = std::string(label) + " keys";
    const std::string list_label = std::string(label) + " values";
    LayerLists out;
    out.reserve(d.size());
    for (const auto& [layer, list] : d.items())
        out.emplace_back(layer_of(layer, key_label), names_from_value(list, names, list_label));
    return out;
}

Value layer_lists_to_value(const LayerLists& layers, const NameTable& names, bool distinct_keys) {
    Value out = Value::dict();
    Dict& d = out.as_dict();
    d.reserve(layers.size());
    for (const auto& [layer, ids] : layers) {
        if (distinct_keys) d.append_new(Value(static_cast<long long>(layer)), names_to_value(ids, names));
        else d.set(Value(static_cast<long long>(layer)), names_to_value(ids, names));
    }
    return out;
}

// Layers stay in the order of the dict and are not sorted by number. A refusal inside a record is
// labelled just "computed" or "reported", without the label of the whole plan.
LayerPlan plan_from_value(const Value& plan, NameTable& names, std::string_view label) {
    const Dict& d = dict_of(plan, label);
    const std::string number_label = std::string(label) + " layer numbers";
    const std::string record_label = std::string(label) + " layers";
    LayerPlan out;
    for (const auto& [number, record] : d.items()) {
        PlanLayer layer;
        layer.number = layer_of(number, number_label);
        const Dict& r = dict_of(record, record_label);
        // An absent key leaves the list empty, but a key that is present must hold a list.
        if (const Value* computed = r.get(Value("computed"))) layer.computed = names_from_value(*computed, names, "computed");
        if (const Value* reported = r.get(Value("reported"))) layer.reported = names_from_value(*reported, names, "reported");
        out.push_back(std::move(layer));
    }
    return out;
}

// Takes no promise of distinct numbers, so each layer goes through `set`. Both lists are written
// even when empty.
Value plan_to_value(const LayerPlan& plan, const NameTable& names) {
    Value out = Value::dict();
    for (const auto& layer : plan)
        out.as_dict().set(Value(static_cast<long long>(layer.number)),
                          make_dict({{"computed", names_to_value(layer.computed, names)},
                                     {"reported", names_to_value(layer.reported, names)}}));
    return out;
}

}  // namespace velmora::dag
