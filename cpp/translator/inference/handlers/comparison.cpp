// Comparisons: ordering and equality, ranges, typed null tests, display
// comparisons, LEAST and GREATEST. Operands must have one type (integers
// and decimals brought together first); floating-point operands need the
// number of digits to compare at, and nothing else may carry one.
#include "translator/inference/handlers/handler_support.hpp"
#include "translator/inference/type_compatibility.hpp"

namespace velmora::inference {

namespace {

bool is_floating(const Type& type) { return type.is_float() || type.is_double(); }

// Looks at one operand's type only, so callers must first have established that the operands
// agree.
void check_digits(const InferenceContext& ctx, const Type& compared, const Expr& digits) {
    if (is_floating(compared)) {
        // Emptiness is tested before the value is read as an integer, so a left-out digits gets
        // its own message.
        if (digits.is_empty())
            ctx.raise_user_exception("COMPARISON-DIGITS-EMPTY",
                                     "Digits parameter must be provided for floating point comparisons");
        const int64_t value = digits.get_value_int();
        // Both ends are allowed: 0 and 15 pass, -1 and 16 raise.
        if (value < 0 || value > 15)
            ctx.raise_user_exception("COMPARISON-DIGITS-OUT-OF-RANGE",
                                     "Digits parameter must be a positive BIGINT between 0 and 15, got " +
                                         std::to_string(value));
    } else if (!digits.is_empty()) {
        ctx.raise_user_exception("COMPARISON-DIGITS-NOT-EMPTY",
                                 "Digits parameter must be empty for non-floating point comparisons");
    }
}

// Keeps the error messages printable when a type pointer is null.
std::string plain(const TypePtr& type) { return type ? type->str() : std::string("None"); }

}  // namespace

MaybeAnswer infer_comparison(const InferenceContext& ctx) {
    const std::string& f = ctx.function;
    const std::string named = "Comparison " + f + "() ";
    if (one_of(f, {"EQUALS", "NOT_EQUALS", "GREATER_THAN", "GREATER_THAN_OR_EQUALS", "LESS_THAN",
                   "LESS_THAN_OR_EQUALS"})) {
        ExprPtr expr1 = ctx.param("expr1");
        ExprPtr expr2 = ctx.param("expr2");
        // Integers and decimals are reconciled before the test below, which therefore sees the
        // adjusted types and not those written in the query.
        auto [left, right] = make_xxxint_compatible_with_xxxint_or_decimal(*expr1, *expr2, ctx.local_features);
        ExprPtr digits = ctx.param("digits");
        // Two decimals may differ in width and scale, and two integers in size: DECIMAL(10,2)
        // against DECIMAL(12,4) passes. Any other pair must be identical, so VARCHAR against DATE
        // raises.
        if (*left != *right && !(left->is_decimal() && right->is_decimal()) &&
            !(left->is_xxxint() && right->is_xxxint()))
            ctx.raise_user_exception("COMPARISON-TYPES-NOT-SAME", named + "types must be strictly the same, got left_type=" +
                                                                      left->repr() + " and right_type=" + right->repr());
        // The left type can stand for both: past the test above the types are equal, both decimal
        // or both integer, so if one is floating the other is too.
        check_digits(ctx, *left, *digits);
        // Two left-out operands have the same (empty) type.
        if (expr1->is_empty() || expr2->is_empty()) require_arguments(ctx, {"expr1", "expr2"});
        return ctx.r(scalar_type("BOOLEAN"));
    }
    if (one_of(f, {"BETWEEN", "NOT_BETWEEN"})) {
        ExprPtr expr = ctx.param("expr");
        ExprPtr lower = ctx.param("lower");
        ExprPtr upper = ctx.param("upper");
        ExprPtr digits = ctx.param("digits");
        auto [value_type, lower_type, upper_type] =
            make_xxxint_compatible_with_xxxint_or_decimal_3(*expr, *lower, *upper, ctx.local_features);
        // The leniency holds only when all three types are of the same family; two decimals around
        // a text still raise.
        const bool all_decimal = value_type->is_decimal() && lower_type->is_decimal() && upper_type->is_decimal();
        const bool all_integer = value_type->is_xxxint() && lower_type->is_xxxint() && upper_type->is_xxxint();
        // Comparing the value with each bound is enough, since bounds equal to the same type are
        // equal to each other.
        if (!all_decimal && !all_integer && (*value_type != *lower_type || *value_type != *upper_type))
            ctx.raise_user_exception("COMPARISON-TYPES-NOT-SAME",
                                     named + "types must be strictly the same, got expr=" + plain(value_type) +
                                         ", lower=" + plain(lower_type) + ", upper=" + plain(upper_type));
        check_digits(ctx, *value_type, *digits);
        // Types can agree although an operand was left out, so the presence of all three is
        // checked separately.
        if (expr->is_empty() || lower->is_empty() || upper->is_empty())
            require_arguments(ctx, {"expr", "lower", "upper"});
        return ctx.r(scalar_type("BOOLEAN"));
    }
    if (one_of(f, {"IS_NULL", "IS_NOT_NULL"})) {
        TypePtr expr_type = ctx.param_type("expr");
        ExprPtr type = ctx.param("type");
        if (type->is_empty())
            ctx.raise_user_exception("COMPARISON-TYPE-EMPTY",
                                     named + "type parameter must be provided, got " + type->str());
        // The parameter has to be a type in itself, not a value that has one. This is settled
        // before get_value_type() reads it.
        TypePtr own = ctx.own_type(*type);
        if (!own->is_type())
            ctx.raise_user_exception("COMPARISON-TYPE-NOT-TYPE", named + "type parameter must be a type, got " + olvex(own));
        TypePtr held = type->get_value_type();
        // No reconciliation of integers and decimals happens here, unlike in the orderings above:
        // the stated type has to equal the expression's own.
        if (*expr_type != *held)
            ctx.raise_user_exception("COMPARISON-TYPE-MISMATCH",
                                     named + "type parameter must be the same as the expression type, got " +
                                         olvex(expr_type) + " and " + olvex(held));
        return ctx.r(scalar_type("BOOLEAN"));
    }
    if (one_of(f, {"NOT_DISPLAYS_AS", "DISPLAYS_AS"})) {
        TypePtr t1 = ctx.param_type("expr1");
        TypePtr t2 = ctx.param_type("expr2");
        // Equality is strict here as well, and no digits are asked for, even for floating-point
        // operands.
        if (*t1 != *t2)
            ctx.raise_user_exception("COMPARISON-TYPE-MISMATCH",
                                     named + "types must be the same, got " + olvex(t1) + " and " + olvex(t2));
        // The types are equal by now, so an empty first type means that the second is empty too.
        if (t1->is_empty()) require_arguments(ctx, {"expr1", "expr2"});
        return ctx.r(scalar_type("BOOLEAN"));
    }
    if (one_of(f, {"LEAST_FN", "GREATEST_FN"})) {
        ExprPtr exprs = ctx.param("exprs");
        const size_t n = ctx.inner_exprs(exprs).size();
        // The count is taken from the written list, so zero or one expression raises before the
        // element type is looked up.
        if (n < 2)
            ctx.raise_user_exception("COMPARISON-TOO-FEW-EXPRS",
                                     named + "requires at least 2 expressions, got " + std::to_string(n));
        // An argument list written in the call carries no type of its own:
        // the lookup types it from its elements.
        return ctx.r(ctx.param_type("exprs")->get_array_inner_type());
    }
    return std::nullopt;
}

}  // namespace velmora::inference
