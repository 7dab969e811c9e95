// Small steps the statement actions share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/credential_slots.hpp"
#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "parser/model/antlr_actions.hpp"

namespace velmora {

// The value a parse id maps to in `ids_map` (a dict), or the id itself when
// the map has no entry for it.
Value lookup_parse_id(const Value& ids_map, const Value& id);
// The feature name a parse id stands for: its entry in `ids_to_feature_names`,
// else the id itself, which must then be a text.
std::string feature_name_of_id(const Value& ids_to_feature_names, const Value& id);
// The literal a parse id stands for when a literal was written in its place
// (a WHERE condition or an ORDER BY key), else null: such a literal is no
// feature of the request.
ExprPtr literal_of_id(const Value& ids_to_exprs, const Value& id);
// Where the text a parse id stands for was written: the locations of the
// record of that id among `antlr_features`, else none.
Value location_of_id(const Value& antlr_features, const Value& id);
// Where the request's text first reads the name that a FEATURE-NOT-FOUND
// refusal's message names, or first calls the one a FUNCTION-NOT-FOUND
// refusal names; none when no record of `antlr_features` does (a stored
// definition does).
Value location_of_unknown_name(const Value& antlr_features, const std::string& message);
// Whether `message` is the lookup's FEATURE-NOT-FOUND message for `name`.
bool refuses_unknown_feature(const std::string& message, const std::string& name);
// Where `text` (the parsed, cleaned text) first writes the whole name `name`
// outside strings and comments: its first part and its last part. For the
// names of DESCRIBE and SHOW CREATE statements, which keep no position of
// their own. None when the text does not write it.
Value location_of_written_name(std::string_view text, const std::string& name);
// The names the "features" ids of an action's record stand for, in order.
std::vector<std::string> selected_feature_names(const AntlrAction& action, const Value& ids_to_feature_names);

// The names without repeats, each at its first occurrence.
std::vector<std::string> distinct_names(const std::vector<std::string>& names);

// --- credentials of source connections

bool is_source_connection(const std::string& function);

// A secret a source connection holds in a text parameter, with the text that
// may show instead: a credential parameter (a password) whole, any other
// text (an address, headers) with its credentials masked.
struct ShownSecret {
    std::string secret;
    std::string shown;
    bool whole;  // the parameter is a credential as a whole
};
using ShownSecrets = std::vector<ShownSecret>;

// The secrets of a feature (credential_slots), the ROWs it names looked up
// in `features` when given.
ShownSecrets secrets_of(const Feature* feature, const LocalFeatures* features = nullptr);
// The text with every secret replaced by what may show of it, then masked.
std::string masked_text(std::string text, const ShownSecrets& secrets);
// A feature's description (its `to_dict`) as it may be shown: a copy whose
// texts hold none of the feature's credentials. Other features' descriptions
// come back as they are.
Value masked_description(const Feature& feature, const Value& description, const LocalFeatures* features = nullptr);

// The secrets of every source connection the container holds.
ShownSecrets secrets_of_connections(const LocalFeatures& features);
// An output as it may leave the engine: the value with the secrets, and
// whatever else reads as a credential, masked in its texts, in its maps and
// lists, in the literal expressions they hold and in the feature builder's
// records; none when nothing in it changes. The value itself is never
// changed (the engine may still be using it); other objects are kept as
// they are.
std::optional<Value> masked_output(const Value& value, const ShownSecrets& secrets);

}  // namespace velmora
