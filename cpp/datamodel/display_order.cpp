/*
 * Ranks function categories for display, with one hand-ordered table as the source of every
 * position. Three lookup dicts are derived from it on first use, for categories, for subcategories
 * within their category and for whole members, and then kept for the life of the process. The
 * typed functions read these dicts and give a fallback rank to what they do not find. The
 * overloads taking a Value check and convert host enum members, then call the typed ones.
 */
#include "datamodel/display_order.hpp"

#include "datamodel/doc_record.hpp"
#include "shared/function_category.hpp"

namespace velmora {

// The order of the entries is the data: moving a line changes the ranks that the dicts below
// derive. Those are built once, so the table has to stay constant after first use.
const std::vector<FunctionCategoryEnum>& display_order_table() {
    using F = FunctionCategoryEnum;
    static const std::vector<FunctionCategoryEnum> table{
        F::CORE__SEMANTICS,
        F::CORE__BIND,
        F::CORE__STRUCTURAL,
        F::CORE__TYPES,
        F::CORE__FUNCTIONS,
        F::SOURCE__CONNECTION,
        F::SOURCE__MAPPING,
        F::CONDITIONAL,
        F::LOGICAL,
        F::COMPARISON__EQUALITY,
        F::COMPARISON__ORDERING,
        F::COMPARISON__PATTERN_MATCHING,
        F::MATH__ARITHMETIC,
        F::MATH__ROUNDING,
        F::MATH__SIGN_AND_ABSOLUTE,
        F::MATH__EXPONENTIAL,
        F::MATH__TRIGONOMETRIC,
        F::MATH__HYPERBOLIC,
        F::MATH__ANGLE_CONVERSION,
        F::MATH__BASE_CONVERSION,
        F::MATH__CONSTANT,
        F::MATH__VALIDATION_MATH,
        F::MATH__BUCKETING,
        F::BITWISE,
        F::STRING__CASE_CONVERSION,
        F::STRING__PADDING_AND_TRIMMING,
        F::STRING__SEARCH_STRING,
        F::STRING__EXTRACTION_STRING,
        F::STRING__TRANSFORMATION_STRING,
        F::STRING__CONCATENATION,
        F::STRING__CHARACTER,
        F::STRING__DISTANCE,
        F::STRING__PHONETIC,
        F::STRING__VALIDATION_STRING,
        F::DATE_AND_TIME__ARITHMETIC_DATE,
        F::DATE_AND_TIME__EXTRACTION_DATE,
        F::DATE_AND_TIME__FORMATTING_DATE,
        F::DATE_AND_TIME__PARSING_DATE,
        F::DATE_AND_TIME__CONVERSION_DATE,
        F::DATE_AND_TIME__DURATION,
        F::JSON,
        F::ARRAY__ELEMENT_ACCESS,
        F::ARRAY__SEARCH_AND_LOOKUP,
        F::ARRAY__FILTERING_AND_TRANSFORMATION,
        F::ARRAY__SET_OPERATIONS,
        F::ARRAY__AGGREGATION_AND_STATISTICS,
        F::ARRAY__BOOLEAN_OPERATIONS,
        F::ARRAY__ARRAY_COMBINATION,
        F::ARRAY__ARRAY_GENERATION,
        F::ARRAY__STRING_CONVERSION,
        F::ARRAY__VECTOR_OPERATIONS,
        F::ROW,
        F::ARRAY_OF_ROWS,
        F::ARRAY_OF_ROWS__INDEXING,
        F::GROUP_BY__NUMERIC,
        F::GROUP_BY__COUNTING,
        F::GROUP_BY__BOOLEAN,
        F::GROUP_BY__COLLECTION,
        F::WINDOW_FUNCTION__NUMERIC,
        F::WINDOW_FUNCTION__COUNTING,
        F::WINDOW_FUNCTION__BOOLEAN,
        F::WINDOW_FUNCTION__NUMBERING,
        F::WINDOW_FUNCTION__OFFSET,
        F::WINDOW_FUNCTION__COLLECTION,
        F::METADATA__EXPLORATION,
        F::BUSINESS__TIME_TRAVEL,
        F::BUSINESS__GROWTH_ACCOUNTING,
        F::BUSINESS__EXPERIMENTATION,
        F::BUSINESS__SIMULATIONS,
    };
    return table;
}

// Builds a new list on each call, so a caller that changes its list does not disturb the table.
Value get_display_order() {
    Value out = Value::list();
    for (FunctionCategoryEnum member : display_order_table()) out.items().push_back(enum_value(member));
    return out;
}

const Dict& category_order() {
    static const Dict table = [] {
        Dict d;
        for (FunctionCategoryEnum member : display_order_table()) {
            Value name(category_name(member));
            // The rank is the number of categories seen before, so a category takes its place from
            // its first member in the table. With two categories ranked 0 and 1, the next new one
            // gets 2, and later members of a ranked category change nothing.
            if (!d.contains(name)) d.set(name, Value(static_cast<int64_t>(d.size())));
        }
        return d;
    }();
    return table;
}

const Dict& subcategory_order() {
    static const Dict table = [] {
        Dict d;
        for (FunctionCategoryEnum member : display_order_table()) {
            auto sub = subcategory_name(member);
            // Members without a subcategory add nothing, so a category made up of such members
            // alone has no entry here at all.
            if (!sub) continue;
            Value category(category_name(member));
            if (!d.contains(category)) d.set(category, Value::dict());
            Dict& subs = d.get(category)->as_dict();
            // The size is read before the insertion, so numbering starts at 0 in each category:
            // its third subcategory gets 2, wherever the table places it.
            subs.set(Value(*sub), Value(static_cast<int64_t>(subs.size())));
        }
        return d;
    }();
    return table;
}

const Dict& member_order() {
    static const Dict table = [] {
        Dict d;
        int64_t i = 0;
        for (FunctionCategoryEnum member : display_order_table()) d.set(enum_value(member), Value(i++));
        return d;
    }();
    return table;
}

int64_t get_category_display_order(FunctionCategoryEnum category) {
    const Dict& order = category_order();
    const Value* pos = order.get(Value(category_name(category)));
    // A category outside the table gets the count of ranked ones, one past the last rank, and so
    // sorts after them.
    return pos ? pos->as_int() : static_cast<int64_t>(order.size());
}

int64_t get_subcategory_display_order(FunctionCategoryEnum category,
                                      std::optional<FunctionSubcategoryEnum> subcategory) {
    // No subcategory gives a rank far above the small numbers handed out by position, so such
    // functions come last within their category.
    if (!subcategory) return 9999;
    const Value* subs = subcategory_order().get(Value(category_name(category)));
    // Without an entry for the category there is nothing to sort among, so any subcategory gets 0.
    // In a known category, an unlisted subcategory gets the count of the listed ones instead.
    if (!subs) return 0;
    const Value* pos = subs->as_dict().get(Value(enum_name(*subcategory)));
    return pos ? pos->as_int() : static_cast<int64_t>(subs->as_dict().size());
}

int64_t get_member_display_order(FunctionCategoryEnum member) {
    const Value* pos = member_order().get(enum_value(member));
    return pos ? pos->as_int() : static_cast<int64_t>(display_order_table().size());
}

namespace {
// The check has to come before the cast, which turns the index into an enumerator without looking
// at the enum it belongs to. The cast also relies on a member's index being the numeric value of
// its C++ enumerator. `owner` and `field` tell the check which function and parameter it is for.
FunctionCategoryEnum category_of(std::string_view owner, std::string_view field, const Value& v) {
    kinds::member<FunctionCategoryEnum>(owner, field, v);
    return static_cast<FunctionCategoryEnum>(v.as_enum().index);
}
}  // namespace

int64_t get_category_display_order(const Value& category) {
    return get_category_display_order(category_of("get_category_display_order()", "category", category));
}

int64_t get_subcategory_display_order(const Value& category, const Value& subcategory) {
    constexpr std::string_view owner = "get_subcategory_display_order()";
    FunctionCategoryEnum c = category_of(owner, "category", category);
    kinds::optional_member<FunctionSubcategoryEnum>(owner, "subcategory", subcategory);
    // None is handled before as_enum() is reached and ends up with the rank 9999.
    if (subcategory.is_none()) return get_subcategory_display_order(c, std::nullopt);
    return get_subcategory_display_order(c, static_cast<FunctionSubcategoryEnum>(subcategory.as_enum().index));
}

int64_t get_member_display_order(const Value& member) {
    return get_member_display_order(category_of("get_member_display_order()", "member", member));
}

}  // namespace velmora
