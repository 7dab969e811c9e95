// EXTRACT(unit FROM value) with the unit normalised to one canonical name,
// and POSITION(search IN value) with the searched value first.
#include <array>
#include <cctype>

#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

// Each row holds up to three accepted spellings. Rows that list only two leave the last slot as an
// empty view, which the lookup has to skip.
struct DateUnit {
    std::string_view canonical;
    std::array<std::string_view, 3> aliases;
};

// Canonical units and the names each accepts.
constexpr std::array<DateUnit, 16> kDateUnits{{
    {"YEAR", {"YEAR", "YEARS"}},
    {"MONTH", {"MONTH", "MONTHS"}},
    {"DAY", {"DAY", "DAYS"}},
    {"HOUR", {"HOUR", "HOURS"}},
    {"MINUTE", {"MINUTE", "MINUTES"}},
    {"SECOND", {"SECOND", "SECONDS"}},
    {"MILLISECOND", {"MILLISECOND", "MILLISECONDS"}},
    {"MICROSECOND", {"MICROSECOND", "MICROSECONDS"}},
    {"NANOSECOND", {"NANOSECOND", "NANOSECONDS"}},
    {"QUARTER", {"QUARTER", "QUARTERS"}},
    {"WEEK", {"WEEK", "WEEKS"}},
    {"DOW", {"DAYOFWEEK", "DAY_OF_WEEK", "DOW"}},
    {"DOY", {"DAYOFYEAR", "DAY_OF_YEAR", "DOY"}},
    {"YOW", {"YEAROFWEEK", "YEAR_OF_WEEK", "YOW"}},
    {"TIMEZONE_HOUR", {"TIMEZONE_HOUR", "TIMEZONE_HOURS", "TZH"}},
    {"TIMEZONE_MINUTE", {"TIMEZONE_MINUTE", "TIMEZONE_MINUTES", "TZM"}},
}};

// Compares exactly, so the caller must pass the name in upper case: "DAY_OF_WEEK" gives "DOW",
// while "day_of_week" gives nullopt. The returned view points into the constant table and stays
// valid after the call.
std::optional<std::string_view> canonical_unit(std::string_view name) {
    // The empty check keeps an empty name from matching the unused third slot of the YEAR row.
    for (const DateUnit& unit : kDateUnits)
        for (std::string_view alias : unit.aliases)
            if (!alias.empty() && alias == name) return unit.canonical;
    return std::nullopt;
}

// Registers the value first and the unit second. EXTRACT(days FROM x) is upper-cased to DAYS,
// resolved to DAY, and registered with the key of x and a literal token for DAY.
void exit_extract_date(CustomOlvexListener& l, const ParseNode& ctx) {
    ParseNode unit = ctx.get("unit");
    if (!unit) raise_user_exception(ctx, "DATE-UNIT-IS_MISSING", "Date unit is missing!");
    std::string text = l.text_of(unit);
    // The cast to unsigned char matters because std::toupper is undefined for negative values
    // other than EOF, which a plain char can hold for non-ASCII bytes.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::optional<std::string_view> canonical = canonical_unit(text);
    // The message shows the upper-cased text, not the spelling in the query. The dereference of
    // canonical below relies on this call not returning.
    if (!canonical) raise_user_exception(ctx, "DATE-UNIT-NOT-RECOGNIZED", "Date unit " + text + " is not recognized!");
    Value value(l.key(ctx.get("base")));
    Value unit_key(l.log_text(std::string(*canonical), "CustomStringLiteral"));
    l.register_feature(ctx, {.function = "EXTRACT_FROM_DATE", .params = Value::list({value, unit_key})});
}

// The parameters are in the reverse of the written order: POSITION(a IN b) registers b, then a.
void exit_position_in(CustomOlvexListener& l, const ParseNode& ctx) {
    Value value(l.key(ctx.get("expr")));
    Value search(l.key(ctx.get("search")));
    l.register_feature(ctx, {.function = "POSITION",
                             .params = Value::list({value, search}),
                             .stylistic_form = StylisticFormEnum::OPERATOR});
}

}  // namespace

void add_date_position_handlers(ListenerHandlerTable& table) {
    table.add_exit("ExtractDateFunction", &exit_extract_date);
    table.add_exit("PositionIn", &exit_position_in);
}

}  // namespace velmora
