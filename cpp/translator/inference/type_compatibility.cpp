/*
 * Works out the types under which mixed integer and DECIMAL operands can meet. The expression
 * variants read each type through the container and hand it to the type-only variants, which hold
 * the rules. Those fall back on the digit table for each promotion, and inputs are never changed:
 * the answer is a new pair or triple in argument order.
 */
#include "translator/inference/type_compatibility.hpp"

#include "datamodel/type_unification.hpp"
#include "shared/exceptions.hpp"

namespace velmora::inference {

std::pair<int64_t, int64_t> get_decimal_params_from_xxxint_type(const Type& type) {
    if (type.is_tinyint()) return {3, 0};
    if (type.is_smallint()) return {5, 0};
    if (type.is_int()) return {10, 0};
    // Twenty digits: the widest BIGINT magnitude has nineteen, and one more
    // keeps sums of two of them in range.
    if (type.is_bigint()) return {20, 0};
    // Only a direct call with another type ends here, since promote_xxxint_to_decimal asks
    // is_xxxint first and passes such types through.
    throw ApplicationException("TYPE-NOT-XXXINT", "Type expr_type=" + type.repr() + " is not a xxxint");
}

TypePtr promote_xxxint_to_decimal(const TypePtr& type) {
    if (!type->is_xxxint()) return type;
    auto [width, scale] = get_decimal_params_from_xxxint_type(*type);
    return decimal_type(width, scale);
}

std::pair<TypePtr, TypePtr> make_xxxint_compatible(const TypePtr& t1, const TypePtr& t2) {
    if (t1->is_xxxint() && t2->is_xxxint()) {
        TypePtr wider = get_xxxint_type_from_xxxint_types(t1, t2);
        return {wider, wider};
    }
    // SMALLINT beside DECIMAL(12,2) gives DECIMAL(5,0) and the DECIMAL as it was. An integer
    // beside a type that is neither falls through to the last return unchanged.
    if (t1->is_xxxint() && t2->is_decimal()) return {promote_xxxint_to_decimal(t1), t2};
    if (t2->is_xxxint() && t1->is_decimal()) return {t1, promote_xxxint_to_decimal(t2)};
    return {t1, t2};
}

std::array<TypePtr, 3> make_xxxint_compatible_3(const TypePtr& value, const TypePtr& lower, const TypePtr& upper) {
    // Without a DECIMAL even INT and BIGINT stay different here. With one, INT, BIGINT and
    // DECIMAL(12,2) become DECIMAL(10,0), DECIMAL(20,0) and DECIMAL(12,2).
    if (!value->is_decimal() && !lower->is_decimal() && !upper->is_decimal()) return {value, lower, upper};
    return {promote_xxxint_to_decimal(value), promote_xxxint_to_decimal(lower), promote_xxxint_to_decimal(upper)};
}

std::pair<TypePtr, TypePtr> make_xxxint_compatible_with_xxxint_or_decimal(const Expr& expr1, const Expr& expr2,
                                                                          const LocalFeatures& local_features) {
    TypePtr t1 = expr1.get_type(&local_features);
    TypePtr t2 = expr2.get_type(&local_features);
    return make_xxxint_compatible(t1, t2);
}

std::array<TypePtr, 3> make_xxxint_compatible_with_xxxint_or_decimal_3(const Expr& expr, const Expr& lower,
                                                                       const Expr& upper,
                                                                       const LocalFeatures& local_features) {
    TypePtr v = expr.get_type(&local_features);
    TypePtr l = lower.get_type(&local_features);
    TypePtr u = upper.get_type(&local_features);
    return make_xxxint_compatible_3(v, l, u);
}

}  // namespace velmora::inference
