// The array type of the documentation: ARRAY<element>, where the element is a
// DataTypeEnum member, a type variable name, another documented array, or any
// other text. It only renders; nothing converts it to the type model's arrays.
#pragma once

#include <memory>
#include <string>

#include "datamodel/doc_record.hpp"

namespace velmora {

class DocArrayType;
using DocArrayTypePtr = std::shared_ptr<DocArrayType>;

class DocArrayType : public DocRecord {
public:
    // `element` must be a text (a member or a plain text) or a DocArrayType.
    static DocArrayTypePtr make(Value element);

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "ArrayType"; }
    const Value& element() const { return element_; }

    // "ARRAY<BIGINT>", "ARRAY<T>", "ARRAY<ARRAY<BIGINT>>".
    std::string str() const override;

private:
    DocArrayType() = default;
    Value element_;
};

// A documented array of a DataTypeEnum member or of another documented array.
// A plain text (a type variable included) is refused with TypeError, so that
// a misspelt type name cannot pass for a type; a type variable element needs
// DocArrayType::make itself.
DocArrayTypePtr doc_array(const Value& element);

}  // namespace velmora
