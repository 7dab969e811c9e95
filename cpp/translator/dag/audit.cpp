/*
 * Writes the account of one layering as text, by two routes that must give the same bytes.
 * return_audit_layers checks plain Values, collects one string per line and joins them, while
 * audit_layers appends to a single string and reads the bounds from vectors indexed by node id.
 * audit_layers first tests that its keys are distinct and its bounds complete, and otherwise
 * converts its structures to Values and hands them over. The lines of long-lived nodes come from
 * shared helpers, but titles, indents and blank lines are spelled out in both writers, so they
 * have to be changed together.
 */
#include "translator/dag/audit.hpp"

#include <algorithm>
#include <vector>

#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"
#include "translator/dag/dag_values.hpp"

namespace velmora::dag {

namespace {

const Dict& dict_arg(const Value& v, std::string_view label) {
    if (!v.is_dict()) refuse_value(ArgSite{label}, "a dict", described(v));
    return v.as_dict();
}

const ValueList& list_arg(const Value& v, std::string_view label) {
    if (!v.is_list()) refuse_value(ArgSite{label}, "a list", described(v));
    return v.items();
}

const std::string& text_arg(const Value& v, std::string_view label) {
    if (!v.is_text()) refuse_value(ArgSite{label}, "a str", described(v));
    return v.as_str();
}

// A bool is refused by a test of its own, so True cannot pass for layer 1. The label names the map
// in the refusal of a wrong kind; a missing name is reported by the name itself.
int64_t bound_of(const Dict& bounds, const Value& name, std::string_view label) {
    const Value* v = bounds.get(name);
    if (!v) throw KeyError(name.as_str());
    if (!v->is_int() || v->is_bool()) refuse_value(ArgSite{label}, "an int", described(*v));
    return v->as_int();
}

// "['a', 'b']".
std::string names_text(const Value& list, std::string_view label) {
    std::string out = "[";
    bool first = true;
    // Items are checked while the text is built, so one item that is no text refuses the whole
    // list. An empty list leaves just the two brackets.
    for (const Value& name : list_arg(list, label)) {
        if (!first) out += ", ";
        first = false;
        out += py_repr_string(text_arg(name, label));
    }
    return out + "]";
}

// The line of a node that lives longer than its own layer needs, and of one
// kept longer for a final node: both audit writers give them, in one wording.
std::string lives_longer_line(std::string_view name, int64_t lo, int64_t hi) {
    // For a name a with the bounds 1 and 3 the line reads "  a: lives from layer 1 to 3 (needed by
    // dependents)".
    return "  " + std::string(name) + ": lives from layer " + std::to_string(lo) + " to " + std::to_string(hi) +
           " (needed by dependents)";
}

std::string extended_line(std::string_view name, int64_t lo, int64_t hi) {
    return "  " + std::string(name) + ": extended from " + std::to_string(lo) + " to " + std::to_string(hi) +
           " (final node dependency)";
}

}  // namespace

std::string return_audit_layers(const Value& node_deps, const Value& final_nodes, const Value& isolated_nodes,
                                const Value& min_layers, const Value& max_layers_natural,
                                const Value& max_layers_final, const Value& plan, bool is_valid, const Value& errors,
                                const Value& artificial_deps) {
    const Dict& deps = dict_arg(node_deps, "node_deps");
    // Called for the check of the kind alone: these two lists are printed whole through
    // sorted_pretty_json and not walked here.
    list_arg(final_nodes, "final_nodes");
    list_arg(isolated_nodes, "isolated_nodes");
    const Dict& min = dict_arg(min_layers, "min_layers");
    const Dict& natural = dict_arg(max_layers_natural, "max_layers_natural");
    const Dict& final_ = dict_arg(max_layers_final, "max_layers_final");
    const Dict& layers = dict_arg(plan, "plan");
    const ValueList& messages = list_arg(errors, "errors");

    // The empty strings turn into blank lines when everything is joined at the end; audit_layers
    // writes them as extra newlines.
    std::vector<std::string> lines = {
        "Column dependencies: " + sorted_pretty_json(node_deps),
        "Final nodes: " + sorted_pretty_json(final_nodes),
        "Isolated nodes: " + sorted_pretty_json(isolated_nodes),
        "",
        "Min layers: " + sorted_pretty_json(min_layers),
        "Max layers (natural): " + sorted_pretty_json(max_layers_natural),
        "Max layers (with finals): " + sorted_pretty_json(max_layers_final),
        "",
    };
    // None and an empty map both leave the section out. A map that has names but only empty lists
    // still gets the heading and the blank line after it, with no names between.
    if (!artificial_deps.is_none() && !dict_arg(artificial_deps, "artificial_deps").empty()) {
        lines.push_back("Artificial dependencies for isolation:");
        for (const auto& [name, list] : artificial_deps.as_dict().items())
            if (!list_arg(list, "artificial_deps entries").empty())
                lines.push_back("  " + text_arg(name, "artificial_deps names") + ": " +
                                names_text(list, "artificial_deps entries"));
        lines.push_back("");
    }
    lines.push_back("Nodes extended due to internal reporting:");
    for (const auto& [name, list] : deps.items()) {
        // Looked up for each name of node_deps, so a missing bound is reported even when the name
        // would print no line.
        const int64_t lo = bound_of(min, name, "min_layers values");
        const int64_t hi = bound_of(natural, name, "max_layers_natural values");
        if (hi > lo) lines.push_back(lives_longer_line(text_arg(name, "node_deps names"), lo, hi));
    }
    lines.push_back("");
    lines.push_back("Nodes extended due to final node requirements:");
    // Compares the next pair of bounds, so one name can stand in both sections: with min 1,
    // natural 3 and final 5 it lives from layer 1 to 3 above and is extended from 3 to 5 here.
    for (const auto& [name, list] : deps.items()) {
        const int64_t lo = bound_of(natural, name, "max_layers_natural values");
        const int64_t hi = bound_of(final_, name, "max_layers_final values");
        if (hi > lo) lines.push_back(extended_line(name.as_str(), lo, hi));
    }
    lines.push_back("");
    lines.push_back("Layer execution plan:");
    for (const auto& [number, record] : layers.items()) {
        if (!number.is_int() || number.is_bool()) refuse_value(ArgSite{"plan layer numbers"}, "an int", described(number));
        const Dict& r = dict_arg(record, "plan layers");
        // A layer record without "computed" or "reported" counts as one with an empty list and
        // prints [].
        const Value computed = r.get_or(Value("computed"), Value::list());
        const Value reported = r.get_or(Value("reported"), Value::list());
        lines.push_back("Layer " + std::to_string(number.as_int()) + ":");
        lines.push_back("  Computed: " + names_text(computed, "computed"));
        lines.push_back("  Reported: " + names_text(reported, "reported"));
        lines.push_back("");
    }
    // Each layer has already added a blank line of its own, so two blank lines stand before the
    // verdict, or one when the plan has no layers.
    lines.push_back("");
    lines.push_back(std::string("Plan valid: ") + (is_valid ? "True" : "False"));
    if (!messages.empty()) {
        lines.push_back("Errors:");
        for (const Value& m : messages) lines.push_back("  - " + text_arg(m, "errors items"));
    }
    std::string out;
    // The newline goes between lines and not after the last, so the text ends without one.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

namespace {

// The ids in the order the JSON writer sorts their names.
std::vector<NodeId> by_name(std::vector<NodeId> ids, const NameTable& names) {
    // Sorts the copy taken by value; the caller's list keeps its order.
    std::sort(ids.begin(), ids.end(), [&names](NodeId a, NodeId b) { return names.name_less(a, b); });
    return ids;
}

// A list of names as sorted_pretty_json writes it at `level`.
void write_names(std::string& out, const std::vector<NodeId>& ids, const NameTable& names, int level) {
    if (ids.empty()) {
        out += "[]";
        return;
    }
    // The opening bracket takes the place of the comma before the first item, so the loop needs no
    // case of its own for it. Names stay in list order; only map keys are sorted. The closing
    // bracket goes back to `level`, one step left of the items.
    for (size_t i = 0; i < ids.size(); ++i) {
        append_json_break(out, i ? ',' : '[', level + 1);
        append_json_quoted(out, names.name(ids[i]));
    }
    append_json_newline(out, level);
    out += ']';
}

// A map keyed by names (distinct), with each key's value written by `write`.
template <class Write>
void write_name_map(std::string& out, const std::vector<NodeId>& keys, const NameTable& names, Write&& write) {
    if (keys.empty()) {
        out += "{}";
        return;
    }
    // Each key in the list is written once per occurrence, so a repeated id would put the same key
    // into the JSON twice. audit_layers therefore tests for distinct keys before it comes here.
    const std::vector<NodeId> order = by_name(keys, names);
    for (size_t k = 0; k < order.size(); ++k) {
        append_json_break(out, k ? ',' : '{', 1);
        append_json_quoted(out, names.name(order[k]));
        out.append(": ", 2);
        write(order[k]);
    }
    append_json_newline(out, 0);
    out += '}';
}

// "['a', 'b']".
std::string names_list_text(const std::vector<NodeId>& ids, const NameTable& names) {
    std::string out = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += ", ";
        out += py_repr_string(names.name(ids[i]));
    }
    return out + "]";
}

// Each name's layer by id, or false when a name is given twice.
bool layers_by_id(const LayerMap& map, size_t count, std::vector<int64_t>& layer, std::vector<char>& known) {
    // A layer of 0 is a real value and also the filler, so `known` is what tells a name on layer 0
    // from a name without a layer. Ids index both vectors directly and must be below `count`.
    // After a false return the vectors are only partly filled.
    layer.assign(count, 0);
    known.assign(count, 0);
    for (const auto& [id, l] : map) {
        const size_t at = static_cast<size_t>(id);
        if (known[at]) return false;
        known[at] = 1;
        layer[at] = l;
    }
    return true;
}

bool distinct_keys(const std::vector<NodeId>& keys, size_t count) {
    std::vector<char> seen(count, 0);
    for (NodeId id : keys) {
        if (seen[static_cast<size_t>(id)]) return false;
        seen[static_cast<size_t>(id)] = 1;
    }
    return true;
}

std::vector<NodeId> keys_of(const LayerMap& map) {
    std::vector<NodeId> out;
    out.reserve(map.size());
    for (const auto& entry : map) out.push_back(entry.first);
    return out;
}

}  // namespace

std::string audit_layers(const DepMap& node_deps, const std::vector<NodeId>& final_nodes,
                         const std::vector<NodeId>& isolated_nodes, const LayerBounds& bounds, const LayerPlan& plan,
                         bool is_valid, const std::vector<std::string>& errors, const NameTable& names) {
    // Every id in the maps, lists and bounds has to be below this count, as the vectors here are
    // indexed by id without a check.
    const size_t count = names.size();
    std::vector<int64_t> min, natural, final_;
    std::vector<char> has_min, has_natural, has_final;
    // The chain stops at the first failure and can leave later vectors empty.
    bool plain = distinct_keys(node_deps.keys, count) && distinct_keys(bounds.artificial_deps.keys, count) &&
                 layers_by_id(bounds.min_layers, count, min, has_min) &&
                 layers_by_id(bounds.max_layers_natural, count, natural, has_natural) &&
                 layers_by_id(bounds.max_layers_final, count, final_, has_final);
    for (NodeId id : node_deps.keys) {
        const size_t at = static_cast<size_t>(id);
        // `plain` is tested first for that reason: once it is false, the has_ vectors may have no
        // entry at this index.
        plain = plain && has_min[at] && has_natural[at] && has_final[at];
    }
    std::vector<int64_t> numbers;
    for (const PlanLayer& layer : plan) numbers.push_back(layer.number);
    std::sort(numbers.begin(), numbers.end());
    // The plain form is keyed by layer number, so two layers numbered 2 would become one entry
    // there but two blocks here. Sorting puts equal numbers side by side for the test.
    plain = plain && std::adjacent_find(numbers.begin(), numbers.end()) == numbers.end();
    if (!plain) {
        Value messages = Value::list();
        for (const auto& e : errors) messages.items().emplace_back(e);
        return return_audit_layers(dep_map_to_value(node_deps, names), names_to_value(final_nodes, names),
                                   names_to_value(isolated_nodes, names), layer_map_to_value(bounds.min_layers, names),
                                   layer_map_to_value(bounds.max_layers_natural, names),
                                   layer_map_to_value(bounds.max_layers_final, names), plan_to_value(plan, names),
                                   is_valid, messages, dep_map_to_value(bounds.artificial_deps, names));
    }

    std::string out = "Column dependencies: ";
    // Keys are written in name order while the lists stand in key order, so each id is led back to
    // its own list through this table.
    const std::vector<int32_t> position = node_deps.key_positions(count);
    write_name_map(out, node_deps.keys, names, [&](NodeId id) {
        write_names(out, node_deps.lists[static_cast<size_t>(position[static_cast<size_t>(id)])], names, 1);
    });
    out += "\nFinal nodes: ";
    write_names(out, final_nodes, names, 0);
    out += "\nIsolated nodes: ";
    write_names(out, isolated_nodes, names, 0);
    // Titles below start with their own newline, so this extra one makes the blank line: "\n"
    // followed by "\nMin layers: " matches the empty string among the other writer's lines.
    out += "\n";
    auto write_layers = [&](const char* title, const LayerMap& map, const std::vector<int64_t>& layer) {
        out += title;
        write_name_map(out, keys_of(map), names,
                       [&](NodeId id) { append_json_int(out, layer[static_cast<size_t>(id)]); });
    };
    write_layers("\nMin layers: ", bounds.min_layers, min);
    write_layers("\nMax layers (natural): ", bounds.max_layers_natural, natural);
    write_layers("\nMax layers (with finals): ", bounds.max_layers_final, final_);
    out += "\n";
    if (!bounds.artificial_deps.empty()) {
        out += "\nArtificial dependencies for isolation:";
        for (size_t k = 0; k < bounds.artificial_deps.size(); ++k) {
            // The heading is already out at this point, as in the other writer, which also skips
            // just the line of an empty list.
            if (bounds.artificial_deps.lists[k].empty()) continue;
            out += "\n  ";
            out += names.name(bounds.artificial_deps.keys[k]);
            out += ": ";
            out += names_list_text(bounds.artificial_deps.lists[k], names);
        }
        out += "\n";
    }
    // The nodes whose upper bound `hi` passes their lower bound `lo`.
    auto write_longer = [&](const std::vector<int64_t>& lo, const std::vector<int64_t>& hi, auto line) {
        // Goes through the names in the order of node_deps, not sorted by name like the maps
        // above. The vectors can be read for each of them because the test above found all three
        // bounds.
        for (NodeId id : node_deps.keys) {
            const size_t at = static_cast<size_t>(id);
            if (hi[at] > lo[at]) {
                out += '\n';
                out += line(names.name(id), lo[at], hi[at]);
            }
        }
    };
    out += "\nNodes extended due to internal reporting:";
    write_longer(min, natural, lives_longer_line);
    out += "\n\nNodes extended due to final node requirements:";
    write_longer(natural, final_, extended_line);
    out += "\n\nLayer execution plan:";
    // Layers are printed in plan order; the sorted copy of the numbers served only the test for
    // duplicates.
    for (const PlanLayer& layer : plan) {
        out += "\nLayer " + std::to_string(layer.number) + ":";
        out += "\n  Computed: " + names_list_text(layer.computed, names);
        out += "\n  Reported: " + names_list_text(layer.reported, names);
        out += "\n";
    }
    // A layer block ends in a newline, so these two add up to two blank lines after the last layer
    // and to one when the plan is empty.
    out += "\n\nPlan valid: ";
    out += is_valid ? "True" : "False";
    if (!errors.empty()) {
        out += "\nErrors:";
        for (const auto& e : errors) out += "\n  - " + e;
    }
    return out;
}

}  // namespace velmora::dag
