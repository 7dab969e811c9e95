// The names of parsed feature records that carry no name given by the user,
// and the identity of a parameter reference (what it denotes), which gives
// calls of EXTRACT over the same inputs the same name. The names are made
// from content only (node positions, literal values, written names), so they
// are the same in every run and every process.
#pragma once

#include "parser/model/feature_record.hpp"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/value.hpp"

namespace velmora {

// The first record of each node id ("feature_name") among parsed records. A
// record without "feature_name" is a KeyError, one that is no dict a TypeError.
class ParsedRecordIndex {
public:
    explicit ParsedRecordIndex(const ValueList& antlr_features);
    // The record, or none.
    RecordRef find(const std::string& node_id) const;

private:
    std::unordered_map<std::string, RecordRef> first_;
};

// "ANONYMOUS_" (node id among `selected_ids`), else "UNNAMED_FIELD_" (a
// record of a nested query), else "UNNAMED_FEATURE_", then six hash symbols:
// for an EXTRACT call the hash of its inputs' identities, for any other
// record the first six symbols of its node hash.
std::string create_unnamed_name(const Value& antlr_feature, const ValueList& selected_ids,
                                const ParsedRecordIndex& index);
std::string create_unnamed_name(const Value& antlr_feature, const ValueList& selected_ids,
                                const ValueList& antlr_features);
// The same, with the record's node id, whether it is an EXTRACT call and
// whether it belongs to a nested query already read from the record.
std::string create_unnamed_name(const Value& antlr_feature, const Value& node_id, bool is_extract,
                                bool in_nested_query, const ValueList& selected_ids, const ParsedRecordIndex& index);

// The prefixes of generated names: a feature of the query, a field of a
// nested query, and a selected expression without a name.
inline constexpr std::string_view kUnnamedFeaturePrefix = "UNNAMED_FEATURE";
inline constexpr std::string_view kUnnamedFieldPrefix = "UNNAMED_FIELD";
inline constexpr std::string_view kAnonymousPrefix = "ANONYMOUS";
inline constexpr std::string_view kUnnamedPrefixes[] = {kUnnamedFeaturePrefix, kUnnamedFieldPrefix, kAnonymousPrefix};

// Such a name in its two parts: the name is `prefix` + "_" + `hash`. A
// caller that may drop the name can look at the parts without making it.
struct UnnamedName {
    std::string_view prefix;  // one of kUnnamedPrefixes
    std::string hash;

    std::string text() const;
};
UnnamedName unnamed_name_parts(const Value& antlr_feature, const Value& node_id, bool is_extract,
                               bool in_nested_query, const ValueList& selected_ids, const ParsedRecordIndex& index);

// What a parameter reference denotes: "" for None; "[a,b]" for a list of
// references; for a node id, the record's value, expression, written name or
// absolute name, else the identity of its single parameter, else the id
// itself (also when the id was met before on the way, which ends cycles).
// Lists nested deeper than kMaxNestingDepth are the ApplicationException
// "PARAMS-NESTED-TOO-DEEPLY".
std::string resolve_param_identity(const Value& param_id, const ParsedRecordIndex& index,
                                   std::set<std::string>& visited);

// The record's "feature_absolute_name", else its value under `key`, else
// "UNKNOWN_ABSOLUTE_NAME_FOR_antlr_feature=" and the record's printed form.
std::string get_absolute_name(const Value& antlr_feature, const Value& key);

}  // namespace velmora
