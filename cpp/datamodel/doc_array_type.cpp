/*
 * Builds and prints the documentation's array records. DocArrayType::make accepts every text and
 * every nested array, while doc_array first narrows the element to a DataTypeEnum member or a
 * nested array and then hands over to make.
 */
#include "datamodel/doc_array_type.hpp"

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {
bool is_doc_array(const Value& v) {
    return v.is_object() && dynamic_cast<const DocArrayType*>(v.as_object().get()) != nullptr;
}
constexpr std::string_view kTypeExprKind = "DataTypeEnum, str or ArrayType";
}  // namespace

DocArrayTypePtr DocArrayType::make(Value element) {
    if (!element.is_text() && !is_doc_array(element)) kinds::refuse("ArrayType", "element", kTypeExprKind, element);
    DocArrayTypePtr array(new DocArrayType());
    array->element_ = std::move(element);
    return array;
}

const MemberTable& DocArrayType::member_table() {
    static const MemberTable table(
        MemberTableBuilder<DocArrayType>("ArrayType").attribute("element", &DocArrayType::element));
    return table;
}

// A nested element takes the last branch, where py_str renders the inner array before the outer
// brackets close around it.
std::string DocArrayType::str() const {
    const Value& e = element();
    if (kinds::is_member<DataTypeEnum>(e)) return "ARRAY<" + e.as_enum().name() + ">";
    if (e.is_str()) return "ARRAY<" + e.as_str() + ">";
    return "ARRAY<" + py_str(e) + ">";
}

DocArrayTypePtr doc_array(const Value& element) {
    // Plain text is caught ahead of the general check, which would refuse it too but with a less
    // specific message.
    if (element.is_text() && !kinds::is_member<DataTypeEnum>(element))
        throw TypeError("Cannot create ArrayType with plain str element: " + py_repr(element));
    if (!kinds::is_member<DataTypeEnum>(element) && !is_doc_array(element))
        kinds::refuse("array()", "element", kTypeExprKind, element);
    return DocArrayType::make(element);
}

}  // namespace velmora
