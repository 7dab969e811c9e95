/*
 * Decides whether a list of types agrees once integer width and decimal parameters are set aside,
 * then folds the list into one type. unify_types turns each type into a text key, reports a
 * mismatch through the caller's callback, and widens from left to right. Both the keys and the
 * widening recurse into rows, while an array is compared by its full text and is not widened
 * inside.
 */
#include "datamodel/type_unification.hpp"

#include <algorithm>
#include <array>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// Narrowest first, because the position is the rank: INT has 2 and BIGINT 3, so BIGINT wins.
// Reordering this array changes which type is kept.
constexpr std::array<DataTypeEnum, 4> kIntegerOrder{DataTypeEnum::TINYINT, DataTypeEnum::SMALLINT,
                                                    DataTypeEnum::INT, DataTypeEnum::BIGINT};

// Meant for integer types only: another family would get rank 4, above BIGINT, and a scalar
// without a family makes get_family throw. The caller therefore tests is_xxxint first.
size_t integer_rank(const Type& t) {
    auto f = t.get_family();
    return static_cast<size_t>(std::find(kIntegerOrder.begin(), kIntegerOrder.end(), f) - kIntegerOrder.begin());
}

}  // namespace

TypePtr get_xxxint_type_from_xxxint_types(const TypePtr& expr1_type, const TypePtr& expr2_type) {
    // The null tests come first because the later operands dereference both pointers.
    if (!expr1_type || !expr2_type || !expr1_type->is_xxxint() || !expr2_type->is_xxxint()) {
        auto printed = [](const TypePtr& t) { return t ? t->repr() : std::string("None"); };
        throw ApplicationException("TYPE-NOT-XXXINT", "Type expr1_type=" + printed(expr1_type) +
                                                          " or expr2_type=" + printed(expr2_type) + " is not a xxxint");
    }
    return integer_rank(*expr2_type) > integer_rank(*expr1_type) ? expr2_type : expr1_type;
}

// ROW(a INT, B DECIMAL(10,2)) gives the key ROW<a XXXINT, B DECIMAL>. Field names and their order
// count, so rows that are equal under Type's own comparison, which ignores case, can still have
// different keys.
std::string normalize_type_for_comparison(const Type& t) {
    if (t.is_decimal()) return "DECIMAL";
    if (t.is_xxxint()) return "XXXINT";
    if (t.is_row()) {
        std::string key = "ROW<";
        bool first = true;
        for (const auto& field : t.get_row_inner_type()) {
            if (!first) key += ", ";
            first = false;
            key += field->name() + " " + normalize_type_for_comparison(*field->field_type());
        }
        return key + ">";
    }
    return t.serialize(LanguageEnum::OLVEX);
}

TypePtr widen_type(const TypePtr& a, const TypePtr& b) {
    if (a->is_decimal() && b->is_decimal()) {
        // Each maximum on its own: DECIMAL(10,2) and DECIMAL(5,4) give DECIMAL(10,4).
        const auto& x = static_cast<const ScalarType&>(*a);
        // Dereferencing width and scale relies on the ScalarType constructor, which fills both in
        // for each DECIMAL.
        const auto& y = static_cast<const ScalarType&>(*b);
        return decimal_type(std::max(*x.width(), *y.width()), std::max(*x.scale(), *y.scale()));
    }
    if (a->is_xxxint() && b->is_xxxint()) return get_xxxint_type_from_xxxint_types(a, b);
    if (a->is_row() && b->is_row()) {
        const auto& fa = a->get_row_inner_type();
        const auto& fb = b->get_row_inner_type();
        RowFields fields;
        // Fields pair up by position and take their names from the first row. Equal keys imply
        // equal field counts; the minimum matters when rows of different length get here, and then
        // the extra fields are dropped.
        for (size_t i = 0; i < std::min(fa.size(), fb.size()); ++i)
            fields.push_back(RowField::make(fa[i]->name(), widen_type(fa[i]->field_type(), fb[i]->field_type())));
        return RowType::make(std::move(fields));
    }
    // Reached for types with nothing to widen, and for two different kinds when the callback
    // returned instead of throwing.
    return a;
}

TypePtr unify_types(const std::vector<TypePtr>& types, const std::string& error_code,
                    const std::string& error_message, const UnifyRaiseFn& raise_fn) {
    if (types.empty())
        throw ApplicationException("UNIFY-TYPES-EMPTY", "unify_types needs at least one type");
    std::vector<std::string> keys;
    keys.reserve(types.size());
    for (const auto& t : types) {
        if (!t) throw TypeError("unify_types needs Type objects, not None");
        keys.push_back(normalize_type_for_comparison(*t));
    }
    // Comparing each key with the first is enough, since equality is transitive. A single type
    // passes at once.
    if (std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return k != keys.front(); })) {
        Value texts = Value::list();
        // The message shows the full type texts, not the keys, so the reader sees the actual
        // widths and parameters.
        for (const auto& t : types) texts.items().push_back(Value(t->serialize(LanguageEnum::OLVEX)));
        raise_fn(error_code, error_message + ": " + py_repr(texts));
    }
    TypePtr result = types.front();
    // TINYINT, BIGINT, INT goes to BIGINT at the first step and stays there at the second. A list
    // of one returns its own pointer.
    for (size_t i = 1; i < types.size(); ++i) result = widen_type(result, types[i]);
    return result;
}

}  // namespace velmora
