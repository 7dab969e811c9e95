#include "translator/inference/expected_signatures.hpp"

#include <algorithm>

#include "datamodel/doc_generics.hpp"
#include "datamodel/function_docs.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "shared/data_types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/format/formatting_function.hpp"
#include "translator/inference/inference_context.hpp"
#include "translator/inference/handlers/handler_support.hpp"
#include "translator/inference/inference_tables.hpp"

namespace velmora::inference {

namespace {

// The view a formatting function gets of a call in an expected form: each
// position is a placeholder printing its type, anything else is absent.
class PlaceholderCall final : public format::FormatCall {
public:
    // Each position gets a label up front, and one without a type string keeps "?". With positions
    // a and b and a type for a alone, b prints as "?".
    PlaceholderCall(const std::vector<std::string>& positions, const TypeStrings& type_strings)
        : empty_(Value(std::make_shared<EmptyExpr>())) {
        for (const auto& position : positions) {
            std::string label = "?";
            for (const auto& [name, text] : type_strings)
                if (name == position) label = text;
            labels_.emplace_back(position, std::move(label));
        }
    }
    // Only placeholders made by p() print something; any other expression, such as the empty one
    // given for an unknown name, prints as empty text, so a formatting function can recurse into
    // it without a special case.
    format::Doc recurse(const Value& expr, std::optional<format::ExprContext>) const override {
        if (expr.is_object())
            if (auto* placeholder = dynamic_cast<const PlaceholderExpr*>(expr.as_object().get()))
                return format::text(placeholder->label());
        return format::text("");
    }
    Value p(const std::string& name) const override {
        // A formatting function may ask for a parameter that is not among the positions; it then
        // gets the shared empty expression, which ne() reports as absent.
        for (const auto& [position, label] : labels_)
            if (position == name) return Value(std::make_shared<PlaceholderExpr>(label));
        return empty_;
    }
    // False only for an empty expression. A value that is no expression at all counts as present.
    bool ne(const Value& expr) const override {
        ExprPtr e = expr_of_value(expr);
        return !(e && e->is_empty());
    }

private:
    std::vector<std::pair<std::string, std::string>> labels_;
    Value empty_;
};

// The rendering through the pipeline when it gives text.
std::optional<std::string> operator_form(const std::string& function, const std::vector<std::string>& positions,
                                         const TypeStrings& type_strings,
                                         std::optional<StylisticFormEnum> stylistic_form,
                                         const std::shared_ptr<Dict>& stylistic_details) {
    auto rendered =
        render_via_formatting_pipeline(function, positions, type_strings, stylistic_form, stylistic_details);
    // Empty text counts as no rendering, so callers have a single test for falling back to the
    // call form.
    if (!rendered || rendered->empty()) return std::nullopt;
    return rendered;
}

}  // namespace

std::string doc_type_text(const Value& type) {
    if (type.is_text()) return type.as_str();
    if (type.is_object()) return type.as_object()->str();
    return py_str(type);
}

std::optional<std::string> render_via_formatting_pipeline(const std::string& function,
                                                          const std::vector<std::string>& positions,
                                                          const TypeStrings& type_strings,
                                                          std::optional<StylisticFormEnum> stylistic_form,
                                                          const std::shared_ptr<Dict>& stylistic_details) {
    // This test comes before the configuration is looked up, so a call without a stylistic form,
    // or with an ordinary one, costs nothing more.
    if (!stylistic_form || !is_operator_stylistic_form(*stylistic_form)) return std::nullopt;
    ConstFunctionConfigPtr config = require_function_config(function);
    if (config->formatting_function.is_none()) return std::nullopt;
    PlaceholderCall call(positions, type_strings);
    call.stylistic_form = stylistic_form;
    // Null and empty details are both replaced by a new empty Dict, so the formatting function
    // gets a Dict in every case.
    auto details = stylistic_details && !stylistic_details->empty() ? stylistic_details : std::make_shared<Dict>();
    format::Doc doc;
    // Only the formatting function is guarded; an exception from the layout step below still
    // reaches the caller.
    try {
        doc = format::call_formatting_function(config->formatting_function, call, details);
    } catch (const std::exception&) {
        // A formatting function that needs more of its arguments than a
        // placeholder offers cannot print the form: the call form stands in.
        return std::nullopt;
    }
    return std::string(strip_unicode_space(format::pretty_print(doc, 999)));
}

std::string format_generic_constraints(const Value& generics_types) {
    std::vector<std::string> constraints;
    if (!generics_types.is_sequence()) return "";
    for (const Value& item : generics_types.items()) {
        auto generic = item.is_object() ? std::dynamic_pointer_cast<DocGenericType>(item.as_object()) : nullptr;
        if (!generic) continue;
        std::vector<std::string> names;
        const Value& custom = generic->custom_types();
        // Types listed on the generic itself win over its family. T with custom types A and B
        // gives " with T in [A, B]"; without custom types the members of the family's subset are
        // listed.
        if (custom.is_sequence() && !custom.items().empty()) {
            for (const Value& t : custom.items()) names.push_back(doc_type_text(t));
        } else {
            std::string_view subset = generic_family_subset(family_value(generic->family()));
            // A family without a subset sets no limit worth printing, so the generic is left out
            // of the text.
            if (subset.empty()) continue;
            for (DataTypeEnum member : data_type_subset(subset)) names.push_back(enum_name(member));
        }
        constraints.push_back(generic->name() + " in [" + join(names, ", ") + "]");
    }
    return constraints.empty() ? "" : " with " + join(constraints, ", ");
}

std::string format_expected_from_doc_signatures(const std::string& function, const Value& doc_signatures,
                                                std::optional<StylisticFormEnum> stylistic_form,
                                                const std::shared_ptr<Dict>& stylistic_details) {
    const std::vector<std::string> positions = require_function_config(function)->positions;
    std::vector<std::string> forms;
    if (!doc_signatures.is_sequence()) return "";
    for (const Value& item : doc_signatures.items()) {
        auto signature = item.is_object() ? std::dynamic_pointer_cast<DocSignature>(item.as_object()) : nullptr;
        // Signatures without parameters are skipped, so a function documented only with such
        // signatures yields an empty string.
        if (!signature || !signature->parameters().is_sequence() || signature->parameters().items().empty()) continue;
        std::vector<std::string> params;
        for (const Value& p : signature->parameters().items()) {
            auto doc_param = p.is_object() ? std::dynamic_pointer_cast<DocParam>(p.as_object()) : nullptr;
            if (!doc_param) throw TypeError("a documented parameter must be a DocParam, not " + p.type_name());
            params.push_back(doc_type_text(doc_param->type()) + (doc_param->optional() ? "?" : ""));
        }
        TypeStrings type_strings;
        // Pairing stops at the shorter list. Parameters beyond the known positions appear only in
        // the call form, which prints params in full; positions beyond the parameters print as
        // "?".
        for (size_t i = 0; i < params.size() && i < positions.size(); ++i) type_strings.emplace_back(positions[i], params[i]);
        const DocReturnPtr& result = signature->return_type();
        std::string form;
        // The return type may be null, and then no arrow is written in either form. Unlike the
        // key-based function below, this one keeps repeated forms.
        if (auto rendered = operator_form(function, positions, type_strings, stylistic_form, stylistic_details)) {
            form = *rendered + (result ? " -> " + doc_type_text(result->type()) : "");
        } else {
            form = function + "(" + join(params, ", ") + (result ? ") -> " + doc_type_text(result->type()) : ")");
        }
        forms.push_back(form + format_generic_constraints(signature->generics_types()));
    }
    return join(forms, " or ");
}

// In each key the last member is the result and the ones before it are the arguments: names A, B
// and R give F(A, B) -> R for a function F in call form.
std::string format_expected_from_signature_keys(const std::string& function, const ValueList& keys,
                                                std::optional<StylisticFormEnum> stylistic_form,
                                                const std::shared_ptr<Dict>& stylistic_details) {
    const std::vector<std::string> positions = require_function_config(function)->positions;
    std::vector<std::string> forms;
    for (const Value& key : keys) {
        std::vector<std::string> names;
        for (const Value& member : key.items()) {
            auto family = enum_from_value<DataTypeEnum>(member);
            // A member that is not a DataTypeEnum is printed as it stands instead of being
            // refused.
            names.push_back(family ? display_name(*family) : py_str(member));
        }
        if (names.empty()) continue;
        // Must be a copy, since pop_back destroys the element it is read from. The empty check
        // above keeps back() valid.
        const std::string result = names.back();
        names.pop_back();
        TypeStrings type_strings;
        for (size_t i = 0; i < names.size() && i < positions.size(); ++i) type_strings.emplace_back(positions[i], names[i]);
        std::string form;
        if (auto rendered = operator_form(function, positions, type_strings, stylistic_form, stylistic_details)) {
            // GUESS as a result names no definite type, so the arrow is dropped and the form ends
            // after the arguments.
            form = *rendered + (result == "GUESS" ? "" : " -> " + result);
        } else {
            std::vector<std::string> shown;
            // EMPTY marks an argument left out, so names A, EMPTY and R read F(A) -> R. Only the
            // call form filters it; the pairing above keeps it so that later types stay at their
            // own positions.
            for (const auto& n : names)
                if (n != "EMPTY") shown.push_back(n);
            form = function + "(" + join(shown, ", ") + (result == "GUESS" ? ")" : ") -> " + result);
        }
        // Different keys can give the same text, for instance A, EMPTY, R and A, R in call form.
        // The first occurrence keeps its place, so the order of the keys is the order of the
        // forms.
        if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
    }
    return join(forms, " or ");
}

std::string format_expected_from_signatures(const std::string& function,
                                            std::optional<StylisticFormEnum> stylistic_form,
                                            const std::shared_ptr<Dict>& stylistic_details) {
    ValueList keys;
    // Only the keys matter here; the table's order carries over to the order of the forms.
    for (const auto& signature : require_function_config(function)->signatures.entries()) keys.push_back(signature.key());
    return format_expected_from_signature_keys(function, keys, stylistic_form, stylistic_details);
}

}  // namespace velmora::inference
