// Worked examples of library functions and the labels that head groups of
// them. Example lists mix both records, in order; a label heads the examples
// that follow it up to the next label.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "datamodel/doc_record.hpp"

namespace velmora {

class Example;
class ExamplesLabel;
using ExamplePtr = std::shared_ptr<Example>;
using ExamplesLabelPtr = std::shared_ptr<ExamplesLabel>;

// One worked call: what the user writes (`call`), the result as Olvex
// (`olx`), the displayed output as (text, DataTypeEnum member or None, int or
// None) (`out`), a note, and the restrictions the example runs under.
class Example : public DocRecord {
public:
    // Checks every field's kind; `out` must be a three-element tuple.
    static ExamplePtr make(Value call, Value olx, Value out, Value note, Value restrictions);

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "Example"; }

    const std::string& call() const { return call_; }
    const std::string& olx() const { return olx_; }
    // (text, DataTypeEnum member or None, int or None)
    Value out() const;
    const std::string& note() const { return note_; }
    // The list given (held, not copied).
    const Value& restrictions() const { return restrictions_; }
    const std::string& output_text() const { return output_text_; }
    const std::optional<DataTypeEnum>& output_type() const { return output_type_; }

private:
    Example() = default;
    std::string call_;
    std::string olx_;
    std::string output_text_;
    std::optional<DataTypeEnum> output_type_;
    Value output_extra_;  // an int (a bool counts) or None
    std::string note_;
    Value restrictions_;
};

// A heading over the examples that follow it.
class ExamplesLabel : public DocRecord {
public:
    static ExamplesLabelPtr make(Value name);

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "ExamplesLabel"; }
    const std::string& name() const { return name_; }

private:
    ExamplesLabel() = default;
    std::string name_;
};

// The catalogue's way to write an example. `out` is the output text alone, or
// a tuple (value, type) or (value, type, extra); the value becomes its text,
// None becoming "NULL". A tuple of another length raises
// ApplicationException "INVALID-OUT-TUPLE-LENGTH". `restrictions` None or
// empty gives a new empty list.
ExamplePtr example(const Value& call, const Value& olx, const Value& out, const Value& note,
                   const Value& restrictions = Value());

ExamplesLabelPtr examples_label(const Value& name = Value(""));

}  // namespace velmora
