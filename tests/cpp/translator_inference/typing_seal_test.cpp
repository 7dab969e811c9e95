// The seal a whole typing leaves on a container, and containers that share
// their features: typing a sealed container again must come out as typing a
// copy of it does, whatever changed since the seal, and a container that
// shares features never writes to those of its source.
#include <gtest/gtest.h>

#include <functional>

#include "translator/inference/typing_seal.hpp"
#include "translator_inference/inference_support.hpp"

namespace velmora {
namespace {

using namespace inference_testing;

class TypingSealTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_context_state();
        declare("INPUT", {"type"});
        declare("PLUS", {"expr1", "expr2"}, {{T::BIGINT, T::BIGINT, T::BIGINT}});
        declare("ONLINE_ONLY", {"expr"}, {{T::GUESS, T::BIGINT}}, InferenceModeEnum::UNSPECIFIED,
                {RestrictionEnum::ONLINE});
        declare("COUNT_OF", {"items"}, {{T::GUESS, T::BIGINT}});
    }
    void TearDown() override { reset_context_state(); }

    // a = 1 + 2, b = a + 3, o = ONLINE_ONLY(b), p = ONLINE_ONLY(a),
    // n = COUNT_OF([a, 1]), typed as a request types its base container.
    static Request sealed() {
        Request q;
        q.def("a", "PLUS", {{"expr1", big(1)}, {"expr2", big(2)}});
        q.def("b", "PLUS", {{"expr1", id("a")}, {"expr2", big(3)}});
        q.def("o", "ONLINE_ONLY", {{"expr", id("b")}});
        q.def("p", "ONLINE_ONLY", {{"expr", id("a")}});
        q.def("n", "COUNT_OF", {{"items", arr({id("a"), big(1)})}});
        q.lf->compute_local_features_base(LanguageEnum::DUCKDB);
        return q;
    }

    static bool holds(const LocalFeatures& lf) { return inference::typing_seal_holds(lf, lf.keys()); }

    // Typing the container and typing a copy of it (which carries no seal)
    // give the same features.
    static void expect_typing_as_the_general_one(const LocalFeaturesPtr& lf) {
        LocalFeaturesPtr general = lf->clone();
        ASSERT_EQ(general->typing_seal(), nullptr);
        inference::compute_local_features_with_inferred_attributes(general->keys(), *general, false);
        inference::compute_local_features_with_inferred_attributes(lf->keys(), *lf, false);
        EXPECT_EQ(lf->to_dict(), general->to_dict());
    }
};

TEST_F(TypingSealTest, TypingASealedContainerAgainChangesNothingAndSharesOn) {
    Request q = sealed();
    ASSERT_TRUE(holds(*q.lf));
    const std::vector<RestrictionEnum> online{RestrictionEnum::ONLINE};
    EXPECT_EQ(q.lf->at("o")->restrictions, online);

    LocalFeaturesPtr shared = q.lf->share_features();
    EXPECT_TRUE(holds(*shared));
    EXPECT_EQ(shared->at("b"), q.lf->at("b"));
    expect_typing_as_the_general_one(shared);
    EXPECT_TRUE(shared->shares_features());
    EXPECT_EQ(shared->at("b"), q.lf->at("b"));
    // A name the container does not hold is typed (and refused) as ever.
    EXPECT_FALSE(inference::typing_seal_holds(*shared, {"b", "ghost"}));
}

TEST_F(TypingSealTest, APartOfASealedContainerIsSealedWhenItHoldsEverythingItsFeaturesRead) {
    Request q = sealed();
    const inference::TypingSealCutter cutter(*q.lf);
    // b reads a: the part holds what typing it reads, and shares it on.
    LocalFeaturesPtr part = q.lf->share_features_of({"b", "a", "ghost"});
    EXPECT_EQ(part->keys(), (std::vector<std::string>{"a", "b"}));
    cutter.seal(*part);
    EXPECT_TRUE(holds(*part));
    expect_typing_as_the_general_one(part);
    EXPECT_TRUE(part->shares_features());
    EXPECT_EQ(part->at("b"), q.lf->at("b"));
    // n reads a, which this part lacks: typing it must run.
    LocalFeaturesPtr short_of_a = q.lf->share_features_of({"n"});
    cutter.seal(*short_of_a);
    EXPECT_EQ(short_of_a->typing_seal(), nullptr);
    // A feature the whole was not sealed with is no part of its seal.
    LocalFeaturesPtr other = q.lf->share_features_of({"a"});
    other->set("a", q.lf->at("a")->model_copy(Dict()));
    cutter.seal(*other);
    EXPECT_EQ(other->typing_seal(), nullptr);
}

TEST_F(TypingSealTest, AnyChangeToWhatTheTypingReadBreaksTheSeal) {
    const std::vector<std::pair<std::string, std::function<void(LocalFeatures&)>>> changes = {
        {"a type taken away", [](LocalFeatures& lf) { lf.at("b")->feature_type = nullptr; }},
        {"restrictions written over", [](LocalFeatures& lf) { lf.at("b")->restrictions = {RestrictionEnum::ONLINE}; }},
        {"an argument replaced", [](LocalFeatures& lf) { lf.at("b")->params->set(Value("expr1"), Value(id("p"))); }},
        {"an array element added", [](LocalFeatures& lf) { lf.at("n")->param("items")->value().items().push_back(Value(id("o"))); }},
        {"a literal retyped", [](LocalFeatures& lf) { lf.at("a")->param("expr2")->set_type(scalar_type("DOUBLE")); }},
        {"a function changed", [](LocalFeatures& lf) { lf.at("o")->function = "PLUS"; }},
        {"a feature replaced", [](LocalFeatures& lf) { lf.set("b", lf.at("b")->model_copy(Dict())); }},
        {"a feature added",
         [](LocalFeatures& lf) {
             auto c = std::make_shared<Feature>("c", "PLUS");
             c->params->set(Value("expr1"), Value(id("b")));
             c->params->set(Value("expr2"), Value(big(4)));
             lf.set("c", c);
         }},
        {"a function declared again",
         [](LocalFeatures&) {
             declare("ONLINE_ONLY", {"expr"}, {{T::GUESS, T::BIGINT}}, InferenceModeEnum::UNSPECIFIED, {});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        SetUp();
        Request q = sealed();
        ASSERT_TRUE(holds(*q.lf));
        change(*q.lf);
        EXPECT_FALSE(holds(*q.lf));
        expect_typing_as_the_general_one(q.lf);
    }
}

TEST_F(TypingSealTest, OnlyContainersOfParameterReadScalarCallsAreSealed) {
    const std::vector<std::pair<std::string, std::function<void(Request&)>>> refused = {
        {"a feature with a rule of its own", [](Request& q) { q.typed("i", scalar_type("BIGINT")); }},
        {"a feature literal", [](Request& q) { q.def("l", "ONLINE_ONLY", {{"expr", lit(Value("a"), scalar_type("FEATURE"))}}); }},
    };
    for (const auto& [what, add] : refused) {
        SCOPED_TRACE(what);
        Request q;
        q.def("a", "PLUS", {{"expr1", big(1)}, {"expr2", big(2)}});
        add(q);
        q.lf->compute_local_features_base(LanguageEnum::DUCKDB);
        EXPECT_EQ(q.lf->typing_seal(), nullptr);
    }
}

TEST_F(TypingSealTest, ASharingContainerCopiesItsSourcesFeaturesBeforeTypingWritesThem) {
    Request q;
    q.def("a", "PLUS", {{"expr1", big(1)}, {"expr2", big(2)}});
    q.def("b", "PLUS", {{"expr1", id("a")}, {"expr2", big(3)}});
    LocalFeaturesPtr shared = q.lf->share_features();
    auto added = std::make_shared<Feature>("c", "PLUS");
    added->params->set(Value("expr1"), Value(id("b")));
    added->params->set(Value("expr2"), Value(big(4)));
    shared->set("c", added);
    inference::compute_local_features_with_inferred_attributes(shared->keys(), *shared, false);

    EXPECT_FALSE(shared->shares_features());
    for (const char* name : {"a", "b"}) {
        EXPECT_NE(shared->at(name), q.lf->at(name));
        EXPECT_EQ(q.lf->at(name)->feature_type, nullptr);
        EXPECT_EQ(shared->at(name)->feature_type->serialize(LanguageEnum::OLVEX), "BIGINT");
    }
    // Held by the sharing container alone: kept as it is, and typed.
    EXPECT_EQ(shared->at("c"), added);
    EXPECT_NE(added->feature_type, nullptr);
}

}  // namespace
}  // namespace velmora
