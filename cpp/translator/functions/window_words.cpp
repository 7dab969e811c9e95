/*
 * Holds the fixed tables of window words and the lookups over them. One lookup runs in C++ on a
 * given word; the other writes a template expression that does the same work when the template
 * renders. Both read the same table, so a word added there reaches both.
 */
#include "translator/functions/window_words.hpp"

#include <cctype>

namespace velmora::catalogue {

const std::vector<WindowWord>& window_words(WindowWordKind kind) {
    // The views point at string literals, so they stay valid for the whole run.
    static const std::vector<WindowWord> directions{{"asc", "ASC"}, {"desc", "DESC"}};
    static const std::vector<WindowWord> null_orders{{"first", "FIRST"}, {"last", "LAST"}};
    static const std::vector<WindowWord> units{{"rows", "ROWS"}, {"range", "RANGE"}, {"groups", "GROUPS"}};
    static const std::vector<WindowWord> bounds{{"unbounded preceding", "UNBOUNDED PRECEDING"},
                                                {"unbounded following", "UNBOUNDED FOLLOWING"},
                                                {"current row", "CURRENT ROW"},
                                                {"preceding", "PRECEDING"},
                                                {"following", "FOLLOWING"}};
    switch (kind) {
        case WindowWordKind::Direction: return directions;
        case WindowWordKind::NullOrder: return null_orders;
        case WindowWordKind::FrameUnit: return units;
        case WindowWordKind::FrameBound: return bounds;
    }
    return bounds;
}

// Lower-cases a copy and compares it whole: "Desc" gives DESC, while "descending" gives none. The
// result views the table, never the caller's word.
std::optional<std::string_view> written_window_word(WindowWordKind kind, std::string_view word) {
    std::string lower(word);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const WindowWord& known : window_words(kind))
        if (known.name == lower) return known.written;
    return std::nullopt;
}

std::string window_word_lookup(WindowWordKind kind, std::string_view value) {
    std::string map;
    for (const WindowWord& known : window_words(kind))
        map += std::string(map.empty() ? "" : ", ") + "'" + std::string(known.name) + "': '" +
               std::string(known.written) + "'";
    // For Direction and the value x this gives {'asc': 'ASC', 'desc':
    // 'DESC'}[x.get_value()|lower].
    return "{" + map + "}[" + std::string(value) + ".get_value()|lower]";
}

// Expects the table's upper-case text; "UNBOUNDED PRECEDING" is no match, as it takes no offset.
bool is_offset_bound(std::string_view written) { return written == "PRECEDING" || written == "FOLLOWING"; }

}  // namespace velmora::catalogue
