// Label and accessor extraction called by name, as node flattening does:
// which (class, name) pairs write what into a record.
#include <gtest/gtest.h>

#include <sstream>

#include "native_syntax/ast_builder/accessor_extraction.hpp"
#include "native_syntax/ast_builder/label_extraction.hpp"
#include "native_syntax/ast_builder/node_ids.hpp"
#include "olvex_test_support.hpp"

namespace {

using namespace velmora::native_syntax;
using olvex_test::find_first;
using olvex_test::Parse;
using P = OlvexParser;

// Builds the text that extraction is expected to write: a JSON array of quoted ids without spaces,
// such as ["0x1","0x2"] for two nodes and [] for none. The size test is false only before the
// first node, which therefore gets no comma.
std::string ids(std::initializer_list<const antlr4::tree::ParseTree*> nodes) {
    std::string text = "[";
    for (const auto* node : nodes) text += (text.size() > 1 ? ",\"" : "\"") + nodeIdText(node) + "\"";
    return text + "]";
}

// All six maps count, because extraction can set the flags for a name without writing a value. A
// check of the values alone would miss that.
bool record_is_empty(const ASTNode& node) {
    return node.attribute_values.empty() && node.attribute_is_vector.empty() && node.attribute_is_terminal.empty() &&
           node.method_values.empty() && node.method_is_vector.empty() && node.method_is_terminal.empty();
}

TEST(NodeIds, AreThePointerAsAStreamWritesIt) {
    Parse parse("SELECT 1", "singleStatement");
    std::ostringstream out;
    // The cast to a void pointer makes the stream print the address. An id therefore identifies a
    // node only while its tree is alive.
    out << static_cast<const void*>(parse.tree());
    EXPECT_EQ(nodeIdText(parse.tree()), out.str());
    EXPECT_TRUE(nodeIdText(parse.tree()).starts_with("0x"));
}

TEST(LabelExtraction, TokenLabelNamesTheTerminalThatHoldsItsToken) {
    Parse parse("SELECT A * B", "singleStatement");
    auto* product = find_first<P::ArithmeticBinaryContext>(parse.tree());
    ASSERT_NE(product, nullptr);
    ASTNode node;
    extractAttributeValue(product, "operator_", node);
    // The label itself holds a token, but the record gets the id of the child node wrapping that
    // token: of A, * and B, the child at index 1.
    EXPECT_EQ(node.attribute_values.at("operator_"), ids({product->children[1]}));
    EXPECT_TRUE(node.attribute_is_terminal.at("operator_"));
    EXPECT_FALSE(node.attribute_is_vector.at("operator_"));

    // A token that no child holds (here one of another context) is an empty array.
    Parse other("SELECT C * D", "singleStatement");
    // Points the label at the * of the second tree, which no child of product holds. The token
    // belongs to other, so other must stay alive through the extraction below.
    product->operator_ = find_first<P::ArithmeticBinaryContext>(other.tree())->operator_;
    ASTNode orphan;
    extractAttributeValue(product, "operator_", orphan);
    // A label that is set but has no matching child still writes a value and its flags, unlike an
    // unset label, which leaves the record untouched.
    EXPECT_EQ(orphan.attribute_values.at("operator_"), "[]");
    EXPECT_TRUE(orphan.attribute_is_terminal.at("operator_"));
}

TEST(LabelExtraction, ListLabelAndItsImplicitRuleLabel) {
    Parse parse("USE A, B AS X, C", "singleStatement");
    auto* use = find_first<P::UseNamespaceAsAliasContext>(parse.tree());
    ASSERT_NE(use, nullptr);
    ASTNode node;
    for (const char* name : {"namespaceIdentifierContext", "namespace_used", "identifierContext", "alias"}) {
        extractAttributeValue(use, name, node);
    }
    // The list label collects A, B and C in the order of the text.
    EXPECT_EQ(node.attribute_values.at("namespace_used"),
              ids({use->namespace_used[0], use->namespace_used[1], use->namespace_used[2]}));
    EXPECT_TRUE(node.attribute_is_vector.at("namespace_used"));
    // The implicit label is a single field that each match overwrites, so after three namespaces
    // it holds the last one, C, at index 2.
    EXPECT_EQ(node.attribute_values.at("namespaceIdentifierContext"), ids({use->namespace_used[2]}));
    EXPECT_FALSE(node.attribute_is_vector.at("namespaceIdentifierContext"));
    // A list of one element is still a list.
    EXPECT_EQ(node.attribute_values.at("alias"), ids({use->alias[0]}));
    // Only B has an alias. The flag follows the kind of the label, not the number of elements
    // found.
    EXPECT_TRUE(node.attribute_is_vector.at("alias"));
}

TEST(LabelExtraction, UnsetLabelsAndUnknownNamesWriteNothing) {
    Parse parse("SELECT A", "singleStatement");
    auto* item = find_first<P::SelectSingleContext>(parse.tree());
    ASSERT_NE(item, nullptr);
    ASTNode node;
    // The first two labels are unset here, since the item has neither an alias nor a comment. The
    // others differ in case or by a trailing blank, or belong to other classes. All write to one
    // record, so a single stray write fails the final check.
    for (const char* name : {"asname", "comment", "ASNAME", "asname ", "operator_", "features"}) {
        extractAttributeValue(item, name, node);
    }
    // A class without labels.
    extractAttributeValue(find_first<P::SelectContext>(parse.tree()), "query", node);
    EXPECT_TRUE(record_is_empty(node));
}

TEST(AccessorExtraction, KindsAndValues) {
    Parse parse("DESC A, B", "singleStatement");
    auto* describe = find_first<P::DescribeFeaturesContext>(parse.tree());
    ASSERT_NE(describe, nullptr);
    ASTNode node;
    // One name for each outcome: a rule list, a token that is absent, a token that is present and
    // a single rule that is absent.
    for (const char* name : {"featureIdentifier", "DESCRIBE", "DESC", "explainOptionBlock"}) {
        extractMethodValue(describe, name, node);
    }
    EXPECT_EQ(node.method_values.at("featureIdentifier"),
              ids({describe->featureIdentifier(0), describe->featureIdentifier(1)}));
    EXPECT_EQ(node.method_values.at("DESC"), ids({describe->children[0]}));
    // The text uses DESC, so the accessor for DESCRIBE finds nothing and no value is stored, not
    // even an empty array.
    EXPECT_FALSE(node.method_values.contains("DESCRIBE"));
    EXPECT_FALSE(node.method_values.contains("explainOptionBlock"));
    // The flags cover all four names, including the two without a value, because they describe the
    // accessor and not its result. Whole-map equality also rules out extra entries.
    EXPECT_EQ(node.method_is_vector,
              (std::map<std::string, bool>{
                  {"DESC", false}, {"DESCRIBE", false}, {"explainOptionBlock", false}, {"featureIdentifier", true}}));
    EXPECT_EQ(node.method_is_terminal,
              (std::map<std::string, bool>{
                  {"DESC", true}, {"DESCRIBE", true}, {"explainOptionBlock", false}, {"featureIdentifier", false}}));
}

TEST(AccessorExtraction, NamesOutsideTheClassWriteNothing) {
    Parse parse("SELECT A >> B IS NULL", "singleStatement");
    auto* shift = find_first<P::BitwiseShiftRightContext>(parse.tree());
    auto* is_null = find_first<P::NullPredicateContext>(parse.tree());
    ASSERT_NE(shift, nullptr);
    ASSERT_NE(is_null, nullptr);
    ASTNode node;
    extractMethodValue(shift, "GT", node);  // matches twice: no accessor in the table
    // The accessor is spelled NULL_, and the lookup takes the name exactly as given. The same node
    // does write a value under the right spelling below.
    extractMethodValue(is_null, "NULL", node);
    extractMethodValue(find_first<P::SelectContext>(parse.tree()), "EOF", node);
    EXPECT_TRUE(record_is_empty(node));

    extractMethodValue(is_null, "NULL_", node);
    EXPECT_EQ(node.method_values.at("NULL_"), ids({is_null->children[1]}));
}

TEST(AccessorExtraction, BaseClassLeftByErrorRecoveryHasNoAccessors) {
    Parse parse("FOO", "singleStatement");
    auto* statement = find_first<P::StatementContext>(parse.tree());
    ASSERT_NE(statement, nullptr);
    // An exact type check is needed because a pointer to this base class could equally point to
    // one of its labelled alternatives, and those can have accessors. FOO starts no statement, so
    // the node keeps the base type.
    ASSERT_EQ(typeid(*statement), typeid(P::StatementContext));
    ASTNode node;
    extractMethodValue(statement, "query", node);
    EXPECT_TRUE(record_is_empty(node));
}

TEST(AccessorExtraction, SecondEvaluationReplacesOnlyWithAResult) {
    Parse parse("SELECT A + B", "singleStatement");
    auto* sum = find_first<P::ArithmeticBinaryContext>(parse.tree());
    ASSERT_NE(sum, nullptr);
    ASTNode node;
    // Seeds both names with values that no extraction would produce, so that a kept value can be
    // told from a written one.
    node.method_values["MINUS"] = "kept";
    node.method_values["PLUS"] = "replaced";
    extractMethodValue(sum, "MINUS", node);
    extractMethodValue(sum, "PLUS", node);
    // The sum has no minus token, so the earlier value survives while the flag is still written.
    // PLUS finds its token at child 1 and overwrites the seed.
    EXPECT_EQ(node.method_values.at("MINUS"), "kept");
    EXPECT_EQ(node.method_values.at("PLUS"), ids({sum->children[1]}));
    EXPECT_TRUE(node.method_is_terminal.at("MINUS"));
}

}  // namespace
