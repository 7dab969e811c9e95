/*
 * Keeps two process-wide sets of replaceable callbacks, one for statement actions and one for the
 * metaprogramming step, behind a single mutex. Installing merges into a set member by member,
 * while reading returns a copy, so callbacks run on that copy with the lock released. The action
 * set starts empty; the metaprogramming set starts with built-in functions, which the two
 * seam-taking functions at the end recognise by address to reuse text that is already cleaned.
 */
#include "actions/action_seams.hpp"

#include <mutex>

#include "shared/exceptions.hpp"

namespace velmora {

namespace {

std::mutex& seams_mutex() {
    static std::mutex m;
    return m;
}

// The reference is to the shared set itself, so it may be used only while seams_mutex() is held.
ActionSeams& action_seams() {
    static ActionSeams seams;
    return seams;
}

// An empty std::function tests false and leaves the slot alone, so installing can replace a member
// but never clear it.
template <class F>
void keep_or_replace(F& slot, const F& replacement) {
    if (replacement) slot = replacement;
}

bool default_has_metaprogramming(std::string_view query) { return query_has_metaprogramming(query); }

bool default_contains_echo(std::string_view query) { return query_contains_echo(query); }

std::pair<std::string, Value> default_replace(const std::string& query) {
    return replace_metaprogramming_instructions(query);
}

using HasMetaprogramming = bool (*)(std::string_view);
using Replace = std::pair<std::string, Value> (*)(const std::string&);

// Whether a seam member is still the built-in step `builtin`.
template <class Signature, class Pointer>
bool is_builtin(const std::function<Signature>& member, Pointer builtin) {
    // target() gives null unless the member holds exactly this pointer type. A lambda that merely
    // calls the built-in therefore counts as installed.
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
    // One lock spans all the assignments, so a concurrent reader never copies a half-installed
    // set.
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
    // Plain assignment instead of keep_or_replace, which would skip the empty members.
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
    // An installed test sees the raw query; cleaned is ignored here.
    return seam.query_has_metaprogramming(query);
}

MetaprogrammingResult replace_metaprogramming_instructions(const MetaprogrammingSeam& seam, const std::string& query,
                                                           std::string_view cleaned, LanguageEnum language) {
    if (is_builtin(seam.replace_metaprogramming_instructions, static_cast<Replace>(default_replace)))
        return replace_metaprogramming_instructions(query, cleaned, language);
    auto [text, constants] = seam.replace_metaprogramming_instructions(query);
    // Compared before the return moves text away. An installed step that returns "SELECT 1" for
    // "SELECT 1" counts as unchanged, even if it also returns constants.
    const bool changed = text != query;
    return {std::move(text), std::move(constants), changed, nullptr};
}

}  // namespace velmora
