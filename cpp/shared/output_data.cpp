#include "shared/output_data.hpp"

#include <mutex>
#include <optional>
#include <random>

#include "shared/deep_copy.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/host_container.hpp"
#include "shared/log.hpp"
#include "shared/name_hash.hpp"
#include "shared/request_context.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

const Value kMetadata("metadata");
const Value kNumbering("numbering");

// A map of the output data: the engine's own dict, or a host map changed in
// place.
class MapRef {
public:
    // The map a value holds; null when it holds none.
    static std::optional<MapRef> of(const Value& v) {
        if (v.is_dict()) return MapRef(v, nullptr);
        if (HostContainer* host = host_container_of(v, HostContainer::Shape::Map)) return MapRef(v, host);
        return std::nullopt;
    }

    bool empty() const { return host_ ? host_->size() == 0 : map_.as_dict().empty(); }
    bool lookup(const Value& key, Value& out) const {
        if (host_) return host_->lookup(key, out);
        const Value* found = map_.as_dict().get(key);
        if (found) out = *found;
        return found != nullptr;
    }
    bool contains(const Value& key) const {
        Value ignored;
        return lookup(key, ignored);
    }
    void store(const Value& key, const Value& value) {
        if (host_) host_->store(key, value);
        else map_.as_dict().set(key, value);
    }
    // The entry under `key`, a new empty map or list put there when absent.
    Value entry_or_new(const Value& key, HostContainer::Shape shape) {
        Value out;
        if (lookup(key, out)) return out;
        if (host_) return host_->store_new(key, shape);
        out = shape == HostContainer::Shape::List ? Value::list() : Value::dict();
        map_.as_dict().set(key, out);
        return out;
    }
    ValueList keys() const {
        if (host_) return host_->keys();
        ValueList out;
        for (const auto& [k, v] : map_.as_dict().items()) out.push_back(k);
        return out;
    }
    size_t size() const { return host_ ? host_->size() : map_.as_dict().size(); }

private:
    MapRef(Value map, HostContainer* host) : map_(std::move(map)), host_(host) {}
    Value map_;
    HostContainer* host_;
};

bool is_list_output(const Value& v) { return v.is_list() || host_container_of(v, HostContainer::Shape::List); }

void append_to(const Value& list, const Value& item) {
    if (HostContainer* host = host_container_of(list, HostContainer::Shape::List)) host->append(item);
    else list.items().push_back(item);
}

MapRef map_of(const Value& v, const std::string& what) {
    auto map = MapRef::of(v);
    if (!map) throw TypeError(what + " must be a dict, not " + v.type_name());
    return *map;
}

// The bound output map when it holds an entry; otherwise None.
Value bound_output_map() {
    Value map = cv_output_data.get();
    if (map.is_none()) return map;
    return map_of(map, "the output data").empty() ? Value() : map;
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
    // One read of the level stack: this runs for every output a request adds.
    const std::vector<std::string> levels = output_level_names();
    return levels.empty() ? "unknown" : joined_reference(levels);
}

namespace {

void append_numbering_entry(MapRef& outputs, const std::string& current_namespace, const std::string& output_name) {
    MapRef metadata = map_of(outputs.entry_or_new(kMetadata, HostContainer::Shape::Map), "the output metadata");
    Value numbering = metadata.entry_or_new(kNumbering, HostContainer::Shape::List);
    if (!is_list_output(numbering)) throw TypeError("the output numbering must be a list, not " + numbering.type_name());
    append_to(numbering, Value(current_namespace + "." + output_name));
}

}  // namespace

void append_output_numbering_entry(const Value& output_map, const std::string& current_namespace,
                                   const std::string& output_name) {
    MapRef outputs = map_of(output_map, "output_dict");
    append_numbering_entry(outputs, current_namespace, output_name);
}

void add_output_data(const std::string& output_name, const Value& output_value, AddOutputMode mode) {
    Value map = bound_output_map();
    const std::string ns = current_output_namespace();
    const Value ns_key(ns);
    const Value name_key(output_name);
    // Stored as it is but in debug mode: a text output (a query, the plan
    // display) is not copied on its way.
    const bool copy = debug_mode();
    const Value copied = copy ? deep_copy(output_value) : Value();
    const Value& value = copy ? copied : output_value;

    // Checked before anything is stored. The namespace's map found here is
    // the one filled below: nothing changes the output data in between.
    Value existing_namespace;
    const bool namespace_exists =
        !map.is_none() && map_of(map, "the output data").lookup(ns_key, existing_namespace);
    std::optional<MapRef> existing_outputs;
    if (namespace_exists) {
        existing_outputs = MapRef::of(existing_namespace);
        if (!existing_outputs) throw TypeError("the outputs of namespace " + ns + " must be a dict, not " +
                                               existing_namespace.type_name());
        Value held;
        if (mode == AddOutputMode::APPEND && existing_outputs->lookup(name_key, held) && !is_list_output(held))
            throw ApplicationException("OUTPUT-NOT-A-LIST",
                                       "Output " + output_name + " in namespace " + ns + " is not a list");
    }
    if (map.is_none()) {
        // A map of this context's own, bound first and then filled, so that
        // a map the storage keeps in the host's form is filled in that form.
        cv_output_data.set(Value::dict());
        map = cv_output_data.get();
    }
    MapRef outputs_by_namespace = map_of(map, "the output data");
    MapRef outputs = existing_outputs ? *existing_outputs
                                      : map_of(outputs_by_namespace.entry_or_new(ns_key, HostContainer::Shape::Map),
                                               "the outputs of namespace " + ns);

    switch (mode) {
        case AddOutputMode::CREATE: {
            std::string name = output_name;
            // The suffix is drawn again while it would land on an existing
            // output: a CREATE never replaces one.
            while (outputs.contains(Value(name))) name = output_name + clash_suffix();
            outputs.store(Value(name), value);
            append_numbering_entry(outputs_by_namespace, ns, name);
            break;
        }
        case AddOutputMode::OVERWRITE:
            if (outputs.contains(name_key))
                log(CONTEXT_STATE_LOGGER, LogLevel::DEBUG, "duplicate_output_name overwrites",
                    make_dict({{"output_name", name_key}, {"namespace", ns_key}}));
            outputs.store(name_key, value);
            append_numbering_entry(outputs_by_namespace, ns, output_name);
            break;
        case AddOutputMode::APPEND: {
            const bool is_new = !outputs.contains(name_key);
            Value list = outputs.entry_or_new(name_key, HostContainer::Shape::List);
            if (is_new) append_numbering_entry(outputs_by_namespace, ns, output_name);
            append_to(list, value);
            break;
        }
    }
}

void add_output_warning(const Value& warning) {
    if (!warning.is_dict() && !host_container_of(warning, HostContainer::Shape::Map))
        throw TypeError("warning must be a dict, not " + warning.type_name());
    add_output_data("warnings", warning, AddOutputMode::APPEND);
}

Value get_output_data() {
    Value map = bound_output_map();
    return map.is_none() ? Value::dict() : map;
}

Value read_output_data() {
    Value map = get_output_data();
    if (HostContainer* host = host_container_of(map)) return host->snapshot();
    return map;
}

int64_t get_computations_tokens() {
    Value bound = bound_output_map();
    if (bound.is_none()) return 0;
    MapRef map = map_of(bound, "the output data");
    int64_t count = 0;
    for (const Value& key : map.keys()) {
        if (!key.is_text()) throw TypeError("an output namespace must be a str, not " + key.type_name());
        if (key == kMetadata) continue;
        Value outputs;
        map.lookup(key, outputs);
        count += static_cast<int64_t>(map_of(outputs, "the outputs of a namespace").size());
    }
    return count;
}

bool is_local_features_output(std::string_view output_name) {
    return to_lower(output_name).find("local_features") != std::string::npos;
}

}  // namespace velmora
