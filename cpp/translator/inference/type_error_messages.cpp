/*
 * Builds and raises the error for a call whose argument types no signature takes. The raising
 * function first looks for a parameter to blame, then has the message put together from three
 * texts: the call with its types, the feature being defined and the accepted forms. Both searches
 * for the blamed parameter turn their signatures into rows of family names and share one
 * comparison. Each text has a plainer fallback, so that a call or feature that cannot be rendered
 * still gets its message.
 */
#include "translator/inference/type_error_messages.hpp"

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/function_docs.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/types.hpp"
#include "shared/data_types.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/format/expression_renderer.hpp"
#include "translator/inference/expected_signatures.hpp"

namespace velmora::inference {

namespace {

// Gives the enumeration name, the spelling used for comparing with signature rows. display_name_of
// below is its counterpart for text shown to users, and the two should not be mixed.
std::string family_name_of(const Value& family) {
    if (auto member = enum_from_value<DataTypeEnum>(family)) return enum_name(*member);
    return family.is_text() ? family.as_str() : py_str(family);
}

std::string display_name_of(const Value& family) {
    if (auto member = enum_from_value<DataTypeEnum>(family)) return display_name(*member);
    return family.is_text() ? family.as_str() : py_str(family);
}

// The last entry of a row is the result family, so it must not match an argument. In the row
// BIGINT, BIGINT, BIGINT the positions 0 and 1 can accept, while position 2 is refused as past the
// parameters.
bool accepts(const std::vector<std::string>& signature, size_t i, const std::string& name) {
    if (i + 1 >= signature.size()) return false;
    const std::string& slot = signature[i];
    return slot == name || slot == "GUESS" || (slot == "SQLSOURCE" && name == "VARCHAR");
}

// Judges each position by itself over all signatures. With rows taking (BIGINT, BIGINT) and
// (DOUBLE, DOUBLE), a call with (BIGINT, DOUBLE) yields none, as each position is accepted by one
// of them. With no signatures at all the first parameter is blamed.
std::optional<std::string> first_mismatch(const ParamTypes& param_types,
                                          const std::vector<std::vector<std::string>>& signatures) {
    for (size_t i = 0; i < param_types.size(); ++i) {
        const std::string name = family_name_of(param_types[i].second);
        bool accepted = false;
        for (const auto& signature : signatures) accepted = accepted || accepts(signature, i, name);
        if (!accepted) return param_types[i].first;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_first_mismatching_param(const ParamTypes& param_types,
                                                        const SignatureTable& signatures) {
    std::vector<std::vector<std::string>> names;
    for (const auto& s : signatures.entries()) {
        std::vector<std::string> row;
        for (DataTypeEnum p : s.params) row.push_back(enum_name(p));
        // The result goes last because accepts leaves the final entry of a row out of the
        // comparison.
        row.push_back(enum_name(s.result));
        names.push_back(std::move(row));
    }
    return first_mismatch(param_types, names);
}

std::optional<std::string> find_first_mismatching_param(const ParamTypes& param_types, const ValueList& signatures) {
    std::vector<std::vector<std::string>> names;
    for (const Value& s : signatures) {
        std::vector<std::string> row;
        // Each tuple is expected to end with its result family, as in the rows built from a
        // SignatureTable.
        for (const Value& member : s.items()) row.push_back(family_name_of(member));
        names.push_back(std::move(row));
    }
    return first_mismatch(param_types, names);
}

std::string display_feature_name(const std::string& feature_name, const LocalFeatures& local_features) {
    if (!is_generated_feature_name(feature_name)) return "feature " + feature_name;
    try {
        // The renderer wants the container shared; a container held
        // elsewhere is borrowed for the call.
        LocalFeaturesPtr shared = std::dynamic_pointer_cast<LocalFeatures>(
            std::const_pointer_cast<Object>(local_features.weak_from_this().lock()));
        // This aliasing pointer has no owner: it deletes nothing and keeps nothing alive, so it
        // must not outlast the reference passed in. The renderer that takes it is local to this
        // block.
        if (!shared) shared = LocalFeaturesPtr(LocalFeaturesPtr(), const_cast<LocalFeatures*>(&local_features));
        format::ExpressionRenderer renderer(shared);
        format::Doc doc = renderer.render(Value(Expression::Identifier(feature_name)), true);
        return "unnamed feature " + std::string(strip_unicode_space(format::pretty_print(doc, 200)));
    } catch (const std::exception&) {
        // A failure while rendering must not replace the type error being reported, so the plain
        // name is used instead.
        return "feature " + feature_name;
    }
}

std::string format_type_error_message(const std::string& function, const std::string& feature_name,
                                      const ParamTypes& param_types, const Feature* feature,
                                      const LocalFeatures* local_features) {
    std::optional<StylisticFormEnum> form;
    std::shared_ptr<Dict> details = std::make_shared<Dict>();
    if (feature) {
        form = feature->stylistic_form;
        if (feature->stylistic_details) details = feature->stylistic_details.peek();
    }
    ConstFunctionConfigPtr config = require_function_config(function);
    TypeStrings type_strings;
    // Pairs positions and families by index and stops at the shorter list; the parameter names in
    // param_types are not consulted.
    for (size_t i = 0; i < config->positions.size() && i < param_types.size(); ++i)
        type_strings.emplace_back(config->positions[i], display_name_of(param_types[i].second));

    std::string call_text =
        render_via_formatting_pipeline(function, config->positions, type_strings, form, details).value_or("");
    // Fallback when the pipeline yields no text: families shown as A, EMPTY, B give "F(A, B)". The
    // flag `first`, rather than an index, places the commas because skipped entries may come at
    // the start.
    if (call_text.empty()) {
        call_text = function + "(";
        bool first = true;
        for (const auto& [name, family] : param_types) {
            const std::string shown = display_name_of(family);
            if (shown == "EMPTY") continue;
            if (!first) call_text += ", ";
            first = false;
            call_text += shown;
        }
        call_text += ")";
    }

    std::string expected;
    auto doc = config->doc.is_object() ? std::dynamic_pointer_cast<FunctionDoc>(config->doc.as_object()) : nullptr;
    // Signatures from the function's documentation take precedence; the declared ones serve when
    // there is no such document or its list is empty.
    if (doc && doc->signatures().is_sequence() && !doc->signatures().items().empty())
        expected = format_expected_from_doc_signatures(function, doc->signatures(), form, details);
    else
        expected = format_expected_from_signatures(function, form, details);

    const std::string shown_feature = local_features && local_features->size() > 0
                                          ? display_feature_name(feature_name, *local_features)
                                          : "feature " + feature_name;
    return "Unexpected parameter types in " + call_text + " when defining " + shown_feature + ". Expected: " +
           expected + ".";
}

void raise_signature_unknown(const InferenceContext& ctx, const ParamTypes& param_types,
                             const SignatureTable& signatures) {
    std::optional<std::string> blamed = find_first_mismatching_param(param_types, signatures);
    std::string message =
        format_type_error_message(ctx.function, ctx.feature_name, param_types, ctx.feature.get(), &ctx.local_features);
    // When only the combination of types fails, no parameter is blamed and the position is passed
    // as an empty string.
    ctx.raise_user_exception("FUNCTION-SIGNATURE-UNKNOWN", message, blamed.value_or(""));
}

}  // namespace velmora::inference
