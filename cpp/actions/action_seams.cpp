#include "actions/action_seams.hpp"

#include <mutex>

#include "parser/query_text.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"

namespace velmora {

namespace {

std::mutex& seams_mutex() {
    static std::mutex m;
    return m;
}

ActionSeams& action_seams() {
    static ActionSeams seams;
    return seams;
}

template <class F>
void keep_or_replace(F& slot, const F& replacement) {
    if (replacement) slot = replacement;
}

// Each pattern runs only where its fixed part occurs: most texts hold
// neither, and a search of a whole text costs many times a plain find.
bool cleaned_has_metaprogramming(std::string_view cleaned) {
    static const Regex const_word(R"(\bCONST\b)");
    static const Regex tokens(R"(@(?:literal|BIND_KEYSET)\s*\()", Regex::IGNORECASE);
    return (cleaned.find("CONST") != std::string_view::npos && const_word.search(cleaned).has_value()) ||
           (cleaned.find('@') != std::string_view::npos && tokens.search(cleaned).has_value());
}

// Whether the cleaned text holds a CONST block that the metaprogramming step
// would cut out: the word CONST (upper-cased by the cleaning wherever it is
// not quoted) outside quoted texts and comments, white
// space, then at least one character before an optional run of white space
// and a ";", SELECT or WITH (anywhere outside comments). A CONST without
// such a follower stays in the text for the parser.
bool cleaned_has_const_block(std::string_view cleaned) {
    if (cleaned.find("CONST") == std::string_view::npos) return false;
    const std::vector<TextStretch> stretches = quoted_and_commented(cleaned);
    std::string blanked(cleaned);
    for (const TextStretch& stretch : stretches)
        if (stretch.kind == TextStretch::COMMENT)
            for (size_t i = stretch.begin; i < stretch.end; ++i)
                if (blanked[i] != '\n') blanked[i] = ' ';
    static const Regex keyword(R"(\bCONST\s)");
    static const Regex follower(R"(;|SELECT|WITH)", Regex::IGNORECASE);
    size_t next = 0;  // the first stretch not wholly before the candidate
    for (size_t from = 0;;) {
        const auto candidate = keyword.search(blanked, from);
        if (!candidate) return false;
        const size_t at = candidate->start();
        while (next < stretches.size() && stretches[next].end <= at) ++next;
        if (next < stretches.size() && stretches[next].begin <= at) {
            from = stretches[next].end;
            continue;
        }
        // The block holds at least one character after the white space, so
        // its follower starts past that character. The first CONST that can
        // open a block decides: no follower after it, none after a later one.
        size_t i = candidate->end();
        if (i >= blanked.size()) return false;
        next_code_point(blanked, i);
        return follower.search(blanked, i).has_value();
    }
}

// The test before a refusal: only what the metaprogramming step would act on.
bool cleaned_needs_metaprogramming(std::string_view cleaned) {
    static const Regex tokens(R"(@(?:literal|BIND_KEYSET)\s*\()", Regex::IGNORECASE);
    return cleaned_has_const_block(cleaned) ||
           (cleaned.find('@') != std::string_view::npos && tokens.search(cleaned).has_value());
}

bool default_has_metaprogramming(std::string_view query) { return cleaned_has_metaprogramming(clean_query(query)); }

bool default_contains_echo(std::string_view query) {
    static const Regex echo(R"(@echo\s*\()", Regex::IGNORECASE);
    return query.find('@') != std::string_view::npos && echo.search(query).has_value();
}

std::pair<std::string, Value> replace_when_cleaned_has_none(const std::string& query, std::string_view cleaned) {
    if (cleaned_needs_metaprogramming(cleaned) || default_contains_echo(query))
        throw ApplicationException("METAPROGRAMMING-NOT-AVAILABLE",
                                   "Metaprogramming (CONST blocks, @echo, @literal and @BIND_KEYSET) is not "
                                   "available in this engine build yet");
    return {query, Value::dict()};
}

std::pair<std::string, Value> default_replace(const std::string& query) {
    return replace_when_cleaned_has_none(query, clean_query(query));
}

using HasMetaprogramming = bool (*)(std::string_view);
using Replace = std::pair<std::string, Value> (*)(const std::string&);

// Whether a seam member is still the built-in step `builtin`.
template <class Signature, class Pointer>
bool is_builtin(const std::function<Signature>& member, Pointer builtin) {
    const Pointer* target = member.template target<Pointer>();
    return target && *target == builtin;
}

MetaprogrammingSeam& metaprogramming() {
    static MetaprogrammingSeam seam{
        default_has_metaprogramming,
        default_contains_echo,
        default_replace,
    };
    return seam;
}

}  // namespace

void install_action_seams(const ActionSeams& seams) {
    std::lock_guard lock(seams_mutex());
    ActionSeams& s = action_seams();
    keep_or_replace(s.use_global_properties, seams.use_global_properties);
    keep_or_replace(s.format_features, seams.format_features);
    keep_or_replace(s.get_formatted_query, seams.get_formatted_query);
    keep_or_replace(s.prepare_prepared_statement, seams.prepare_prepared_statement);
    keep_or_replace(s.feature_statements, seams.feature_statements);
    keep_or_replace(s.show_entities, seams.show_entities);
    keep_or_replace(s.show_create_features, seams.show_create_features);
    keep_or_replace(s.describe, seams.describe);
    keep_or_replace(s.generate_query_sql_to_return_static_data, seams.generate_query_sql_to_return_static_data);
}

ActionSeams installed_action_seams() {
    std::lock_guard lock(seams_mutex());
    return action_seams();
}

void restore_action_seams(const ActionSeams& seams) {
    std::lock_guard lock(seams_mutex());
    action_seams() = seams;
}

void refuse_unavailable_action(std::string_view kind) {
    throw ApplicationException("ACTION-NOT-AVAILABLE",
                               "The " + std::string(kind) + " action is not available in this engine build yet");
}

void install_metaprogramming(const MetaprogrammingSeam& seam) {
    std::lock_guard lock(seams_mutex());
    MetaprogrammingSeam& s = metaprogramming();
    keep_or_replace(s.query_has_metaprogramming, seam.query_has_metaprogramming);
    keep_or_replace(s.query_contains_echo, seam.query_contains_echo);
    keep_or_replace(s.replace_metaprogramming_instructions, seam.replace_metaprogramming_instructions);
}

MetaprogrammingSeam installed_metaprogramming() {
    std::lock_guard lock(seams_mutex());
    return metaprogramming();
}

bool query_has_metaprogramming(const MetaprogrammingSeam& seam, std::string_view query, std::string_view cleaned) {
    if (is_builtin(seam.query_has_metaprogramming, static_cast<HasMetaprogramming>(default_has_metaprogramming)))
        return cleaned_has_metaprogramming(cleaned);
    return seam.query_has_metaprogramming(query);
}

std::pair<std::string, Value> replace_metaprogramming_instructions(const MetaprogrammingSeam& seam,
                                                                   const std::string& query, std::string_view cleaned) {
    if (is_builtin(seam.replace_metaprogramming_instructions, static_cast<Replace>(default_replace)))
        return replace_when_cleaned_has_none(query, cleaned);
    return seam.replace_metaprogramming_instructions(query);
}

}  // namespace velmora
