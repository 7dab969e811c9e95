// AGGREGATE (several features gathered into one row), the aggregate and
// window functions (their parameters checked, their output read off their
// input), and RELATED, which takes the type of what it adds.
#include <cstdlib>

#include "datamodel/functions/function_accessors.hpp"
#include "translator/inference/handlers/handler_support.hpp"
#include "translator/inference/signature_matching.hpp"

namespace velmora::inference {

namespace {

MaybeAnswer infer_aggregate_row(const InferenceContext& ctx) {
    RowFields fields;
    Value types = Value::list();
    for (const ExprPtr& element : ctx.inner_exprs(ctx.param("features"))) {
        const Value value = element->get_value();
        FeaturePtr held = value.is_object() ? std::dynamic_pointer_cast<Feature>(value.as_object()) : nullptr;
        const std::string name = held ? held->name : element->get_value_feature_name();
        TypePtr type = get_feature_type(name, ctx.local_features);
        types.items().push_back(type_value(type));
        fields.push_back(RowField::make(name, type));
    }
    if (fields.size() < 2)
        throw ApplicationException("AGGREGATE-SHOULD-HAVE-AT-LEAST-TWO-FEATURES",
                                   "AGGREGATE() should have at least two features, not one " + py_repr(types) + ".");
    return ctx.r(RowType::make(std::move(fields)));
}

// Every engine takes the count of extreme values as an integer only, and
// refuses a text or a double where the query runs. A written count below 1
// is refused too: DuckDB's MIN and MAX refuse it when the query runs,
// and DataFusion's slice would read a negative one from the array's end.
void require_integer_count(const InferenceContext& ctx, const std::string& base) {
    TypePtr count = ctx.param_type("num_values");
    if (!count || !count->is_xxxint())
        ctx.raise_user_exception("AGGREGATE-NUM-VALUES-NOT-INTEGER",
                                 "When computing " + ctx.feature_name + ", the number of values of " + base +
                                     " must be an integer, not " + olvex(count) + ".",
                                 "num_values");
    ExprPtr written = ctx.param("num_values");
    if (!written->is_literal()) return;
    const Value value = written->get_value();
    if (value.is_int() && value.as_int() < 1)
        ctx.raise_user_exception("AGGREGATE-NUM-VALUES-NOT-POSITIVE",
                                 "When computing " + ctx.feature_name + ", the number of values of " + base +
                                     " must be at least 1, not " + std::to_string(value.as_int()) + ".",
                                 "num_values");
}

// The dispersion, two-variable and percentile statistics take numbers only
// in every engine, which refuses a text, or the bare NULL written as one,
// where the query runs; SUM and AVG are refused alike.
void require_numeric(const InferenceContext& ctx, const char* side) {
    TypePtr type = ctx.param_type(side);
    if (type && type->is_numeric()) return;
    ctx.raise_user_exception("FUNCTION-NOT-NUMERIC",
                             "When computing " + ctx.feature_name + ", aggregate function " + ctx.function +
                                 " only supports numeric types, not expr_type=" + type_repr(type),
                             side);
}

// Every engine reads the percentile as a number between 0 and 1: DuckDB and
// DataFusion refuse a written one outside that range when they plan the
// query, Trino when it runs, and BigQuery's offset past the quantiles fails.
void require_percentile(const InferenceContext& ctx) {
    TypePtr type = ctx.param_type("percentile");
    if (!type || !type->is_numeric())
        ctx.raise_user_exception("AGGREGATE-PERCENTILE-NOT-NUMERIC",
                                 "When computing " + ctx.feature_name +
                                     ", the percentile of APPROX_PERCENTILE must be a number, not " + olvex(type) + ".",
                                 "percentile");
    ExprPtr written = ctx.param("percentile");
    if (!written->is_literal()) return;
    const Value value = written->get_value();
    double number = 0;
    if (value.is_int() || value.is_float()) number = value.as_double();
    else if (value.is_str()) number = std::strtod(value.as_str().c_str(), nullptr);
    else return;
    if (!(number >= 0 && number <= 1))
        ctx.raise_user_exception("AGGREGATE-PERCENTILE-OUT-OF-RANGE",
                                 "When computing " + ctx.feature_name +
                                     ", the percentile of APPROX_PERCENTILE must lie between 0 and 1, not " +
                                     (value.is_str() ? value.as_str() : py_repr(value)) + ".",
                                 "percentile");
}

}  // namespace

MaybeAnswer infer_aggregate_and_window(const InferenceContext& ctx) {
    const std::string& f = ctx.function;
    if (f == "AGGREGATE") return infer_aggregate_row(ctx);
    if (is_aggregate_function(f)) {
        validate_aggregate_params(ctx.feature_name, ctx.raiser(), ctx.local_features);
        std::string base = f;
        for (size_t at = base.find("AGG_"); at != std::string::npos; at = base.find("AGG_", at)) base.erase(at, 4);
        const bool two_sided = one_of(base, {"CORR", "COVAR_POP", "COVAR_SAMP", "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2"});
        // The aggregate syntax counts its arguments; a direct call of the
        // function does not. COUNT alone may go without a value (it counts
        // the rows); the others would be written with a hole in their SQL.
        if (two_sided) require_arguments(ctx, {"expr_y", "expr_x"});
        else if (one_of(base, {"MIN_BY", "MAX_BY"})) require_arguments(ctx, {"expr", "expr_min_max"});
        else if (base != "COUNT") require_arguments(ctx, {"expr"});
        if (two_sided) {
            require_numeric(ctx, "expr_y");
            require_numeric(ctx, "expr_x");
        } else if (one_of(base, {"STDDEV_POP", "STDDEV_SAMP", "VAR_POP", "VAR_SAMP"})) {
            require_numeric(ctx, "expr");
        } else if (base == "APPROX_PERCENTILE") {
            require_numeric(ctx, "expr");
            require_percentile(ctx);
        }
        TypePtr input = ctx.param_type(two_sided ? "expr_y" : "expr");
        TypePtr output = get_function_output_type(ctx.feature_name, f, input, ctx.raiser());
        // With a count, the extreme values come back as an array of that many.
        if (one_of(base, {"MIN", "MAX", "MIN_BY", "MAX_BY"}) && ctx.param("num_values")->is_not_empty()) {
            require_integer_count(ctx, base);
            return ctx.r(ArrayType::make(output));
        }
        return ctx.r(output);
    }
    if (is_window_function(f)) {
        validate_window_params(ctx.feature_name, ctx.raiser(), ctx.local_features);
        ExprPtr expressions = ctx.param("expressions");
        TypePtr input;
        if (expressions->is_array()) {
            const std::vector<ExprPtr> items = ctx.inner_exprs(expressions);
            if (!items.empty()) input = ctx.own_type(*items.front());
        }
        return ctx.r(get_function_output_type(ctx.feature_name, f, input, ctx.raiser()));
    }
    return std::nullopt;
}

MaybeAnswer infer_related(const InferenceContext& ctx) {
    if (ctx.function != "RELATED") return std::nullopt;
    ExprPtr add = ctx.param("add");
    if (add->is_identifier()) return ctx.r(get_feature_type(add->get_value_identifier(), ctx.local_features));
    return ctx.r(ctx.own_type(*add));
}

}  // namespace velmora::inference
