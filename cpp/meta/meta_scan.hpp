// The scan that finds the metaprogramming of a query text: CONST blocks, the
// @echo, @literal and @bind_keyset tokens and the feature lists "*(...)".
// It reads the text as the Olvex lexer does: string literals, backquoted
// texts, double-quoted names and comments hide what they hold, and a
// parenthesis closes the one it matches at the same level of code. One pass
// over the text finds everything, so the cost is linear in its length
// however the constructs nest or repeat.
//
// Offsets in this interface are bytes of the UTF-8 text; CodePoints turns
// them into the code-point positions the host's strings count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <memory>

#include "parser/bridge/source_positions.hpp"
#include "parser/query_text.hpp"
#include "shared/value.hpp"

namespace velmora {

inline constexpr size_t kNoPosition = static_cast<size_t>(-1);

// How the words of the at-tokens may be written.
enum class TokenCase {
    UPPER_OR_LOWER,  // @ECHO or @echo, never @Echo
    ANY,             // any mix of cases
};

struct MetaToken {
    enum Kind { ECHO, LITERAL, BIND_KEYSET } kind;
    size_t start;  // the "@"
    size_t open;   // the "(" after the word
    size_t close;  // the ")" that matches it
};

struct ConstBlock {
    size_t start;        // the C of CONST
    size_t body;         // just after CONST and the white space after it
    size_t content_end;  // just after the last character of the definitions
    size_t end;          // just after the ";" that ends it, else content_end
};

struct FeatureListPattern {
    size_t star;   // the "*"
    size_t open;   // the "(" right after it
    size_t close;  // the ")" that matches it
};

class MetaScan {
public:
    explicit MetaScan(std::string_view text, TokenCase token_case = TokenCase::UPPER_OR_LOWER);

    std::string_view text() const { return text_; }
    // The quoted texts and comments, in order.
    const std::vector<TextStretch>& stretches() const { return stretches_; }
    // Every token whose "(" has a matching ")", in text order; a token inside
    // another one's parentheses is listed too.
    const std::vector<MetaToken>& tokens() const { return tokens_; }
    // Whether the code holds "@" and the word of a token of that kind, then
    // "(", closed or not.
    bool opens_token(MetaToken::Kind kind) const { return opened_[kind]; }
    // The word CONST in code, standing alone.
    bool has_const_word() const { return has_const_word_; }
    // CONST blocks: the word at the outermost level, white space, and the
    // definitions up to the first ";", SELECT or WITH of that level. A CONST
    // without such a follower opens no block.
    const std::vector<ConstBlock>& const_blocks() const { return const_blocks_; }
    // "*(" where a select item starts (after SELECT, RETURN, TRACE, DEFINE,
    // WITH, FOR, CROSS or a comma), with its closing parenthesis: a "*"
    // after an operand multiplies.
    const std::vector<FeatureListPattern>& feature_lists() const { return feature_lists_; }

    // The ")" that closes the code "(" at `open`, or kNoPosition.
    size_t closing(size_t open) const;
    // Whether `pos` lies in code (in no quoted text or comment).
    bool in_code(size_t pos) const;
    // The text from `begin` to `end` with every comment character but a line
    // break turned into a space.
    std::string comments_blanked(size_t begin, size_t end) const;

private:
    void scan(TokenCase token_case);
    void find_const_blocks();

    std::string_view text_;
    std::vector<TextStretch> stretches_;
    std::vector<MetaToken> tokens_;
    std::vector<ConstBlock> const_blocks_;
    std::vector<FeatureListPattern> feature_lists_;
    // (open, close) of every code "(", in text order; close kNoPosition when
    // the text ends first.
    std::vector<std::pair<size_t, size_t>> parentheses_;
    // CONST words at the outermost level and the ";", SELECT and WITH there.
    std::vector<size_t> const_words_;
    std::vector<size_t> followers_;
    bool opened_[3] = {false, false, false};
    bool has_const_word_ = false;
};

// Byte offsets of a text as code-point positions, and as lines (from 1)
// and columns (from 0, in code points).
class CodePoints {
public:
    explicit CodePoints(std::string_view text);
    int64_t index(size_t byte_offset) const;
    size_t byte_offset(int64_t index) const;  // kNoPosition past the end
    std::pair<int64_t, int64_t> line_and_column(size_t byte_offset) const;
    // The byte offset of a line and column, or kNoPosition outside the text.
    size_t byte_offset_at(int64_t line, int64_t column) const;

private:
    std::string_view text_;
    bool ascii_ = true;
    std::vector<size_t> starts_;  // byte offset of each code point, then the size
    std::vector<size_t> line_starts_;  // byte offset of each line's start
};

// Where a byte offset of the scanned text stands in the text the user
// wrote: the scanned text is the user's text cleaned for the parser (the
// same text when `original` is it).
class TextOrigin {
public:
    TextOrigin(std::string_view scanned, std::string_view original);
    // (line from 1, column from 0 in code points) in the user's text.
    std::pair<int64_t, int64_t> position(size_t byte_offset) const;
    // A list of one Location.
    Value location(size_t byte_offset) const;
    // "line L, column C".
    std::string where(size_t byte_offset) const;

private:
    CodePoints scanned_;
    std::shared_ptr<const SourcePositions> positions_;  // null when the texts are one
};

// A text as a message shows it: whole when short, else its start and "...".
std::string shown_text(std::string_view text);

// The text of a token as written, from its "@" to its ")".
std::string token_text(const MetaScan& scan, const MetaToken& token);
// The word of a token as "@echo", "@literal" or "@bind_keyset".
const char* token_word(MetaToken::Kind kind);

// Refuses, in text order, a token inside another one's parentheses with
// the UserException "META-NESTED-TOKEN" and, when `const_blocks` is set, a
// token inside a CONST block with "META-TOKEN-IN-CONST-BLOCK": the edits of
// the step would overlap.
void refuse_overlapping_tokens(const MetaScan& scan, const TextOrigin& origin, bool const_blocks);

// How a text was rewritten from the one before it: the stretches of the
// source replaced, left to right, each with the length of its replacement.
class TextEdits {
public:
    // [begin, end) of the source became `length` bytes; after every earlier edit.
    void replace(size_t begin, size_t end, size_t length);
    // The source offset an offset of the rewritten text comes from: inside a
    // replacement, where the replaced stretch begins.
    size_t source_offset(size_t rewritten) const;
    bool empty() const { return edits_.empty(); }

private:
    struct Edit {
        size_t begin, end, length;
        size_t rewritten_begin;
    };
    std::vector<Edit> edits_;
};

// The text with every run of a line break, white space and a line break
// outside quoted texts made one line break, then stripped of surrounding
// white space; `edits` (when given) records what changed.
std::string collapse_blank_lines(std::string_view text, TextEdits* edits = nullptr);

// The code-point index of the ")" that closes the "(" at code point
// `start_pos`, or -1: when no "(" of code stands there, or the text ends
// first. Parentheses inside quoted texts and comments do not count.
int64_t find_matching_parentheses(std::string_view text, int64_t start_pos);

// The text with every comment character but a line break made a space, one
// per code point, so every position keeps its place. Quoted texts hold no
// comments.
std::string blank_sql_comments(std::string_view text);

// ASCII white space, as the scan skips it.
bool is_blank(char c);

// Whether the byte may continue a name (letters, digits, "_", "@", and
// every byte of a non-ASCII character).
bool is_word_byte(unsigned char c);

}  // namespace velmora
