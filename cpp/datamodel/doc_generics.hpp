// Type variables of documented signatures: the names a variable may take,
// the families of types it admits, and the record of one variable.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/doc_record.hpp"

namespace velmora {

// The names a type variable may have.
const std::vector<std::string>& generic_var_names();

enum class DocGenericTypeFamily : int { NUMERIC, COMPARABLE, ANY, CUSTOM };

// Unlike the vocabulary's enumerations, a family's value is not its name.
const std::string& family_value(DocGenericTypeFamily family);
// The generated description of a family; CUSTOM has none.
std::optional<std::string> family_description(DocGenericTypeFamily family);

template <>
const EnumInfo& enum_info<DocGenericTypeFamily>();

class DocGenericType;
using DocGenericTypePtr = std::shared_ptr<DocGenericType>;

// One type variable of a signature: its name, the family it admits, the
// admitted types when the family is CUSTOM, and an optional description.
class DocGenericType : public DocRecord {
public:
    static DocGenericTypePtr make(Value name, Value family, Value custom_types = Value::tuple(),
                                  Value description = Value());
    // The typed form for C++ callers.
    static DocGenericTypePtr of(std::string name, DocGenericTypeFamily family,
                                std::vector<DataTypeEnum> custom_types = {},
                                std::optional<std::string> description = std::nullopt);

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "DocGenericType"; }

    const std::string& name() const { return name_; }
    DocGenericTypeFamily family() const { return family_; }
    // The tuple given; its items are checked when displayed.
    const Value& custom_types() const { return custom_types_; }
    const std::optional<std::string>& description() const { return description_; }

    // The variable's description: its own when non-empty, else the family's,
    // and for CUSTOM the admitted type names ("Custom types: A | B").
    std::string display() const;

protected:
    std::string field_repr(const Member& field, const Value& value) const override;

private:
    DocGenericType() = default;
    std::string name_;
    DocGenericTypeFamily family_ = DocGenericTypeFamily::ANY;
    Value custom_types_;
    std::optional<std::string> description_;
};

}  // namespace velmora
