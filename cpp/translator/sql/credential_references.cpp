/*
 * Swaps credentials out of finished SQL by matching text, not by tracking where each was written.
 * Every credential slot of the features is rendered as a literal of the target dialect, and the
 * renderings become the keys of a map. The SQL is then lexed with that dialect's lexicon, and a
 * text token equal to a key gives way to a reference, while everything between the matches is
 * copied through unchanged.
 */
#include "translator/sql/credential_references.hpp"

#include <cctype>
#include <unordered_map>

#include "datamodel/expr_and_features/credential_slots.hpp"
#include "datamodel/expr_and_features/expression_factory.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "translator/sql/literal_rendering.hpp"
#include "translator/sql/sql_lexer.hpp"

namespace velmora {

namespace {

// An empty result means the language has no reference form, which write_credential_references
// turns into an exception. The name is inserted without escaping, so it relies on the characters
// credential_reference_name lets through.
std::string reference_sql(const std::string& name, LanguageEnum language) {
    switch (language) {
        case LanguageEnum::DUCKDB: return "getvariable('" + name + "')";
        case LanguageEnum::BIGQUERY: return "@" + name;
        case LanguageEnum::DATAFUSION: return "$" + name;
        default: return {};
    }
}

std::string whose(const CredentialReference& reference) {
    std::string out = reference.feature_name + " (" + reference.parameter;
    if (!reference.field.empty()) out += " " + reference.field;
    return out + ")";
}

}  // namespace

Value CredentialReference::to_dict() const {
    return make_dict({{"reference", Value(reference)},
                      {"feature_name", Value(feature_name)},
                      {"parameter", Value(parameter)},
                      {"field", field.empty() ? Value() : Value(field)}});
}

std::string credential_reference_name(const std::string& feature_name, const std::string& parameter,
                                      const std::string& field) {
    // The hash is taken over this dotted text, before any character is replaced. Features "a.b"
    // and "a_b" with parameter "c" both spell a_b_c, but hash "a.b.c" and "a_b.c".
    std::string place = feature_name + "." + parameter;
    if (!field.empty()) place += "." + field;
    std::string name;
    for (const char c : place) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast above matters because std::isalnum is undefined for negative values, and the
        // 0x80 bound keeps a locale from admitting other letters. A two-byte UTF-8 character
        // becomes two underscores.
        name += (byte < 0x80 && (std::isalnum(byte) || c == '_')) ? c : '_';
    }
    return name + "_" + alphanum_hash_of_text(place);
}

std::string write_credential_references(const std::string& sql, const LocalFeatures& features, LanguageEnum language,
                                        std::vector<CredentialReference>& written) {
    // The literal each credential is written as -> whose it is.
    std::unordered_map<std::string, CredentialReference> by_literal;
    for (const auto& [name, held] : features.all_items()) {
        if (!held) continue;
        for_each_credential_slot(*held, &features, [&](const CredentialSlot& slot) {
            const std::string literal = display_literal_token(Value(Expression::LiteralVarchar(slot.secret)), language);
            const std::string reference = credential_reference_name(slot.feature_name, slot.parameter, slot.field);
            // Slots holding the same secret render to the same literal, so the first one visited
            // supplies the reference for all of them.
            by_literal.try_emplace(literal,
                                   CredentialReference{reference, slot.feature_name, slot.parameter, slot.field});
        });
    }
    if (by_literal.empty()) return sql;
    const std::optional<SqlLexicon> lexicon = lexicon_of(language);
    if (!lexicon) return sql;

    std::string out;
    size_t last = 0;
    for (const SqlToken& token : lex_sql(sql, *lexicon)) {
        if (token.kind != SqlTokenKind::Text) continue;
        auto found = by_literal.find(sql.substr(token.begin, token.end - token.begin));
        if (found == by_literal.end()) continue;
        const CredentialReference& reference = found->second;
        const std::string replacement = reference_sql(reference.reference, language);
        // Checked only once a credential literal is found, so a language without references still
        // accepts SQL that holds none.
        if (replacement.empty())
            throw UserException("CREDENTIAL-REFERENCE-NOT-AVAILABLE",
                                "The SQL for " + enum_name(language) + " would hold the credential of " +
                                    whose(reference) + ", and " + enum_name(language) +
                                    " has no reference to it that the host could set when the query runs.");
        // `last` is the end of the previous replaced token. With a match at 10 to 18, this copies
        // 0 to 10 and the tail resumes at 18.
        out.append(sql, last, token.begin - last);
        out += replacement;
        last = token.end;
        bool listed = false;
        // `written` is not cleared first, so references already in it from the caller are not
        // listed again.
        for (const CredentialReference& seen : written) listed = listed || seen.reference == reference.reference;
        if (!listed) written.push_back(reference);
    }
    out.append(sql, last, std::string::npos);
    return out;
}

}  // namespace velmora
