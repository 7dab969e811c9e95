#include "shared/value.hpp"

#include <atomic>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "shared/errors.hpp"
#include "shared/host_container.hpp"
#include "shared/members.hpp"
#include "shared/printed.hpp"

namespace velmora {

int EnumInfo::index_of(std::string_view member) const {
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i] == member) return static_cast<int>(i);
    return -1;
}

Value::Value(std::shared_ptr<Dict> d) : v_(std::move(d)) {}
Value::Value(std::shared_ptr<Object> o) : v_(std::move(o)) {}

Value Value::list(ValueList items) {
    Value v;
    v.v_ = std::make_shared<Sequence>(Sequence{std::move(items), false});
    return v;
}

Value Value::tuple(ValueList items) {
    Value v;
    v.v_ = std::make_shared<Sequence>(Sequence{std::move(items), true});
    return v;
}

Value Value::dict() { return Value(std::make_shared<Dict>()); }

Value::Kind Value::kind() const {
    switch (v_.index()) {
        case 0: return Kind::None;
        case 1: return Kind::Bool;
        case 2: return Kind::Int;
        case 3: return Kind::Float;
        case 4: return Kind::Str;
        case 5: return sequence()->is_tuple ? Kind::Tuple : Kind::List;
        case 6: return Kind::Dict;
        case 7: return Kind::Enum;
        default: return Kind::Object;
    }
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

const std::string& Value::as_str() const {
    if (is_enum()) return as_enum().value();
    if (!is_str()) throw TypeError("expected a string, got " + type_name());
    return std::get<std::string>(v_);
}

ValueList& Value::items() const {
    if (!is_sequence()) throw TypeError("expected a list, got " + type_name());
    return sequence()->items;
}

Dict& Value::as_dict() const {
    if (!is_dict()) throw TypeError("expected a dict, got " + type_name());
    return *dict_ptr();
}

bool Value::truthy() const {
    switch (kind()) {
        case Kind::None: return false;
        case Kind::Bool: return as_bool();
        case Kind::Int: return std::get<int64_t>(v_) != 0;
        case Kind::Float: return std::get<double>(v_) != 0.0;
        case Kind::Str: return !std::get<std::string>(v_).empty();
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
            for (size_t i = 0; i < x.size(); ++i)
                if (!(x[i] == y[i])) return false;
            return true;
        }
        case K::Dict: {
            const Dict &x = a.as_dict(), &y = b.as_dict();
            if (&x == &y) return true;
            if (x.size() != y.size()) return false;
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
        case Kind::Tuple:
            for (const auto& item : items())
                if (!item.hashable()) return false;
            return true;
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

uint64_t fresh_key_stamp() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

Dict::Dict(Dict&& other) noexcept
    : items_(std::move(other.items_)), index_(std::move(other.index_)), key_stamp_(other.key_stamp_) {
    other.items_.clear();
    other.index_.clear();
    other.key_stamp_ = 0;
}

Dict& Dict::operator=(Dict&& other) noexcept {
    if (this == &other) return *this;
    items_ = std::move(other.items_);
    index_ = std::move(other.index_);
    key_stamp_ = other.key_stamp_;
    other.items_.clear();
    other.index_.clear();
    other.key_stamp_ = 0;
    return *this;
}

size_t Dict::find(const Value& key) const {
    if (!key.hashable()) throw TypeError("unhashable type: '" + key.type_name() + "'");
    auto it = index_.find(key);
    return it == index_.end() ? npos : it->second;
}

Value* Dict::get(const Value& key) {
    size_t i = find(key);
    return i == npos ? nullptr : &items_[i].second;
}

const Value* Dict::get(const Value& key) const {
    size_t i = find(key);
    return i == npos ? nullptr : &items_[i].second;
}

Value Dict::get_or(const Value& key, Value fallback) const {
    const Value* v = get(key);
    return v ? *v : fallback;
}

void Dict::set(const Value& key, Value value) {
    size_t i = find(key);
    if (i != npos) {
        items_[i].second = std::move(value);
        return;
    }
    index_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(value));
    key_stamp_ = fresh_key_stamp();
}

bool Dict::erase(const Value& key) {
    size_t i = find(key);
    if (i == npos) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    reindex();
    key_stamp_ = fresh_key_stamp();
    return true;
}

void Dict::reindex() {
    index_.clear();
    for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].first, i);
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

Value make_dict(std::initializer_list<std::pair<std::string, Value>> items) {
    auto d = std::make_shared<Dict>();
    for (const auto& [k, v] : items) d->set(Value(k), v);
    return Value(d);
}

HostContainer* host_container_of(const Value& v) {
    if (!v.is_object()) return nullptr;
    return dynamic_cast<HostContainer*>(v.as_object().get());
}

HostContainer* host_container_of(const Value& v, HostContainer::Shape shape) {
    HostContainer* c = host_container_of(v);
    return c && c->shape() == shape ? c : nullptr;
}

}  // namespace velmora
