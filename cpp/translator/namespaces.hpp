// Namespace and alias resolution: every feature name a statement writes gets
// its absolute name, under the catalogue root "VL." or local to the request
// ("LOCAL."), and the statement's namespaces and names are checked on the way.
//
// A statement declares namespaces through the USE statements of its block,
// through CREATE FEATURES ... IN and through its FROM clause
// (NamespaceContext); the names it writes arrive as FeatureSpec records.
// Every refusal is a UserException with a code and a message only.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shared/members.hpp"
#include "shared/value.hpp"

namespace velmora {

// (namespace, alias). Unnamed when the alias is None, aliased when it is a
// non-empty text; an empty alias is neither.
using NamespaceEntry = std::pair<std::string, std::optional<std::string>>;
using NamespaceEntries = std::vector<NamespaceEntry>;

// One feature name of a statement that is to be made absolute.
class FeatureSpec : public Object {
public:
    FeatureSpec() = default;
    FeatureSpec(std::string name, bool is_returned, std::string statement_id, std::string multistatement_id,
                bool is_with_feature = false)
        : name(std::move(name)),
          is_returned(is_returned),
          statement_id(std::move(statement_id)),
          multistatement_id(std::move(multistatement_id)),
          is_with_feature(is_with_feature) {}

    std::string name;                // as written in the query
    bool is_returned = false;        // the statement creates the feature
    std::string statement_id;
    std::string multistatement_id;   // the block whose defined names it joins
    bool is_with_feature = false;    // defined by a WITH clause: always local

    static constexpr std::string_view arg_label = "a FeatureSpec";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "FeatureSpec"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
};
using FeatureSpecPtr = std::shared_ptr<FeatureSpec>;

// The namespaces one statement declares. Every method sees the entries in
// one order: the USE entries, then the CREATE ... IN entry (unnamed; none
// when ns_create_in is None or empty), then the FROM entries.
class NamespaceContext : public Object {
public:
    NamespaceContext() = default;
    NamespaceContext(NamespaceEntries ns_use, std::optional<std::string> ns_create_in, NamespaceEntries ns_from)
        : ns_use(std::move(ns_use)), ns_create_in(std::move(ns_create_in)), ns_from(std::move(ns_from)) {}

    NamespaceEntries ns_use;
    std::optional<std::string> ns_create_in;
    NamespaceEntries ns_from;

    NamespaceEntries get_all_namespaces() const;
    // "MULTIPLE_UNNAMED_NAMESPACES" when two or more entries are unnamed.
    void validate_single_unnamed() const;
    // "INVALID_NAMESPACE_NAME" for the first namespace not under "VL.".
    void validate_namespace_names() const;
    // alias -> namespace over the aliased entries; a later alias wins.
    std::vector<std::pair<std::string, std::string>> get_alias_mapping() const;
    // The first unnamed entry's namespace.
    std::optional<std::string> get_unnamed_namespace() const;

    static constexpr std::string_view arg_label = "a NamespaceContext";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "NamespaceContext"; }
    std::string repr() const override;
    bool equals(const Object& other) const override;
};
using NamespaceContextPtr = std::shared_ptr<NamespaceContext>;

NamespaceContextPtr create_namespace_context_from_antlr(NamespaceEntries use_mappings,
                                                        std::optional<std::string> create_in_namespace,
                                                        NamespaceEntries from_mappings);
// One spec per parsed record (a dict): "name", "as_name" (non-empty: created),
// "statement_id", "multistatement_id"; a missing key reads as empty.
std::vector<FeatureSpecPtr> create_feature_specs_from_antlr(const ValueList& antlr_features);

// Name -> absolute name, one entry per distinct name in order of first
// occurrence; a name met again keeps its place and takes the later value.
using ResolvedNames = std::vector<std::pair<std::string, std::string>>;

class NamespaceResolver : public Object {
public:
    // Checks the context's namespaces, then the names (an underscore-led
    // plain name, a name created twice in the call or already created in the
    // same block by an earlier call on this resolver), records the created
    // names under their block, and resolves every name: qualified names stay,
    // alias references go through the context's aliases, created names go
    // under CREATE ... IN or "LOCAL." (WITH features always local), used
    // names take a known absolute name, a local name given in this call, the
    // statement's unnamed namespace, or "LOCAL.".
    ResolvedNames resolve_features(const std::vector<FeatureSpec>& features, const NamespaceContext& context);
    // As resolve_features on a new resolver that nothing reads afterwards:
    // the created names are checked, and not recorded. `places`, when given,
    // receives for each spec the place of its name in the result.
    static ResolvedNames resolve_features_once(const std::vector<FeatureSpec>& features, const NamespaceContext& context,
                                               std::vector<size_t>* places = nullptr);
    void set_multistatement_use(const std::string& multistatement_id, NamespaceEntries use_mappings);
    void add_absolute_feature(const std::string& feature_name, const std::string& absolute_name);

    // Whether every created spec resolved under "LOCAL."; false when none is created.
    static bool all_returned_features_local(const std::vector<FeatureSpec>& features, const ResolvedNames& resolved);

    // Tables, in insertion order.
    std::vector<std::pair<std::string, NamespaceEntries>> multistatement_use;
    std::vector<std::pair<std::string, std::string>> absolute_feature_mapping;
    std::vector<std::pair<std::string, std::set<std::string>>> defined_features;

    static constexpr std::string_view arg_label = "a NamespaceResolver";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "NamespaceResolver"; }

private:
    ResolvedNames resolve(const std::vector<FeatureSpec>& features, const NamespaceContext& context, bool record,
                          std::vector<size_t>* places);
    // `record`: whether the created names are recorded under their block.
    void validate_input(const std::vector<FeatureSpec>& features, bool record);
    // `earlier`: the absolute name this call gave `name` before, or null.
    std::string resolve_remaining_feature(const std::string& name, const std::optional<std::string>& unnamed_namespace,
                                          const std::string* earlier) const;
};
using NamespaceResolverPtr = std::shared_ptr<NamespaceResolver>;

// Begins with "VL." or "LOCAL." (exact letter case).
bool is_already_qualified(const std::string& name);
// Holds a "." and the part before the first "." begins with "_".
bool is_aliased_reference(const std::string& name);
// The alias's namespace + "." + the rest: "INVALID_ALIAS_REFERENCE" without a
// ".", "ALIAS_NOT_FOUND" for an alias the mapping lacks.
std::string resolve_alias(const std::string& name, const std::vector<std::pair<std::string, std::string>>& aliases);

// The statements between START TRANSACTION and COMMIT merged into one record
// {"action_type": "MERGED_TRANSACTION", "statements", "features"}; other
// statements pass unchanged; a START that no COMMIT closes drops what follows.
ValueList flatten_multistatement(const ValueList& statements);

}  // namespace velmora
