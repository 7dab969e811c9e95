// A list or map that belongs to the host and that the engine holds without
// copying: the output map or the base-container map the host bound, a list
// the host stored as an output. The engine reads and changes such a
// container in place through this face, so the host sees every change in
// its own object. Entries that are lists or maps come back as host
// containers again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

class HostContainer {
public:
    enum class Shape { List, Map, Other };

    virtual ~HostContainer() = default;
    virtual Shape shape() const = 0;
    virtual size_t size() const = 0;
    // A map's keys, in the map's order.
    virtual ValueList keys() const = 0;
    // A map's entry under `key`; false when it has none.
    virtual bool lookup(const Value& key, Value& out) const = 0;
    // Whether a map has an entry under `key`.
    virtual bool has(const Value& key) const;
    // Whether a map's entry under `key` is that very container.
    virtual bool holds(const Value& key, const HostContainer& entry) const;
    // Whether the container is of the host's plain kinds, whose reads and
    // writes run no host code: what was found in it stays found until the
    // host itself changes it.
    virtual bool plain() const { return false; }
    // Starts counting every later change of this map in
    // `watched_map_changes()`: true when the host tells of the changes of
    // this container; false (nothing counted) otherwise.
    virtual bool watch() { return false; }
    // Puts `value` under `key` of a map. The value keeps its identity: an
    // engine container goes over as the engine's own, not as a copy.
    virtual void store(const Value& key, const Value& value) = 0;
    // Puts `value` under `key` of a map when the map has no entry there, as
    // `has` then `store` would; false, with nothing stored, when it has one.
    virtual bool store_if_absent(const Value& key, const Value& value);
    // The same under a text key, which needs no value made of it first.
    // `recurring`: whether the key is one that comes again (an output's
    // name), which the host may keep ready for the next time, or a one-off
    // (a name with a drawn suffix), which it should not keep.
    virtual bool store_text_if_absent(std::string_view key, const Value& value, bool recurring = true);
    // Puts a new empty map (or list) in the host's own form under `key`, and
    // gives it back.
    virtual Value store_new(const Value& key, Shape shape) = 0;
    // The same for a new map of one namespace's outputs. The host may give
    // a map of its own kind, which writes the deferred texts stored in it
    // (shared/deferred_text.hpp) as they are read; a host map of any other
    // kind takes such a text written.
    virtual Value store_new_outputs(const Value& key) { return store_new(key, Shape::Map); }
    // Appends to a list, keeping the value's identity as `store` does.
    virtual void append(const Value& value) = 0;
    // Appends the text `first` + `joint` + `second`, as `append` would.
    virtual void append_joined(std::string_view first, char joint, std::string_view second);
    // The whole container as engine data: a copy, for readers.
    virtual Value snapshot() const = 0;
};

// How many changes the watched host maps (see HostContainer::watch) have
// had, all of them together, since the process began. While it stands
// still, what a reader found in watched maps is still there.
uint64_t watched_map_changes();
// Counts a change of a watched map; the host layer calls it as the change begins.
void note_watched_map_change();

// The host container a value holds, or null.
HostContainer* host_container_of(const Value& v);
// The host container a value holds when it has that shape, or null.
HostContainer* host_container_of(const Value& v, HostContainer::Shape shape);

// Tells, for an object of the host layer's own class, its container face
// (true, `out` set); false for an object of any other class, which is then
// cast. The output data asks for every output it adds, and a cast across the
// class tree costs far more than the class check a probe makes.
using HostContainerProbe = bool (*)(Object& object, HostContainer*& out);
// Installs the probe (null: cast every object). Set once when the host layer loads.
void set_host_container_probe(HostContainerProbe probe);

}  // namespace velmora
