// The output data channel: every result of a request leaves the engine as
// an output stored under a name in the namespace of the open output levels.
// The map also records, under "metadata" -> "numbering", when each output
// came into being.
//
// Outputs are stored as the caller's own objects (a list stored and then
// appended to shows the append), and a bound map that already holds entries
// is changed in place; that map may be the host's own (HostContainer), which
// then sees every write. Only debug mode stores copies.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// Stores `output_value` itself under `output_name` in the current namespace.
// CREATE never replaces: a clashing name gets a fresh "_" + 8-symbol suffix.
// OVERWRITE replaces. APPEND adds to the list the name holds (made on first
// use); anything else there is "OUTPUT-NOT-A-LIST". In debug mode a deep copy
// is stored instead.
void add_output_data(const std::string& output_name, const Value& output_value,
                     AddOutputMode mode = AddOutputMode::CREATE);
// Appends a warning (a map) to the namespace's "warnings".
void add_output_warning(const Value& warning);
// The bound output map itself (the host's own object when the host bound
// it), or a new empty map that is not stored.
Value get_output_data();
// The output map as engine data, for readers inside the engine: the
// engine's own map, or a copy of what a host map holds.
Value read_output_data();
// Replaces outputs of the namespace `ns` and of the namespaces below it
// (`ns` + "." + ...): `replace` is given each output's namespace, name and
// value, and gives the value to store in its place or none to keep it.
void replace_outputs_within(const std::string& ns,
                            const std::function<std::optional<Value>(const std::string& output_namespace,
                                                                     const std::string& output_name,
                                                                     const Value& output_value)>& replace);
// The number of stored outputs over all namespaces.
int64_t get_computations_tokens();
// Whether an output holds a feature-container snapshot, by its name.
bool is_local_features_output(std::string_view output_name);
// Appends current_namespace + "." + output_name to the numbering list of
// `output_map` (an engine map or a host map, changed in place).
void append_output_numbering_entry(const Value& output_map, const std::string& current_namespace,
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
