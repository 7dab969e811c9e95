/*
 * Answers by-name questions from the registry in force: the lenient ones go through
 * get_function_config and test for null, the strict ones through require_function_config, which
 * raises for an unknown name, so they dereference its result at once.
 */
#include "datamodel/functions/function_accessors.hpp"

#include "datamodel/functions/function_registry.hpp"

namespace velmora {

bool is_function_public(const FunctionConfig& config) {
    // An entry with no category is not public; the presence test must come first, as the optional
    // is read right after it.
    return config.category && *config.category != FunctionCategoryEnum::INTERNAL;
}

ConstFunctionConfigPtr get_function_config(std::string_view name) { return function_registry()->find(name); }

ConstFunctionConfigPtr require_function_config(std::string_view name) {
    return function_registry()->get_function(name, false);
}

std::vector<std::string> get_function_positions(std::string_view name) {
    return require_function_config(name)->positions;
}

std::vector<EvaluationModeEnum> get_function_evaluation_mode(std::string_view name) {
    return require_function_config(name)->evaluation_mode;
}

InferenceModeEnum get_function_inference_mode(std::string_view name) {
    return require_function_config(name)->inference_mode;
}

std::vector<RestrictionEnum> get_function_restrictions(std::string_view name) {
    return require_function_config(name)->restrictions;
}

std::shared_ptr<const SignatureTable> get_function_signatures(std::string_view name) {
    auto config = require_function_config(name);
    // Shares ownership of the whole entry while pointing at its member, so the table stays valid
    // even if the registry replaces the entry later.
    return std::shared_ptr<const SignatureTable>(config, &config->signatures);
}

bool has_function_signatures(std::string_view name) { return !require_function_config(name)->signatures.empty(); }

bool is_aggregate_function(std::string_view name) {
    auto config = get_function_config(name);
    // The prefix test reads the entry's registered name, so an alias of an AGG_ entry also answers
    // true.
    return config && config->is_aggregate();
}

bool is_aggregation(std::string_view function) { return function == "AGGREGATE" || is_aggregate_function(function); }

bool is_window_function(std::string_view name) {
    auto config = get_function_config(name);
    return config && config->is_window();
}

FunctionTemplatePtr get_function_template(std::string_view name, LanguageEnum language) {
    auto config = get_function_config(name);
    return config ? config->templates.for_language(language) : nullptr;
}

}  // namespace velmora
