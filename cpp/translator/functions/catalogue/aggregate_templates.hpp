// The generated texts the aggregate entries share: their SQL templates per
// dialect and their railroad diagrams.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/enums.hpp"

namespace velmora::catalogue {

// The template of the aggregate `function` (an entry name; "AGG_" and "WF_"
// are dropped wherever they occur) for `language`; the empty text for a
// dialect without an aggregate form.
std::string generate_aggregation_templates(std::string_view function, LanguageEnum language);

// The dialects the generated templates are written for, in their order.
const std::vector<LanguageEnum>& aggregation_template_languages();

// The template of every dialect of aggregation_template_languages().
std::vector<std::pair<LanguageEnum, std::string>> generate_all_aggregation_templates(std::string_view function);

// Railroad diagrams of X(expr), X(expr_y, expr_x) and
// APPROX_PERCENTILE(expr, percentile), each with the optional filter and
// grouping.
std::string generate_aggregation_railroad(std::string_view function_name);
std::string generate_aggregation_railroad_two_args(std::string_view function_name);
std::string generate_aggregation_railroad_approx_percentile();

}  // namespace velmora::catalogue
