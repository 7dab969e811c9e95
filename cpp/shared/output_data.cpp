#include "shared/output_data.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <typeinfo>

#include "shared/deep_copy.hpp"
#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/host_container.hpp"
#include "shared/log.hpp"
#include "shared/name_hash.hpp"
#include "shared/request_context.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// Interned: the host map reads them at every output, and an interned key's
// host text is found without hashing it.
const Value kMetadata = Value::interned("metadata");
const Value kNumbering = Value::interned("numbering");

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
    // A host map already known as one.
    static MapRef of_host(const Value& v, HostContainer& host) { return MapRef(v, &host); }

    bool empty() const { return host_ ? host_->size() == 0 : map_.as_dict().empty(); }
    bool lookup(const Value& key, Value& out) const {
        if (host_) return host_->lookup(key, out);
        const Value* found = map_.as_dict().get(key);
        if (found) out = *found;
        return found != nullptr;
    }
    bool contains(const Value& key) const {
        if (host_) return host_->has(key);
        return map_.as_dict().get(key) != nullptr;
    }
    // An engine map holds a deferred text as its text: its readers read
    // texts. A host map takes it as it is (see HostContainer::store).
    void store(const Value& key, const Value& value) {
        if (host_) host_->store(key, value);
        else map_.as_dict().set(key, written_value(value));
    }
    // Stores `value` under `key` when there is no entry there yet.
    // `recurring`: see HostContainer::store_text_if_absent.
    bool store_if_absent(std::string_view key, const Value& value, bool recurring = true) {
        if (host_) return host_->store_text_if_absent(key, value, recurring);
        Value k(key);
        if (contains(k)) return false;
        map_.as_dict().set(std::move(k), written_value(value));
        return true;
    }
    // The entry under `key`, a new empty map or list put there when absent.
    // `outputs`: the entry is a namespace's map of outputs.
    Value entry_or_new(const Value& key, HostContainer::Shape shape, bool outputs = false) {
        Value out;
        if (lookup(key, out)) return out;
        if (host_) return outputs ? host_->store_new_outputs(key) : host_->store_new(key, shape);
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
    const Value& value() const { return map_; }

private:
    MapRef(Value map, HostContainer* host) : map_(std::move(map)), host_(host) {}
    Value map_;
    HostContainer* host_;
};

bool is_list_output(const Value& v) { return v.is_list() || host_container_of(v, HostContainer::Shape::List); }

// Stores a CREATE or OVERWRITE output in its namespace's map and gives the
// name it went under: `output_name` itself, or `renamed` set to the name
// with a clash suffix.
const std::string& store_output(MapRef& outputs, const std::string& output_name, const Value& value,
                                AddOutputMode mode, const Value& ns_key, std::string& renamed);

void append_to(const Value& list, const Value& item) {
    if (HostContainer* host = host_container_of(list, HostContainer::Shape::List)) host->append(written_value(item));
    else list.items().push_back(written_value(item));
}

MapRef map_of(const Value& v, const std::string& what) {
    auto map = MapRef::of(v);
    if (!map) throw TypeError(what + " must be a dict, not " + v.type_name());
    return *map;
}

// The bound output map when it holds an entry; otherwise none.
std::optional<MapRef> bound_output_map() {
    Value map = cv_output_data.get();
    if (map.is_none()) return std::nullopt;
    MapRef bound = map_of(map, "the output data");
    if (bound.empty()) return std::nullopt;
    return bound;
}

// What the calling thread last read from the output level stack and the
// debug flag, kept while neither binding changes (their stamps say so): every
// output of a request reads both, and they change only between steps. Holds
// engine texts only, so it never keeps a host object alive.
struct LevelMemo {
    std::optional<ContextStamp> levels_stamp;
    std::string ns;
    Value ns_key;
    std::optional<ContextStamp> debug_stamp;
    bool debug = false;
};

LevelMemo& level_memo() {
    thread_local LevelMemo memo;
    return memo;
}

// `now`: the debug flag's stamp taken by the caller, when it has one.
bool debug_mode(std::optional<ContextStamp> now) {
    LevelMemo& memo = level_memo();
    if (now && memo.debug_stamp == now) return memo.debug;
    Value flag = cv_debug_mode.get();
    if (!flag.is_none() && !flag.is_bool()) throw TypeError("the debug flag must be a bool, not " + flag.type_name());
    memo.debug = !flag.is_none() && flag.as_bool();
    memo.debug_stamp = now;
    return memo.debug;
}

// The current namespace and its key, read once per change of the level stack.
const LevelMemo& namespace_memo() {
    LevelMemo& memo = level_memo();
    const std::optional<ContextStamp> now = cv_output_data_stack.stamp();
    if (now && memo.levels_stamp == now) return memo;
    // One read of the level stack.
    const std::vector<std::string> levels = output_level_names();
    memo.levels_stamp.reset();
    memo.ns = levels.empty() ? "unknown" : joined_reference(levels);
    memo.ns_key = Value(memo.ns);
    memo.levels_stamp = now;
    return memo;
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

std::string current_output_namespace() { return namespace_memo().ns; }

namespace {

void append_numbering_entry(MapRef& outputs, const std::string& current_namespace, const std::string& output_name) {
    MapRef metadata = map_of(outputs.entry_or_new(kMetadata, HostContainer::Shape::Map), "the output metadata");
    Value numbering = metadata.entry_or_new(kNumbering, HostContainer::Shape::List);
    Value entry(current_namespace + "." + output_name);
    if (numbering.is_list()) numbering.items().push_back(std::move(entry));
    else if (HostContainer* host = host_container_of(numbering, HostContainer::Shape::List)) host->append(entry);
    else throw TypeError("the output numbering must be a list, not " + numbering.type_name());
}

}  // namespace

namespace {

// The host maps one namespace's outputs go through: the bound output map, the
// namespace's map, the metadata map and its numbering list. Found once after
// an output is added and kept in the request's context with the stamps of the
// bindings it was found under, so that the next outputs of the namespace skip
// finding them again. Never changed once made: a context copied from this one
// may share it.
class KeptOutputPath final : public Object {
public:
    std::string type_name() const override { return "KeptOutputPath"; }

    ContextStamp data_stamp;
    ContextStamp levels_stamp;
    std::string ns;
    Value ns_key;
    // Held so that the containers below stay alive with the path.
    Value maps[4];
    HostContainer* by_namespace = nullptr;
    HostContainer* outputs = nullptr;
    HostContainer* metadata = nullptr;
    HostContainer* numbering = nullptr;
    // Set when the host tells of every change of the output data and the
    // metadata maps: while the count of such changes stays at `changes`,
    // each still holds the entry found in it, and no output looks them over.
    bool watched = false;
    uint64_t changes = 0;

    bool unchanged() const { return watched && watched_map_changes() == changes; }

    // The path kept before this one, of another namespace of the same output
    // data, itself without an earlier one: a nested step opens its level and
    // closes it, and the outputs written after it go back to the enclosing
    // namespace, whose maps are then found here instead of looked for again.
    std::shared_ptr<const KeptOutputPath> outer;
};

// The bindings an output reads, stamped together: the output data, the
// level stack, the kept path and the debug flag.
const ContextVar* const kOutputBindings[] = {&cv_output_data, &cv_output_data_stack, &cv_output_path, &cv_debug_mode};
using OutputStamps = ContextStamp[4];

// The kept path the calling thread last read, with the stamps of the output
// data, level stack and kept path bindings it was read under: while they
// stay, the binding holds that very path, found without loading it. Never
// keeps the path (nor its host maps) alive.
struct PathFront {
    ContextStamp stamps[3];
    std::weak_ptr<const KeptOutputPath> path;
};

PathFront& path_front() {
    thread_local PathFront front;
    return front;
}

// The path the request's context holds, whatever it was kept for, or null.
std::shared_ptr<const KeptOutputPath> held_path() {
    const Value held = cv_output_path.get();
    if (!held.is_object() || typeid(*held.as_object()) != typeid(KeptOutputPath)) return nullptr;
    return std::static_pointer_cast<const KeptOutputPath>(held.as_object());
}

// The kept path, when the output data and the level stack are still bound as
// they were when it was found (`now`: their stamps and the kept path's).
// Reads no host map.
std::shared_ptr<const KeptOutputPath> kept_path(const OutputStamps& now) {
    PathFront& front = path_front();
    if (front.stamps[0] == now[0] && front.stamps[1] == now[1] && front.stamps[2] == now[2])
        if (auto path = front.path.lock()) return path;
    auto path = held_path();
    if (!path || path->data_stamp != now[0]) return nullptr;
    if (path->levels_stamp != now[1]) {
        // The level stack was bound anew: the kept maps hold for its
        // namespace when that is the namespace they were found for (an
        // outer path is of the same output data as the path holding it).
        const std::string& ns = namespace_memo().ns;
        if (path->ns != ns) path = path->outer && path->outer->ns == ns ? path->outer : nullptr;
        if (!path) return nullptr;
    }
    std::copy(now, now + 3, front.stamps);
    front.path = path;
    return path;
}

std::shared_ptr<const KeptOutputPath> kept_path() {
    OutputStamps now;
    return ContextVar::stamps(kOutputBindings, now) ? kept_path(now) : nullptr;
}

// A plain host map or list under `key` of `map`, or null.
HostContainer* plain_entry(HostContainer& map, const Value& key, HostContainer::Shape shape, Value& out) {
    if (!map.lookup(key, out)) return nullptr;
    HostContainer* entry = host_container_of(out, shape);
    return entry && entry->plain() ? entry : nullptr;
}

// Finds and keeps the path of the current namespace, when all of it is plain
// host maps and the bindings can be stamped.
void keep_path() {
    const std::optional<ContextStamp> data_now = cv_output_data.stamp();
    const std::optional<ContextStamp> levels_now = cv_output_data_stack.stamp();
    if (!data_now || !levels_now) return;
    auto path = std::make_shared<KeptOutputPath>();
    path->maps[0] = cv_output_data.get();
    path->by_namespace = host_container_of(path->maps[0], HostContainer::Shape::Map);
    if (!path->by_namespace || !path->by_namespace->plain()) return;
    const LevelMemo& levels = namespace_memo();
    path->ns = levels.ns;
    path->ns_key = levels.ns_key;
    path->outputs = plain_entry(*path->by_namespace, path->ns_key, HostContainer::Shape::Map, path->maps[1]);
    if (!path->outputs) return;
    path->metadata = plain_entry(*path->by_namespace, kMetadata, HostContainer::Shape::Map, path->maps[2]);
    if (!path->metadata) return;
    path->numbering = plain_entry(*path->metadata, kNumbering, HostContainer::Shape::List, path->maps[3]);
    if (!path->numbering) return;
    path->watched = path->by_namespace->watch() && path->metadata->watch();
    path->changes = watched_map_changes();
    path->data_stamp = *data_now;
    path->levels_stamp = *levels_now;
    // The path kept so far, when it is of another namespace of this output
    // data, goes along as it is but for its own earlier one (so that the
    // chain stays one link long whatever the depth of the levels).
    if (const auto before = held_path(); before && before->data_stamp == *data_now && before->ns != path->ns) {
        auto outer = std::make_shared<KeptOutputPath>(*before);
        outer->outer.reset();
        path->outer = std::move(outer);
    }
    cv_output_path.assign(Value(std::shared_ptr<Object>(std::move(path))));
}

// Adds one output through the kept path, as the general path would: false,
// with nothing done, when the host has since moved the namespace's map.
bool add_through(const KeptOutputPath& path, const std::string& output_name, const Value& value,
                 AddOutputMode mode) {
    if (!path.unchanged() && !path.by_namespace->holds(path.ns_key, *path.outputs)) return false;
    MapRef outputs = MapRef::of_host(path.maps[1], *path.outputs);
    std::string renamed;
    const std::string& name = store_output(outputs, output_name, value, mode, path.ns_key, renamed);
    // Looked for again after the store, as the general path looks.
    if (path.unchanged() ||
        (path.by_namespace->holds(kMetadata, *path.metadata) && path.metadata->holds(kNumbering, *path.numbering))) {
        path.numbering->append_joined(path.ns, '.', name);
    } else {
        MapRef outputs_by_namespace = map_of(path.maps[0], "the output data");
        append_numbering_entry(outputs_by_namespace, path.ns, name);
    }
    return true;
}

}  // namespace

void append_output_numbering_entry(const Value& output_map, const std::string& current_namespace,
                                   const std::string& output_name) {
    MapRef outputs = map_of(output_map, "output_dict");
    append_numbering_entry(outputs, current_namespace, output_name);
}

namespace {

void add_through_general_path(const std::string& output_name, const Value& value, AddOutputMode mode,
                              std::optional<MapRef> bound, const std::string& ns, const Value& ns_key);

}  // namespace

void add_output_data(const std::string& output_name, const Value& output_value, AddOutputMode mode) {
    // Runs for every output of a request. Appends (rare) take the general path.
    OutputStamps now;
    const bool stamped = ContextVar::stamps(kOutputBindings, now);
    // Held alive while host code (a deep copy, a store) runs.
    const std::shared_ptr<const KeptOutputPath> path =
        mode == AddOutputMode::APPEND || !stamped ? nullptr : kept_path(now);
    std::optional<MapRef> bound;
    // Copies: the memo may be refilled by code the writes below run.
    std::string ns;
    Value ns_key;
    if (!path) {
        bound = bound_output_map();
        const LevelMemo& levels = namespace_memo();
        ns = levels.ns;
        ns_key = levels.ns_key;
    }
    // Stored as it is but in debug mode: a text output (a query, the plan
    // display) is not copied on its way.
    const bool copy = debug_mode(stamped ? std::optional<ContextStamp>(now[3]) : std::nullopt);
    // A debug request keeps what each step showed then: a deferred text is written now.
    const Value copied = copy ? deep_copy(written_value(output_value)) : Value();
    const Value& value = copy ? copied : output_value;
    if (path) {
        if (add_through(*path, output_name, value, mode)) return;
        // The host moved the namespace's map: found again, and kept anew.
        bound = bound_output_map();
        ns = path->ns;
        ns_key = path->ns_key;
    }
    add_through_general_path(output_name, value, mode, std::move(bound), ns, ns_key);
    if (mode != AddOutputMode::APPEND || !kept_path()) keep_path();
}

namespace {

void add_through_general_path(const std::string& output_name, const Value& value, AddOutputMode mode,
                              std::optional<MapRef> bound, const std::string& ns, const Value& ns_key) {
    const Value name_key(output_name);

    // Checked before anything is stored. The namespace's map found here is
    // the one filled below: nothing changes the output data in between.
    Value existing_namespace;
    const bool namespace_exists = bound && bound->lookup(ns_key, existing_namespace);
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
    if (!bound) {
        // A map of this context's own, bound first and then filled, so that
        // a map the storage keeps in the host's form is filled in that form.
        bind_engine_map(cv_output_data);
        bound = map_of(cv_output_data.get(), "the output data");
    }
    MapRef& outputs_by_namespace = *bound;
    MapRef outputs = existing_outputs ? *existing_outputs
                                      : map_of(outputs_by_namespace.entry_or_new(ns_key, HostContainer::Shape::Map, true),
                                               "the outputs of namespace " + ns);

    if (mode == AddOutputMode::APPEND) {
        const bool is_new = !outputs.contains(name_key);
        Value list = outputs.entry_or_new(name_key, HostContainer::Shape::List);
        if (is_new) append_numbering_entry(outputs_by_namespace, ns, output_name);
        append_to(list, value);
        return;
    }
    std::string renamed;
    append_numbering_entry(outputs_by_namespace, ns, store_output(outputs, output_name, value, mode, ns_key, renamed));
}

const std::string& store_output(MapRef& outputs, const std::string& output_name, const Value& value,
                                AddOutputMode mode, const Value& ns_key, std::string& renamed) {
    if (mode == AddOutputMode::CREATE) {
        if (outputs.store_if_absent(output_name, value)) return output_name;
        // The suffix is drawn again while it would land on an existing
        // output: a CREATE never replaces one.
        do renamed = output_name + clash_suffix();
        while (!outputs.store_if_absent(renamed, value, false));
        return renamed;
    }
    const Value name_key(output_name);
    if (outputs.contains(name_key) && log_enabled(CONTEXT_STATE_LOGGER, LogLevel::DEBUG))
        log(CONTEXT_STATE_LOGGER, LogLevel::DEBUG, "duplicate_output_name overwrites",
            make_dict({{"output_name", name_key}, {"namespace", ns_key}}));
    outputs.store(name_key, value);
    return output_name;
}

}  // namespace

void add_output_warning(const Value& warning) {
    if (!warning.is_dict() && !host_container_of(warning, HostContainer::Shape::Map))
        throw TypeError("warning must be a dict, not " + warning.type_name());
    add_output_data("warnings", warning, AddOutputMode::APPEND);
}

Value get_output_data() {
    std::optional<MapRef> map = bound_output_map();
    return map ? map->value() : Value::dict();
}

Value read_output_data() {
    Value map = get_output_data();
    if (HostContainer* host = host_container_of(map)) return host->snapshot();
    return map;
}

void replace_outputs_within(const std::string& ns,
                            const std::function<std::optional<Value>(const std::string&, const std::string&,
                                                                     const Value&)>& replace) {
    std::optional<MapRef> bound = bound_output_map();
    if (!bound) return;
    const std::string nested = ns + ".";
    for (const Value& ns_key : bound->keys()) {
        if (!ns_key.is_str()) continue;
        const std::string& name = ns_key.as_str();
        if (name != ns && !name.starts_with(nested)) continue;
        Value held;
        if (!bound->lookup(ns_key, held)) continue;
        std::optional<MapRef> outputs = MapRef::of(held);
        if (!outputs) continue;
        for (const Value& output_key : outputs->keys()) {
            Value value;
            if (!output_key.is_str() || !outputs->lookup(output_key, value)) continue;
            if (std::optional<Value> replaced = replace(name, output_key.as_str(), value))
                outputs->store(output_key, *replaced);
        }
    }
}

int64_t get_computations_tokens() {
    std::optional<MapRef> bound = bound_output_map();
    if (!bound) return 0;
    const MapRef& map = *bound;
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
