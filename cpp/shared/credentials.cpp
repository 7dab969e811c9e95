#include "shared/credentials.hpp"

#include <string_view>
#include <vector>

#include "shared/regex.hpp"

namespace velmora {

namespace {

// Key words that name a secret, as property names and as keys inside
// connection addresses, query strings and JSON documents. The one list:
// what is masked for showing and what is encrypted for storing both read it.
constexpr const char* kSecretKeys =
    "password|passwd|pwd|pass|secret|client[_-]?secret|token|access[_-]?token|refresh[_-]?token|auth[_-]?token|"
    "api[_-]?key|apikey|private[_-]?key|credentials?|session[_-]?token|sig|signature";

// Header names whose value is a secret.
constexpr const char* kSecretHeaders =
    "authorization|proxy-authorization|cookie|set-cookie|x-api-key|api-key|x-auth-token|x-access-token";

// A JSON key naming a secret: one of the words above, possibly behind a
// prefix ("db_password", "X-Token", "github_access_token").
std::string json_secret_key() {
    return std::string("(?:[A-Za-z0-9]+[_-])*(?:") + kSecretKeys + "|" + kSecretHeaders + ")";
}

struct CredentialPattern {
    // Group 1 is kept before the secret, group 2 is the secret, a group 3
    // (the "@" of an address, a closing quote) is kept after it.
    Regex regex;
    std::string shown;  // what replaces group 2
};

const std::vector<CredentialPattern>& credential_patterns() {
    static const std::vector<CredentialPattern>* patterns = [] {
        auto* out = new std::vector<CredentialPattern>();
        const std::string mask = kCredentialMask;
        const std::string key = json_secret_key();
        // scheme://user:password@host
        out->push_back({Regex(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^/\s:@'"]*:)([^@\s/'"]+)(@))"), mask});
        // {"api_key": "..."}. The JSON values are masked before the
        // key=value pairs and headers below: those stop at any quote, an
        // escaped one too, and would leave the rest of such a value shown.
        out->push_back({Regex(R"re((")re" + key + R"re("\s*:\s*")((?:[^"\\]|\\.)+)("))re", Regex::IGNORECASE),
                        mask});
        // {"api_key": 123}: shown as a text, so that it reads as masked
        out->push_back({Regex(R"re((")re" + key + R"re("\s*:\s*)(-?[0-9][0-9.eE+\-]*))re", Regex::IGNORECASE),
                        "\"" + mask + "\""});
        // {\"api_key\": \"...\"}: JSON kept as a string inside JSON (a
        // stored configuration repeats the JSON parameters that way). The
        // value ends at the first \" that is not an escaped quote of the
        // inner JSON (\\\"): each step takes a character, an escape of the
        // outer text, or an escape of the inner one (\\ and what follows).
        out->push_back({Regex(R"re((\\")re" + key +
                                  R"re(\\"\s*:\s*\\")((?:[^"\\]|\\[^"\\]|\\\\(?:[^"\\]|\\.))+)(\\"))re",
                              Regex::IGNORECASE),
                        mask});
        // password=..., ;pwd=..., ?token=... (up to the next separator)
        out->push_back({Regex(std::string(R"((\b(?:)") + kSecretKeys + R"()\s*=\s*)([^;&\s'",)]+))",
                              Regex::IGNORECASE),
                        mask});
        // "Authorization": "...", Cookie: ..., X-Api-Key = ...
        out->push_back({Regex(std::string(R"(((?:)") + kSecretHeaders +
                                  R"()["']?\s*[:=]\s*["']?)([^"'\n,}\])]+))",
                              Regex::IGNORECASE),
                        mask});
        // Bearer <token>, Basic <token>
        out->push_back({Regex(R"(\b((?:Bearer|Basic|Token|Digest)\s+)([A-Za-z0-9\-._~+/=]{4,}))",
                              Regex::IGNORECASE),
                        mask});
        // PASSWORD = '...': a property written as a quoted literal ('' escapes a quote)
        out->push_back({Regex(std::string(R"((\b(?:)") + kSecretKeys + R"()\s*=\s*')((?:[^']|'')+)('))",
                              Regex::IGNORECASE),
                        mask});
        return out;
    }();
    return *patterns;
}

}  // namespace

// Whether a text may hold what a pattern above masks: each pattern needs
// one of these words or the "://" of an address. Every request's text and
// SQL pass here on their way to the log, and most hold none of them: one
// scan spares them the patterns. A byte beyond ASCII sends the text to the
// patterns, whose caseless matching folds letters this scan does not.
bool may_hold_credentials(std::string_view text) {
    static constexpr std::string_view kWords[] = {"://",  "pass", "pwd",  "secret", "token",  "key",   "credential",
                                                  "sig",  "auth", "cookie", "bearer", "basic", "digest"};
    std::string lowered(text);
    for (char& c : lowered) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) return true;
        if (byte >= 'A' && byte <= 'Z') c = static_cast<char>(byte - 'A' + 'a');
    }
    for (std::string_view word : kWords)
        if (lowered.find(word) != std::string::npos) return true;
    return false;
}

std::string mask_credentials_in_text(const std::string& text) {
    if (!may_hold_credentials(text)) return text;
    std::string out = text;
    for (const CredentialPattern& pattern : credential_patterns()) {
        out = pattern.regex.replace_each(out, [&pattern](const Regex::Match& m) {
            std::string kept = m.group(1) + pattern.shown;
            if (m.has_group(3)) kept += m.group(3);
            return kept;
        });
    }
    return out;
}

bool is_credential_property(const std::string& name) {
    static const Regex whole(std::string("(?:") + kSecretKeys + R"()\z)", Regex::IGNORECASE);
    return whole.match(name).has_value();
}

bool holds_masked_credential(const std::string& text) {
    if (text.find(kCredentialMask) == std::string::npos) return false;
    bool found = false;
    for (const CredentialPattern& pattern : credential_patterns()) {
        pattern.regex.for_each_match(text, [&found](const Regex::Match& m) {
            if (m.group(2).find(kCredentialMask) != std::string::npos) found = true;
        });
        if (found) return true;
    }
    return false;
}

}  // namespace velmora
