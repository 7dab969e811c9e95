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

    std::string type_name() const override { return "Example"; }
    const std::vector<std::string>& field_names() const override;

    const Value& call() const { return field(0); }
    const Value& olx() const { return field(1); }
    const Value& out() const { return field(2); }
    const Value& note() const { return field(3); }
    const Value& restrictions() const { return field(4); }
    const std::string& output_text() const { return out().items()[0].as_str(); }
    std::optional<DataTypeEnum> output_type() const;

private:
    using DocRecord::DocRecord;
};

// A heading over the examples that follow it.
class ExamplesLabel : public DocRecord {
public:
    static ExamplesLabelPtr make(Value name);

    std::string type_name() const override { return "ExamplesLabel"; }
    const std::vector<std::string>& field_names() const override;
    const std::string& name() const { return field(0).as_str(); }

private:
    using DocRecord::DocRecord;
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
