// The metaprogramming step: the first rewrite of a request's text, before
// the parse. In this order, each on the text the one before wrote: CONST
// blocks and the @echo and @literal tokens are evaluated through one nested
// request and substituted (the constants kept for the request), feature
// lists "*(...)" are replaced by the names their SHOW listing gives, and
// @bind_keyset tokens by BIND_SQL relations over the caller's project's
// KEYSET features. The nested requests of the step never run it again.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meta/meta_scan.hpp"

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// Where a place of the text the step wrote stands in the query as written:
// back through each step's edits to the cleaned query, then to the user's.
class RewrittenPositions {
public:
    RewrittenPositions(std::string original, std::string cleaned, std::string rewritten, std::vector<TextEdits> edits);
    TextPosition original(TextPosition rewritten) const;

private:
    std::string original_, cleaned_, rewritten_;
    std::vector<TextEdits> edits_;  // from the cleaned query on, in order
};

struct MetaprogrammingResult {
    std::string text;    // the text to parse
    Value const_values;  // a dict
    // Whether any step found something to do: when none did, the text is
    // the cleaned query and parsing the query as written reads the same.
    bool changed = false;
    // Set when the text changed.
    std::shared_ptr<const RewrittenPositions> positions;
};

// Called while an error is handled: an engine error at places of the text
// the step wrote is thrown again at the places the user wrote them; any
// other error as it is.
[[noreturn]] void rethrow_at_written_positions(const RewrittenPositions& positions);

// The whole step over a query whose cleaned text the caller holds; the
// values of bind-keyset arguments are written as literals of `language`.
// Records "metaprogramming_debug" and "query_meta_transformation".
MetaprogrammingResult replace_metaprogramming_instructions(const std::string& original_query, std::string_view cleaned,
                                                           LanguageEnum language);
std::pair<std::string, Value> replace_metaprogramming_instructions(const std::string& original_query,
                                                                   LanguageEnum language = LanguageEnum::DUCKDB);

// Whether a FORMAT statement holds metaprogramming it would lay out as
// written: the word CONST, an @literal or an @bind_keyset token in code of
// the cleaned text.
bool query_has_metaprogramming(std::string_view query);
bool cleaned_has_metaprogramming(std::string_view cleaned);
// Whether the cleaned text holds a feature list "*(...)" the step would
// replace by the names its listing gives.
bool cleaned_has_feature_list(std::string_view cleaned);
// Whether the text as written holds an @echo token in code, in any case.
bool query_contains_echo(std::string_view query);

}  // namespace velmora
