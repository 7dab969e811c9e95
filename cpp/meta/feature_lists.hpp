// Feature lists written as a SHOW specification: "*(FEATURES WHERE ...)"
// where a select item starts is replaced by the names the listing gives,
// each written as a name of the language, joined by ", ".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "meta/meta_scan.hpp"

namespace velmora {

using ListingFunction = std::function<std::string(const std::string& show_specification)>;

// Every feature-list pattern of the text (outside quoted texts and comments,
// not a product such as price*(1 + tax)) replaced by `transform` of its
// specification, left to right; one inside another's specification goes
// with it whole.
std::string replace_asterisk_pattern(std::string_view text, const ListingFunction& transform,
                                     TextEdits* edits = nullptr);

// The names "SHOW " + the specification lists, run as a nested request
// that does not run the metaprogramming step; a listed text that is no
// feature name is the UserException "INVALID-FEATURE-NAME-TO-SELECT". A
// specification without a LIMIT of its own that lists more than 1,000
// features is "META-FEATURE-LIST-TOO-LONG": the listing would be cut.
std::string get_features_str_from_show_specification(const std::string& show_specification);

// Whether a SHOW specification sets its own LIMIT (a word of its code,
// outside parentheses, quoted texts and comments).
bool specification_sets_limit(std::string_view specification);

}  // namespace velmora
