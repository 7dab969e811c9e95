// Positions of parse nodes and the two ways the listener reports a problem
// in the query: a user error that ends the walk (raise_user_exception), or a
// strict-syntax finding that is recorded for the request and lets the walk
// go on (raise_syntax_infringement). Both name the feature being defined
// when the node lies inside an aliased SELECT item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parser/model/feature_record.hpp"
#include "parser/tree/parse_tree.hpp"
#include "shared/value.hpp"

namespace velmora {

class CustomOlvexListener;

// {"start_line", "start_column", "stop_line", "stop_column"}: the lines and
// columns of the node's first and last token, None where it has none.
Value get_position_info(const ParseNode& ctx);
// The same numbers, without the map.
FeatureRecord::ParamPosition param_position_of(const ParseNode& ctx);

// The node's locations: none without a start or stop token, one when it
// starts and stops at the same place, else its start and its stop.
Value get_error_locations(const ParseNode& ctx);
Value get_error_locations_2(const ParseNode& ctx);

// The alias of the nearest enclosing SELECT item, if it has one.
std::optional<std::string> find_feature_name(const ParseNode& ctx);

[[noreturn]] void raise_user_exception(const ParseNode& ctx, const std::string& code, const std::string& message);

void raise_syntax_infringement(const ParseNode& ctx, const std::string& code, const std::string& message);

// The integer that `digits`, written at `ctx`, spell. One past the range of
// a 64-bit integer is the user's error, "INTEGER-TOO-LARGE" at the node,
// rather than an internal failure; `what` names the number in the message.
int64_t written_integer(const ParseNode& ctx, std::string_view digits, const std::string& what);

// The token of a LIMIT or OFFSET count, refused past 64 bits at the number.
std::string row_count_token(CustomOlvexListener& l, const ParseNode& number, const std::string& what);

// The position clause of one ALTER property: ("HIDE"), ("FIRST"), ("LAST"),
// ("AFTER", name), ("BEFORE", name), ("ABSOLUTE", text) as a tuple, or None.
Value extract_position(const CustomOlvexListener& listener, const ParseNode& item);

}  // namespace velmora
