/*
 * Checks how feature names are given their full namespace and how statements between a
 * transaction's start and its commit are merged into one. A NamespaceContext holds the USE, CREATE
 * ... IN and FROM entries; the resolver combines it with a list of specs into pairs of name and
 * resolved name. Resolver objects remember created names and registered absolute names between
 * calls, so tests that share one depend on the order of their calls. The resolve helper runs each
 * table row through both a new resolver and the one-call form and expects them to agree.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/namespaces.hpp"

namespace velmora {
namespace {

// Success gives two empty texts, so a table row with "" for code and message means no refusal.
// Exceptions other than UserException pass through and fail the test.
std::pair<std::string, std::string> error_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const UserException& e) {
        return {e.code(), e.message()};
    }
    return {"", ""};
}

// A missing alias is std::nullopt, which the context treats differently from an empty text.
NamespaceEntry unnamed(const std::string& ns) { return {ns, std::nullopt}; }
NamespaceEntry aliased(const std::string& ns, const std::string& alias) { return {ns, alias}; }

// The block matters for duplicates: across calls on one resolver, a name may be created again in
// another block but not in the same one.
FeatureSpec created(const std::string& name, const std::string& block = "multi1") {
    return FeatureSpec(name, true, "stmt1", block);
}
FeatureSpec used(const std::string& name) { return FeatureSpec(name, false, "stmt1", "multi1"); }

// A new resolver's names or refusal, which the one-call form must give too,
// with the place of each spec's name among the names.
ResolvedNames resolve(const std::vector<FeatureSpec>& specs, const NamespaceContext& context) {
    ResolvedNames names, once;
    std::vector<size_t> places;
    NamespaceResolver resolver;
    const auto refused = error_of([&] { names = resolver.resolve_features(specs, context); });
    // Compares the refusals too, so both forms must fail with the same code and message, or both
    // succeed.
    EXPECT_EQ(error_of([&] { once = NamespaceResolver::resolve_features_once(specs, context, &places); }), refused);
    EXPECT_EQ(once, names);
    if (refused.first.empty()) {
        EXPECT_EQ(places.size(), specs.size());
        // Both sizes bound the loop because the EXPECT above does not stop on a mismatch. Repeated
        // specs share a place: F, F, G resolve to two names with places 0, 0, 1.
        for (size_t i = 0; i < specs.size() && i < places.size(); ++i)
            EXPECT_EQ(once.at(places[i]).first, specs[i].name) << i;
    }
    // Throws the refusal again so that a caller's error_of can compare it with the expected one.
    if (!refused.first.empty()) throw UserException(refused.first, refused.second);
    return names;
}

TEST(NamespaceContextTest, ChecksSeeTheEntriesInUseCreateInFromOrder) {
    struct Case {
        NamespaceContext context;
        std::string code, message;
    };
    // Each context lists USE, CREATE ... IN, then FROM, and messages follow that order: with
    // LOCAL.X before vl.y, LOCAL.X is the one reported. An empty CREATE ... IN counts as absent,
    // neither adding an unnamed namespace nor failing the name check.
    const std::vector<Case> cases = {
        {{{unnamed("VL.A")}, "VL.B", {}}, "MULTIPLE_UNNAMED_NAMESPACES", "Multiple unnamed namespaces not allowed: VL.A, VL.B"},
        // The same namespace without alias in USE and FROM counts twice.
        {{{unnamed("VL.A")}, std::nullopt, {unnamed("VL.A")}}, "MULTIPLE_UNNAMED_NAMESPACES",
         "Multiple unnamed namespaces not allowed: VL.A, VL.A"},
        {{{aliased("VL.A", "_a")}, std::nullopt, {aliased("LOCAL.X", "_b"), aliased("vl.y", "_c")}},
         "INVALID_NAMESPACE_NAME", "Namespace not starting with VL. so invalid: LOCAL.X"},
        // An empty alias is neither aliased nor unnamed, but its namespace is checked.
        {{{aliased("VL", "")}, "VL.B", {}}, "INVALID_NAMESPACE_NAME", "Namespace not starting with VL. so invalid: VL"},
        {{{}, "", {unnamed("VL.A")}}, "", ""},
        {{{}, std::nullopt, {}}, "", ""},
    };
    for (const auto& c : cases) {
        // The first check to throw decides the result, so several unnamed namespaces are reported
        // before a bad name.
        auto [code, message] = error_of([&] {
            c.context.validate_single_unnamed();
            c.context.validate_namespace_names();
        });
        EXPECT_EQ(code, c.code) << c.context.repr();
        EXPECT_EQ(message, c.message) << c.context.repr();
    }
}

TEST(NamespaceContextTest, ALaterAliasWinsAndTheFirstUnnamedEntryIsTheUnnamedNamespace) {
    // _X appears in USE and again in FROM; one mapping remains, pointing at VL.B. The entry with
    // the empty alias yields neither a mapping nor the unnamed namespace, which leaves VL.C.
    NamespaceContext context({aliased("VL.A", "_X"), aliased("VL.E", "")}, "VL.C", {aliased("VL.B", "_X")});
    EXPECT_EQ(context.get_alias_mapping(), (std::vector<std::pair<std::string, std::string>>{{"_X", "VL.B"}}));
    EXPECT_EQ(context.get_unnamed_namespace(), "VL.C");
    EXPECT_EQ(NamespaceContext().get_unnamed_namespace(), std::nullopt);
    EXPECT_EQ(context.repr(),
              "NamespaceContext(ns_use=[('VL.A', '_X'), ('VL.E', '')], ns_create_in='VL.C', ns_from=[('VL.B', '_X')])");
}

TEST(NamespaceResolverTest, NamesResolveByQualifiedAliasCreatedUsedPrecedence) {
    struct Case {
        std::vector<FeatureSpec> specs;
        NamespaceContext context;
        ResolvedNames expected;
    };
    FeatureSpec with = created("W");
    with.is_with_feature = true;
    // The result holds one entry per distinct name, in order of first appearance. For an alias
    // reference only the part before the first dot is replaced: _P.A.B with _P as VL.X becomes
    // VL.X.A.B.
    const std::vector<Case> cases = {
        // A qualified name keeps its text, created or used, even under CREATE ... IN.
        {{created("VL.X.A"), used("LOCAL.B")}, {{}, "VL.NS", {}}, {{"VL.X.A", "VL.X.A"}, {"LOCAL.B", "LOCAL.B"}}},
        // A lower-case root is no qualification.
        {{used("vl.A")}, {}, {{"vl.A", "LOCAL.vl.A"}}},
        // A created alias reference goes through its alias, not CREATE ... IN.
        {{created("_P.A.B")}, {{aliased("VL.X", "_P")}, "VL.NS", {}}, {{"_P.A.B", "VL.X.A.B"}}},
        // WITH features stay local under CREATE ... IN; a later use gets the same name.
        {{with, created("F"), used("F"), used("W")},
         {{}, "VL.NS", {}},
         {{"W", "LOCAL.W"}, {"F", "VL.NS.F"}}},
        // A use before its local definition ends with the definition's entry.
        {{used("F"), created("F"), used("G")},
         {{unnamed("VL.U")}, std::nullopt, {}},
         {{"F", "LOCAL.F"}, {"G", "VL.U.G"}}},
        // A dotted plain name gets the unnamed namespace or LOCAL. in front of it.
        {{used("A.B")}, {}, {{"A.B", "LOCAL.A.B"}}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.specs, c.context), c.expected) << c.context.repr();
}

TEST(NamespaceResolverTest, KnownAbsoluteNamesWinForUsedNames) {
    // Uses the resolver directly because the registered name has to be in place before the calls.
    NamespaceResolver resolver;
    resolver.add_absolute_feature("A", "VL.REG.A");
    // A creation in the same call beats the registered name, even for a use listed before it.
    EXPECT_EQ(resolver.resolve_features({used("A"), created("A")}, NamespaceContext()),
              (ResolvedNames{{"A", "LOCAL.A"}}));
    // The registered name beats the unnamed namespace VL.U. The creation of A in the call before
    // does not carry over to this use.
    EXPECT_EQ(resolver.resolve_features({used("A")}, NamespaceContext({unnamed("VL.U")}, std::nullopt, {})),
              (ResolvedNames{{"A", "VL.REG.A"}}));
}

TEST(NamespaceResolverTest, NameChecksRefuseBeforeAnyAliasIsLookedUp) {
    struct Case {
        std::vector<FeatureSpec> specs;
        std::string code, message;
    };
    // Within one call a name may be created once, even if the blocks differ. The last row shows
    // the order of checks: _Q.A comes first and its alias is unknown, yet _B is reported, since
    // the names of all specs are checked before aliases are resolved.
    const std::vector<Case> cases = {
        {{used("_A")}, "FEATURE_NAME_UNDERSCORE", "Feature name cannot start with underscore: _A"},
        {{created("X", "b1"), created("X", "b2")}, "DUPLICATE_FEATURE_DEFINITION", "Duplicate feature definition: X"},
        {{used("_Q.A")}, "ALIAS_NOT_FOUND", "Alias not found: _Q"},
        // An alias made of the underscore alone is looked up like any other.
        {{used("_.A")}, "ALIAS_NOT_FOUND", "Alias not found: _"},
        {{created("_Q.A"), used("_B")}, "FEATURE_NAME_UNDERSCORE", "Feature name cannot start with underscore: _B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { resolve(c.specs, NamespaceContext()); }), std::make_pair(c.code, c.message));
    // Called directly, a reference without a dot gets its own code; through the resolver the same
    // name is stopped earlier as FEATURE_NAME_UNDERSCORE.
    EXPECT_EQ(error_of([] { resolve_alias("_A", {}); }),
              std::make_pair(std::string("INVALID_ALIAS_REFERENCE"), std::string("Invalid aliased reference: _A")));
}

TEST(NamespaceResolverTest, CreatedNamesAreRecordedPerBlockAcrossCalls) {
    // The calls below share this resolver and build on each other's recorded names, so their order
    // matters.
    NamespaceResolver resolver;
    resolver.resolve_features({created("A", "b1"), used("B")}, NamespaceContext());
    // The same name in another block is accepted, while repeating block b1 in the next call is
    // refused.
    EXPECT_EQ(resolver.resolve_features({created("A", "b2")}, NamespaceContext()), (ResolvedNames{{"A", "LOCAL.A"}}));
    EXPECT_EQ(error_of([&] { resolver.resolve_features({created("A", "b1")}, NamespaceContext()); }).first,
              "DUPLICATE_FEATURE_DEFINITION");
    // A call that fails after its name checks passed has recorded its names.
    EXPECT_EQ(error_of([&] { resolver.resolve_features({created("C", "b3"), used("_Z.Y")}, NamespaceContext()); }).first,
              "ALIAS_NOT_FOUND");
    EXPECT_EQ(error_of([&] { resolver.resolve_features({created("C", "b3")}, NamespaceContext()); }).first,
              "DUPLICATE_FEATURE_DEFINITION");
    // A call refused by its name checks records nothing.
    EXPECT_EQ(error_of([&] { resolver.resolve_features({created("D", "b4"), used("_E")}, NamespaceContext()); }).first,
              "FEATURE_NAME_UNDERSCORE");
    EXPECT_NO_THROW(resolver.resolve_features({created("D", "b4")}, NamespaceContext()));
}

TEST(NamespaceResolverTest, AllReturnedFeaturesLocal) {
    // False when the specs create nothing, even though the used name resolves to LOCAL.
    EXPECT_FALSE(NamespaceResolver::all_returned_features_local({used("A")}, {{"A", "LOCAL.A"}}));
    // Only created features count: B is merely used, so its VL. name does not spoil the result.
    EXPECT_TRUE(NamespaceResolver::all_returned_features_local({created("A"), used("B")},
                                                              {{"A", "LOCAL.A"}, {"B", "VL.B"}}));
    EXPECT_FALSE(NamespaceResolver::all_returned_features_local({created("A")}, {{"A", "VL.NS.A"}}));
}

// S: START, C: COMMIT, other letters: statements with one feature each.
Value statement(char letter) {
    if (letter == 'S') return make_dict({{"action_type", Value("START_TRANSACTION")}});
    if (letter == 'C') return make_dict({{"action_type", Value("COMMIT_TRANSACTION")}});
    if (letter == 'N') return make_dict({{"action_type", Value("N")}});  // no "features"
    return make_dict({{"action_type", Value(std::string(1, letter))},
                      {"features", Value::list({Value(std::string(1, letter) + "1")})}});
}

// Writes the flattened statements as text: an ordinary one as its letter, a merged one as its
// inner letters, a colon and the gathered features in parentheses.
std::string flattened(const std::string& letters) {
    ValueList in;
    for (char c : letters) in.push_back(statement(c));
    in.push_back(Value(42));  // no mapping: an ordinary statement
    std::string out;
    for (const Value& s : flatten_multistatement(in)) {
        // The number 42 is left out of the text, so the expected strings do not mention it.
        if (!s.is_dict()) continue;
        const Dict& d = s.as_dict();
        if (d.get_or(Value("action_type")) != Value("MERGED_TRANSACTION")) {
            out += d.get_or(Value("action_type")).as_str();
            continue;
        }
        std::string merged = "(";
        // Both lists are read without a check, so a merged statement must carry them even when
        // empty, as SC shows with "(:)".
        for (const Value& inner : d.get(Value("statements"))->items())
            merged += inner.as_dict().get_or(Value("action_type")).as_str();
        merged += ":";
        for (const Value& f : d.get(Value("features"))->items()) merged += f.as_str();
        out += merged + ")";
    }
    return out;
}

TEST(NamespaceResolverTest, TransactionsMergeIntoOneStatement) {
    // In SABC, A and B merge and their features join in order, giving (AB:A1B1). A commit without
    // a start vanishes, and a start without a commit yields nothing, so SA is empty. A second
    // start discards what the first had gathered: SASBC keeps only B. N has no features and adds
    // just its letter.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"SABC", "(AB:A1B1)"},  {"ASBCD", "A(B:B1)D"}, {"SC", "(:)"},        {"CA", "A"},
        {"SA", ""},             {"SASBC", "(B:B1)"},   {"SANC", "(AN:A1)"}, {"SCSC", "(:)(:)"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(flattened(in), out) << in;
}

}  // namespace
}  // namespace velmora
