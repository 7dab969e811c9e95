#include "shared/value.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include "shared/errors.hpp"
#include "shared/host_container.hpp"
#include "shared/kept_arrays.hpp"
#include "shared/members.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "shared/text_hash.hpp"

namespace velmora {

int EnumInfo::index_of(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i] == member) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- kept arrays

namespace value_detail {

namespace {

// Arrays are kept by size in steps of kStep bytes: a list of dropped arrays
// per step, linked through their first bytes. The step is the alignment of
// every block kept, so that each is kept at its own size: a map's entries
// (80 bytes each), and the blocks of lists and maps with their counts (48
// and 72 bytes).
constexpr size_t kStep = 8;
constexpr size_t kSizes = kKeptArrayBytes / kStep;

struct KeptArray {
    KeptArray* next;
};

// Trivial, so that it needs no guard on each use and stays readable while
// the thread's other objects are destroyed.
struct ThreadArrays {
    KeptArray* lists[kSizes + 1];
    size_t kept_bytes;
    bool releasing;  // the thread ends: what it drops from now on is freed
    bool watched;    // the release at the thread's end is registered
};
thread_local ThreadArrays thread_arrays;

// Frees the thread's kept arrays when the thread ends.
struct ThreadArraysRelease {
    ~ThreadArraysRelease() {
        ThreadArrays& arrays = thread_arrays;
        arrays.releasing = true;
        for (KeptArray*& list : arrays.lists) {
            while (list != nullptr) {
                KeptArray* next = list->next;
                ::operator delete(list);
                list = next;
            }
        }
        arrays.kept_bytes = 0;
    }
};

bool kept_size(size_t bytes) { return bytes != 0 && bytes <= kKeptArrayBytes && bytes % kStep == 0; }

}  // namespace

void keep_no_arrays() { thread_arrays.releasing = true; }

void* take_array(size_t bytes) {
    if (kept_size(bytes)) {
        ThreadArrays& arrays = thread_arrays;
        if (KeptArray* kept = arrays.lists[bytes / kStep]) {
            arrays.lists[bytes / kStep] = kept->next;
            arrays.kept_bytes -= bytes;
            return kept;
        }
    }
    return ::operator new(bytes);
}

void drop_array(void* array, size_t bytes) noexcept {
    if (kept_size(bytes)) {
        ThreadArrays& arrays = thread_arrays;
        if (!arrays.releasing && arrays.kept_bytes + bytes <= kKeptBytes) {
            if (!arrays.watched) {
                arrays.watched = true;
                thread_local ThreadArraysRelease release;
                (void)release;
            }
            auto* kept = static_cast<KeptArray*>(array);
            kept->next = arrays.lists[bytes / kStep];
            arrays.lists[bytes / kStep] = kept;
            arrays.kept_bytes += bytes;
            return;
        }
    }
    ::operator delete(array);
}

}  // namespace value_detail

// ---------------------------------------------------------------- release

namespace {

long owner_count(const Value& v) {
    if (v.is_sequence()) return v.sequence().use_count();
    if (v.is_dict()) return v.dict_ptr().use_count();
    return v.as_object().use_count();
}

// The last reference to a list, tuple, dict or object: dropping it releases
// what that holds. Asked of every item of every container dropped, most of
// them texts and numbers: made in place, each kind is told by one test of
// the variant's index, with no call per item.
[[gnu::always_inline]] inline bool is_last_reference(const Value& v) {
    if (v.is_sequence()) return v.sequence().use_count() == 1;
    if (v.is_dict()) return v.dict_ptr().use_count() == 1;
    if (v.is_object()) return v.as_object().use_count() == 1;
    return false;
}

// Containers release what they hold inside their destructors, one inside
// another, down to kDirectReleaseDepth levels. Below that depth, the
// containers still to release are queued in `pending` and released in a loop,
// so that a chain of nested containers of any length needs no deeper stack.
constexpr int kDirectReleaseDepth = 64;
struct ReleaseState {
    int depth = 0;
    std::vector<Value>* pending = nullptr;
};
thread_local ReleaseState release_state;

// `for_each_slot(take)` calls `take` on every stored Value; `clear()` drops them.
template <class ForEachSlot, class Clear>
void release_nested(ForEachSlot for_each_slot, Clear clear) {
    ReleaseState& state = release_state;
    if (state.pending) {
        for_each_slot([&](Value& v) {
            if (v.can_hold_values()) state.pending->push_back(std::move(v));
        });
        return;
    }
    if (state.depth < kDirectReleaseDepth) {
        ++state.depth;
        clear();
        --state.depth;
        return;
    }
    std::vector<Value> pending;
    for_each_slot([&](Value& v) {
        if (v.can_hold_values()) pending.push_back(std::move(v));
    });
    state.pending = &pending;
    while (!pending.empty()) {
        Value last = std::move(pending.back());
        pending.pop_back();
    }
    state.pending = nullptr;
}

}  // namespace

// Only a container that holds the last reference to another can start a
// chain of releases; any other is released as a vector is.
void Sequence::release_items(ValueList& items) {
    bool holds_last = false;
    for (const Value& v : items) {
        if (is_last_reference(v)) {
            holds_last = true;
            break;
        }
    }
    if (!holds_last) return;
    release_nested(
        [&](auto&& take) {
            for (Value& v : items) take(v);
        },
        [&] { items.clear(); });
}

void Dict::release_items() {
    // A plain loop: through an algorithm, the test of an entry stayed a call.
    bool holds_last = false;
    for (const Item& item : items_) {
        if (is_last_reference(item.second) || is_last_reference(item.first)) {
            holds_last = true;
            break;
        }
    }
    if (!holds_last) return;
    release_nested(
        [this](auto&& take) {
            slots_.clear();
            for (auto& [k, v] : items_) {
                take(k);
                take(v);
            }
        },
        [this] { clear(); });
}

// ---------------------------------------------------------------- Value

namespace {

// The lists and maps made here come, with their counts, from the kept
// arrays as well: most are made and dropped with the records that hold them.
template <class T>
std::shared_ptr<T> make_kept() {
    return std::allocate_shared<T>(value_detail::KeptArrays<T>());
}

}  // namespace

Value::Value(std::shared_ptr<Dict> d) : v_(std::move(d)) {}
Value::Value(std::shared_ptr<Object> o) : v_(std::move(o)) {}

Value Value::list(ValueList items) {
    Value v;
    auto seq = make_kept<Sequence>();
    seq->items = std::move(items);
    seq->is_tuple = false;
    v.v_ = std::move(seq);
    return v;
}

Value Value::tuple(ValueList items) {
    Value v;
    auto seq = make_kept<Sequence>();
    seq->items = std::move(items);
    seq->is_tuple = true;
    v.v_ = std::move(seq);
    return v;
}

Value Value::dict() { return Value(make_kept<Dict>()); }

Value Value::interned(std::string_view text) {
    // Never released: a Value of a text may outlive any owner but the process.
    static std::mutex mutex;
    static auto* texts = new TextHashSet();
    std::lock_guard lock(mutex);
    auto it = texts->find(text);
    if (it == texts->end()) it = texts->emplace(text).first;
    Value v;
    v.v_ = InternedText{&*it};
    return v;
}

bool Value::is_list() const { return is_sequence() && !sequence()->is_tuple; }
bool Value::is_tuple() const { return is_sequence() && sequence()->is_tuple; }

int64_t Value::as_int() const {
    if (is_bool()) return as_bool() ? 1 : 0;
    if (!is_int()) throw TypeError("expected an integer, got " + type_name());
    return std::get<int64_t>(v_);
}

double Value::as_double() const {
    if (is_float()) return std::get<double>(v_);
    if (is_int() || is_bool()) return static_cast<double>(as_int());
    throw TypeError("expected a number, got " + type_name());
}

const std::string& Value::non_str_text() const {
    if (is_enum()) return as_enum().value();
    throw TypeError("expected a string, got " + type_name());
}

void Value::refuse_kind(const char* expected) const {
    throw TypeError(std::string("expected ") + expected + ", got " + type_name());
}

bool Value::truthy() const {
    switch (kind()) {
        case Kind::None: return false;
        case Kind::Bool: return as_bool();
        case Kind::Int: return std::get<int64_t>(v_) != 0;
        case Kind::Float: return std::get<double>(v_) != 0.0;
        case Kind::Str: return !if_str()->empty();
        case Kind::Enum: return true;
        case Kind::List:
        case Kind::Tuple: return !items().empty();
        case Kind::Dict: return !as_dict().empty();
        case Kind::Object: return as_object()->truthy();
    }
    return false;
}

std::string Value::type_name() const {
    switch (kind()) {
        case Kind::None: return "NoneType";
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::Str: return "str";
        case Kind::Enum: return as_enum().info->name;
        case Kind::List: return "list";
        case Kind::Tuple: return "tuple";
        case Kind::Dict: return "dict";
        case Kind::Object: return as_object()->type_name();
    }
    return "object";
}

namespace {

// The integer a float holds exactly, if any: an integral value in the 64-bit
// range (-2^63 included, 2^63 not).
std::optional<int64_t> exact_integer(double d) {
    if (!(d >= -0x1p63 && d < 0x1p63) || std::trunc(d) != d) return std::nullopt;
    return static_cast<int64_t>(d);
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
    // Texts are by far the most common dict keys.
    if (const std::string* x = a.if_str())
        if (const std::string* y = b.if_str()) return x == y || *x == *y;
    if (const auto* x = std::get_if<EnumMember>(&a.v_))
        if (const auto* y = std::get_if<EnumMember>(&b.v_))
            if (x->info == y->info) return x->index == y->index;
    using K = Value::Kind;
    const K ka = a.kind(), kb = b.kind();
    if (a.is_number() && b.is_number()) {
        if (ka == K::Float && kb == K::Float) return a.as_double() == b.as_double();
        if (ka == K::Float || kb == K::Float) {
            // Compared exactly, as the host does: no rounding of the integer
            // to the nearest float (2**53 + 1 != 2.0**53).
            const Value& f = ka == K::Float ? a : b;
            const Value& i = ka == K::Float ? b : a;
            auto whole = exact_integer(f.as_double());
            return whole && *whole == i.as_int();
        }
        return a.as_int() == b.as_int();
    }
    if (a.is_text() && b.is_text()) return a.as_str() == b.as_str();
    if (ka != kb) {
        // An object that is a mapping (a parsed record) equals a map of the
        // same entries.
        if (ka == K::Object && kb == K::Dict) return a.as_object()->equals_dict(b.as_dict());
        if (ka == K::Dict && kb == K::Object) return b.as_object()->equals_dict(a.as_dict());
        // A list never equals a tuple, whatever the elements.
        return false;
    }
    switch (ka) {
        case K::None: return true;
        case K::List:
        case K::Tuple: {
            if (a.sequence() == b.sequence()) return true;
            const auto &x = a.items(), &y = b.items();
            if (x.size() != y.size()) return false;
            NestingGuard guard("in comparison");
            for (size_t i = 0; i < x.size(); ++i)
                if (!(x[i] == y[i])) return false;
            return true;
        }
        case K::Dict: {
            const Dict &x = a.as_dict(), &y = b.as_dict();
            if (&x == &y) return true;
            if (x.size() != y.size()) return false;
            NestingGuard guard("in comparison");
            for (const auto& [k, v] : x.items()) {
                const Value* other = y.get(k);
                if (!other || !(*other == v)) return false;
            }
            return true;
        }
        case K::Object: return a.as_object() == b.as_object() || a.as_object()->equals(*b.as_object());
        default: return false;
    }
}

bool Value::hashable() const {
    switch (kind()) {
        case Kind::List:
        case Kind::Dict: return false;
        case Kind::Tuple: {
            NestingGuard guard("while hashing");
            for (const auto& item : items())
                if (!item.hashable()) return false;
            return true;
        }
        default: return true;
    }
}

size_t Value::hash() const {
    switch (kind()) {
        case Kind::None: return 0x9e3779b9u;
        case Kind::Bool:
        case Kind::Int: return std::hash<int64_t>{}(as_int());
        case Kind::Float: {
            // A float equal to an integer hashes as that integer.
            if (auto whole = exact_integer(as_double())) return std::hash<int64_t>{}(*whole);
            return std::hash<double>{}(as_double());
        }
        case Kind::Str:
        case Kind::Enum: return std::hash<std::string>{}(as_str());
        case Kind::Tuple: {
            NestingGuard guard("while hashing");
            size_t h = 0x345678;
            for (const auto& item : items()) h = h * 1000003u ^ item.hash();
            return h;
        }
        case Kind::Object: return as_object()->hash();
        case Kind::List:
        case Kind::Dict: break;
    }
    throw TypeError("unhashable type: '" + type_name() + "'");
}

const void* Value::identity() const {
    if (is_sequence()) return sequence().get();
    if (is_dict()) return dict_ptr().get();
    if (is_object()) return as_object().get();
    return nullptr;
}

// ---------------------------------------------------------------- Dict

namespace {

// Stamps are handed to each thread in blocks: a map gains keys by the
// thousand while a request is parsed, and a locked increment of one shared
// counter per key cost more than the key itself.
uint64_t fresh_key_stamp() {
    static constexpr uint64_t kBlock = 1 << 16;
    static std::atomic<uint64_t> taken{0};
    struct Block {
        uint64_t next = 0;
        uint64_t end = 0;
    };
    static thread_local Block block;
    if (block.next == block.end) {
        block.next = taken.fetch_add(kBlock, std::memory_order_relaxed) + 1;  // 0 stays the empty map's
        block.end = block.next + kBlock;
    }
    return block.next++;
}

}  // namespace

uint64_t Dict::take_key_stamp() const {
    const uint64_t stamp = fresh_key_stamp();
    key_stamp_.store(stamp, std::memory_order_relaxed);
    return stamp;
}

Dict::Dict(Dict&& other) noexcept
    : items_(std::move(other.items_)),
      slots_(std::move(other.slots_)),
      key_stamp_(other.key_stamp_.load(std::memory_order_relaxed)) {
    other.items_.clear();
    other.slots_.clear();
    other.key_stamp_.store(0, std::memory_order_relaxed);
}

Dict& Dict::operator=(Dict&& other) noexcept {
    if (this == &other) return *this;
    items_ = std::move(other.items_);
    slots_ = std::move(other.slots_);
    key_stamp_.store(other.key_stamp_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    other.items_.clear();
    other.slots_.clear();
    other.key_stamp_.store(0, std::memory_order_relaxed);
    return *this;
}

namespace {

// Where a hash starts probing in a table of `size` (a power of two) slots:
// the high bits of a multiplicative mix, as integer keys hash to themselves.
uint32_t slot_tag(size_t hash) {
    const uint64_t h = hash;
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// Where a key starts probing in a table of `size` (a power of two) slots,
// from the tag of its hash alone: a growing table places its keys again
// from the tags it holds, without hashing any key again.
size_t first_slot_of_tag(uint32_t tag, size_t size) {
    return static_cast<size_t>((static_cast<uint64_t>(tag) * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

size_t first_slot(size_t hash, size_t size) { return first_slot_of_tag(slot_tag(hash), size); }

void place_slot(std::vector<Dict::Slot>& slots, Dict::Slot slot) {
    const size_t mask = slots.size() - 1;
    size_t i = first_slot_of_tag(slot.tag, slots.size());
    while (slots[i].at != 0) i = (i + 1) & mask;
    slots[i] = slot;
}

// Slots for an index of `entries` keys: a power of two, at least twice as many.
size_t index_size_for(size_t entries) {
    size_t size = 64;
    while (size < 2 * entries) size *= 2;
    return size;
}

// The index at `size` slots: the keys it holds keep their tags, none hashed again.
void resize_slots(std::vector<Dict::Slot>& slots, size_t size) {
    std::vector<Dict::Slot> held = std::move(slots);
    slots.assign(size, Dict::Slot{});
    for (const Dict::Slot& slot : held)
        if (slot.at != 0) place_slot(slots, slot);
}

// The position of the item whose key `same` accepts, or npos.
template <class Same>
size_t probe(const std::vector<Dict::Slot>& slots, const Dict::Items& items, size_t hash, Same same) {
    const size_t mask = slots.size() - 1;
    const uint32_t tag = slot_tag(hash);
    for (size_t i = first_slot(hash, slots.size());; i = (i + 1) & mask) {
        const Dict::Slot& slot = slots[i];
        if (slot.at == 0) return static_cast<size_t>(-1);
        if (slot.tag == tag && same(items[slot.at - 1].first)) return slot.at - 1;
    }
}

using value_detail::same_chars;

[[gnu::always_inline]] inline bool is_text_key(const Value& key, std::string_view text) {
    // Most keys met are texts of another length or another first letter:
    // those are told apart without a call to compare them.
    if (const std::string* own = key.if_str())
        return own->size() == text.size() &&
               (text.empty() || ((*own)[0] == text[0] && same_chars(own->data(), text.data(), text.size())));
    return key.is_enum() && key.as_str() == text;
}

}  // namespace

size_t Dict::find(const Value& key, std::optional<size_t>* hash) const {
    // Texts are by far the most common keys: compared as texts, without the
    // general equality.
    if (const std::string* text = key.if_str()) return find_text(*text, hash);
    if (!key.hashable()) throw TypeError("unhashable type: '" + key.type_name() + "'");
    if (slots_.empty()) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].first == key) return i;
        return npos;
    }
    const size_t h = key.hash();
    if (hash) *hash = h;
    return probe(slots_, items_, h, [&key](const Value& other) { return other == key; });
}

size_t Dict::find_text(std::string_view text, std::optional<size_t>* hash) const {
    if (slots_.empty()) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (is_text_key(items_[i].first, text)) return i;
        return npos;
    }
    // A text key hashes as its text does.
    const size_t h = std::hash<std::string_view>{}(text);
    if (hash) *hash = h;
    return probe(slots_, items_, h, [text](const Value& other) { return is_text_key(other, text); });
}

Value* Dict::get(const Value& key) {
    size_t i = find(key);
    return i == npos ? nullptr : &items_[i].second;
}

const Value* Dict::get(const Value& key) const {
    size_t i = find(key);
    return i == npos ? nullptr : &items_[i].second;
}

Value* Dict::get_text(std::string_view text) {
    size_t i = find_text(text);
    return i == npos ? nullptr : &items_[i].second;
}

const Value* Dict::get_text(std::string_view text) const {
    size_t i = find_text(text);
    return i == npos ? nullptr : &items_[i].second;
}

TextKeys::TextKeys(std::initializer_list<std::string_view> texts) {
    if (texts.size() > kMost) throw std::length_error("at most 32 texts are looked up together");
    std::copy(texts.begin(), texts.end(), texts_.begin());
    size_ = texts.size();
    std::array<size_t, kShortest + 1> count{};
    for (size_t i = 0; i < size_; ++i)
        if (texts_[i].size() < kShortest) {
            ++count[texts_[i].size()];
            lengths_ |= uint64_t{1} << texts_[i].size();
        }
    size_t at = 0;
    for (size_t n = 0; n < kShortest; ++n) {
        first_[n] = static_cast<uint8_t>(at);
        at += count[n];
    }
    first_[kShortest] = static_cast<uint8_t>(at);
    std::array<size_t, kShortest + 1> next{};
    std::copy(first_.begin(), first_.end(), next.begin());
    for (size_t i = 0; i < size_; ++i)
        if (texts_[i].size() < kShortest) by_length_[next[texts_[i].size()]++] = static_cast<uint8_t>(i);
    // Each text's interned form, the first place of a text given twice.
    for (size_t i = 0; i < size_; ++i) {
        const std::string* interned = Value::interned(texts_[i]).if_interned();
        size_t at = interned_place(interned);
        while (interned_[at] && interned_[at] != interned) at = (at + 1) & (kInternedSlots - 1);
        if (interned_[at]) continue;
        interned_[at] = interned;
        interned_index_[at] = static_cast<uint8_t>(i);
    }
}

size_t TextKeys::long_index_of(std::string_view text) const {
    for (size_t i = 0; i < size_; ++i)
        if (texts_[i] == text) return i;
    return npos;
}

void Dict::find_texts_one_by_one(const TextKeys& keys, const Value** found) const {
    for (size_t i = 0; i < keys.size(); ++i) found[i] = get_text(keys.text(i));
}

Value Dict::get_or(const Value& key, Value fallback) const {
    const Value* v = get(key);
    return v ? *v : fallback;
}

void Dict::set(const Value& key, Value value) {
    std::optional<size_t> hash;
    size_t i = find(key, &hash);
    if (i != npos) {
        items_[i].second = std::move(value);
        return;
    }
    append(key, std::move(value), hash);
}

void Dict::set(Value&& key, Value value) {
    std::optional<size_t> hash;
    size_t i = find(key, &hash);
    if (i != npos) {
        items_[i].second = std::move(value);
        return;
    }
    append(std::move(key), std::move(value), hash);
}

Value& Dict::put(const Value& key, Value value) { return items_[put_at(key, std::move(value))].second; }

size_t Dict::put_at(const Value& key, Value value) {
    std::optional<size_t> hash;
    size_t i = find(key, &hash);
    if (i != npos) {
        items_[i].second = std::move(value);
        return i;
    }
    append(key, std::move(value), hash);
    return items_.size() - 1;
}

Value& Dict::get_or_add(const Value& key, Value value) {
    std::optional<size_t> hash;
    size_t i = find(key, &hash);
    if (i != npos) return items_[i].second;
    append(key, std::move(value), hash);
    return items_.back().second;
}

void Dict::index_item(size_t at, size_t hash) {
    const size_t mask = slots_.size() - 1;
    size_t i = first_slot(hash, slots_.size());
    while (slots_[i].at != 0) i = (i + 1) & mask;
    slots_[i] = Slot{static_cast<uint32_t>(at + 1), slot_tag(hash)};
}

namespace {
constexpr size_t kFirstRoom = 4;
}  // namespace

void Dict::append(Value key, Value value, std::optional<size_t> hash) {
    if (items_.size() >= UINT32_MAX - 1) throw std::length_error("a dict holds at most 2**32 - 2 entries");
    // A map filled without room made ahead would grow through one, two and
    // four entries, allocating and moving its entries at each step; few maps
    // stop at one entry.
    if (items_.capacity() == 0) items_.reserve(kFirstRoom);
    items_.emplace_back(std::move(key), std::move(value));
    key_stamp_.store(kUnstamped, std::memory_order_relaxed);
    if (slots_.empty()) {
        if (items_.size() > kLinearLimit) reindex();
        return;
    }
    if (2 * items_.size() > slots_.size()) resize_slots(slots_, 2 * slots_.size());
    index_item(items_.size() - 1, hash ? *hash : items_.back().first.hash());
}

bool Dict::erase(const Value& key) {
    size_t i = find(key);
    if (i == npos) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    key_stamp_.store(kUnstamped, std::memory_order_relaxed);
    // The later items moved down by one: their places are written anew.
    if (!slots_.empty()) reindex();
    return true;
}

void Dict::for_each_value(const std::function<void(const Value&)>& visit) const {
    for (const auto& [k, v] : items_) {
        visit(k);
        visit(v);
    }
}

void Dict::clear() {
    slots_.clear();
    items_.clear();
    key_stamp_.store(0, std::memory_order_relaxed);
}

void Dict::reserve_index(size_t n) {
    const size_t size = index_size_for(n);
    if (slots_.size() >= size) return;
    if (!slots_.empty()) return resize_slots(slots_, size);
    slots_.assign(size, Slot{});
    for (size_t i = 0; i < items_.size(); ++i) index_item(i, items_[i].first.hash());
}

void Dict::reindex() {
    slots_.clear();
    if (items_.size() > kLinearLimit) reserve_index(items_.size());
}

// ---------------------------------------------------------------- Object

std::string Object::repr() const { return "<" + type_name() + " object>"; }

bool Object::get_attr(std::string_view name, Value& out) const { return read_member(*this, name, out); }

Value Object::call_method(std::string_view name, const ValueList& args, const Dict& kwargs) {
    if (const MemberTable* table = members())
        if (const Member* m = table->find(name)) return m->call(*this, args, kwargs);
    throw AttributeError("'" + type_name() + "' object has no attribute '" + std::string(name) + "'");
}

Value Object::call(const ValueList&, const Dict&) const {
    throw TypeError("'" + type_name() + "' object is not callable");
}

bool Object::iterate(ValueList&) const { return false; }

bool Object::get_item(const Value&, Value&) const { return false; }

Value make_dict(std::initializer_list<std::pair<std::string_view, Value>> items) {
    auto d = make_kept<Dict>();
    d->reserve(items.size());
    // The keys are nearly always distinct fixed names: a short list of them
    // is checked once, and its entries appended without a search per entry.
    // A repeated key keeps the place of its first entry and the value of its
    // last, as set() gives.
    constexpr size_t kChecked = 16;
    bool distinct = items.size() <= kChecked;
    for (auto i = items.begin(); distinct && i != items.end(); ++i)
        for (auto j = items.begin(); j != i; ++j)
            if (j->first == i->first) {
                distinct = false;
                break;
            }
    if (distinct)
        for (const auto& [k, v] : items) d->append_new(Value(k), v);
    else
        for (const auto& [k, v] : items) d->set(Value(k), v);
    return Value(d);
}

// ---------------------------------------------------------------- cycles

struct CycleScope::Candidate {
    std::weak_ptr<void> owner;
    const void* identity = nullptr;
    Value::Kind kind = Value::Kind::None;
};

namespace {

thread_local CycleScope* innermost_scope = nullptr;

// The shared part of a container or object Value, untyped.
std::shared_ptr<void> shared_part(const Value& v) {
    if (v.is_sequence()) return v.sequence();
    if (v.is_dict()) return v.dict_ptr();
    return v.as_object();
}

// One container or object of the examined graph.
struct Node {
    Value::Kind kind;
    const void* identity;
    long owners;        // every reference to it
    long inner = 0;     // references from the examined graph
    bool live = false;  // reached from a node referenced from outside
    const Value* via = nullptr;             // a Value that holds it, or
    const std::weak_ptr<void>* candidate = nullptr;  // its candidate entry
};

void for_each_child(const Node& n, const std::function<void(const Value&)>& visit) {
    switch (n.kind) {
        case Value::Kind::List:
        case Value::Kind::Tuple:
            for (const Value& v : static_cast<const Sequence*>(n.identity)->items) visit(v);
            return;
        case Value::Kind::Dict: static_cast<const Dict*>(n.identity)->for_each_value(visit); return;
        default: static_cast<const Object*>(n.identity)->for_each_value(visit); return;
    }
}

Value::Kind node_kind(const Value& v) { return v.is_object() ? Value::Kind::Object : v.kind(); }

}  // namespace

CycleScope::CycleScope() : outer_(innermost_scope) { innermost_scope = this; }

CycleScope::~CycleScope() {
    try {
        collect();
        if (outer_)
            for (Candidate& c : candidates_) outer_->candidates_.push_back(std::move(c));
    } catch (...) {
        // Out of memory while collecting: the cycles stay, nothing else is lost.
    }
    innermost_scope = outer_;
}

void note_cycle_candidate(const Value& container) {
    CycleScope* scope = innermost_scope;
    if (!scope || !container.identity()) return;
    scope->note(container);
}

void CycleScope::note(const Value& container) {
    const void* id = container.identity();
    if (!candidates_.empty() && candidates_.back().identity == id) return;
    if (candidates_.size() >= compact_at_) {
        // Many changes to few containers: keep one entry per live container.
        std::unordered_map<const void*, char> seen;
        std::vector<Candidate> kept;
        for (Candidate& c : candidates_)
            if (!c.owner.expired() && seen.emplace(c.identity, 0).second) kept.push_back(std::move(c));
        candidates_ = std::move(kept);
        compact_at_ = std::max<size_t>(1024, 2 * candidates_.size());
    }
    candidates_.push_back(Candidate{shared_part(container), id, node_kind(container)});
}

void CycleScope::collect() {
    if (candidates_.empty()) return;
    std::vector<Node> nodes;
    std::unordered_map<const void*, size_t> index;
    std::vector<size_t> stack;
    auto add = [&](Node n) {
        auto [it, added] = index.emplace(n.identity, nodes.size());
        if (added) {
            nodes.push_back(n);
            stack.push_back(it->second);
        }
        return it->second;
    };
    for (const Candidate& c : candidates_) {
        const long owners = c.owner.use_count();
        if (owners == 0) continue;
        Node n{c.kind, c.identity, owners};
        n.candidate = &c.owner;
        add(n);
    }
    // Counts the references among the containers reached from the candidates.
    while (!stack.empty()) {
        const size_t at = stack.back();
        stack.pop_back();
        for_each_child(nodes[at], [&](const Value& child) {
            if (!child.identity()) return;
            Node n{node_kind(child), child.identity(), owner_count(child)};
            n.via = &child;
            ++nodes[add(n)].inner;
        });
    }
    // Whatever has a reference from outside is in use, and so is all it reaches.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].owners > nodes[i].inner) {
            nodes[i].live = true;
            stack.push_back(i);
        }
    while (!stack.empty()) {
        const size_t at = stack.back();
        stack.pop_back();
        for_each_child(nodes[at], [&](const Value& child) {
            if (!child.identity()) return;
            Node& n = nodes[index.at(child.identity())];
            if (!n.live) {
                n.live = true;
                stack.push_back(static_cast<size_t>(&n - nodes.data()));
            }
        });
    }
    // The rest is kept alive only by itself: hold it, empty it, let it go.
    std::vector<std::shared_ptr<void>> garbage;
    for (const Node& n : nodes)
        if (!n.live) garbage.push_back(n.via ? shared_part(*n.via) : n.candidate->lock());
    for (const Node& n : nodes) {
        if (n.live) continue;
        switch (n.kind) {
            case Value::Kind::List:
            case Value::Kind::Tuple: const_cast<Sequence*>(static_cast<const Sequence*>(n.identity))->items.clear(); break;
            case Value::Kind::Dict: const_cast<Dict*>(static_cast<const Dict*>(n.identity))->clear(); break;
            default: const_cast<Object*>(static_cast<const Object*>(n.identity))->clear_values(); break;
        }
    }
    // Survivors stay candidates: a later collection in an enclosing scope may
    // find them abandoned.
    std::vector<Candidate> survivors;
    for (Candidate& c : candidates_) {
        auto it = index.find(c.identity);
        if (it != index.end() && nodes[it->second].live) survivors.push_back(std::move(c));
    }
    candidates_ = std::move(survivors);
    garbage.clear();
}

}  // namespace velmora
