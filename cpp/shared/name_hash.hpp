// The short alphanumeric hash from which generated names are made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

// Digits 1-9 and upper-case letters without I, L and O.
inline constexpr std::string_view kCaseInsensitiveAlphabet = "123456789ABCDEFGHJKMNPQRSTUVWXYZ";
// Digits 1-9, lower-case letters without i, l and o, upper-case letters without O.
inline constexpr std::string_view kCaseSensitiveAlphabet = "123456789abcdefghjkmnpqrstuvwxyzABCDEFGHIJKLMNPQRSTUVWXYZ";

// Writes the unsigned big-endian integer held in `big_endian` in the base of
// the alphabet's symbols (code points), most significant symbol first, without
// padding; zero is the first symbol. Throws ValueError for an alphabet of
// fewer than two symbols.
std::string custom_base_encode(std::string_view big_endian, std::string_view alphabet);
std::string custom_base_encode(uint64_t num, std::string_view alphabet);

// SHA-256 of a text (a tuple is hashed through its sorted pretty JSON), read as
// a 256-bit number, written in the chosen alphabet and repeated from its start
// or cut to `length` symbols. None raises "ALPHANUMHASH-ON-NONE"; any other
// kind is a TypeError and a negative length a ValueError.
std::string alphanum_hash(const Value& input, int64_t length = 8, bool case_sensitive = false);
// The same for a text, without making a Value of it.
std::string alphanum_hash_of_text(std::string_view text, int64_t length = 8, bool case_sensitive = false);
// alphanum_hash_of_text(text, length) in the case-insensitive alphabet, for a
// length of at most kShortHashMax, written to `out` without a string of its
// own: node names hash short position texts by the thousand.
inline constexpr size_t kShortHashMax = 12;
void short_alphanum_hash(std::string_view text, size_t length, char* out);

}  // namespace velmora
