// The label and accessor tables that the build reads from the generated
// parser, against the counts and the expected tables in context_tables.json.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "native_syntax/ast_builder/context_classes.hpp"
#include "native_syntax/ast_builder/context_name_tables.hpp"
#include "olvex_test_support.hpp"

namespace {

using namespace velmora::native_syntax;

// These words double as the kind column of the expected JSON tables and as the keys of the count
// maps, so changing one breaks the comparisons as well as the failure output.
const char* kind_name(MemberKind kind) {
    switch (kind) {
        case MemberKind::Rule: return "Rule";
        case MemberKind::RuleList: return "RuleList";
        case MemberKind::Token: return "Token";
    }
    // Reached only for a value that no case names. The "?" would then appear as a key of its own
    // in the counts and fail their map comparison, so the member does not drop out silently.
    return "?";
}

// The values in kinds add up to names, because each member raises both: for the labels, 150 + 46 +
// 39 = 235.
struct Counts {
    size_t classes = 0, names = 0;
    std::map<std::string, size_t> kinds;
};

// Walks the whole class table once, with the callable choosing which member list of a class to
// tally, so labels and accessors are counted by the same rules.
template <typename Members>
Counts count(Members members_of) {
    Counts counts;
    for (const ContextClass& cls : context_classes()) {
        const auto members = members_of(cls);
        // Without this skip, classes would be the size of the whole table, 250, for labels and
        // accessors alike, instead of the number of classes that have such members.
        if (members.empty()) continue;
        ++counts.classes;
        for (const ContextMember& member : members) {
            ++counts.names;
            ++counts.kinds[kind_name(member.kind)];
        }
    }
    return counts;
}

TEST(ContextTables, LabelCounts) {
    const Counts labels = count([](const ContextClass& cls) { return cls.labels; });
    EXPECT_EQ(labels.classes, 98u);
    EXPECT_EQ(labels.names, 235u);
    // Whole-map equality also rejects an extra kind, and a kind without members would have no
    // entry at all rather than a zero.
    EXPECT_EQ(labels.kinds, (std::map<std::string, size_t>{{"Rule", 150}, {"RuleList", 46}, {"Token", 39}}));
}

TEST(ContextTables, AccessorCounts) {
    const Counts accessors = count([](const ContextClass& cls) { return cls.accessors; });
    // The other 29 of the 250 classes in the table have an empty accessor list and are skipped by
    // the count.
    EXPECT_EQ(accessors.classes, 221u);
    EXPECT_EQ(accessors.names, 1056u);
    EXPECT_EQ(accessors.kinds, (std::map<std::string, size_t>{{"Rule", 197}, {"RuleList", 84}, {"Token", 775}}));
}

TEST(ContextTables, EveryParserClassOnce) {
    // 221 classes that the parser creates and the 29 bases of labelled alternatives.
    std::set<std::string> keys;
    // insert reports false for a key that is already in the set, so a duplicate is named at once.
    // The size check below could tell only that the total is off.
    for (const ContextClass& cls : context_classes()) EXPECT_TRUE(keys.insert(std::string(cls.key)).second) << cls.key;
    EXPECT_EQ(keys.size(), 250u);
}

TEST(ContextTables, LabelsMatchTheExpectedTableInOrder) {
    const auto expected = olvex_test::load_data("context_tables.json").at("labels");
    // Keying by class makes the order of the classes irrelevant, while the vectors keep the order
    // of labels within a class, so two swapped labels fail the test.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> actual, wanted;
    for (const ContextClass& cls : context_classes()) {
        for (const ContextMember& label : cls.labels) {
            actual[std::string(cls.key)].emplace_back(std::string(label.name), kind_name(label.kind));
        }
    }
    for (const auto& [key, labels] : expected.items()) {
        // An entry in wanted arises only inside this inner loop. A class listed with no labels
        // therefore leaves no key, just as a class with an empty label list leaves none in actual.
        for (const auto& label : labels) wanted[key].emplace_back(label[0], label[1]);
    }
    EXPECT_EQ(actual, wanted);
}

TEST(ContextTables, AccessorsMatchTheExpectedTable) {
    // The order of a class's accessors is the tool's declaration order, which
    // no consumer relies on; compare them as sets.
    const auto expected = olvex_test::load_data("context_tables.json").at("accessors");
    // A set would merge an accessor that is listed twice with the same kind. Such a repeat shows
    // up in the total of 1056 names that AccessorCounts checks.
    std::map<std::string, std::set<std::pair<std::string, std::string>>> actual, wanted;
    for (const ContextClass& cls : context_classes()) {
        for (const ContextMember& accessor : cls.accessors) {
            actual[std::string(cls.key)].emplace(std::string(accessor.name), kind_name(accessor.kind));
        }
    }
    for (const auto& [key, accessors] : expected.items()) {
        for (const auto& accessor : accessors) wanted[key].emplace(accessor[0], accessor[1]);
    }
    EXPECT_EQ(actual, wanted);
}

TEST(ContextTables, NameTablesFollowTheClassTable) {
    const ContextNameTable& labels = contextAttributeNames();
    const ContextNameTable& accessors = contextMethodNames();
    // The sizes equal the class counts of the tests above, so a class with no labels or no
    // accessors has no entry here rather than an empty one.
    EXPECT_EQ(labels.size(), 98u);
    EXPECT_EQ(accessors.size(), 221u);
    EXPECT_EQ(labels.at("ColumnAliases"), (std::vector<std::string>{"featureIdentifierContext", "features"}));
    EXPECT_EQ(accessors.at("MultiStatement"), (std::vector<std::string>{"statement", "EOF"}));
    // Keys are exact class names without "Context".
    EXPECT_TRUE(accessors.contains("Property_"));
    // Near misses of a real key: the underscore missing, the case changed, the suffix left on. The
    // last two names must be absent from both tables as well.
    for (const char* not_a_key : {"Property", "property_", "Property_Context", "Statement", "ValueExpression"}) {
        EXPECT_FALSE(accessors.contains(not_a_key)) << not_a_key;
        EXPECT_FALSE(labels.contains(not_a_key)) << not_a_key;
    }
    EXPECT_FALSE(labels.contains("WhenThenClauseContext"));
    EXPECT_TRUE(labels.contains("WhenThenClause"));
}

TEST(ContextTables, ClassesAreFoundByDynamicType) {
    olvex_test::Parse parse("SELECT A >> 2", "singleStatement");
    auto* shift = olvex_test::find_first<OlvexParser::BitwiseShiftRightContext>(parse.tree());
    // A fatal assertion, because the pointer is dereferenced just below and a null one would crash
    // the test program.
    ASSERT_NE(shift, nullptr);
    const ContextClass* cls = find_context_class(*shift);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->key, "BitwiseShiftRight");
    // The children are A, the first ">", the second ">" and 2, so index 1 is a token node, for
    // which the lookup gives null.
    EXPECT_EQ(find_context_class(*shift->children[1]), nullptr);  // a terminal
    EXPECT_NE(find_member(cls->accessors, "valueExpression"), nullptr);
    // The shift operator is two GT tokens, and the table has no accessor by that name for this
    // class.
    EXPECT_EQ(find_member(cls->accessors, "GT"), nullptr);
}

}  // namespace
