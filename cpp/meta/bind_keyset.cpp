/*
 * Turns @bind_keyset tokens in a text into BIND_SQL(...) or, where several registry records match,
 * BIND_SQL_OR(...). Control runs from the token scan to the registry lookup, then to the filling
 * of $1, $2 and so on in the stored queries, and ends with one splice of the results into the
 * text. Argument values are not computed here: they must already lie in const_values under the
 * keys that bind_keyset_arg_key makes. The lookup also needs an active registry SQL session. Input
 * that cannot be used stops the whole replacement with an exception, so no partly replaced text is
 * returned.
 */
#include "meta/bind_keyset.hpp"

#include <algorithm>
#include <cmath>

#include "meta/meta_host.hpp"
#include "meta/meta_values.hpp"
#include "parser/query_text.hpp"
#include "shared/dialect.hpp"
#include "shared/exceptions.hpp"
#include "shared/log.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"

namespace velmora {

using namespace meta_values;

namespace {

// [begin, end) without surrounding white space.
std::pair<size_t, size_t> trimmed(std::string_view s, size_t begin, size_t end) {
    while (begin < end && is_blank(s[begin])) ++begin;
    while (end > begin && is_blank(s[end - 1])) --end;
    // Blank input gives an empty span with begin equal to end, which argument_spans keeps as an
    // empty argument.
    return {begin, end};
}

// Strips whole runs of either quote character from both ends, paired or not: "'a'" gives a, and a
// text made only of quotes gives an empty string.
std::string without_quotes(std::string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end && (s[begin] == '\'' || s[begin] == '"')) ++begin;
    while (end > begin && (s[end - 1] == '\'' || s[end - 1] == '"')) --end;
    return std::string(s.substr(begin, end - begin));
}

// The spans of the arguments of `content` (relative to it), trimmed.
std::vector<std::pair<size_t, size_t>> argument_spans(std::string_view content) {
    // Splits at commas outside quotes, comments and brackets: 'a,b', f(x, y), [1, 2] gives three
    // spans.
    std::vector<std::pair<size_t, size_t>> spans;
    // The walk below relies on the stretches coming in ascending order: k moves on only when i
    // lands exactly on the next stretch's first character.
    const std::vector<TextStretch> stretches = quoted_and_commented(content);
    size_t k = 0, depth = 0, piece = 0;
    for (size_t i = 0; i < content.size();) {
        if (k < stretches.size() && stretches[k].begin == i) {
            i = stretches[k++].end;
            continue;
        }
        const char c = content[i];
        if (c == '(' || c == '[') ++depth;
        // The depth is unsigned, so a stray closing bracket must leave it at 0; wrapping round
        // would hide all later commas.
        if ((c == ')' || c == ']') && depth > 0) --depth;
        if (c == ',' && depth == 0) {
            spans.push_back(trimmed(content, piece, i));
            piece = i + 1;
        }
        ++i;
    }
    // Content that ends right at a comma adds no last piece and empty content gives no spans,
    // while two commas in a row leave an empty span between them.
    if (piece < content.size()) spans.push_back(trimmed(content, piece, content.size()));
    return spans;
}


// Being noreturn lets literal_of end on this call without a return value.
[[noreturn]] void invalid_value(const Value& value, const std::string& keyset_name, const std::string& why) {
    throw UserException("META-BIND-KEYSET-INVALID-VALUE", "The value " + py_repr(value) + " cannot fill a placeholder of keyset '" +
                                                              keyset_name + "': " + why);
}

// The text escaped to stand inside the quoted text that `quote` opens in
// the keyset's query.
std::string escaped_inside(const Value& value, char quote, const DialectProfile& profile, const std::string& keyset_name) {
    // NULL is refused only inside quotes; in plain code literal_of writes it as the keyword NULL.
    if (value.is_none()) invalid_value(value, keyset_name, "a NULL has no text to stand inside quotes");
    if (value.is_sequence() || value.is_dict()) invalid_value(value, keyset_name, "a list or row has no text form");
    const std::string text = text_form(value);
    if (text.find('\0') != std::string::npos) invalid_value(value, keyset_name, "it holds a NUL character");
    if (quote == '\'') {
        // Under a DoubledQuote dialect the escaped form is used even where it differs from the
        // text; under the others a text passes only if escaping leaves it unchanged.
        const std::string escaped = profile.escape_string(text);
        // Where the dialect escapes with backslashes, an escaped text would
        // not read back as one quoted text of the query language.
        if (profile.string_escape != StringEscape::DoubledQuote && escaped != text)
            invalid_value(value, keyset_name, "it holds characters the dialect escapes");
        return escaped;
    }
    // For the other quote characters nothing is escaped: a text without the quote and without
    // backslashes goes in unchanged, and the rest are refused.
    if (text.find(quote) != std::string::npos || text.find('\\') != std::string::npos)
        invalid_value(value, keyset_name, std::string("it holds the quote ") + quote + " or a backslash");
    return text;
}

// The value as a literal of the dialect.
std::string literal_of(const Value& value, const DialectProfile& profile, const std::string& keyset_name) {
    // Used for placeholders in plain code, so texts and dates bring their own quotes here, unlike
    // those that escaped_inside fills into an existing quoted text.
    switch (value.kind()) {
        case Value::Kind::None: return "NULL";
        case Value::Kind::Bool: return value.as_bool() ? "TRUE" : "FALSE";
        case Value::Kind::Int: return py_str(value);
        case Value::Kind::Float:
            // Infinities and NaN would print as words, which the query would read as names rather
            // than numbers.
            if (!std::isfinite(value.as_double())) invalid_value(value, keyset_name, "it is not a finite number");
            return py_str(value);
        case Value::Kind::Str: return "'" + escaped_inside(value, '\'', profile, keyset_name) + "'";
        case Value::Kind::Object: {
            const std::string type = value.type_name();
            const std::string text = value.as_object()->str();
            if (type == "Decimal") {
                // Python prints special decimals as NaN or Infinity, whose letters fall outside
                // this set; E and + are allowed because 1E+5 is a normal decimal text.
                if (text.find_first_not_of("0123456789.-+eE") != std::string::npos)
                    invalid_value(value, keyset_name, "it is not a finite number");
                return text;
            }
            // The type is matched by its exact name, and the printed form goes through the same
            // escaping as any text, giving for example DATE '2024-01-31'.
            if (type == "date") return "DATE '" + escaped_inside(Value(text), '\'', profile, keyset_name) + "'";
            if (type == "datetime" || type == "Timestamp")
                return "TIMESTAMP '" + escaped_inside(Value(text), '\'', profile, keyset_name) + "'";
            break;
        }
        default: break;
    }
    // Lists, rows and objects of other types end here.
    invalid_value(value, keyset_name, "only texts, numbers, booleans, dates, timestamps and NULL fill a placeholder");
}

// Whether the filled query would stand whole inside BIND_SQL(...): every
// quoted text and block comment closes, parentheses balance, and no line
// comment runs to its end (it would swallow the closing parenthesis).
bool stands_whole(std::string_view query) {
    // Brackets and quotes inside the stretches are skipped, so only those in plain code count.
    const std::vector<TextStretch> stretches = quoted_and_commented(query);
    size_t k = 0;
    int64_t depth = 0;
    for (size_t i = 0; i < query.size();) {
        if (k < stretches.size() && stretches[k].begin == i) {
            const TextStretch& s = stretches[k++];
            // A comment starting with a dash is a line comment; one that closes before the end of
            // the query does no harm to the parenthesis added after it.
            if (s.kind == TextStretch::COMMENT && query[s.begin] == '-' && s.end == query.size()) return false;
            i = s.end;
            continue;
        }
        const char c = query[i];
        // A closed quoted text was jumped over as a stretch, so a quote character met here opens
        // one that does not close. The same reasoning holds for the block comment test below.
        if (c == '\'' || c == '"' || c == '`') return false;
        if (c == '/' && i + 1 < query.size() && query[i + 1] == '*') return false;
        if (c == '(') ++depth;
        // The depth is signed and tested at each step because equal counts are not enough: in a)
        // OR (b the first parenthesis takes it to -1 and would close BIND_SQL( too early.
        if (c == ')' && --depth < 0) return false;
        ++i;
    }
    return depth == 0;
}

std::string table_list(const std::vector<std::string>& tables) {
    std::string out;
    for (const std::string& table : tables) out += (out.empty() ? "" : ", ") + written_name(table);
    return out;
}

}  // namespace

// Gives the tokens in the order of the scan, with offsets into the scanned text, which
// replace_bind_keyset_tokens later uses to splice.
std::vector<BindKeysetToken> bind_keyset_tokens(const MetaScan& scan) {
    std::vector<BindKeysetToken> out;
    const std::string_view text = scan.text();
    for (const MetaToken& token : scan.tokens()) {
        if (token.kind != MetaToken::BIND_KEYSET) continue;
        // Trimming first makes empty parentheses yield no spans at all, so they fail the count
        // check below.
        const auto [begin, end] = trimmed(text, token.open + 1, token.close);
        const std::string_view content = text.substr(begin, end - begin);
        const auto spans = argument_spans(content);
        if (spans.size() < 2)
            throw UserException("META-BIND-KEYSET-INVALID-FORMAT",
                                "@bind_keyset expects at least 2 arguments (name, entity), got: " + std::string(content));
        // The end offset lies one past the closing parenthesis. Name and entity lose their quotes,
        // while the extra arguments stay as written because their key is hashed from that text.
        BindKeysetToken record{token.start, token.close + 1, without_quotes(content.substr(spans[0].first, spans[0].second - spans[0].first)),
                               without_quotes(content.substr(spans[1].first, spans[1].second - spans[1].first)), {}, {}};
        for (size_t a = 2; a < spans.size(); ++a) {
            record.extra_args.emplace_back(content.substr(spans[a].first, spans[a].second - spans[a].first));
            // Spans are relative to the trimmed content, so its start is added: content at 20 with
            // an argument at 15 gives 35 in the whole text.
            record.extra_arg_starts.push_back(begin + spans[a].first);
        }
        out.push_back(std::move(record));
    }
    return out;
}

// Shares argument_spans with bind_keyset_tokens, so an argument has the same text, and therefore
// the same key, by either route. Name and entity are included with their quotes, and no minimum
// count is enforced.
std::vector<std::string> parse_bind_keyset_args(std::string_view content) {
    std::vector<std::string> out;
    for (const auto& [begin, end] : argument_spans(content)) out.emplace_back(content.substr(begin, end - begin));
    return out;
}

// Whoever stores an evaluated argument and get_bind_keyset_arg_values must both build the key
// here. White space around the argument does not change it.
std::string bind_keyset_arg_key(std::string_view argument) {
    return "BIND_KEYSET_ARG_" + alphanum_hash_of_text(strip_unicode_space(argument));
}

// Values keep the order of extra_args, so the first one answers $1. If const_values is not a dict,
// the first argument already fails as not evaluated.
ValueList get_bind_keyset_arg_values(const std::vector<std::string>& extra_args, const Value& const_values) {
    ValueList values;
    for (const std::string& argument : extra_args) {
        const std::string key = bind_keyset_arg_key(argument);
        // Presence is judged by the pointer, not by the value, so an argument evaluated to NULL
        // counts as found.
        const Value* value = const_values.is_dict() ? const_values.as_dict().get(Value(key)) : nullptr;
        if (!value)
            throw UserException("META-BIND-KEYSET-ARG-NOT-EVALUATED",
                                "@bind_keyset argument '" + argument + "' was not evaluated. Key '" + key +
                                    "' not found in const_values.");
        values.push_back(*value);
    }
    return values;
}

std::string substitute_placeholders(std::string_view query, const ValueList& evaluated_args,
                                    const std::string& keyset_name, const std::string& entity_name,
                                    LanguageEnum language) {
    // The check looks at the stored query before any value goes in, and applies even when the
    // query has no placeholder.
    if (!stands_whole(query))
        throw UserException("META-BIND-KEYSET-INVALID-QUERY",
                            "The query of keyset '" + keyset_name + "' (entity: '" + entity_name +
                                "') leaves a quoted text, a comment or a parenthesis open: " + shown_text(query));
    struct Placeholder {
        // The span covers the dollar sign and its digits; index counts from 1, as written in the
        // query.
        size_t begin, end;
        size_t index;
        char quote;  // 0 in code, else the quote of the text it stands in
    };
    // All placeholders are located in the stored query before the output is built, so a value that
    // itself contains $2 is not filled a second time.
    std::vector<Placeholder> found;
    const std::vector<TextStretch> stretches = quoted_and_commented(query);
    size_t k = 0;
    for (size_t i = 0; i < query.size(); ++i) {
        while (k < stretches.size() && stretches[k].end <= i) ++k;
        // A dollar sign without a digit after it is ordinary text and stays.
        if (query[i] != '$' || i + 1 >= query.size() || query[i + 1] < '0' || query[i + 1] > '9') continue;
        const bool inside = k < stretches.size() && stretches[k].begin <= i;
        // Placeholders in comments stay as written and cannot cause a missing argument error.
        if (inside && stretches[k].kind == TextStretch::COMMENT) continue;
        size_t end = i + 1;
        while (end < query.size() && query[end] >= '0' && query[end] <= '9') ++end;
        const std::string digits(query.substr(i + 1, end - i - 1));
        // Leading zeros are dropped, so $01 means 1, while $0 and $000 have no other digit and
        // become index 0, refused below. At most nine digits reach std::stoul, which keeps it in
        // range.
        const size_t first = digits.find_first_not_of('0');
        // A run of digits longer than any argument list reads as past its end.
        const size_t index = first == std::string::npos ? 0
                             : digits.size() - first > 9 ? static_cast<size_t>(-1)
                                                         : static_cast<size_t>(std::stoul(digits.substr(first)));
        if (index < 1)
            throw UserException("META-BIND-KEYSET-INVALID-PLACEHOLDER", "Invalid placeholder $" + digits + " in keyset '" +
                                                                            keyset_name +
                                                                            "': placeholder indices start at 1");
        // The message counts name and entity as arguments 1 and 2: with two extra arguments, $3
        // requires argument 5 but only 4 were provided.
        if (index > evaluated_args.size())
            throw UserException("META-BIND-KEYSET-MISSING-ARG",
                                "Placeholder $" + digits + " in keyset '" + keyset_name + "' (entity: '" + entity_name +
                                    "') requires argument " +
                                    (index == static_cast<size_t>(-1) ? digits : std::to_string(index + 2)) +
                                    " in @bind_keyset, but only " + std::to_string(evaluated_args.size() + 2) +
                                    " arguments provided");
        // A stretch begins with its opening quote character, which tells the filling step how the
        // value must be escaped.
        found.push_back({i, end, index, inside ? query[stretches[k].begin] : '\0'});
        // The loop's own increment then lands on the character after the digits, so $12 is read
        // once, as 12.
        i = end - 1;
    }
    // Extra arguments that no placeholder uses are accepted without an error.
    if (found.empty()) return std::string(query);
    const DialectProfile& profile = dialect_profile(language);
    std::string out;
    size_t from = 0;
    for (const Placeholder& p : found) {
        out.append(query, from, p.begin - from);
        const Value& value = evaluated_args[p.index - 1];
        // With the text x, a bare $1 becomes 'x' with quotes of its own, while '$1' becomes 'x'
        // using the quotes already in the query. One argument may fill several placeholders.
        out += p.quote ? escaped_inside(value, p.quote, profile, keyset_name) : literal_of(value, profile, keyset_name);
        from = p.end;
    }
    out.append(query, from);
    return out;
}

// Returns a plain copy, without touching the registry, when the text has no such token.
// const_values must hold every extra argument; origin and edits may be null.
std::string replace_bind_keyset_tokens(std::string_view text, const Value& const_values, LanguageEnum language,
                                       const TextOrigin* origin, TextEdits* edits) {
    if (text.find('@') == std::string_view::npos) return std::string(text);
    const MetaScan scan(text);
    if (!scan.opens_token(MetaToken::BIND_KEYSET)) return std::string(text);
    const std::vector<BindKeysetToken> tokens = bind_keyset_tokens(scan);
    if (tokens.empty()) return std::string(text);
    // Stands in when the caller gives no origin, mapping the text onto itself.
    const TextOrigin own(text, text);
    // The splice at the end moves only forward through the text, so it depends on token spans that
    // do not overlap.
    refuse_overlapping_tokens(scan, origin ? *origin : own, false);

    // The last token first, as the errors of the lookup come; the text is
    // then put together once, left to right.
    std::vector<std::string> replacements(tokens.size());
    for (size_t t = tokens.size(); t-- > 0;) {
        const BindKeysetToken& token = tokens[t];
        // The lookup throws when nothing matches, so there is at least one match from here on.
        const std::vector<KeysetMatch> matches = lookup_all_keysets_from_registry(token.keyset_name, token.entity_name);
        const ValueList arguments =
            token.extra_args.empty() ? ValueList{} : get_bind_keyset_arg_values(token.extra_args, const_values);
        std::vector<std::string> filled;
        // Each match is filled with the same arguments, so a single stored query that cannot be
        // filled fails the whole token.
        for (const KeysetMatch& match : matches)
            filled.push_back(substitute_placeholders(match.query, arguments, token.keyset_name, token.entity_name, language));
        // With one match there is nothing to choose between, and its table list is left out of the
        // result.
        if (matches.size() == 1) {
            replacements[t] = "BIND_SQL(" + filled[0] + ")";
            continue;
        }
        log(META_MODULE, LogLevel::DEBUG, "Multiple keysets found for @bind_keyset, using BIND_SQL_OR",
            make_dict({{"keyset_name", Value(token.keyset_name)},
                       {"entity_name", Value(token.entity_name)},
                       {"count", Value(static_cast<int64_t>(matches.size()))}}));
        std::string blocks;
        // Queries q1 for table A and q2 for tables B and C give QUERY (q1) FOR TABLE A, QUERY (q2)
        // FOR TABLES (B, C). A match without tables gets no FOR part.
        for (size_t m = 0; m < matches.size(); ++m) {
            std::string block = "QUERY (" + filled[m] + ")";
            if (matches[m].tables.size() == 1)
                block += " FOR TABLE " + written_name(matches[m].tables[0]);
            else if (matches[m].tables.size() > 1)
                block += " FOR TABLES (" + table_list(matches[m].tables) + ")";
            blocks += (m ? ", " : "") + block;
        }
        replacements[t] = "BIND_SQL_OR(" + blocks + ")";
    }
    std::string out;
    size_t from = 0;
    for (size_t t = 0; t < tokens.size(); ++t) {
        out.append(text, from, tokens[t].start - from);
        out += replacements[t];
        // Edits are reported with offsets into the original text plus the new length, in ascending
        // order.
        if (edits) edits->replace(tokens[t].start, tokens[t].end, replacements[t].size());
        from = tokens[t].end;
    }
    out.append(text, from);
    return out;
}

// ------------------------------------------------------------------ the registry

Value extract_string_value_from_param(const Value& param, const Value& unnamed_dependencies) {
    // A null result means that no value could be resolved; the lookup then treats the keyset as
    // having no query.
    if (!is_mapping(param)) return Value();
    const Value kind_value = item(param, "kind");
    const std::string kind = kind_value.is_none() ? "" : to_upper(text_form(kind_value));
    Value result;
    // An identifier holds a reference, not the text itself: its value is the key of an entry in
    // unnamed_dependencies.
    if (kind == "IDENTIFIER") {
        const Value name = item(param, "value");
        if (!name.truthy() || !unnamed_dependencies.truthy()) return Value();
        const Value entry = item(unnamed_dependencies, text_form(name).c_str());
        if (!is_mapping(entry)) return Value();
        if (has(entry, "value")) {
            const Value v = item(entry, "value");
            // The entry may wrap its value once more: both {"value": "q"} and {"value": {"value":
            // "q"}} give q.
            result = is_mapping(v) && has(v, "value") ? item(v, "value") : v;
        } else if (has(entry, "params")) {
            const Value p = item(entry, "params");
            if (!is_mapping(p)) return Value();
            const Value w = item(p, "value");
            result = is_mapping(w) ? item(w, "value") : (w.truthy() ? w : Value());
        } else {
            return Value();
        }
    } else {
        result = item(param, "value");
    }
    // Reached by direct and referenced values alike: a = ''x'' becomes a = 'x'. Values that are
    // not text go back unchanged.
    if (result.is_text()) return Value(replace_all(result.as_str(), "''", "'"));
    return result;
}

namespace {

// The table names a stored "tables" parameter gives.
std::vector<std::string> stored_tables(const Value& tables, const Value& unnamed_dependencies) {
    // Names come from an inline ARRAY or from an IDENTIFIER that leads to an ARRAY_CONSTRUCTOR
    // entry. Any other shape leaves the list empty, and the match then gets no FOR TABLE part.
    ValueList entries;
    if (is_mapping(tables)) {
        const Value kind = item(tables, "kind");
        if (kind == Value("ARRAY")) {
            entries = items_of(item(tables, "value"));
        } else if (kind == Value("IDENTIFIER")) {
            const Value reference = item(tables, "value");
            if (reference.truthy() && unnamed_dependencies.truthy()) {
                const Value sub = item(unnamed_dependencies, text_form(reference).c_str());
                if (item(sub, "function") == Value("ARRAY_CONSTRUCTOR")) {
                    const Value expressions = item(item(sub, "params"), "expressions");
                    if (is_mapping(expressions) && item(expressions, "kind") == Value("ARRAY"))
                        entries = items_of(item(expressions, "value"));
                }
            }
        }
    }
    std::vector<std::string> names;
    for (const Value& entry : entries) {
        // Entries of an unexpected form are passed over, so one of them does not cost the keyset
        // its other tables.
        if (!is_mapping(entry)) continue;
        if (!has(entry, "value")) continue;
        names.push_back(without_quotes(text_form(item(entry, "value"))));
    }
    return names;
}

// A missing parameter and an empty value both give an empty string, which the lookup treats as no
// match.
std::string stored_text(const Value& param) {
    const Value value = is_mapping(param) ? item(param, "value") : Value();
    return value.truthy() ? text_form(value) : std::string();
}

bool ends_with(std::string_view text, std::string_view suffix) {
    // The size test must come first, since the unsigned subtraction would otherwise wrap and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// Returns every usable match in record order, duplicates included; that order carries over into
// BIND_SQL_OR.
std::vector<KeysetMatch> lookup_all_keysets_from_registry(const std::string& keyset_name,
                                                          const std::string& entity_name) {
    log(META_MODULE, LogLevel::DEBUG, "Looking up all keysets from registry",
        make_dict({{"keyset_name", Value(keyset_name)}, {"entity_name", Value(entity_name)}}));
    const Value session = get_registry_sql_session();
    if (session.is_none())
        throw ApplicationException("NO-REGISTRY-SQL-SESSION",
                                   "@bind_keyset registry lookup requires an active registry SQL session (set via "
                                   "registry_sql_session_scope).");
    // Both sides are compared in upper case, so the letter case of name and entity does not
    // matter.
    const std::string wanted_name = to_upper(keyset_name);
    const std::string wanted_entity = to_upper(entity_name);
    std::vector<KeysetMatch> matches;
    for (const Value& record : items_of(meta_host().keyset_records(session))) {
        const Value params = item(record, "params");
        if (params.is_none()) continue;
        const std::string name = stored_text(item(params, "name"));
        const std::string entity = stored_text(item(params, "entity"));
        if (name.empty() || to_upper(name) != wanted_name) continue;
        const std::string stored_entity = to_upper(entity);
        // A wanted CUSTOMER matches a stored DB.SALES.CUSTOMER, but the dot keeps it from matching
        // NEWCUSTOMER. It works one way only: a wanted SALES.CUSTOMER does not match a stored
        // CUSTOMER.
        if (entity.empty() || (stored_entity != wanted_entity && !ends_with(stored_entity, "." + wanted_entity)))
            continue;
        const Value unnamed = item(record, "unnamed_dependencies");
        const Value query = extract_string_value_from_param(item(params, "query"), unnamed);
        const Value feature_name = item(record, "name");
        log(META_MODULE, LogLevel::DEBUG, "Keyset query extraction",
            make_dict({{"feature_name", feature_name}, {"query_param", item(params, "query")}, {"query_value", query}}));
        const std::vector<std::string> tables = stored_tables(item(params, "tables"), unnamed);
        const std::string query_text = query.truthy() ? text_form(query) : std::string();
        // A record without a query is skipped with a warning so that other matches still count; if
        // no other is left, the lookup ends in the not found error.
        if (query_text.empty()) {
            log(META_MODULE, LogLevel::WARNING, "Keyset has no query",
                make_dict({{"feature_name", feature_name},
                           {"keyset_name", Value(keyset_name)},
                           {"entity_name", Value(entity_name)}}));
            continue;
        }
        Value shown_tables = Value::list();
        for (const std::string& table : tables) shown_tables.items().push_back(Value(table));
        log(META_MODULE, LogLevel::DEBUG, "Found keyset",
            make_dict({{"feature_name", feature_name},
                       {"keyset_name", Value(keyset_name)},
                       {"entity_name", Value(entity_name)},
                       {"stored_entity", Value(entity)},
                       {"query", Value(query_text)},
                       {"tables", shown_tables}}));
        matches.push_back({query_text, tables});
    }
    // Throwing here instead of returning an empty list is what lets replace_bind_keyset_tokens
    // build its result without an empty case.
    if (matches.empty())
        throw UserException("META-BIND-KEYSET-NOT-FOUND", "No keyset found with name='" + keyset_name + "' and entity='" +
                                                              entity_name + "' in the registry.");
    log(META_MODULE, LogLevel::DEBUG, "Found matching keysets",
        make_dict({{"keyset_name", Value(keyset_name)},
                   {"entity_name", Value(entity_name)},
                   {"count", Value(static_cast<int64_t>(matches.size()))}}));
    return matches;
}

}  // namespace velmora
