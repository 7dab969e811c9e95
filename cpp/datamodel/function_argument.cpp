/*
 * Builds checked descriptions of function arguments, either from separate values or from a
 * positional tuple. parse_argument checks the tuple's shape, fills in the positions left out and
 * passes the result to FunctionArgument::make, which checks the kinds itself before it creates the
 * object. member_table lists the accessors by attribute name.
 */
#include "datamodel/function_argument.hpp"

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

// All checks run before the object is allocated, and the as_str and as_bool calls below depend on
// them. The owner text tells the checks on whose behalf they run.
FunctionArgumentPtr FunctionArgument::make(Value name, Value description, Value optional, Value default_value,
                                           Value type) {
    constexpr std::string_view owner = "FunctionArgument";
    kinds::text(owner, "name", name);
    kinds::text(owner, "description", description);
    kinds::boolean(owner, "optional", optional);
    kinds::optional_text(owner, "default", default_value);
    kinds::optional_text(owner, "type", type);
    FunctionArgumentPtr a(new FunctionArgument());
    a->name_ = name.as_str();
    a->description_ = description.as_str();
    a->optional_ = optional.as_bool();
    // With None, default_ keeps its initial state, whereas type_ receives the Value as given, None
    // included.
    if (!default_value.is_none()) a->default_ = default_value.as_str();
    a->type_ = std::move(type);
    return a;
}

const MemberTable& FunctionArgument::member_table() {
    using A = FunctionArgument;
    // Built on the first call and shared by later ones; C++ guarantees that the initialisation of
    // a local static runs once, even with several threads.
    static const MemberTable table(MemberTableBuilder<A>("FunctionArgument")
                                       .attribute("name", &A::name)
                                       .attribute("description", &A::description)
                                       .attribute("optional", &A::optional)
                                       .attribute("default", &A::default_value)
                                       .attribute("type", &A::type));
    return table;
}

// Positions are name, description, optional, default, type. A tuple ("n", "count", true) gives an
// optional argument with neither default nor type, and ("n", "count") gives one with optional
// false.
FunctionArgumentPtr parse_argument(const Value& arg_tuple) {
    constexpr std::string_view owner = "_parse_argument()";
    kinds::tuple(owner, "arg_tuple", arg_tuple);
    const auto& parts = arg_tuple.items();
    // Must come before parts[0] and parts[1] are read, since both are indexed without a further
    // test.
    if (parts.size() < 2 || parts.size() > 5)
        throw ApplicationException("ARGUMENT-TUPLE-MUST-HAVE-2-5-ELEMENTS",
                                   "Argument tuple must have 2-5 elements, got " + std::to_string(parts.size()));
    kinds::text(owner, "name", parts[0]);
    kinds::text(owner, "description", parts[1]);
    // Default and type are checked ahead of optional, so when several positions are wrong, the
    // error names one of these two first.
    if (parts.size() > 3) kinds::optional_text(owner, "default", parts[3]);
    if (parts.size() > 4) kinds::optional_text(owner, "type", parts[4]);
    Value optional(false);
    if (parts.size() > 2) {
        if (!parts[2].is_bool()) throw TypeError("'optional' must be bool, got " + parts[2].type_name());
        optional = parts[2];
    }
    // Positions beyond the tuple's end are passed as None, which make accepts for default and
    // type.
    return FunctionArgument::make(parts[0], parts[1], optional, parts.size() > 3 ? parts[3] : Value(),
                                  parts.size() > 4 ? parts[4] : Value());
}

}  // namespace velmora
