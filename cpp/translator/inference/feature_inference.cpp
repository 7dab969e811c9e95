/*
 * Works out the type of a feature that has none yet. The entry by name finds the held feature and
 * passes it on; the main step then checks the call, lets the handlers try in turn and falls back
 * to matching the declared signatures. An answer pairs the type with the signature text that led
 * to it. Errors pass through to the caller, except that a missing type caused by a feature reading
 * itself is reported as a cycle.
 */
#include "translator/inference/feature_inference.hpp"

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/dependencies.hpp"
#include "translator/inference/inference_tables.hpp"
#include "translator/inference/pre_validation.hpp"
#include "translator/inference/signature_matching.hpp"
#include "translator/inference/type_error_messages.hpp"

namespace velmora::inference {

namespace {

Value names_value(const std::vector<std::string>& names) {
    Value out = Value::list();
    for (const auto& n : names) out.items().emplace_back(n);
    return out;
}

}  // namespace

InferenceAnswer infer_by_signatures(const InferenceContext& ctx) {
    const ConstFunctionConfigPtr config = require_function_config(ctx.function);
    // A DYNAMIC function must be answered by a handler; reaching this point means that none took
    // the call, so matching stops before the table is read.
    if (config->inference_mode == InferenceModeEnum::DYNAMIC)
        throw ApplicationException("FUNCTION-INFERENCE-MODE-DYNAMIC-FALLTHROUGH",
                                   "Function " + ctx.function +
                                       " has inference_mode=DYNAMIC but fell through to static signature matching. "
                                       "All input type combinations must be handled in the custom inference block "
                                       "in inference.");
    const ParamTypes param_types = call_param_types(ctx);
    const SignatureTable& signatures = config->signatures;
    std::optional<Signature> matched = match_signature(ctx.function, param_types, signatures);
    // This call has to throw, because matched is dereferenced right after it.
    if (!matched) raise_signature_unknown(ctx, param_types, signatures);
    // The result family is the text after the last dot: "A.B.R" gives R, and a text without a dot
    // is taken whole.
    const size_t dot = matched->rfind('.');
    const std::string result = dot == std::string::npos ? *matched : matched->substr(dot + 1);
    TypePtr type = type_family_to_type(result);
    // A family name may leave an array's element type open. Such a type is refused here rather
    // than passed on as an answer; the inner type is asked for only once the type is known to be
    // an array.
    if ((type->is_array() || type->is_array_of_rows()) && type->get_array_inner_type()->is_unknown())
        throw ApplicationException("OUTPUT-TYPE-AUTO-INFERRED-AMBIGUOUS-ARRAY",
                                   "Output type output_type=" + type->repr() + " with signature signature=" +
                                       py_repr_string(*matched) + " needs dynamic inference!");
    // A row is refused outright, while an array passes once its element type is known.
    if (type->is_row())
        throw ApplicationException("OUTPUT-TYPE-AUTO-INFERRED-AMBIGUOUS",
                                   "Output type output_type=" + type->repr() + " with signature signature=" +
                                       py_repr_string(*matched) + " needs dynamic inference!");
    return {type, *matched};
}

std::optional<InferenceAnswer> infer_feature_type_and_signature(const std::string& feature_name,
                                                                LocalFeatures& local_features) {
    FeaturePtr held = local_features.get(feature_name);
    if (!held)
        throw UserException("FEATURE-NOT-FOUND-INFER",
                            "Feature feature_name=" + py_repr_string(feature_name) +
                                " not found in available features " +
                                py_str(names_value(local_features.available_features_named())));
    return infer_held_feature_type_and_signature(feature_name, held, local_features);
}

namespace {

// Looks for a direct reference only: for a := a + 1 a parameter reads a, so the answer is true,
// but a cycle running through a second feature is not found. Parameters that hold no expression
// are skipped.
bool reads_itself(const std::string& feature_name, const Feature& feature, const LocalFeatures& local_features) {
    for (const auto& [key, value] : feature.params->items()) {
        const ExprPtr expr = expr_of_value(value);
        if (!expr) continue;
        for (const std::string& read : extract_dependencies_from_expr(*expr, local_features, false))
            if (read == feature_name) return true;
    }
    return false;
}

}  // namespace

std::optional<InferenceAnswer> infer_held_feature_type_and_signature(const std::string& feature_name,
                                                                     const FeaturePtr& held,
                                                                     LocalFeatures& local_features) {
    const std::optional<LanguageEnum> language = local_features.language();
    // A null type and an unknown one both go on to inference. The return for a known type comes
    // before the name check, so a feature already typed is not checked again.
    if (held->feature_type && !held->feature_type->is_unknown()) return std::nullopt;

    // What get_feature would give: the held feature, once its name passes.
    check_feature_name(feature_name);
    // The context lives for this call, over the feature it holds (and so
    // its function) and the caller's name.
    InferenceContext ctx(InferenceContext::Borrowed{}, feature_name, held->function, held, local_features, language);
    // The aggregation rewrite adds this feature; it always counts rows.
    if (feature_name == "FAKE_AGGREGATION_METRIC") return ctx.r(scalar_type("BIGINT"));

    // The order matters: handlers see only calls that passed validation, and an earlier handler's
    // answer hides later ones. An empty answer means the handler does not take the call.
    try {
        pre_validate_call(ctx);
        for (const InferenceHandler* handler : inference_handlers_for(ctx.function))
            if (MaybeAnswer answer = handler->fn(ctx)) return answer;
        return infer_by_signatures(ctx);
    } catch (const ApplicationException& error) {
        // A feature's own name is none of its dependencies, so the layering
        // never sees a feature that reads itself (a := a + 1); typing it
        // then meets its own missing type. That is the user's cycle.
        if (error.code() != "OUTPUT-TYPE-NOT-TYPE" || !reads_itself(feature_name, *held, local_features)) throw;
        // The cycle consists of the one name, and the location lets the error point at that
        // feature's definition. Every other ApplicationException has been rethrown unchanged
        // above.
        throw UserException("CYCLE-DETECTED", "Some cycles have been detected in the dependency graph: " +
                                                  py_repr(Value::list({Value(feature_name)})),
                            feature_name_to_location(feature_name, &local_features));
    }
}

}  // namespace velmora::inference
