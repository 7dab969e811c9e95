/*
 * Represents text positions as value objects, converts stored spans into lists of them, and picks
 * the earlier of two such lists. The Value overload checks and unpacks a span, then hands it to
 * the overload that builds the list. keep_earliest compares only the first location of each list.
 */
#include "datamodel/misc/location.hpp"

#include <functional>
#include <utility>

#include "shared/errors.hpp"

namespace velmora {

std::string Location::repr() const {
    return "Location(line=" + std::to_string(line_) + ", column=" + std::to_string(column_) + ")";
}

const MemberTable& Location::member_table() {
    static const MemberTable table(MemberTableBuilder<Location>("Location")
                                       .attribute("line", &Location::line)
                                       .attribute("column", &Location::column)
                                       .method("model_dump", &Location::model_dump)
                                       .method("to_dict", &Location::model_dump));
    return table;
}

bool Location::equals(const Object& other) const {
    auto* o = dynamic_cast<const Location*>(&other);
    return o && o->line_ == line_ && o->column_ == column_;
}

// Uses the same two fields as equals(), so equal locations hash alike. The factor makes line and
// column count differently: where integers hash to themselves, (2, 5) gives 62 ^ 5 = 59 and (5, 2)
// gives 155 ^ 2 = 153.
size_t Location::hash() const { return std::hash<int64_t>{}(line_) * 31u ^ std::hash<int64_t>{}(column_); }

Value Location::model_dump() const { return make_dict({{"line", Value(line_)}, {"column", Value(column_)}}); }

Value position_info_to_locations(const std::optional<int64_t>& start_line, const std::optional<int64_t>& start_column,
                                 const std::optional<int64_t>& stop_line, const std::optional<int64_t>& stop_column) {
    Value out = Value::list();
    if (!start_line || !stop_line) return out;
    int64_t sc = start_column.value_or(0), ec = stop_column.value_or(0);
    out.items().push_back(Value(std::make_shared<Location>(*start_line, sc)));
    // The defaulted columns are compared: (1, None, 1, 5) gives (1, 0) and (1, 5), while (2, 4, 2,
    // 4) gives one location.
    if (*start_line != *stop_line || sc != ec) out.items().push_back(Value(std::make_shared<Location>(*stop_line, ec)));
    return out;
}

Value position_info_to_locations(const Value& position_info) {
    if (!position_info.is_sequence() || position_info.items().size() != 4) return Value::list();
    std::optional<int64_t> parts[4];
    for (size_t i = 0; i < 4; ++i) {
        const Value& v = position_info.items()[i];
        // None leaves the part unset. A wrong shape yields an empty list above, but a wrong entry
        // in a four-element span throws.
        if (v.is_int()) parts[i] = v.as_int();
        else if (!v.is_none()) throw TypeError("position_info entries must be integers or None, not " + v.type_name());
    }
    return position_info_to_locations(parts[0], parts[1], parts[2], parts[3]);
}

namespace {

// The first location of a list of them, or null for anything else.
const Location* leading_location(const Value& locations) {
    if (!locations.is_sequence() || locations.items().empty() || !locations.items().front().is_object()) return nullptr;
    return dynamic_cast<const Location*>(locations.items().front().as_object().get());
}

}  // namespace

void keep_earliest(Value& first, Value candidate) {
    const Location* other = leading_location(candidate);
    if (!other) return;
    if (const Location* held = leading_location(first)) {
        // A tie keeps the held list. Against a held (3, 5), a candidate at (3, 2) replaces it and
        // another at (3, 5) does not.
        if (std::pair(other->line(), other->column()) >= std::pair(held->line(), held->column())) return;
    }
    // Also reached when `first` holds no location yet, so callers can start from an empty Value.
    first = std::move(candidate);
}

}  // namespace velmora
