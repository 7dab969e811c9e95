#include "meta/feature_lists.hpp"

#include "meta/meta_host.hpp"
#include "meta/meta_scan.hpp"
#include "parser/query_text.hpp"
#include "shared/exceptions.hpp"
#include "shared/string_utils.hpp"

namespace velmora {

std::string replace_asterisk_pattern(std::string_view text, const ListingFunction& transform) {
    const MetaScan scan(text);
    if (scan.feature_lists().empty()) return std::string(text);
    std::string out;
    size_t from = 0;
    for (const FeatureListPattern& pattern : scan.feature_lists()) {
        if (pattern.star < from) continue;  // inside the specification before
        out.append(text, from, pattern.star - from);
        out += transform(std::string(text.substr(pattern.open + 1, pattern.close - pattern.open - 1)));
        from = pattern.close + 1;
    }
    out.append(text, from);
    return out;
}

std::string get_features_str_from_show_specification(const std::string& show_specification) {
    const std::string listing = "SHOW " + show_specification;
    std::string out;
    for (const std::string& name : meta_host().feature_names_from_query(listing)) {
        if (!is_valid_name(name))
            throw UserException("INVALID-FEATURE-NAME-TO-SELECT",
                                "Invalid feature name: " + name + " (listed by " + listing + ")");
        out += (out.empty() ? "" : ", ") + written_name(name);
    }
    return out;
}

}  // namespace velmora
