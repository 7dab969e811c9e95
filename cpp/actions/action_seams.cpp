#include "actions/action_seams.hpp"

#include <mutex>

#include "parser/query_text.hpp"
#include "shared/exceptions.hpp"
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

bool default_has_metaprogramming(std::string_view query) {
    static const Regex const_word(R"(\bCONST\b)");
    static const Regex tokens(R"(@(?:literal|BIND_KEYSET)\s*\()", Regex::IGNORECASE);
    const std::string cleaned = clean_query(query);
    return const_word.search(cleaned).has_value() || tokens.search(cleaned).has_value();
}

bool default_contains_echo(std::string_view query) {
    static const Regex echo(R"(@echo\s*\()", Regex::IGNORECASE);
    return echo.search(query).has_value();
}

MetaprogrammingSeam& metaprogramming() {
    static MetaprogrammingSeam seam{
        default_has_metaprogramming,
        default_contains_echo,
        [](const std::string& query) -> std::pair<std::string, Value> {
            if (default_has_metaprogramming(query) || default_contains_echo(query))
                throw ApplicationException("METAPROGRAMMING-NOT-AVAILABLE",
                                           "Metaprogramming (CONST blocks, @echo, @literal and @BIND_KEYSET) is not "
                                           "available in this engine build yet");
            return {query, Value::dict()};
        },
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

}  // namespace velmora
