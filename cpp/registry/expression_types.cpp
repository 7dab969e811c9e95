/*
 * Types an expression by walking it: an identifier takes the type of the held feature it names, an
 * array a type built from its elements, and other expressions report their own. The walk
 * alternates between expr_type and array_element_type, with a depth that starts at 0 in
 * get_expr_type and grows by one per array level. Elements are first compared by the kind text of
 * shallow_normalize, and only elements of one kind are widened together. The shape helpers further
 * down look through an identifier to the function of its feature instead.
 */
#include "registry/expression_types.hpp"

#include <optional>
#include <set>
#include <vector>

#include "datamodel/type_unification.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// Arrays nest one type level per element level, so an expression nested
// deeper than a type may be has no type; refused before the walk gets deep.
void check_nesting(int depth) {
    // The outermost expression has depth 0, so if the limit were 3, depths 0, 1 and 2 would pass
    // and depth 3 would throw.
    if (depth >= kMaxTypeNesting)
        throw ApplicationException("TYPE-NESTED-TOO-DEEPLY",
                                   "Type nested too deeply: more than " + std::to_string(kMaxTypeNesting) + " levels");
}

TypePtr array_element_type(const Expr& expr, const LocalFeatures& local_features, int depth);

TypePtr expr_type(const Expr& expr, const LocalFeatures& local_features, int depth) {
    check_nesting(depth);
    TypePtr output;
    if (auto* identifier = dynamic_cast<const IdentifierExpr*>(&expr)) {
        // Every parameter of every feature is typed here, most of them
        // identifiers of held features: one lookup finds the feature.
        const std::string& name = identifier->name();
        // A name that is not held ends here as UNKNOWN; going on to get_feature would search the
        // registry and throw when nothing is found.
        const Value* held = local_features.features()->get_text(name);
        if (!held) return std::make_shared<UnknownType>();
        // With the held feature passed in, get_feature only checks the name. Were feature_of_value
        // to give null, the ordinary lookup would run instead.
        output = get_feature(name, feature_of_value(*held), local_features)->feature_type;
    } else if (expr.is_array()) {
        output = array_element_type(expr, local_features, depth);
    } else {
        output = expr.get_type(&local_features);
    }
    // A feature may have no type, so null can arrive from the identifier branch. Stopping it here
    // lets array_element_type dereference each element type without a test.
    if (!output) throw ApplicationException("OUTPUT-TYPE-NOT-TYPE", "output_type=None is not a Type.");
    return output;
}

// Gives the type of the whole array, not of one element. Kinds XXXINT, EMPTY, XXXINT leave one
// distinct kind, so elements 0 and 2 are widened into the element type; XXXINT beside DECIMAL
// leaves two, and the result is an array of UNKNOWN.
TypePtr array_element_type(const Expr& expr, const LocalFeatures& local_features, int depth) {
    std::vector<TypePtr> inner_types;
    Value elements = expr.get_inner_exprs(&local_features);
    for (const Value& element : elements.items())
        inner_types.push_back(expr_type(*require_expr(element, "an array element"), local_features, depth + 1));
    std::vector<std::string> kinds;
    std::set<std::string> distinct;
    // kinds stays parallel to inner_types, because the widening loop below uses one index for
    // both.
    for (const auto& t : inner_types) {
        kinds.push_back(shallow_normalize(*t));
        if (kinds.back() != "EMPTY") distinct.insert(kinds.back());
    }
    if (distinct.empty()) return std::make_shared<EmptyType>();
    if (distinct.size() > 1) return ArrayType::make(std::make_shared<UnknownType>());
    TypePtr representative;
    for (size_t i = 0; i < inner_types.size(); ++i) {
        if (kinds[i] == "EMPTY") continue;
        // Exactly one kind is left at this point, so at least one element gets past the EMPTY test
        // and representative is set when the loop ends.
        representative = representative ? widen_type(representative, inner_types[i]) : inner_types[i];
    }
    return ArrayType::make(representative);
}

}  // namespace

// Unlike the identifier branch of expr_type, this also searches the registry, and it throws for an
// unknown name instead of answering UNKNOWN.
TypePtr get_feature_type(std::string_view feature_name, const LocalFeatures& local_features) {
    FeaturePtr feature = get_feature(feature_name, local_features);
    return feature->feature_type;
}

TypePtr get_expr_type(const Expr& expr, const LocalFeatures& local_features) { return expr_type(expr, local_features, 0); }

std::string shallow_normalize(const Type& t) {
    if (t.is_decimal()) return "DECIMAL";
    if (t.is_xxxint()) return "XXXINT";
    return t.serialize(LanguageEnum::OLVEX, true, 0);
}

Value get_inner_exprs_universal(const Value& value, const LocalFeatures* local_features) {
    // Filled only when no container is passed. It is declared at function level so that the
    // reference lf stays valid until the return.
    std::optional<LocalFeatures> none_held;
    const LocalFeatures& lf = local_features ? *local_features : none_held.emplace();
    ExprPtr expr = expr_of_value(value);
    if (!expr) throw ApplicationException("ITEM-NOT-EXPR", "expr=" + py_repr(value) + " is not an Expr.");
    if (expr->is_identifier()) {
        FeaturePtr feature = get_feature(expr->get_value_identifier(), lf);
        if (feature->function == "ARRAY_CONSTRUCTOR")
            return get_feature_param(feature->name, "expressions", lf)->get_inner_exprs(&lf);
        throw ApplicationException("GET-INNER-EXPRS-IDENTIFIER-FUNCTION",
                                   "get_inner_exprs: expr=" + expr->repr() +
                                       " is an identifier of a function feature.function=" +
                                       py_repr_string(feature->function));
    }
    if (expr->is_array()) return expr->get_inner_exprs(&lf);
    if (expr->is_empty()) return Value::list();
    // The type is asked for only after the array and empty tests have failed. An empty list from
    // here means that the elements are not known, not that there are none.
    if (expr->get_type(&lf)->is_unknown()) return Value::list();
    throw ApplicationException("GET-INNER-EXPRS-NOT-ARRAY-OR-IDENTIFIER",
                               "get_inner_exprs: expr=" + expr->repr() + " is not an array nor an identifier.");
}

bool is_empty_expr_universal(const Expr& expr, const LocalFeatures& local_features) {
    if (expr.is_empty()) return true;
    // An identifier that names nothing makes get_feature_function throw; it does not count as
    // non-empty.
    if (expr.is_identifier()) return get_feature_function(expr.get_value_identifier(), local_features) == "EMPTY";
    return false;
}

bool expr_has_array_shape_or_empty(const Value& value, const LocalFeatures& local_features) {
    ExprPtr expr = expr_of_value(value);
    if (!expr) throw ApplicationException("ITEM-NOT-EXPR", "expr=" + py_repr(value) + " is not an Expr.");
    if (expr->is_empty()) return true;
    if (expr->is_identifier())
        return get_feature(expr->get_value_identifier(), local_features)->function == "ARRAY_CONSTRUCTOR";
    return expr->is_array();
}

}  // namespace velmora
