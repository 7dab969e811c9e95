// A function's accepted forms, and a call with argument types in place of
// its arguments, as the query language writes them: an operator, keyword or
// special form through the function's own formatting function (fed with
// placeholders that print as type names), every other call in call form,
// NAME(T1, T2) -> R.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora::inference {

// Parameter name -> placeholder text (a type name, "?" after an optional
// documented one), in position order.
using TypeStrings = std::vector<std::pair<std::string, std::string>>;

// The call written through the function's formatting function, laid out on
// one line; none unless the form is an operator, keyword or special form and
// the function has a formatting function (or when that function cannot print
// placeholders). The text may be empty.
std::optional<std::string> render_via_formatting_pipeline(const std::string& function,
                                                          const std::vector<std::string>& positions,
                                                          const TypeStrings& type_strings,
                                                          std::optional<StylisticFormEnum> stylistic_form,
                                                          const std::shared_ptr<Dict>& stylistic_details);

// " with T in [A, B], U in [...]" for a signature's type variables; empty
// when none constrains.
std::string format_generic_constraints(const Value& generics_types);

// The expected forms of documented signatures (a sequence of DocSignature),
// joined by " or ".
std::string format_expected_from_doc_signatures(const std::string& function, const Value& doc_signatures,
                                                std::optional<StylisticFormEnum> stylistic_form,
                                                const std::shared_ptr<Dict>& stylistic_details);
// The expected forms of the declared signatures, each once, joined by " or ".
std::string format_expected_from_signatures(const std::string& function,
                                            std::optional<StylisticFormEnum> stylistic_form,
                                            const std::shared_ptr<Dict>& stylistic_details);
// The same over signature tuples given as values (DataTypeEnum members).
std::string format_expected_from_signature_keys(const std::string& function, const ValueList& keys,
                                                std::optional<StylisticFormEnum> stylistic_form,
                                                const std::shared_ptr<Dict>& stylistic_details);

// The text form of a documented type: a text as written, a member by name,
// an array as ARRAY<element>.
std::string doc_type_text(const Value& type);

}  // namespace velmora::inference
