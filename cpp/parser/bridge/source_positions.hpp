// Positions in the cleaned text that the parser read, taken back to the text
// the user wrote. Cleaning upper-cases, quotes feature names, drops doubled
// parentheses and trims the ends, so a line or column of the cleaned text can
// be off by the trimmed lines and the characters added or dropped before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TextPosition {
    int64_t line = 1;    // from 1
    int64_t column = 0;  // from 0, in code points
};

class SourcePositions {
public:
    SourcePositions(std::string_view original, std::string_view cleaned);
    // The original position of a cleaned one; a position past the end maps
    // past the end of the original's last aligned character.
    TextPosition original(TextPosition cleaned) const;

private:
    static std::vector<size_t> line_starts(const std::u32string& text);
    std::u32string original_;
    std::vector<size_t> cleaned_lines_;
    std::vector<size_t> original_lines_;
    std::vector<size_t> to_original_;  // cleaned index -> original index, one past the end included
};

// Called while an error is being handled: an engine error that carries
// positions of `cleaned` is thrown again with them taken back to `original`;
// any other error is thrown again as it is.
[[noreturn]] void rethrow_at_original_positions(std::string_view original, std::string_view cleaned);

}  // namespace velmora
