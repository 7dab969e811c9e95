/*
 * Builds a step-by-step report of how local features change across a series of snapshots, and
 * renders it as text or as a nested value. process_local_features_for_summary picks the snapshots
 * out of the outputs, orders them and compares each with the one before; both generate functions
 * read a list of steps in the shape it returns. The text form works down from features to
 * parameters to expressions, each level returning unindented or prefixed lines for the one above.
 * The installed provider of parameter positions is the state kept between calls, and a mutex
 * guards it.
 */
#include "shared/rewrite_summary.hpp"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "shared/errors.hpp"
#include "shared/local_features_services.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// The returned reference points into `v`, so callers that keep it must keep the Value as well.
// `what` only names the culprit in the error.
const Dict& as_map(const Value& v, const char* what) {
    if (!v.is_dict()) throw TypeError(std::string(what) + " must be a dict, not " + v.type_name());
    return v.as_dict();
}

const Value& required(const Dict& map, const char* key) {
    const Value* v = map.get(Value(key));
    if (!v) throw KeyError(py_repr(Value(key)));
    return *v;
}

// An optional map entry, or an empty map.
Value map_or_empty(const Dict& map, const char* key) {
    // The type check runs on whichever value was taken, so an entry of another type throws with
    // the key as its name instead of counting as empty.
    Value v = map.get_or(Value(key), Value::dict());
    as_map(v, key);
    return v;
}

const ValueList& names_of(const Value& v, const char* what) {
    if (!v.is_sequence()) throw TypeError(std::string(what) + " must be a list, not " + v.type_name());
    return v.items();
}

std::string text_of(const Value& v, const char* what) {
    if (!v.is_text()) throw TypeError(std::string(what) + " must be a str, not " + v.type_name());
    return v.as_str();
}

// Gives listings an order that does not depend on how the dict was filled. A key that is not text
// throws.
std::vector<std::string> sorted_keys(const Dict& map) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : map.items()) keys.push_back(text_of(k, "a feature name"));
    std::sort(keys.begin(), keys.end());  // UTF-8 byte order is code point order
    return keys;
}

std::string strip(std::string_view s) { return std::string(strip_unicode_space(s)); }

// Cuts a text into slices of `width` code points, the last one shorter.
std::vector<std::string> slices(std::string_view s, size_t width) {
    // Counting by code point keeps a multi-byte character whole: 170 characters at width 80 give
    // slices of 80, 80 and 10. An empty text gives no slices, and `width` must be above zero or
    // `i` would never advance.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t start = i;
        for (size_t n = 0; n < width && i < s.size(); ++n) next_code_point(s, i);
        out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

// Keeps empty pieces, so join_lines restores the input exactly: "a\n" gives "a" and "", and an
// empty text gives one empty line.
std::vector<std::string> split_lines(std::string_view s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = s.find('\n', start)) != std::string_view::npos; start = nl + 1)
        out.emplace_back(s.substr(start, nl - start));
    out.emplace_back(s.substr(start));
    return out;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// ARRAY, ROW and plain lists: one element per line between the brackets.
std::string format_elements(const ValueList& elements, int64_t indent, const std::string& open,
                            const std::string& close) {
    const std::string pad(static_cast<size_t>(2 * indent), ' ');
    std::vector<std::string> lines{pad + open};
    for (const Value& element : elements) {
        if (!(element.is_none() || element.is_text() || element.is_list() || element.is_dict()))
            throw TypeError("a readable expression must be None, a str, a list or a dict, not " + element.type_name());
        // Stripping removes the padding of the element's first line only; its later lines keep
        // what the deeper indent gave them. For a list holding the list ["b"] at indent 0, the
        // inner bracket opens after four spaces, b stands after six and the inner bracket closes
        // after two.
        lines.push_back(pad + "    " + strip(format_expr_for_txt(element, indent + 1)) + ",");
    }
    lines.push_back(pad + close);
    return join_lines(lines);
}

// Guards the function object that provider() returns; take it for each read or replacement.
std::mutex provider_mutex;
// Built on the first call, so a provider can be installed from another file's static
// initialisation without depending on its order.
FunctionPositionsProvider& provider() {
    static FunctionPositionsProvider p;
    return p;
}

// The declared parameter names, or nothing when they cannot be had.
std::optional<std::vector<std::string>> declared_positions(const std::string& function_name) {
    // The provider is copied under the lock and called after it is released, so a slow provider
    // holds up nobody and one that installs another provider does not deadlock.
    FunctionPositionsProvider p;
    {
        std::lock_guard<std::mutex> lock(provider_mutex);
        p = provider();
    }
    if (!p) return std::nullopt;
    Value declared;
    try {
        declared = p(function_name);
    } catch (const std::exception&) {
        // A failing lookup only costs the declared order: the caller falls back to ascending names
        // and the report is still written.
        return std::nullopt;
    }
    if (!declared.is_list()) return std::nullopt;
    std::vector<std::string> names;
    for (const Value& name : declared.items()) {
        // One name that is not a str discards the whole declaration, since a partial order would
        // misplace the rest.
        if (!name.is_str()) return std::nullopt;
        names.push_back(name.as_str());
    }
    return names;
}

}  // namespace

// Installing an empty function removes the provider, and parameters are then listed in ascending
// order.
void set_function_positions_provider(FunctionPositionsProvider p) {
    std::lock_guard<std::mutex> lock(provider_mutex);
    provider() = std::move(p);
}

// Declared names come first in their declared order, then the undeclared ones ascending. With x,
// y, z declared and b, z, a, x given, the result is x, z, a, b: y is dropped because the feature
// does not carry it.
std::vector<std::string> get_param_order_for_function(const std::string& function_name,
                                                      const std::vector<std::string>& param_names) {
    std::vector<std::string> ascending = param_names;
    std::sort(ascending.begin(), ascending.end());
    auto declared = declared_positions(function_name);
    if (!declared) return ascending;
    std::vector<std::string> order;
    for (const std::string& name : *declared)
        if (std::find(param_names.begin(), param_names.end(), name) != param_names.end()) order.push_back(name);
    for (const std::string& name : ascending)
        if (std::find(declared->begin(), declared->end(), name) == declared->end()) order.push_back(name);
    return order;
}

// Renders one expression, recursing through format_elements for lists, arrays and rows. The result
// may span several lines and has no final line feed; its first line carries the padding, which
// callers strip when they place the text after something else.
std::string format_expr_for_txt(const Value& expr, int64_t indent) {
    const std::string pad(static_cast<size_t>(2 * std::max<int64_t>(indent, 0)), ' ');
    if (expr.is_none()) return pad + "None";
    if (expr.is_text()) return pad + expr.as_str();
    if (expr.is_list()) {
        if (expr.items().empty()) return pad + "[]";
        return format_elements(expr.items(), indent, "[", "]");
    }
    if (!expr.is_dict())
        throw TypeError("a readable expression must be None, a str, a list or a dict, not " + expr.type_name());
    const Dict& map = expr.as_dict();
    // A dict without a kind gets "?" and reaches the generic form at the end, so an incomplete
    // expression is still printed.
    const std::string kind = py_str(map.get_or(Value("kind"), Value("?")));
    const Value value = map.get_or(Value("value"));
    const std::string type = py_str(map.get_or(Value("type"), Value("")));

    if (kind == "EMPTY") return pad + "EMPTY";
    if (kind == "IDENTIFIER") return pad + "IDENTIFIER[" + py_str(value) + ", " + type + "]";
    if (kind == "LITERAL") {
        const std::string text = py_str(value);
        const bool multiline = text.find('\n') != std::string::npos;
        // The limit counts code points, not bytes. A one-line text of 81 characters is cut into 80
        // and 1, while a text with line feeds is split at those only, and its lines may be longer
        // than 80.
        if (!multiline && count_code_points(text) <= 80) return pad + "LITERAL[" + text + ", " + type + "]";
        std::vector<std::string> lines{pad + "LITERAL["};
        for (const std::string& piece : multiline ? split_lines(text) : slices(text, 80))
            lines.push_back(pad + "    " + piece);
        lines.push_back(pad + ", " + type + "]");
        return join_lines(lines);
    }
    if (kind == "ARRAY" || kind == "ROW") {
        const bool array = kind == "ARRAY";
        // Only the empty form shows the element type, as in ARRAY<BIGINT>[], because there are no
        // elements to tell it from. The test comes before the sequence check, so a None value also
        // prints as empty.
        if (!value.truthy()) return pad + (array ? "ARRAY<" + type + ">[]" : "ROW<" + type + ">()");
        if (!value.is_sequence())
            throw TypeError("the value of " + kind + " must be a list, not " + value.type_name());
        return format_elements(value.items(), indent, array ? "ARRAY[" : "ROW(", array ? "]" : ")");
    }
    // Any other kind prints as its name around its value: kind INPUT with value x gives INPUT[x].
    return pad + kind + "[" + py_str(value) + "]";
}

// Returns lines rather than one text so that the caller can append them to its own. For a feature
// named total the first line reads like "total : BIGINT := ADD(", and a lone ")" closes it even
// when there are no parameters.
std::vector<std::string> format_feature_for_txt(const Value& feature_name, const Value& feature_info,
                                                const std::string& prefix) {
    const std::string name = text_of(feature_name, "feature_name");
    const Dict& info = as_map(feature_info, "feature_info");
    const Value function = info.get_or(Value("function"), Value("?"));
    const std::string type = py_str(info.get_or(Value("feature_type"), Value("UNKNOWN")));
    std::vector<std::string> lines{prefix + name + " : " + type + " := " + py_str(function) + "("};

    const Value params = map_or_empty(info, "params");
    if (!params.as_dict().empty()) {
        // The function has to be text only when there are parameters, since its name is then used
        // to look up their order.
        const std::string function_name = text_of(function, "function");
        std::vector<std::string> param_names;
        for (const auto& [k, v] : params.as_dict().items()) param_names.push_back(text_of(k, "a parameter name"));
        for (const std::string& param : get_param_order_for_function(function_name, param_names)) {
            // The dereference relies on get_param_order_for_function returning only names from
            // `param_names`; names that just the provider knows must stay filtered out there.
            const Value& expr = *params.as_dict().get(Value(param));
            if (!(expr.is_none() || expr.is_text() || expr.is_list() || expr.is_dict()))
                throw TypeError("a parameter value must be None, a str, a list or a dict, not " + expr.type_name());
            const std::string rendered = format_expr_for_txt(expr, 0);
            // A value that fits on one line follows the equals sign. A longer one starts on the
            // next line, each of its lines four spaces deeper than the parameter name.
            if (rendered.find('\n') == std::string::npos) {
                lines.push_back(prefix + "    " + param + " = " + strip(rendered));
                continue;
            }
            lines.push_back(prefix + "    " + param + " =");
            for (const std::string& piece : split_lines(strip(rendered))) lines.push_back(prefix + "        " + piece);
        }
    }
    lines.push_back(prefix + ")");
    return lines;
}

// Returns the steps and the position of the last snapshot. With fewer than two snapshots there is
// nothing to compare, so the list is empty and the position unset.
std::pair<Value, std::optional<int64_t>> process_local_features_for_summary(const Value& outputs,
                                                                            const Value& index_mapping,
                                                                            const std::string& ns) {
    struct Snapshot {
        int64_t position;
        std::string name;
        Value container;
    };
    const Dict& mapping = as_map(index_mapping, "index_mapping");
    std::vector<Snapshot> snapshots;
    for (const auto& [key, value] : as_map(outputs, "outputs").items()) {
        const std::string name = text_of(key, "an output name");
        // Both tests are needed: the name must be that of a local features output and the value
        // must really be such a container. Other outputs are passed over without an error.
        if (!is_local_features_output(name) || !is_local_features(value)) continue;
        // Positions are looked up under the full reference, namespace and name joined by a dot. An
        // output missing from the mapping takes "000", which is position 0, and so sorts ahead of
        // the numbered ones.
        const Value position = mapping.get_or(Value(ns + "." + name), Value("000"));
        const std::string digits = text_of(position, "a position");
        // std::stoll would accept a sign, leading spaces or trailing letters, so only plain digits
        // are let through; "007" becomes 7.
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw ValueError("invalid literal for int() with base 10: " + py_repr(position));
        snapshots.push_back({std::stoll(digits), name, value});
    }
    // Comparing numbers puts 9 before 10, which comparing the texts would not. Snapshots with
    // equal positions, such as several unmapped ones, keep the order of `outputs`.
    std::stable_sort(snapshots.begin(), snapshots.end(),
                     [](const Snapshot& a, const Snapshot& b) { return a.position < b.position; });
    if (snapshots.size() < 2) return {Value::list(), std::nullopt};

    Value steps = Value::list();
    Value previous;
    for (size_t i = 0; i < snapshots.size(); ++i) {
        Value readable = local_features_to_readable_format(snapshots[i].container);
        const Dict& features = as_map(readable, "the readable snapshot");
        // The first snapshot has no predecessor, so all its features count as added and the step
        // has no "previous_features" entry. Readers of the steps must cope with that.
        if (i == 0) {
            ValueList added;
            for (const std::string& name : sorted_keys(features)) added.push_back(Value(name));
            steps.items().push_back(make_dict({{"step_name", Value(snapshots[i].name)},
                                               {"has_changes", Value(true)},
                                               {"added", Value::list(std::move(added))},
                                               {"modified", Value::list()},
                                               {"removed", Value::list()},
                                               {"final_features", readable}}));
        } else {
            // Each snapshot is compared with its direct predecessor, not with the first one, so a
            // feature added and later removed shows up in both steps.
            Value comparison = compare_local_features_readable(previous, readable);
            const Dict& c = as_map(comparison, "the comparison");
            steps.items().push_back(make_dict({{"step_name", Value(snapshots[i].name)},
                                               {"has_changes", required(c, "has_changes")},
                                               {"added", required(c, "added")},
                                               {"removed", required(c, "removed")},
                                               {"modified", required(c, "modified")},
                                               {"final_features", readable},
                                               {"previous_features", previous}}));
        }
        previous = readable;
    }
    return {steps, snapshots.back().position};
}

// Writes the steps in order and then the features left after the last one. Within a changed step
// the sections run modified, added, removed, and an empty section is left out together with its
// heading.
std::string generate_rewrite_summary_txt(const Value& steps) {
    const std::string rule(80, '='), dashes(80, '-');
    std::vector<std::string> lines{rule, "LOCAL FEATURES REWRITE SUMMARY", rule, ""};
    // Returns false and writes nothing when the snapshot lacks the feature. Callers use that to
    // avoid a blank line with no feature above it.
    auto append_feature = [&](const Value& name, const Dict& snapshot, const std::string& prefix) {
        const Value* feature = snapshot.get(name);
        if (!feature) return false;
        for (std::string& line : format_feature_for_txt(name, *feature, prefix)) lines.push_back(std::move(line));
        return true;
    };
    const ValueList& all = names_of(steps, "steps");
    for (size_t i = 0; i < all.size(); ++i) {
        const Dict& step = as_map(all[i], "a step");
        const std::string step_name = py_str(required(step, "step_name"));
        // Held in a local of its own because `current` refers into it for the rest of the step.
        const Value final_features = map_or_empty(step, "final_features");
        const Dict& current = final_features.as_dict();
        if (i == 0) {
            const ValueList& added = names_of(required(step, "added"), "added");
            lines.push_back("### STARTING POINT: " + step_name);
            // The count is that of the listed names; a name with no entry in "final_features" is
            // counted but prints nothing.
            lines.push_back("    Features (" + std::to_string(added.size()) + "):");
            lines.push_back("");
            for (const Value& name : added)
                if (append_feature(name, current, "    ")) lines.push_back("");
        } else {
            lines.push_back("### " + step_name);
            // A step without changes needs no "added" or "removed" entry, since neither is read on
            // this path.
            if (!required(step, "has_changes").truthy()) {
                lines.push_back("    No changes");
            } else {
                const Value previous_features = map_or_empty(step, "previous_features");
                const Value modified = step.get_or(Value("modified"), Value::list());
                // A missing, None or empty "modified" skips the section.
                if (modified.truthy()) {
                    const ValueList& names = names_of(modified, "modified");
                    lines.push_back("    Modified (" + std::to_string(names.size()) + "):");
                    lines.push_back("");
                    for (const Value& name : names) {
                        lines.push_back("      " + py_str(name) + ":");
                        lines.push_back("        BEFORE:");
                        // If the earlier snapshot lacks the feature, the BEFORE heading stays with
                        // nothing under it.
                        append_feature(name, previous_features.as_dict(), std::string(10, ' '));
                        lines.push_back("        AFTER:");
                        append_feature(name, current, std::string(10, ' '));
                        lines.push_back("");
                    }
                }
                const ValueList& added = names_of(required(step, "added"), "added");
                if (!added.empty()) {
                    lines.push_back("    Added (" + std::to_string(added.size()) + "):");
                    lines.push_back("");
                    for (const Value& name : added)
                        if (append_feature(name, current, "      ")) lines.push_back("");
                }
                const ValueList& removed = names_of(required(step, "removed"), "removed");
                if (!removed.empty()) {
                    lines.push_back("    Removed (" + std::to_string(removed.size()) + "):");
                    // Removed features are listed by name only, as the step's final features no
                    // longer describe them.
                    for (const Value& name : removed) lines.push_back("      - " + py_str(name));
                    lines.push_back("");
                }
            }
        }
        lines.push_back("");
    }
    lines.push_back(dashes);
    lines.push_back("FINAL STATE AFTER ALL REWRITES");
    lines.push_back(dashes);
    // With no steps the report ends at the final-state heading. A last step without
    // "final_features" leaves the count out too.
    if (!all.empty()) {
        const Dict& last = as_map(all.back(), "a step");
        if (const Value* final_features = last.get(Value("final_features"))) {
            const Dict& features = as_map(*final_features, "final_features");
            lines.push_back("Total features: " + std::to_string(features.size()));
            lines.push_back("");
            // Sorted by name, unlike the step sections, which keep the order of their lists.
            for (const std::string& name : sorted_keys(features)) {
                append_feature(Value(name), features, "");
                lines.push_back("");
            }
        }
    }
    return join_lines(lines);
}

// Gives the same steps as nested dicts, with the feature definitions placed under their names.
// "final_state" stays None when there are no steps or the last one has no "final_features".
Value generate_rewrite_summary_json(const Value& steps) {
    Value summary = make_dict({{"steps", Value::list()}, {"final_state", Value()}});
    const ValueList& all = names_of(steps, "steps");
    for (size_t i = 0; i < all.size(); ++i) {
        const Dict& step = as_map(all[i], "a step");
        const Value final_features = map_or_empty(step, "final_features");
        const Value previous_features = map_or_empty(step, "previous_features");
        Value added = Value::dict();
        // A name without an entry in "final_features" is left out here, while a modified name is
        // kept below even if one of its sides cannot be found.
        for (const Value& name : names_of(required(step, "added"), "added"))
            if (const Value* feature = final_features.as_dict().get(name)) added.as_dict().set(name, *feature);
        Value modified = Value::dict();
        for (const Value& name : names_of(step.get_or(Value("modified"), Value::list()), "modified"))
            modified.as_dict().set(name, make_dict({{"before", previous_features.as_dict().get_or(name)},
                                                    {"after", final_features.as_dict().get_or(name)}}));
        // These entries are required of each step, even one without changes, so a step the text
        // form accepts can throw KeyError here.
        Value entry = make_dict({{"step_name", required(step, "step_name")},
                                 {"has_changes", required(step, "has_changes")},
                                 {"added", added},
                                 {"removed", required(step, "removed")},
                                 {"modified", modified}});
        // The key is set on the first entry only; consumers should test for its presence instead
        // of expecting false elsewhere.
        if (i == 0) entry.as_dict().set(Value("is_starting_point"), Value(true));
        // The lookup cannot come back null because `summary` was created with "steps".
        summary.as_dict().get(Value("steps"))->items().push_back(entry);
    }
    if (!all.empty()) {
        const Dict& last = as_map(all.back(), "a step");
        if (const Value* final_features = last.get(Value("final_features"))) {
            summary.as_dict().set(Value("final_state"),
                                  make_dict({{"feature_count",
                                              Value(static_cast<int64_t>(as_map(*final_features, "final_features").size()))},
                                             {"features", *final_features}}));
        }
    }
    return summary;
}

}  // namespace velmora
