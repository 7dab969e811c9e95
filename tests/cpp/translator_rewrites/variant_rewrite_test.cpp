/*
 * Builds small requests with a VARIANT feature, runs rewrite_variants on them and checks whose
 * expression objects the result reads. The fixture registers the functions the requests call, and
 * variant_request assembles a container around a literal supplied by the test. The tests then
 * compare that literal by pointer with what the rewritten V holds, once in sequence while watching
 * its lifetime and once from several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/request_context.hpp"
#include "translator/rewrites/rewrite_variants.hpp"

namespace velmora {
namespace {

void ensure_function(const std::string& name, std::vector<std::string> positions) {
    // The registry outlasts a single test, so a function already there is left alone when SetUp
    // runs again.
    if (global_function_registry()->get_function(name, true)) return;
    FunctionConfig config;
    config.name = name;
    config.positions = std::move(positions);
    global_function_registry()->register_function(config);
}

FeaturePtr feature(const std::string& name, const std::string& function,
                   std::vector<std::pair<std::string, ExprPtr>> params) {
    auto f = std::make_shared<Feature>(name, function);
    for (auto& [p, e] : params) f->params->set(Value(p), Value(e));
    return f;
}

// F := B * 2 over B := X + 1, and the variant V of B that reads Y for X; the
// query selects F and V.
LocalFeaturesPtr variant_request(const ExprPtr& one) {
    auto lf = std::make_shared<LocalFeatures>();
    auto add = [&](const FeaturePtr& f) { lf->set(f->name, f); };
    add(feature("X", "INPUT", {{"type", Expression::LiteralType(scalar_type("BIGINT"))}}));
    add(feature("Y", "INPUT", {{"type", Expression::LiteralType(scalar_type("BIGINT"))}}));
    // The caller's own literal goes in here, so a test can ask later whether V reads this very
    // object.
    add(feature("B", "ADD", {{"expr1", Expression::Identifier("X")}, {"expr2", one}}));
    add(feature("F", "MULTIPLY", {{"expr1", Expression::Identifier("B")}, {"expr2", Expression::LiteralBigint(2)}}));
    add(feature("V", "VARIANT",
                {{"base", Expression::Identifier("B")},
                 {"origin", Expression::IdentifierList({"X"})},
                 {"replacement", Expression::IdentifierList({"Y"})}}));
    lf->set_final_nodes(Value::list({Value("F"), Value("V")}));
    return lf;
}

class VariantRewriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_context_state();
        ensure_function("INPUT", {"type"});
        ensure_function("ADD", {"expr1", "expr2"});
        ensure_function("MULTIPLY", {"expr1", "expr2"});
        ensure_function("VARIANT", {"base", "origin", "replacement"});
    }
    void TearDown() override { reset_context_state(); }
};

TEST_F(VariantRewriteTest, KeepsNoExpressionOfARequestOnceItsContainerIsGone) {
    std::weak_ptr<Expr> watched;
    for (int request = 0; request < 3; ++request) {
        ExprPtr one = Expression::LiteralBigint(1);
        watched = one;
        LocalFeaturesPtr lf = variant_request(one);
        // Leaves only the weak pointer on the test's side; a reference still held here would keep
        // the literal from expiring below.
        one.reset();
        rewrite_variants(*lf);
        // V is now a copy of B with Y in place of X: X + 1 has become Y + 1.
        ASSERT_EQ(lf->at("V")->function, "ADD");
        EXPECT_EQ(lf->at("V")->param("expr1")->get_value_identifier(), "Y");
        // The copy reads the request's own literal object.
        EXPECT_EQ(lf->at("V")->param("expr2"), watched.lock());
        lf.reset();
        EXPECT_TRUE(watched.expired()) << "request " << request;
    }
}

TEST_F(VariantRewriteTest, ConcurrentRequestsEachGetTheirOwnExpressions) {
    // Every request serialises literals of the same texts; each must end
    // reading its own objects, never another thread's.
    constexpr int kThreads = 4, kRounds = 50;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                try {
                    ExprPtr one = Expression::LiteralBigint(1);
                    LocalFeaturesPtr lf = variant_request(one);
                    rewrite_variants(*lf);
                    // Compares pointers, not texts, so another thread's literal 1 counts as a
                    // failure. Holding one for the whole round also keeps its address from being
                    // reused.
                    if (lf->at("V")->param("expr2") != one) ++failures;
                } catch (...) {
                    // An exception leaving a thread's function would end the process, so it is
                    // counted instead.
                    ++failures;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace velmora
