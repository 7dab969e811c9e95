// The output data channel: every result of a request leaves the engine as
// an output stored under a name in the namespace of the open output levels.
// The map also records, under "metadata" -> "numbering", when each output
// came into being.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// Stores `output_value` under `output_name` in the current namespace.
// CREATE never replaces: a clashing name gets a fresh "_" + 8-symbol suffix.
// OVERWRITE replaces. APPEND adds to the list the name holds (made on first
// use); anything else there is "OUTPUT-NOT-A-LIST". In debug mode a deep copy
// is stored.
void add_output_data(const std::string& output_name, const Value& output_value,
                     AddOutputMode mode = AddOutputMode::CREATE);
// Appends a warning (a map) to the namespace's "warnings".
void add_output_warning(const Value& warning);
// The bound output map itself, or a new empty map that is not stored.
Value get_output_data();
// The number of stored outputs over all namespaces.
int64_t get_computations_tokens();
// Whether an output holds a feature-container snapshot, by its name.
bool is_local_features_output(std::string_view output_name);
void append_output_numbering_entry(Dict& output_dict, const std::string& current_namespace,
                                   const std::string& output_name);

// Where CREATE draws its clash suffixes from: a whole number from 1 to
// 1,000,000. Replaceable so that clashes of suffixes can be shown; null
// restores the uniform draw.
void set_output_suffix_draw(std::function<int64_t()> draw);
// "_" and the 8-symbol name hash of the drawn number's decimal text, in lower case.
std::string output_clash_suffix(int64_t drawn);

// The namespace of outputs written now: the open levels joined with ".", or
// "unknown" when none is open.
std::string current_output_namespace();

}  // namespace velmora
