// Builds the compiled tree of a template text, with the template language's
// grammar and scoping rules. Throws TemplateSyntaxError.
#pragma once

#include <memory>
#include <string_view>

#include "shared/template/template_nodes.hpp"

namespace velmora::tmpl {

std::unique_ptr<Program> parse_template(std::string_view source);

}  // namespace velmora::tmpl
