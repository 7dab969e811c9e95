/*
 * Checks how OLVEX fragments in a query are found, numbered and replaced by a translator's text in
 * parentheses. The recorder stands in for the translator and answers T plus the number, so the
 * result shows which call filled which place.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "shared/hybrid_rewriter.hpp"

namespace velmora {
namespace {

// The translator captures this, so the recorder must outlive every use of it.
struct Recorder {
    std::vector<std::pair<int64_t, std::string>> calls;
    HybridSQLRewriter::Translator translator() {
        return [this](int64_t n, const std::string& text) {
            calls.emplace_back(n, text);
            return "T" + std::to_string(n);
        };
    }
};

TEST(HybridSQLRewriter, NestedFragmentsAreNumberedInnerFirst) {
    HybridSQLRewriter r;
    Recorder rec;
    // Inner y is call 1, its result becomes part of the outer text "x + (T1)" for call 2, and z
    // follows as 3.
    EXPECT_EQ(r.rewrite("SELECT OLVEX( x + OLVEX(y) ) AS a, olvex (z)", rec.translator()), "SELECT (T2) AS a, (T3)");
    EXPECT_EQ(rec.calls, (std::vector<std::pair<int64_t, std::string>>{{1, "y"}, {2, "x + (T1)"}, {3, "z"}}));
}

TEST(HybridSQLRewriter, UnmatchedParenthesisIsLeftAlone) {
    HybridSQLRewriter r;
    Recorder rec;
    // The only closing parenthesis pairs with the inner fragment, so the outer one never closes
    // and even the complete inner one stays.
    const std::string query = "SELECT OLVEX(a, OLVEX(b) FROM t";
    EXPECT_FALSE(r.is_hybrid(query));
    EXPECT_EQ(r.rewrite(query, rec.translator()), query);
    EXPECT_TRUE(rec.calls.empty());
    // The comment pass still runs over the unchanged tail.
    EXPECT_EQ(r.rewrite("OLVEX(a OLVEX/* c */", rec.translator()), "OLVEX(a (T1)");
}

TEST(HybridSQLRewriter, CommentFragmentsComeAfterParenthesisedOnes) {
    HybridSQLRewriter r;
    Recorder rec;
    // The first closing parenthesis ends the fragment although it stands between quotes, and the
    // keyword also matches inside a longer word.
    const std::string query = "SELECT OLVEX/*\n  multi\n  line */ x, myolvex(';)') y FROM t";
    EXPECT_EQ(r.rewrite(query, rec.translator()), "SELECT (T2) x, my(T1)') y FROM t");
    EXPECT_EQ(rec.calls, (std::vector<std::pair<int64_t, std::string>>{{1, "';"}, {2, "multi\n  line"}}));
    // Each call counts from 1.
    EXPECT_TRUE(r.is_hybrid("olvex()"));
    EXPECT_EQ(r.count, 1);
}

TEST(HybridSQLRewriter, PositionsCountCharactersNotBytes) {
    HybridSQLRewriter r;
    Recorder rec;
    EXPECT_EQ(r.rewrite("SELECT 'é' || OLVEX(ü) || 'ß'", rec.translator()), "SELECT 'é' || (T1) || 'ß'");
    EXPECT_EQ(rec.calls, (std::vector<std::pair<int64_t, std::string>>{{1, "ü"}}));
}

}  // namespace
}  // namespace velmora
