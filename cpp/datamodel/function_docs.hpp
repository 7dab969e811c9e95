// Documentation of library functions and operators: their call forms
// (signatures) with parameters, results and type variables, notes, references
// and markers. Built once by the function catalogue, read by SHOW statements
// and by type checking.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/doc_generics.hpp"
#include "datamodel/doc_record.hpp"

namespace velmora {

// Markers a function's documentation can carry.
enum class Tag : int { SKIP_SLT_GENERATION, SKIP_DOC_GENERATION, SKIP_HOMEPAGE };

template <>
const EnumInfo& enum_info<Tag>();
// A tag's value: its position counted from 1, as text.
std::string tag_value(Tag tag);

class DocParam;
class DocReturn;
class DocSignature;
class FunctionDoc;
class OperatorDoc;
using DocParamPtr = std::shared_ptr<DocParam>;
using DocReturnPtr = std::shared_ptr<DocReturn>;
using DocSignaturePtr = std::shared_ptr<DocSignature>;
using FunctionDocPtr = std::shared_ptr<FunctionDoc>;
using OperatorDocPtr = std::shared_ptr<OperatorDoc>;

// One documented parameter. `type` is written as the reference shows it: a
// type name (TIMESTAMP), a type variable (T) or a composed form (ARRAY<T>).
class DocParam : public DocRecord {
public:
    static DocParamPtr make(Value name, Value type, Value description, Value optional = Value(false),
                            Value default_value = Value());
    // The typed form for C++ callers.
    static DocParamPtr of(std::string name, std::string type, std::string description, bool optional = false);

    std::string type_name() const override { return "DocParam"; }
    const std::vector<std::string>& field_names() const override;
    const std::string& name() const { return field(0).as_str(); }
    const std::string& type() const { return field(1).as_str(); }
    const std::string& description() const { return field(2).as_str(); }
    bool optional() const { return field(3).truthy(); }
    const Value& default_value() const { return field(4); }

private:
    using DocRecord::DocRecord;
};

// The documented result of a signature.
class DocReturn : public DocRecord {
public:
    static DocReturnPtr make(Value type, Value description);
    static DocReturnPtr of(std::string type, std::string description);

    std::string type_name() const override { return "DocReturn"; }
    const std::vector<std::string>& field_names() const override;
    const std::string& type() const { return field(0).as_str(); }
    const std::string& description() const { return field(1).as_str(); }

private:
    using DocRecord::DocRecord;
};

// The fields of a signature as C++ code writes them, by name.
struct DocSignatureSpec {
    std::optional<std::string> label;
    std::vector<DocParamPtr> parameters;
    DocReturnPtr return_type;
    std::vector<DocGenericTypePtr> generics_types;
    std::optional<std::string> sig_notes;
    std::optional<FunctionCategoryEnum> category;
    std::optional<std::string> description;
    std::optional<int64_t> display_order;
    std::optional<std::string> notes;
    std::optional<std::vector<std::string>> see_also;
    // Example and ExamplesLabel records, in order.
    std::optional<ValueList> examples;
};

// One documented call form of a function or operator.
class DocSignature : public DocRecord {
public:
    // Fields in declaration order; `parameters` and `generics_types` left out
    // (missing_argument()) become new empty lists.
    static DocSignaturePtr make(Value label, Value parameters, Value return_type, Value generics_types,
                                Value sig_notes, Value category, Value description, Value display_order,
                                Value notes, Value see_also, Value examples);
    static DocSignaturePtr make(DocSignatureSpec spec);

    std::string type_name() const override { return "DocSignature"; }
    const std::vector<std::string>& field_names() const override;
    const Value& label() const { return field(0); }
    const Value& parameters() const { return field(1); }
    const Value& return_type() const { return field(2); }
    const Value& generics_types() const { return field(3); }
    const Value& sig_notes() const { return field(4); }
    const Value& category() const { return field(5); }
    const Value& description() const { return field(6); }
    const Value& display_order() const { return field(7); }
    const Value& notes() const { return field(8); }
    const Value& see_also() const { return field(9); }
    const Value& examples() const { return field(10); }

private:
    using DocRecord::DocRecord;
};

// The factory arguments of a function's documentation as C++ code writes them.
struct FunctionDocSpec {
    std::optional<std::string> description;
    int64_t display_order = 0;
    std::vector<Tag> tags;
    std::vector<DocSignaturePtr> signatures;
    std::optional<std::string> notes;
    std::vector<std::string> see_also;
};

// The documentation of one function. Its tags are a frozen set, held as the
// tuple of its distinct items in a canonical order (tags in declaration
// order first), so that equal sets give equal records.
class FunctionDoc : public DocRecord {
public:
    // `tags` is the tuple of a frozen set's items.
    static FunctionDocPtr make(Value description, Value display_order, Value tags, Value signatures, Value notes,
                               Value see_also);
    // The catalogue's factory. `tags` is None or the tuple of a set's items;
    // `signatures` and `see_also` are lists or None and become tuples.
    static FunctionDocPtr create(const Value& description, const Value& display_order, const Value& tags,
                                 const Value& signatures, const Value& notes, const Value& see_also);
    static FunctionDocPtr create(FunctionDocSpec spec);

    std::string type_name() const override { return "FunctionDoc"; }
    const std::vector<std::string>& field_names() const override;
    const Value& description() const { return field(0); }
    int64_t display_order() const { return field(1).as_int(); }
    const Value& tags() const { return field(2); }
    bool has_tag(Tag tag) const;
    // The member names of the tags, sorted.
    std::vector<std::string> tag_names() const;
    const Value& signatures() const { return field(3); }
    const Value& notes() const { return field(4); }
    const Value& see_also() const { return field(5); }

protected:
    std::string field_repr(size_t index) const override;

private:
    using DocRecord::DocRecord;
};

struct OperatorDocSpec {
    std::optional<std::string> description;
    int64_t display_order = 0;
    std::optional<std::string> railroad_diagram;
    std::vector<DocSignaturePtr> signatures;
    std::optional<std::string> notes;
    std::vector<std::string> see_also;
};

// The documentation of one operator.
class OperatorDoc : public DocRecord {
public:
    static OperatorDocPtr make(Value description, Value display_order, Value railroad_diagram, Value signatures,
                               Value notes, Value see_also);
    // As FunctionDoc::create, with the syntax diagram passed through.
    static OperatorDocPtr create(const Value& description, const Value& display_order, const Value& railroad_diagram,
                                 const Value& signatures, const Value& notes, const Value& see_also);
    static OperatorDocPtr create(OperatorDocSpec spec);

    std::string type_name() const override { return "OperatorDoc"; }
    const std::vector<std::string>& field_names() const override;
    const Value& description() const { return field(0); }
    int64_t display_order() const { return field(1).as_int(); }
    const Value& railroad_diagram() const { return field(2); }
    const Value& signatures() const { return field(3); }
    const Value& notes() const { return field(4); }
    const Value& see_also() const { return field(5); }

private:
    using DocRecord::DocRecord;
};

// The printed form of a tag as the host prints the member: <Tag.NAME: '1'>.
std::string tag_repr(const Value& tag);

}  // namespace velmora
