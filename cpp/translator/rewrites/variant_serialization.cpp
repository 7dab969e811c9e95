/*
 * Converts parameter expressions to texts and back, and edits array texts without rebuilding the
 * expressions. feature_obj_to_dict calls serialize_params, which sends the parameters through
 * serialize_at and records them in the catalog; deserialize_params goes the other way through
 * deserialize_at, which asks the catalog before it parses. Both directions must therefore share
 * one catalog if the original objects are to come back. The helpers that read array texts go
 * through parse_list, so one rule decides what an array is and excess nesting throws there;
 * extract_string_from_json_list_of_one does its own parsing and hands such input back.
 */
#include "translator/rewrites/variant_serialization.hpp"

#include <nlohmann/json.hpp>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "registry/expression_types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora::variants {

using nlohmann::json;

std::string hash_str(std::string_view text) { return sha256_hex(text).substr(0, 8); }

ExprPtr ExprCatalog::find(const std::string& text) const {
    auto it = entries_.find(text);
    return it == entries_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- text maps

const std::string* text_map_find(const TextMap& map, std::string_view key) {
    // The result points into `map`, so it must not be kept across a text_map_set that appends: the
    // vector may move its entries.
    for (const auto& [k, v] : map)
        if (k == key) return &v;
    return nullptr;
}

void text_map_set(TextMap& map, const std::string& key, const std::string& value) {
    for (auto& [k, v] : map)
        if (k == key) {
            v = value;
            return;
        }
    map.emplace_back(key, value);
}

bool text_map_covers(const TextMap& whole, const TextMap& part) {
    // An empty `part` is covered by whatever `whole` holds, an empty map included.
    for (const auto& [k, v] : part) {
        const std::string* found = text_map_find(whole, k);
        if (!found || *found != v) return false;
    }
    return true;
}

// With equal sizes one direction is enough, because keys are unique in a map filled by
// text_map_set or from a dict. A repeated key would break this: [x:1, x:1] as `b` would pass as
// equal to [x:1, y:2].
bool text_map_equal(const TextMap& a, const TextMap& b) { return a.size() == b.size() && text_map_covers(a, b); }

Value text_map_value(const TextMap& map) {
    Value out = Value::dict();
    for (const auto& [k, v] : map) out.as_dict().set(Value(k), Value(v));
    return out;
}

TextMap text_map_of_value(const Value& value, std::string_view label) {
    if (!value.is_dict()) throw TypeError(std::string(label) + " must be a dict, not " + value.type_name());
    TextMap out;
    for (const auto& item : value.as_dict().items()) {
        if (!item.first.is_str() || !item.second.is_str())
            throw TypeError(std::string(label) + " must map texts to texts");
        // Appending without a lookup keeps the keys unique, since a dict holds a key once.
        out.emplace_back(item.first.as_str(), item.second.as_str());
    }
    return out;
}

// ---------------------------------------------------------------- JSON array texts

namespace {

[[noreturn]] void too_deep() {
    throw ApplicationException("VARIANT-NESTING-TOO-DEEP",
                               "Arrays nested deeper than " + std::to_string(MAX_ARRAY_NESTING) +
                                   " levels cannot be analysed for variants");
}

// The deepest bracket nesting outside strings, so that parsing and writing
// the text back stay within the bound.
size_t bracket_depth(std::string_view text) {
    // For ["a[", ["b"]] the result is 2: the bracket inside the first string is skipped, and the
    // inner list raises the depth from 1 to 2.
    size_t depth = 0, deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is passed over, as the unsigned count would wrap
            // round to a huge number.
            --depth;
        }
    }
    return deepest;
}

// The parsed list, or none when the text is no JSON list.
std::optional<json> parse_list(std::string_view text) {
    // The bracket must be the very first character, so a list text with leading blanks is no list
    // here. Names and "#" texts leave at this point without being parsed.
    if (text.empty() || text.front() != '[') return std::nullopt;
    // Measured before parsing, so a text that starts with "[" and nests too deep throws even if it
    // would turn out not to be JSON.
    if (bracket_depth(text) > MAX_ARRAY_NESTING) too_deep();
    // Malformed JSON gives a discarded value instead of an exception and ends as none, like any
    // other text that is no list.
    json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    return parsed;
}

// A JSON value written as Python's json.dumps writes it (", " and ": ").
void append_json(std::string& out, const json& value, size_t depth) {
    // The outermost value has depth 0, so an item inside 128 brackets is at depth 128 and still
    // passes, in agreement with the check in parse_list.
    if (depth > MAX_ARRAY_NESTING) too_deep();
    if (value.is_string()) {
        append_json_quoted(out, value.get_ref<const std::string&>());
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            append_json(out, item, depth + 1);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        // The json type keeps object keys sorted, so {"b": 1, "a": 2} is written as {"a": 2, "b":
        // 1}.
        for (const auto& [key, item] : value.items()) {
            if (!first) out += ", ";
            first = false;
            append_json_quoted(out, key);
            out += ": ";
            append_json(out, item, depth + 1);
        }
        out += '}';
    } else {
        out += value.dump(-1, ' ', /*ensure_ascii=*/true);
    }
}

std::string list_text(const json& list) {
    std::string out;
    append_json(out, list, 0);
    return out;
}

// The text of a nested array starts with "[" and so counts as an identifier too, as does an empty
// text. Callers get such an item whole, not the names inside it.
bool is_identifier_item(const json& item) {
    return item.is_string() && !item.get_ref<const std::string&>().starts_with("#");
}

}  // namespace

std::string json_array_text(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        append_json_quoted(out, items[i]);
    }
    out += ']';
    return out;
}

ParsedArray parse_json_array(std::string_view text) {
    ParsedArray out;
    std::optional<json> list = parse_list(text);
    if (!list) return out;
    out.is_list = true;
    // Holds for the empty list as well: "[]" gives both flags true and no texts.
    out.all_texts = true;
    for (const auto& item : *list) {
        if (!item.is_string()) {
            // Texts gathered so far are dropped, so ["a", 1] gives a list with no texts rather
            // than a partial one.
            out.all_texts = false;
            out.texts.clear();
            break;
        }
        out.texts.push_back(item.get<std::string>());
    }
    return out;
}

// Excess nesting throws here instead of answering false.
bool is_serialized_array(std::string_view node) { return parse_list(node).has_value(); }

std::vector<std::string> get_identifiers_from_array(std::string_view array_str) {
    std::vector<std::string> out;
    if (std::optional<json> list = parse_list(array_str))
        for (const auto& item : *list)
            if (is_identifier_item(item)) out.push_back(item.get<std::string>());
    return out;
}

std::optional<std::string> map_array_items(std::string_view array_str,
                                           const std::function<std::string(const std::string&)>& fn,
                                           bool identifiers_only) {
    std::optional<json> list = parse_list(array_str);
    if (!list) return std::nullopt;
    for (auto& item : *list) {
        if (!item.is_string() || (identifiers_only && !is_identifier_item(item))) continue;
        // `fn` returns its own string before the item is overwritten, so its argument stays valid
        // during the call.
        item = fn(item.get_ref<const std::string&>());
    }
    // The list is written anew even if no item changed, so ["A","B"] comes back with a blank after
    // the comma. Compare such texts only after both have gone through the same writer.
    return list_text(*list);
}

// An item is looked up once and its replacement is not looked up again: with A -> B and B -> C,
// ["A", "B"] becomes ["B", "C"].
std::string apply_replacements_to_array(const std::string& array_str, const TextMap& replacements) {
    std::optional<std::string> out = map_array_items(
        array_str,
        [&](const std::string& item) {
            const std::string* r = text_map_find(replacements, item);
            return r ? *r : item;
        },
        true);
    return out ? *out : array_str;
}

std::string extract_string_from_json_list_of_one(const std::string& input) {
    // Checked by hand because parse_list would throw, while this function returns what it cannot
    // unwrap.
    if (bracket_depth(input) > MAX_ARRAY_NESTING) return input;
    json parsed = json::parse(input, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.size() != 1) return input;
    // ["A"] gives A and ["A", "B"] comes back unchanged, but [1] is an error: one element was
    // found and it is no text.
    if (!parsed[0].is_string()) throw TypeError("the one element of " + input + " is not a text");
    return parsed[0].get<std::string>();
}

// ---------------------------------------------------------------- expressions

namespace {

// Decimal and timestamp types get one fixed tag each before the scalar name is asked for; a
// missing or non-scalar type is "UNKNOWN".
std::string type_tag(const ExprPtr& expr, const LocalFeatures* lf) {
    TypePtr type = expr->get_type(lf);
    if (!type) return "UNKNOWN";
    if (type->is_decimal()) return "DECIMAL";
    if (type->is_timestamp()) return "TIMESTAMP";
    if (const auto* scalar = dynamic_cast<const ScalarType*>(type.get())) return scalar->name();
    return "UNKNOWN";
}

std::string serialize_at(const ExprPtr& expr, const LocalFeatures* lf, ExprCatalog* catalog, size_t depth) {
    if (depth > MAX_ARRAY_NESTING) too_deep();
    std::string text;
    if (expr->is_literal()) {
        // The hash covers the JSON form, so literals that print alike but differ in JSON normally
        // get different texts. The value follows "_" and not a blank, which is not the form
        // "#KIND:TYPE 'value'" that deserialize_at parses; the catalog is what brings the literal
        // back.
        text = "#" + to_upper(hash_str(expr->to_json())) + ":" + type_tag(expr, lf) + "_" +
               py_str(expr->value());
    } else if (expr->is_identifier()) {
        text = expr->get_value_identifier();
    } else if (expr->is_array()) {
        std::vector<std::string> items;
        Value inner = expr->get_inner_exprs(lf);
        for (const Value& item : inner.items()) {
            ExprPtr e = expr_of_value(item);
            if (!e)
                throw ApplicationException("EXPR-NOT-AN-EXPR", "Expression " + py_repr(item) + " of type " +
                                                                   item.type_name() + " is not an Expr");
            items.push_back(serialize_at(e, lf, catalog, depth + 1));
        }
        // A nested array is an escaped string inside the outer list: an array holding the array of
        // A becomes ["[\"A\"]"]. Its brackets are hidden from bracket_depth, hence the separate
        // `depth` count in both recursions.
        text = json_array_text(items);
    } else if (expr->is_empty()) {
        text = "#EMPTY";
    } else {
        throw ApplicationException("SERIALIZATION-TYPE-NOT-SUPPORTED",
                                   expr->repr() + " is of an unsupported type for serialization " +
                                       "<class '" + expr->type_name() + "'>");
    }
    // Reached after the items have been recorded; if an item throws, the ones before it stay in
    // the catalog.
    if (catalog) catalog->record(text, expr);
    return text;
}

ExprPtr deserialize_at(const std::string& data, const LocalFeatures* lf, const ExprCatalog* catalog, size_t depth) {
    if (depth > MAX_ARRAY_NESTING) too_deep();
    // Asked first, so a known array returns as one object without its items being parsed. An array
    // text edited since then is not found and is rebuilt below, its items being looked up one by
    // one.
    if (catalog)
        if (ExprPtr found = catalog->find(data)) return found;
    if (data.starts_with("#")) {
        if (std::optional<TypedReference> ref = extract_ref_type_and_value(data)) {
            // The type must be a value of DataTypeEnum, else this is a KeyError. The reference's
            // kind is not used, and its value goes into the literal as a text whatever the type.
            auto family = enum_from_value<DataTypeEnum>(Value(ref->data_type));
            if (!family) throw KeyError("'" + ref->data_type + "'");
            return Expression::Literal(Value(ref->value), enum_value(*family));
        }
    }
    if (std::optional<json> list = parse_list(data)) {
        Value items = Value::list();
        for (const auto& item : *list) {
            if (!item.is_string())
                throw TypeError("an item of a serialised array must be a text, not " + std::string(item.type_name()));
            items.items().push_back(Value(deserialize_at(item.get<std::string>(), lf, catalog, depth + 1)));
        }
        return std::make_shared<ArrayExpr>(items, std::make_shared<ArrayType>(unknown_type()));
    }
    // Whatever is left becomes an identifier, including "#EMPTY" or a literal's text without a
    // blank when the catalog does not hold it.
    return Expression::Identifier(data);
}

}  // namespace

std::string serialize_expr(const ExprPtr& expr, const LocalFeatures* local_features, ExprCatalog* catalog) {
    if (!expr) throw ApplicationException("EXPR-NOT-AN-EXPR", "Expression None of type NoneType is not an Expr");
    return serialize_at(expr, local_features, catalog, 0);
}

std::string serialize_expr(const Value& expr, const LocalFeatures* local_features, ExprCatalog* catalog) {
    ExprPtr e = expr_of_value(expr);
    if (!e)
        throw ApplicationException("EXPR-NOT-AN-EXPR",
                                   "Expression " + py_repr(expr) + " of type " + expr.type_name() + " is not an Expr");
    return serialize_at(e, local_features, catalog, 0);
}

ExprPtr deserialize_expr(const std::string& data, const LocalFeatures* local_features, const ExprCatalog* catalog) {
    return deserialize_at(data, local_features, catalog, 0);
}

std::optional<TypedReference> extract_ref_type_and_value(std::string_view input) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < input.size()) {
        while (i < input.size() && is_space(input[i])) ++i;
        size_t start = i;
        while (i < input.size() && !is_space(input[i])) ++i;
        if (i > start) parts.push_back(input.substr(start, i - start));
    }
    // Exactly two blank-separated parts are needed, so a value with a blank inside, as in "#K:T 'a
    // b'", gives none.
    if (parts.size() != 2) return std::nullopt;
    std::string_view head = parts[0];
    while (head.starts_with("#")) head.remove_prefix(1);
    size_t colon = head.find(':');
    // One colon, no more and no fewer: "#K:T 'v'" loses its "#" and is cut at index 1 into K and
    // T, and the quotes are stripped from v. The "#" itself is optional here; deserialize_at tests
    // for it beforehand.
    if (colon == std::string_view::npos || head.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    std::string_view value = parts[1];
    while (value.starts_with("'")) value.remove_prefix(1);
    while (value.ends_with("'")) value.remove_suffix(1);
    return TypedReference{std::string(head.substr(0, colon)), std::string(head.substr(colon + 1)), std::string(value)};
}

// ---------------------------------------------------------------- parameters and features

namespace {

std::vector<ExprPtr> inner_exprs(const Dict& params, std::string_view name, const LocalFeatures* lf) {
    std::vector<ExprPtr> out;
    const Value* v = params.get(Value(std::string(name)));
    // A missing parameter and one that is no expression both give an empty list, so the VARIANT
    // then has no replacements instead of failing.
    if (!v) return out;
    if (!expr_of_value(*v)) return out;
    // Written as a call, VARIANT(b, ARRAY[x], ARRAY[y]), the lists arrive as
    // identifiers of the array features the builder made of them.
    Value inner = get_inner_exprs_universal(*v, lf);
    for (const Value& item : inner.items()) out.push_back(require_expr(item, name));
    return out;
}

}  // namespace

SerializedParams serialize_params(const std::string& function, const Dict& params,
                                  const LocalFeatures* local_features, ExprCatalog* catalog) {
    SerializedParams out;
    if (function == "VARIANT") {
        const Value* base = params.get(Value("base"));
        if (!base)
            throw ApplicationException("PARAMETER-NOT-FOUND", "Parameter base not found in function VARIANT with params_dict=" +
                                                                  py_repr(params));
        out.parameters.push_back(serialize_expr(*base, local_features, catalog));
        std::vector<ExprPtr> origins = inner_exprs(params, "origin", local_features);
        std::vector<ExprPtr> replacements = inner_exprs(params, "replacement", local_features);
        TextMap map;
        for (size_t i = 0; i < origins.size() && i < replacements.size(); ++i) {
            std::string origin = serialize_expr(origins[i], local_features, catalog);
            // A repeated origin keeps its first position but takes the last replacement: origins
            // a, b, a with x, y, z give a -> z, b -> y. Entries beyond the shorter list are
            // ignored.
            text_map_set(map, origin, serialize_expr(replacements[i], local_features, catalog));
        }
        // Set even when the map is empty, so its presence marks a VARIANT and to_value then prints
        // the "replacements" key.
        out.replacements = std::move(map);
        return out;
    }
    for (const std::string& name : get_function_positions(function)) {
        const Value* v = params.get(Value(name));
        if (!v)
            throw ApplicationException("PARAMETER-NOT-FOUND", "Parameter " + name + " not found in function " +
                                                                  function + " with params_dict=" + py_repr(params));
        // The texts follow the order of get_function_positions, on which deserialize_params relies
        // to name them again.
        out.parameters.push_back(serialize_expr(*v, local_features, catalog));
    }
    return out;
}

std::shared_ptr<Dict> deserialize_params(const std::string& function, const std::vector<std::string>& params,
                                         const LocalFeatures* local_features, const ExprCatalog* catalog) {
    auto out = std::make_shared<Dict>();
    std::vector<std::string> positions = get_function_positions(function);
    for (size_t i = 0; i < positions.size() && i < params.size(); ++i)
        out->set(Value(positions[i]), Value(deserialize_expr(params[i], local_features, catalog)));
    return out;
}

FeatureDict feature_obj_to_dict(const Feature& feature, const LocalFeatures* local_features, ExprCatalog* catalog) {
    SerializedParams params = serialize_params(feature.function, *feature.params, local_features, catalog);
    return FeatureDict{feature.name, feature.function, std::move(params.parameters), std::move(params.replacements)};
}

Value FeatureDict::to_value() const {
    Value out = Value::dict();
    Dict& d = out.as_dict();
    if (!name.empty()) d.set(Value("name"), Value(name));
    d.set(Value("function"), Value(function));
    if (!name.empty()) {
        Value list = Value::list();
        for (const auto& p : parameters) list.items().push_back(Value(p));
        d.set(Value("parameters"), list);
    }
    if (replacements) d.set(Value("replacements"), text_map_value(*replacements));
    return out;
}

}  // namespace velmora::variants
