// The fixed order in which the function reference lists categories, from the
// language's core constructs to the business functions, and the positions
// derived from it: of a category member, of a category, and of a subcategory
// within its category.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// The listed members in order. Not every member is listed.
const std::vector<FunctionCategoryEnum>& display_order_table();
// A copy of the table, as enumeration members.
Value get_display_order();

// Category name -> position of the category (counted over distinct names in
// table order).
const Dict& category_order();
// Category name -> {subcategory name -> position within the category};
// categories listed only without subcategories have no entry.
const Dict& subcategory_order();
// Member -> position in the table.
const Dict& member_order();

// Position of the member's category; unlisted categories come after all.
int64_t get_category_display_order(FunctionCategoryEnum category);
// 9999 without a subcategory; an unknown subcategory comes after the
// category's own.
int64_t get_subcategory_display_order(FunctionCategoryEnum category,
                                      std::optional<FunctionSubcategoryEnum> subcategory);
// Position of the member; unlisted members come after all.
int64_t get_member_display_order(FunctionCategoryEnum member);

// The same for host values; a value of another kind is refused with TypeError.
int64_t get_category_display_order(const Value& category);
int64_t get_subcategory_display_order(const Value& category, const Value& subcategory);
int64_t get_member_display_order(const Value& member);

}  // namespace velmora
