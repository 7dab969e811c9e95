// A lexer that finds where the quoted texts, quoted names and comments of a
// SQL text start and end, under one language's lexical rules, and cuts the
// rest into words and single characters. The SQL layout, the indentation and
// the feature-reference scanner use it so that they never change or read the
// inside of a literal.
//
// A text whose language is not known is read under the rules of every target
// language (SqlReadings): a position counts as outside every literal only
// when all of them agree.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/dialect.hpp"
#include "shared/enums.hpp"

namespace velmora {

enum class SqlTokenKind {
    Space,         // blanks, tabs, line breaks
    Word,          // letters, digits, _ $ @ and every non-ASCII byte
    Text,          // a quoted text: '...', E'...', $$...$$, and "..." where it is a text
    QuotedName,    // "..." or `...` where it is a name
    LineComment,   // -- or # up to, not including, the line break
    BlockComment,  // /* ... */
    Bracket,       // ( ) [ ] { }
    Separator,     // , ;
    Other,         // any other single character
};

struct SqlToken {
    SqlTokenKind kind;
    size_t begin;
    size_t end;
    // Where the quote or comment opens: past a prefix such as the E of E'...'.
    size_t open;
    bool literal() const {
        return kind == SqlTokenKind::Text || kind == SqlTokenKind::QuotedName || kind == SqlTokenKind::LineComment ||
               kind == SqlTokenKind::BlockComment;
    }
};

// The tokens of `sql`, in order, covering every byte. A quoted text or
// comment that the text does not close runs to its end.
std::vector<SqlToken> lex_sql(std::string_view sql, const SqlLexicon& lexicon);

// The lexical rules of a language, or none for a text of unknown language.
std::optional<SqlLexicon> lexicon_of(std::optional<LanguageEnum> language);

// The readings of one text: under one lexicon when the language is known;
// otherwise under each target language's, of which only those that can
// differ on this text are made.
class SqlReadings {
public:
    SqlReadings(std::string_view sql, std::optional<LanguageEnum> language);

    // The first reading (DuckDB's rules when the language is unknown).
    const std::vector<SqlToken>& tokens() const { return readings_.front(); }
    // Whether every reading puts the quoted texts, names and comments in the
    // same places.
    bool agree() const;
    // Whether the byte at `pos` lies inside a quoted text or name (comments
    // excluded) in any reading; `pos` ascending across calls of one cursor.
    class Cursor {
    public:
        explicit Cursor(const SqlReadings& readings) : readings_(readings), next_(readings.readings_.size(), 0) {}
        bool inside_quotes(size_t pos);
        bool inside_literal(size_t pos);

    private:
        bool inside(size_t pos, bool with_comments);
        const SqlReadings& readings_;
        std::vector<size_t> next_;
    };

private:
    std::vector<std::vector<SqlToken>> readings_;
};

}  // namespace velmora
