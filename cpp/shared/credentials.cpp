#include "shared/credentials.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/regex.hpp"
#include "shared/string_utils.hpp"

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
        // ROW('...' AS Authorization): a field of a ROW of headers or parameters
        out->push_back({Regex(std::string(R"re((')((?:[^']|'')+)('\s+AS\s+"?(?:)re") + kSecretKeys + "|" +
                                  kSecretHeaders + R"re()\b))re",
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

// Where each bracket ( [ { of `text` closes and each closing one opens
// (npos when it does not), with quoted stretches ('...' with '' inside,
// "...") read as text: one pass, however many values ask.
struct Brackets {
    std::vector<size_t> close_of, open_of;
};

Brackets brackets_of(std::string_view text) {
    Brackets out{std::vector<size_t>(text.size(), std::string_view::npos),
                 std::vector<size_t>(text.size(), std::string_view::npos)};
    std::vector<size_t> open;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            // To the closing quote; a doubled quote stands for one inside.
            size_t j = i + 1;
            while (j < text.size() && (text[j] != c || (j + 1 < text.size() && text[j + 1] == c)))
                j += text[j] == c ? 2 : 1;
            i = j;
        } else if (c == '(' || c == '[' || c == '{') {
            open.push_back(i);
        } else if ((c == ')' || c == ']' || c == '}') && !open.empty()) {
            out.close_of[open.back()] = i;
            out.open_of[i] = open.back();
            open.pop_back();
        }
    }
    return out;
}

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A credential whose value is a call or an array is masked whole, to its
// closing bracket (the patterns below stop at its first bracket or quote):
// the value of a property (PASSWORD = ARRAY['...']) and a field of a ROW
// (ROW(CAST('...' AS VARCHAR) AS Authorization)).
std::string mask_expression_values(const std::string& text) {
    static const std::string names = std::string("(?:") + kSecretKeys + "|" + kSecretHeaders + ")";
    static const Regex property_call(
        std::string(R"(\b(?:)") + kSecretKeys + R"()\s*=\s*([A-Za-z_][A-Za-z0-9_]*\s*[\[(]))", Regex::IGNORECASE);
    static const Regex field_call(std::string(R"([\])]\s+AS\s+"?)") + names + R"(\b)", Regex::IGNORECASE);
    std::vector<std::pair<size_t, size_t>> spans;
    std::optional<Brackets> brackets;
    auto of = [&]() -> const Brackets& {
        if (!brackets) brackets = brackets_of(text);
        return *brackets;
    };
    property_call.for_each_match(text, [&](const Regex::Match& m) {
        const size_t close = of().close_of[m.end() - 1];
        if (close != std::string_view::npos) spans.emplace_back(m.start(1), close + 1);
    });
    field_call.for_each_match(text, [&](const Regex::Match& m) {
        const size_t open = of().open_of[m.start()];
        if (open == std::string_view::npos) return;
        // Back over the name of the call (CAST, ARRAY), when there is one.
        size_t begin = open;
        while (begin > 0 && text[begin - 1] == ' ') --begin;
        const size_t name_end = begin;
        while (begin > 0 && is_name_char(text[begin - 1])) --begin;
        spans.emplace_back(begin == name_end ? open : begin, m.start() + 1);
    });
    if (spans.empty()) return text;
    std::sort(spans.begin(), spans.end());
    std::string out;
    size_t last = 0;
    for (const auto& [begin, end] : spans) {
        if (begin < last) continue;
        out.append(text, last, begin - last);
        out += kCredentialMask;
        last = end;
    }
    out.append(text, last, std::string::npos);
    return out;
}

// The spans of `text` that a pattern below takes as a secret.
std::vector<std::pair<size_t, size_t>> secret_spans(const std::string& text) {
    std::vector<std::pair<size_t, size_t>> spans;
    for (const CredentialPattern& pattern : credential_patterns())
        pattern.regex.for_each_match(text, [&spans](const Regex::Match& m) { spans.push_back(m.spans[2]); });
    return spans;
}

// 'postgresql://app:' || 'secret' || '@db/x': the literals of a chain joined
// by || are read as the one text they make, and each keeps its own quotes
// with the part of a secret it holds masked.
std::string mask_literal_chains(const std::string& text) {
    static const Regex chain(R"('(?:[^']|'')*'(?:\s*\|\|\s*'(?:[^']|'')*')+)");
    static const Regex literal(R"('((?:[^']|'')*)')");
    return chain.replace_each(text, [](const Regex::Match& m) {
        const std::string whole = m.group(0);
        struct Piece {
            size_t begin, end;  // of its contents, in `whole`
            size_t joined_at;
        };
        std::vector<Piece> pieces;
        std::string joined;
        literal.for_each_match(whole, [&](const Regex::Match& lit) {
            pieces.push_back({lit.start(1), lit.end(1), joined.size()});
            joined += replace_all(lit.group(1), "''", "'");
        });
        const std::vector<std::pair<size_t, size_t>> spans = secret_spans(joined);
        if (spans.empty()) return whole;
        std::string out;
        size_t last = 0;
        for (const Piece& piece : pieces) {
            out.append(whole, last, piece.begin - last);
            std::string contents = whole.substr(piece.begin, piece.end - piece.begin);
            std::string unquoted = replace_all(contents, "''", "'");
            const size_t from = piece.joined_at, to = piece.joined_at + unquoted.size();
            // The secret's part in this piece, in the piece's own characters.
            size_t cut_begin = std::string::npos, cut_end = 0;
            for (const auto& [begin, end] : spans) {
                const size_t a = std::max(begin, from), b = std::min(end, to);
                if (a >= b) continue;
                cut_begin = std::min(cut_begin, a - from);
                cut_end = std::max(cut_end, b - from);
            }
            if (cut_begin != std::string::npos)
                unquoted = unquoted.substr(0, cut_begin) + kCredentialMask + unquoted.substr(cut_end);
            out += replace_all(unquoted, "'", "''");
            last = piece.end;
        }
        out.append(whole, last, std::string::npos);
        return out;
    });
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
    std::string out = mask_literal_chains(mask_expression_values(text));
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
    static const Regex whole(std::string("(?:") + kSecretKeys + "|" + kSecretHeaders + R"()\z)", Regex::IGNORECASE);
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
