// A call of a local macro or user-defined function: a UDF call yields a
// FEATURE, a macro call the type of the macro's body once each argument
// matches the type of the macro's input at its position.
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

MaybeAnswer infer_potential_macro_or_udf(const InferenceContext& ctx) {
    if (ctx.function != "POTENTIAL_MACRO_OR_UDF") return std::nullopt;
    const std::string called = ctx.param("function")->get_value_identifier();
    if (get_feature_function(called, ctx.local_features) == "UDF") return ctx.r(scalar_type("FEATURE"));
    // A feature name followed by parentheses reads as a call, as in a (a + 1)
    // where an operator was left out; only what declares inputs takes arguments.
    if (!get_feature(called, ctx.local_features)->params->contains(Value("inputs")))
        ctx.raise_user_exception("CALLED-FEATURE-NOT-A-MACRO",
                                 "Feature " + called +
                                     " is neither a macro nor a user-defined function, so it cannot be called with "
                                     "arguments.");
    ExprPtr inputs = get_feature_param(called, "inputs", ctx.local_features);
    const std::vector<ExprPtr> items = ctx.inner_exprs(inputs);
    size_t position = 0;
    for (const ExprPtr& input : items) {
        const Value input_name = input->get_value();
        TypePtr expected = get_feature_type(py_str(input_name), ctx.local_features);
        const std::string argument = "position_" + std::to_string(position);
        // A call short of arguments is the caller's mistake, as the macro
        // rewrite reports it, not a missing parameter of the engine's.
        if (!ctx.feature->param(argument))
            ctx.raise_user_exception("MACRO-ARGUMENT-MISSING", "Macro " + called + " takes " +
                                                                   std::to_string(items.size()) +
                                                                   " arguments, " + ctx.feature_name + " passes " +
                                                                   std::to_string(position));
        TypePtr given = ctx.own_type(*ctx.param(argument));
        if (*given != *expected)
            ctx.raise_user_exception("MACRO-INPUT-TYPE-MISMATCH", "Input " + py_str(input_name) + " of macro " + called +
                                                                      " has type " + olvex(given) + " but expected " +
                                                                      olvex(expected) + ".");
        ++position;
    }
    const std::string base = get_feature_param(called, "base", ctx.local_features)->get_value_identifier();
    return ctx.r(get_feature_type(base, ctx.local_features));
}

}  // namespace velmora::inference
