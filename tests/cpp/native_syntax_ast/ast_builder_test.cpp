// The parse result as C++ code reads it, and the parts of flattening that the
// module's tests cannot reach.
#include <gtest/gtest.h>

#include <optional>

#include "native_syntax/ast_builder/ast_builder.hpp"
#include "native_syntax/ast_builder/node_flattening.hpp"
#include "olvex_test_support.hpp"

namespace {

using namespace velmora::native_syntax;

std::optional<ASTNode> first_of(const ParseResult& result, std::string_view class_name) {
    for (ASTNode node : result.nodes) {
        if (node.class_name == class_name) return node;
    }
    return std::nullopt;
}

TEST(ASTBuilder, ResultIsReadableFromCpp) {
    ASTBuilder builder;
    const ParseResult result = builder.parse("SELECT A + 1 AS B -- note\n", "multiStatement");
    ASSERT_FALSE(result.nodes.empty());
    EXPECT_TRUE(result.errors.empty());
    EXPECT_EQ(result.nodes.front().class_name, "MultiStatement");
    // A rule that matched the end of input stops at the last token before
    // it, so the root's slice leaves out the comment after the statement.
    EXPECT_EQ(result.nodes.front().input_stream, "SELECT A + 1 AS B");
    EXPECT_EQ(result.nodes.front().stop_line, 1);
    EXPECT_EQ(result.nodes.front().stop_column, 16);
    EXPECT_EQ(result.nodes[1].class_name, "Select");
    EXPECT_EQ(result.nodes[1].input_stream, "SELECT A + 1 AS B");
    EXPECT_EQ(result.nodes.back().class_name, "Terminal");
    EXPECT_EQ(result.nodes.back().rule_index, -1);
    const std::optional<ASTNode> sum = first_of(result, "ArithmeticBinary");
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(sum->value, "A+1");
    EXPECT_EQ(sum->input_stream, "A + 1");
    ASSERT_EQ(result.hidden_tokens.size(), 7u);
    EXPECT_EQ(result.hidden_tokens.back().text, "-- note\n");
}

TEST(ASTBuilder, RuleThatConsumedNothingHasAnEmptySlice) {
    // Error recovery leaves the WHERE condition without tokens: its start
    // token is ORDER, its stop token WHERE, three characters before it.
    ASTBuilder builder;
    const ParseResult result = builder.parse("SELECT 1 FROM T WHERE   ORDER BY X");
    ASSERT_FALSE(result.errors.empty());
    const std::optional<ASTNode> condition = first_of(result, "BooleanExpression");
    ASSERT_TRUE(condition.has_value());
    EXPECT_EQ(condition->value, "");
    EXPECT_EQ(condition->start_column, 24);
    EXPECT_EQ(condition->stop_column, 16);
    EXPECT_EQ(condition->input_stream, "");
}

TEST(ASTBuilder, SharedRecordsOutliveTheirList) {
    ASTBuilder builder;
    ParseResult result = builder.parse("SELECT 1");
    NodeTable::Ref root = result.nodes.share(0);
    root.change().value = "changed";
    EXPECT_EQ(result.nodes[0].value, "changed");
    EXPECT_EQ(result.nodes[0].class_name, "SingleStatement");  // the rest of the record as it was

    result.nodes = NodeTable(std::vector<ASTNode>(1));
    EXPECT_EQ(root.record().value, "changed");
    EXPECT_EQ(root.record().class_name, "SingleStatement");
    EXPECT_EQ(result.nodes[0].value, "");

    // Copies are deep: the copy does not see later changes.
    ParseResult copy = result;
    result.nodes.share(0).change().value = "again";
    EXPECT_EQ(copy.nodes[0].value, "");
}

TEST(NodeFlattening, ClassNameOfAContextOutsideTheParser) {
    antlr4::ParserRuleContext context;
    EXPECT_EQ(node_class_name(context), "ParserRule");
    olvex_test::Parse parse("SELECT 1", "singleStatement");
    EXPECT_EQ(node_class_name(*parse.tree()), "SingleStatement");
    EXPECT_EQ(node_class_name(*parse.tree()->children.back()), "Terminal");
}

}  // namespace
