// The form in which the function catalogue writes its entries.
//
// Each entry is written once, as a chain of calls on `Fn` (a FunctionConfig)
// or `Op` (an OperatorConfig), inside the build function of its catalogue
// module's table (catalogue/<module>.cpp):
//
//     m.add("random_function", [] {
//         return Fn("RANDOM")
//             .category(FunctionCategoryEnum::METAPROGRAMMING__NON_DETERMINISTIC)
//             .positions({"bound1", "bound2"})
//             .inference(InferenceModeEnum::STATIC)
//             .signatures("-> DOUBLE")
//             .sql(R"(RANDOM({{ jexpr(p('bound1')) }}))")
//             .aliases({"RAND"})
//             .doc(FunctionDoc::create({...}));
//     });
//
// The build function runs on every call of the entry's builder, so each call
// yields a fresh declaration that shares nothing mutable with another.
//
// The formatting function is named, not held: the host's catalogue module
// binds the formatter's functions under their own names, and the builder
// takes the one named here from the module's namespace when it runs (calling
// it with the given arguments when it is a factory).
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datamodel/function_docs.hpp"
#include "datamodel/function_examples.hpp"
#include "datamodel/functions/function_config.hpp"
#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora::catalogue {

// The formatting function of an entry, by the name its module binds. A
// factory is called with `args` and `keywords` when the builder runs.
struct FormatterRef {
    std::string name;
    bool factory = false;
    ValueList args;
    std::vector<std::pair<std::string, Value>> keywords;

    friend bool operator==(const FormatterRef&, const FormatterRef&) = default;
};

// What a builder returns before its formatting function is looked up:
// exactly one of `function` and `op` is set.
struct Declaration {
    FunctionConfigPtr function;
    OperatorConfigPtr op;
    std::optional<FormatterRef> formatter;
};

// The two template values that are no text.
struct NoTemplate {};
struct NotSupported {};
inline constexpr NoTemplate no_template{};        // None: never rendered
inline constexpr NotSupported not_supported{};    // NOT_SUPPORTED

// Signatures in the notation of generate_signatures, one tuple per text:
//     "VARCHAR, [DECIMAL | VARCHAR | EMPTY], ARRAYVARCHAR -> JDBCSOURCE"
// Slots are separated by commas and the result follows "->"; a slot in
// square brackets lists alternatives ("|" or "," between them), EMPTY marking
// an argument that may be left out; {name} stands for the members of the
// named DataTypeEnum subset ("{scalar}"), as alternatives. "-> ENTITY" is a
// call without arguments. Every combination becomes one key, in order (the
// last slot varying fastest). A malformed text is a std::invalid_argument
// naming the text, which the catalogue's own tests meet first.
std::vector<std::vector<DataTypeEnum>> signature_slots(std::string_view notation);

class Fn {
public:
    explicit Fn(std::string name);

    Fn& category(FunctionCategoryEnum category);
    // Positions in order, each evaluated with `mode`.
    Fn& positions(std::initializer_list<std::string> names,
                  EvaluationModeEnum mode = EvaluationModeEnum::DYNAMIC_FULL);
    // One more position with its own mode.
    Fn& position(std::string name, EvaluationModeEnum mode = EvaluationModeEnum::DYNAMIC_FULL);
    Fn& inference(InferenceModeEnum mode);
    // Adds every key of the notation (see signature_slots); a key given again
    // keeps its first place. `keep` drops the combinations it refuses.
    Fn& signatures(std::string_view notation, const SignatureConstraint& keep = nullptr);

    // Templates per dialect, in the order given.
    Fn& sql(std::string text) { return text_for(LanguageEnum::SQL, std::move(text)); }
    Fn& sql(NoTemplate) { return absent_for(LanguageEnum::SQL); }
    Fn& sql(NotSupported) { return unsupported_for(LanguageEnum::SQL); }
    Fn& duckdb(std::string text) { return text_for(LanguageEnum::DUCKDB, std::move(text)); }
    Fn& duckdb(NoTemplate) { return absent_for(LanguageEnum::DUCKDB); }
    Fn& duckdb(NotSupported) { return unsupported_for(LanguageEnum::DUCKDB); }
    Fn& trino(std::string text) { return text_for(LanguageEnum::TRINO, std::move(text)); }
    Fn& trino(NoTemplate) { return absent_for(LanguageEnum::TRINO); }
    Fn& trino(NotSupported) { return unsupported_for(LanguageEnum::TRINO); }
    Fn& bigquery(std::string text) { return text_for(LanguageEnum::BIGQUERY, std::move(text)); }
    Fn& bigquery(NoTemplate) { return absent_for(LanguageEnum::BIGQUERY); }
    Fn& bigquery(NotSupported) { return unsupported_for(LanguageEnum::BIGQUERY); }
    Fn& datafusion(std::string text) { return text_for(LanguageEnum::DATAFUSION, std::move(text)); }
    Fn& datafusion(NoTemplate) { return absent_for(LanguageEnum::DATAFUSION); }
    Fn& datafusion(NotSupported) { return unsupported_for(LanguageEnum::DATAFUSION); }
    Fn& text_for(LanguageEnum language, std::string text);
    Fn& absent_for(LanguageEnum language);
    Fn& unsupported_for(LanguageEnum language);

    Fn& restrictions(std::initializer_list<RestrictionEnum> restrictions);
    Fn& aliases(std::initializer_list<std::string> aliases);

    // has_operator_form with the named plain formatting function.
    Fn& operator_form(std::string formatter);
    // has_operator_form with the product of the named factory.
    Fn& operator_form_factory(std::string factory, ValueList args,
                              std::vector<std::pair<std::string, Value>> keywords = {});
    // A formatting function without has_operator_form.
    Fn& formatting(std::string formatter);

    Fn& doc(FunctionDocPtr doc);
    // Example and ExamplesLabel records, in order.
    Fn& examples(ValueList examples);

    operator Declaration() const;  // NOLINT: the build functions return it

private:
    FunctionConfigPtr config_;
    std::vector<TemplateTable::Entry> templates_;
    std::vector<Signature> signatures_;
    std::optional<FormatterRef> formatter_;
};

class Op {
public:
    explicit Op(std::string name);
    Op& display_name(std::string text);
    Op& category(FunctionCategoryEnum category);
    Op& doc(OperatorDocPtr doc);
    Op& examples(ValueList examples);
    Op& linked_functions(std::initializer_list<std::string> names);

    operator Declaration() const;  // NOLINT

private:
    OperatorConfigPtr config_;
};

// Documentation in the catalogue's shorthand: a required or optional
// parameter, with its type as text ("ARRAY<FEATURE>") or as a member.
DocParamPtr param(std::string name, std::string type, std::string description);
DocParamPtr param(std::string name, DataTypeEnum type, std::string description);
DocParamPtr optional_param(std::string name, std::string type, std::string description);
DocReturnPtr returns(std::string type, std::string description);
// One documented call form.
DocSignaturePtr doc_signature(std::vector<DocParamPtr> parameters, DocReturnPtr result);
// Notes written as bullet lines, one "- " line per item.
std::string bullets(std::initializer_list<std::string_view> lines);

// A worked example and a heading, as the catalogue writes them (`out` is the
// output text, or a tuple of (value, type) or (value, type, extra)).
Value example(std::string call, std::string olx, Value out, std::string note = "",
              std::initializer_list<RestrictionEnum> restrictions = {});
Value examples_label(std::string name);

// The railroad description of a call of `function_name` with two or more
// arguments, each shown as `value_name`.
std::string generate_unbounded_railroad(std::string_view function_name, std::string_view value_name);

}  // namespace velmora::catalogue
