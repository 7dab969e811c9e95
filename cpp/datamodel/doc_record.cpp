/*
 * Gives documentation records their printing, equality and hashing, and supplies the argument
 * checks their factories use. The record operations walk the member table of the concrete class
 * and read each field through its Member, so a subclass gets them by declaring its attributes. The
 * checks return silently on a fitting value and otherwise end in refuse, which throws.
 */
#include "datamodel/doc_record.hpp"

#include <typeinfo>

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

ValueList DocRecord::fields() const {
    ValueList out;
    for (const Member* m : members()->fields()) out.push_back(m->get(*this));
    return out;
}

// A documented array of the variable T prints as ArrayType(element='T'): the prefix is
// type_name(), not the C++ class name.
std::string DocRecord::repr() const {
    std::string out = type_name() + "(";
    bool first = true;
    for (const Member* m : members()->fields()) {
        if (!first) out += ", ";
        first = false;
        out += m->name() + "=" + field_repr(*m, m->get(*this));
    }
    return out + ")";
}

std::string DocRecord::field_repr(const Member&, const Value& value) const { return py_repr(value); }

// The exact class is compared first, because the getters of this record's table are then applied
// to the other object and must fit it. A subclass instance therefore never equals a base instance.
bool DocRecord::equals(const Object& other) const {
    if (typeid(*this) != typeid(other)) return false;
    for (const Member* m : members()->fields())
        if (m->get(*this) != m->get(other)) return false;
    return true;
}

// Equal records have equal fields and so equal hashes. The class is not mixed in, so records of
// different classes with the same fields share a hash and are separated by equals.
size_t DocRecord::hash() const { return Value::tuple(fields()).hash(); }

namespace {
class MissingArgument : public Object {
public:
    std::string type_name() const override { return "MissingArgument"; }
    // Shown as the default of a field whose default is made per record.
    std::string repr() const override { return "<factory>"; }
};
}  // namespace

// One marker serves the whole process, since is_missing recognises it by pointer and not by
// content.
const Value& missing_argument() {
    static const Value marker(std::make_shared<MissingArgument>());
    return marker;
}

bool is_missing(const Value& v) { return v.is_object() && v.as_object() == missing_argument().as_object(); }

namespace kinds {

// Text passed as DocGenericType's family gives "DocGenericType argument 'family' must be
// DocGenericTypeFamily, not " and the kind received.
void refuse(std::string_view owner, std::string_view field, std::string_view expected, const Value& got) {
    throw TypeError(std::string(owner) + " argument '" + std::string(field) + "' must be " + std::string(expected) +
                    ", not " + got.type_name());
}

// Enumeration members count as text here, so a field that must be plain text needs a further
// check.
void text(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_text()) refuse(owner, field, "str", v);
}
void optional_text(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_none() && !v.is_text()) refuse(owner, field, "str or None", v);
}
// A bool is an int to the host, so it passes where an integer is expected.
void integer(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_int() && !v.is_bool()) refuse(owner, field, "int", v);
}
void optional_integer(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_none() && !v.is_int() && !v.is_bool()) refuse(owner, field, "int or None", v);
}
// The leniency of integer does not work in reverse: 0 and 1 are refused as flags.
void boolean(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_bool()) refuse(owner, field, "bool", v);
}
// Lists and tuples do not stand in for each other, and the items are not looked at.
void list(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_list()) refuse(owner, field, "list", v);
}
void optional_list(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_none() && !v.is_list()) refuse(owner, field, "list or None", v);
}
void tuple(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_tuple()) refuse(owner, field, "tuple", v);
}
void optional_tuple(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_none() && !v.is_tuple()) refuse(owner, field, "tuple or None", v);
}

}  // namespace kinds
}  // namespace velmora
