// The description of one function argument, and its reader from the short
// tuple form (name, description[, optional[, default[, type]]]).
#pragma once

#include <memory>

#include "datamodel/doc_record.hpp"

namespace velmora {

class FunctionArgument;
using FunctionArgumentPtr = std::shared_ptr<FunctionArgument>;

class FunctionArgument : public DocRecord {
public:
    static FunctionArgumentPtr make(Value name, Value description, Value optional = Value(false),
                                    Value default_value = Value(), Value type = Value());

    std::string type_name() const override { return "FunctionArgument"; }
    const std::vector<std::string>& field_names() const override;
    const std::string& name() const { return field(0).as_str(); }
    const std::string& description() const { return field(1).as_str(); }
    bool optional() const { return field(2).truthy(); }
    const Value& default_value() const { return field(3); }
    const Value& type() const { return field(4); }

private:
    using DocRecord::DocRecord;
};

// A tuple of two to five elements; another length raises ApplicationException
// "ARGUMENT-TUPLE-MUST-HAVE-2-5-ELEMENTS", a third element that is not a bool
// TypeError "'optional' must be bool, got <type>".
FunctionArgumentPtr parse_argument(const Value& arg_tuple);

}  // namespace velmora
