// One record of the listener: a feature or token record, named by its node's
// hash, as the walk makes it and the feature builder reads it.
//
// The entries the engine writes and reads have a key of the enumeration
// below and are found by it in one step; a record keeps its entries in the
// order they were added, as a map would, so that the host, which sees a
// record as a mapping (its printed form, its JSON, its iteration), sees
// exactly the map it would have seen. Keys outside the enumeration (a
// host's own, or a handler's rare extra entry) are kept the same way, after
// a comparison with each (as is a key of the enumeration's text given as an
// enumeration member rather than a str). Equality is the host's equality of maps: a record
// equals a dict of the same entries, whatever their order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "shared/deep_copy.hpp"
#include "shared/value.hpp"

namespace velmora {

// The keys the engine names, written as their names (a trailing underscore
// dropped).
#define VELMORA_RECORD_KEYS(X)                                                                                    \
    X(function) X(params) X(value) X(type) X(feature_used) X(context) X(namespace_) X(from)                      \
    X(origins) X(quoted) X(as_name) X(expression) X(start_line) X(start_column) X(stop_line) X(stop_column)       \
    X(param_positions) X(declaration_order) X(stylistic_form) X(chaining_operator) X(query_clause)               \
    X(stylistic_details) X(feature_name) X(feature_comments) X(nested_query_name) X(named_query_details)         \
    X(feature_absolute_name) X(properties) X(query_num) X(to_select) X(subquery_properties)

enum class RecordKey : uint8_t {
#define VELMORA_X(name) name,
    VELMORA_RECORD_KEYS(VELMORA_X)
#undef VELMORA_X
};

class FeatureRecord;
using FeatureRecordPtr = std::shared_ptr<FeatureRecord>;

namespace record_detail {

// The allocator of a record's entries: its first array of up to `room`
// entries is the room made beside the record itself (FeatureRecord::make),
// any other comes from the heap. A walk makes records by the ten thousand,
// each sized when made: one allocation each instead of two.
template <class T>
struct RoomFirst {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    T* room = nullptr;
    size_t room_size = 0;
    bool room_used = false;

    RoomFirst() noexcept = default;
    RoomFirst(T* at, size_t size) noexcept : room(at), room_size(size) {}
    // Another allocator's room is not this one's: a rebound or copied
    // allocator takes its arrays from the heap.
    template <class U>
    RoomFirst(const RoomFirst<U>&) noexcept {}
    RoomFirst select_on_container_copy_construction() const noexcept { return RoomFirst(); }
    T* allocate(size_t n) {
        if (!room_used && room != nullptr && n <= room_size) {
            room_used = true;
            return room;
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* at, size_t n) noexcept {
        if (at == room) {
            room_used = false;
            return;
        }
        std::allocator<T>().deallocate(at, n);
    }
    friend bool operator==(const RoomFirst& a, const RoomFirst& b) noexcept { return a.room == b.room; }
};

}  // namespace record_detail

class FeatureRecord final : public Object, public DeepCopyable {
public:
    static constexpr size_t kKeyCount = static_cast<size_t>(RecordKey::subquery_properties) + 1;

    // The key's text, and the key of a text (none for another text).
    static std::string_view text_of(RecordKey key);
    static std::optional<RecordKey> key_of(std::string_view text);
    // The key as the host sees it: one str per key, held for the process.
    static const Value& key_value(RecordKey key);

    FeatureRecord() { at_.fill(-1); }
    // Room for `entries` entries.
    explicit FeatureRecord(size_t entries) : FeatureRecord() { entries_.reserve(entries); }
    // A record with room for `entries` entries, made in the same allocation
    // as the record.
    static FeatureRecordPtr make(size_t entries);
    FeatureRecord(const FeatureRecord& other) : FeatureRecord(other, 0) {}
    // A copy with room for `more` entries besides.
    FeatureRecord(const FeatureRecord& other, size_t more);
    FeatureRecord& operator=(const FeatureRecord&) = delete;

    // A record of the map's entries, in its order, with room for `more`.
    static FeatureRecordPtr from_dict(const Dict& map, size_t more = 0);
    // A record over `base` (a value holding a record), with room for `more`
    // entries of its own.
    static FeatureRecordPtr over(const Value& base, size_t more);
    // As over(), the record and its count placed by `alloc` (as
    // std::allocate_shared places them), for a caller that makes records
    // by the thousand and places many in one block.
    template <class Alloc>
    static FeatureRecordPtr over(const Value& base, size_t more, const Alloc& alloc);
    // The record of a value: the record itself, or one made of a map;
    // null for any other value.
    static FeatureRecordPtr of_value(const Value& value);
    // The record a value holds, or null (a map is not converted).
    static const FeatureRecord* held_by(const Value& value) {
        if (!value.is_object()) return nullptr;
        const Object& object = *value.as_object();
        return typeid(object) == typeid(FeatureRecord) ? static_cast<const FeatureRecord*>(&object) : nullptr;
    }
    static FeatureRecord* held_by_mutable(const Value& value) { return const_cast<FeatureRecord*>(held_by(value)); }

    // ---- the engine's entries
    const Value* get(RecordKey key) const {
        const int16_t at = at_[static_cast<size_t>(key)];
        if (at >= 0) {
            if (key == RecordKey::param_positions || key == RecordKey::from) make_unmade_entries();
            return &entries_[static_cast<size_t>(at)].value;
        }
        return base_ != nullptr ? base_->get(key) : nullptr;
    }
    Value* get(RecordKey key) {
        own_entries();
        const int16_t at = at_[static_cast<size_t>(key)];
        if (at >= 0 && (key == RecordKey::param_positions || key == RecordKey::from)) make_unmade_entries();
        return at < 0 ? nullptr : &entries_[static_cast<size_t>(at)].value;
    }

    // The line and column numbers of one parameter's start and stop, as a
    // walk reads them from the parameter's node.
    struct ParamPosition {
        std::array<int32_t, 4> numbers{};  // start line and column, stop line and column
        bool has_start = false;
        bool has_stop = false;
    };
    // Sets "param_positions" (in its place, or appended) to a list of one
    // map per parameter: its "start_line", "start_column", "stop_line" and
    // "stop_column", None where it has no such position. A walk gives most
    // records a few parameters that nothing reads as maps but the host, if
    // it reads the record: the list and its maps are made when the entry is
    // first read as a value.
    void put_param_positions(std::span<const ParamPosition> positions);
    // The numbers of a "param_positions" entry whose value is not made yet
    // (this record's own, or else its base's); empty when there is none
    // (an entry of no parameters is made at once).
    std::span<const ParamPosition> unmade_param_positions() const {
        if (unmade_positions_) return {unmade_positions_.get(), unmade_count_};
        if (at_[static_cast<size_t>(RecordKey::param_positions)] >= 0) return {};
        return base_ != nullptr ? base_->unmade_param_positions() : std::span<const ParamPosition>{};
    }
    // One parameter's map, as "param_positions" lists it.
    static Value param_position_map(const ParamPosition& position);
    // Sets "from" (in its place, or appended) to an empty map, made when the
    // entry is first read as a value: most identifiers stand outside any
    // FROM clause, and each record's map is its own for a host to change.
    void put_empty_from();
    bool has(RecordKey key) const { return get(key) != nullptr; }
    // Whether the entry is present and the text `text` (a str or an
    // enumeration member of that text).
    bool is_text(RecordKey key, std::string_view text) const {
        const Value* v = get(key);
        return v != nullptr && v->is_text() && v->as_str() == text;
    }
    // Whether the entry is present and true as the host tests it.
    bool truthy(RecordKey key) const {
        const Value* v = get(key);
        return v != nullptr && v->truthy();
    }
    // Replaces the entry in its place, or appends it.
    Value& put(RecordKey key, Value value);
    // Where the record's own entries are held. While it stays the same and
    // no entry is erased, a pointer to an entry found before still points
    // to it: only put() of a key the record lacks, beyond its room, moves
    // them.
    const void* own_entries_address() const { return entries_.data(); }
    // Appends an entry the record does not hold.
    void append_new(RecordKey key, Value value);
    bool erase(RecordKey key);

    // Calls visit(key, value) for each entry of a key of the enumeration,
    // in one pass over the entries (an entry of this record's own after the
    // base's of the same key, which it replaces).
    template <class Visit>
    void for_each_named(Visit&& visit) const {
        make_unmade_entries();
        if (base_ != nullptr) base_->for_each_named(visit);
        for (const Entry& e : entries_)
            if (e.key < kOther) visit(static_cast<RecordKey>(e.key), e.value);
    }
    // As for_each_named, except that the entries whose values are not made
    // yet are not visited: a "param_positions" entry (whose numbers
    // unmade_param_positions() gives) and an empty "from" map.
    template <class Visit>
    void for_each_named_as_made(Visit&& visit) const {
        if (base_ != nullptr) base_->for_each_named_as_made(visit);
        const bool skip_positions = unmade_positions_ != nullptr;
        for (const Entry& e : entries_) {
            if (e.key >= kOther) continue;
            if (skip_positions && e.key == static_cast<uint16_t>(RecordKey::param_positions)) continue;
            if (unmade_from_ && e.key == static_cast<uint16_t>(RecordKey::from)) continue;
            visit(static_cast<RecordKey>(e.key), e.value);
        }
    }

    // ---- entries by any key, as a map is read and written
    size_t size() const { return base_ != nullptr ? base_->size() + added_ : entries_.size(); }
    bool empty() const { return size() == 0; }
    const Value* find(const Value& key) const;
    Value* find(const Value& key) {
        own_entries();
        return const_cast<Value*>(std::as_const(*this).find(key));
    }
    void set(const Value& key, Value value);
    bool erase(const Value& key);
    // The i-th entry's key and value, in order.
    const Value& key_at(size_t i) const;
    const Value& value_at(size_t i) const;
    Value& value_at(size_t i) {
        own_entries();
        make_unmade_entries();
        return entries_[i].value;
    }
    // A plain map of the entries, in order, sharing their values.
    Value to_dict() const;
    // Whether the entries equal the map's (the host's equality of maps).
    bool same_entries(const Dict& map) const;
    bool same_entries(const FeatureRecord& other) const;

    // ---- as an engine value
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "dict"; }
    std::string repr() const override;
    bool truthy() const override { return !empty(); }
    bool equals(const Object& other) const override;
    bool equals_dict(const Dict& map) const override { return same_entries(map); }
    bool get_item(const Value& key, Value& out) const override;
    bool iterate(ValueList& out) const override;
    void for_each_value(const std::function<void(const Value&)>& visit) const override;
    void clear_values() override;
    Value deep_copy(DeepCopyMemo& memo) const override;

private:
    // An entry's key: below kKeyCount one of the enumeration, written as
    // its text; otherwise kOther + i, the i-th of other_keys_.
    static constexpr uint16_t kOther = 0x100;
    struct Entry {
        Value value;
        uint16_t key;
    };
    using Entries = std::vector<Entry, record_detail::RoomFirst<Entry>>;
    Entries entries_;
    struct RoomTag {};
    template <class T>
    friend struct RecordWithRoom;

public:
    // The record make() places, with room for `entries` entries beside it.
    FeatureRecord(RoomTag, size_t entries);

private:
    // Per key of the enumeration, its entry's place, or -1.
    std::array<int16_t, kKeyCount> at_;
    // The other keys, as given, in the order of their entries.
    std::vector<Value> other_keys_;
    // The record this one is made over (a value holding it), and how many
    // of this one's entries are keys the base lacks; none for a record of
    // its own, whose entries are all its own.
    Value base_value_;
    const FeatureRecord* base_ = nullptr;
    size_t added_ = 0;
    // The numbers of the "param_positions" entry while its value (None
    // until then) is not made.
    std::unique_ptr<ParamPosition[]> unmade_positions_;
    uint32_t unmade_count_ = 0;
    bool unmade_from_ = false;  // "from" is an empty map not made yet
    // Makes the values of the entries not made yet. A record read through
    // a const path stays the same record to every reader: the value made is
    // the one every later read finds.
    void make_unmade_entries() const {
        if (unmade_positions_ || unmade_from_) const_cast<FeatureRecord*>(this)->make_unmade_values();
    }
    void make_unmade_values();
    void drop_unmade_entries() {
        unmade_from_ = false;
        unmade_positions_.reset();
        unmade_count_ = 0;
    }
    // Makes every entry this record's own (no base), in the same order.
    void own_entries() {
        if (base_ != nullptr) take_base_entries();
    }
    void take_base_entries();
    // The entry of the i-th own key the base lacks.
    const Entry& added_entry(size_t i) const;
    // The place of the entry of another key equal to `key`, or npos.
    size_t find_other(const Value& key) const;
    void reindex();
    static constexpr size_t npos = static_cast<size_t>(-1);
};

template <class Alloc>
FeatureRecordPtr FeatureRecord::over(const Value& base, size_t more, const Alloc& alloc) {
    const FeatureRecord* shared = held_by(base);
    // Over a record that is itself made over another: a copy of its own.
    if (shared->base_ != nullptr) return std::allocate_shared<FeatureRecord>(alloc, *shared, more);
    auto record = std::allocate_shared<FeatureRecord>(alloc, more);
    record->base_value_ = base;
    record->base_ = shared;
    return record;
}

// A parsed record as either form holds it, a record or a map (as a host
// gives it), read alike.
class RecordRef {
public:
    RecordRef() = default;
    explicit RecordRef(const Dict& map) : map_(&map) {}
    explicit RecordRef(const FeatureRecord& record) : record_(&record) {}
    // The record a value is, or none (a value of another kind).
    static RecordRef of(const Value& value) {
        if (const FeatureRecord* record = FeatureRecord::held_by(value)) return RecordRef(*record);
        return value.is_dict() ? RecordRef(value.as_dict()) : RecordRef();
    }

    explicit operator bool() const { return map_ != nullptr || record_ != nullptr; }
    const Value* get(RecordKey key) const {
        if (record_ != nullptr) return record_->get(key);
        return map_ != nullptr ? map_->get_text(FeatureRecord::text_of(key)) : nullptr;
    }
    const Value* find(const Value& key) const {
        if (record_ != nullptr) return record_->find(key);
        return map_ != nullptr ? map_->get(key) : nullptr;
    }
    bool has(RecordKey key) const { return get(key) != nullptr; }
    bool is_text(RecordKey key, std::string_view text) const {
        const Value* v = get(key);
        return v != nullptr && v->is_text() && v->as_str() == text;
    }
    const Dict* map() const { return map_; }
    const FeatureRecord* record() const { return record_; }

private:
    const Dict* map_ = nullptr;
    const FeatureRecord* record_ = nullptr;
};

// The entry, or the KeyError a map's subscript raises without it.
const Value& required_entry(const RecordRef& record, RecordKey key);

}  // namespace velmora
