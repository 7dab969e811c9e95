/*
 * Makes the functions that features call available in the local function registry, or throws when
 * one can't be called. The container overload gathers the distinct function names and hands them
 * to the list overload, which loads them one at a time. Loading stops at the first failure, and
 * nothing here takes back the definitions added before it.
 */
#include "translator/local_function_loading.hpp"

#include <array>
#include <unordered_set>

#include "datamodel/functions/function_registry.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// The function fields of identifiers, literals and not-yet-resolved calls:
// nothing is called through them.
bool calls_nothing(const std::string& name) {
    // Compared exactly, case included: "feature_literal" would not match and would go on to the
    // registry check.
    static const std::array<std::string_view, 12> kinds = {
        "FEATURE_IDENTIFIER", "FIELD_IDENTIFIER",    "NAMESPACE_IDENTIFIER", "OTHER_IDENTIFIER",
        "FEATURE_LITERAL",    "FIELD_LITERAL",       "TYPE_LITERAL",         "KEYWORD_LITERAL",
        "BATCH_COLUMN_LITERAL", "BATCH_TABLE_LITERAL", "OTHER_LITERAL",      "POTENTIAL_MACRO_OR_UDF"};
    for (std::string_view kind : kinds)
        if (name == kind) return true;
    return false;
}

// Here `name` is the function being called, and the feature found under that name must define it.
// If a feature calls "f", the feature named "f" must itself have the function "UDF", and its
// "config" value becomes the definition registered as "f".
void load_one(const std::string& name, const LocalFeatures& local_features) {
    if (calls_nothing(name) || is_function_registered_or_alias(name)) return;
    FeaturePtr feature = get_feature_or_none(name, local_features);
    if (!feature)
        throw UserException("FUNCTION-NOT-FOUND", "Function " + name +
                                                      " is not found in the registry. Please check the spelling or "
                                                      "register the feature as a UDF or a MACRO.");
    const std::string quoted = py_repr_string(name);
    if (feature->function == "UDF") {
        Value definition = get_feature_param(name, "config", local_features)->get_value();
        // A UDF feature can exist and still have None as its config; throwing here keeps None from
        // being registered as a definition.
        if (definition.is_none())
            throw ApplicationException("CAN-T-FIND-UDF-IN-REGISTRY",
                                       "Can't find function=" + quoted + " as a UDF in the registry.");
        local_function_registry()->add_function_as_json(name, definition);
    } else if (feature->function == "MACRO") {
        throw UserException("MACRO-NOT-SUPPORTED", "MACRO function=" + quoted + " is not supported yet.");
    } else {
        throw UserException("FUNCTION-NOT-CALLABLE", "Only features of type UDF or MACRO are callable. function=" +
                                                         quoted + " is not a UDF or a MACRO.");
    }
}

}  // namespace

bool is_function_registered_or_alias(std::string_view function_name) {
    return function_registry()->is_function_registered_or_alias(function_name);
}

void load_functions_in_local_function_registry(const ValueList& functions, const LocalFeatures& local_features) {
    for (const Value& entry : functions) {
        // Checked entry by entry, so for ["f", 3] "f" is handled before the TypeError.
        if (!entry.is_text()) throw TypeError("a function name must be a str, not " + entry.type_name());
        load_one(entry.as_str(), local_features);
    }
}

void load_functions_in_local_function_registry(const LocalFeatures& local_features) {
    // The functions are read in place: a container repeats a few over many
    // features, and the loads below change no feature.
    ValueList functions;
    // The views point into the features' own strings, so the features must stay alive and
    // unchanged while this set is in use.
    std::unordered_set<std::string_view> seen;
    for (const auto& [name, value] : local_features.features()->items()) {
        const std::string& function = feature_of_value(value)->function;
        // Only a first sighting is appended: SUM, f, SUM gives [SUM, f].
        if (seen.insert(function).second) functions.emplace_back(function);
    }
    load_functions_in_local_function_registry(functions, local_features);
}

}  // namespace velmora
