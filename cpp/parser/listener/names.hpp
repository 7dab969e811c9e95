// Fixed name tables of the listener: operator tokens to library functions,
// type aliases to canonical type names, and the function names that a
// generic call may not use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// (accessor of the operator token, library function), in lookup order.
std::span<const std::pair<std::string_view, std::string_view>> operator_functions();

// The accessors of the precision comparisons (=.2, <>.3 ...), in scan order.
std::span<const std::string_view> precision_operator_accessors();

// The integer a text writes in decimal digits; a ValueError otherwise, as
// the host's int() refuses it.
int64_t int_of_text(std::string_view text);

// The canonical name of a type alias ("INT64" -> "BIGINT"); other names unchanged.
std::string get_canonical_type(std::string_view type_str);

// Functions the grammar writes with a construct of their own.
const std::vector<std::string>& get_operators_that_look_like_functions();

// The binding functions, written only in their operator form in a FOR block.
const std::vector<std::string>& get_bind_functions();

}  // namespace velmora
