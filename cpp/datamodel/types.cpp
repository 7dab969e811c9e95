/*
 * Implements the immutable type objects: construction with its checks, equality and hashing,
 * family lookup, shape tests, copying and debugging text. Constructors validate their parts and
 * record the nesting depth, which bounds the recursion of the later walks. Equality and hashing
 * each go through one recursive helper that switches on the kind, and the two must change
 * together. The shorthands near the end hand out shared objects for plain scalar, unknown and
 * empty types, which works because a type does not change once made.
 */
#include "datamodel/types.hpp"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

Value checked_stylistic_details(Value details) {
    if (!details.is_none() && !details.is_dict())
        throw TypeError("stylistic_details must be a dict or None, not " + details.type_name());
    return details;
}

// Returns its argument so that it can sit in a member initialiser; a null is then refused before a
// constructor body reads the nesting of the part.
TypePtr checked(TypePtr t, const char* what) {
    if (!t) throw TypeError(std::string(what) + " must be a Type, not None");
    return t;
}

bool is_ascii(std::string_view s) {
    // The loop variable must be unsigned: where char is signed, bytes from 0x80 up would be
    // negative and pass as ASCII.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Row field names compare without letter case: the query-language text
// writes them in lower case.
std::string folded_name(std::string_view name) {
    // Only names with non-ASCII bytes need the general conversion; the others take the simple loop
    // below.
    if (!is_ascii(name)) return to_lower(name);
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Compares structure recursively, handing ignore_entity down to each level. Scalar names are
// compared as spelled, so INT and INTEGER differ here although they share a family.
bool same_types(const Type& a, const Type& b, bool ignore_entity) {
    // A quick exit that pays off often, since plain scalar types are shared objects.
    if (&a == &b) return true;
    // Equal kinds are what make the static casts below valid. An UnknownType and a ScalarType
    // named UNKNOWN are both of kind Scalar, so they can compare equal.
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case TypeKind::Scalar: {
            const auto& x = static_cast<const ScalarType&>(a);
            const auto& y = static_cast<const ScalarType&>(b);
            return x.name() == y.name() && (ignore_entity || x.entity() == y.entity()) && x.width() == y.width() &&
                   x.scale() == y.scale() && x.precision() == y.precision() &&
                   x.with_time_zone() == y.with_time_zone();
        }
        case TypeKind::Array:
            return same_types(*static_cast<const ArrayType&>(a).element_type(),
                              *static_cast<const ArrayType&>(b).element_type(), ignore_entity);
        case TypeKind::Row: {
            const auto& x = static_cast<const RowType&>(a).fields();
            const auto& y = static_cast<const RowType&>(b).fields();
            // Must come before the loop, which indexes both lists by the size of the first.
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i) {
                if (folded_name(x[i]->name()) != folded_name(y[i]->name())) return false;
                if (!same_types(*x[i]->field_type(), *y[i]->field_type(), ignore_entity)) return false;
            }
            return true;
        }
        case TypeKind::Index: {
            const auto& x = static_cast<const IndexType&>(a);
            const auto& y = static_cast<const IndexType&>(b);
            return same_types(*x.key_type(), *y.key_type(), ignore_entity) &&
                   same_types(*x.element_type(), *y.element_type(), ignore_entity);
        }
    }
    return false;
}

// Mixes in shifted copies of the seed, so the order of the parts matters: fields a, b and b, a
// normally hash differently.
size_t combine(size_t seed, size_t h) { return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

// Must agree with same_types when entities count: equal types need equal hashes. A property added
// to the comparison may be left out here at the cost of collisions, but one that equality ignores
// must not be hashed. Equality that ignores entities has no matching hash.
size_t type_hash(const Type& t) {
    std::hash<std::string> hs;
    size_t h = static_cast<size_t>(t.kind()) + 1;
    switch (t.kind()) {
        case TypeKind::Scalar: {
            const auto& s = static_cast<const ScalarType&>(t);
            h = combine(h, hs(s.name()));
            if (s.entity()) h = combine(h, hs(*s.entity()));
            // An absent number is hashed as -1. A real -1 would merely collide, because equality
            // compares the optionals themselves.
            h = combine(h, static_cast<size_t>(s.width().value_or(-1)));
            h = combine(h, static_cast<size_t>(s.scale().value_or(-1)));
            h = combine(h, static_cast<size_t>(s.precision().value_or(-1)));
            h = combine(h, s.with_time_zone() ? 1 : 0);
            break;
        }
        case TypeKind::Array:
            h = combine(h, type_hash(*static_cast<const ArrayType&>(t).element_type()));
            break;
        case TypeKind::Row:
            for (const auto& f : static_cast<const RowType&>(t).fields()) {
                // Folded exactly as in same_types; hashing the raw name would give equal rows
                // different hashes.
                h = combine(h, hs(folded_name(f->name())));
                h = combine(h, type_hash(*f->field_type()));
            }
            break;
        case TypeKind::Index:
            h = combine(h, type_hash(*static_cast<const IndexType&>(t).key_type()));
            h = combine(h, type_hash(*static_cast<const IndexType&>(t).element_type()));
            break;
    }
    return h;
}

// Marked noreturn because the callers go straight on to a static cast that is valid only for the
// right kind.
[[noreturn]] void throw_not(const Type& t, const char* code, const char* what) {
    throw ApplicationException(code, "Type " + t.repr() + " is not " + what);
}

bool is_time_field(const std::string& name) {
    std::string n = folded_name(name);
    return n == "time_create" || n == "time_update" || n == "time_delete";
}

}  // namespace

// ---------------------------------------------------------------- Type

Type::Type(Value stylistic_details) : stylistic_details_(checked_stylistic_details(std::move(stylistic_details))) {}

void Type::nest_over(int inner_levels) {
    // An inner depth of 999 gives a type of 1000 levels, which is accepted; an inner depth of 1000
    // is refused. Constructors call this, so a refused type never comes into being.
    if (inner_levels >= kMaxTypeNesting)
        throw ApplicationException("TYPE-NESTED-TOO-DEEPLY", "Type nested too deeply: more than " +
                                                                 std::to_string(kMaxTypeNesting) + " levels");
    nesting_ = inner_levels + 1;
}

// Empty only for a scalar whose name is no member; the other kinds have a fallback. family_name
// relies on this.
std::optional<DataTypeEnum> Type::family() const {
    switch (kind()) {
        case TypeKind::Scalar: return static_cast<const ScalarType*>(this)->name_family();
        case TypeKind::Array: {
            auto inner = static_cast<const ArrayType*>(this)->element_type()->family();
            // For ARRAY<BIGINT> the inner family is BIGINT and the name looked up is ARRAYBIGINT.
            // An element without a family, such as HUGEINT, skips the lookup and gives plain
            // ARRAY.
            if (inner) {
                if (auto f = enum_from_name<DataTypeEnum>("ARRAY" + enum_name(*inner))) return f;
            }
            return DataTypeEnum::ARRAY;
        }
        case TypeKind::Row: return DataTypeEnum::ROW;
        case TypeKind::Index: return DataTypeEnum::INDEX;
    }
    return std::nullopt;
}

DataTypeEnum Type::get_family() const {
    if (auto f = family()) return *f;
    throw ApplicationException("TYPE-FAMILY-UNKNOWN", "Type " + repr() + " belongs to no type family");
}

std::string Type::family_name() const {
    if (auto f = family()) return enum_name(*f);
    // The cast holds because only a scalar can have no family.
    return static_cast<const ScalarType*>(this)->name();
}

Value Type::get_family_value() const {
    if (auto f = family()) return enum_value(*f);
    return Value(family_name());
}

bool Type::is_family(DataTypeEnum f) const {
    // Tests scalars alone, unlike family(): a row answers false even for ROW, so shapes must be
    // tested with is_row and its siblings. The family was stored at construction, so no name is
    // looked up here.
    if (kind() != TypeKind::Scalar) return false;
    const auto& mine = static_cast<const ScalarType*>(this)->name_family();
    return mine && *mine == f;
}

// The reference points into this type, so it is valid only as long as the type lives.
const TypePtr& Type::get_array_inner_type() const {
    if (!is_array()) throw_not(*this, "TYPE-NOT-ARRAY", "an ArrayType");
    return static_cast<const ArrayType*>(this)->element_type();
}

TypePtr Type::get_array_inner_type_scalar() const {
    // ARRAY<ARRAY<INT>> steps to ARRAY<INT> and then to INT. The first step throws for a type that
    // is not an array, so the loop starts from a real element type.
    TypePtr t = get_array_inner_type();
    while (t->is_array()) t = static_cast<const ArrayType&>(*t).element_type();
    return t;
}

const RowFields& Type::get_row_inner_type() const {
    if (!is_row()) throw_not(*this, "TYPE-NOT-ROW", "a RowType");
    return static_cast<const RowType*>(this)->fields();
}

std::optional<std::string> Type::get_entity() const {
    if (kind() != TypeKind::Scalar) return std::nullopt;
    return static_cast<const ScalarType*>(this)->entity();
}

bool Type::equals_ignoring_entity(const Type& other) const { return same_types(*this, other, true); }

bool Type::is_array_of_rows() const {
    return is_array() && static_cast<const ArrayType*>(this)->element_type()->is_row();
}

bool Type::is_scalar_extended() const { return kind() == TypeKind::Scalar && !is_unknown(); }

bool Type::is_index_unique() const {
    return is_index() && !static_cast<const IndexType*>(this)->element_type()->is_array();
}

bool Type::is_index_multi() const {
    return is_index() && static_cast<const IndexType*>(this)->element_type()->is_array();
}

// Looks at names and counts only, not at the field types.
bool Type::is_scd() const {
    if (!is_array_of_rows()) return false;
    const auto& fields = static_cast<const RowType&>(*static_cast<const ArrayType*>(this)->element_type()).fields();
    size_t time_fields = 0;
    for (const auto& f : fields)
        if (is_time_field(f->name())) ++time_fields;
    // Fields value, time_create and time_update give 3 - 2 = 1, which qualifies; a second value
    // field gives 4 - 2 = 2 and does not. The subtraction cannot wrap, since the time fields are
    // among those counted.
    return time_fields > 0 && fields.size() - time_fields == 1;
}

// Needs an object already owned by a shared pointer, as the make functions give; it must not be
// called on a type built on the stack or from within a constructor.
TypePtr Type::ptr() const { return std::static_pointer_cast<const Type>(shared_from_this()); }

bool Type::operator==(const Type& other) const { return same_types(*this, other, false); }

std::string Type::str() const { return serialize(LanguageEnum::OLVEX); }

bool Type::equals(const Object& other) const {
    // An object of another class gives a null pointer here and so compares unequal instead of
    // failing.
    auto* t = dynamic_cast<const Type*>(&other);
    return t && *this == *t;
}

size_t Type::hash() const { return type_hash(*this); }

// ---------------------------------------------------------------- ScalarType

ScalarType::ScalarType(std::string name, ScalarParams params)
    : Type(std::move(params.stylistic_details)), name_(std::move(name)) {
    if (name_.empty()) throw ApplicationException("TYPE-NAME-EMPTY", "A ScalarType needs a non-empty name");
    // Storing none for an empty entity keeps equality, hashing and printing from seeing two forms
    // of the same thing.
    if (params.entity && !params.entity->empty()) entity_ = std::move(params.entity);
    // The alias is resolved for the family alone: a type made as INTEGER keeps that name but has
    // the family INT.
    family_ = enum_from_name<DataTypeEnum>(canonical_type_name(name_));
    // An empty family equals no member, so a scalar such as HUGEINT matches neither branch and
    // drops width, scale, precision and time zone.
    if (family_ == DataTypeEnum::DECIMAL) {
        // Decimals always carry both, so widening and writing never guess.
        auto [w, s] = get_decimal_default_width_and_scale();
        // Each default applies on its own: a width of 20 given without a scale keeps 20 and takes
        // the default scale.
        width_ = params.width.value_or(w);
        scale_ = params.scale.value_or(s);
    } else if (family_ == DataTypeEnum::TIMESTAMP) {
        precision_ = params.precision;
        with_time_zone_ = params.with_time_zone;
    }
}

std::shared_ptr<const ScalarType> ScalarType::make(std::string name, ScalarParams params) {
    return std::make_shared<const ScalarType>(std::move(name), std::move(params));
}

std::string ScalarType::repr() const {
    std::string out = "ScalarType(name=" + py_repr_string(name_);
    if (entity_) out += ", entity=" + py_repr_string(*entity_);
    if (width_) out += ", width=" + std::to_string(*width_);
    if (scale_) out += ", scale=" + std::to_string(*scale_);
    if (precision_) out += ", precision=" + std::to_string(*precision_);
    if (with_time_zone_) out += ", with_time_zone=True";
    return out + ")";
}

// Passing the stored parts through the constructor again changes nothing, as they were already
// normalised. UnknownType and EmptyType override this, or their copies would become plain
// ScalarType objects.
TypePtr ScalarType::clone() const {
    ScalarParams p{entity_, width_, scale_, precision_, with_time_zone_, stylistic_details_};
    return make(name_, std::move(p));
}

UnknownType::UnknownType() : ScalarType("UNKNOWN") {}
// Makes a fresh object on purpose, not the shared one that unknown_type returns.
TypePtr UnknownType::clone() const { return std::make_shared<const UnknownType>(); }

EmptyType::EmptyType() : ScalarType("EMPTY") {}
TypePtr EmptyType::clone() const { return std::make_shared<const EmptyType>(); }

// ---------------------------------------------------------------- ArrayType

ArrayType::ArrayType(TypePtr element_type, Value stylistic_details)
    : Type(std::move(stylistic_details)), element_type_(checked(std::move(element_type), "element_type")) {
    // Runs after the member initialisers, so the element is known to be non-null.
    nest_over(element_type_->nesting());
}

std::shared_ptr<const ArrayType> ArrayType::make(TypePtr element_type, Value stylistic_details) {
    return std::make_shared<const ArrayType>(std::move(element_type), std::move(stylistic_details));
}

std::string ArrayType::repr() const { return "ArrayType(element_type=" + element_type_->repr() + ")"; }

TypePtr ArrayType::clone() const { return make(element_type_->clone(), stylistic_details_); }

// ---------------------------------------------------------------- RowField

RowField::RowField(std::string name, TypePtr field_type)
    : name_(std::move(name)), field_type_(checked(std::move(field_type), "field_type")) {}

RowFieldPtr RowField::make(std::string name, TypePtr field_type) {
    return std::make_shared<const RowField>(std::move(name), std::move(field_type));
}

bool RowField::operator==(const RowField& other) const {
    return folded_name(name_) == folded_name(other.name_) && *field_type_ == *other.field_type_;
}

std::string RowField::repr() const {
    return "RowField(name=" + py_repr_string(name_) + ", field_type=" + field_type_->repr() + ")";
}

std::string RowField::str() const { return name_ + " " + field_type_->str(); }

bool RowField::equals(const Object& other) const {
    auto* f = dynamic_cast<const RowField*>(&other);
    return f && *this == *f;
}

// Uses the folded name to stay in step with operator==, which ignores case.
size_t RowField::hash() const { return combine(std::hash<std::string>{}(folded_name(name_)), field_type_->hash()); }

// ---------------------------------------------------------------- RowType

RowType::RowType(RowFields fields, Value stylistic_details)
    : Type(std::move(stylistic_details)), fields_(std::move(fields)) {
    // Starting at 0 gives a row without fields one level, like a scalar. With fields of INT and
    // ARRAY<INT> the deepest is 2, so the row has 3.
    int inner = 0;
    for (const auto& f : fields_) {
        // Has to precede the next line, which dereferences the field.
        if (!f) throw TypeError("RowType fields must be RowField objects, not None");
        inner = std::max(inner, f->field_type()->nesting());
    }
    nest_over(inner);
}

std::shared_ptr<const RowType> RowType::make(RowFields fields, Value stylistic_details) {
    return std::make_shared<const RowType>(std::move(fields), std::move(stylistic_details));
}

std::string RowType::repr() const {
    std::string out = "RowType(fields=[";
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i) out += ", ";
        out += fields_[i]->repr();
    }
    return out + "])";
}

TypePtr RowType::clone() const {
    RowFields copies;
    copies.reserve(fields_.size());
    // The RowField objects are made anew as well, so the copy shares no field or type object with
    // the original.
    for (const auto& f : fields_) copies.push_back(RowField::make(f->name(), f->field_type()->clone()));
    return make(std::move(copies), stylistic_details_);
}

// ---------------------------------------------------------------- IndexType

IndexType::IndexType(TypePtr key_type, TypePtr element_type)
    : Type(Value()),
      key_type_(checked(std::move(key_type), "key_type")),
      element_type_(checked(std::move(element_type), "element_type")) {
    // The deeper of the two parts decides: a BIGINT key with ARRAY<BIGINT> positions gives max(1,
    // 2) + 1 = 3 levels.
    nest_over(std::max(key_type_->nesting(), element_type_->nesting()));
}

std::shared_ptr<const IndexType> IndexType::make(TypePtr key_type, TypePtr element_type) {
    return std::make_shared<const IndexType>(std::move(key_type), std::move(element_type));
}

std::string IndexType::repr() const {
    return "IndexType(key_type=" + key_type_->repr() + ", element_type=" + element_type_->repr() + ")";
}

TypePtr IndexType::clone() const { return make(key_type_->clone(), element_type_->clone()); }

// ---------------------------------------------------------------- shorthands

namespace {

// A type cannot change once made, so the plain scalar types that inference
// and the readers name over and over (by the thousand in a large request)
// are made once per name and shared. Bounded, since type names may come
// from the query text.
class PlainScalarTypes {
public:
    TypePtr get(std::string name) {
        // Held across both lookup and insertion, so two threads asking for a new name cannot each
        // make and store an object for it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto at = made_.find(name); at != made_.end()) return at->second;
        // The name is copied here because it is still needed as the map key below, where it can be
        // moved.
        TypePtr made = ScalarType::make(name);
        // Once 256 names are kept, a further name still gets a correct type, but a new object on
        // each call. Callers must therefore compare types by value and not by pointer.
        if (made_.size() < kMaxKept) made_.emplace(std::move(name), made);
        return made;
    }

private:
    static constexpr size_t kMaxKept = 256;
    std::mutex mutex_;
    std::unordered_map<std::string, TypePtr> made_;
};

// An entity that is set but empty, or an empty dict of stylistic details, does not count as plain.
// Such a type is built separately, which costs a little sharing and nothing else.
bool is_plain(const ScalarParams& p) {
    return !p.entity && !p.width && !p.scale && !p.precision && !p.with_time_zone && p.stylistic_details.is_none();
}

}  // namespace

TypePtr scalar_type(std::string name, ScalarParams params) {
    // An empty name goes past the cache to the constructor, which refuses it with TYPE-NAME-EMPTY.
    if (is_plain(params) && !name.empty()) {
        // Never destroyed: a host object released at exit may still ask.
        static PlainScalarTypes& plain = *new PlainScalarTypes;
        return plain.get(std::move(name));
    }
    return ScalarType::make(std::move(name), std::move(params));
}
TypePtr array_type(TypePtr element_type) { return ArrayType::make(std::move(element_type)); }
// Makes a new object on each call, as a type with parameters is not kept in the shared table.
TypePtr decimal_type(int64_t width, int64_t scale) {
    ScalarParams p;
    p.width = width;
    p.scale = scale;
    return ScalarType::make("DECIMAL", std::move(p));
}
// Never destroyed, as the plain scalar types above.
TypePtr unknown_type() {
    static const TypePtr& shared = *new TypePtr(std::make_shared<const UnknownType>());
    return shared;
}
TypePtr empty_type() {
    static const TypePtr& shared = *new TypePtr(std::make_shared<const EmptyType>());
    return shared;
}

Value type_value(const TypePtr& type) {
    if (!type) return Value();
    // The const is cast away only to fit what Value holds. The type may be shared with many
    // callers, so it must still not be changed through the value.
    return Value(std::const_pointer_cast<Type>(type));
}

TypePtr type_from_value(const Value& value) {
    // None and plain values such as numbers or texts stop here; the cast below then turns objects
    // that are not types, a RowField for example, into null. Callers have to test the result.
    if (!value.is_object()) return nullptr;
    return std::dynamic_pointer_cast<const Type>(value.as_object());
}

}  // namespace velmora
