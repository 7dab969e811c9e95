// Frozen documentation records. A record's fields are fixed when it is built;
// two records are equal when they are of the same class and their fields are
// equal in field order, and they hash like the tuple of their fields, so that
// the records print, compare and read the way the host's frozen data records
// do. Each record class keeps its fields as typed members and declares them,
// in order, as the attributes of its member table; lists and tuples whose
// items are not checked stay engine values, held and not copied.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/enums.hpp"
#include "shared/members.hpp"
#include "shared/value.hpp"

namespace velmora {

class DocRecord : public Object {
public:
    // The field values, in declaration order.
    ValueList fields() const;

    // ClassName(field=repr, ...), as a frozen data record prints.
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;

    friend bool operator==(const DocRecord& a, const DocRecord& b) { return a.equals(b); }

protected:
    DocRecord() = default;
    // The printed form of one field; records whose fields print otherwise
    // than their engine values override it.
    virtual std::string field_repr(const Member& field, const Value& value) const;
};

// Stands for an argument the caller left out, so that a field whose default
// is a new container gets its own fresh one.
const Value& missing_argument();
bool is_missing(const Value& v);

// Kind checks of record fields and function arguments. Each raises TypeError
// naming the owner ("DocParam", "example()"), the field and the expected kind.
namespace kinds {
[[noreturn]] void refuse(std::string_view owner, std::string_view field, std::string_view expected, const Value& got);
void text(std::string_view owner, std::string_view field, const Value& v);
void optional_text(std::string_view owner, std::string_view field, const Value& v);
void integer(std::string_view owner, std::string_view field, const Value& v);
void optional_integer(std::string_view owner, std::string_view field, const Value& v);
void boolean(std::string_view owner, std::string_view field, const Value& v);
void list(std::string_view owner, std::string_view field, const Value& v);
void optional_list(std::string_view owner, std::string_view field, const Value& v);
void tuple(std::string_view owner, std::string_view field, const Value& v);
void optional_tuple(std::string_view owner, std::string_view field, const Value& v);

// True when `v` is a member of the enumeration E.
template <class E>
bool is_member(const Value& v) {
    return v.is_enum() && v.as_enum().info == &enum_info<E>();
}
template <class E>
void member(std::string_view owner, std::string_view field, const Value& v) {
    if (!is_member<E>(v)) refuse(owner, field, enum_info<E>().name, v);
}
template <class E>
void optional_member(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_none() && !is_member<E>(v)) refuse(owner, field, enum_info<E>().name + " or None", v);
}
template <class R>
void optional_record(std::string_view owner, std::string_view field, const Value& v, std::string_view kind) {
    if (v.is_none()) return;
    if (!v.is_object() || !dynamic_cast<const R*>(v.as_object().get()))
        refuse(owner, field, std::string(kind) + " or None", v);
}
}  // namespace kinds

// The items of a list or tuple value that are records of class R, in order.
template <class R>
std::vector<std::shared_ptr<R>> records_of(const Value& seq) {
    std::vector<std::shared_ptr<R>> out;
    if (!seq.is_sequence()) return out;
    for (const auto& item : seq.items())
        if (item.is_object())
            if (auto r = std::dynamic_pointer_cast<R>(item.as_object())) out.push_back(std::move(r));
    return out;
}

}  // namespace velmora
