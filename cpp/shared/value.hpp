// The engine's dynamic value: what messages embed, what templates render,
// what error extensions and JSON texts hold. Its semantics follow the host
// language's plain data (None, bool, int, float, str, list, tuple, dict,
// enumeration members) so that printed forms and equality match the host.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace velmora {

class Value;
class Dict;
class Object;
class MemberTable;

using ValueList = std::vector<Value>;

// A sequence with reference semantics: two Values holding the same list see
// each other's appends, as host lists do.
struct Sequence {
    ValueList items;
    bool is_tuple = false;
    // Releases nested containers one after another, not one inside another,
    // so that dropping a value nested a million deep needs no deep stack.
    ~Sequence();
    static void release_items(ValueList& items);
};

// One member of a text-valued enumeration. Its value text equals its name.
struct EnumInfo {
    std::string name;                  // e.g. "LanguageEnum"
    std::vector<std::string> members;  // in declaration order
    int index_of(std::string_view member) const;  // -1 when absent
};

struct EnumMember {
    const EnumInfo* info = nullptr;
    int index = 0;
    const std::string& name() const { return info->members[static_cast<size_t>(index)]; }
    const std::string& value() const { return name(); }
    std::string qualified() const { return info->name + "." + name(); }
    bool operator==(const EnumMember& o) const { return info == o.info && index == o.index; }
};

// A text held once for the whole process: a Value of one is a str whose
// copies share the text instead of copying it (see Value::interned).
struct InternedText {
    const std::string* text;
};

class Value {
public:
    enum class Kind { None, Bool, Int, Float, Str, List, Tuple, Dict, Enum, Object };

    Value() = default;
    // Values are copied and moved at nearly every step of the engine: the
    // held kind is copied by a switch the compiler lays out in place,
    // instead of the variant's table of calls, one call per copy.
    Value(const Value& other) : v_(copied(other.v_)) {}
    Value(Value&& other) noexcept : v_(moved(other.v_)) {}
    Value& operator=(const Value&) = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<int64_t>(i)) {}
    Value(long i) : v_(static_cast<int64_t>(i)) {}
    Value(long long i) : v_(static_cast<int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<int64_t>(i)) {}
    Value(unsigned long i) : v_(static_cast<int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::in_place_type<std::string>, s) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::in_place_type<std::string>, s) {}
    Value(EnumMember m) : v_(m) {}
    Value(std::shared_ptr<Dict> d);
    Value(std::shared_ptr<Object> o);
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : Value(std::static_pointer_cast<Object>(std::move(o))) {}

    // A str of the text, held once for the process: copying the Value copies
    // no characters. For the texts a program writes again and again (the
    // keys of its records); it equals, hashes and prints as any str.
    static Value interned(std::string_view text);

    static Value list(ValueList items = {});
    static Value tuple(ValueList items = {});
    static Value dict();

    Kind kind() const;
    bool is_none() const { return std::holds_alternative<std::monostate>(v_); }
    bool is_bool() const { return std::holds_alternative<bool>(v_); }
    bool is_int() const { return std::holds_alternative<int64_t>(v_); }
    bool is_float() const { return std::holds_alternative<double>(v_); }
    bool is_number() const { return is_int() || is_float() || is_bool(); }
    bool is_str() const { return v_.index() == kStringIndex || v_.index() == kInternedIndex; }
    bool is_enum() const { return std::holds_alternative<EnumMember>(v_); }
    // Text or enumeration member: both behave as their text.
    bool is_text() const { return is_str() || is_enum(); }
    bool is_list() const;
    bool is_tuple() const;
    bool is_sequence() const { return std::holds_alternative<std::shared_ptr<Sequence>>(v_); }
    bool is_dict() const { return std::holds_alternative<std::shared_ptr<Dict>>(v_); }
    bool is_object() const { return std::holds_alternative<std::shared_ptr<Object>>(v_); }

    bool as_bool() const { return std::get<bool>(v_); }
    int64_t as_int() const;  // bool counts as int, as in the host
    double as_double() const;
    // The text of a string, or the value text of an enumeration member.
    const std::string& as_str() const {
        if (const std::string* s = if_str()) return *s;
        return non_str_text();
    }
    // The string held, or null for any other kind (an enumeration member too).
    const std::string* if_str() const {
        if (const std::string* s = std::get_if<std::string>(&v_)) return s;
        if (const InternedText* t = std::get_if<InternedText>(&v_)) return t->text;
        return nullptr;
    }
    // The process-wide text of an interned str (its address never changes
    // and is never reused), or null for any other value.
    const std::string* if_interned() const {
        const InternedText* t = std::get_if<InternedText>(&v_);
        return t ? t->text : nullptr;
    }
    const EnumMember& as_enum() const { return std::get<EnumMember>(v_); }
    ValueList& items() const;  // list or tuple elements
    const std::shared_ptr<Sequence>& sequence() const { return std::get<std::shared_ptr<Sequence>>(v_); }
    Dict& as_dict() const;
    const std::shared_ptr<Dict>& dict_ptr() const { return std::get<std::shared_ptr<Dict>>(v_); }
    const std::shared_ptr<Object>& as_object() const { return std::get<std::shared_ptr<Object>>(v_); }

    // Truth value as the host tests it.
    bool truthy() const;
    // Name of the value's type as the host names it ("str", "NoneType", ...).
    std::string type_name() const;

    // Equality as the host compares: 1 == 1.0 == True, a member equals its text.
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }
    size_t hash() const;  // consistent with ==; fails for lists and dicts
    bool hashable() const;

    // Identity of shared containers, for cycle detection.
    const void* identity() const;
    // A list, tuple, dict or object: a value that may hold others.
    bool can_hold_values() const { return is_sequence() || is_dict() || is_object(); }

private:
    friend class Dict;
    // What makes an interned text from the text another interned Value
    // holds (if_interned()): the copy a map makes of a record's key or
    // value in its place, without the variant's copy, which goes through a
    // table of every kind. Any other pointer would dangle, so only maps
    // name it; the constructor is public for the map's entries to call.
    struct InternedCopy {
        const std::string* text;
    };

public:
    explicit Value(InternedCopy copy) : v_(std::in_place_index<kInternedIndex>, InternedText{copy.text}) {}

private:
    const std::string& non_str_text() const;  // as_str() of an enumeration member, or its refusal
    // The TypeError of items() or as_dict() on a value of another kind.
    [[noreturn]] void refuse_kind(const char* expected) const;
    using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, std::shared_ptr<Sequence>,
                                 std::shared_ptr<Dict>, EnumMember, std::shared_ptr<Object>, InternedText>;
    // The variant that `make` gives for the held kind's index, as a
    // constant (none: an empty one), by a switch laid out in place.
    template <class Make>
    static Variant by_kind(size_t index, Make&& make) {
        static_assert(std::variant_size_v<Variant> == 10, "a kind of Value is missing from its copy and move");
        using std::integral_constant;
        switch (index) {
            case 1: return make(integral_constant<size_t, 1>{});
            case 2: return make(integral_constant<size_t, 2>{});
            case 3: return make(integral_constant<size_t, 3>{});
            case 4: return make(integral_constant<size_t, 4>{});
            case 5: return make(integral_constant<size_t, 5>{});
            case 6: return make(integral_constant<size_t, 6>{});
            case 7: return make(integral_constant<size_t, 7>{});
            case 8: return make(integral_constant<size_t, 8>{});
            case 9: return make(integral_constant<size_t, 9>{});
            default: return Variant();
        }
    }
    static Variant copied(const Variant& v) {
        return by_kind(v.index(), [&v](auto i) { return Variant(std::in_place_index<i()>, *std::get_if<i()>(&v)); });
    }
    // The source keeps its kind, emptied as the variant's own move leaves it.
    static Variant moved(Variant& v) {
        return by_kind(v.index(),
                       [&v](auto i) { return Variant(std::in_place_index<i()>, std::move(*std::get_if<i()>(&v))); });
    }
    Variant v_;
    static constexpr size_t kStringIndex = 4;
    static constexpr size_t kInternedIndex = 9;
};

inline Value::Kind Value::kind() const {
    switch (v_.index()) {
        case 0: return Kind::None;
        case 1: return Kind::Bool;
        case 2: return Kind::Int;
        case 3: return Kind::Float;
        case 4: return Kind::Str;
        case 5: return sequence()->is_tuple ? Kind::Tuple : Kind::List;
        case 6: return Kind::Dict;
        case 7: return Kind::Enum;
        case 8: return Kind::Object;
        default: return Kind::Str;
    }
}

struct ValueHash {
    size_t operator()(const Value& v) const { return v.hash(); }
};

namespace value_detail {

// Whether `n` characters at `a` and at `b` are the same. Keys are short:
// up to sixteen characters are compared by two overlapping loads of each,
// which covers every character, without a call to compare them.
[[gnu::always_inline]] inline bool same_chars(const char* a, const char* b, size_t n) {
    auto load8 = [](const char* p) {
        uint64_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    auto load4 = [](const char* p) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    if (n >= 8) {
        if (n > 16) return std::memcmp(a, b, n) == 0;
        return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
    }
    if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    // One to three characters: the first, the middle and the last cover them.
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

}  // namespace value_detail

// Texts looked up together in a map (Dict::find_texts). Made once per set of
// texts: the texts it is given must outlive it (literals).
class TextKeys {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    static constexpr size_t kMost = 32;
    TextKeys(std::initializer_list<std::string_view> texts);
    size_t size() const { return size_; }
    std::string_view text(size_t i) const { return texts_[i]; }
    // The place of `text` among the texts, or npos. A text is compared with
    // the few of its length only.
    [[gnu::always_inline]] size_t index_of(std::string_view text) const {
        const size_t n = text.size();
        if (n >= kShortest) return long_index_of(text);
        if (!(lengths_ >> n & 1)) return npos;
        for (size_t at = first_[n], end = first_[n + 1]; at < end; ++at) {
            const size_t i = by_length_[at];
            if (value_detail::same_chars(texts_[i].data(), text.data(), n)) return i;
        }
        return npos;
    }
    // As index_of of the key's text, for a key that is a text; npos for any
    // other. The keys of parsed records are interned: such a key is found
    // by the address of its text, which no other text shares, without its
    // characters compared.
    [[gnu::always_inline]] size_t index_of_key(const Value& key) const {
        if (const std::string* interned = key.if_interned()) {
            for (size_t at = interned_place(interned);; at = (at + 1) & (kInternedSlots - 1)) {
                if (interned_[at] == interned) return interned_index_[at];
                if (!interned_[at]) return npos;
            }
        }
        const std::string* text = key.if_str();
        if (!text) {
            if (!key.is_enum()) return npos;
            text = &key.as_str();
        }
        return index_of(*text);
    }

private:
    static constexpr size_t kShortest = 64;  // texts this long or longer are compared one by one
    // An open table of the interned texts' addresses, at most half full.
    static constexpr size_t kInternedSlots = 2 * kMost;
    static size_t interned_place(const std::string* text) {
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(text) * 0x9E3779B97F4A7C15ull) >> 58);
    }
    size_t long_index_of(std::string_view text) const;
    std::array<const std::string*, kInternedSlots> interned_{};
    std::array<uint8_t, kInternedSlots> interned_index_{};
    std::array<std::string_view, kMost> texts_{};
    size_t size_ = 0;
    uint64_t lengths_ = 0;                      // bit n: a text of n characters
    std::array<uint8_t, kMost> by_length_{};    // places of the texts, the shorter first
    std::array<uint8_t, kShortest + 1> first_{};  // where the texts of each length start in by_length_
};

namespace value_detail {

// Where the entries of maps are stored. A walk over a parsed text makes and
// drops records by the thousand, each an array of a dozen entries or more:
// blocks of a size the general allocator serves from its slow bins, sorting
// and merging freed blocks as it goes. A dropped array of up to
// kKeptArrayBytes is kept on a list of its size for the thread that drops
// it, up to kKeptBytes in all, and the next array of that size is taken
// from there; the rest go to the general allocator as before.
inline constexpr size_t kKeptArrayBytes = 4096;
inline constexpr size_t kKeptBytes = size_t{1} << 20;
void* take_array(size_t bytes);
void drop_array(void* array, size_t bytes) noexcept;

template <class T>
struct KeptArrays {
    using value_type = T;
    KeptArrays() noexcept = default;
    template <class U>
    KeptArrays(const KeptArrays<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(take_array(n * sizeof(T)));
    }
    void deallocate(T* array, size_t n) noexcept { drop_array(array, n * sizeof(T)); }
    friend bool operator==(const KeptArrays&, const KeptArrays&) noexcept { return true; }
};

}  // namespace value_detail

// Insertion-ordered map with host-equality keys.
class Dict {
public:
    using Item = std::pair<Value, Value>;
    using Items = std::vector<Item, value_detail::KeptArrays<Item>>;

    Dict() = default;
    Dict(const Dict& other)
        : items_(other.items_), slots_(other.slots_), key_stamp_(other.key_stamp_.load(std::memory_order_relaxed)) {}
    Dict& operator=(const Dict& other) {
        if (this == &other) return *this;
        items_ = other.items_;
        slots_ = other.slots_;
        key_stamp_.store(other.key_stamp_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    // The source is left empty.
    Dict(Dict&& other) noexcept;
    Dict& operator=(Dict&& other) noexcept;
    ~Dict();  // as ~Sequence

    // Names the set of keys the map holds: equal stamps (of this map or of
    // any other) mean equal key sets, so an index built over the keys stays
    // valid while the stamp does. Adding or removing a key takes a fresh
    // stamp; replacing a value keeps it. 0 is the empty map's.
    uint64_t key_stamp() const {
        const uint64_t stamp = key_stamp_.load(std::memory_order_relaxed);
        return stamp == kUnstamped ? take_key_stamp() : stamp;
    }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool contains(const Value& key) const { return find(key) != npos; }
    // Pointer to the value, or null.
    Value* get(const Value& key);
    const Value* get(const Value& key) const;
    Value get_or(const Value& key, Value fallback = Value()) const;
    // As get() of a Value holding the text, without making one.
    Value* get_text(std::string_view key);
    const Value* get_text(std::string_view key) const;
    // As get_text() of each of `keys`: found[i] receives the value of the
    // i-th text, or null. A short map is read in one pass over its entries,
    // which costs less than a lookup per text.
    void find_texts(const TextKeys& keys, const Value** found) const {
        for (size_t i = 0; i < keys.size(); ++i) found[i] = nullptr;
        // A long map is asked once per text; a short one is read once.
        if (!slots_.empty() && items_.size() > 4 * keys.size()) return find_texts_one_by_one(keys, found);
        for (const auto& [key, value] : items_) {
            // Only a text key equals a text (an enumeration member by its text).
            const size_t at = keys.index_of_key(key);
            if (at != TextKeys::npos) found[at] = &value;
        }
    }
    void find_texts(const TextKeys& keys, Value** found) {
        std::as_const(*this).find_texts(keys, const_cast<const Value**>(found));
    }
    // Inserts or replaces; a replaced key keeps its position.
    void set(const Value& key, Value value);
    void set(Value&& key, Value value);
    // As set(), and the value stored: valid until the next key is added or removed.
    Value& put(const Value& key, Value value);
    // As put, giving the entry's place in items(), which stays its place
    // while no entry is removed.
    size_t put_at(const Value& key, Value value);
    // The value of the key, after appending it with `value` if absent.
    Value& get_or_add(const Value& key, Value value);
    // Appends a key the caller knows the map does not hold (the fields of
    // one object, the keys of another map), without looking for it first.
    // A short unindexed map takes the entry in place: records are built this
    // way by the hundred thousand, and each pass through append() moves the
    // key and the value twice more.
    void append_new(Value key, Value value) {
        if (!slots_.empty() || items_.size() >= kLinearLimit) return append(std::move(key), std::move(value), std::nullopt);
        if (items_.capacity() == 0) items_.reserve(4);  // the room append() starts with
        items_.emplace_back(std::move(key), std::move(value));
        key_stamp_.store(kUnstamped, std::memory_order_relaxed);
    }
    // As append_new(), the key and the value made in place from what makes
    // them (the texts a conversion reads): neither is moved into the map.
    // Records' keys, and many of their values, are interned texts: those
    // are made in place from the text they hold.
    template <class Key, class Item>
    void emplace_new(Key&& key, Item&& value) {
        if (!slots_.empty() || items_.size() >= kLinearLimit)
            return append(Value(std::forward<Key>(key)), Value(std::forward<Item>(value)), std::nullopt);
        if (items_.capacity() == 0) items_.reserve(4);
        auto place = [this](auto&& k, auto&& v) {
            items_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<decltype(k)>(k)),
                                std::forward_as_tuple(std::forward<decltype(v)>(v)));
        };
        auto with_value = [&](auto&& k) {
            if constexpr (std::is_same_v<std::remove_cvref_t<Item>, Value>) {
                if (const std::string* text = value.if_interned())
                    return place(std::forward<decltype(k)>(k), Value::InternedCopy{text});
            }
            place(std::forward<decltype(k)>(k), std::forward<Item>(value));
        };
        const std::string* key_text = nullptr;
        if constexpr (std::is_same_v<std::remove_cvref_t<Key>, Value>) key_text = key.if_interned();
        if (key_text != nullptr) with_value(Value::InternedCopy{key_text});
        else with_value(std::forward<Key>(key));
        key_stamp_.store(kUnstamped, std::memory_order_relaxed);
    }
    bool erase(const Value& key);
    // Room for n entries; a map that long also gets its index at that size
    // at once, instead of doubling it and placing every key again on the way.
    void reserve(size_t n) {
        items_.reserve(n);
        if (n > kLinearLimit) reserve_index(n);
    }
    // A map of the same keys, in the same order and with the same index,
    // whose values are value_of(v) of this map's: a copy that finds no key
    // again.
    template <class ValueOf>
    Dict with_values(ValueOf&& value_of) const {
        Dict out;
        out.items_.reserve(items_.size());
        for (const auto& [k, v] : items_) out.items_.emplace_back(k, value_of(v));
        out.slots_ = slots_;
        out.key_stamp_.store(key_stamp_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return out;
    }
    const Items& items() const { return items_; }
    Items& items() { return items_; }
    // Every stored Value, keys and values: each is one owner of what it holds.
    void for_each_value(const std::function<void(const Value&)>& visit) const;
    void clear();

    // One place of the index: an item's position plus one (0: free) and
    // bits of its key's hash, compared before the keys themselves.
    struct Slot {
        uint32_t at = 0;
        uint32_t tag = 0;
    };

private:
    static constexpr size_t npos = static_cast<size_t>(-1);
    void release_items();
    // Up to this many items a lookup scans them; past it they are indexed.
    // A parsed record holds some twenty entries: scanned, it needs no index
    // to build, hash its keys into, or copy with it.
    static constexpr size_t kLinearLimit = 24;
    // `hash`, when given, receives the key's hash if the index needed it.
    size_t find(const Value& key, std::optional<size_t>* hash = nullptr) const;
    size_t find_text(std::string_view text, std::optional<size_t>* hash = nullptr) const;
    void find_texts_one_by_one(const TextKeys& keys, const Value** found) const;
    void reindex();
    void reserve_index(size_t n);
    void index_item(size_t at, size_t hash);
    // Appends a key that find() did not find.
    void append(Value key, Value value, std::optional<size_t> hash = std::nullopt);
    Items items_;
    // Open addressing over the items' positions, so that the index holds
    // no copy of a key and a copy of the map copies one flat array. Empty
    // while the map is short; otherwise at most half full.
    std::vector<Slot> slots_;
    // A map gains keys by the hundred thousand in a request and few are
    // asked for their stamp: a changed key set only marks the stamp as due,
    // and the stamp is taken when asked for. Two threads asking at once may
    // take two stamps; each names the key set, which is all a stamp promises.
    static constexpr uint64_t kUnstamped = ~uint64_t{0};
    uint64_t take_key_stamp() const;
    mutable std::atomic<uint64_t> key_stamp_{0};
};

// Read at nearly every step of the engine: the kind is checked in place, and
// only the refusal is a call.
inline ValueList& Value::items() const {
    if (const auto* seq = std::get_if<std::shared_ptr<Sequence>>(&v_)) return (*seq)->items;
    refuse_kind("a list");
}

inline Dict& Value::as_dict() const {
    if (const auto* dict = std::get_if<std::shared_ptr<Dict>>(&v_)) return **dict;
    refuse_kind("a dict");
}

inline Sequence::~Sequence() {
    if (!items.empty()) release_items(items);
}

inline Dict::~Dict() {
    if (!items_.empty()) release_items();
}

// Engine objects (types, expressions, features, host objects) seen as values.
// Templates read their attributes and call their methods through this face.
// An engine class declares them in its member table (shared/members.hpp);
// only objects whose members are not known in advance (host objects, the
// template language's own values) override get_attr and call_method.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    virtual std::string type_name() const = 0;
    virtual std::string repr() const;
    virtual std::string str() const { return repr(); }
    // The class's member table, or null for an object without one.
    virtual const MemberTable* members() const { return nullptr; }
    // Attribute or method lookup. Returns false when the object has none.
    // Reads the member table.
    virtual bool get_attr(std::string_view name, Value& out) const;
    // Calls a method by name. Throws when the method does not exist. Reads
    // the member table.
    virtual Value call_method(std::string_view name, const ValueList& args, const Dict& kwargs);
    // Calls the object itself. Throws a TypeError when it is not callable.
    virtual Value call(const ValueList& args, const Dict& kwargs) const;
    // The items of an iterable object, in order; false when it is not iterable.
    virtual bool iterate(ValueList& out) const;
    // Subscript (obj[key]); false when the object has no such item.
    virtual bool get_item(const Value& key, Value& out) const;
    virtual bool truthy() const { return true; }
    virtual bool equals(const Object& other) const { return this == &other; }
    // Whether the object equals a map, as the host compares a mapping of its
    // own with a dict (an object that is no mapping never does).
    virtual bool equals_dict(const Dict&) const { return false; }
    virtual size_t hash() const { return std::hash<const void*>{}(this); }
    // The Values the object owns, and dropping them: what the cycle collector
    // needs to see and break cycles that run through the object. An object
    // that shows none is taken as a leaf: whatever it holds stays alive.
    virtual void for_each_value(const std::function<void(const Value&)>&) const {}
    virtual void clear_values() {}
};

// A callable value (template globals, bound methods).
class Callable : public Object {
public:
    using Fn = std::function<Value(const ValueList&, const Dict&)>;
    // Appends to `out` the text of what `fn` returns, as a template writes a
    // value, without the value: for functions whose result is a long text
    // made only to be written into a template's output.
    using WriteFn = std::function<void(const ValueList&, const Dict&, std::string& out)>;
    Callable(std::string name, Fn fn, WriteFn write = nullptr)
        : name_(std::move(name)), fn_(std::move(fn)), write_(std::move(write)) {}
    std::string type_name() const override { return "function"; }
    std::string repr() const override { return "<function " + name_ + ">"; }
    Value call(const ValueList& args, const Dict& kwargs) const override { return fn_(args, kwargs); }
    const std::string& name() const { return name_; }
    bool writes() const { return static_cast<bool>(write_); }
    void write(const ValueList& args, const Dict& kwargs, std::string& out) const { write_(args, kwargs, out); }

private:
    std::string name_;
    Fn fn_;
    WriteFn write_;
};

// Builds a dict from key/value pairs, keeping their order.
Value make_dict(std::initializer_list<std::pair<std::string_view, Value>> items);

// Reference cycles. Values are counted references, so containers that hold
// one another (a list appended to itself, a namespace holding a list that
// holds it) are never freed by counting alone. Code that closes such a loop
// names the container it changed; when the innermost CycleScope of the thread
// ends, every named container still alive is examined with the containers and
// objects it reaches: those kept alive only by one another are emptied, which
// frees them. Containers still in use outside pass to the enclosing scope, and
// are forgotten when the outermost scope ends.
class CycleScope {
public:
    CycleScope();
    ~CycleScope();
    CycleScope(const CycleScope&) = delete;
    CycleScope& operator=(const CycleScope&) = delete;

private:
    struct Candidate;
    friend void note_cycle_candidate(const Value& container);
    void note(const Value& container);
    // Empties what the candidates reach that only the reached hold.
    void collect();

    CycleScope* outer_;
    std::vector<Candidate> candidates_;
    size_t compact_at_ = 1024;
};

// Names a list, dict or object that may now be on a cycle (it was given a
// container, or a conversion reached it twice). A no-op outside any
// CycleScope and for values that hold no others.
void note_cycle_candidate(const Value& container);
// The same for `changed` once it holds `added`, when `added` can hold others.
inline void note_cycle_candidate(const Value& changed, const Value& added) {
    if (added.can_hold_values()) note_cycle_candidate(changed);
}

}  // namespace velmora
