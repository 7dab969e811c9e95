/*
 * Reads a call's arguments and types for the handlers, and turns their outcome into either a
 * signed answer or a located user error. A handler takes arguments through `param` and
 * `inner_exprs`, types them with `own_type`, `expr_type` or `param_type`, and ends in `r` or
 * `raise_user_exception`. All of them work on the same feature name and container, and none
 * changes the context itself. Whether `owner_` is set decides if parameters are read from the
 * carried feature or looked up in the container by name. The member tables at the end expose the
 * same operations by name.
 */
#include "translator/inference/inference_context.hpp"

#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "shared/value_codec.hpp"

namespace velmora::inference {

std::string olvex(const Type& type) { return type.serialize(LanguageEnum::OLVEX); }

std::string type_repr(const TypePtr& type) { return type ? type->repr() : std::string("None"); }

// The context keeps its own copies of both texts, and the public references bind to those copies.
// The copies are declared first and so are built first, as members are initialised in declaration
// order. If `owner` is left null, the reads in `param` and `param_type` behave as for a borrowed
// context.
InferenceContext::InferenceContext(std::string feature_name_, std::string function_, FeaturePtr feature_,
                                   LocalFeatures& local_features_, std::optional<LanguageEnum> language_,
                                   LocalFeaturesPtr owner)
    : own_feature_name_(std::move(feature_name_)),
      own_function_(std::move(function_)),
      feature_name(own_feature_name_),
      function(own_function_),
      feature(std::move(feature_)),
      local_features(local_features_),
      language(language_),
      owner_(std::move(owner)) {}

// The private text copies stay empty and `owner_` stays null, which is what makes `param` read
// from the carried feature. The references point at the caller's strings, so passing a temporary
// for either would leave them dangling.
InferenceContext::InferenceContext(Borrowed, const std::string& feature_name_, const std::string& function_,
                                   FeaturePtr feature_, LocalFeatures& local_features_,
                                   std::optional<LanguageEnum> language_)
    : feature_name(feature_name_),
      function(function_),
      feature(std::move(feature_)),
      local_features(local_features_),
      language(language_) {}

// The order of the refusals matters: the mode is judged before the type is looked at, and null is
// ruled out before the type is dereferenced. For function IF and a type printed as VARCHAR, the
// signature is `IF.custom.VARCHAR`.
InferenceAnswer InferenceContext::r(const TypePtr& output_type) const {
    if (get_function_inference_mode(function) == InferenceModeEnum::STATIC)
        throw ApplicationException(
            "FUNCTION-INFERENCE-MODE-CONFLICT",
            "Function " + function +
                " has inference_mode=STATIC but is returning a dynamically computed type. Either change "
                "inference_mode to DYNAMIC/PARTIAL, or remove the custom inference block.");
    if (!output_type)
        throw ApplicationException("OUTPUT-TYPE-NOT-TYPE", "output_type should be a Type, not output_type=None");
    if (output_type->is_unknown())
        throw ApplicationException("OUTPUT-TYPE-UNKNOWN",
                                   "output_type should not be unknown at this stage for self.feature_name=" +
                                       py_repr_string(feature_name));
    std::string text;
    // Printing the type can throw, and the bare error would not say which feature was being typed.
    // It is rethrown with the type and feature name added.
    try {
        text = olvex(*output_type);
    } catch (const std::exception& e) {
        // An EngineException gives its text through message(); for any other exception the cast
        // yields null and what() is used.
        const EngineException* engine = dynamic_cast<const EngineException*>(&e);
        throw ApplicationException("TYPE-SERIALIZATION-ERROR", "Error serializing type " + output_type->repr() +
                                                                   " for feature " + feature_name + ": " +
                                                                   (engine ? engine->message() : e.what()));
    }
    // Made once at its size: every typed feature keeps one.
    std::string signature;
    // The 8 is the length of `.custom.`; with IF and VARCHAR this reserves 2 + 8 + 7 = 17
    // characters. If that text changes, the number should follow, though a wrong one would affect
    // only allocation, not the result.
    signature.reserve(function.size() + 8 + text.size());
    signature.append(function).append(".custom.").append(text);
    return {output_type, std::move(signature)};
}

// A none value skips the block and reaches the other overload as a null type, which refuses it. A
// value holding no type also gets there when the function is STATIC, so that the mode conflict is
// reported and not the value.
InferenceAnswer InferenceContext::r(const Value& output_type) const {
    TypePtr type = type_from_value(output_type);
    if (!type && !output_type.is_none()) {
        // The inference mode is the first refusal, whatever the value.
        if (get_function_inference_mode(function) != InferenceModeEnum::STATIC)
            throw ApplicationException("OUTPUT-TYPE-NOT-TYPE",
                                       "output_type should be a Type, not output_type=" + py_repr(output_type));
    }
    return r(type);
}

void InferenceContext::raise_user_exception(const std::string& code, const std::string& message,
                                            std::string_view param_name) const {
    // Both lookups go through the container, to find where in the query text the feature or its
    // argument stands.
    Value location = param_name.empty() ? feature_name_to_location(feature_name, &local_features)
                                        : param_name_to_location(feature_name, param_name, &local_features);
    Value extensions = Value::dict();
    extensions.as_dict().set(Value("feature_name"), Value(feature_name));
    throw UserException(code, message, std::move(location), std::move(extensions));
}

// The callable captures `this`, so it must not outlive the context. The handlers pass it straight
// to unify_types within the same call. It takes no parameter name, so its errors are located on
// the feature.
UnifyRaiseFn InferenceContext::raiser() const {
    return [this](const std::string& code, const std::string& message) { raise_user_exception(code, message); };
}

// The type is tested before the value, so only an integer argument is compared with 0. The error
// is placed on the argument itself, and its name is upper-cased in the message: `step` is shown as
// STEP.
void InferenceContext::require_param_nonzero(const std::string& param_name, const std::string& error_code,
                                             bool allow_empty) const {
    ExprPtr p = param(param_name);
    if (allow_empty && p->is_empty()) return;
    if (own_type(*p)->is_xxxint() && p->get_value() == Value(0))
        raise_user_exception(error_code, to_upper(param_name) + " must be a non-zero integer in " + function + "()",
                             param_name);
}

ExprPtr InferenceContext::param(std::string_view name) const {
    // The engine makes its contexts of the feature the container holds under
    // the name, and nothing replaces it while the feature is typed: its
    // parameters are read without looking the name up again. A context made
    // by the host may carry any feature, so it reads the container's.
    if (!owner_) return get_param_of_feature(*feature, feature_name, name);
    return get_feature_param(feature_name, name, local_features);
}

// Follows the same split as `param`, so that an argument and its type come from the same feature.
// For a context without an owner this equals calling expr_type on the result of `param`.
TypePtr InferenceContext::param_type(std::string_view name) const {
    if (!owner_) return get_expr_type(*param(name), local_features);
    return get_feature_param_type(feature_name, name, local_features);
}

TypePtr InferenceContext::own_type(const Expr& expr) const { return expr.get_type(&local_features); }

TypePtr InferenceContext::expr_type(const Expr& expr) const { return get_expr_type(expr, local_features); }

// Something that is not a sequence gives an empty list, not an error. Callers rely on their own
// count checks: plain_merge, for one, then reports too few inputs. Each element must be an
// expression, which require_expr enforces.
std::vector<ExprPtr> InferenceContext::inner_exprs(const ExprPtr& expr) const {
    std::vector<ExprPtr> out;
    Value items = get_inner_exprs_universal(Value(expr), &local_features);
    if (!items.is_sequence()) return out;
    out.reserve(items.items().size());
    for (const Value& item : items.items()) out.push_back(require_expr(item, "an array element"));
    return out;
}

bool InferenceContext::is_empty_arg(const Expr& expr) const { return is_empty_expr_universal(expr, local_features); }

std::string InferenceContext::repr() const {
    return "InferenceContext(feature_name=" + py_repr_string(feature_name) +
           ", function=" + py_repr_string(function) + ")";
}

const MemberTable& InferenceContext::member_table() {
    using C = InferenceContext;
    // The table is a function-local static, built on the first call and shared by all contexts
    // afterwards. The lambdas therefore capture nothing and receive the context as their first
    // argument.
    static const MemberTable table(
        MemberTableBuilder<C>("InferenceContext")
            .attribute("feature_name", [](const C& c) { return c.feature_name; })
            .attribute("function", [](const C& c) { return c.function; })
            .attribute("feature", [](const C& c) { return c.feature; })
            .attribute("local_features",
                       [](const C& c) -> LocalFeaturesPtr {
                           // Without an owner, the shared pointer is recovered from the container
                           // itself. If no shared pointer manages the container, lock() gives
                           // null, the casts pass it on, and the attribute is null.
                           if (c.owner_) return c.owner_;
                           return std::dynamic_pointer_cast<LocalFeatures>(
                               std::const_pointer_cast<Object>(c.local_features.weak_from_this().lock()));
                       })
            .attribute("language", [](const C& c) { return c.language; })
            .method("r",
                    [](const C& c, const Value& output_type) {
                        // This picks the Value overload, so an argument that holds no type is
                        // refused there. The answer is handed back as a pair of type and signature
                        // text.
                        InferenceAnswer a = c.r(output_type);
                        return Value::tuple({type_value(a.type), Value(a.signature)});
                    },
                    {velmora::param("output_type")})
            .method("raise_user_exception",
                    [](const C& c, const std::string& code, const std::string& message,
                       std::optional<std::string> param_name) {
                        // An omitted param_name becomes an empty text, which raise_user_exception
                        // takes as a request to locate the error on the feature.
                        c.raise_user_exception(code, message, param_name.value_or(""));
                    },
                    {velmora::param("code"), velmora::param("message"), velmora::param("param_name", Value())})
            .method("require_param_nonzero",
                    [](const C& c, const std::string& param_name, const std::string& error_code, bool allow_empty) {
                        c.require_param_nonzero(param_name, error_code, allow_empty);
                    },
                    {velmora::param("param_name"), velmora::param("error_code"), velmora::param("allow_empty", Value(false))}));
    return table;
}

std::string PlaceholderExpr::repr() const { return "_PlaceholderExpr(" + py_repr_string(label_) + ")"; }

const MemberTable& PlaceholderExpr::member_table() {
    // As above, one table is built on first use and shared. The label is exposed as `_label`, with
    // the underscore, although the C++ accessor has none.
    static const MemberTable table(MemberTableBuilder<PlaceholderExpr>("_PlaceholderExpr")
                                       .attribute("_label", [](const PlaceholderExpr& p) { return p.label(); })
                                       .method("is_empty", &PlaceholderExpr::is_empty));
    return table;
}

}  // namespace velmora::inference
