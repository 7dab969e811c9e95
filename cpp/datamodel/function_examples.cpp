/*
 * Builds the example records and their labels for signature documentation. The free function
 * example() accepts short forms of the expected output and widens them to a triple of text, type
 * and extra value; Example::make checks that triple strictly and stores its parts in separate
 * fields, from which out() puts it together again.
 */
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
    // The length is tested before the three parts are indexed below.
    if (!out.is_tuple() || out.items().size() != 3) kinds::refuse("Example", "out", kOutKind, out);
    const auto& parts = out.items();
    // A bool is accepted in the third place along with an int, as Python counts bool among the
    // integers.
    if (!parts[0].is_text() || !(parts[1].is_none() || kinds::is_member<DataTypeEnum>(parts[1])) ||
        !(parts[2].is_none() || parts[2].is_int() || parts[2].is_bool()))
        kinds::refuse("Example", "out", kOutKind, out);
    kinds::text("Example", "note", note);
    kinds::list("Example", "restrictions", restrictions);
    ExamplePtr e(new Example());
    e->call_ = call.as_str();
    e->olx_ = olx.as_str();
    e->output_text_ = parts[0].as_str();
    // The member's index is used as the enumerator's integer, so both must follow the same order.
    // None leaves output_type_ unset.
    if (!parts[1].is_none()) e->output_type_ = static_cast<DataTypeEnum>(parts[1].as_enum().index);
    e->output_extra_ = parts[2];
    e->note_ = note.as_str();
    e->restrictions_ = std::move(restrictions);
    return e;
}

// Makes a new tuple on each call; the record holds only the three parts.
Value Example::out() const {
    return Value::tuple({Value(output_text_), as_value(output_type_), output_extra_});
}

const MemberTable& Example::member_table() {
    static const MemberTable table(MemberTableBuilder<Example>("Example")
                                       .attribute("call", &Example::call)
                                       .attribute("olx", &Example::olx)
                                       .attribute("out", &Example::out)
                                       .attribute("note", &Example::note)
                                       .attribute("restrictions", &Example::restrictions));
    return table;
}

ExamplesLabelPtr ExamplesLabel::make(Value name) {
    kinds::text("ExamplesLabel", "name", name);
    ExamplesLabelPtr label(new ExamplesLabel());
    label->name_ = name.as_str();
    return label;
}

const MemberTable& ExamplesLabel::member_table() {
    static const MemberTable table(
        MemberTableBuilder<ExamplesLabel>("ExamplesLabel").attribute("name", &ExamplesLabel::name));
    return table;
}

ExamplePtr example(const Value& call, const Value& olx, const Value& out, const Value& note,
                   const Value& restrictions) {
    // Checked under the name of the helper, so that refusals of these arguments point to it and
    // not to Example.
    kinds::text("example()", "call", call);
    kinds::text("example()", "olx", olx);
    if (!out.is_text() && !out.is_tuple()) kinds::refuse("example()", "out", "str or tuple", out);
    kinds::text("example()", "note", note);
    kinds::optional_list("example()", "restrictions", restrictions);

    // None and an empty list both give a new empty list, because Example::make requires a list.
    Value used_restrictions = restrictions.truthy() ? restrictions : Value::list();
    Value triple;
    if (out.is_tuple()) {
        const auto& parts = out.items();
        // Must precede the access to parts[1] and parts[2].
        if (parts.size() != 2 && parts.size() != 3)
            throw ApplicationException("INVALID-OUT-TUPLE-LENGTH", "Invalid out tuple length: " +
                                                                       std::to_string(parts.size()) +
                                                                       ", expected 2 or 3");
        // Only the tuple form converts its text: None becomes "NULL" and the integer 42 becomes
        // "42". A pair such as (None, type) ends up as ("NULL", type, None).
        Value text = parts[0].is_none() ? Value("NULL") : Value(py_str(parts[0]));
        triple = Value::tuple({text, parts[1], parts.size() == 3 ? parts[2] : Value()});
    } else {
        triple = Value::tuple({out, Value(), Value()});
    }
    // The type and extra value have not been checked so far; Example::make does that, and a
    // refusal then names Example.
    return Example::make(call, olx, triple, note, used_restrictions);
}

ExamplesLabelPtr examples_label(const Value& name) { return ExamplesLabel::make(name); }

}  // namespace velmora
