#include "shared/name_hash.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

std::vector<std::string> symbols_of(std::string_view alphabet) {
    std::vector<std::string> symbols;
    for (size_t i = 0; i < alphabet.size();) {
        size_t start = i;
        next_code_point(alphabet, i);
        symbols.emplace_back(alphabet.substr(start, i - start));
    }
    return symbols;
}

// An alphabet of 2^k one-byte symbols: each digit is k bits of the number,
// read from the least significant end, so no division is needed. Writes the
// digits to the end of `digits` (room for 8 * size / bits + 1) and returns
// where the first one is: leading zero digits are not written, and zero
// itself is one symbol.
size_t encode_by_bits(std::string_view big_endian, std::string_view alphabet, unsigned bits, char* digits,
                      size_t room) {
    const unsigned mask = (1u << bits) - 1;
    size_t at = room;  // written from the end, most significant digit last
    uint32_t acc = 0;
    unsigned have = 0;
    for (size_t i = big_endian.size(); i-- > 0;) {
        acc |= static_cast<uint32_t>(static_cast<uint8_t>(big_endian[i])) << have;
        have += 8;
        while (have >= bits) {
            digits[--at] = alphabet[acc & mask];
            acc >>= bits;
            have -= bits;
        }
    }
    if (have > 0) digits[--at] = alphabet[acc & mask];
    while (at + 1 < room && digits[at] == alphabet[0]) ++at;
    return at;
}

std::string encode_by_bits(std::string_view big_endian, std::string_view alphabet, unsigned bits) {
    std::string digits(big_endian.size() * 8 / bits + 1, '\0');
    const size_t at = encode_by_bits(big_endian, alphabet, bits, digits.data(), digits.size());
    return digits.substr(at);
}

// The first `length` symbols of the encoding of a number of at least eight
// bytes, read from its top 64 bits alone; false when they do not hold that
// many symbols after the leading zero ones.
bool leading_symbols(std::string_view big_endian, std::string_view alphabet, unsigned bits, size_t length,
                     std::string& out) {
    if (big_endian.size() < 8) return false;
    uint64_t top = 0;
    for (size_t i = 0; i < 8; ++i) top = (top << 8) | static_cast<uint8_t>(big_endian[i]);
    const size_t total_bits = big_endian.size() * 8;
    const size_t digits = (total_bits + bits - 1) / bits;
    // The most significant digit holds what the others leave over.
    const unsigned first_width = static_cast<unsigned>(total_bits - (digits - 1) * bits);
    out.clear();
    out.reserve(length);
    unsigned consumed = 0;
    for (size_t i = 0; i < digits && out.size() < length; ++i) {
        const unsigned width = i == 0 ? first_width : bits;
        if (consumed + width > 64) return false;
        const unsigned digit = static_cast<unsigned>(top >> (64 - consumed - width)) & ((1u << width) - 1);
        consumed += width;
        if (out.empty() && digit == 0) continue;  // no leading zero symbols
        out += alphabet[digit];
    }
    return out.size() == length;
}

unsigned power_of_two_bits(size_t n) {
    unsigned bits = 0;
    while ((size_t{1} << bits) < n) ++bits;
    return (size_t{1} << bits) == n && bits <= 8 ? bits : 0;
}

}  // namespace

std::string custom_base_encode(std::string_view big_endian, std::string_view alphabet) {
    bool one_byte_symbols = true;
    for (char c : alphabet) one_byte_symbols = one_byte_symbols && static_cast<unsigned char>(c) < 0x80;
    if (one_byte_symbols && alphabet.size() >= 2) {
        if (unsigned bits = power_of_two_bits(alphabet.size())) return encode_by_bits(big_endian, alphabet, bits);
    }
    const std::vector<std::string> symbols = symbols_of(alphabet);
    if (symbols.size() < 2) throw ValueError("alphabet must have at least two symbols");
    const uint64_t base = symbols.size();

    // Long division of the byte string by the base, one remainder per pass.
    std::vector<uint8_t> num(big_endian.begin(), big_endian.end());
    size_t first = 0;
    auto skip_zeros = [&] {
        while (first < num.size() && num[first] == 0) ++first;
    };
    skip_zeros();
    if (first == num.size()) return symbols[0];
    std::vector<size_t> digits;
    while (first < num.size()) {
        uint64_t rem = 0;
        for (size_t i = first; i < num.size(); ++i) {
            uint64_t cur = (rem << 8) | num[i];
            num[i] = static_cast<uint8_t>(cur / base);
            rem = cur % base;
        }
        digits.push_back(static_cast<size_t>(rem));
        skip_zeros();
    }
    std::string out;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out += symbols[*it];
    return out;
}

std::string custom_base_encode(uint64_t num, std::string_view alphabet) {
    std::string bytes(8, '\0');
    for (int i = 7; i >= 0; --i, num >>= 8) bytes[static_cast<size_t>(i)] = static_cast<char>(num & 0xff);
    return custom_base_encode(bytes, alphabet);
}

std::string alphanum_hash(const Value& input, int64_t length, bool case_sensitive) {
    if (input.is_none())
        throw ApplicationException("ALPHANUMHASH-ON-NONE", "Input string cannot be None using alphanum_hash()");
    if (input.is_tuple()) return alphanum_hash_of_text(sorted_pretty_json(input), length, case_sensitive);
    if (input.is_text()) return alphanum_hash_of_text(input.as_str(), length, case_sensitive);
    throw TypeError("alphanum_hash() input must be a str, a tuple or None, not " + input.type_name());
}

std::string alphanum_hash_of_text(std::string_view text, int64_t length, bool case_sensitive) {
    if (length < 0) throw ValueError("alphanum_hash() length must not be negative, got " + std::to_string(length));
    unsigned char digest[32];
    sha256_digest(text, digest);
    const std::string_view bytes(reinterpret_cast<const char*>(digest), sizeof(digest));
    const std::string_view alphabet = case_sensitive ? kCaseSensitiveAlphabet : kCaseInsensitiveAlphabet;
    std::string out;
    // Short hashes, the usual ones, are the top digits of the digest alone.
    if (unsigned bits = power_of_two_bits(alphabet.size());
        bits != 0 && leading_symbols(bytes, alphabet, bits, static_cast<size_t>(length), out))
        return out;
    // Node hashes and generated names hash short texts by the thousand: the
    // power-of-two alphabet is encoded on the stack.
    std::string long_form;
    std::string_view encoded;
    char digits[sizeof(digest) * 8 + 1];
    if (unsigned bits = power_of_two_bits(alphabet.size())) {
        const size_t room = sizeof(digest) * 8 / bits + 1;
        encoded = std::string_view(digits + encode_by_bits(bytes, alphabet, bits, digits, room),
                                   digits + room);
    } else {
        long_form = custom_base_encode(bytes, alphabet);
        encoded = long_form;
    }
    out.clear();
    out.reserve(static_cast<size_t>(length));
    while (out.size() < static_cast<size_t>(length)) out += encoded;
    out.resize(static_cast<size_t>(length));
    return out;
}

void short_alphanum_hash(std::string_view text, size_t length, char* out) {
    if (length > kShortHashMax) throw ValueError("short_alphanum_hash() length must be at most 12");
    unsigned char digest[32];
    sha256_digest(text, digest);
    // The 5-bit digits of the 256-bit digest from the top: the first holds
    // the one bit left over, leading zero digits are not written. The top 64
    // bits give 13 digits; a digest with too many zero ones at its top takes
    // the long road.
    static_assert(kCaseInsensitiveAlphabet.size() == 32);
    uint64_t top = 0;
    std::memcpy(&top, digest, sizeof top);
    top = __builtin_bswap64(top);  // the digest's first eight bytes, read big-endian
    // Digit 0 is the top bit, digit i (1 to 12) the five bits that end 5i
    // bits below it: the first digit written is the one that holds the top
    // set bit, and the digits from there are read without a test each.
    constexpr size_t kTopDigits = 13;
    const size_t first = top >> 63 ? 0 : top == 0 ? kTopDigits : (static_cast<size_t>(__builtin_clzll(top)) - 1) / 5 + 1;
    size_t written = 0;
    if (first + length <= kTopDigits) {
        for (size_t i = first; written < length; ++i)
            out[written++] = kCaseInsensitiveAlphabet[i == 0 ? top >> 63 : (top >> (63 - 5 * i)) & 31];
    }
    if (written == length) return;
    const std::string long_form = alphanum_hash_of_text(text, static_cast<int64_t>(length));
    std::copy(long_form.begin(), long_form.end(), out);
}

}  // namespace velmora
