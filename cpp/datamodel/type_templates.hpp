// The template texts that say how each type form is written in each dialect,
// keyed by the form's name alone (every dialect without an entry of its own)
// or by the form's name followed by a dialect's name. The serializer writes
// exactly what these texts render; the tests render them to hold it to that.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velmora {

const std::vector<std::pair<std::string, std::string>>& type_templates();

}  // namespace velmora
