// Whether a name can be written bare where the grammar reads an identifier.
#pragma once

#include <string_view>

namespace velmora::native_syntax {

// True when `text` (upper case, as the parser sees a query) lexes as one
// token that can begin an identifier: a plain or digit-led name, or a keyword
// the grammar also takes as a name. Anything else, such as a reserved word,
// a text with a blank or one in quotes, must be quoted to read back as the
// same name.
bool reads_as_identifier(std::string_view text);

// The same answer found by running the lexer over the text: what
// reads_as_identifier gives without its table of keywords.
bool lexes_as_identifier(std::string_view text);

}  // namespace velmora::native_syntax
