// Feature ids are UUIDs held as their canonical text (32 lower-case hex digits
// in groups 8-4-4-4-12). A feature made without an explicit id gets one that
// depends on its name only, so that defining the same name again addresses
// the records stored for it before.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The name-based (version 5) UUID of a feature name, in canonical text.
std::string feature_id_for_name(std::string_view feature_name);

// Reads a UUID text as the host's UUID parser does (hyphens, braces and a
// "urn:uuid:" prefix allowed) and gives its canonical text. Throws ValueError
// "badly formed hexadecimal UUID string" otherwise.
std::string canonical_uuid(std::string_view text);

}  // namespace velmora
