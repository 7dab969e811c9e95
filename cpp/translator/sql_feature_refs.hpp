// Feature references written inside SQL text (the query of an external SQL
// source, its join condition): a percent sign followed by the feature's
// name, as in "WHERE f.id = %VL.SALES.ID". A name is a letter or underscore
// followed by letters, digits and underscores, in dot-separated parts; a
// percent sign inside a single-quoted SQL literal (a LIKE pattern) is text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// One pair per reference, in text order: the referenced name and the
// reference as written ("%" and the name).
std::vector<std::pair<std::string, std::string>> extract_feature_patterns_in_sql(std::string_view sql);

}  // namespace velmora
