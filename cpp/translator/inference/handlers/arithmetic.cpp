// Arithmetic on integers and decimals (the wider integer, or a decimal
// width and scale computed from the operands), array concatenation and
// histograms, and TO_BASE (whose base BigQuery limits).
#include "translator/inference/handlers/handler_support.hpp"
#include "translator/inference/type_compatibility.hpp"

namespace velmora::inference {

// Integer pairs are answered before the decimal rules, whichever operation is asked. A pair that
// is neither all integers nor all decimals, such as two doubles, gets no answer here and leaves as
// nullopt.
MaybeAnswer infer_arithmetic(const InferenceContext& ctx) {
    const std::string& f = ctx.function;
    if (!one_of(f, {"ADD", "SUBTRACT", "MULTIPLY", "DIVIDE_TYPE", "TRY_DIVIDE_TYPE", "MODULO"})) return std::nullopt;
    ExprPtr expr1 = ctx.param("expr1");
    ExprPtr expr2 = ctx.param("expr2");
    auto [t1, t2] = make_xxxint_compatible_with_xxxint_or_decimal(*expr1, *expr2, ctx.local_features);
    if (t1->is_xxxint() && t2->is_xxxint()) return ctx.r(get_xxxint_type_from_xxxint_types(t1, t2));
    auto d1 = std::dynamic_pointer_cast<const ScalarType>(t1);
    auto d2 = std::dynamic_pointer_cast<const ScalarType>(t2);
    if (!t1->is_decimal() || !t2->is_decimal() || !d1 || !d2) return std::nullopt;
    // A decimal without a declared width or scale counts as 0 in the formulas below.
    const int64_t w1 = d1->width().value_or(0), s1 = d1->scale().value_or(0);
    const int64_t w2 = d2->width().value_or(0), s2 = d2->scale().value_or(0);
    int64_t width = 0, scale = 0;
    if (one_of(f, {"ADD", "SUBTRACT"})) {
        scale = std::max(s1, s2);
        // The larger integer part is kept, plus one digit for the carry. DECIMAL(10,2) with
        // DECIMAL(8,4) has scale 4 and max(8, 4) integer digits, so the width is 4 + 8 + 1 = 13.
        width = std::min(kMaxDecimalWidth, scale + std::max(w1 - s1, w2 - s2) + 1);
    } else if (f == "MULTIPLY") {
        scale = s1 + s2;
        width = std::min(kMaxDecimalWidth, w1 + w2);
        // A scale past the capped width names a type no engine has: the
        // integer digits the product needs are kept, and the scale gets the
        // digits left over.
        if (scale > width) {
            // Were the cap 38, DECIMAL(38,30) times itself would ask for scale 60. Its 8 + 8 = 16
            // integer digits are kept and the scale becomes min(60, 22) = 22.
            const int64_t integer_digits = std::min(kMaxDecimalWidth, (w1 - s1) + (w2 - s2));
            scale = std::min(s1 + s2, kMaxDecimalWidth - integer_digits);
            width = kMaxDecimalWidth;
        }
    } else if (f == "MODULO") {
        scale = std::max(s1, s2);
        // A remainder is no larger than either operand, so the smaller integer part is enough:
        // DECIMAL(10,2) and DECIMAL(5,3) give min(8, 2) + 3 = 5 digits, 3 of them decimals. The
        // sum cannot exceed the wider operand, hence no cap.
        width = std::min(w1 - s1, w2 - s2) + scale;
    } else {
        // Both divisions keep the shape of the dividend; the divisor has no say.
        scale = s1;
        width = w1;
    }
    return ctx.r(decimal_type(width, scale));
}

MaybeAnswer infer_array_misc(const InferenceContext& ctx) {
    if (ctx.function == "ARRAY_CONCAT_FN") {
        const std::vector<ExprPtr> arrays = ctx.inner_exprs(ctx.param("list_of_exprs"));
        // Calling front() on an empty vector is undefined, so this test has to come first.
        if (arrays.empty())
            ctx.raise_user_exception("ARRAY_CONCAT-NO-ARRAY", "ARRAY_CONCAT() needs at least one array to concatenate");
        return ctx.r(ctx.expr_type(*arrays.front()));
    }
    if (ctx.function == "ARRAY_HISTOGRAM") {
        TypePtr value = ctx.param_type("array")->get_array_inner_type_scalar();
        RowFields fields{RowField::make("value", value), RowField::make("count", scalar_type("BIGINT"))};
        return ctx.r(ArrayType::make(RowType::make(std::move(fields))));
    }
    return std::nullopt;
}

MaybeAnswer infer_to_base(const InferenceContext& ctx) {
    if (ctx.function != "TO_BASE") return std::nullopt;
    require_arguments(ctx, {"expr", "base"});
    ExprPtr base = ctx.param("base");
    if (ctx.language == LanguageEnum::BIGQUERY) {
        const Value value = base->get_value();
        // Integer and double spellings both pass, so 16 and 16.0 are accepted, while the text '16'
        // fails the first test.
        const bool allowed = (value.is_int() || value.is_float()) &&
                             (value == Value(2) || value == Value(8) || value == Value(16) || value == Value(2.0) ||
                              value == Value(8.0) || value == Value(16.0));
        if (!allowed)
            ctx.raise_user_exception("TO_BASE-INVALID-BASE",
                                     "Base must be 2, 8, or 16 for BigQuery, got " + py_str(value));
    }
    return ctx.r(scalar_type("VARCHAR"));
}

}  // namespace velmora::inference
