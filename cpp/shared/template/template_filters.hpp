// The filters and tests a template may name. Unknown names are compile
// errors, as the template language reports them.
#pragma once

#include <string_view>

#include "shared/template/template_nodes.hpp"

namespace velmora::tmpl {

// Null when there is no filter (test) of that name.
FilterFn find_filter(std::string_view name);
// The filter's writer, for the filters that have one; null otherwise.
FilterWriteFn find_filter_writer(std::string_view name);
TestFn find_test(std::string_view name);

}  // namespace velmora::tmpl
