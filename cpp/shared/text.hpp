// Text helpers shared across the engine: hashing, Unicode case mapping and
// the host's notion of white space.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Lower-case hexadecimal SHA-256 digest of the bytes.
std::string sha256_hex(std::string_view data);
// The 32 raw digest bytes.
std::string sha256_bytes(std::string_view data);
// The same 32 bytes, written to `digest`.
void sha256_digest(std::string_view data, unsigned char (&digest)[32]);

// Full Unicode case mapping, as the host's str.upper()/str.lower() ("ß" -> "SS").
std::string to_upper(std::string_view utf8);
std::string to_lower(std::string_view utf8);

// White space as the host's str.isspace() knows it (line breaks included).
bool is_unicode_space(char32_t cp);
// The text without leading and/or trailing white space (the host's strip()).
std::string_view strip_unicode_space(std::string_view utf8, bool leading = true, bool trailing = true);

}  // namespace velmora
