#include "shared/text.hpp"

#include <openssl/evp.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "shared/errors.hpp"

namespace velmora {

std::string sha256_bytes(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr))
        throw ValueError("SHA-256 digest failed");
    return std::string(reinterpret_cast<char*>(digest), len);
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

}  // namespace velmora
