#include "shared/output_data.hpp"

#include <mutex>
#include <random>

#include "shared/deep_copy.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/log.hpp"
#include "shared/name_hash.hpp"
#include "shared/request_context.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

const Value kMetadata("metadata");
const Value kNumbering("numbering");

// The bound output map when it holds an entry; otherwise None.
Value bound_output_map() {
    Value map = cv_output_data.get();
    if (map.is_none()) return map;
    if (!map.is_dict()) throw TypeError("the output data must be a dict, not " + map.type_name());
    return map.as_dict().empty() ? Value() : map;
}

bool debug_mode() {
    Value flag = cv_debug_mode.get();
    if (flag.is_none()) return false;
    if (!flag.is_bool()) throw TypeError("the debug flag must be a bool, not " + flag.type_name());
    return flag.as_bool();
}

std::mutex draw_mutex;
std::function<int64_t()>& suffix_draw() {
    static std::function<int64_t()> draw;
    return draw;
}

int64_t uniform_draw() {
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<int64_t> draw(1, 1000000);
    return draw(engine);
}

std::string clash_suffix() {
    std::function<int64_t()> draw;
    {
        std::lock_guard<std::mutex> lock(draw_mutex);
        draw = suffix_draw();
    }
    return output_clash_suffix(draw ? draw() : uniform_draw());
}

}  // namespace

void set_output_suffix_draw(std::function<int64_t()> draw) {
    std::lock_guard<std::mutex> lock(draw_mutex);
    suffix_draw() = std::move(draw);
}

std::string output_clash_suffix(int64_t drawn) {
    return "_" + to_lower(alphanum_hash(Value(std::to_string(drawn)), 8, false));
}

std::string current_output_namespace() {
    std::string reference = get_current_reference();
    return output_level_names().empty() ? "unknown" : reference;
}

void append_output_numbering_entry(Dict& output_dict, const std::string& current_namespace,
                                   const std::string& output_name) {
    Value* metadata = output_dict.get(kMetadata);
    if (!metadata) {
        output_dict.set(kMetadata, Value::dict());
        metadata = output_dict.get(kMetadata);
    }
    Value* numbering = metadata->as_dict().get(kNumbering);
    if (!numbering) {
        metadata->as_dict().set(kNumbering, Value::list());
        numbering = metadata->as_dict().get(kNumbering);
    }
    numbering->items().push_back(Value(current_namespace + "." + output_name));
}

void add_output_data(const std::string& output_name, const Value& output_value, AddOutputMode mode) {
    Value map = bound_output_map();
    const std::string ns = current_output_namespace();
    const bool copy = debug_mode();
    if (map.is_none()) map = Value::dict();
    Dict& outputs_by_namespace = map.as_dict();

    Value* existing_namespace = outputs_by_namespace.get(Value(ns));
    if (existing_namespace && !existing_namespace->is_dict())
        throw TypeError("the outputs of namespace " + ns + " must be a dict, not " + existing_namespace->type_name());
    if (mode == AddOutputMode::APPEND && existing_namespace) {
        const Value* held = existing_namespace->as_dict().get(Value(output_name));
        if (held && !held->is_list())
            throw ApplicationException("OUTPUT-NOT-A-LIST",
                                       "Output " + output_name + " in namespace " + ns + " is not a list");
    }
    if (!existing_namespace) outputs_by_namespace.set(Value(ns), Value::dict());
    Dict& outputs = outputs_by_namespace.get(Value(ns))->as_dict();
    Value value = copy ? deep_copy(output_value) : output_value;

    switch (mode) {
        case AddOutputMode::CREATE: {
            std::string name = output_name;
            // The suffix is drawn again while it would land on an existing
            // output: a CREATE never replaces one.
            while (outputs.contains(Value(name))) name = output_name + clash_suffix();
            outputs.set(Value(name), value);
            append_output_numbering_entry(outputs_by_namespace, ns, name);
            break;
        }
        case AddOutputMode::OVERWRITE:
            if (outputs.contains(Value(output_name)))
                log(CONTEXT_STATE_LOGGER, LogLevel::DEBUG, "duplicate_output_name overwrites",
                    make_dict({{"output_name", Value(output_name)}, {"namespace", Value(ns)}}));
            outputs.set(Value(output_name), value);
            append_output_numbering_entry(outputs_by_namespace, ns, output_name);
            break;
        case AddOutputMode::APPEND: {
            if (!outputs.contains(Value(output_name))) {
                outputs.set(Value(output_name), Value::list());
                append_output_numbering_entry(outputs_by_namespace, ns, output_name);
            }
            outputs.get(Value(output_name))->items().push_back(value);
            break;
        }
    }
    cv_output_data.set(map);
}

void add_output_warning(const Value& warning) {
    if (!warning.is_dict()) throw TypeError("warning must be a dict, not " + warning.type_name());
    add_output_data("warnings", warning, AddOutputMode::APPEND);
}

Value get_output_data() {
    Value map = bound_output_map();
    return map.is_none() ? Value::dict() : map;
}

int64_t get_computations_tokens() {
    Value map = bound_output_map();
    if (map.is_none()) return 0;
    int64_t count = 0;
    for (const auto& [key, outputs] : map.as_dict().items()) {
        if (!key.is_text()) throw TypeError("an output namespace must be a str, not " + key.type_name());
        if (key.as_str() == "metadata") continue;
        if (!outputs.is_dict()) throw TypeError("the outputs of a namespace must be a dict, not " + outputs.type_name());
        count += static_cast<int64_t>(outputs.as_dict().size());
    }
    return count;
}

bool is_local_features_output(std::string_view output_name) {
    return to_lower(output_name).find("local_features") != std::string::npos;
}

}  // namespace velmora
