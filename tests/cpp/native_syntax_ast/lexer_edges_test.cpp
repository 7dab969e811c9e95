// The lexer with the edge table against the generated one: the same tokens,
// with their positions, for every case of the lexer table, read with the
// table cold and again with it warm.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "native_syntax/ast_builder/lexer_edges.hpp"
#include "olvex_test_support.hpp"

namespace {

using velmora::native_syntax::CodePointStream;
using velmora::native_syntax::TabledOlvexLexer;
using Lexed = std::vector<std::tuple<size_t, std::string, size_t, size_t, size_t>>;

template <class Lexer, class Stream = antlr4::ANTLRInputStream>
Lexed lexed(const std::string& text) {
    Stream input(text);
    Lexer lexer(&input);
    Lexed out;
    for (auto token = lexer.nextToken();; token = lexer.nextToken()) {
        out.emplace_back(token->getType(), token->getText(), token->getChannel(), token->getLine(),
                         token->getCharPositionInLine());
        if (token->getType() == antlr4::Token::EOF) break;
    }
    return out;
}

Lexed tabled(const std::string& text) { return lexed<TabledOlvexLexer, CodePointStream>(text); }

TEST(TabledLexer, GivesTheGeneratedLexersTokensColdAndWarm) {
    const auto cases = olvex_test::load_data("lexer_cases.json");
    ASSERT_FALSE(cases.empty());
    std::string all;
    for (const auto& c : cases) all += c["text"].get<std::string>() + "\n";
    all += "SELECT 'é' AS \"ñame\", x <> .5e3 /* ü */ -- end\n";
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            const std::string text = c["text"];
            SCOPED_TRACE("text: " + text);
            EXPECT_EQ(tabled(text), lexed<OlvexLexer>(text));
        }
        EXPECT_EQ(tabled(all), lexed<OlvexLexer>(all));
    }
}

// A comment opener with no close after it lexes as a slash and a star, each
// such opener in turn; a close anywhere after an opener still makes it a
// comment, and the opener's own star never begins its close.
TEST(TabledLexer, GivesTheGeneratedLexersTokensForUnclosedComments) {
    std::string openers;
    for (int i = 0; i < 200; ++i) openers += i % 7 == 0 ? "/*\n" : "/* ";
    const std::vector<std::string> texts = {
        "/*",
        "/*/",
        "/*/ */",
        "*//*",
        "SELECT 1 /* x",
        "SELECT 1 /* a */ /* b",
        "/* a /* b */ c /* d",
        "/* a */ /* b */ c",
        "SELECT 'é' /* ü\n/* x",
        "/* 'x */ /* \"y",
        "x\n  /*\n/*",
        openers,
        openers + "*/",
        openers + "*/" + openers,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE("text: " + text);
        EXPECT_EQ(tabled(text), lexed<OlvexLexer>(text));
    }
}

}  // namespace
