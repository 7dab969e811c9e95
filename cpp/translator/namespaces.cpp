/*
 * Gives each feature name of a statement an absolute name, under a "VL." namespace or under
 * "LOCAL.". Parsed records become FeatureSpec objects and a NamespaceContext;
 * NamespaceResolver::resolve checks the context, then the names, and then walks the specs in
 * order, since a later use of a name can depend on what an earlier spec gave it. Both public entry
 * points share that walk and differ in whether created names stay in defined_features, so calls on
 * one resolver affect each other while resolve_features_once leaves nothing behind. Flattening of
 * transactions works on raw statement records and needs no resolver state.
 */
#include "translator/namespaces.hpp"

#include "parser/model/feature_record.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"

namespace velmora {

namespace {

// The dot belongs to both prefixes, so "VLX.a" and a bare "LOCAL" do not count as qualified.
constexpr std::string_view kRoot = "VL.";
constexpr std::string_view kLocal = "LOCAL.";

// substr clamps its length, so a text shorter than the prefix compares unequal instead of being
// read past its end: "VL" does not start with "VL.".
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// An entry with an empty alias fails this test and is_aliased alike, so it is checked against the
// root but supplies neither a default namespace nor an alias.
bool is_unnamed(const NamespaceEntry& e) { return !e.second.has_value(); }
bool is_aliased(const NamespaceEntry& e) { return e.second.has_value() && !e.second->empty(); }

std::string entries_repr(const NamespaceEntries& entries) { return py_repr(as_value(entries)); }

// The pointer leads into the vector's own storage and dangles once the table grows, so it must be
// used before the next insertion. Null means absent, which differs from a key held with an empty
// value.
template <class V>
V* find_in(std::vector<std::pair<std::string, V>>& table, const std::string& key) {
    for (auto& [k, v] : table)
        if (k == key) return &v;
    return nullptr;
}

template <class V>
const V* find_in(const std::vector<std::pair<std::string, V>>& table, const std::string& key) {
    for (const auto& [k, v] : table)
        if (k == key) return &v;
    return nullptr;
}

// Sets key to value, a key already present keeping its place.
template <class V>
void put(std::vector<std::pair<std::string, V>>& table, const std::string& key, V value) {
    if (V* held = find_in(table, key)) *held = std::move(value);
    else table.emplace_back(key, std::move(value));
}

}  // namespace

// ------------------------------------------------------------------ FeatureSpec

std::string FeatureSpec::repr() const {
    return "FeatureSpec(name=" + py_repr_string(name) + ", is_returned=" + (is_returned ? "True" : "False") +
           ", statement_id=" + py_repr_string(statement_id) + ", multistatement_id=" +
           py_repr_string(multistatement_id) + ", is_with_feature=" + (is_with_feature ? "True" : "False") + ")";
}

// A different kind of object compares unequal rather than raising. The statement and block ids
// count too, so the same name in two blocks makes two unequal specs.
bool FeatureSpec::equals(const Object& other) const {
    auto* o = dynamic_cast<const FeatureSpec*>(&other);
    return o && o->name == name && o->is_returned == is_returned && o->statement_id == statement_id &&
           o->multistatement_id == multistatement_id && o->is_with_feature == is_with_feature;
}

// Built once, on the first call, and shared by all specs afterwards.
const MemberTable& FeatureSpec::member_table() {
    static const MemberTable table(MemberTableBuilder<FeatureSpec>("FeatureSpec")
                                       .writable("name", &FeatureSpec::name)
                                       .writable("is_returned", &FeatureSpec::is_returned)
                                       .writable("statement_id", &FeatureSpec::statement_id)
                                       .writable("multistatement_id", &FeatureSpec::multistatement_id)
                                       .writable("is_with_feature", &FeatureSpec::is_with_feature));
    return table;
}

// ------------------------------------------------------------------ NamespaceContext

NamespaceEntries NamespaceContext::get_all_namespaces() const {
    // The order matters to the readers of this list: get_alias_mapping lets the later entry win,
    // so with USE VL.a AS _x and FROM VL.b AS _x the alias _x means VL.b.
    NamespaceEntries out = ns_use;
    // The CREATE ... IN namespace enters without an alias and so counts as unnamed: together with
    // an unnamed USE entry it makes two, which validate_single_unnamed refuses.
    if (ns_create_in && !ns_create_in->empty()) out.emplace_back(*ns_create_in, std::nullopt);
    out.insert(out.end(), ns_from.begin(), ns_from.end());
    return out;
}

// Counts entries, not distinct namespaces, so one namespace written twice without an alias is
// refused as well.
void NamespaceContext::validate_single_unnamed() const {
    std::vector<std::string> unnamed;
    for (const auto& e : get_all_namespaces())
        if (is_unnamed(e)) unnamed.push_back(e.first);
    if (unnamed.size() < 2) return;
    std::string joined;
    for (size_t i = 0; i < unnamed.size(); ++i) joined += (i ? ", " : "") + unnamed[i];
    throw UserException("MULTIPLE_UNNAMED_NAMESPACES", "Multiple unnamed namespaces not allowed: " + joined);
}

// Looks at the prefix alone: "VL" without its dot is refused, while whatever follows "VL." is not
// examined.
void NamespaceContext::validate_namespace_names() const {
    for (const auto& e : get_all_namespaces())
        if (!starts_with(e.first, kRoot))
            throw UserException("INVALID_NAMESPACE_NAME", "Namespace not starting with VL. so invalid: " + e.first);
}

std::vector<std::pair<std::string, std::string>> NamespaceContext::get_alias_mapping() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : get_all_namespaces())
        if (is_aliased(e)) put(out, *e.second, e.first);
    return out;
}

// After validate_single_unnamed has passed there is at most one such entry, which is why resolve
// validates before it asks.
std::optional<std::string> NamespaceContext::get_unnamed_namespace() const {
    for (const auto& e : get_all_namespaces())
        if (is_unnamed(e)) return e.first;
    return std::nullopt;
}

std::string NamespaceContext::repr() const {
    return "NamespaceContext(ns_use=" + entries_repr(ns_use) +
           ", ns_create_in=" + (ns_create_in ? py_repr_string(*ns_create_in) : std::string("None")) +
           ", ns_from=" + entries_repr(ns_from) + ")";
}

// Entries compare in order, so the same namespaces listed differently are unequal. An absent and
// an empty ns_create_in are unequal too, although they resolve names alike.
bool NamespaceContext::equals(const Object& other) const {
    auto* o = dynamic_cast<const NamespaceContext*>(&other);
    return o && o->ns_use == ns_use && o->ns_create_in == ns_create_in && o->ns_from == ns_from;
}

namespace {

// Hands the pairs out as a dict. put has already merged repeated aliases, so no key is set twice
// here.
Value alias_mapping_value(const NamespaceContext& c) {
    Value out = Value::dict();
    for (const auto& [alias, ns] : c.get_alias_mapping()) out.as_dict().set(Value(alias), Value(ns));
    return out;
}

}  // namespace

const MemberTable& NamespaceContext::member_table() {
    using C = NamespaceContext;
    static const MemberTable table(MemberTableBuilder<C>("NamespaceContext")
                                       .writable("ns_use", &C::ns_use)
                                       .writable("ns_create_in", &C::ns_create_in)
                                       .writable("ns_from", &C::ns_from)
                                       .method("get_all_namespaces", &C::get_all_namespaces)
                                       .method("validate_single_unnamed", &C::validate_single_unnamed)
                                       .method("validate_namespace_names", &C::validate_namespace_names)
                                       .method("get_alias_mapping", &alias_mapping_value)
                                       .method("get_unnamed_namespace", &C::get_unnamed_namespace));
    return table;
}

// Checks nothing: bad namespaces are refused when names are resolved against the context.
NamespaceContextPtr create_namespace_context_from_antlr(NamespaceEntries use_mappings,
                                                        std::optional<std::string> create_in_namespace,
                                                        NamespaceEntries from_mappings) {
    return std::make_shared<NamespaceContext>(std::move(use_mappings), std::move(create_in_namespace),
                                              std::move(from_mappings));
}

std::vector<FeatureSpecPtr> create_feature_specs_from_antlr(const ValueList& antlr_features) {
    std::vector<FeatureSpecPtr> out;
    out.reserve(antlr_features.size());
    for (const Value& record : antlr_features) {
        const RecordRef d = RecordRef::of(record);
        // One record of the wrong kind ends the conversion, and no partial list is returned.
        if (!d) throw TypeError("a parsed feature must be a dict, not " + record.type_name());
        auto text = [&d](const char* key) {
            const Value* v = d.find(Value(key));
            return Codec<std::string>::from(v ? *v : Value(""), ArgSite{key});
        };
        // An absent or empty "as_name" marks a feature that is used, not created. The WITH flag is
        // not passed, so it stays false for specs made here.
        const Value* as_name = d.get(RecordKey::as_name);
        out.push_back(std::make_shared<FeatureSpec>(text("name"), as_name != nullptr && as_name->truthy(),
                                                    text("statement_id"), text("multistatement_id")));
    }
    return out;
}

// ------------------------------------------------------------------ NamespaceResolver

bool is_already_qualified(const std::string& name) { return starts_with(name, kRoot) || starts_with(name, kLocal); }

// "_x.price" is a reference; "_price" has no dot and is not, so validate_input refuses it; "a._b"
// is not one either, as only the first character counts.
bool is_aliased_reference(const std::string& name) {
    const size_t dot = name.find('.');
    return dot != std::string::npos && dot > 0 && name[0] == '_';
}

// Splits at the first dot and looks the alias up with its underscore: "_x.a.b" with _x meaning
// VL.n gives "VL.n.a.b".
std::string resolve_alias(const std::string& name, const std::vector<std::pair<std::string, std::string>>& aliases) {
    const size_t dot = name.find('.');
    if (dot == std::string::npos) throw UserException("INVALID_ALIAS_REFERENCE", "Invalid aliased reference: " + name);
    const std::string alias = name.substr(0, dot);
    const std::string* ns = find_in(aliases, alias);
    if (!ns) throw UserException("ALIAS_NOT_FOUND", "Alias not found: " + alias);
    return *ns + "." + name.substr(dot + 1);
}

// The checks all run before the first name is recorded, so a call refused here leaves
// defined_features as it was.
void NamespaceResolver::validate_input(const std::vector<FeatureSpec>& features, bool record) {
    for (const auto& spec : features)
        if (!is_aliased_reference(spec.name) && starts_with(spec.name, "_"))
            throw UserException("FEATURE_NAME_UNDERSCORE", "Feature name cannot start with underscore: " + spec.name);
    // Only created names are compared, so a name may be created and used in one call. Two
    // creations clash even when their blocks differ.
    std::unordered_set<std::string_view> created;
    created.reserve(features.size());
    for (const auto& spec : features)
        if (spec.is_returned && !created.insert(spec.name).second)
            throw UserException("DUPLICATE_FEATURE_DEFINITION", "Duplicate feature definition: " + spec.name);
    // Names from earlier calls clash within their own block only. An empty block id is a block
    // like the others, so creations without an id share one.
    for (const auto& spec : features) {
        if (!spec.is_returned) continue;
        const auto* defined = find_in(defined_features, spec.multistatement_id);
        if (defined && defined->count(spec.name))
            throw UserException("DUPLICATE_FEATURE_DEFINITION", "Duplicate feature definition: " + spec.name);
    }
    if (!record) return;
    for (const auto& spec : features) {
        if (!spec.is_returned) continue;
        auto* defined = find_in(defined_features, spec.multistatement_id);
        // The address is taken afresh for each spec because growing the vector may move the sets'
        // entries.
        if (!defined) defined = &defined_features.emplace_back(spec.multistatement_id, std::set<std::string>()).second;
        defined->insert(spec.name);
    }
}

// The order of these tests is the precedence. With the unnamed namespace VL.m, the used name "f"
// takes its recorded absolute name, else LOCAL.f if this call already gave it that, else VL.m.f.
std::string NamespaceResolver::resolve_remaining_feature(const std::string& name,
                                                         const std::optional<std::string>& unnamed_namespace,
                                                         const std::string* earlier) const {
    if (const std::string* known = find_in(absolute_feature_mapping, name)) return *known;
    // Without this a WITH feature created as LOCAL.f would be read back as VL.m.f. An earlier name
    // under CREATE ... IN needs no such test: that namespace is then the sole unnamed one and
    // gives the same result.
    if (earlier && starts_with(*earlier, kLocal)) return *earlier;
    if (unnamed_namespace && !unnamed_namespace->empty()) return *unnamed_namespace + "." + name;
    return std::string(kLocal) + name;
}

ResolvedNames NamespaceResolver::resolve_features(const std::vector<FeatureSpec>& features,
                                                  const NamespaceContext& context) {
    return resolve(features, context, true, nullptr);
}

// The fresh resolver has no recorded names and no known absolute names, so duplicates are found
// within this call only.
ResolvedNames NamespaceResolver::resolve_features_once(const std::vector<FeatureSpec>& features,
                                                       const NamespaceContext& context, std::vector<size_t>* places) {
    return NamespaceResolver().resolve(features, context, false, places);
}

ResolvedNames NamespaceResolver::resolve(const std::vector<FeatureSpec>& features, const NamespaceContext& context,
                                         bool record, std::vector<size_t>* places) {
    // Both context checks come before the names are looked at, so a bad namespace is reported
    // ahead of a bad name.
    context.validate_single_unnamed();
    context.validate_namespace_names();
    validate_input(features, record);
    const auto aliases = context.get_alias_mapping();
    const std::optional<std::string> unnamed = context.get_unnamed_namespace();
    ResolvedNames resolved;
    // name -> its place in `resolved`: a request names thousands of features.
    // The names are read in place: the specs outlive the map.
    std::unordered_map<std::string_view, size_t> position;
    position.reserve(features.size());
    // Cleared because the caller may pass a vector it has used before.
    if (places) {
        places->clear();
        places->reserve(features.size());
    }
    for (const auto& spec : features) {
        // Looked up before resolving, since the name's earlier absolute form is an input to
        // resolve_remaining_feature.
        const auto held = position.find(spec.name);
        std::string absolute;
        // Qualified names and alias references are settled first, even for created features, so
        // CREATE ... IN affects plain names only.
        if (is_already_qualified(spec.name)) absolute = spec.name;
        else if (is_aliased_reference(spec.name)) absolute = resolve_alias(spec.name, aliases);
        else if (spec.is_returned) {
            const bool in_namespace = !spec.is_with_feature && context.ns_create_in && !context.ns_create_in->empty();
            absolute = in_namespace ? *context.ns_create_in + "." + spec.name : std::string(kLocal) + spec.name;
        } else
            absolute = resolve_remaining_feature(spec.name, unnamed,
                                                 held == position.end() ? nullptr : &resolved[held->second].second);
        // Must run before the entry is added, while the size is still the new entry's place. The
        // names f, g, f give the places 0, 1, 0 and two entries.
        if (places) places->push_back(held != position.end() ? held->second : resolved.size());
        // A later spec replaces the value for all places that point at it: f used as VL.n.f and
        // then created by WITH ends as LOCAL.f for both.
        if (held != position.end()) {
            resolved[held->second].second = std::move(absolute);
        } else {
            position.emplace(spec.name, resolved.size());
            resolved.emplace_back(spec.name, std::move(absolute));
        }
    }
    return resolved;
}

// A second call for the same block replaces its entries instead of adding to them.
void NamespaceResolver::set_multistatement_use(const std::string& multistatement_id, NamespaceEntries use_mappings) {
    put(multistatement_use, multistatement_id, std::move(use_mappings));
}

// Takes effect only for names a statement uses without creating them; qualified names and alias
// references never reach this table. The absolute name is stored unchecked.
void NamespaceResolver::add_absolute_feature(const std::string& feature_name, const std::string& absolute_name) {
    put(absolute_feature_mapping, feature_name, absolute_name);
}

bool NamespaceResolver::all_returned_features_local(const std::vector<FeatureSpec>& features,
                                                    const ResolvedNames& resolved) {
    bool any = false;
    for (const auto& spec : features) {
        if (!spec.is_returned) continue;
        any = true;
        // A created name that is absent from the result counts as not local.
        const std::string* absolute = find_in(resolved, spec.name);
        if (!absolute || !starts_with(*absolute, kLocal)) return false;
    }
    return any;
}

namespace {

template <class V>
Value table_value(const std::vector<std::pair<std::string, V>>& table) {
    Value out = Value::dict();
    for (const auto& [k, v] : table) out.as_dict().set(Value(k), as_value(v));
    return out;
}

// The names sit in a set, so each block's list comes out sorted, not in order of creation.
Value defined_features_value(const NamespaceResolver& r) {
    Value out = Value::dict();
    for (const auto& [block, names] : r.defined_features)
        out.as_dict().set(Value(block), as_value(std::vector<std::string>(names.begin(), names.end())));
    return out;
}

}  // namespace

// The three tables are attributes built on each read, so changing a dict obtained here does not
// change the resolver.
const MemberTable& NamespaceResolver::member_table() {
    using R = NamespaceResolver;
    static const MemberTable table(
        MemberTableBuilder<R>("NamespaceResolver")
            .attribute("multistatement_use", [](const R& r) { return table_value(r.multistatement_use); })
            .attribute("absolute_feature_mapping", [](const R& r) { return table_value(r.absolute_feature_mapping); })
            .attribute("defined_features", &defined_features_value)
            .method("set_multistatement_use", &R::set_multistatement_use,
                    {param("multistatement_id"), param("use_mappings")})
            .method("add_absolute_feature", &R::add_absolute_feature, {param("feature_name"), param("absolute_name")})
            .method("flatten_multistatement", [](const R&, const ValueList& s) { return flatten_multistatement(s); },
                    {param("statements")}));
    return table;
}

// ------------------------------------------------------------------ transactions

namespace {

// A statement that is no dict, or has no "action_type", is no action and is treated as an ordinary
// statement. The comparison is exact in letter case.
bool is_action(const Value& statement, std::string_view kind) {
    if (!statement.is_dict()) return false;
    const Value* type = statement.as_dict().get(Value("action_type"));
    return type && *type == Value(kind);
}

// Features are appended in statement order with repeats kept: statements holding [a, b], none, and
// [a] give [a, b, a].
Value merged_transaction(const ValueList& collected) {
    Value features = Value::list();
    for (const Value& statement : collected) {
        const Value* held = statement.as_dict().get(Value("features"));
        if (!held) continue;
        if (!held->is_sequence()) throw TypeError("a statement's features must be a list, not " + held->type_name());
        for (const Value& f : held->items()) features.items().push_back(f);
    }
    return make_dict({{"action_type", Value("MERGED_TRANSACTION")},
                      {"statements", Value::list(collected)},
                      {"features", features}});
}

}  // namespace

// The statements A, START, B, C, COMMIT, D become A, one merged record of B and C, and D.
ValueList flatten_multistatement(const ValueList& statements) {
    ValueList out;
    ValueList collected;
    bool in_transaction = false;
    for (const Value& statement : statements) {
        // A START inside an open transaction discards what was collected since the previous one.
        if (is_action(statement, "START_TRANSACTION")) {
            in_transaction = true;
            collected.clear();
        } else if (is_action(statement, "COMMIT_TRANSACTION")) {
            // A COMMIT without a START adds nothing to the output. A START followed directly by
            // COMMIT still gives a merged record, with empty lists.
            if (in_transaction) out.push_back(merged_transaction(collected));
            in_transaction = false;
            collected.clear();
        } else if (in_transaction) {
            collected.push_back(statement);
        } else {
            out.push_back(statement);
        }
    }
    return out;
}

}  // namespace velmora
