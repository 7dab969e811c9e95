#include "translator/inference/pre_validation.hpp"

#include <algorithm>

#include "datamodel/functions/function_accessors.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/number_text.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "translator/functions/date_units.hpp"
#include "translator/inference/inference_tables.hpp"
#include "translator/inference/signature_matching.hpp"
#include "translator/inference/type_error_messages.hpp"
#include "translator/inference/window_validation.hpp"

namespace velmora::inference {

namespace {

std::string dialect_text(const std::optional<LanguageEnum>& language) {
    return language ? "LanguageEnum." + enum_name(*language) : std::string("None");
}

// Whether the type carries an entity, without copying it.
bool has_entity(const Type& type) {
    return type.kind() == TypeKind::Scalar && static_cast<const ScalarType&>(type).entity().has_value();
}

// The unit of a date entry is written into the SQL as a keyword or a quoted
// string: only a text literal naming a unit the dialect's template knows
// passes, never a column or an expression.
void validate_date_unit(const InferenceContext& ctx) {
    const ExprPtr unit = ctx.param("unit");
    const Value value = unit->is_literal() ? unit->get_value() : Value();
    if (!value.is_str())
        ctx.raise_user_exception("DATE-UNIT-NOT-LITERAL",
                                 ctx.function + "() unit must be a text literal such as 'day'", "unit");
    const std::string& text = value.as_str();
    std::vector<LanguageEnum> dialects{LanguageEnum::DUCKDB, LanguageEnum::TRINO, LanguageEnum::BIGQUERY,
                                       LanguageEnum::DATAFUSION};
    if (ctx.language && !catalogue::date_units(ctx.function, *ctx.language).empty()) dialects = {*ctx.language};
    for (LanguageEnum dialect : dialects)
        if (catalogue::written_date_unit(ctx.function, dialect, text)) return;
    std::string known;
    for (const catalogue::DateUnit& each : catalogue::date_units(ctx.function, dialects.front()))
        known += (known.empty() ? "" : ", ") + std::string(each.name);
    ctx.raise_user_exception("DATE-UNIT-NOT-SUPPORTED",
                             ctx.function + "() unit " + py_repr(value) + " is not supported for " +
                                 dialect_text(ctx.language) + "; the units are " + known,
                             "unit");
}

// DuckDB reads a constant format only, and Trino's templates rewrite the
// format's strftime codes as its own, which they can do to a literal only.
void validate_date_format(const InferenceContext& ctx) {
    if (ctx.language != LanguageEnum::DUCKDB && ctx.language != LanguageEnum::TRINO &&
        ctx.language != LanguageEnum::QUERYPLAN)
        return;
    const ExprPtr format = ctx.param("format");
    if (format->is_literal() && format->get_value().is_str()) return;
    ctx.raise_user_exception("DATE-FORMAT-NOT-LITERAL",
                             ctx.function + "() format must be a text literal for " + dialect_text(ctx.language),
                             "format");
}

}  // namespace

void validate_evaluation_modes(const InferenceContext& ctx, const FunctionConfig& config) {
    // Read in place: every feature passes here, most with no modes at all.
    const std::vector<EvaluationModeEnum>& modes = config.evaluation_mode;
    if (modes.empty()) return;
    const std::vector<std::string>& positions = config.positions;
    for (size_t i = 0; i < modes.size() && i < positions.size(); ++i) {
        const std::string& name = positions[i];
        ExprPtr expr = ctx.param(name);
        if (modes[i] == EvaluationModeEnum::DYNAMIC_ARRAY) {
            if (!expr_has_array_shape_or_empty(Value(expr), ctx.local_features))
                ctx.raise_user_exception("EVALUATION-MODE-NOT-DYNAMIC-ARRAY",
                                         ctx.function + "() parameter '" + name + "' must be shaped as a static array.");
        } else if (modes[i] == EvaluationModeEnum::LITERAL) {
            if (!expr->is_empty() && !expr->is_literal())
                ctx.raise_user_exception("EVALUATION-MODE-NOT-LITERAL", ctx.function + "() parameter '" + name +
                                                                            "' must be a literal, not " +
                                                                            py_str(expr->get_value()));
        }
    }
}

void validate_variadic_param_types(const InferenceContext& ctx) {
    const std::string_view param_name = variadic_param_name(ctx.function);
    if (param_name.empty()) return;
    ExprPtr array = ctx.param(param_name);
    if (array->is_identifier()) {
        const std::string called = get_feature_function(array->get_value_identifier(), ctx.local_features);
        if (called == "CAST" || called == "CAST_PG" || called == "TRY_CAST" || called == "UNSAFE_CAST") return;
    }
    std::vector<std::string> texts;
    for (const ExprPtr& element : ctx.inner_exprs(array)) texts.push_back(olvex(ctx.expr_type(*element)));
    std::vector<std::string> distinct = texts;
    std::sort(distinct.begin(), distinct.end());
    if (std::unique(distinct.begin(), distinct.end()) - distinct.begin() < 2) return;

    std::string received, expected;
    const Value* style = ctx.feature->stylistic_details ? ctx.feature->stylistic_details->get(Value("concat_style"))
                                                        : nullptr;
    if (style && *style == Value("INFIX")) {
        received = texts[0] + " || " + texts[1];
        expected = "VARCHAR || VARCHAR";
    } else {
        std::string shown = ctx.function.ends_with("_FN") ? ctx.function.substr(0, ctx.function.size() - 3)
                                                          : ctx.function;
        received = shown + "(";
        for (size_t i = 0; i < texts.size(); ++i) received += (i ? ", " : "") + texts[i];
        received += ")";
        const std::string_view wanted = variadic_expected_types(ctx.function);
        expected = wanted.empty() ? shown + "(T, T...) where all parameters have the same type"
                                  : shown + "(" + std::string(wanted) + ")";
    }
    ctx.raise_user_exception("OPERATOR-SIGNATURE-UNKNOWN",
                             "Unexpected parameter types in " + received + " when defining " +
                                 display_feature_name(ctx.feature_name, ctx.local_features) + ". Expected: " +
                                 expected + ".");
}

void validate_annotations(const InferenceContext& ctx, const FunctionConfig& config) {
    if (is_annotation_exempt(ctx.function)) return;
    if (config.is_aggregate() || config.is_window()) return;
    for (const auto& [key, value] : ctx.feature->params->items()) {
        // The engine's own context reads the parameters walked here.
        const ExprPtr expr = ctx.made_by_host() ? nullptr : expr_of_value(value);
        TypePtr type = expr ? get_expr_type(*expr, ctx.local_features) : ctx.param_type(key.as_str());
        if (has_entity(*type) && !is_annotation_passthrough(ctx.function))
            ctx.raise_user_exception("ANNOTATIONS-NOT-SUPPORTED", "When using " + ctx.function + "() for feature " +
                                                                      ctx.feature_name +
                                                                      ", annotations are not supported");
    }
}

void validate_function_availability(const InferenceContext& ctx) {
    if (ctx.function != "CURRENT_TIMESTAMP" && ctx.function != "RANDOM" && ctx.function != "SHUFFLE") return;
    if (current_request_switches().nondeterministic_functions_allowed) return;
    ctx.raise_user_exception("FUNCTION-NOT-SUPPORTED",
                             ctx.function +
                                 "() is supported only for constants evaluation. Wrap your function with @echo() or "
                                 "@literal().");
}

void validate_language_params(const InferenceContext& ctx) {
    if (catalogue::takes_date_unit(ctx.function)) validate_date_unit(ctx);
    if (ctx.function == "DATE_FORMAT" || ctx.function == "DATE_PARSE") validate_date_format(ctx);
    const bool trino = ctx.language == LanguageEnum::TRINO;
    if (ctx.function == "STRPOS" && !trino && ctx.param("instance")->is_not_empty())
        ctx.raise_user_exception("STRPOS-INSTANCE-NOT-SUPPORTED",
                                 ctx.function + "() instance parameter is not supported for " +
                                     dialect_text(ctx.language));
    // DataFusion writes each position of ELEMENTS_AT_POS on its own: it has
    // no lambda to map positions computed at run time.
    if (ctx.function == "ELEMENTS_AT_POS" && ctx.language == LanguageEnum::DATAFUSION &&
        !expr_has_array_shape_or_empty(Value(ctx.param("positions")), ctx.local_features))
        ctx.raise_user_exception("ELEMENTS-AT-POS-POSITIONS-NOT-SUPPORTED",
                                 ctx.function + "() takes positions written in place (list[1, 3]) on " +
                                     dialect_text(ctx.language) + ", not positions computed by a feature",
                                 "positions");
    if (ctx.function == "SPLIT" && !trino && ctx.param("limit")->is_not_empty())
        ctx.raise_user_exception("SPLIT-LIMIT-NOT-SUPPORTED", ctx.function +
                                                                  "() limit parameter is not supported for " +
                                                                  dialect_text(ctx.language));
    // BigQuery lists the whole matches only (group 0): it has no way to
    // list one group of a pattern that holds several.
    if (ctx.function == "REGEX_EXTRACT_ALL" && ctx.language == LanguageEnum::BIGQUERY) {
        ExprPtr group = ctx.param("group_num");
        if (group->is_not_empty() && !(group->is_literal() && group->get_value() == Value(int64_t{0})))
            ctx.raise_user_exception("REGEX-EXTRACT-ALL-GROUP-NOT-SUPPORTED",
                                     ctx.function + "() group_num parameter other than 0 is not supported for " +
                                         dialect_text(ctx.language));
    }
}

void dynamic_pre_validation(const InferenceContext& ctx, const FunctionConfig& config) {
    if (config.inference_mode != InferenceModeEnum::DYNAMIC || config.signatures.empty()) return;
    const ParamTypes param_types = call_param_types(ctx);
    if (match_signature(ctx.function, param_types, config.signatures)) return;
    raise_signature_unknown(ctx, param_types, config.signatures);
}

void validate_integer_literals(const InferenceContext& ctx) {
    // The number of a $n parameter is no value the SQL holds.
    if (!ctx.feature || !ctx.feature->params || ctx.function == "INPUT_PARAMETER") return;
    // Arrays written inline nest as deep as the text does: their elements
    // wait on a stack of their own, each under the parameter that holds it.
    // The parameters are met last first, each one's elements before the
    // parameter before it, so that of two numbers too large the same one is
    // shown whatever holds them. Most features hold no array: the stack then
    // stays empty, and the parameters, held by the feature, are borrowed.
    std::vector<std::pair<ExprPtr, const std::string*>> pending;
    auto visit = [&](const Expr& expr, const std::string& name) {
        if (expr.is_literal()) {
            if (const std::optional<std::string> digits = wide_integer_digits(expr.value()))
                ctx.raise_user_exception("INTEGER-TOO-LARGE",
                                         "The integer " + *digits +
                                             " is too large for BIGINT, which holds -9223372036854775808 to "
                                             "9223372036854775807; a wider number is written as a decimal",
                                         name);
        } else if (expr.is_array()) {
            const Value items = expr.get_inner_exprs(&ctx.local_features);
            if (!items.is_sequence()) return;
            for (const Value& item : items.items())
                if (ExprPtr inner = expr_of_value(item)) pending.emplace_back(std::move(inner), &name);
        }
    };
    const Dict::Items& params = ctx.feature->params->items();
    for (auto at = params.rbegin(); at != params.rend(); ++at) {
        const Expr* expr = expr_in_value(at->second);
        if (!expr || !at->first.is_str()) continue;
        visit(*expr, at->first.as_str());
        while (!pending.empty()) {
            const auto [inner, name] = std::move(pending.back());
            pending.pop_back();
            visit(*inner, *name);
        }
    }
}

void pre_validate_call(const InferenceContext& ctx) {
    // The checks read only types and parameters, so the configuration found
    // here stays the one in force for all of them; an unknown function is
    // refused before any check runs.
    const ConstFunctionConfigPtr config = require_function_config(ctx.function);
    validate_evaluation_modes(ctx, *config);
    validate_integer_literals(ctx);
    validate_variadic_param_types(ctx);
    validate_annotations(ctx, *config);
    validate_function_availability(ctx);
    validate_language_params(ctx);
    if (config->is_window()) validate_window_call(ctx);
    dynamic_pre_validation(ctx, *config);
}

}  // namespace velmora::inference
