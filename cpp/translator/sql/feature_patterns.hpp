// Feature references written inside SQL text (the query of an external SQL
// source or binding, its join condition, the constants query): a percent sign
// directly followed by the feature's name, as in "WHERE f.id = %VL.SALES.ID".
//
// The name is either bare, a letter or underscore followed by letters, digits
// and underscores, in dot-separated parts (a dot continues the name only when
// a name character follows it), or any name between double quotes with a
// double quote doubled (%"VL.a/b"). A percent sign is a reference only
// outside quoted texts, quoted names and comments (so a LIKE pattern such as
// '%abc' is text), and only where it cannot be the modulo operator: not
// directly after a word, a quoted name or a closing bracket (a%b, x)%y).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

struct FeaturePattern {
    std::string name;  // the referenced feature's name
    std::string text;  // the reference as written: "%" and the name
    size_t begin;      // byte offsets in the SQL text
    size_t end;
};

// The references of the text, in order.
std::vector<FeaturePattern> extract_feature_patterns_in_sql(std::string_view sql);

// The text with every reference whose name is a key of `feature_values`
// replaced by the mapped text; everything else unchanged.
std::string replace_feature_patterns_in_sql(std::string_view sql,
                                            const std::vector<std::pair<std::string, std::string>>& feature_values);

// How a reference to `name` is written: bare when the name reads back whole
// that way, else quoted.
std::string feature_pattern_text(std::string_view name);

}  // namespace velmora
