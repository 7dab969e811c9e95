#include "datamodel/doc_record.hpp"

#include <typeinfo>

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

std::string DocRecord::repr() const {
    const auto& names = field_names();
    std::string out = type_name() + "(";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += names[i] + "=" + field_repr(i);
    }
    return out + ")";
}

std::string DocRecord::field_repr(size_t index) const { return py_repr(fields_[index]); }

bool DocRecord::get_attr(std::string_view name, Value& out) const {
    const auto& names = field_names();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            out = fields_[i];
            return true;
        }
    return false;
}

bool DocRecord::equals(const Object& other) const {
    if (typeid(*this) != typeid(other)) return false;
    const auto& theirs = static_cast<const DocRecord&>(other).fields_;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] != theirs[i]) return false;
    return true;
}

size_t DocRecord::hash() const { return Value::tuple(fields_).hash(); }

namespace {
class MissingArgument : public Object {
public:
    std::string type_name() const override { return "MissingArgument"; }
    // Shown as the default of a field whose default is made per record.
    std::string repr() const override { return "<factory>"; }
};
}  // namespace

const Value& missing_argument() {
    static const Value marker(std::make_shared<MissingArgument>());
    return marker;
}

bool is_missing(const Value& v) { return v.is_object() && v.as_object() == missing_argument().as_object(); }

namespace kinds {

void refuse(std::string_view owner, std::string_view field, std::string_view expected, const Value& got) {
    throw TypeError(std::string(owner) + " argument '" + std::string(field) + "' must be " + std::string(expected) +
                    ", not " + got.type_name());
}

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
void boolean(std::string_view owner, std::string_view field, const Value& v) {
    if (!v.is_bool()) refuse(owner, field, "bool", v);
}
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
