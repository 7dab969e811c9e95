// The declaration of one library function (FunctionConfig) or surface
// operator (OperatorConfig): what type inference, the query writers, the
// formatter and the documentation read about it.
//
// The catalogue builds declarations and hands them to the registry, which
// keeps copies that nobody changes afterwards: a registered declaration is
// shared by every request of the process.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datamodel/functions/function_template.hpp"
#include "datamodel/functions/signature_table.hpp"
#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// The templates of one entry per dialect, as declared: a text, no text (the
// entry is never rendered in that dialect; its features are rewritten or
// written by another step), or NOT_SUPPORTED.
class TemplateTable {
public:
    // A null template stands for "no text".
    using Entry = std::pair<LanguageEnum, FunctionTemplatePtr>;

    TemplateTable() { resolve(); }
    // A language given twice keeps its first place and its last template.
    explicit TemplateTable(std::vector<Entry> declared);

    const std::vector<Entry>& declared() const { return declared_; }
    bool declares(LanguageEnum language) const;
    // The template that serves `language`: its own key, else the SQL key;
    // the Olvex target is served by its own key alone, since SQL text is no
    // Olvex. Null when the serving key holds no text, or when there is none.
    const FunctionTemplatePtr& for_language(LanguageEnum language) const {
        return resolved_[static_cast<size_t>(language)];
    }

    friend bool operator==(const TemplateTable& a, const TemplateTable& b);

private:
    void resolve();

    std::vector<Entry> declared_;
    std::array<FunctionTemplatePtr, 16> resolved_{};
};

class FunctionConfig;
class OperatorConfig;
using FunctionConfigPtr = std::shared_ptr<FunctionConfig>;
using ConstFunctionConfigPtr = std::shared_ptr<const FunctionConfig>;
using OperatorConfigPtr = std::shared_ptr<OperatorConfig>;
using ConstOperatorConfigPtr = std::shared_ptr<const OperatorConfig>;

class FunctionConfig : public Object {
public:
    std::string name;
    std::optional<FunctionCategoryEnum> category;
    // True when calls print in a surface syntax of their own, through
    // `formatting_function`.
    bool has_operator_form = false;
    // The formatter's callable for this entry (a formatting function of the
    // formatter, or a host callable), or the name of one of the formatter's
    // plain formatting functions; held and handed back as it is; None when
    // the entry has none.
    Value formatting_function;
    TemplateTable templates;
    // Parameter names in call order.
    std::vector<std::string> positions;
    // One mode per position; empty when the entry declares none.
    std::vector<EvaluationModeEnum> evaluation_mode;
    // UNSPECIFIED unless declared: calls are then typed by the signatures,
    // and a custom inference rule may still answer for them.
    InferenceModeEnum inference_mode = InferenceModeEnum::UNSPECIFIED;
    SignatureTable signatures;
    Value doc;  // FunctionDoc or None
    // Example and ExamplesLabel records, in order.
    ValueList examples;
    std::vector<std::string> aliases;
    std::vector<RestrictionEnum> restrictions;

    // Checks what the members cannot say by their types: a name, and an
    // operator form only with a formatting function. ValueError otherwise.
    void validate() const;

    // The library's aggregate functions are its AGG_ entries, its window
    // functions its WF_ entries.
    bool is_aggregate() const { return name.starts_with("AGG_"); }
    bool is_window() const { return name.starts_with("WF_"); }

    std::string type_name() const override { return "FunctionConfig"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
};

class OperatorConfig : public Object {
public:
    // The registered name, ending in "_OP" in the catalogue.
    std::string name;
    // The surface form shown to users ("AVG() GROUP BY ...").
    std::optional<std::string> display_name;
    std::optional<FunctionCategoryEnum> category;
    Value doc;  // OperatorDoc or None
    ValueList examples;
    // The function entries that implement the operator.
    std::vector<std::string> linked_functions;

    void validate() const;

    std::string type_name() const override { return "OperatorConfig"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
};

}  // namespace velmora
