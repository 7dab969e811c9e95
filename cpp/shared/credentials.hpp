// Recognising the credentials a text holds, so that whatever shows or logs a
// text can mask them and whatever stores one can tell it needs protecting.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// What stands in for a credential wherever one would be shown.
inline constexpr const char* kCredentialMask = "********";

// The text with the credentials it holds replaced by the mask: the password
// of a connection address (scheme://user:password@host), credential
// key=value pairs (password, pwd, secret, token, api key, ...), a credential
// property written as a quoted literal (PASSWORD = '...') or as a call or an
// array (PASSWORD = ARRAY['...']), a field of a ROW named by a credential
// ('...' AS Authorization), the values of credential keys in JSON (also JSON
// held as a string inside JSON), credential headers (Authorization, cookies,
// API keys) and bearer or basic tokens; the literals of a chain joined by ||
// are read as the one text they make.
std::string mask_credentials_in_text(const std::string& text);

// Whether the text holds a word (or the "://" of an address) that each
// masked credential goes with: a text without one holds nothing to mask.
bool may_hold_credentials(std::string_view text);

// Whether a name a value goes with (a property, a header, a field of a ROW
// of headers) names a credential (password, token, Authorization, ...).
bool is_credential_property(const std::string& name);

// Whether the text holds the mask where a credential belongs: the text that
// was shown in place of a definition, not a credential itself.
bool holds_masked_credential(const std::string& text);

}  // namespace velmora
