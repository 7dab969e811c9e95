// Text helpers shared across the engine: hashing and Unicode case mapping.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Lower-case hexadecimal SHA-256 digest of the bytes.
std::string sha256_hex(std::string_view data);
// The 32 raw digest bytes.
std::string sha256_bytes(std::string_view data);

// Full Unicode case mapping, as the host's str.upper()/str.lower() ("ß" -> "SS").
std::string to_upper(std::string_view utf8);
std::string to_lower(std::string_view utf8);

}  // namespace velmora
