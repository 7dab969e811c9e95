/*
 * Splits a member's name at each double underscore and returns the first or second piece.
 */
#include "shared/function_category.hpp"

#include <string_view>
#include <vector>

namespace velmora {

namespace {

std::vector<std::string> pieces(FunctionCategoryEnum category) {
    std::string_view rest = enum_name(category);
    std::vector<std::string> out;
    // For "ARRAY__ELEMENT_ACCESS" the cut is at 5: "ARRAY" is stored, 7 characters go, and
    // "ELEMENT_ACCESS" remains, its single underscore being no separator.
    for (size_t cut = rest.find("__"); cut != std::string_view::npos; cut = rest.find("__")) {
        out.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 2);
    }
    out.emplace_back(rest);
    return out;
}

}  // namespace

std::string category_name(FunctionCategoryEnum category) { return pieces(category).front(); }

std::optional<std::string> subcategory_name(FunctionCategoryEnum category) {
    std::vector<std::string> parts = pieces(category);
    if (parts.size() < 2) return std::nullopt;
    return parts[1];
}

}  // namespace velmora
