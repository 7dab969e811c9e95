// Per-name questions about library and user-defined functions, answered by
// the registry in force for the request (function_registry()). A name may be
// an entry's name or one of its aliases.
//
// `get_function_config` and the template lookup answer null for a name that
// no entry bears, and the aggregate and window tests false; the other
// questions raise the UserException "FUNCTION-NOT-REGISTERED" for it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datamodel/functions/function_config.hpp"

namespace velmora {

ConstFunctionConfigPtr get_function_config(std::string_view name);
// Whether the function reference lists the entry: not when only the engine
// or its rewrites create its calls (category INTERNAL), nor when it belongs
// to no category of the reference.
bool is_function_public(const FunctionConfig& config);
// The entry, or "FUNCTION-NOT-REGISTERED".
ConstFunctionConfigPtr require_function_config(std::string_view name);

std::vector<std::string> get_function_positions(std::string_view name);
std::vector<EvaluationModeEnum> get_function_evaluation_mode(std::string_view name);
InferenceModeEnum get_function_inference_mode(std::string_view name);
std::vector<RestrictionEnum> get_function_restrictions(std::string_view name);
// The entry's table, kept alive by the entry.
std::shared_ptr<const SignatureTable> get_function_signatures(std::string_view name);
bool has_function_signatures(std::string_view name);
bool is_aggregate_function(std::string_view name);
// A catalogue aggregate, or the AGGREGATE feature that computes those
// sharing their keys together: a feature whose function groups rows.
bool is_aggregation(std::string_view function);
// is_aggregation asked once per distinct function, for a scan over a
// container, which repeats a few functions over many features (each answer
// looks the function up in the registry). The names asked must outlive it:
// they are the features' own texts, and the registry must not change while
// it is in use.
class AggregationVerdicts {
public:
    bool operator()(std::string_view function) {
        auto [at, added] = verdicts_.try_emplace(function, false);
        if (added) at->second = is_aggregation(function);
        return at->second;
    }

private:
    std::unordered_map<std::string_view, bool> verdicts_;
};
bool is_window_function(std::string_view name);
// The template that serves `language` (see TemplateTable::for_language);
// null when none does or no entry bears the name.
FunctionTemplatePtr get_function_template(std::string_view name, LanguageEnum language);

}  // namespace velmora
