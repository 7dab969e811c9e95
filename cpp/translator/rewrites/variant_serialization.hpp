// The text forms in which the variant rewrite analyses a feature graph.
// Every parameter expression becomes one text:
//   identifier   its name
//   literal      "#" + HASH + ":" + type tag + "_" + printed value
//   empty        "#EMPTY"
//   array        a JSON array text of its items' texts ("[\"A\", \"B\"]")
// so a text starting with "#" is never a feature name, and a text starting
// with "[" that parses as a JSON list is an array.
//
// Serialising records the expression under its text in an ExprCatalog, from
// which deserialising gives back the very same object. A catalogue belongs to
// one analysis (one rewrite call) and dies with it: it never outlives the
// request, and two requests never share one.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::variants {

// The deepest nesting of arrays the text forms handle; deeper input is the
// ApplicationException "VARIANT-NESTING-TOO-DEEP".
inline constexpr size_t MAX_ARRAY_NESTING = 128;

// The first 8 lower-case hexadecimal digits of the SHA-256 of the UTF-8 text.
std::string hash_str(std::string_view text);

class ExprCatalog : public Object {
public:
    // Records `expr` under `text`, replacing an earlier entry.
    void record(const std::string& text, ExprPtr expr) { entries_[text] = std::move(expr); }
    // The expression recorded under `text`, or null.
    ExprPtr find(const std::string& text) const;
    size_t size() const { return entries_.size(); }

    static constexpr std::string_view arg_label = "an ExprCatalog";
    std::string type_name() const override { return "ExprCatalog"; }

private:
    std::unordered_map<std::string, ExprPtr> entries_;
};
using ExprCatalogPtr = std::shared_ptr<ExprCatalog>;

// An ordered text -> text map: a variant's replacements, a node's context.
// Small (one entry per replaced feature), so it is searched linearly.
using TextMap = std::vector<std::pair<std::string, std::string>>;
const std::string* text_map_find(const TextMap& map, std::string_view key);
// Replaces the value of an existing key in place, else appends.
void text_map_set(TextMap& map, const std::string& key, const std::string& value);
// Same keys with the same values, in any order.
bool text_map_equal(const TextMap& a, const TextMap& b);
// Every entry of `part` is in `whole` with the same value.
bool text_map_covers(const TextMap& whole, const TextMap& part);
Value text_map_value(const TextMap& map);
TextMap text_map_of_value(const Value& value, std::string_view label);

// The text of an expression (see above). `catalog`, when given, records it
// (array items first). Not an expression: "EXPR-NOT-AN-EXPR"; an expression
// of another kind: "SERIALIZATION-TYPE-NOT-SUPPORTED".
std::string serialize_expr(const Value& expr, const LocalFeatures* local_features, ExprCatalog* catalog);
std::string serialize_expr(const ExprPtr& expr, const LocalFeatures* local_features, ExprCatalog* catalog);

// The expression of a text: the catalogued object; a literal for a typed
// reference ("#KIND:TYPE 'value'"); an array (typed ARRAY<UNKNOWN>) of the
// items' expressions; else an identifier of that name.
ExprPtr deserialize_expr(const std::string& data, const LocalFeatures* local_features, const ExprCatalog* catalog);

struct TypedReference {
    std::string kind;
    std::string data_type;
    std::string value;
};
// "#KIND:TYPE 'value'" split into its three parts; none for any other text.
std::optional<TypedReference> extract_ref_type_and_value(std::string_view input);

struct SerializedParams {
    // The positional parameters; for VARIANT its base alone.
    std::vector<std::string> parameters;
    // VARIANT only: serialised origin -> serialised replacement.
    std::optional<TextMap> replacements;
};
// A missing positional parameter is "PARAMETER-NOT-FOUND".
SerializedParams serialize_params(const std::string& function, const Dict& params,
                                  const LocalFeatures* local_features, ExprCatalog* catalog);
// Positional names paired with the texts, up to the shorter list.
std::shared_ptr<Dict> deserialize_params(const std::string& function, const std::vector<std::string>& params,
                                         const LocalFeatures* local_features, const ExprCatalog* catalog);

struct FeatureDict {
    std::string name;  // empty for a literal or array node
    std::string function;
    std::vector<std::string> parameters;
    std::optional<TextMap> replacements;
    // {"name", "function", "parameters"[, "replacements"]}; for a literal or
    // array node {"function"[, "replacements"]}.
    Value to_value() const;
};
FeatureDict feature_obj_to_dict(const Feature& feature, const LocalFeatures* local_features, ExprCatalog* catalog);

// ---------------------------------------------------------------- JSON array texts
// "[" + items as JSON strings (as json.dumps writes them) joined by ", " + "]".
std::string json_array_text(const std::vector<std::string>& items);
// The items of a JSON array text whose items are all texts; none when the
// text is not a JSON list or holds an item of another kind (`all_texts`
// false then).
struct ParsedArray {
    bool is_list = false;
    bool all_texts = false;
    std::vector<std::string> texts;  // the text items, in order, when all_texts
};
ParsedArray parse_json_array(std::string_view text);

bool is_serialized_array(std::string_view node);
std::vector<std::string> get_identifiers_from_array(std::string_view array_str);
// The array text with every text item (or only the identifier items: texts
// not starting with "#") passed through `fn`, written again; none when the
// text is not a JSON list.
std::optional<std::string> map_array_items(std::string_view array_str,
                                           const std::function<std::string(const std::string&)>& fn,
                                           bool identifiers_only);
// Rewrites the identifier items found in `replacements`; other texts unchanged.
std::string apply_replacements_to_array(const std::string& array_str, const TextMap& replacements);
// The only element of a one-element JSON list of a text, else the input.
std::string extract_string_from_json_list_of_one(const std::string& input);

}  // namespace velmora::variants
