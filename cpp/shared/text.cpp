#include "shared/text.hpp"

// The low-level digest functions are marked deprecated in favour of the
// provider layer, which is much slower for short texts.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora {

void sha256_digest(std::string_view data, unsigned char (&digest)[32]) {
    // The digest functions themselves, not the provider layer: for the short
    // texts hashed most often (a walk hashes every node's position), looking
    // up, allocating and freeing the provider's context costs more than the
    // hashing itself.
    SHA256_CTX context;
    if (!SHA256_Init(&context) || !SHA256_Update(&context, data.data(), data.size()) ||
        !SHA256_Final(digest, &context))
        throw ValueError("SHA-256 digest failed");
}

std::string sha256_bytes(std::string_view data) {
    unsigned char digest[32];
    sha256_digest(data, digest);
    return std::string(reinterpret_cast<char*>(digest), sizeof(digest));
}

std::string sha256_hex(std::string_view data) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : sha256_bytes(data)) {
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
    return out;
}

namespace {
std::string map_case(std::string_view s, bool upper) {
    bool ascii = true;
    for (unsigned char c : s)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(s);
        for (char& c : out)
            c = static_cast<char>(upper ? (c >= 'a' && c <= 'z' ? c - 32 : c) : (c >= 'A' && c <= 'Z' ? c + 32 : c));
        return out;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    if (upper)
        u.toUpper(icu::Locale::getRoot());
    else
        u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}
}  // namespace

std::string to_upper(std::string_view utf8) { return map_case(utf8, true); }
std::string to_lower(std::string_view utf8) { return map_case(utf8, false); }

bool is_unicode_space(char32_t cp) {
    if (cp < 0x80) return (cp >= 0x09 && cp <= 0x0D) || (cp >= 0x1C && cp <= 0x20);
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
           cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view strip_unicode_space(std::string_view s, bool leading, bool trailing) {
    size_t begin = 0, end = s.size();
    if (leading) {
        while (begin < end) {
            size_t next = begin;
            if (!is_unicode_space(next_code_point(s, next))) break;
            begin = next;
        }
    }
    if (trailing) {
        while (end > begin) {
            size_t start = end - 1;
            while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
            size_t probe = start;
            if (!is_unicode_space(next_code_point(s, probe))) break;
            end = start;
        }
    }
    return s.substr(begin, end - begin);
}

}  // namespace velmora
