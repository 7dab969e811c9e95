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
// type name (TIMESTAMP), a type variable (T) or a composed form (ARRAY<T>);
// it is kept as given (a text, or a DataTypeEnum member).
class DocParam : public DocRecord {
public:
    static DocParamPtr make(Value name, Value type, Value description, Value optional = Value(false),
                            Value default_value = Value());
    // The typed form for C++ callers.
    static DocParamPtr of(std::string name, std::string type, std::string description, bool optional = false);

    static constexpr std::string_view arg_label = "a DocParam";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "DocParam"; }
    const std::string& name() const { return name_; }
    const Value& type() const { return type_; }
    const std::string& description() const { return description_; }
    bool optional() const { return optional_; }
    const std::optional<std::string>& default_value() const { return default_; }

private:
    DocParam() = default;
    std::string name_;
    Value type_;
    std::string description_;
    bool optional_ = false;
    std::optional<std::string> default_;
};

// The documented result of a signature.
class DocReturn : public DocRecord {
public:
    static DocReturnPtr make(Value type, Value description);
    static DocReturnPtr of(std::string type, std::string description);

    static constexpr std::string_view arg_label = "a DocReturn";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "DocReturn"; }
    // A text, or a DataTypeEnum member, as given.
    const Value& type() const { return type_; }
    const std::string& description() const { return description_; }

private:
    DocReturn() = default;
    Value type_;
    std::string description_;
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

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "DocSignature"; }
    const std::optional<std::string>& label() const { return label_; }
    // A list, of DocParam records as a rule (its items are not checked).
    const Value& parameters() const { return parameters_; }
    const DocReturnPtr& return_type() const { return return_type_; }
    // A list, of DocGenericType records as a rule.
    const Value& generics_types() const { return generics_types_; }
    const std::optional<std::string>& sig_notes() const { return sig_notes_; }
    const std::optional<FunctionCategoryEnum>& category() const { return category_; }
    const std::optional<std::string>& description() const { return description_; }
    const std::optional<int64_t>& display_order() const { return display_order_; }
    const std::optional<std::string>& notes() const { return notes_; }
    // A tuple of texts as a rule, or None.
    const Value& see_also() const { return see_also_; }
    // A list of Example and ExamplesLabel records as a rule, or None.
    const Value& examples() const { return examples_; }

private:
    DocSignature() = default;
    std::optional<std::string> label_;
    Value parameters_;
    DocReturnPtr return_type_;
    Value generics_types_;
    std::optional<std::string> sig_notes_;
    std::optional<FunctionCategoryEnum> category_;
    std::optional<std::string> description_;
    std::optional<int64_t> display_order_;
    std::optional<std::string> notes_;
    Value see_also_;
    Value examples_;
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

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "FunctionDoc"; }
    const std::optional<std::string>& description() const { return description_; }
    int64_t display_order() const { return display_order_; }
    // The tuple of the set's items.
    const Value& tags() const { return tags_; }
    bool has_tag(Tag tag) const;
    // The member names of the tags, sorted.
    std::vector<std::string> tag_names() const;
    // A tuple of DocSignature records as a rule.
    const Value& signatures() const { return signatures_; }
    const std::optional<std::string>& notes() const { return notes_; }
    // A tuple of texts as a rule.
    const Value& see_also() const { return see_also_; }

protected:
    std::string field_repr(const Member& field, const Value& value) const override;

private:
    FunctionDoc() = default;
    std::optional<std::string> description_;
    int64_t display_order_ = 0;
    Value tags_;
    Value signatures_;
    std::optional<std::string> notes_;
    Value see_also_;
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

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "OperatorDoc"; }
    const std::optional<std::string>& description() const { return description_; }
    int64_t display_order() const { return display_order_; }
    const std::optional<std::string>& railroad_diagram() const { return railroad_diagram_; }
    const Value& signatures() const { return signatures_; }
    const std::optional<std::string>& notes() const { return notes_; }
    const Value& see_also() const { return see_also_; }

private:
    OperatorDoc() = default;
    std::optional<std::string> description_;
    int64_t display_order_ = 0;
    std::optional<std::string> railroad_diagram_;
    Value signatures_;
    std::optional<std::string> notes_;
    Value see_also_;
};

// The printed form of a tag as the host prints the member: <Tag.NAME: '1'>.
std::string tag_repr(const Value& tag);

}  // namespace velmora
