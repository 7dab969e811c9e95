// A function category member joins a category and an optional subcategory
// with a double underscore ("ARRAY__ELEMENT_ACCESS", or "GROUP_BY" alone).
#pragma once

#include <optional>
#include <string>

#include "shared/enums.hpp"

namespace velmora {

// "ARRAY" for ARRAY__ELEMENT_ACCESS, "GROUP_BY" for GROUP_BY.
std::string category_name(FunctionCategoryEnum category);

// "ELEMENT_ACCESS" for ARRAY__ELEMENT_ACCESS; none for a bare category.
std::optional<std::string> subcategory_name(FunctionCategoryEnum category);

}  // namespace velmora
