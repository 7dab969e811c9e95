// Bind-keyset tokens: @bind_keyset(name, entity, arguments...) is replaced
// by a BIND_SQL relation over the query of the one KEYSET feature of the
// caller's project that matches the name and the entity, or by BIND_SQL_OR
// with one block per match when several do. The further arguments are
// evaluated with the constants of the query (under bind_keyset_arg_key) and
// fill the placeholders $1, $2, ... of the keyset's query as literals.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "meta/meta_scan.hpp"
#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

struct BindKeysetToken {
    size_t start;  // byte offset of the "@"
    size_t end;    // just after the closing ")"
    std::string keyset_name;  // the first argument without surrounding quotes
    std::string entity_name;  // the second argument without surrounding quotes
    std::vector<std::string> extra_args;   // the further arguments, trimmed
    std::vector<size_t> extra_arg_starts;  // where each begins in the text
};

// The tokens of a scanned text, in text order. One with fewer than two
// arguments is the UserException "META-BIND-KEYSET-INVALID-FORMAT".
std::vector<BindKeysetToken> bind_keyset_tokens(const MetaScan& scan);

// The arguments of a token's content, trimmed: split at the commas outside
// parentheses, brackets, quoted texts and comments. An empty content has
// none; a trailing comma adds none.
std::vector<std::string> parse_bind_keyset_args(std::string_view content);

// "BIND_KEYSET_ARG_" and the hash of the trimmed argument: the constant the
// evaluation defines for it.
std::string bind_keyset_arg_key(std::string_view argument);

// The evaluated values of the extra arguments, in order. An argument whose
// key the constants lack is "META-BIND-KEYSET-ARG-NOT-EVALUATED" (a token
// that an @echo wrote has arguments nobody evaluated).
ValueList get_bind_keyset_arg_values(const std::vector<std::string>& extra_args, const Value& const_values);

// The keyset query with every placeholder $N filled with value N: inside a
// quoted text as the text escaped for it, elsewhere as a literal of the
// dialect; placeholders in comments stay. Errors:
// "META-BIND-KEYSET-INVALID-PLACEHOLDER" ($0), "META-BIND-KEYSET-MISSING-ARG",
// "META-BIND-KEYSET-INVALID-VALUE" (a value with no such form),
// "META-BIND-KEYSET-INVALID-QUERY" (quotes or parentheses that do not close).
std::string substitute_placeholders(std::string_view query, const ValueList& evaluated_args,
                                    const std::string& keyset_name, const std::string& entity_name,
                                    LanguageEnum language = LanguageEnum::DUCKDB);

// Every token of the text replaced, the last one first. `origin` places the
// refusal of nested tokens in the user's text.
std::string replace_bind_keyset_tokens(std::string_view text, const Value& const_values,
                                       LanguageEnum language = LanguageEnum::DUCKDB,
                                       const TextOrigin* origin = nullptr, TextEdits* edits = nullptr);

// --- the registry

struct KeysetMatch {
    std::string query;
    std::vector<std::string> tables;
};

// The KEYSET features of the caller's project whose name is `keyset_name`
// (case ignored) and whose entity is `entity_name` or ends in "." and it:
// "NO-REGISTRY-SQL-SESSION" without a bound session,
// "META-BIND-KEYSET-NOT-FOUND" when none has a query.
std::vector<KeysetMatch> lookup_all_keysets_from_registry(const std::string& keyset_name,
                                                          const std::string& entity_name);

// The text value of a stored parameter (a literal, or an identifier naming
// an unnamed sub-feature that holds it); none when there is none.
Value extract_string_value_from_param(const Value& param, const Value& unnamed_dependencies);

}  // namespace velmora
