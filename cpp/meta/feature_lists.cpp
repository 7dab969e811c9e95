/*
 * Expands feature lists and decides how many names one may give. The rewrite copies the text
 * between patterns unchanged and passes the inside of each parenthesis to a callback. The callback
 * defined here builds a SHOW query, has the installed host run it, and joins the validated names.
 * A small word scanner tells whether the specification carries its own LIMIT, which decides
 * whether a cap is added.
 */
#include "meta/feature_lists.hpp"

#include "meta/meta_host.hpp"
#include "meta/meta_scan.hpp"
#include "parser/query_text.hpp"
#include "shared/exceptions.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"

namespace velmora {

std::string replace_asterisk_pattern(std::string_view text, const ListingFunction& transform, TextEdits* edits) {
    // A plain byte search first, so that text without "*(" is returned without the cost of a scan.
    if (text.find("*(") == std::string_view::npos) return std::string(text);
    const MetaScan scan(text);
    if (scan.feature_lists().empty()) return std::string(text);
    std::string out;
    size_t from = 0;
    for (const FeatureListPattern& pattern : scan.feature_lists()) {
        // A pattern nested in one already replaced starts before `from`; without this skip the
        // unsigned length below would wrap.
        if (pattern.star < from) continue;  // inside the specification before
        out.append(text, from, pattern.star - from);
        const std::string names = transform(std::string(text.substr(pattern.open + 1, pattern.close - pattern.open - 1)));
        out += names;
        // Positions are those of the text received, with the end exclusive, hence `close + 1`.
        if (edits) edits->replace(pattern.star, pattern.close + 1, names.size());
        from = pattern.close + 1;
    }
    out.append(text, from);
    return out;
}

namespace {

// The most names a feature list stands for; a listing without a LIMIT of
// its own would stop there (at its default limit) without a word.
constexpr size_t kMaxListedNames = 1000;

}  // namespace

bool specification_sets_limit(std::string_view specification) {
    const std::vector<TextStretch> stretches = quoted_and_commented(specification);
    size_t k = 0, depth = 0;
    for (size_t i = 0; i < specification.size();) {
        // Quoted texts and comments are jumped whole, so a LIMIT or a parenthesis in them does not
        // count.
        if (k < stretches.size() && stretches[k].begin == i) {
            i = stretches[k++].end;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(specification[i]);
        if (c == '(') ++depth;
        // A stray ")" leaves the depth at zero instead of wrapping it.
        if (c == ')' && depth > 0) --depth;
        if (!is_word_byte(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < specification.size() && is_word_byte(static_cast<unsigned char>(specification[end]))) ++end;
        // The whole word must match: "LIMITS" has six bytes and is passed over.
        if (depth == 0 && end - i == 5 && to_upper(specification.substr(i, 5)) == "LIMIT") return true;
        i = end;
    }
    return false;
}

std::string get_features_str_from_show_specification(const std::string& show_specification) {
    const std::string listing = "SHOW " + show_specification;
    const bool bounded = !specification_sets_limit(show_specification);
    // Asks for one name more than allowed, so that an overflow shows: 1000 names pass, while 1001
    // mean that the list was longer and is refused.
    const std::vector<std::string> names = meta_host().feature_names_from_query(
        bounded ? listing + " LIMIT " + std::to_string(kMaxListedNames + 1) : listing);
    if (bounded && names.size() > kMaxListedNames)
        throw UserException("META-FEATURE-LIST-TOO-LONG",
                            "The feature list *(" + shown_text(show_specification) + ") lists more than " +
                                std::to_string(kMaxListedNames) +
                                " features: narrow it (LIKE, IN, WHERE) or give it a LIMIT of its own.");
    std::string out;
    for (const std::string& name : names) {
        // Names go into the query text, so one that is not valid stops the step before anything is
        // written. An empty listing gives an empty string.
        if (!is_valid_name(name))
            throw UserException("INVALID-FEATURE-NAME-TO-SELECT",
                                "Invalid feature name: " + name + " (listed by " + listing + ")");
        out += (out.empty() ? "" : ", ") + written_name(name);
    }
    return out;
}

}  // namespace velmora
