/*
 * Checks how a container of features is turned into layers, from finding what each feature reads
 * to the written audit of the result. The tests build small containers by hand, run the layering
 * or one of its steps, and compare exact names, orders and printed texts. Several compare a fast
 * path (the direct-dependency memo, the audit from id structures, the idle check) with the general
 * path it must agree with. Fetched store features and store bindings live in per-request context
 * state, so the fixture resets that state around each test, and some tests reset it midway to
 * begin a new request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "registry/feature_lookup.hpp"
#include "registry/store.hpp"
#include "shared/deferred_text.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "support/test_support.hpp"
#include "translator/attribute_inference.hpp"
#include "translator/dag/audit.hpp"
#include "translator/dag/dag_values.hpp"
#include "translator/dag/cycles.hpp"
#include "translator/dag/layers.hpp"
#include "translator/dependencies.hpp"
#include "translator/layering.hpp"

namespace velmora {
namespace {

using testing_support::code_of;
using CountingStore = testing_support::ReadOnlyStore;

// Reads become identifier parameters p0, p1 and so on, in order, so {"a", "b"} gives p0 = a and p1
// = b; tests that later set "p0" replace the first read. With typed left true the feature carries
// BIGINT, which lets the layering run without an installed inference; an untyped one leads to
// TYPE-INFERENCE-NOT-INSTALLED.
FeaturePtr feature(const std::string& name, const std::string& function, const std::vector<std::string>& reads,
                   bool typed = true) {
    auto f = std::make_shared<Feature>(name, function);
    for (size_t i = 0; i < reads.size(); ++i)
        f->params->set(Value("p" + std::to_string(i)), Value(Expression::Identifier(reads[i])));
    if (typed) f->feature_type = scalar_type("BIGINT");
    return f;
}

// Gives each test a fresh request context and a registry that knows the two functions the graphs
// are built from.
class LayeringTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_context_state();
        // Registers a function only when the lookup finds none, so a definition that is already
        // there is left as it is. The new entry has a name and nothing else, which is enough here
        // because the features arrive typed.
        for (const char* name : {"INPUT", "ADD"})
            if (!global_function_registry()->get_function(name, true)) {
                FunctionConfig config;
                config.name = name;
                global_function_registry()->register_function(config);
            }
    }
    void TearDown() override { reset_context_state(); }

    // Files the feature under its own name. A test that needs one object under two names calls
    // lf.set directly.
    void add(LocalFeatures& lf, const FeaturePtr& f) { lf.set(f->name, f); }
};


// The exact counts matter as much as the layers: a second get of a name, or a separate existence
// test, would be an extra round trip within the request.
TEST_F(LayeringTest, StoredFeaturesCostOneRoundTripPerRequest) {
    auto store = std::make_shared<CountingStore>();
    store->features["VL.S.B"] = feature("VL.S.B", "ADD", {"VL.S.C"});
    store->features["VL.S.C"] = feature("VL.S.C", "INPUT", {});
    // Binds the store for the whole test. The reset further down drops what was fetched but not
    // this binding, since the store is asked again after it.
    ContextBinding bound = registry_store_scope(Value(store));

    LocalFeatures lf;
    add(lf, feature("final", "ADD", {"VL.S.B", "VL.S.C"}));
    ComputeFeaturesPerLayerOutputPtr out = compute_features_per_layer({"final"}, lf, {}, {}, nullptr, false);
    // VL.S.B gets no layer of its own: final stands directly above VL.S.C, at layer 1 and not 2.
    EXPECT_EQ(py_repr(out->field_value(ComputeFeaturesPerLayerOutput::Field::FEATURES_PER_LAYER_WITH_REPORT)),
              "{0: ['VL.S.C'], 1: ['final']}");
    // Asked with an empty container, so the answer has to come from what the request already
    // fetched; the counts checked next must still be one for each name.
    EXPECT_TRUE(is_feature("VL.S.B", LocalFeatures()));
    // The whole map is compared, so a get of any further name fails too.
    EXPECT_EQ(store->gets, (std::map<std::string, int>{{"VL.S.B", 1}, {"VL.S.C", 1}}));
    EXPECT_TRUE(store->tests.empty());

    // Another container of the request: served from what was fetched.
    LocalFeatures other;
    add(other, feature("other", "ADD", {"VL.S.B"}));
    compute_features_per_layer({"other"}, other, {}, {}, nullptr, false);
    EXPECT_EQ(store->gets["VL.S.B"], 1);

    // The next request asks again.
    reset_context_state();
    LocalFeatures again;
    add(again, feature("again", "ADD", {"VL.S.B"}));
    get_upstream_dependencies({Value("again")}, again, nullptr, true);
    // Two gets in all: one for the first request, whose two containers shared it, and one for the
    // request after the reset.
    EXPECT_EQ(store->gets["VL.S.B"], 2);
}

// Compares the prediction of upstream_walk_is_idle with what the real walk then does to the same
// container. An idle answer lets a caller skip the walk, so a wrong true would lose a load or a
// refusal.
TEST_F(LayeringTest, AnUpstreamWalkIsIdleOnlyWhenItWouldChangeAndRefuseNothing) {
    auto store = std::make_shared<CountingStore>();
    store->features["VL.S.C"] = feature("VL.S.C", "ADD", {});
    // Its only parameter read, b, is held in the case that uses it, so the unnamed feature it
    // carries is the one thing left for the walk to bring in.
    auto unnamed_carrier = [] {
        FeaturePtr f = feature("a", "ADD", {"b"});
        f->unnamed_dependencies.as_dict().set(Value("UNNAMED_FEATURE_X"), Value(feature("UNNAMED_FEATURE_X", "ADD", {})));
        return f;
    };
    struct Case {
        std::string what;
        std::vector<FeaturePtr> held;
        bool idle;
    };
    // The first case also has a read its own name, which must not spoil idleness. In the fourth
    // the name is held and still not idle, because the lookup refuses the name itself.
    const std::vector<Case> cases = {
        {"every name read is held", {feature("a", "ADD", {"b", "a"}), feature("b", "ADD", {})}, true},
        {"a name only the store holds", {feature("a", "ADD", {"b", "VL.S.C"}), feature("b", "ADD", {})}, false},
        {"an unnamed feature not held", {unnamed_carrier(), feature("b", "ADD", {})}, false},
        {"a name the lookup refuses", {feature("a", "ADD", {"bad name"}), feature("bad name", "ADD", {})}, false},
        {"a function of a rule of its own", {feature("a", "INPUT", {})}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, a feature fetched for one case could answer for the next.
        reset_context_state();
        ContextBinding bound = registry_store_scope(Value(store));
        LocalFeatures lf;
        for (const FeaturePtr& f : c.held) add(lf, f);
        const ValueList nodes{Value("a")};
        // The prediction and the key list are both taken before the walk, which may add features
        // to lf.
        EXPECT_EQ(upstream_walk_is_idle(nodes, lf), c.idle);
        const std::vector<std::string> before = lf.keys();
        bool refused = false;
        try {
            get_upstream_dependencies(nodes, lf, nullptr, false);
        } catch (const EngineException&) {
            refused = true;
        }
        // Idle: the walk has nothing to load and nothing to refuse.
        if (c.idle) {
            EXPECT_FALSE(refused);
            EXPECT_EQ(lf.keys(), before);
        } else if (c.what != "a function of a rule of its own") {
            // A walk that was not idle must show it, by refusing or by adding a key. The INPUT
            // case is exempt: there a false answer is required, but the walk need not have any
            // visible effect.
            EXPECT_TRUE(refused || lf.keys() != before);
        }
    }
}

// Dependencies can be computed one feature at a time by the general rule, or kept for all
// reachable features in a single walk by keep_parameter_reads. Both must give the same names in
// the same order.
TEST_F(LayeringTest, DependenciesReadInOneWalkAreTheRulesAnswers) {
    using Names = std::vector<std::string>;
    auto value_of = [](const std::string& name, ExprPtr value) {
        auto f = std::make_shared<Feature>(name, "VALUE");
        f->params->set(Value("value"), Value(std::move(value)));
        return f;
    };
    auto array = [](std::initializer_list<ExprPtr> items) {
        Value list = Value::list();
        for (const auto& e : items) list.items().emplace_back(e);
        return std::make_shared<ArrayExpr>(list);
    };
    auto id = [](const std::string& name) { return Expression::Identifier(name); };
    auto one = [] { return std::make_shared<LiteralExpr>(Value(int64_t{1}), scalar_type("BIGINT")); };
    // Builds a new container on each call, so a change made to one never reaches another. The
    // shapes are chosen for edge cases: b reads a twice and itself, d reads only itself, and e
    // reads through nested arrays with b repeated.
    auto made = [&] {
        LocalFeatures lf;
        add(lf, value_of("a", one()));
        add(lf, feature("b", "ADD", {"a", "a", "b"}));
        add(lf, value_of("d", id("d")));
        FeaturePtr e = feature("e", "ADD", {});
        e->params->set(Value("p0"), Value(array({array({id("d"), one(), id("b")}), id("a")})));
        e->params->set(Value("p1"), Value(id("b")));
        add(lf, e);
        return lf;
    };
    // Two equal containers: the memo is attached to one, and the expected answers are computed on
    // the other, where it cannot serve them.
    LocalFeatures general = made();
    LocalFeatures read = made();
    DirectDependencyMemo memo(read);
    // Starting from e alone reaches all four names, as e reads d, b and a; the loop below
    // therefore expects a kept answer for each of them.
    keep_parameter_reads(memo, {Value("e")}, read);
    for (const char* name : {"a", "b", "d", "e"})
        for (bool follow : {false, true}) {
            SCOPED_TRACE(std::string(name) + (follow ? " followed" : ""));
            const DirectDependencyMemo::Probe probe = memo.probe(name, follow);
            // Has to stop the test here, since the next line dereferences the pointer.
            ASSERT_NE(probe.known, nullptr);
            EXPECT_EQ(*probe.known, compute_direct_dependencies(name, general, nullptr, follow));
        }
    // Names stand in the order they are first met, without repeats. In e, p0 gives d, then the
    // literal 1 (no name), then b, then a; p1 gives b again, which is dropped.
    EXPECT_EQ(*memo.probe("e", false).known, (Names{"d", "b", "a"}));

    // Nothing is read ahead when a walk could load a feature.
    const std::vector<std::pair<std::string, std::function<void(LocalFeatures&)>>> loading = {
        {"a read of a name not held", [&](LocalFeatures& lf) { add(lf, feature("g", "ADD", {"ghost"})); }},
        {"a literal that holds a feature",
         [&](LocalFeatures& lf) {
             // Placed in b rather than in the start e, so the walk meets it only after following a
             // read.
             lf.at("b")->params->set(
                 Value("p9"), Value(std::make_shared<LiteralExpr>(Value(feature("h", "ADD", {})), scalar_type("FEATURE"))));
         }},
        {"a start not held", [](LocalFeatures&) {}},
    };
    for (const auto& [what, change] : loading) {
        SCOPED_TRACE(what);
        LocalFeatures lf = made();
        change(lf);
        const std::string start = what == "a start not held" ? "ghost" : "e";
        {
            // The inner scope ends this memo before the next one is made over the same container.
            DirectDependencyMemo other(lf);
            keep_parameter_reads(other, {Value(start)}, lf);
            // Feature a is held and reads nothing, yet it has no kept answer either: one obstacle
            // anywhere on the walk means nothing at all is kept.
            EXPECT_EQ(other.probe("a", false).known, nullptr);
        }
        // The same start given as a text.
        DirectDependencyMemo other(lf);
        keep_parameter_reads(other, std::vector<std::string>{start}, lf);
        EXPECT_EQ(other.probe("a", false).known, nullptr);
    }
    DirectDependencyMemo by_text(read);
    keep_parameter_reads(by_text, std::vector<std::string>{"e"}, read);
    ASSERT_NE(by_text.probe("e", false).known, nullptr);
    EXPECT_EQ(*by_text.probe("e", false).known, (Names{"d", "b", "a"}));
}

// Guards against recursion in the walks: a call per feature would nest 100,000 deep and could
// exhaust the stack.
TEST_F(LayeringTest, LongChainsStayOffTheCallStack) {
    // 100,000 features in one chain, the input at its root: every walk of the
    // layering (upstream, reduction, levels) goes through all of them.
    constexpr int n = 100000;
    LocalFeatures lf;
    add(lf, feature("f0", "INPUT", {}));
    for (int i = 1; i < n; ++i) add(lf, feature("f" + std::to_string(i), "ADD", {"f" + std::to_string(i - 1)}));
    const std::string last = "f" + std::to_string(n - 1);
    ComputeFeaturesPerLayerOutputPtr out = compute_features_per_layer({last}, lf, {}, {}, nullptr, false);
    EXPECT_EQ(out->layout().feature_names.size(), static_cast<size_t>(n));
    // Written inline the chain would nest without end: it is cut into layers,
    // a column of its own every 64 features.
    const Value explicit_value =
        out->field_value(ComputeFeaturesPerLayerOutput::Field::DEPENDENCIES_DIRECT_EXPLICIT_NODES);
    const Dict& explicit_deps = explicit_value.as_dict();
    // With n = 100000 this is 2 + 99999 / 64 = 2 + 1562 = 1564 entries: the input f0, the cuts
    // f64, f128 up to f99968 (1562 * 64), and the requested f99999.
    EXPECT_EQ(explicit_deps.size(), static_cast<size_t>(2 + (n - 1) / 64));
    // The 63 features between f0 and f64 are written inline, so the explicit dependency jumps over
    // them.
    EXPECT_EQ(py_repr(*explicit_deps.get(Value("f64"))), "['f0']");
    EXPECT_EQ(py_repr(*explicit_deps.get(Value(last))), "['f99968']");

    // The same chain closed into a ring is reported, by all of its names.
    dag::NameTable names;
    dag::DepMap ring;
    for (int i = 0; i < n; ++i) names.intern("f" + std::to_string(i));
    // Uses i directly as the id of "f" + i, relying on the names having been interned in that
    // order. The modulo makes the last one read f0, which closes the ring.
    for (int i = 0; i < n; ++i) ring.add(i, {(i + 1) % n});
    try {
        dag::topological_layers(ring, names);
        FAIL() << "a ring has no level order";
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "CYCLE-DETECTED");
        // rfind with position 0 tests for a prefix. The names come in byte order and not in ring
        // order, so f10 follows f1, and f99999 ends the list.
        EXPECT_EQ(e.message().rfind("Some cycles have been detected in the dependency graph: ['f0, f1, f10, ", 0), 0u);
        EXPECT_NE(e.message().find(", f99999']"), std::string::npos);
    }
}

// With 30 names against 31, a cycle must alternate between the sides and so has even length; none
// can pass through all 61. A search that tried every path to find one would not finish in
// reasonable time.
TEST_F(LayeringTest, ATangledComponentIsReportedWithoutAnExhaustiveSearch) {
    // Every name of one side reads every name of the other, both ways: one
    // component of 61 names with no cycle through all of them.
    dag::NameTable names;
    dag::DepMap map;
    std::vector<dag::NodeId> left, right;
    // Counting from 100 keeps all numbers at three digits, so the byte order of the names is also
    // their numeric order.
    for (int i = 0; i < 30; ++i) left.push_back(names.intern("l" + std::to_string(100 + i)));
    for (int i = 0; i < 31; ++i) right.push_back(names.intern("r" + std::to_string(100 + i)));
    for (dag::NodeId l : left) map.add(l, right);
    for (dag::NodeId r : right) map.add(r, left);
    auto cycles = dag::find_clean_cycles(dag::cycle_graph(map, names.size()), names);
    ASSERT_EQ(cycles.size(), 1u);
    // One short cycle stands for the whole component: l100 to r100 and back, with the first name
    // repeated at the end to close it.
    EXPECT_EQ(cycles[0], (std::vector<dag::NodeId>{left[0], right[0], left[0]}));
}

TEST_F(LayeringTest, TheNameTableKeepsIdsAndOrdersNamesByTheirBytes) {
    // Names that share their first eight bytes or differ in a byte past
    // 0x7F, an empty one and one holding a NUL, enough of them to make the
    // table grow several times.
    std::vector<std::string> texts = {"FEATURE_B", "FEATURE_A", "FEATURE_", "FEATURE", "", std::string("F\0Z", 3),
                                      "F", "\xC3\xA9t\xC3\xA9", "\x7F", "z", "UNNAMED_FEATURE_XVU79T",
                                      "UNNAMED_FEATURE_XVU79"};
    // 7919 and 1000 share no factor, so the 300 remainders are all different and come in scattered
    // order: F0, F919, F838 and so on. With the 12 names above, the table holds 312.
    for (int i = 0; i < 300; ++i) texts.push_back("F" + std::to_string(i * 7919 % 1000));
    dag::NameTable names;
    std::map<std::string, dag::NodeId> first;
    for (const auto& t : texts) {
        const dag::NodeId id = names.intern(t);
        first.emplace(t, id);
        EXPECT_EQ(id, first.at(t)) << t;
        EXPECT_EQ(names.name(id), t);
    }
    EXPECT_EQ(names.size(), first.size());
    for (const auto& [t, id] : first) EXPECT_EQ(names.find(t), id) << t;
    // Shares its first eight bytes with names that are present, so a match on that prefix alone
    // would be wrong. A name that was never interned gives kNoNode.
    EXPECT_EQ(names.find("FEATURE_C"), dag::kNoNode);

    std::vector<dag::NodeId> ids;
    for (const auto& [t, id] : first) ids.push_back(id);
    // Bytes must compare as unsigned: 0xC3 sorts after 0x7F, whereas as a signed char it would
    // come before every ASCII letter. A name that is a prefix of another comes first, so F
    // precedes F NUL Z.
    std::sort(ids.begin(), ids.end(), [&](dag::NodeId a, dag::NodeId b) { return names.name_less(a, b); });
    std::vector<std::string> sorted;
    for (dag::NodeId id : ids) sorted.push_back(names.name(id));
    std::vector<std::string> expected;
    for (const auto& [t, id] : first) expected.push_back(t);  // std::map orders by unsigned bytes
    EXPECT_EQ(sorted, expected);
}

// The audit can be written straight from ids and name tables or from plain lists and dicts. The
// two texts must be identical to the byte, for valid and invalid outcomes alike.
TEST_F(LayeringTest, TheAuditFromThePlannersStructuresIsTheAuditOfTheirPlainForms) {
    // Each graph as (name, reads) pairs, with its final and isolated names:
    // a fan-in whose sources live on for later readers, an isolated name
    // (artificial dependencies), names to escape or beyond ASCII, a map of
    // one name, and maps naming a key twice (answered by the plain path).
    struct Graph {
        std::vector<std::pair<std::string, std::vector<std::string>>> deps;
        std::vector<std::string> finals, isolated;
    };
    const std::vector<Graph> graphs = {
        {{{"S", {}}, {"T", {}}, {"A", {"S"}}, {"B", {"A", "T"}}, {"C", {"B", "S"}}, {"D", {"C", "T", "A"}}},
         {"D", "A"}, {}},
        {{{"in", {}}, {"x", {"in"}}, {"iso", {"in"}}, {"y", {"x", "iso"}}}, {"y", "x"}, {"iso"}},
        {{{"q\"uote", {}}, {"\xC3\xA9t\xC3\xA9", {"q\"uote"}}, {"z\\", {"\xC3\xA9t\xC3\xA9"}}}, {"z\\"}, {}},
        {{{"only", {}}}, {"only"}, {}},
        {{{"a", {}}, {"b", {"a"}}, {"a", {"b"}}}, {"b"}, {}},
    };
    std::string all;
    for (const Graph& g : graphs) {
        dag::NameTable names;
        dag::DepMap deps;
        // Keys are interned in a pass of their own, so they take their ids in listed order before
        // any read is interned.
        for (const auto& [name, reads] : g.deps) names.intern(name);
        for (const auto& [name, reads] : g.deps) {
            std::vector<dag::NodeId> ids;
            for (const auto& r : reads) ids.push_back(names.intern(r));
            deps.add(names.intern(name), ids);
        }
        std::vector<dag::NodeId> finals, isolated;
        for (const auto& n : g.finals) finals.push_back(names.intern(n));
        for (const auto& n : g.isolated) isolated.push_back(names.intern(n));
        // Declared outside the try so that both audits still have something to read when computing
        // the bounds throws.
        dag::LayerBounds bounds;
        dag::LayerPlan plan;
        try {
            bounds = dag::compute_layer_bounds(deps, finals, isolated, names);
            plan = dag::create_layer_plan(bounds.min_layers, bounds.max_layers_final, names);
        } catch (const UserException&) {
            // A ring has no bounds: the plain path still answers for made-up ones.
            for (dag::NodeId id : deps.keys) bounds.min_layers.emplace_back(id, 0);
            // Each key sits at layer 0 in all three maps and the plan stays empty, so both paths
            // are given the same made-up input.
            bounds.max_layers_natural = bounds.max_layers_final = bounds.min_layers;
        }
        const std::vector<std::string> errors = {"first fault", "second fault"};
        Value messages = Value::list();
        for (const auto& e : errors) messages.items().emplace_back(e);
        // A valid outcome is passed with no errors and an invalid one with both, in each path's
        // own form.
        for (bool valid : {true, false}) {
            const std::string plain = dag::return_audit_layers(
                dag::dep_map_to_value(deps, names), dag::names_to_value(finals, names),
                dag::names_to_value(isolated, names), dag::layer_map_to_value(bounds.min_layers, names),
                dag::layer_map_to_value(bounds.max_layers_natural, names),
                dag::layer_map_to_value(bounds.max_layers_final, names), dag::plan_to_value(plan, names), valid,
                valid ? Value::list() : messages, dag::dep_map_to_value(bounds.artificial_deps, names));
            EXPECT_EQ(dag::audit_layers(deps, finals, isolated, bounds, plan, valid,
                                        valid ? std::vector<std::string>{} : errors, names),
                      plain);
            // Collected over all graphs and both outcomes, so the final check can show that the
            // compared texts were not merely equal but also contained each kind of section and
            // escape.
            all += plain;
        }
    }
    // The graphs reach every part of the account.
    for (const char* part : {"lives from layer", "(final node dependency)", "Artificial dependencies for isolation:\n  ",
                             "\\u00e9t\\u00e9", "\\\"uote", "Errors:\n  - first fault"})
        EXPECT_NE(all.find(part), std::string::npos) << part;
}

TEST_F(LayeringTest, TheCaseIndexFollowsTheContainersKeys) {
    LocalFeatures lf;
    add(lf, feature("A.B", "INPUT", {}));
    EXPECT_TRUE(lf.holds_ignoring_case("a.b"));
    // A name that differs only in case is refused with a code of its own, which depends on the
    // case-insensitive index.
    EXPECT_EQ(code_of([&] { get_feature("a.b", lf); }), "FEATURE-NOT-STRICTLY-FOUND-IN-LOCAL-FEATURES");
    lf.pop("A.B");
    EXPECT_FALSE(lf.holds_ignoring_case("a.b"));
    // Written through the underlying map and not through lf.set, as is the erase below; the index
    // has to notice changes made by that route too.
    lf.features()->set(Value("x.STRASSE"), Value(feature("x.STRASSE", "INPUT", {})));
    EXPECT_TRUE(lf.holds_ignoring_case("X.straße"));  // upper-cased as the host does: ß is SS
    lf.features()->erase(Value("x.STRASSE"));
    EXPECT_FALSE(lf.holds_ignoring_case("X.straße"));
}

TEST_F(LayeringTest, AnInstalledInferenceTypesWhatTheLayeringLaysOut) {
    LocalFeatures lf;
    add(lf, feature("c", "ADD", {"a"}, false));
    add(lf, feature("a", "INPUT", {}, false));
    // Without any inference installed, untyped features are reported.
    AttributeInference previous = install_attribute_inference(nullptr);
    // Both features were made untyped, so the layering needs an inference and finds none.
    EXPECT_EQ(code_of([&] { compute_features_per_layer({"c"}, lf, {}, {}, nullptr, false); }),
              "TYPE-INFERENCE-NOT-INSTALLED");

    std::vector<std::string> asked;
    // The callback holds asked by reference, so it must not stay installed after this test; the
    // previous inference is put back as soon as the layering returns.
    install_attribute_inference(
        [&](LocalFeatures& features, const std::vector<std::string>& names, bool follow) {
            EXPECT_FALSE(follow);
            asked = names;
            for (const auto& n : names) features.at(n)->feature_type = scalar_type("DOUBLE");
        });
    ComputeFeaturesPerLayerOutputPtr out = compute_features_per_layer({"c"}, lf, {}, {}, nullptr, false);
    install_attribute_inference(previous);
    // The requested name comes first, then what it reads.
    EXPECT_EQ(asked, (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(lf.at("c")->feature_type->str(), "DOUBLE");
    EXPECT_EQ(py_repr(out->field_value(ComputeFeaturesPerLayerOutput::Field::LAYER_FOR_FEATURE_MIN)),
              "{'a': 0, 'c': 1}");
}

// Fields read through the member table are live views for the host, whereas field_value hands out
// an independent copy. The engine's layout has to follow changes made through the views.
TEST_F(LayeringTest, TheHostsListsAndDictsAreTheRecordsFields) {
    using Field = ComputeFeaturesPerLayerOutput::Field;
    LocalFeatures lf;
    add(lf, feature("c", "ADD", {"m"}));
    add(lf, feature("m", "ADD", {"a"}));
    add(lf, feature("a", "INPUT", {}));
    ComputeFeaturesPerLayerOutputPtr out = compute_features_per_layer({"c"}, lf, {}, {}, nullptr, false);
    // m is read only by c and written inline, so it is missing from explicit_nodes and the layers,
    // and c's direct explicit dependency is a. It still appears in feature_names and in the
    // dependencies of all nodes.
    EXPECT_EQ(py_repr(out->model_dump()),
              "{'feature_names': ['c', 'a', 'm'], 'explicit_nodes': ['c', 'a'], "
              "'dependencies_recursive_explicit_nodes': {'c': [], 'a': []}, "
              "'dependencies_direct_explicit_nodes': {'c': ['a'], 'a': []}, "
              "'dependencies_direct_all_nodes': {'c': ['m'], 'a': [], 'm': ['a']}, "
              "'layer_for_feature_min': {'a': 0, 'c': 1}, 'features_per_layer_min': {0: ['a'], 1: ['c']}, "
              "'features_per_layer_max': {0: ['a'], 1: ['c']}, "
              "'features_per_layer_with_report': {0: ['a'], 1: ['c']}}");

    // A list read as a field and changed in place is the field from then on,
    // for the host's next read and for the engine's.
    const MemberTable& members = ComputeFeaturesPerLayerOutput::member_table();
    Value explicit_nodes = members.find("explicit_nodes")->get(*out);
    explicit_nodes.items().emplace_back("m");
    EXPECT_EQ(py_repr(members.find("explicit_nodes")->get(*out)), "['c', 'a', 'm']");
    const auto& laid = out->layout();
    // Reading the layout takes in the element just appended to the host's list; the assertion
    // protects the index 2 on the next line.
    ASSERT_EQ(laid.explicit_nodes.size(), 3u);
    EXPECT_EQ(laid.names.name(laid.explicit_nodes[2]), "m");
    Value per_layer = members.find("features_per_layer_min")->get(*out);
    per_layer.as_dict().set(Value(2), Value::list({Value("new")}));
    EXPECT_EQ(py_repr(out->field_value(Field::FEATURES_PER_LAYER_MIN)), "{0: ['a'], 1: ['c'], 2: ['new']}");
    // The engine's own copy is no view: changing it leaves the field alone.
    Value copy = out->field_value(Field::FEATURE_NAMES);
    copy.items().clear();
    EXPECT_EQ(out->layout().feature_names.size(), 3u);

    // A field set from the host is checked down to its names, and a change
    // the host makes that the field cannot hold is refused when it is read.
    EXPECT_THROW(members.find("feature_names")->set(*out, Value::list({Value(1)})), TypeError);
    EXPECT_THROW(members.find("layer_for_feature_min")->set(*out, make_dict({{"a", Value("0")}})), TypeError);
    // per_layer is still the field's own dict, and a dict accepts any key. The text key is found
    // only when layout() turns the field back into numbered layers.
    per_layer.as_dict().set(Value("x"), Value::list());
    EXPECT_THROW(out->layout(), TypeError);
}

TEST_F(LayeringTest, AKeptLayoutStaysAsLaidOutWhileTheRecordsFieldsChange) {
    using Field = ComputeFeaturesPerLayerOutput::Field;
    // Lays out the same graph each time, from a new container, so two results can differ only in
    // how they were produced.
    auto laid_out = [this] {
        LocalFeatures lf;
        add(lf, feature("c", "ADD", {"m", "b"}));
        add(lf, feature("m", "ADD", {"a"}));
        add(lf, feature("b", "ADD", {"a"}));
        add(lf, feature("a", "INPUT", {}));
        return compute_features_per_layer({"c", "b"}, lf, {}, {}, nullptr, false);
    };
    // Made before the deferral scope opens, so its audit is already a plain string and can serve
    // as the expected text.
    const ComputeFeaturesPerLayerOutputPtr eager = laid_out();
    ASSERT_TRUE(eager->audit.is_str());
    const std::string eager_min = py_repr(eager->field_value(Field::LAYER_FOR_FEATURE_MIN));

    // From here to the end of the test, the audit is kept as deferred text and written when asked
    // for.
    DeferralScope request;
    const ComputeFeaturesPerLayerOutputPtr out = laid_out();
    // Written from what it kept (an engine map of outputs holds it written).
    const DeferredText* audit = deferred_text_of(out->audit);
    ASSERT_NE(audit, nullptr);
    EXPECT_EQ(audit->text(), eager->audit.as_str());
    // The layout a later writer keeps, as the query writer's output does.
    const auto kept = out->kept_layout();
    // The fields the audit reads, changed by the host after the layering:
    // set anew, and changed in place through the dict it was handed.
    const MemberTable& members = ComputeFeaturesPerLayerOutput::member_table();
    members.find("dependencies_direct_explicit_nodes")->set(*out, make_dict({{"c", Value::list()}}));
    members.find("layer_for_feature_min")->get(*out).as_dict().set(Value("c"), Value(7));
    // Three entries, for c, b and a; m is inline. Setting c to 7 replaced a value and added no
    // key.
    EXPECT_EQ(out->layout().layer_for_feature_min.size(), 3u);
    EXPECT_EQ(py_repr(out->field_value(Field::DEPENDENCIES_DIRECT_EXPLICIT_NODES)), "{'c': []}");
    // What was kept is the layout as laid out.
    EXPECT_EQ(py_repr(ComputeFeaturesPerLayerOutput::field_value(*kept, Field::LAYER_FOR_FEATURE_MIN)), eager_min);
    EXPECT_EQ(py_repr(ComputeFeaturesPerLayerOutput::field_value(*kept, Field::DEPENDENCIES_DIRECT_EXPLICIT_NODES)),
              py_repr(eager->field_value(Field::DEPENDENCIES_DIRECT_EXPLICIT_NODES)));
}

TEST_F(LayeringTest, KeptDirectDependenciesFollowEveryChangeOfTheFeature) {
    using Names = std::vector<std::string>;
    // Goes through the ordinary function and not through memo.probe, so it also checks that a
    // living memo is picked up and that its stale answers are not used.
    auto deps = [](const LocalFeatures& lf) { return compute_direct_dependencies("f", lf, nullptr, false); };
    // Each change made while a memo serves the container, and the answer after it.
    const std::vector<std::pair<const char*, std::function<void(LocalFeatures&)>>> changes = {
        {"another object", [](LocalFeatures& lf) { lf.set("f", feature("f", "ADD", {"b"})); }},
        {"a replaced value",
         [](LocalFeatures& lf) { lf.at("f")->params->set(Value("p0"), Value(Expression::Identifier("b"))); }},
        {"an added key",
         [](LocalFeatures& lf) { lf.at("f")->params->set(Value("p9"), Value(Expression::Identifier("b"))); }},
        {"another map", [](LocalFeatures& lf) { lf.at("f")->params = feature("f", "ADD", {"b"})->params; }},
        {"another function", [](LocalFeatures& lf) { lf.at("f")->function = "INPUT"; }},
    };
    // An added key keeps the old read in front, hence a then b. Changing the function to INPUT
    // gives no names although p0 is still among the parameters.
    const std::map<std::string, Names> expected = {{"another object", {"b"}},     {"a replaced value", {"b"}},
                                                   {"an added key", {"a", "b"}},  {"another map", {"b"}},
                                                   {"another function", {}}};
    for (const auto& [what, change] : changes) {
        LocalFeatures lf;
        add(lf, feature("f", "ADD", {"a"}));
        DirectDependencyMemo memo(lf);
        // This first call also fills the memo; without it the change would have no kept answer to
        // invalidate.
        EXPECT_EQ(deps(lf), Names{"a"}) << what;
        change(lf);
        EXPECT_EQ(deps(lf), expected.at(what)) << what;
    }

    // An answer kept for one value of the feature-literal flag serves the
    // other only when no literal naming a feature was met.
    {
        LocalFeatures lf;
        add(lf, feature("f", "ADD", {"a"}));
        auto literal = std::make_shared<LiteralExpr>(Value(feature("b", "INPUT", {})), scalar_type("FEATURE"));
        lf.at("f")->params->set(Value("p1"), Value(literal));
        DirectDependencyMemo memo(lf);
        EXPECT_EQ(deps(lf), Names{"a"});
        EXPECT_EQ(compute_direct_dependencies("f", lf, nullptr, true), (Names{"a", "b"}));
        // Asked a third time with the flag off again, so an answer kept from the call with the
        // flag on would show up as an extra b.
        EXPECT_EQ(deps(lf), Names{"a"});
    }

    // One feature object held under two names: each name gets its own
    // answer (a feature never depends on its own name).
    {
        LocalFeatures lf;
        FeaturePtr shared = feature("f", "ADD", {"a", "g"});
        lf.set("f", shared);
        lf.set("g", shared);
        DirectDependencyMemo memo(lf);
        // The second round can be answered from the memo, so an answer kept by object instead of
        // by name would give f's names to g.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(deps(lf), (Names{"a", "g"})) << round;
            EXPECT_EQ(compute_direct_dependencies("g", lf, nullptr, false), Names{"a"}) << round;
        }
    }

    // Only its own container is served, and only while the memo lives.
    LocalFeatures lf, other;
    add(lf, feature("f", "ADD", {"a"}));
    add(other, feature("f", "ADD", {"c"}));
    {
        DirectDependencyMemo memo(lf);
        deps(lf);
        EXPECT_EQ(deps(other), Names{"c"});
        {
            DirectDependencyMemo inner(other);
            EXPECT_EQ(deps(other), Names{"c"});
            // Changes lf while a memo for the other container is the innermost one; the outer memo
            // must still see that its answer is out of date.
            lf.at("f")->params = feature("f", "ADD", {"b"})->params;
            EXPECT_EQ(deps(lf), Names{"b"});
        }
        // Ending the inner memo must leave the outer one in service for its container, so memos
        // have to be undone in the reverse order of their making.
        EXPECT_EQ(DirectDependencyMemo::serving(lf), &memo);
    }
    EXPECT_EQ(DirectDependencyMemo::serving(lf), nullptr);
}

}  // namespace
}  // namespace velmora
