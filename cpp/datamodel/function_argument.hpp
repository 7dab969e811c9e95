// The description of one function argument, and its reader from the short
// tuple form (name, description[, optional[, default[, type]]]).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "datamodel/doc_record.hpp"

namespace velmora {

class FunctionArgument;
using FunctionArgumentPtr = std::shared_ptr<FunctionArgument>;

class FunctionArgument : public DocRecord {
public:
    static FunctionArgumentPtr make(Value name, Value description, Value optional = Value(false),
                                    Value default_value = Value(), Value type = Value());

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "FunctionArgument"; }
    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    bool optional() const { return optional_; }
    const std::optional<std::string>& default_value() const { return default_; }
    // A type name (or DataTypeEnum member) as given, or None.
    const Value& type() const { return type_; }

private:
    FunctionArgument() = default;
    std::string name_;
    std::string description_;
    bool optional_ = false;
    std::optional<std::string> default_;
    Value type_;
};

// A tuple of two to five elements; another length raises ApplicationException
// "ARGUMENT-TUPLE-MUST-HAVE-2-5-ELEMENTS", a third element that is not a bool
// TypeError "'optional' must be bool, got <type>".
FunctionArgumentPtr parse_argument(const Value& arg_tuple);

}  // namespace velmora
