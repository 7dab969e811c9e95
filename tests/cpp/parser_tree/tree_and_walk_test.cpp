// The tree the listener walks: links, members by name, the walk's order and
// the strategies' readings, over hand-built trees and native parses.
#include <cstring>

#include <gtest/gtest.h>

#include "parser/listener_seam.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

struct Recorder : ParseTreeListener {
    std::vector<std::string> events;
    void enterEveryRule(const ParseNode& n) override { events.push_back("every+ " + std::string(n.class_name())); }
    void exitEveryRule(const ParseNode& n) override { events.push_back("every- " + std::string(n.class_name())); }
    void visitTerminal(const ParseNode& n) override { events.push_back("term " + n.text()); }
    void enterRule(const ParseNode&, std::string_view rule) override { events.push_back("enter" + std::string(rule)); }
    void exitRule(const ParseNode&, std::string_view rule) override { events.push_back("exit" + std::string(rule)); }
};

// R(A(t1), t2, <error>) with texts made of the leaves.
std::shared_ptr<ParseTree> small_tree() {
    ParseTreeBuilder b;
    auto texts = std::make_unique<StoredTexts>();
    auto add = [&](NodeKind kind, const char* id, const char* cls, const char* text) {
        uint32_t i = b.add(kind, id, cls);
        texts->texts.emplace_back(text);
        texts->input_streams.emplace_back(text);
        return i;
    };
    uint32_t r = add(NodeKind::Rule, "r", "RContext", "t1t2x");
    uint32_t a = add(NodeKind::Rule, "a", "A", "t1");
    uint32_t t1 = add(NodeKind::Terminal, "t1", "Terminal", "t1");
    uint32_t t2 = add(NodeKind::Terminal, "t2", "Terminal", "t2");
    uint32_t e = add(NodeKind::Error, "e", "Error", "x");
    b.add_child(r, a);
    b.add_child(a, t1);
    b.add_child(r, t2);
    b.add_child(r, e);
    for (uint32_t c : {a, t2, e}) b.set_parent(c, r);
    b.set_parent(t1, a);
    return b.build(std::move(texts), r);
}

TEST(ParseTreeWalk, CallsHandlersInTheOrderOfATreeWalkerAndSkipsErrorLeaves) {
    auto tree = small_tree();
    Recorder rec;
    walk_tree(rec, tree->root());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"every+ RContext", "enterR", "every+ A", "enterA", "term t1",
                                                     "exitA", "every- A", "term t2", "exitR", "every- RContext"}));
}

TEST(ParseTreeWalk, DeepTreesDoNotReachTheCallStack) {
    ParseTreeBuilder b;
    auto texts = std::make_unique<StoredTexts>();
    const uint32_t depth = 200000;
    for (uint32_t i = 0; i < depth; ++i) {
        b.add(NodeKind::Rule, "n" + std::to_string(i), "Paren");
        texts->texts.emplace_back();
        texts->input_streams.emplace_back();
        if (i > 0) {
            b.add_child(i - 1, i);
            b.set_parent(i, i - 1);
        }
    }
    auto tree = b.build(std::move(texts), 0);
    struct Counter : ParseTreeListener {
        size_t enters = 0, exits = 0;
        void enterEveryRule(const ParseNode&) override { ++enters; }
        void exitEveryRule(const ParseNode&) override { ++exits; }
        void visitTerminal(const ParseNode&) override {}
    } counter;
    walk_tree(counter, tree->root());
    EXPECT_EQ(counter.enters, depth);
    EXPECT_EQ(counter.exits, depth);
}

TEST(ParseTreeWalk, AListenerErrorEndsTheWalkWithoutExitHandlers) {
    struct Failing : Recorder {
        void visitTerminal(const ParseNode&) override { throw UserException("BAD", "bad"); }
    } rec;
    EXPECT_THROW(walk_tree(rec, small_tree()->root()), UserException);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"every+ RContext", "enterR", "every+ A", "enterA"}));
}

TEST(ParseTreeLinks, ChildrenPresentLeavesAsChildrenAndParentsAsRecords) {
    auto tree = small_tree();
    ParseNode root = tree->root();
    ASSERT_EQ(root.child_count(), 3u);
    EXPECT_TRUE(root.child(1).is_terminal_child());
    EXPECT_TRUE(root.child(2).is_error_child());
    EXPECT_FALSE(root.child(3));
    EXPECT_FALSE(root.child(static_cast<size_t>(-1)));
    EXPECT_EQ(root.child(1).parent(), root);
    EXPECT_FALSE(root.parent());
    // A leaf as a record keeps its own (empty) children; as a child it has none.
    EXPECT_EQ(tree->find("t1").view(), NodeView::Record);
    EXPECT_EQ(root.child(0).path(), (std::vector<std::string>{"r", "a"}));
}

// Class names given as texts that are gone before the tree is read, enough
// of them to fill several blocks of the tree's own copies: built at once,
// and grown while read.
TEST(ParseTreeNames, ANameFromATextGoneSinceIsTheTreesOwn) {
    auto name_of = [](uint32_t i) { return "Class" + std::to_string(i) + std::string(24, 'x'); };
    constexpr uint32_t kNodes = 40;
    ParseTreeBuilder built;
    for (uint32_t i = 0; i < kNodes; ++i) built.add(NodeKind::Rule, "n" + std::to_string(i), std::string(name_of(i)));
    auto tree = built.build(std::make_unique<StoredTexts>(), 0);

    ParseTreeBuilder growing;
    const uint32_t early = growing.intern(std::string(name_of(kNodes)));
    auto grown = growing.open(std::make_unique<StoredTexts>(), [](uint32_t i) { return "g" + std::to_string(i); });
    growing.add(NodeKind::Rule, early);
    for (uint32_t i = 1; i < kNodes; ++i) growing.add(NodeKind::Rule, growing.intern(std::string(name_of(kNodes + i))));
    growing.close(0, std::make_unique<StoredTexts>());

    for (uint32_t i = 0; i < kNodes; ++i) {
        EXPECT_EQ(tree->node(i).class_name(), name_of(i));
        EXPECT_EQ(grown->node(i).class_name(), name_of(kNodes + i));
    }
}

ParseNode first_of_class(const ParseTree& tree, std::string_view cls) {
    for (uint32_t i = 0; i < tree.size(); ++i)
        if (tree.node(i).class_name() == cls) return tree.node(i);
    return ParseNode();
}

TEST(NativeTree, AccessorsAndLabelsResolveToRecordsByName) {
    NativeParse parse = run_native_parse("A + 12 * B", "expression", false);
    ASSERT_TRUE(parse.errors().empty());
    auto tree = parse.tree();
    ParseNode sum = first_of_class(*tree, "ArithmeticBinary");
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum.get("left").text(), "A");
    EXPECT_EQ(sum.get("right").text(), "12*B");
    EXPECT_TRUE(sum.has("operator_"));
    EXPECT_TRUE(sum.has("valueExpression()"));
    EXPECT_FALSE(sum.has("children"));
    ParseNode op = sum.get("operator_");
    EXPECT_TRUE(op.is_terminal());
    EXPECT_EQ(op.view(), NodeView::Record);
    EXPECT_EQ(op.text(), "+");
    NodeList operands = sum.get_list("valueExpression");
    ASSERT_EQ(operands.size(), 2u);
    EXPECT_EQ(operands[1].text(), "12*B");
    EXPECT_FALSE(sum.get("noSuchAccessor"));
    EXPECT_TRUE(sum.get_list("noSuchAccessor").empty());
    EXPECT_EQ(sum.input_stream(), "A + 12 * B");
    EXPECT_EQ(sum.start(), (TokenPosition{1, 0}));
    EXPECT_EQ(tree->root().class_name(), "Expression");
}

TEST(NativeTree, StrategiesAgreeOnRulesAndChildTokensAndDifferOnAccessorTokens) {
    auto tree = run_native_parse("A +\n B", "expression", false).tree();
    ParseNode sum = first_of_class(*tree, "ArithmeticBinary");
    CppContexts cpp;
    PythonContexts py;
    EXPECT_EQ(cpp.get_hash(sum), node_hash_of_text("rule-1-0-2-1"));
    EXPECT_EQ(py.get_hash(sum), cpp.get_hash(sum));
    ParseNode plus_child = sum.child(1);
    ASSERT_TRUE(plus_child.is_terminal_child());
    EXPECT_EQ(cpp.get_hash(plus_child), node_hash_of_text("terminal-1-2"));
    EXPECT_EQ(py.get_hash(plus_child), cpp.get_hash(plus_child));
    ParseNode plus_record = sum.get("operator_");
    EXPECT_EQ(cpp.get_hash(plus_record), node_hash_of_text("rule-1-2-1-3"));
    EXPECT_EQ(py.get_hash(plus_record), node_hash_of_text("terminal-1-2"));
    EXPECT_EQ(cpp.get_hash(ParseNode()), node_hash_of_text("NONE"));
    EXPECT_EQ(cpp.get_class_name(plus_child), "Terminal");
    EXPECT_EQ(py.get_class_name(plus_child), "TerminalNodeImpl");
    EXPECT_EQ(py.get_class_name(sum), "ArithmeticBinary");
    // The same reads through values give the same answers.
    EXPECT_EQ(cpp.get_hash(node_value(plus_record)), cpp.get_hash(plus_record));
    EXPECT_EQ(cpp.get_hash(node_value(plus_child)), cpp.get_hash(plus_child));
    EXPECT_EQ(cpp.get_hash(Value(7)), cpp.get_hash(Value("7")));
    EXPECT_THROW(py.get_hash(Value(7)), ApplicationException);
    // Only strategies of one reading may serve each other's hashes.
    EXPECT_TRUE(cpp.hashes_like(CppContexts()));
    EXPECT_TRUE(py.hashes_like(PythonContexts()));
    EXPECT_FALSE(cpp.hashes_like(py));
    EXPECT_FALSE(py.hashes_like(cpp));
}

// Hashes are remembered by position per thread: over more positions than are
// remembered, asked in two orders, in both views and readings, and through a
// state, every node's hash is still the hash of its own position text.
TEST(NativeTree, NodeHashesAreThoseOfTheirPositionTextsWhateverWasHashedBefore) {
    std::string text;
    for (int i = 0; i < 150; ++i) text += "SELECT A" + std::to_string(i) + " + 2 * B AS C, 'x' AS D;\n";
    auto tree = run_native_parse(text, "multiStatement", false).tree();
    ASSERT_GT(tree->size(), 3000u);
    auto numbers = [](std::initializer_list<int32_t> values) {
        std::string out;
        for (int32_t v : values) out += "-" + std::to_string(v);
        return out;
    };
    // The position text of a node as the documented forms have it; none for
    // a node whose position cannot be read.
    auto expected = [&](const ParseNode& n, bool native) -> std::optional<std::string> {
        const bool terminal = native ? n.is_terminal_child() : !n.is_rule();
        if (native && n.is_error_child()) return std::nullopt;
        if (terminal) {
            if (!n.start()) return native ? std::optional<std::string>("terminal-0-0") : std::nullopt;
            return "terminal" + numbers({n.start()->line, n.start()->column});
        }
        if (!n.start() || !n.stop()) return std::nullopt;
        return "rule" + numbers({n.start()->line, n.start()->column, n.stop()->line, n.stop()->column});
    };
    auto cpp = std::make_shared<CppContexts>();
    auto py = std::make_shared<PythonContexts>();
    GlobalListenerState state(cpp);
    const auto n = static_cast<uint32_t>(tree->size());
    size_t checked = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t i = pass == 0 ? k : n - 1 - k;
            for (NodeView view : {NodeView::Record, NodeView::Child}) {
                const ParseNode node = tree->node(i, view);
                for (bool native : {true, false}) {
                    std::optional<std::string> position = expected(node, native);
                    if (!position) continue;
                    const std::string hash = native ? cpp->get_hash(node) : py->get_hash(node);
                    ASSERT_EQ(hash, node_hash_of_text(*position)) << *position;
                    if (native) ASSERT_EQ(state.get_hash(node), hash);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 4 * size_t{n});
}

TEST(NativeTree, AnErrorLeafHasNoPositionNativelyAndIsATerminalOnTheInterpreterSide) {
    auto tree = small_tree();
    ParseNode error = tree->root().child(2);
    try {
        CppContexts().get_hash(error);
        FAIL() << "an error leaf has no position natively";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "ERROR-IN-GET-HASH");
        EXPECT_NE(e.message().find("): e=AttributeError(\"'ErrorNode' object has no attribute 'start'\")"),
                  std::string::npos)
            << e.message();
    }
    EXPECT_EQ(PythonContexts().get_hash(error), node_hash_of_text("terminal-0-0"));
}


// Everything a walk can read of a node.
std::string reading(const ParseNode& node) {
    auto position = [](const std::optional<TokenPosition>& p) {
        return p ? std::to_string(p->line) + ":" + std::to_string(p->column) : std::string("-");
    };
    std::string out = std::to_string(node.index()) + " " + std::string(node.class_name()) + " " +
                      std::to_string(static_cast<int>(node.kind())) + " " + std::to_string(node.rule_index()) + " " +
                      position(node.start()) + " " + position(node.stop()) + " ^" +
                      std::to_string(node.parent() ? node.parent().index() : kNoNode) + " [" + node.text() + "] [" +
                      node.input_stream() + "] id " + node.id() + " children";
    for (const ParseNode& child : node.children()) out += " " + std::to_string(child.index());
    for (MemberSource source : {MemberSource::Accessor, MemberSource::Label}) {
        for (std::string_view name : node.member_names(source)) {
            const MemberValue value = node.member(name, source);
            out += " " + std::string(name) + (value.is_vector ? "*" : "") + (value.is_terminal ? "'" : "") + "=";
            for (const ParseNode& target : value.nodes) out += std::to_string(target.index()) + ",";
        }
    }
    return out;
}

// Everything a walk can read of a tree, node by node.
std::string dump(const ParseTree& tree) {
    std::string out = "root " + std::to_string(tree.root() ? tree.root().index() : kNoNode) + "\n";
    for (uint32_t i = 0; i < tree.size(); ++i) out += reading(tree.node(i)) + "\n";
    return out;
}

// A text long enough to be parsed on a thread of its own, with comments,
// every kind of statement the listener handles most and, optionally, a
// syntax error in its last statement.
std::string long_text(bool faulty_end) {
    const char* statements[] = {
        "SELECT A + 1 AS B, C * 2 AS D FROM T WHERE A > 3 ORDER BY A DESC LIMIT 10",
        "CREATE OR REPLACE FEATURE NS.F{n} AS CASE WHEN X > {n} THEN 'HIGH' ELSE 'LOW' END",
        "SELECT SUM(X) OVER (PARTITION BY G ORDER BY H ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS W",
        "SELECT COALESCE(X, Y, {n}), CAST(X AS VARCHAR), X IS NOT NULL, X IN (1, 2, 3) -- note\n",
        "WITH Q (G, H) AS (SELECT X, {n}) SELECT Q.G, ARRAY[1, 2, 3][1] /* inline */",
        "CREATE FEATURES IN NS AS SELECT G{n} := X * {n}, H{n} := EXTRACT(YEAR FROM X)",
        "SHOW FEATURES LIKE 'G%' IN NS WHERE X > {n} ORDER BY G LIMIT 5",
        "DESCRIBE NS.X, NS.Y{n}",
    };
    std::string text;
    for (int n = 0; text.size() < (40 << 10); ++n) {
        std::string statement = statements[n % std::size(statements)];
        for (size_t at; (at = statement.find("{n}")) != std::string::npos;) statement.replace(at, 3, std::to_string(n));
        text += statement + ";\n";
    }
    if (faulty_end) text += "SELECT (1 + ;\n";
    return text;
}

// Trees share how they look up the grammar's names: a tree between two parses
// of one text, using other classes and members, leaves the second as the first.
TEST(NativeTree, SuccessiveTreesNameTheirNodesAndMembersAfresh) {
    const std::string first = dump(*run_native_parse("A + 12 * B", "expression", false).tree());
    auto other = run_native_parse("SELECT X FROM T WHERE Y IN (1, 2) ORDER BY X DESC", "multiStatement", false).tree();
    ParseNode spec = first_of_class(*other, "QuerySpecification");
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec.get("where").text(), "YIN(1,2)");
    EXPECT_EQ(other->root().class_name(), "MultiStatement");
    EXPECT_EQ(dump(*run_native_parse("A + 12 * B", "expression", false).tree()), first);
    EXPECT_NE(first.find(" ArithmeticBinary "), std::string::npos);
}

TEST(NativeTree, ALongTextsTreeAssembledWhileItIsParsedIsTheTreeOfItsRecords) {
    for (bool faulty : {false, true}) {
        NativeParse parse = run_native_parse(long_text(faulty), "multiStatement", false);
        EXPECT_EQ(parse.errors().empty(), !faulty);
        // The first tree may come from the parse itself; a later one is
        // built from the finished records.
        const std::string first = dump(*parse.tree());
        const std::string again = dump(*parse.tree());
        EXPECT_GT(parse.node_count(), 10000u);
        EXPECT_EQ(first, again) << (faulty ? "with" : "without") << " a syntax error";
    }
    // Refused once many statements had been handed over: no tree at all.
    std::string deep = long_text(false) + "SELECT ";
    for (int i = 0; i < 10001; ++i) deep += "NOT ";
    NativeParse refused = run_native_parse(deep + "1;\n", "multiStatement", false);
    ASSERT_EQ(refused.errors().size(), 1u);
    EXPECT_EQ(refused.node_count(), 0u);
    EXPECT_FALSE(refused.tree()->root());
}

// Records what a walk reads of each node it meets; of the root, which is
// read while the tree grows, only its class until it is left.
struct Reader : ParseTreeListener {
    std::vector<std::string> events;
    void enterEveryRule(const ParseNode& n) override {
        events.push_back("+ " + (n.index() == 0 ? std::string(n.class_name()) : reading(n)));
    }
    void exitEveryRule(const ParseNode& n) override { events.push_back("- " + reading(n)); }
    void visitTerminal(const ParseNode& n) override { events.push_back("t " + reading(n)); }
    void enterRule(const ParseNode&, std::string_view rule) override { events.push_back("enter" + std::string(rule)); }
    void exitRule(const ParseNode&, std::string_view rule) override { events.push_back("exit" + std::string(rule)); }
};

// Walks each child of the root as it is shown, the way the statement
// listener is walked while a long text is parsed.
struct WalkingFollower : StatementFollower {
    Reader reader;
    std::unique_ptr<TreeWalk> walk;
    size_t shown = 0;
    void child_ready(const ParseNode& root, const ParseNode& child) override {
        if (walk == nullptr) {
            walk = std::make_unique<TreeWalk>(reader, root.tree());
            walk->enter(root);
        }
        walk->walk(child);
        ++shown;
    }
};

TEST(NativeTree, ALongTextsStatementsReadWhileItIsParsedAsInItsFinishedTree) {
    for (bool faulty : {false, true}) {
        WalkingFollower follower;
        // Balanced parentheses: a faulty text fails in the first pass, which
        // is followed, at its last statement.
        const std::string text = long_text(false) + (faulty ? "SELECT 1 + ;\n" : "");
        NativeParse parse = run_native_parse(text, "multiStatement", false, &follower);
        const std::shared_ptr<ParseTree> followed = parse.tree();
        // A faulty text is parsed again: what the follower read is not its tree.
        EXPECT_EQ(parse.followed(), !faulty);
        EXPECT_GT(follower.shown, 100u);
        if (faulty) continue;
        const ParseNode root = followed->root();
        for (size_t i = follower.shown; i < root.child_count(); ++i) follower.walk->walk(root.child(i));
        follower.walk->exit(root);
        const std::shared_ptr<ParseTree> rebuilt = parse.tree();
        EXPECT_EQ(dump(*followed), dump(*rebuilt));
        Reader whole;
        walk_tree(whole, rebuilt->root());
        ASSERT_EQ(follower.reader.events.size(), whole.events.size());
        for (size_t i = 0; i < whole.events.size(); ++i) {
            ASSERT_EQ(follower.reader.events[i], whole.events[i]) << "event " << i;
        }
    }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// A hash is one position's for the whole walk, across the table's growth,
// and a different hash whose mixed bits share its slot or tag does not
// take its place.
TEST(DistinctNodeHashes, AHashStaysWithTheFirstPositionThatClaimedIt) {
    DistinctNodeHashes hashes;
    auto position = [](int32_t i) { return DistinctNodeHashes::Position{1, i, 0, i, 5}; };
    // Bits that differ only above the slot index and tag (the multiply
    // keeps low bits low): many of them land on one run of slots.
    std::vector<uint64_t> bits;
    for (uint64_t i = 1; i <= 5000; ++i) bits.push_back(i << 40 | 0x7A7A);
    for (int32_t i = 0; i < 5000; ++i) ASSERT_TRUE(hashes.claim(bits[i], position(i))) << i;
    for (int32_t i = 0; i < 5000; ++i) {
        ASSERT_TRUE(hashes.claim(bits[i], position(i))) << i;
        ASSERT_FALSE(hashes.claim(bits[i], position(i + 1))) << i;
    }
    EXPECT_TRUE(hashes.claim(uint64_t{5001} << 40 | 0x7A7A, position(4)));
    EXPECT_FALSE(hashes.claim(uint64_t{5001} << 40 | 0x7A7A, position(5)));
}

// One pass over a node's members finds the name that asking for each name
// in turn finds first, over nodes holding operators, labels and none.
TEST(NativeTree, TheFirstNameWithNodesIsTheOneAskedInTurnFinds) {
    auto tree = run_native_parse("a + b * c - d / e = f AND g <> h OR i <= j || k", "expression", false).tree();
    const std::vector<std::string_view> names{"PLUS()", "MINUS()", "ASTERISK()", "SLASH()", "CONCAT()", "EQ()",
                                              "NEQ()", "LTE()", "left", "operator", "right", "valueExpression"};
    size_t found = 0;
    for (uint32_t i = 0; i < tree->size(); ++i) {
        for (NodeView view : {NodeView::Record, NodeView::Child}) {
            const ParseNode node = tree->node(i, view);
            for (size_t skip = 0; skip < names.size(); ++skip) {
                const std::span<const std::string_view> asked(names.data() + skip, names.size() - skip);
                size_t expected = 0;
                while (expected < asked.size() && !node.has_nodes(asked[expected])) ++expected;
                ASSERT_EQ(node.first_with_nodes(asked), expected) << i << " " << skip;
                if (skip == 0 && expected < asked.size()) ++found;
            }
        }
    }
    EXPECT_GE(found, 4u);  // not a vacuous comparison
    EXPECT_EQ(ParseNode().first_with_nodes(names), names.size());
}

// Over a tree of some thousands of nodes, so that what the walk remembers
// grows while it is asked.
TEST(DistinctNodeHashes, APositionAskedAgainHasItsHashAgain) {
    std::string text = "(A0)";
    for (int i = 1; i < 400; ++i) text += " + (A" + std::to_string(i) + ")";
    auto tree = run_native_parse(text, "expression", false).tree();
    ASSERT_GT(tree->size(), 2000u);
    DistinctNodeHashes hashes;
    std::vector<std::string> first;
    for (uint32_t i = 0; i < tree->size(); ++i) first.push_back(hashes.of(NodeReading::Native, tree->node(i)));
    for (uint32_t i = tree->size(); i-- > 0;) {
        EXPECT_EQ(hashes.of(NodeReading::Native, tree->node(i)), first[i]);
        EXPECT_EQ(first[i], context_hash(NodeReading::Native, tree->node(i)));
    }
}

// A position whose hash another position holds is given a hash of its own,
// and keeps that one when asked again, however much is asked in between.
TEST(DistinctNodeHashes, APositionRenamedForAClashKeepsItsNewHash) {
    auto tree = run_native_parse("(A) + (B) * C", "expression", false).tree();
    const ParseNode node = tree->node(0);
    const std::string plain = context_hash(NodeReading::Native, node);
    uint64_t bits = 0;
    std::memcpy(&bits, plain.data() + 3, sizeof bits);
    DistinctNodeHashes hashes;
    ASSERT_TRUE(hashes.claim(bits, DistinctNodeHashes::Position{0, 99, 99, 0, 0}));
    const std::string renamed = hashes.of(NodeReading::Native, node);
    EXPECT_NE(renamed, plain);
    EXPECT_EQ(renamed.substr(0, 3), "ID_");
    EXPECT_EQ(renamed.size(), plain.size());
    for (int round = 0; round < 3; ++round) {
        for (uint32_t i = 1; i < tree->size(); ++i) {
            if (context_hash(NodeReading::Native, tree->node(i)) == plain) continue;  // the same position
            EXPECT_EQ(hashes.of(NodeReading::Native, tree->node(i)), context_hash(NodeReading::Native, tree->node(i)));
        }
        EXPECT_EQ(hashes.of(NodeReading::Native, node), renamed);
    }
}

}  // namespace
}  // namespace velmora
