// The statement actions, the metaprogramming step and the static-answer
// writer that the pipeline calls but that other parts of the engine supply.
// Each is installed here at start-up; until it is, a request that needs it is
// refused with a coded ApplicationException (never answered with a made-up
// result), and a request that does not need it runs as if it were there.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "meta/meta.hpp"
#include "parser/model/antlr_actions.hpp"
#include "shared/enums.hpp"
#include "translator/feature_builder/feature_details.hpp"

namespace velmora {

// What the pipeline hands to a statement action: the statements of the
// request and everything the action may read. Each action picks the
// statements of its own kind.
struct ActionCall {
    const AntlrActions& actions;
    LanguageEnum language;
    GetFeatureDetailsFromAntlrActionsOutput& feature_details;
    // The merged USE properties with the entry "query".
    const Value& global_properties;
    bool is_explain = false;
    const std::string& query;
    const std::vector<std::string>& options;
    bool debug_mode = false;
    const std::optional<std::string>& reference;
    const std::optional<std::vector<std::string>>& features_non_affected;
    // Hook name -> callable (a dict, possibly empty).
    const Value& transform_funcs;
};
using StatementAction = std::function<void(const ActionCall&)>;

struct ActionSeams {
    // The merged properties (a dict) of the USE statements.
    std::function<Value(const AntlrActions&)> use_global_properties;
    StatementAction format_features;
    // The formatted text of the query, or none when there is nothing to format.
    std::function<std::optional<std::string>(const AntlrActions&, const GetFeatureDetailsFromAntlrActionsOutput&,
                                             int64_t width, bool escaped, const std::vector<std::string>& options,
                                             bool fix_strict)>
        get_formatted_query;
    StatementAction prepare_prepared_statement;
    StatementAction feature_statements;
    StatementAction show_entities;
    StatementAction show_create_features;
    StatementAction describe;
    // The SQL of a SELECT over literal rows (`rows`: list of dicts, `columns`:
    // list of (name, type text) pairs).
    std::function<std::string(const Value& rows, const Value& columns, LanguageEnum language)>
        generate_query_sql_to_return_static_data;
};

// Replaces the installed seams; a member left empty keeps the one installed
// before. Thread-safe.
void install_action_seams(const ActionSeams& seams);
// The seams installed now (a copy, safe to call without a lock).
ActionSeams installed_action_seams();
// Puts back exactly the seams given, empty members included (what a test
// that installed its own takes back).
void restore_action_seams(const ActionSeams& seams);

// The ApplicationException "ACTION-NOT-AVAILABLE" for a statement kind (or
// step) whose action is not part of this engine build yet.
[[noreturn]] void refuse_unavailable_action(std::string_view kind);

// The metaprogramming step: CONST blocks, @echo, @literal and @BIND_KEYSET
// tokens, evaluated and substituted before the parse.
struct MetaprogrammingSeam {
    std::function<bool(std::string_view query)> query_has_metaprogramming;
    std::function<bool(std::string_view query)> query_contains_echo;
    // The text to parse and the constant values (a dict).
    std::function<std::pair<std::string, Value>(const std::string& query)> replace_metaprogramming_instructions;
};
// Replaces the installed step; a member left empty keeps the one before.
// The step built in is the engine's own (meta/meta.hpp).
void install_metaprogramming(const MetaprogrammingSeam& seam);
MetaprogrammingSeam installed_metaprogramming();
// The seam's test and replacement for a query whose cleaned text
// (clean_query(query)) the caller holds already: the built-in ones read that
// text instead of cleaning the query once more; installed ones get the query,
// and their replacement counts as changed when it differs from it.
bool query_has_metaprogramming(const MetaprogrammingSeam& seam, std::string_view query, std::string_view cleaned);
MetaprogrammingResult replace_metaprogramming_instructions(const MetaprogrammingSeam& seam, const std::string& query,
                                                           std::string_view cleaned, LanguageEnum language);

}  // namespace velmora
