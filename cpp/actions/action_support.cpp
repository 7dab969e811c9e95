#include "actions/action_support.hpp"

#include <unordered_set>

#include "datamodel/expr_and_features/expr.hpp"
#include "shared/credentials.hpp"
#include "shared/errors.hpp"
#include "shared/string_utils.hpp"

namespace velmora {

Value lookup_parse_id(const Value& ids_map, const Value& id) {
    if (ids_map.is_dict())
        if (const Value* found = ids_map.as_dict().get(id)) return *found;
    return id;
}

std::string feature_name_of_id(const Value& ids_to_feature_names, const Value& id) {
    const Value name = lookup_parse_id(ids_to_feature_names, id);
    if (!name.is_str()) throw TypeError("a feature name must be a str, not " + name.type_name());
    return name.as_str();
}

std::vector<std::string> selected_feature_names(const AntlrAction& action, const Value& ids_to_feature_names) {
    std::vector<std::string> names;
    const Value ids = action.get(Value("features"));
    if (ids.is_none()) return names;
    if (!ids.is_sequence()) throw TypeError("the features of a statement must be a list, not " + ids.type_name());
    for (const Value& id : ids.items()) names.push_back(feature_name_of_id(ids_to_feature_names, id));
    return names;
}

std::vector<std::string> distinct_names(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const std::string& name : names)
        if (seen.insert(name).second) out.push_back(name);
    return out;
}

// ------------------------------------------------------------------ credentials

bool is_source_connection(const std::string& function) {
    return function == "SOURCE_REDIS" || function == "SOURCE_HTTP" || function == "SOURCE_JDBC";
}

ShownSecrets secrets_of(const Feature* feature) {
    ShownSecrets out;
    if (!feature || !feature->params) return out;
    for (const auto& [name, param] : feature->params->items()) {
        auto expr = std::dynamic_pointer_cast<Expr>(param.is_object() ? param.as_object() : nullptr);
        if (!expr || !expr->is_literal() || !expr->value().is_str() || expr->value().as_str().empty()) continue;
        const std::string& text = expr->value().as_str();
        if (name.is_text() && is_credential_property(name.as_str()))
            out.push_back({text, kCredentialMask, true});
        else if (std::string masked = mask_credentials_in_text(text); masked != text)
            out.push_back({text, std::move(masked), false});
    }
    return out;
}

std::string masked_text(std::string text, const ShownSecrets& secrets) {
    for (const ShownSecret& s : secrets) text = replace_all(text, s.secret, s.shown);
    return mask_credentials_in_text(text);
}

namespace {

// A text as a JSON string writes it, without the quotes: the stored
// configuration of a connection repeats its parameters that way.
std::string json_escaped(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xf];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

std::string shown_description_text(const std::string& text, const ShownSecrets& secrets) {
    for (const ShownSecret& s : secrets)
        if (text == s.secret) return s.shown;
    // A whole credential (a password, often short) is not looked for inside
    // other texts, where it could match anything; the key it goes with in a
    // configuration ("password": ...) has it masked below.
    std::string out = text;
    for (const ShownSecret& s : secrets) {
        if (s.whole) continue;
        out = replace_all(out, s.secret, s.shown);
        if (std::string escaped = json_escaped(s.secret); escaped != s.secret)
            out = replace_all(out, escaped, json_escaped(s.shown));
    }
    return mask_credentials_in_text(out);
}

// A description is a few levels deep; below this depth a value is masked
// whole instead of being read.
constexpr int kMaxDescriptionDepth = 64;

Value shown_description_value(const Value& value, const ShownSecrets& secrets, int depth) {
    if (value.is_str()) return Value(shown_description_text(value.as_str(), secrets));
    const bool nested = value.is_dict() || value.is_sequence();
    if (!nested) return value;
    if (depth >= kMaxDescriptionDepth) return Value(kCredentialMask);
    if (value.is_dict()) {
        Value out = Value::dict();
        for (const auto& [key, item] : value.as_dict().items())
            out.as_dict().set(key, shown_description_value(item, secrets, depth + 1));
        return out;
    }
    ValueList items;
    for (const Value& item : value.items()) items.push_back(shown_description_value(item, secrets, depth + 1));
    return value.is_tuple() ? Value::tuple(std::move(items)) : Value::list(std::move(items));
}

}  // namespace

Value masked_description(const Feature& feature, const Value& description) {
    if (!is_source_connection(feature.function)) return description;
    return shown_description_value(description, secrets_of(&feature), 0);
}

}  // namespace velmora
