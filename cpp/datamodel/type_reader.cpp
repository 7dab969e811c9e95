// Reads a type text back into a type. It reads what the serializer writes
// for the query language and the type texts of the language and of DuckDB:
//
//   type    := base ("[" "]")*
//   base    := ("ROW" | "STRUCT") ("<" fields? ">" | "(" fields? ")")
//            | ("ARRAY" | "LIST") ("<" type ">" | "(" type ")")
//            | "INDEX" "(" type ("," type)? ")"
//            | "TIMESTAMP" ("(" int ")")? ("WITH TIME ZONE" | "WITHOUT TIME ZONE")? entity?
//            | "DECIMAL" ("(" int "," int ")")? entity?
//            | scalar-name entity?
//   fields  := field ("," field)*
//   field   := name? type          name: identifier or "double-quoted"
//   entity  := "#" (identifier-with-dots | "double-quoted")
//
// Keywords and scalar names are read without regard to case; aliases
// (INTEGER, INT64, STRING, ...) give their canonical names; UNKNOWN and EMPTY
// give UnknownType and EmptyType. The whole text may be put in parentheses.
#include <cctype>

#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

struct ReadError {
    size_t offset;
    std::string what;
};

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool entity_char(char c) { return ident_char(c) || c == '.'; }

std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool is_structured_family(std::string_view name) {
    return name.starts_with("ARRAY") || name == "ROW" || name == "INDEX";
}

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    TypePtr read_all() {
        skip_space();
        TypePtr t;
        if (peek() == '(') {
            ++pos_;
            t = read_type();
            expect(')');
        } else {
            t = read_type();
        }
        skip_space();
        if (pos_ < s_.size()) fail("unexpected text after the type");
        return t;
    }

private:
    [[noreturn]] void fail(std::string what) const { throw ReadError{pos_, std::move(what)}; }

    void skip_space() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    char peek() {
        skip_space();
        return pos_ < s_.size() ? s_[pos_] : '\0';
    }

    bool accept(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    void expect(char c) {
        if (!accept(c)) fail(pos_ < s_.size() ? std::string("expected '") + c + "'" : std::string("unexpected end of text, expected '") + c + "'");
    }

    // The next identifier, or empty when none starts here.
    std::string_view word() {
        skip_space();
        if (pos_ >= s_.size() || !ident_start(s_[pos_])) return {};
        size_t start = pos_;
        while (pos_ < s_.size() && ident_char(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }

    bool accept_keyword(std::string_view keyword) {
        size_t save = pos_;
        if (upper_ascii(word()) == keyword) return true;
        pos_ = save;
        return false;
    }

    int64_t integer() {
        skip_space();
        size_t start = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        if (start == pos_) fail("expected a whole number");
        if (pos_ - start > 9) {
            pos_ = start;
            fail("number too large");
        }
        return std::stoll(std::string(s_.substr(start, pos_ - start)));
    }

    // A double-quoted text with doubled quotes inside; the opening quote is next.
    std::string quoted_text() {
        size_t start = pos_;
        ++pos_;
        std::string out;
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c != '"') {
                out += c;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '"') {
                out += '"';
                ++pos_;
                continue;
            }
            return out;
        }
        pos_ = start;
        fail("unterminated quoted name");
    }

    // One more level of reading, refused past the nesting a type may have,
    // so that the reader's own recursion stays bounded too.
    void deeper() {
        if (++depth_ > kMaxTypeNesting) fail("type nested too deeply");
    }

    TypePtr read_type() {
        // The levels of this type end with it, also when reading it fails
        // and a field is read again another way.
        struct RestoreDepth {
            int& depth;
            int saved;
            ~RestoreDepth() { depth = saved; }
        } restore{depth_, depth_};
        deeper();
        TypePtr t = read_base();
        while (true) {
            size_t save = pos_;
            if (!accept('[')) break;
            if (!accept(']')) {
                pos_ = save;
                ++pos_;
                fail("expected ']'");
            }
            // Suffixes wrap whatever came before them, however deep it is.
            if (t->nesting() >= kMaxTypeNesting) fail("type nested too deeply");
            t = array_type(std::move(t));
        }
        return t;
    }

    TypePtr read_base() {
        size_t start = (skip_space(), pos_);
        std::string_view w = word();
        if (w.empty()) fail(pos_ < s_.size() ? "expected a type" : "unexpected end of text, expected a type");
        std::string name = upper_ascii(w);
        if (name == "ROW" || name == "STRUCT") return read_row();
        if (name == "ARRAY" || name == "LIST") return read_array();
        if (name == "INDEX") return read_index();
        if (name == "TIMESTAMP") return read_timestamp();
        if (name == "DECIMAL") return read_decimal();
        std::string canonical = canonical_type_name(name);
        if (canonical == "UNKNOWN") return unknown_type();
        if (canonical == "EMPTY") return empty_type();
        if (!enum_from_name<DataTypeEnum>(canonical) || is_structured_family(canonical)) {
            pos_ = start;
            fail("unknown type name " + py_repr_string(w));
        }
        ScalarParams p;
        p.entity = read_entity();
        return scalar_type(std::move(canonical), std::move(p));
    }

    char open_bracket() {
        if (accept('<')) return '>';
        if (accept('(')) return ')';
        fail("expected '<' or '('");
    }

    TypePtr read_array() {
        char close = open_bracket();
        TypePtr element = read_type();
        expect(close);
        return array_type(std::move(element));
    }

    TypePtr read_row() {
        char close = open_bracket();
        RowFields fields;
        if (!accept(close)) {
            do {
                fields.push_back(read_field());
            } while (accept(','));
            if (!accept(close)) fail(std::string(pos_ < s_.size() ? "" : "unexpected end of text, ") + "expected ',' or '" + close + "'");
        }
        return RowType::make(std::move(fields));
    }

    // A field is a name and a type, or a type alone (an unnamed field). A
    // word followed by a type is a name (so ROW<INT INT> names its field
    // INT); otherwise the word starts the type (ROW<TIMESTAMP WITH TIME ZONE>).
    RowFieldPtr read_field() {
        if (peek() == '"') {
            std::string name = quoted_text();
            return RowField::make(std::move(name), read_type());
        }
        size_t start = pos_;
        std::string_view w = word();
        if (!w.empty()) {
            try {
                TypePtr t = read_type();
                return RowField::make(std::string(w), std::move(t));
            } catch (const ReadError& as_named) {
                size_t named_end = as_named.offset;
                pos_ = start;
                try {
                    return RowField::make("", read_type());
                } catch (const ReadError& as_unnamed) {
                    // Report whichever reading got further.
                    throw as_unnamed.offset >= named_end ? as_unnamed : as_named;
                }
            }
        }
        return RowField::make("", read_type());
    }

    TypePtr read_index() {
        expect('(');
        TypePtr key = read_type();
        TypePtr element = accept(',') ? read_type() : unknown_type();
        expect(')');
        return IndexType::make(std::move(key), std::move(element));
    }

    TypePtr read_timestamp() {
        ScalarParams p;
        if (accept('(')) {
            p.precision = integer();
            expect(')');
        }
        size_t save = pos_;
        if (accept_keyword("WITH")) {
            if (!accept_keyword("TIME") || !accept_keyword("ZONE")) {
                pos_ = save;
                fail("expected WITH TIME ZONE");
            }
            p.with_time_zone = true;
        } else if (accept_keyword("WITHOUT")) {
            if (!accept_keyword("TIME") || !accept_keyword("ZONE")) {
                pos_ = save;
                fail("expected WITHOUT TIME ZONE");
            }
        }
        p.entity = read_entity();
        return scalar_type("TIMESTAMP", std::move(p));
    }

    TypePtr read_decimal() {
        ScalarParams p;
        if (accept('(')) {
            p.width = integer();
            expect(',');
            p.scale = integer();
            expect(')');
        }
        p.entity = read_entity();
        return scalar_type("DECIMAL", std::move(p));
    }

    std::optional<std::string> read_entity() {
        if (!accept('#')) return std::nullopt;
        if (peek() == '"') return quoted_text();
        size_t start = pos_;
        while (pos_ < s_.size() && entity_char(s_[pos_])) ++pos_;
        if (start == pos_) fail("expected an entity name after '#'");
        return std::string(s_.substr(start, pos_ - start));
    }

    std::string_view s_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

TypePtr deserialize_type(std::string_view text) {
    try {
        return Reader(text).read_all();
    } catch (const ReadError& e) {
        throw ApplicationException("INVALID-TYPE-TEXT", "Cannot read type text " + py_repr_string(text) + ": " +
                                                            e.what + " at offset " + std::to_string(e.offset));
    }
}

}  // namespace velmora
