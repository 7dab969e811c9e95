#include "translator/sql/sql_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <optional>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"
#include "native_syntax/ast_builder/identifier_text.hpp"
#include "shared/dialect.hpp"
#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "shared/value_codec.hpp"
#include "translator/sql/sql_layout.hpp"
#include "translator/sql/sql_lexer.hpp"

namespace velmora {

namespace {

std::string text_form(const Value& v) { return v.is_text() ? v.as_str() : py_str(v); }

// The name a wi argument stands for.
std::string name_of(const Value& v) {
    if (v.is_text()) return v.as_str();
    if (ExprPtr e = expr_of_value(v)) {
        if (e->is_identifier()) return e->get_value_identifier();
        if (e->is_literal()) return e->get_value_feature_name();
    }
    throw TypeError("wi() name must be a str or an expression naming a feature, not " + v.type_name());
}

bool callable(const Value& v) {
    if (!v.is_object()) return false;
    return !expr_of_value(v);
}

Value call_wi(LanguageEnum language, const ValueList& args, const Dict& kwargs) {
    Value wrapper;
    bool hashed = false;
    bool when_needed = false;
    size_t names = args.size();
    if (names == 2 && callable(args[1])) {
        wrapper = args[1];
        names = 1;
    }
    if (names == 0) throw TypeError("wi() missing 1 required positional argument: 'name'");
    if (names > 2)
        throw TypeError("wi() takes from 1 to 2 positional arguments but " + std::to_string(args.size()) +
                        " were given");
    for (const auto& [key, value] : kwargs.items()) {
        const std::string k = key.is_text() ? key.as_str() : py_str(key);
        if (k == "wrapper_function") {
            wrapper = value;
        } else if (k == "hashed") {
            hashed = !value.is_none() && Codec<bool>::from(value, ArgSite{"wi() hashed"});
        } else if (k == "when_needed") {
            when_needed = !value.is_none() && Codec<bool>::from(value, ArgSite{"wi() when_needed"});
        } else {
            throw TypeError("wi() got an unexpected keyword argument '" + k + "'");
        }
    }
    std::string name = name_of(args[0]);
    if (names == 2) name += name_of(args[1]);
    std::string identifier =
        when_needed && !hashed ? identifier_when_needed(name, language) : sql_identifier(name, language, hashed);
    if (wrapper.is_none()) return Value(std::move(identifier));
    if (!wrapper.is_object())
        throw TypeError("wi() wrapper_function must be callable or None, not " + wrapper.type_name());
    Value wrapped = wrapper.as_object()->call({Value(std::move(identifier))}, Dict());
    if (!wrapped.is_text()) throw TypeError("wi() wrapper_function must return a str, not " + wrapped.type_name());
    return wrapped;
}

// Positional arguments of a template callable: exactly `count` of them.
const ValueList& positional(const char* name, size_t count, const ValueList& args, const Dict& kwargs) {
    if (!kwargs.empty())
        throw TypeError(std::string(name) + "() got an unexpected keyword argument '" +
                        text_form(kwargs.items().front().first) + "'");
    if (args.size() != count)
        throw TypeError(std::string(name) + "() takes " + std::to_string(count) + " positional arguments but " +
                        std::to_string(args.size()) + " were given");
    return args;
}

}  // namespace

Value indent_function() {
    static const Value fn(std::make_shared<Callable>("indent", [](const ValueList& args, const Dict& kwargs) {
        const ValueList& a = positional("indent", 2, args, kwargs);
        return Value(indent(Codec<std::string>::from(a[0], ArgSite{"indent() text"}),
                            Codec<int64_t>::from(a[1], ArgSite{"indent() depth"})));
    }));
    return fn;
}

Value sanitize_function() {
    static const Value fn(std::make_shared<Callable>("sanitize", [](const ValueList& args, const Dict& kwargs) {
        const ValueList& a = positional("sanitize", 2, args, kwargs);
        return Value(sanitize_static_data_in_query(a[0], Codec<LanguageEnum>::from(a[1], ArgSite{"sanitize() language"})));
    }));
    return fn;
}

std::string sql_identifier(std::string_view name, LanguageEnum language, bool hashed) {
    const DialectProfile& profile = dialect_profile(language);
    if (!hashed) return profile.quote_identifier(name);
    return profile.quote_identifier("HASHED_" + alphanum_hash(Value(name)));
}

bool is_bare_identifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool is_plain_identifier(std::string_view name, LanguageEnum language) {
    if (!is_bare_identifier(name)) return false;
    if (language == LanguageEnum::OLVEX) return native_syntax::reads_as_identifier(to_upper(name));
    return !is_sql_reserved_word(name);
}

std::string identifier_when_needed(std::string_view name, LanguageEnum language) {
    return is_plain_identifier(name, language) ? std::string(name) : sql_identifier(name, language);
}

namespace {

bool equal_but_for_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool among(std::string_view word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return equal_but_for_case(word, w); });
}

// The words that end a SELECT list.
bool ends_select_list(std::string_view word) {
    return among(word, {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "OFFSET", "UNION", "EXCEPT",
                        "INTERSECT", "WINDOW", "QUALIFY", "INTO"});
}

// Words that end an expression rather than name it (CASE ... END, x IS
// NULL): an item ending with one has no alias of its own.
bool ends_an_expression(std::string_view word) {
    return among(word, {"END", "NULL", "TRUE", "FALSE", "AND", "OR", "NOT", "IS", "DISTINCT", "ALL", "AS", "THEN",
                        "ELSE", "WHEN", "CASE", "ASC", "DESC", "LIKE", "IN", "BETWEEN"});
}

struct Piece {
    SqlTokenKind kind;
    std::string_view text;
    bool word(std::string_view w) const { return kind == SqlTokenKind::Word && equal_but_for_case(text, w); }
    bool sign(char c) const { return kind != SqlTokenKind::Word && text.size() == 1 && text[0] == c; }
    bool opens() const { return kind == SqlTokenKind::Bracket && (text == "(" || text == "[" || text == "{"); }
    bool closes() const { return kind == SqlTokenKind::Bracket && !opens(); }
    // A name the query writes: a quoted name, or a word that is neither a
    // number nor one of the words above.
    bool names() const {
        if (kind == SqlTokenKind::QuotedName) return text.size() >= 2;
        return kind == SqlTokenKind::Word && !std::isdigit(static_cast<unsigned char>(text[0])) &&
               !ends_an_expression(text);
    }
};

// The name DataFusion gives the column that a name piece writes: a quoted
// name as quoted, a bare word in lower case (empty when the word is not
// ASCII, whose folding is not this reader's affair).
std::string datafusion_name(const Piece& p) {
    std::string out;
    if (p.kind == SqlTokenKind::QuotedName) {
        const char quote = p.text.front();
        const std::string_view inner = p.text.substr(1, p.text.size() - 2);
        for (size_t i = 0; i < inner.size(); ++i) {
            out += inner[i];
            if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote) ++i;
        }
        return out;
    }
    for (char c : p.text) {
        if (static_cast<unsigned char>(c) >= 0x80) return {};
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The names of the columns of a SELECT text as DataFusion reads them, one per
// item of the first SELECT list outside every bracket (a WITH clause keeps its
// queries in brackets; the first branch of a UNION names the columns); an
// empty name for an item whose name is not plain to see (an expression
// without alias). None when there is no such list or an item is a star.
std::optional<std::vector<std::string>> datafusion_column_names(std::string_view query) {
    const std::optional<SqlLexicon> lexicon = lexicon_of(LanguageEnum::DATAFUSION);
    if (!lexicon) return std::nullopt;
    std::vector<Piece> pieces;
    for (const SqlToken& t : lex_sql(query, *lexicon))
        if (t.kind != SqlTokenKind::Space && t.kind != SqlTokenKind::LineComment &&
            t.kind != SqlTokenKind::BlockComment)
            pieces.push_back(Piece{t.kind, query.substr(t.begin, t.end - t.begin)});

    size_t at = pieces.size();
    int depth = 0;
    for (size_t i = 0; i < pieces.size() && at == pieces.size(); ++i) {
        if (pieces[i].opens()) ++depth;
        else if (pieces[i].closes()) --depth;
        else if (depth == 0 && pieces[i].word("SELECT")) at = i + 1;
    }
    if (at < pieces.size() && (pieces[at].word("DISTINCT") || pieces[at].word("ALL"))) ++at;
    if (at >= pieces.size() || pieces[at].word("ON")) return std::nullopt;

    std::vector<std::vector<const Piece*>> items(1);
    depth = 0;
    for (size_t i = at; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.opens()) ++depth;
        else if (p.closes() && --depth < 0) break;
        if (depth == 0 && ((p.kind == SqlTokenKind::Word && ends_select_list(p.text)) || p.sign(';'))) break;
        if (depth == 0 && p.sign(','))
            items.emplace_back();
        else
            items.back().push_back(&p);
    }
    std::vector<std::string> names;
    for (const auto& item : items) {
        if (item.empty() || item.back()->sign('*')) return std::nullopt;
        const Piece& last = *item.back();
        const Piece* before = item.size() > 1 ? item[item.size() - 2] : nullptr;
        // A lone name, a qualified column (t.c), an alias after AS, or one
        // that follows its expression directly (x y, f(x) y, 'a' y).
        const bool named = last.names() && (!before || before->word("AS") || before->sign('.') ||
                                             before->names() || before->kind == SqlTokenKind::Text ||
                                             before->closes());
        names.push_back(named ? datafusion_name(last) : std::string());
    }
    return names;
}

}  // namespace

std::string bound_column_identifier(std::string_view query, std::string_view name, LanguageEnum language) {
    if (language != LanguageEnum::DATAFUSION) return sql_identifier(name, language);
    const auto columns = datafusion_column_names(query);
    if (!columns) return sql_identifier(name, language);
    const std::string* found = nullptr;
    size_t matches = 0;
    for (const std::string& column : *columns) {
        if (column == name) return sql_identifier(name, language);
        if (!column.empty() && equal_but_for_case(column, name)) {
            found = &column;
            ++matches;
        }
    }
    return matches == 1 ? sql_identifier(*found, language) : sql_identifier(name, language);
}

Value wi_sql_factory(LanguageEnum language) {
    // One writer per dialect, made once: templates ask for it per query.
    static const std::array<Value, 9> writers = [] {
        std::array<Value, 9> out;
        for (size_t i = 0; i < out.size(); ++i) {
            const auto lang = static_cast<LanguageEnum>(i);
            out[i] = Value(std::make_shared<Callable>(
                "wi", [lang](const ValueList& args, const Dict& kwargs) { return call_wi(lang, args, kwargs); }));
        }
        return out;
    }();
    return writers.at(static_cast<size_t>(language));
}

std::string olvex_identifier_to_flexible_sql(std::string_view name, LanguageEnum language) {
    const DialectProfile& profile = dialect_profile(language);
    if (profile.literals.source_notation) return profile.escape_string(name);
    return profile.quote_identifier(name);
}

std::string sql_literal_string(const Value& text, LanguageEnum language) {
    return dialect_profile(language).escape_string(text_form(text));
}

std::string sanitize_static_data_in_query(const Value& value, LanguageEnum language) {
    std::string content;
    if (value.is_bool()) content = value.as_bool() ? "true" : "false";
    else if (value.is_sequence() || value.is_dict()) content = sorted_pretty_json(value);
    else content = text_form(value);
    const DialectProfile& profile = dialect_profile(language);
    if (profile.quotes_plainly(content)) return profile.escape_string(content);
    // The callers write the cell between quotes of their own, which cannot
    // hold a NUL: the cell closes them, joins the dialect's own literal of the
    // text and opens them again, so that it still reads back as the whole text.
    return "' || " + profile.quote_string(content) + " || '";
}

}  // namespace velmora
