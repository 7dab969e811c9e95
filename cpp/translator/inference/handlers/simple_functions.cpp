// Functions whose type is fixed or read off one argument, and the two
// conditionals, whose branches must unify.
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

// Each block either answers through ctx.r, which also refuses null and unknown types, or raises. A
// function that matches no block falls through to the empty answer at the end.
MaybeAnswer infer_simple_functions(const InferenceContext& ctx) {
    const std::string& f = ctx.function;
    if (f == "PARENTHESIZED") {
        require_arguments(ctx, {"expr"});
        return ctx.r(ctx.param_type("expr"));
    }
    if (f == "EMPTY") return ctx.r(scalar_type("EMPTY"));
    // There are three outcomes: no type given yields UNSPECIFIED, an argument whose own type is a
    // type yields the type it holds, and anything else raises.
    if (f == "NULL") {
        ExprPtr type = ctx.param("type");
        if (type->is_empty()) return ctx.r(scalar_type("UNSPECIFIED"));
        if (ctx.own_type(*type)->is_type()) return ctx.r(type->get_value_type());
        // `held` serves only the message: a value that can be read as a type is printed in the
        // query language, any other in its plain printed form. No return follows, because
        // raise_user_exception never comes back.
        TypePtr held = type_from_value(type->get_value());
        ctx.raise_user_exception("NULL-TYPE-EMPTY", "NULL() type parameter must be of type type or empty, got " +
                                                        (held ? olvex(held) : py_str(type->get_value())));
    }
    // This passes a Value and not a type, so it takes the overload of `r` that converts it and
    // refuses a value holding no type with OUTPUT-TYPE-NOT-TYPE.
    if (f == "JSON_PARSE_AS") return ctx.r(ctx.param("as_type")->get_value());
    // These wrappers add nothing to the type: the result is whatever type the wrapped argument
    // has.
    if (one_of(f, {"CONSTANT", "VALUE", "BIND_VALUE"})) {
        require_arguments(ctx, {"value"});
        return ctx.r(ctx.param_type("value"));
    }
    if (one_of(f, {"ALIAS", "ALIAS_ONLINE", "ALIAS_OFFLINE"})) {
        require_arguments(ctx, {"feature"});
        ExprPtr aliased = ctx.param("feature");
        // An alias stands for a feature, named or held: a number or a
        // boolean in its place is the user's slip.
        const Value held = aliased->get_value();
        // Only literals are tested. A literal 5 raises, with the error placed on the `feature`
        // argument, while a text literal goes on and is taken as a feature name below.
        if (aliased->is_literal() && !held.is_text() && !held.is_object())
            ctx.raise_user_exception("EXPR-IS-NOT-AN-IDENTIFIER",
                                     "A feature is expected here, not the literal " + py_str(held) + ".",
                                     "feature");
        // The alias gets the type of the feature it names, looked up in the request's container.
        return ctx.r(get_feature_type(aliased->get_value_feature_name(), ctx.local_features));
    }
    // The element type comes from `start` alone; `stop` is only checked for presence. A `start` of
    // some type T gives an array of T.
    if (f == "SEQUENCE") {
        TypePtr start = ctx.param_type("start");
        if (ctx.param("stop")->is_empty())
            ctx.raise_user_exception("SEQUENCE-STOP-EMPTY", "SEQUENCE() stop parameter cannot be empty.");
        return ctx.r(ArrayType::make(start));
    }
    if (one_of(f, {"IS_DOWNSTREAM_OF", "IS_UPSTREAM_OF"})) return ctx.r(scalar_type("BOOLEAN"));
    // The function name doubles as the name of the scalar type, so a name added to this list must
    // also be a type name that scalar_type accepts.
    if (one_of(f, {"PREPARED_STATEMENT", "MACRO", "UDF"})) return ctx.r(scalar_type(f));
    if (f == "VARIANT") return ctx.r(ctx.own_type(*ctx.param("base")));
    if (one_of(f, {"SQLTYPEOF", "TYPEOF"})) {
        require_arguments(ctx, {"expr"});
        return ctx.r(scalar_type("VARCHAR"));
    }
    // The result is DOUBLE whatever the operands are; their types are not read here.
    if (one_of(f, {"DIVIDE", "TRY_DIVIDE"})) {
        require_arguments(ctx, {"expr1", "expr2"});
        return ctx.r(scalar_type("DOUBLE"));
    }
    if (f == "EXTERNAL_REDIS") return ctx.r(scalar_type("VARCHAR"));
    return std::nullopt;
}

// Both forms first check that conditions or values pair up with results, then share the ending,
// where the result branches and the optional else must agree on one type. Each result is typed
// with expr_type, which goes through the feature lookup.
MaybeAnswer infer_case_when(const InferenceContext& ctx) {
    if (!one_of(ctx.function, {"CASE_WHEN", "CASE_WHEN_VALUE"})) return std::nullopt;
    ExprPtr then = ctx.param("then");
    ExprPtr otherwise = ctx.param("else");
    std::vector<ExprPtr> branches = ctx.inner_exprs(then);
    if (ctx.function == "CASE_WHEN") {
        // The else value is not counted, as it joins `branches` only after this check. Two
        // conditions with three results raise with "got 2 and 3", even if the third was meant as
        // the else.
        const size_t conditions = ctx.inner_exprs(ctx.param("when")).size();
        if (conditions != branches.size())
            ctx.raise_user_exception("CASE_WHEN-WHEN-THEN-LENGTH-MISMATCH",
                                     "CASE_WHEN() when and then arrays must have the same length, got " +
                                         std::to_string(conditions) + " and " + std::to_string(branches.size()));
    } else {
        ExprPtr base = ctx.param("when_base");
        ExprPtr values = ctx.param("values_to_match");
        // inner_exprs gives an empty list when it finds no sequence, so an argument that is not an
        // array skips the comparison with the base type and is refused by the is_array check
        // further down.
        const std::vector<ExprPtr> to_match = ctx.inner_exprs(values);
        TypePtr base_type = ctx.own_type(*base);
        // The value and result lists written in the call carry no type of
        // their own: the lookup types them from their elements.
        TypePtr values_type = ctx.expr_type(*values);
        // With nothing to match, there is no first value to disagree with.
        if (!to_match.empty() && *base_type != *ctx.own_type(*to_match.front()))
            ctx.raise_user_exception("CASE_WHEN_VALUE-WHEN_BASE-VALUES_TO_MATCH-TYPE-MISMATCH",
                                     "CASE_WHEN_VALUE() when_base and values_to_match must have the same type, got " +
                                         olvex(base_type) + " and " + olvex(values_type));
        if (!values_type->is_array())
            ctx.raise_user_exception("CASE_WHEN_VALUE-VALUES_TO_MATCH-NOT-ARRAY",
                                     "CASE_WHEN_VALUE() values_to_match must be an array, got " + olvex(values_type));
        TypePtr then_type = ctx.expr_type(*then);
        if (!then_type->is_array())
            ctx.raise_user_exception("CASE_WHEN_VALUE-THEN-NOT-ARRAY",
                                     "CASE_WHEN_VALUE() then must be an array, got " + olvex(then_type));
        if (to_match.size() != branches.size())
            ctx.raise_user_exception("CASE_WHEN_VALUE-VALUES_TO_MATCH-THEN-LENGTH-MISMATCH",
                                     "CASE_WHEN_VALUE() values_to_match and then arrays must have the same length, "
                                     "got " +
                                         std::to_string(to_match.size()) + " and " + std::to_string(branches.size()));
    }
    // Appending the else must wait until the length checks are done, or it would make the counts
    // differ by one. With empty lists and an else, the else alone decides the type.
    if (!otherwise->is_empty()) branches.push_back(otherwise);
    if (branches.empty())
        ctx.raise_user_exception("CASE_WHEN-NO-BRANCH", ctx.function + "() needs at least one result branch");
    std::vector<TypePtr> types;
    types.reserve(branches.size());
    for (const ExprPtr& branch : branches) types.push_back(ctx.expr_type(*branch));
    // A mismatch is reported through the raiser, so it is located on the feature like the other
    // errors here. CASE_WHEN_VALUE shares this code and message with CASE_WHEN.
    return ctx.r(unify_types(types, "CASE_WHEN-MIXED-TYPES", "CASE WHEN branches must all have the same type",
                             ctx.raiser()));
}

// The checks run in a fixed order: condition type first, then the presence of true_value, then
// agreement of the branches. A call that fails several of them reports the first.
MaybeAnswer infer_if(const InferenceContext& ctx) {
    if (ctx.function != "IF") return std::nullopt;
    ExprPtr condition = ctx.param("condition");
    ExprPtr true_value = ctx.param("true_value");
    ExprPtr false_value = ctx.param("false_value");
    if (!ctx.expr_type(*condition)->is_boolean())
        ctx.raise_user_exception("IF-CONDITION-NOT-BOOLEAN", "IF() condition must be a BOOLEAN");
    // IF(c) has no value to give when c holds: the writers would leave its
    // place empty in the SQL.
    if (true_value->is_empty()) ctx.raise_user_exception("IF-NO-TRUE-VALUE", "IF() needs a true_value");
    std::vector<TypePtr> types;
    types.reserve(2);
    types.push_back(ctx.expr_type(*true_value));
    // Without a false_value the list holds one type, and the result rests on true_value alone.
    if (!false_value->is_empty()) types.push_back(ctx.expr_type(*false_value));
    return ctx.r(unify_types(types, "IF-MIXED-TYPES", "IF() true_value and false_value must have the same type",
                             ctx.raiser()));
}

}  // namespace velmora::inference
