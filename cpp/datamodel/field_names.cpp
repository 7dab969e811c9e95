// Names of the fields that the engine adds to rows.
#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

namespace {

std::string identifier_name_of(const Value& expr_source) {
    if (!expr_source.is_object()) return {};
    auto& source = *expr_source.as_object();
    if (!source.call_method("is_identifier", {}, Dict()).truthy()) return {};
    Value name = source.call_method("get_value_identifier", {}, Dict());
    return name.is_str() ? name.as_str() : std::string();
}

}  // namespace

std::string field_name_of_feature(const std::string& feature_name) {
    auto dot = feature_name.rfind('.');
    if (dot == std::string::npos || dot + 1 == feature_name.size()) return feature_name;
    return feature_name.substr(dot + 1);
}

bool is_generated_feature_name(std::string_view name) {
    return name.starts_with("UNNAMED_FEATURE_") || name.starts_with("UNNAMED_FIELD_") || name.starts_with("ANONYMOUS_");
}

std::string create_field_name(const Value& name, int64_t position, const Value& expr_source) {
    if (!name.is_none() && !name.is_text())
        throw TypeError("create_field_name name must be a str or None, not " + name.type_name());
    if (name.is_text() && !name.as_str().empty()) {
        // A quoted name keeps its doubled quotes ("a""b" names a""b), which
        // the writers would quote once more: refused, as in a feature name.
        if (name.as_str().find('"') != std::string::npos)
            throw UserException("FIELD-NAME-NOT-VALID",
                                "Field name " + name.as_str() + " is not valid: a field name cannot hold a double quote.");
        return name.as_str();
    }
    // A generated name would show in the results, and rows built alike at two
    // places would get fields of different names.
    std::string from_source = field_name_of_feature(identifier_name_of(expr_source));
    if (!from_source.empty() && !is_generated_feature_name(from_source)) return from_source;
    return "FIELD_" + std::to_string(position);
}

}  // namespace velmora
