#include "datamodel/expr_and_features/feature_id.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "shared/errors.hpp"
#include "shared/text_hash.hpp"

namespace velmora {

namespace {

using UuidBytes = std::array<unsigned char, 16>;

// RFC 4122 namespace for URLs; feature names are hashed as "velmora://feature/<name>".
constexpr UuidBytes kUrlNamespace = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                     0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

std::string to_text(const UuidBytes& b) {
    // Every feature made takes one: the 36 characters are written in place
    // and the text made once.
    static constexpr char hex[] = "0123456789abcdef";
    std::array<char, 36> out;
    size_t at = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out[at++] = '-';
        out[at++] = hex[b[i] >> 4];
        out[at++] = hex[b[i] & 0x0F];
    }
    return std::string(out.data(), out.size());
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace {

std::string hashed_feature_id(std::string_view feature_name) {
    // The algorithm is looked up once and each thread reuses one context,
    // which cost more than hashing a name.
    static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    struct Context {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        ~Context() { EVP_MD_CTX_free(ctx); }
    };
    thread_local Context context;
    static constexpr std::string_view kPrefix = "velmora://feature/";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    const EVP_MD* md = sha1 ? sha1 : EVP_sha1();
    if (!context.ctx || !EVP_DigestInit_ex2(context.ctx, md, nullptr) ||
        !EVP_DigestUpdate(context.ctx, kUrlNamespace.data(), kUrlNamespace.size()) ||
        !EVP_DigestUpdate(context.ctx, kPrefix.data(), kPrefix.size()) ||
        !EVP_DigestUpdate(context.ctx, feature_name.data(), feature_name.size()) ||
        !EVP_DigestFinal_ex(context.ctx, digest, &len) || len < 16)
        throw ValueError("SHA-1 digest failed");
    UuidBytes b{};
    for (size_t i = 0; i < b.size(); ++i) b[i] = digest[i];
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x50);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    return to_text(b);
}

}  // namespace

std::string feature_id_for_name(std::string_view feature_name) {
    // Every feature made takes an id, and a request makes each of its
    // features several times over (the parse, the containers, the
    // rewrites): an id depends on the name alone, so each thread keeps the
    // ids it made, up to a bound for names that keep changing, rather than
    // hash the same name again.
    constexpr size_t kKept = 1 << 16;
    thread_local TextHashMap<std::string> kept;
    if (auto it = kept.find(feature_name); it != kept.end()) return it->second;
    std::string id = hashed_feature_id(feature_name);
    if (kept.size() >= kKept) kept.clear();
    kept.emplace(std::string(feature_name), id);
    return id;
}

std::string canonical_uuid(std::string_view text) {
    // Same reading as the host: drop every "urn:" and "uuid:", braces at
    // either end, and hyphens wherever they are.
    std::string s(text);
    for (std::string_view p : {std::string_view("urn:"), std::string_view("uuid:")})
        for (size_t at = s.find(p); at != std::string::npos; at = s.find(p)) s.erase(at, p.size());
    size_t first = s.find_first_not_of("{}");
    s = first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of("{}") - first + 1);
    std::string digits;
    for (char c : s)
        if (c != '-') digits += c;
    if (digits.size() != 32) throw ValueError("badly formed hexadecimal UUID string");
    UuidBytes b{};
    for (size_t i = 0; i < 16; ++i) {
        int hi = hex_value(digits[2 * i]), lo = hex_value(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) throw ValueError("badly formed hexadecimal UUID string");
        b[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return to_text(b);
}

}  // namespace velmora
