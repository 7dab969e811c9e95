/*
 * Fits a call's parameter types to the declared signatures of its function, checks the keys and
 * filter of aggregate and window calls, and derives the type such a function returns. Matching
 * works on family values: call_param_types collects them in position order, and match_signature
 * returns the text of the entry found or no value, leaving the error to its caller. The other
 * checks take a raising callback and do not come back once they have reported a failure.
 */
#include "translator/inference/signature_matching.hpp"

#include <array>

#include "datamodel/functions/function_accessors.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

namespace {

// Removes the piece wherever it stands, not only at the front. The piece must not be empty: find
// would match it at the same place forever.
std::string remove_all(std::string text, std::string_view piece) {
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
    return text;
}

[[noreturn]] void report(const UnifyRaiseFn& raise_fn, const std::string& code, const std::string& message) {
    raise_fn(code, message);
    // The reporting operation raises; one that returns must not let the
    // caller go on as if the check had passed.
    throw ApplicationException(code, message);
}

// The type of a sum of values of the decimal type `t`: the widest decimal of
// the same scale.
TypePtr sum_of_decimals(const Type& t) {
    const auto* scalar = dynamic_cast<const ScalarType*>(&t);
    // A type without a scale of its own takes the default one. DECIMAL(10,2) keeps scale 2 and
    // only its width grows to kMaxDecimalWidth.
    const int64_t scale =
        scalar && scalar->scale() ? *scalar->scale() : get_decimal_default_width_and_scale().second;
    return decimal_type(kMaxDecimalWidth, scale);
}

// The first key of a grouping or partitioning array whose type is DOUBLE.
void refuse_double_keys(const std::string& feature_name, const std::string& param_name, const std::string& code,
                        const std::string& where, const UnifyRaiseFn& raise_fn, const LocalFeatures& lf) {
    ExprPtr keys = get_feature_param(feature_name, param_name, lf);
    // Only a key list written as an array is examined; an omitted parameter passes here.
    if (!keys->is_array()) return;
    const Value items = keys->get_inner_exprs(&lf);
    for (const Value& item : items.items()) {
        ExprPtr key = require_expr(item, "a key");
        if (key->get_type(&lf)->is_double())
            report(raise_fn, code,
                   "When computing " + feature_name + ", you cannot use feature " + key->get_value_feature_name() +
                       where + " because it is of type DOUBLE.");
    }
}

}  // namespace

// The order is that of the function's declared positions, which matters because match_signature
// drops the names and compares by place.
ParamTypes call_param_types(const InferenceContext& ctx) {
    ParamTypes out;
    for (const std::string& position : get_function_positions(ctx.function))
        out.emplace_back(position, ctx.param_type(position)->get_family_value());
    return out;
}

// The relation is one-way: a VARCHAR argument fits a SQLSOURCE parameter, but a SQLSOURCE argument
// does not fit a VARCHAR one.
bool equivalent_types(std::string_view call_type, std::string_view signature_type) {
    return (call_type == "VARCHAR" && signature_type == "SQLSOURCE") || call_type == signature_type;
}

bool is_wildcard(std::string_view signature_type) { return signature_type == "_GUESS_" || signature_type == "GUESS"; }

// Function F with parameters A and B and result C reads F.A.B.C, and F.C when it takes none; the
// result is always the last part.
Signature signature_text(std::string_view function, const ::velmora::Signature& signature) {
    std::string text(function);
    for (DataTypeEnum p : signature.params) text += "." + enum_name(p);
    text += "." + enum_name(signature.result);
    return to_upper(text);
}

std::optional<Signature> match_signature(std::string_view function, const std::vector<Value>& param_types,
                                         const SignatureTable& signatures) {
    // A family the enumeration names is compared as its member; any other
    // text equals no declared family and fits wildcards alone.
    std::vector<std::optional<DataTypeEnum>> families;
    families.reserve(param_types.size());
    for (const Value& v : param_types) families.push_back(enum_from_value<DataTypeEnum>(v));
    std::optional<size_t> place = signatures.first_match(families);
    if (!place) return std::nullopt;
    return signature_text(function, signatures.entries()[*place]);
}

std::optional<Signature> match_signature(std::string_view function, const ParamTypes& param_types,
                                         const SignatureTable& signatures) {
    std::vector<Value> values;
    values.reserve(param_types.size());
    for (const auto& [name, family] : param_types) values.push_back(family);
    return match_signature(function, values, signatures);
}

std::string aggregate_function_from_window_function(std::string_view function) {
    return remove_all(std::string(function), "WF_");
}

void validate_aggregate_params(const std::string& feature_name, const UnifyRaiseFn& raise_fn,
                               const LocalFeatures& lf) {
    // The filter is checked before the keys, so a call wrong in both reports the filter. Emptiness
    // is tested first, so an omitted filter is never asked for its type.
    ExprPtr where = get_feature_param(feature_name, "where", lf);
    if (where->is_not_empty() && !where->get_type(&lf)->is_boolean())
        report(raise_fn, "AGGREGATE-WHERE-NOT-BOOLEAN",
               "When computing " + feature_name + ", the WHERE clause must be a boolean expression.");
    refuse_double_keys(feature_name, "group_by", "AGGREGATE-GROUP-BY-DOUBLE", " as aggregation key", raise_fn, lf);
}

void validate_window_params(const std::string& feature_name, const UnifyRaiseFn& raise_fn, const LocalFeatures& lf) {
    refuse_double_keys(feature_name, "partition_by", "WINDOW-PARTITION-BY-DOUBLE", " in PARTITION BY", raise_fn, lf);
}

// Works in two steps: the name without its prefixes is tried first, then the full name for
// functions that exist only as window functions. A null expr_type is allowed on entry, and each
// branch decides whether it can do without one.
TypePtr get_function_output_type(const std::string& feature_name, const std::string& function,
                                 const TypePtr& expr_type, const UnifyRaiseFn& raise_fn) {
    const std::string kind = function.starts_with("WF_")    ? "window function"
                             : function.starts_with("AGG_") ? "aggregate function"
                                                            : "function";
    // AGG_SUM, WF_SUM and SUM all become SUM. ARRAY_AGG survives because its AGG has no underscore
    // after it.
    const std::string base = remove_all(remove_all(function, "AGG_"), "WF_");
    const std::string printed = type_repr(expr_type);
    TypePtr out;
    bool decided = true;
    if (base == "ARRAY_AGG") {
        out = ArrayType::make(expr_type ? expr_type : unknown_type());
    } else if (base == "SUM" || base == "AVG") {
        // The null test must precede the type test. Past this check AVG gives DOUBLE even for
        // decimals, while SUM keeps a type that is not decimal, so a BIGINT sum stays BIGINT.
        if (!expr_type || !expr_type->is_numeric())
            report(raise_fn, "FUNCTION-NOT-NUMERIC",
                   "When computing " + feature_name + ", " + kind + " " + function +
                       " only supports numeric types, not expr_type=" + printed);
        // A sum of decimals takes every digit a decimal holds, as the target
        // engines sum them: cast back to the input's width, a sum past it
        // would fail at run time.
        if (base != "SUM") out = scalar_type("DOUBLE");
        else if (expr_type->is_decimal()) out = sum_of_decimals(*expr_type);
        else out = expr_type;
    } else if (one_of(base, {"MIN", "MAX", "MIN_BY", "MAX_BY", "ANY_VALUE", "APPROX_PERCENTILE"})) {
        // A null expr_type leaves out null here, and the check at the end then reports it.
        out = expr_type;
    } else if (one_of(base, {"COUNT", "COUNT_IF", "COUNT_DISTINCT", "APPROX_DISTINCT"})) {
        out = scalar_type("BIGINT");
    } else if (one_of(base, {"BOOL_AND", "BOOL_OR"})) {
        out = scalar_type("BOOLEAN");
    } else if (one_of(base, {"STDDEV_POP", "STDDEV_SAMP", "VAR_POP", "VAR_SAMP", "CORR", "COVAR_POP", "COVAR_SAMP",
                             "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2"})) {
        out = scalar_type("DOUBLE");
    } else {
        decided = false;
    }
    if (!decided) {
        // Compared by full name, so a bare RANK is not accepted where WF_RANK is.
        if (one_of(function, {"WF_RANK", "WF_RANK_DENSE", "WF_ROW_NUMBER", "WF_NTILE"})) {
            out = scalar_type("BIGINT");
        } else if (one_of(function, {"WF_PERCENT_RANK", "WF_CUME_DIST"})) {
            out = scalar_type("DOUBLE");
        } else if (one_of(function, {"WF_LEAD", "WF_LAG", "WF_FIRST_VALUE", "WF_LAST_VALUE", "WF_NTH_VALUE"})) {
            if (!expr_type)
                report(raise_fn, "WINDOW-EXPRESSIONS-REQUIRED",
                       "Window function " + function + " requires a non-empty expressions parameter.");
            out = expr_type;
        }
    }
    // Reached with out still null in two cases: a name that no branch knows, or a MIN-like
    // function called without an expression type.
    if (!out)
        report(raise_fn, "FUNCTION-NOT-IMPLEMENTED",
               "When computing " + feature_name + ", " + kind + " " + function +
                   " not implemented for expr_type=" + printed);
    return out;
}

}  // namespace velmora::inference
