#include "translator/dag/audit.hpp"

#include <vector>

#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"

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
    for (const Value& name : list_arg(list, label)) {
        if (!first) out += ", ";
        first = false;
        out += py_repr_string(text_arg(name, label));
    }
    return out + "]";
}

}  // namespace

std::string return_audit_layers(const Value& node_deps, const Value& final_nodes, const Value& isolated_nodes,
                                const Value& min_layers, const Value& max_layers_natural,
                                const Value& max_layers_final, const Value& plan, bool is_valid, const Value& errors,
                                const Value& artificial_deps) {
    const Dict& deps = dict_arg(node_deps, "node_deps");
    list_arg(final_nodes, "final_nodes");
    list_arg(isolated_nodes, "isolated_nodes");
    const Dict& min = dict_arg(min_layers, "min_layers");
    const Dict& natural = dict_arg(max_layers_natural, "max_layers_natural");
    const Dict& final_ = dict_arg(max_layers_final, "max_layers_final");
    const Dict& layers = dict_arg(plan, "plan");
    const ValueList& messages = list_arg(errors, "errors");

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
        const int64_t lo = bound_of(min, name, "min_layers values");
        const int64_t hi = bound_of(natural, name, "max_layers_natural values");
        if (hi > lo)
            lines.push_back("  " + text_arg(name, "node_deps names") + ": lives from layer " + std::to_string(lo) +
                            " to " + std::to_string(hi) + " (needed by dependents)");
    }
    lines.push_back("");
    lines.push_back("Nodes extended due to final node requirements:");
    for (const auto& [name, list] : deps.items()) {
        const int64_t lo = bound_of(natural, name, "max_layers_natural values");
        const int64_t hi = bound_of(final_, name, "max_layers_final values");
        if (hi > lo)
            lines.push_back("  " + name.as_str() + ": extended from " + std::to_string(lo) + " to " +
                            std::to_string(hi) + " (final node dependency)");
    }
    lines.push_back("");
    lines.push_back("Layer execution plan:");
    for (const auto& [number, record] : layers.items()) {
        if (!number.is_int() || number.is_bool()) refuse_value(ArgSite{"plan layer numbers"}, "an int", described(number));
        const Dict& r = dict_arg(record, "plan layers");
        const Value computed = r.get_or(Value("computed"), Value::list());
        const Value reported = r.get_or(Value("reported"), Value::list());
        lines.push_back("Layer " + std::to_string(number.as_int()) + ":");
        lines.push_back("  Computed: " + names_text(computed, "computed"));
        lines.push_back("  Reported: " + names_text(reported, "reported"));
        lines.push_back("");
    }
    lines.push_back("");
    lines.push_back(std::string("Plan valid: ") + (is_valid ? "True" : "False"));
    if (!messages.empty()) {
        lines.push_back("Errors:");
        for (const Value& m : messages) lines.push_back("  - " + text_arg(m, "errors items"));
    }
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace velmora::dag
