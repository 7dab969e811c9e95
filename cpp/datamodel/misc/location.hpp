// A position in the query text: line from 1, column from 0. Errors and
// strict-syntax findings carry lists of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "shared/members.hpp"
#include "shared/value.hpp"

namespace velmora {

class Location : public Object {
public:
    Location(int64_t line, int64_t column) : line_(line), column_(column) {}
    int64_t line() const { return line_; }
    int64_t column() const { return column_; }

    static constexpr std::string_view arg_label = "a Location";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }

    std::string type_name() const override { return "Location"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
    // {"line": ..., "column": ...}
    Value model_dump() const;

private:
    int64_t line_;
    int64_t column_;
};

using LocationPtr = std::shared_ptr<Location>;

// The locations of a span given as (start line, start column, stop line, stop
// column), each possibly missing: none without both lines, one when the span
// starts and stops at the same place, else its start and its stop. A missing
// column counts as 0.
Value position_info_to_locations(const std::optional<int64_t>& start_line, const std::optional<int64_t>& start_column,
                                 const std::optional<int64_t>& stop_line, const std::optional<int64_t>& stop_column);
// The same from a four-element tuple or list of integers or None; anything
// else gives no location.
Value position_info_to_locations(const Value& position_info);

// Keeps in `first` whichever of two location lists starts earlier in the
// text (line, then column); a list that is empty or None places nothing.
void keep_earliest(Value& first, Value candidate);

}  // namespace velmora
