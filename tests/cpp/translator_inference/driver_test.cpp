// The driver: dependency order, what it writes into every feature, the
// static matching of declared signatures and its refusal.
#include <gtest/gtest.h>

#include "shared/printed.hpp"
#include "translator/format/helpers.hpp"
#include "translator/inference/nested_generators.hpp"
#include "support/test_support.hpp"
#include "translator/inference/feature_inference.hpp"
#include "translator/functions/catalogue.hpp"
#include "translator/inference/inference_tables.hpp"
#include "translator_inference/inference_support.hpp"

#include <algorithm>
#include <set>

namespace velmora {
namespace {

using namespace inference_testing;
using testing_support::code_of;
using testing_support::error_of;

class InferenceDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_context_state();
        declare("INPUT", {"type"});
        declare("PLUS", {"expr1", "expr2"},
                {{T::BIGINT, T::BIGINT, T::BIGINT}, {T::DOUBLE, T::DOUBLE, T::DOUBLE}, {T::VARCHAR, T::GUESS, T::VARCHAR}});
        declare("ONLINE_ONLY", {"expr"}, {{T::GUESS, T::BIGINT}}, InferenceModeEnum::UNSPECIFIED,
                {RestrictionEnum::ONLINE});
        declare("DYN", {"expr"}, {{T::BIGINT, T::BIGINT}}, InferenceModeEnum::DYNAMIC);
        declare("TRANSFORM_L", {"from", "fields", "select", "select_alias"});
        declare("EXTEND", {"base", "features"});
        declare("MINUS_OP", {"expr1", "expr2"}, {{T::BIGINT, T::BIGINT, T::BIGINT}, {T::DATE, T::INTERVAL, T::DATE}});
        FunctionConfig minus = *global_function_registry()->get_function("MINUS_OP");
        minus.formatting_function =
            Value(std::const_pointer_cast<format::FormattingFunction>(format::binary_op("-", false, format::Prec::ADD_SUB)));
        global_function_registry()->register_function(minus);
    }
    void TearDown() override { reset_context_state(); }
};

TEST_F(InferenceDriverTest, AChainIsTypedDependenciesFirstByStaticMatching) {
    Request q;
    q.typed("a", scalar_type("BIGINT"));
    q.typed("d", scalar_type("DOUBLE"));
    q.def("c", "PLUS", {{"expr1", id("b")}, {"expr2", id("a")}});
    q.def("b", "PLUS", {{"expr1", id("a")}, {"expr2", big(1)}});
    q.def("e", "PLUS", {{"expr1", text("x")}, {"expr2", id("d")}});
    q.infer({"c", "b", "a", "e", "d"});
    EXPECT_EQ(q.lf->at("b")->signature, "PLUS.BIGINT.BIGINT.BIGINT");
    EXPECT_EQ(q.lf->at("c")->signature, "PLUS.BIGINT.BIGINT.BIGINT");
    // A GUESS slot takes any family; the first fitting signature wins.
    EXPECT_EQ(q.lf->at("e")->signature, "PLUS.VARCHAR.GUESS.VARCHAR");
    EXPECT_EQ(q.olvex_type("e"), "VARCHAR");
    // The identifier arguments now carry the types of what they name.
    EXPECT_EQ(q.lf->at("c")->param("expr1")->get_type(q.lf.get())->str(), "BIGINT");
    // An already typed feature keeps its type and gets no signature.
    EXPECT_FALSE(q.lf->at("a")->signature.has_value());
}

// Names ordered against the reads: typed by name alone, each feature would
// meet what it reads untyped and be refused.
TEST_F(InferenceDriverTest, TheOrderFollowsTheReadsNotTheNames) {
    Request q;
    q.typed("z", scalar_type("BIGINT"));
    q.def("m", "PLUS", {{"expr1", id("z")}, {"expr2", id("z")}});
    q.def("b", "PLUS", {{"expr1", id("m")}, {"expr2", id("z")}});
    q.def("a", "PLUS", {{"expr1", id("b")}, {"expr2", id("m")}});
    q.infer({"a", "b", "m", "z", "a"});
    for (const char* name : {"a", "b", "m"}) EXPECT_EQ(q.lf->at(name)->signature, "PLUS.BIGINT.BIGINT.BIGINT") << name;
}

TEST_F(InferenceDriverTest, ACycleAmongTheGivenFeaturesIsRefusedByItsMembers) {
    Request q;
    q.typed("a", scalar_type("BIGINT"));
    q.def("b", "PLUS", {{"expr1", id("a")}, {"expr2", big(1)}});
    q.def("p", "PLUS", {{"expr1", id("q")}, {"expr2", id("b")}});
    q.def("q", "PLUS", {{"expr1", id("p")}, {"expr2", big(1)}});
    EXPECT_EQ(error_of([&] { q.infer({"b", "p", "q", "a"}); }),
              std::make_pair(std::string("CYCLE-DETECTED"),
                             std::string("Some cycles have been detected in the dependency graph: ['p, q']")));
    // Nothing of the cycle was typed.
    EXPECT_FALSE(q.lf->at("p")->feature_type);
}

TEST_F(InferenceDriverTest, RestrictionsComeFromTheFunctionAndItsDirectDependenciesOnly) {
    Request q;
    q.typed("a", scalar_type("BIGINT"));
    q.def("o", "ONLINE_ONLY", {{"expr", id("a")}});
    q.def("near", "PLUS", {{"expr1", id("o")}, {"expr2", big(1)}});
    q.def("far", "PLUS", {{"expr1", id("near")}, {"expr2", big(1)}});
    q.infer({"far", "near", "o", "a"});
    const std::vector<RestrictionEnum> online{RestrictionEnum::ONLINE};
    EXPECT_EQ(q.lf->at("o")->restrictions, online);
    EXPECT_EQ(q.lf->at("near")->restrictions, online);
    EXPECT_TRUE(q.lf->at("far")->restrictions.empty());
}

TEST_F(InferenceDriverTest, AFeatureNotHeldAndAListTransformWithoutFieldsAreRefused) {
    Request q;
    EXPECT_EQ(error_of([&] { inference::infer_feature_type_and_signature("ghost", *q.lf); }),
              std::make_pair(std::string("FEATURE-NOT-FOUND-INFER"),
                             std::string("Feature feature_name='ghost' not found in available features []")));
    q.typed("src", deserialize_type("ARRAY<ROW<a BIGINT>>"));
    q.def("t", "TRANSFORM_L", {{"from", id("src")}});
    EXPECT_EQ(error_of([&] { q.infer({"t"}); }),
              std::make_pair(std::string("PARAMETER-FIELDS-NOT-FOUND"),
                             std::string("Parameter 'fields' not found in feature_name_ordered='t'")));
    // The engine installs the list transform's generator: a list transform
    // with fields reaches it (and fails there, its function being unknown
    // to this request's registry).
    q.def("t2", "TRANSFORM_L", {{"from", id("src")}, {"fields", arr({})}});
    EXPECT_EQ(code_of([&] { q.infer({"t2"}); }), "FUNCTION-NOT-FOUND");
}

TEST_F(InferenceDriverTest, ACallOfNoDeclaredFormShowsTheCallAndTheAcceptedForms) {
    Request q;
    q.typed("flag", scalar_type("BOOLEAN"));
    q.def("bad", "PLUS", {{"expr1", id("flag")}, {"expr2", big(1)}});
    try {
        q.infer({"bad"});
        FAIL() << "no error";
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "FUNCTION-SIGNATURE-UNKNOWN");
        EXPECT_EQ(e.message(),
                  "Unexpected parameter types in PLUS(BOOLEAN, BIGINT) when defining feature bad. Expected: "
                  "PLUS(BIGINT, BIGINT) -> BIGINT or PLUS(DOUBLE, DOUBLE) -> DOUBLE or PLUS(VARCHAR, GUESS) -> "
                  "VARCHAR.");
        EXPECT_EQ(py_repr(e.extensions().as_dict().get_or(Value("feature_name"))), "'bad'");
    }
    // A function typed by a handler alone may not fall through to matching.
    q.typed("n", scalar_type("BIGINT"));
    q.def("dyn", "DYN", {{"expr", id("n")}});
    EXPECT_EQ(code_of([&] { q.infer({"dyn"}); }), "FUNCTION-INFERENCE-MODE-DYNAMIC-FALLTHROUGH");
    // ...and is checked against its declared forms before any handler runs.
    q.def("dyn2", "DYN", {{"expr", text("x")}});
    EXPECT_EQ(code_of([&] { q.infer({"dyn2"}); }), "FUNCTION-SIGNATURE-UNKNOWN");
}

TEST_F(InferenceDriverTest, AnOperatorCallIsShownAsTheOperatorWithTypesForOperands) {
    Request q;
    q.typed("s", scalar_type("VARCHAR"));
    q.def("bad", "MINUS_OP", {{"expr1", id("s")}, {"expr2", big(1)}})->stylistic_form = StylisticFormEnum::OPERATOR;
    EXPECT_EQ(error_of([&] { q.infer({"bad"}); }),
              std::make_pair(std::string("FUNCTION-SIGNATURE-UNKNOWN"),
                             std::string("Unexpected parameter types in VARCHAR - BIGINT when defining feature bad. "
                                         "Expected: BIGINT - BIGINT -> BIGINT or DATE - INTERVAL -> DATE.")));
    // A feature written inline is shown by its definition; a call not
    // written as an operator reads in call form.
    q.def("UNNAMED_FEATURE_7", "MINUS_OP", {{"expr1", id("s")}, {"expr2", big(1)}});
    EXPECT_EQ(error_of([&] { q.infer({"UNNAMED_FEATURE_7"}); }).second,
              "Unexpected parameter types in MINUS_OP(VARCHAR, BIGINT) when defining unnamed feature s - 1. "
              "Expected: MINUS_OP(BIGINT, BIGINT) -> BIGINT or MINUS_OP(DATE, INTERVAL) -> DATE.");
}

TEST_F(InferenceDriverTest, NestedComputationsComeFromTheInstalledGenerators) {
    Request q;
    q.typed("src", deserialize_type("ARRAY<ROW<a BIGINT>>"));
    q.def("t", "TRANSFORM_L", {{"from", id("src")}, {"fields", arr({})}, {"select", arr({})}, {"select_alias", arr({})}});
    q.def("e", "EXTEND", {{"base", id("src")}, {"features", arr({})}});
    inference::NestedTypeGenerators generators;
    // The transform's own features, typed in a container of their own: the
    // generator runs the inference again on what it is given.
    generators.compute_local_fields_with_inferred_attributes_transform_l = [](const std::string&,
                                                                             const LocalFeaturesPtr& copy) {
        Request fields;
        fields.typed("v", scalar_type("BIGINT"));
        fields.def("w", "PLUS", {{"expr1", id("v")}, {"expr2", big(2)}});
        fields.infer({"w", "v"});
        EXPECT_FALSE(copy->at("t")->signature.has_value());
        return fields.lf;
    };
    generators.compute_explicit_fields_transform_l = [](const std::string&, LocalFeatures&) {
        Dict explicit_fields;
        explicit_fields.set(Value("select"), Value(arr({text("w"), text("v")})));
        explicit_fields.set(Value("select_alias"), Value(arr({none(), text("")})));
        return explicit_fields;
    };
    generators.compute_extend_output_type = [](const std::string&, LocalFeatures&) {
        return deserialize_type("ARRAY<ROW<a BIGINT, b DOUBLE>>");
    };
    inference::NestedTypeGenerators before = inference::install_nested_type_generators(generators);
    q.infer({"t", "e", "src"});
    inference::install_nested_type_generators(before);
    EXPECT_EQ(q.olvex_type("t"), "ARRAY<ROW<w BIGINT, v BIGINT>>");
    EXPECT_EQ(q.lf->at("t")->signature, "TRANSFORM_L.custom.ARRAY<ROW<w BIGINT, v BIGINT>>");
    // The fields parameter now lists the transform's features as FEATURE literals.
    EXPECT_EQ(q.lf->at("t")->param("fields")->get_inner_exprs(q.lf.get()).items().size(), 2u);
    EXPECT_EQ(q.lf->at("e")->signature, "EXTEND.custom.ARRAY<ROW<a BIGINT, b DOUBLE>>");
}

// A nested computation may change the container while the run goes on: the
// features typed after it are those it holds then, found where they are now.
TEST_F(InferenceDriverTest, FeaturesReplacedOrMovedDuringTheRunAreTypedAsHeldThen) {
    Request q;
    q.typed("a", scalar_type("BIGINT"));
    q.typed("x", scalar_type("DOUBLE"));
    q.typed("src", deserialize_type("ARRAY<ROW<a BIGINT>>"));
    q.def("t", "TRANSFORM_L", {{"from", id("src")}, {"fields", arr({})}, {"select", arr({})}, {"select_alias", arr({})}});
    q.def("w", "PLUS", {{"expr1", id("a")}, {"expr2", big(1)}});
    Request other;
    other.def("w", "PLUS", {{"expr1", id("x")}, {"expr2", id("x")}});
    const FeaturePtr replaced = q.lf->at("w");
    const FeaturePtr replacement = other.lf->at("w");
    inference::NestedTypeGenerators generators;
    generators.compute_local_fields_with_inferred_attributes_transform_l = [](const std::string&,
                                                                             const LocalFeaturesPtr&) {
        Request fields;
        fields.typed("v", scalar_type("BIGINT"));
        fields.infer({"v"});
        return fields.lf;
    };
    // Run while "t" is typed, before "w" (same layer, later name).
    generators.compute_explicit_fields_transform_l = [&](const std::string&, LocalFeatures& lf) {
        lf.set("w", replacement);
        // Moved to the end: every feature after it moves up a place.
        const FeaturePtr a = lf.pop("a");
        lf.set("a", a);
        Dict explicit_fields;
        explicit_fields.set(Value("select"), Value(arr({text("v")})));
        explicit_fields.set(Value("select_alias"), Value(arr({none()})));
        return explicit_fields;
    };
    inference::NestedTypeGenerators before = inference::install_nested_type_generators(generators);
    q.infer({"w", "t", "src", "a", "x"});
    inference::install_nested_type_generators(before);
    EXPECT_EQ(q.lf->at("t")->signature, "TRANSFORM_L.custom.ARRAY<ROW<v BIGINT>>");
    ASSERT_EQ(q.lf->at("w"), replacement);
    EXPECT_EQ(replacement->signature, "PLUS.DOUBLE.DOUBLE.DOUBLE");
    EXPECT_EQ(replacement->param("expr1")->get_type(q.lf.get())->str(), "DOUBLE");
    EXPECT_FALSE(replaced->signature.has_value());
}

TEST_F(InferenceDriverTest, TheHandlerChainKeepsItsFixedOrder) {
    std::vector<std::string> names;
    for (const auto& h : inference::inference_handlers()) names.emplace_back(h.name);
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), "_infer_source_functions");
    EXPECT_EQ(names[19], "_infer_potential_macro_or_udf");
    EXPECT_EQ(names[23], "_infer_external_with_bindings");
    EXPECT_EQ(names.back(), "_infer_arithmetic");
}

// A call is offered only to the handlers that list its function (and to
// those offered every call): each handler must decline, without reading the
// call, every function its list leaves out, or a call would be typed
// differently than by the whole chain.
TEST_F(InferenceDriverTest, EachHandlerDeclinesEveryFunctionItsListLeavesOut) {
    std::set<std::string> functions{"PLUS", "AGG_SUM", "LOWER", "NOT_A_FUNCTION", ""};
    for (const auto& h : inference::inference_handlers())
        for (std::string_view f : h.functions) functions.emplace(f);
    for (const auto& module : catalogue::catalogue_modules())
        for (const auto& entry : module.entries())
            if (const catalogue::Declaration d = entry.build(); d.function) functions.insert(d.function->name);
    ASSERT_GT(functions.size(), 200u);

    Request q;
    for (const auto& h : inference::inference_handlers()) {
        if (h.functions.empty()) continue;
        for (const std::string& f : functions) {
            if (std::find(h.functions.begin(), h.functions.end(), f) != h.functions.end()) continue;
            FeaturePtr x = q.def("x", f, {});
            const inference::InferenceContext ctx("x", f, x, *q.lf, LanguageEnum::DUCKDB);
            std::optional<inference::InferenceAnswer> answer;
            EXPECT_NO_THROW(answer = h.fn(ctx)) << h.name << " on " << f;
            EXPECT_FALSE(answer.has_value()) << h.name << " answers for " << f;
        }
    }
    // The calls each function is offered keep the chain's order.
    for (const std::string& f : functions) {
        const auto& offered = inference::inference_handlers_for(f);
        EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end())) << f;
    }
    EXPECT_EQ(inference::inference_handlers_for("ADD").back()->name, "_infer_arithmetic");
}

TEST_F(InferenceDriverTest, TypingAChainOfManyFeaturesStaysOffTheCallStack) {
    Request q;
    q.typed("f0", scalar_type("BIGINT"));
    constexpr int n = 20000;
    std::vector<std::string> names{"f0"};
    for (int i = 1; i <= n; ++i) {
        const std::string name = "f" + std::to_string(i);
        q.def(name, "PLUS", {{"expr1", id("f" + std::to_string(i - 1))}, {"expr2", big(1)}});
        names.push_back(name);
    }
    q.infer(names);
    EXPECT_EQ(q.lf->at("f" + std::to_string(n))->signature, "PLUS.BIGINT.BIGINT.BIGINT");
}

}  // namespace
}  // namespace velmora
