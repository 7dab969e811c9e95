#include "translator/local_function_loading.hpp"

#include <array>
#include <unordered_set>

#include "datamodel/functions/function_registry.hpp"
#include "registry/store.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

// The function fields of identifiers, literals and not-yet-resolved calls:
// nothing is called through them.
bool calls_nothing(const std::string& name) {
    static const std::array<std::string_view, 12> kinds = {
        "FEATURE_IDENTIFIER", "FIELD_IDENTIFIER",    "NAMESPACE_IDENTIFIER", "OTHER_IDENTIFIER",
        "FEATURE_LITERAL",    "FIELD_LITERAL",       "TYPE_LITERAL",         "KEYWORD_LITERAL",
        "BATCH_COLUMN_LITERAL", "BATCH_TABLE_LITERAL", "OTHER_LITERAL",      "POTENTIAL_MACRO_OR_UDF"};
    for (std::string_view kind : kinds)
        if (name == kind) return true;
    return false;
}

// The request's feature of that name, else the stored one, else null.
FeaturePtr find_feature(const std::string& name, const LocalFeatures& local_features) {
    if (auto local = local_features.get(name)) return local;
    if (auto store = current_registry_store()) return store->get_feature(name);
    return nullptr;
}

Value udf_definition(const Feature& udf) {
    ExprPtr config = udf.param("config");
    if (!config) {
        ValueList keys;
        for (const auto& item : udf.params.as_dict().items()) keys.push_back(item.first);
        throw ApplicationException("PARAM-NOT-FOUND", "get_feature_param: param_name='config' of feature_name=" +
                                                          py_repr_string(udf.name) +
                                                          " not found in feature.params.keys()=dict_keys(" +
                                                          py_repr(Value::list(std::move(keys))) + ")");
    }
    return config->get_value();
}

void load_one(const std::string& name, const LocalFeatures& local_features) {
    if (calls_nothing(name) || is_function_registered_or_alias(name)) return;
    FeaturePtr feature = find_feature(name, local_features);
    if (!feature)
        throw UserException("FUNCTION-NOT-FOUND", "Function " + name +
                                                      " is not found in the registry. Please check the spelling or "
                                                      "register the feature as a UDF or a MACRO.");
    const std::string quoted = py_repr_string(name);
    if (feature->function == "UDF") {
        Value definition = udf_definition(*feature);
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
        if (!entry.is_text()) throw TypeError("a function name must be a str, not " + entry.type_name());
        load_one(entry.as_str(), local_features);
    }
}

void load_functions_in_local_function_registry(const LocalFeatures& local_features) {
    ValueList functions;
    std::unordered_set<std::string> seen;
    for (const auto& [name, feature] : local_features.all_items())
        if (seen.insert(feature->function).second) functions.emplace_back(feature->function);
    load_functions_in_local_function_registry(functions, local_features);
}

}  // namespace velmora
