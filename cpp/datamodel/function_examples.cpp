#include "datamodel/function_examples.hpp"

#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {
constexpr std::string_view kOutKind = "a tuple of (str, DataTypeEnum or None, int or None)";
}

ExamplePtr Example::make(Value call, Value olx, Value out, Value note, Value restrictions) {
    kinds::text("Example", "call", call);
    kinds::text("Example", "olx", olx);
    if (!out.is_tuple() || out.items().size() != 3) kinds::refuse("Example", "out", kOutKind, out);
    const auto& parts = out.items();
    if (!parts[0].is_text() || !(parts[1].is_none() || kinds::is_member<DataTypeEnum>(parts[1])) ||
        !(parts[2].is_none() || parts[2].is_int() || parts[2].is_bool()))
        kinds::refuse("Example", "out", kOutKind, out);
    kinds::text("Example", "note", note);
    kinds::list("Example", "restrictions", restrictions);
    return ExamplePtr(new Example(
        {std::move(call), std::move(olx), std::move(out), std::move(note), std::move(restrictions)}));
}

const std::vector<std::string>& Example::field_names() const {
    static const std::vector<std::string> names{"call", "olx", "out", "note", "restrictions"};
    return names;
}

std::optional<DataTypeEnum> Example::output_type() const {
    const Value& type = out().items()[1];
    if (type.is_none()) return std::nullopt;
    return static_cast<DataTypeEnum>(type.as_enum().index);
}

ExamplesLabelPtr ExamplesLabel::make(Value name) {
    kinds::text("ExamplesLabel", "name", name);
    return ExamplesLabelPtr(new ExamplesLabel({std::move(name)}));
}

const std::vector<std::string>& ExamplesLabel::field_names() const {
    static const std::vector<std::string> names{"name"};
    return names;
}

ExamplePtr example(const Value& call, const Value& olx, const Value& out, const Value& note,
                   const Value& restrictions) {
    kinds::text("example()", "call", call);
    kinds::text("example()", "olx", olx);
    if (!out.is_text() && !out.is_tuple()) kinds::refuse("example()", "out", "str or tuple", out);
    kinds::text("example()", "note", note);
    kinds::optional_list("example()", "restrictions", restrictions);

    Value used_restrictions = restrictions.truthy() ? restrictions : Value::list();
    Value triple;
    if (out.is_tuple()) {
        const auto& parts = out.items();
        if (parts.size() != 2 && parts.size() != 3)
            throw ApplicationException("INVALID-OUT-TUPLE-LENGTH", "Invalid out tuple length: " +
                                                                       std::to_string(parts.size()) +
                                                                       ", expected 2 or 3");
        Value text = parts[0].is_none() ? Value("NULL") : Value(py_str(parts[0]));
        triple = Value::tuple({text, parts[1], parts.size() == 3 ? parts[2] : Value()});
    } else {
        triple = Value::tuple({out, Value(), Value()});
    }
    return Example::make(call, olx, triple, note, used_restrictions);
}

ExamplesLabelPtr examples_label(const Value& name) { return ExamplesLabel::make(name); }

}  // namespace velmora
