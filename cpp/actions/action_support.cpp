#include "actions/action_support.hpp"

#include "parser/model/feature_record.hpp"

#include <cctype>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "datamodel/expr_and_features/credential_slots.hpp"
#include "datamodel/expr_and_features/expr.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/location.hpp"
#include "parser/query_text.hpp"
#include "translator/call_extraction.hpp"
#include "translator/feature_builder/feature_details.hpp"
#include "shared/deferred_text.hpp"
#include "shared/credentials.hpp"
#include "shared/errors.hpp"
#include "shared/host_container.hpp"
#include "shared/nesting.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"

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

ExprPtr literal_of_id(const Value& ids_to_exprs, const Value& id) {
    if (!ids_to_exprs.is_dict()) return nullptr;
    const Value* found = ids_to_exprs.as_dict().get(id);
    ExprPtr expr = found ? expr_of_value(*found) : nullptr;
    return expr && expr->is_literal() ? expr : nullptr;
}

Value location_of_id(const Value& antlr_features, const Value& id) {
    if (!antlr_features.is_sequence()) return Value();
    for (const Value& entry : antlr_features.items()) {
        const RecordRef record = RecordRef::of(entry);
        if (!record) continue;
        const Value* name = record.get(RecordKey::feature_name);
        if (name && *name == id) return extract_location(record);
    }
    return Value();
}

bool refuses_unknown_feature(const std::string& message, const std::string& name) {
    return message.starts_with("Feature feature_name=" + py_repr_string(name) + " not found");
}

Value location_of_unknown_name(const Value& antlr_features, const std::string& message) {
    if (!antlr_features.is_sequence()) return Value();
    // An unknown name that the text also calls is refused as an unknown
    // function: the call shows it best, else a read of the name.
    static const std::string kFunction = "Function '";
    std::optional<std::string> called;
    if (message.starts_with(kFunction)) {
        const size_t end = message.find("' not found", kFunction.size());
        if (end == std::string::npos) return Value();
        called = message.substr(kFunction.size(), end - kFunction.size());
    }
    Value first, first_call;
    for (const Value& record : antlr_features.items()) {
        const RecordRef r = RecordRef::of(record);
        if (!r) continue;
        const Value* function = r.get(RecordKey::function);
        if (!function || !function->is_text()) continue;
        if (called && function->as_str() == *called) {
            keep_earliest(first_call, extract_location(r));
            continue;
        }
        const Value* used = r.get(RecordKey::feature_used);
        const Value* as_name = r.get(RecordKey::as_name);
        // A name after AS defines it; only a read is the unknown name.
        if (function->as_str() != "FEATURE_IDENTIFIER") continue;
        if (!used || !used->is_str() || (as_name && as_name->truthy())) continue;
        if (called ? used->as_str() != *called
                   : !refuses_unknown_feature(message, used->as_str()))
            continue;
        keep_earliest(first, extract_location(r));
    }
    return first_call.is_none() ? first : first_call;
}

namespace {

// A byte of one part of a written name: the shared is_name_character also
// takes the "." and ":" that join the parts.
bool is_name_part_byte(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '@' || c == '#' || c == '$' || c == '/' || c >= 0x80;
}

}  // namespace

Value location_of_written_name(std::string_view text, const std::string& name) {
    // Strings and comments are skipped, and a double-quoted part read whole,
    // as the lexer reads them.
    const std::vector<TextStretch> stretches = quoted_and_commented(text);
    size_t next = 0;
    // The stretch that begins at `pos`, if any; asked at ever later places.
    auto stretch_at = [&](size_t pos) -> const TextStretch* {
        while (next < stretches.size() && stretches[next].end <= pos) ++next;
        return next < stretches.size() && stretches[next].begin == pos ? &stretches[next] : nullptr;
    };
    int64_t line = 1, column = 0;
    size_t at = 0;
    // Steps over one character, counting columns in characters, not bytes.
    auto step = [&]() {
        const unsigned char c = static_cast<unsigned char>(text[at++]);
        if (c == '\n') {
            ++line;
            column = 0;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    };
    auto step_to = [&](size_t end) {
        while (at < end) step();
    };
    auto starts_part = [&](size_t pos) {
        const TextStretch* s = stretch_at(pos);
        return s ? s->kind == TextStretch::QUOTED_NAME : is_name_part_byte(static_cast<unsigned char>(text[pos]));
    };
    while (at < text.size()) {
        if (const TextStretch* s = stretch_at(at); s && s->kind != TextStretch::QUOTED_NAME) {
            step_to(s->end);
        } else if (starts_part(at)) {
            // A name: parts, bare or in double quotes, joined by "." or ":".
            const int64_t start_line = line, start_column = column;
            int64_t last_line = line, last_column = column;
            const size_t start = at;
            for (;;) {
                last_line = line, last_column = column;
                if (const TextStretch* quoted = stretch_at(at)) {
                    step_to(quoted->end);
                } else {
                    while (at < text.size() && !stretch_at(at) && is_name_part_byte(static_cast<unsigned char>(text[at])))
                        step();
                }
                if (at + 1 < text.size() && (text[at] == '.' || text[at] == ':') && starts_part(at + 1)) {
                    step();
                    continue;
                }
                break;
            }
            std::string written(text.substr(start, at - start));
            // A name quoted whole stands without its quotes.
            if (written.size() >= 2 && written.front() == '"' && written.back() == '"' &&
                written.find('"', 1) == written.size() - 1)
                written = written.substr(1, written.size() - 2);
            if (to_upper(written) == to_upper(name))
                return Value::list({Value(std::make_shared<Location>(start_line, start_column)),
                                    Value(std::make_shared<Location>(last_line, last_column))});
        } else {
            step();
        }
    }
    return Value();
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

ShownSecrets secrets_of(const Feature* feature, const LocalFeatures* features) {
    ShownSecrets out;
    if (!feature) return out;
    for_each_credential_slot(*feature, features, [&out](const CredentialSlot& slot) {
        out.push_back({slot.secret, slot.whole ? std::string(kCredentialMask) : mask_credentials_in_text(slot.secret),
                       slot.whole});
    });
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

// A text as an Olvex or SQL literal writes it, without the quotes.
std::string sql_quoted(const std::string& text) { return replace_all(text, "'", "''"); }

// The forms a secret takes in the texts of outputs: as written, inside a SQL
// or Olvex literal, inside a JSON string, and inside JSON kept as a string
// inside JSON; each with the form of what shows in its place.
std::vector<std::pair<std::string, std::string>> secret_forms(const ShownSecret& s) {
    std::vector<std::pair<std::string, std::string>> forms;
    auto add = [&forms](std::string secret, std::string shown) {
        for (const auto& [known, _] : forms)
            if (known == secret) return;
        forms.emplace_back(std::move(secret), std::move(shown));
    };
    const std::string json = json_escaped(s.secret);
    const std::string json_shown = json_escaped(s.shown);
    if (s.whole) {
        // A whole credential is looked for only as a quoted literal: bare, a
        // short password could match any part of a text.
        add("'" + sql_quoted(s.secret) + "'", "'" + sql_quoted(s.shown) + "'");
        add("\"" + json + "\"", "\"" + json_shown + "\"");
        add("\\\"" + json_escaped(json) + "\\\"", "\\\"" + json_escaped(json_shown) + "\\\"");
    } else {
        add(s.secret, s.shown);
        add(sql_quoted(s.secret), sql_quoted(s.shown));
        add(json, json_shown);
        add(json_escaped(json), json_escaped(json_shown));
    }
    return forms;
}

// What masks the texts of an output: the secrets, each in its written forms.
struct OutputMask {
    const ShownSecrets& secrets;
    std::vector<std::pair<std::string, std::string>> forms;
    // The masked copy of each feature and container met so far (none when it
    // holds nothing to mask): outputs share them, and a feature may lead back
    // to one already being copied.
    mutable std::unordered_map<const Object*, std::optional<Value>> copies;

    explicit OutputMask(const ShownSecrets& known) : secrets(known) {
        for (const ShownSecret& s : secrets)
            for (auto& form : secret_forms(s)) forms.push_back(std::move(form));
    }

    std::string text(const std::string& text) const {
        // The parser's records keep a literal's text as written, its quotes doubled.
        for (const ShownSecret& s : secrets) {
            if (text == s.secret) return s.shown;
            if (text == sql_quoted(s.secret)) return sql_quoted(s.shown);
        }
        std::string out = text;
        for (const auto& [secret, shown] : forms) out = replace_all(out, secret, shown);
        return mask_credentials_in_text(out);
    }
};

std::optional<Value> masked_value(const Value& value, const OutputMask& mask);
std::optional<Value> masked_feature(const FeaturePtr& feature, const OutputMask& mask);
std::optional<Value> masked_local_features(const LocalFeaturesPtr& features, const OutputMask& mask);

std::optional<Value> masked_expr(const Expr& expr, const OutputMask& mask) {
    if (!expr.is_literal() && !expr.is_array()) return std::nullopt;
    const std::optional<Value> details = masked_value(expr.stylistic_details, mask);
    const std::optional<Value> value = masked_value(expr.value(), mask);
    if (!details && !value) return std::nullopt;
    ExprPtr out;
    if (expr.is_literal())
        out = std::make_shared<LiteralExpr>(value ? *value : expr.value(), expr.type());
    else
        out = std::make_shared<ArrayExpr>(value ? *value : expr.value(), expr.type());
    out->stylistic_details = details ? *details : expr.stylistic_details;
    return Value(out);
}

std::optional<Value> masked_value(const Value& value, const OutputMask& mask) {
    // A deferred text is masked as the text it is, when it is written.
    if (const DeferredText* deferred = deferred_text_of(value)) {
        if (deferred->written()) {
            std::string shown = mask.text(deferred->text());
            if (shown == deferred->text()) return std::nullopt;
            return Value(std::move(shown));
        }
        auto unmasked = std::static_pointer_cast<const DeferredText>(deferred->shared_from_this());
        return Value(std::static_pointer_cast<Object>(
            make_deferred_text([unmasked, secrets = mask.secrets] { return OutputMask(secrets).text(unmasked->text()); })));
    }
    // A deferred map or list is masked as it is written.
    if (const DeferredValue* later = deferred_value_of(value)) {
        if (later->written()) return masked_value(later->value(), mask);
        auto unmasked = std::static_pointer_cast<const DeferredValue>(later->shared_from_this());
        return Value(std::make_shared<DeferredValue>([unmasked, secrets = mask.secrets] {
            const Value& written = unmasked->value();
            std::optional<Value> masked = masked_value(written, OutputMask(secrets));
            return masked ? std::move(*masked) : written;
        }));
    }
    if (value.is_str()) {
        std::string shown = mask.text(value.as_str());
        if (shown == value.as_str()) return std::nullopt;
        return Value(std::move(shown));
    }
    if (value.is_dict()) {
        NestingGuard level("masking the credentials of an output");
        const Dict::Items& items = value.as_dict().items();
        std::optional<Value> out;
        for (size_t i = 0; i < items.size(); ++i) {
            std::optional<Value> masked = masked_value(items[i].second, mask);
            if (masked && !out) {
                out = Value::dict();
                for (size_t j = 0; j < i; ++j) out->as_dict().set(items[j].first, items[j].second);
            }
            if (out) out->as_dict().set(items[i].first, masked ? std::move(*masked) : items[i].second);
        }
        return out;
    }
    if (value.is_sequence()) {
        NestingGuard level("masking the credentials of an output");
        const ValueList& items = value.items();
        std::optional<ValueList> out;
        for (size_t i = 0; i < items.size(); ++i) {
            std::optional<Value> masked = masked_value(items[i], mask);
            if (masked && !out) out.emplace(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i));
            if (out) out->push_back(masked ? std::move(*masked) : items[i]);
        }
        if (!out) return std::nullopt;
        return value.is_tuple() ? Value::tuple(std::move(*out)) : Value::list(std::move(*out));
    }
    if (HostContainer* host = host_container_of(value)) {
        // A host map or list is read as a copy; the masked copy replaces it.
        if (host->shape() == HostContainer::Shape::Other) return std::nullopt;
        return masked_value(host->snapshot(), mask);
    }
    if (const FeatureRecord* record = FeatureRecord::held_by(value)) {
        // A parsed record, as a map: a masked copy when any entry changes.
        NestingGuard level("masking the credentials of an output");
        std::shared_ptr<FeatureRecord> out;
        for (size_t i = 0; i < record->size(); ++i) {
            std::optional<Value> masked = masked_value(record->value_at(i), mask);
            if (!masked) continue;
            if (!out) out = std::make_shared<FeatureRecord>(*record);
            out->value_at(i) = std::move(*masked);
        }
        if (!out) return std::nullopt;
        return Value(std::move(out));
    }
    const std::shared_ptr<Object> object = value.is_object() ? value.as_object() : nullptr;
    if (auto expr = std::dynamic_pointer_cast<Expr>(object)) {
        NestingGuard level("masking the credentials of an output");
        return masked_expr(*expr, mask);
    }
    if (auto feature = std::dynamic_pointer_cast<Feature>(object)) {
        NestingGuard level("masking the credentials of an output");
        return masked_feature(feature, mask);
    }
    if (auto features = std::dynamic_pointer_cast<LocalFeatures>(object)) {
        NestingGuard level("masking the credentials of an output");
        return masked_local_features(features, mask);
    }
    if (auto details = std::dynamic_pointer_cast<GetFeatureDetailsFromAntlrActionsOutput>(object)) {
        // The records, expressions and features the builder read the
        // statement into (shown by EXPLAIN).
        NestingGuard level("masking the credentials of an output");
        std::optional<Value> records = masked_value(details->antlr_features, mask);
        std::optional<Value> names = masked_value(details->ids_to_feature_names, mask);
        std::optional<Value> exprs = masked_value(details->ids_to_exprs, mask);
        std::optional<Value> features =
            details->local_features ? masked_local_features(details->local_features, mask) : std::nullopt;
        if (!records && !names && !exprs && !features) return std::nullopt;
        auto out = std::make_shared<GetFeatureDetailsFromAntlrActionsOutput>(*details);
        if (records) out->antlr_features = std::move(*records);
        if (names) out->ids_to_feature_names = std::move(*names);
        if (exprs) out->ids_to_exprs = std::move(*exprs);
        if (features) out->local_features = local_features_of_value(*features);
        return Value(out);
    }
    return std::nullopt;
}

// The engine goes on with its own features: an output gets a copy, every
// field of it masked, and its containers are replaced, never written into.
std::optional<Value> masked_feature(const FeaturePtr& feature, const OutputMask& mask) {
    if (auto known = mask.copies.find(feature.get()); known != mask.copies.end()) return known->second;
    auto copy = std::make_shared<Feature>(*feature);
    mask.copies[feature.get()] = Value(copy);
    bool changed = false;
    for (const Member* m : Feature::member_table().fields())
        if (std::optional<Value> masked = masked_value(m->get(*feature), mask)) {
            m->set(*copy, *masked);
            changed = true;
        }
    std::optional<Value> out = changed ? std::optional<Value>(Value(copy)) : std::nullopt;
    mask.copies[feature.get()] = out;
    return out;
}

// A container of the same names, settings and order, the features holding
// a credential replaced by their masked copies.
std::optional<Value> masked_local_features(const LocalFeaturesPtr& features, const OutputMask& mask) {
    if (auto known = mask.copies.find(features.get()); known != mask.copies.end()) return known->second;
    LocalFeaturesPtr copy = features->share_features();
    mask.copies[features.get()] = Value(copy);
    bool changed = false;
    for (const auto& [name, feature] : features->all_items()) {
        std::optional<Value> masked = feature ? masked_feature(feature, mask) : std::nullopt;
        if (!masked) continue;
        copy->set(name, feature_of_value(*masked));
        changed = true;
    }
    if (std::optional<Value> constants = masked_value(features->const_values, mask)) {
        copy->const_values = std::move(*constants);
        changed = true;
    }
    // The typing recorded for the engine's features is not this copy's.
    copy->set_typing_seal(nullptr);
    std::optional<Value> out = changed ? std::optional<Value>(Value(copy)) : std::nullopt;
    mask.copies[features.get()] = out;
    return out;
}

}  // namespace

ShownSecrets secrets_of_connections(const LocalFeatures& features) {
    ShownSecrets out;
    for (const auto& [name, held] : features.features()->items())
        if (FeaturePtr feature = feature_of_value(held); feature && may_hold_credential_params(feature->function))
            for (ShownSecret& s : secrets_of(feature.get(), &features)) out.push_back(std::move(s));
    return out;
}

std::optional<Value> masked_output(const Value& value, const ShownSecrets& secrets) {
    return masked_value(value, OutputMask(secrets));
}

Value masked_description(const Feature& feature, const Value& description, const LocalFeatures* features) {
    if (!may_hold_credential_params(feature.function)) return description;
    return shown_description_value(description, secrets_of(&feature, features), 0);
}

}  // namespace velmora
