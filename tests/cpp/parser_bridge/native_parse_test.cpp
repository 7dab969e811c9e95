// The native road of a parse: syntax errors as user errors at the user's
// positions, the outputs a parse writes, the listener's actions and the
// query's comments.
#include <gtest/gtest.h>

#include "datamodel/misc/location.hpp"
#include "parser/bridge/native_parse.hpp"
#include "parser/bridge/parse_records.hpp"
#include "parser/bridge/source_positions.hpp"
#include "shared/enums.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"

namespace velmora {
namespace {

// One SELECT_FEATURES action per SELECT statement, with its text; a select
// of BOOM is a user error.
class SelectRecorder : public ParseTreeListener {
public:
    // Only a reference to the state is kept, so the state must outlive the listener.
    explicit SelectRecorder(const ListenerContext& c) : state_(c.state) {}
    void enterEveryRule(const ParseNode&) override {}
    void exitEveryRule(const ParseNode&) override {}
    void visitTerminal(const ParseNode&) override {}
    // Works on exit, when the whole statement has been read. The number passed to add_action is
    // the count before this statement, so the second SELECT gets 1, which comes back as its
    // query_num.
    void exitRule(const ParseNode& node, std::string_view rule) override {
        if (rule != "Select") return;
        std::string text = *state_.get_text(node);
        // The node's text has no blanks between tokens, so "SELECT BOOM" arrives as SELECTBOOM.
        // The comparison is exact: SELECTBOOM2 is recorded like other statements.
        if (text == "SELECTBOOM") throw UserException("BOOM-SELECTED", "boom");
        state_.add_action(make_dict({{"action_type", enum_value(OlvexActionType::SELECT_FEATURES)},
                                     {"text", Value(text)}}),
                          statements_++);
    }

private:
    GlobalListenerState& state_;
    int64_t statements_ = 0;
};

// Writes the class name of every rule it enters.
class TraceWriter : public ParseTreeListener {
public:
    explicit TraceWriter(const ListenerContext& c) : sink_(c.sink) {}
    // Names are written on entry, so a parent comes before its children and the log starts with
    // "<MultiStatement><Select>".
    void enterEveryRule(const ParseNode& node) override { sink_.write_log("<" + std::string(node.class_name()) + ">"); }
    void exitEveryRule(const ParseNode&) override {}
    void visitTerminal(const ParseNode&) override {}

private:
    DebugSink& sink_;
};

// The listener factories and the request context live outside the test object, so each test sets
// them up and puts them back.
class NativeParseTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_context_state();
        // The name given here is the key under which outputs() looks for what a parse wrote.
        set_output_data_stack(Value("default"));
        // Each call makes a new recorder, whose statement count starts at 0 again.
        set_statement_listener_factory([](const ListenerContext& c) { return std::make_unique<SelectRecorder>(c); });
        set_debug_listener_factory([](const ListenerContext& c) { return std::make_unique<TraceWriter>(c); });
    }
    void TearDown() override {
        // Without this, later tests would still parse with the recorders of this fixture.
        set_statement_listener_factory(nullptr);
        set_debug_listener_factory(nullptr);
        reset_context_state();
    }
    // Falls back to an empty dict when nothing was written, so a test can check for no outputs
    // without a special case.
    static Value outputs() { return get_output_data().as_dict().get_or(Value("default"), Value::dict()); }
    // Keys come in the order of the dict, and the tests compare that order too.
    static std::vector<std::string> output_keys() {
        std::vector<std::string> keys;
        for (const auto& [k, v] : outputs().as_dict().items()) keys.push_back(k.as_str());
        return keys;
    }
};

TEST_F(NativeParseTest, ASyntaxErrorIsAUserErrorAtThePositionTheUserWrote) {
    // Cleaning drops the first line and quotes the feature name: the parser
    // sees the ")" at 2:16, the user wrote it at 3:14.
    const std::string query = "\nselect a\nwhere ns/yy + )";
    try {
        parse_actions(query, ParserOpts{});
        // Reached only if nothing was thrown; without it such a parse would pass the test.
        FAIL() << "a syntax error must stop the parse";
    } catch (const UserException& e) {
        EXPECT_EQ(e.code(), "SYNTAX-ERROR/SYNTAX_ERROR");
        // Only the two ends of the message are compared; the wording between them is left open.
        EXPECT_TRUE(e.message().starts_with("Syntax error at line 3:14 - ")) << e.message();
        EXPECT_TRUE(e.message().ends_with(" (offending symbol: ')')")) << e.message();
        ASSERT_EQ(e.location().items().size(), 1u);
        EXPECT_EQ(py_repr(e.location()), "[Location(line=3, column=14)]");
        std::vector<std::string> keys;
        for (const auto& [k, v] : e.extensions().as_dict().items()) keys.push_back(k.as_str());
        EXPECT_EQ(keys, (std::vector<std::string>{"expected_tokens", "rule_stack", "offending_symbol"}));
        EXPECT_EQ(e.extensions().as_dict().get_or(Value("offending_symbol")), Value(")"));
    }
    // The outputs keep the parser's own records, whatever the debug flag.
    EXPECT_EQ(output_keys(), (std::vector<std::string>{"cpp_errors", "cpp_warnings", "cpp_trace"}));
    // The record keeps the position in the cleaned text, unlike the exception. Its line is one
    // less for the dropped first line, and its column two more for the quotes around NS/YY: 14 + 2
    // = 16.
    const Value first = outputs().as_dict().get_or(Value("cpp_errors")).items().at(0);
    EXPECT_EQ(first.as_dict().get_or(Value("line")), Value(2));
    EXPECT_EQ(first.as_dict().get_or(Value("column")), Value(16));
    EXPECT_EQ(outputs().as_dict().get_or(Value("cpp_trace")), Value(""));
}

// Calls syntax_error directly with hand-made records, to see what it does with fields that are
// empty.
TEST_F(NativeParseTest, TheErrorBuiltFromARecordFollowsItsFields) {
    // At 0:0 with its last three texts empty, the record gives neither location nor extensions,
    // yet the message still names 0:0.
    ParseProblem exception{"PARSE_EXCEPTION", "Exception during parsing: ", 0, 0, -1, -1, "", "", ""};
    UserException e = syntax_error(exception);
    EXPECT_EQ(e.code(), "SYNTAX-ERROR/PARSE_EXCEPTION");
    EXPECT_EQ(e.message(), "Syntax error at line 0:0 - Exception during parsing: ");
    EXPECT_TRUE(e.location().is_none());
    EXPECT_TRUE(e.extensions().is_none());
    // Only the expected tokens are filled in, so they are the only extension, and the message has
    // no offending symbol at its end.
    ParseProblem no_symbol{"SYNTAX_ERROR", "M", 1, 0, -1, -1, "", "E", ""};
    e = syntax_error(no_symbol);
    EXPECT_EQ(e.message(), "Syntax error at line 1:0 - M");
    EXPECT_EQ(py_repr(e.extensions()), "{'expected_tokens': 'E'}");
}

TEST_F(NativeParseTest, ActionsCommentsAndNoOutputsOutsideDebugMode) {
    // Two statements and three comments. The OLVEX comment is a directive and is left out;
    // "sqlite" merely starts like a directive keyword, so that comment is kept.
    AntlrActions actions = parse_actions("select 1; -- note\n/* OLVEX */ select boom2 -- sqlite notes\n", ParserOpts{});
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions.at(1)->get(Value("text")), Value("SELECTBOOM2"));
    EXPECT_EQ(actions.at(1)->get(Value("query_num")), Value(1));
    // Comments are read from the cleaned, upper-cased text.
    EXPECT_EQ(py_repr(actions.comment_tokens),
              "[{'type': 'line', 'text': '-- NOTE', 'line': 1, 'column': 10}, "
              "{'type': 'line', 'text': '-- SQLITE NOTES', 'line': 2, 'column': 25}]");
    EXPECT_FALSE(actions.debug_logs.has_value());
    EXPECT_TRUE(output_keys().empty());
    // When directives are the only comments the result is none, not an empty list.
    EXPECT_TRUE(parse_actions("SELECT 1 /* non-strict */", ParserOpts{}).comment_tokens.is_none());
}

TEST_F(NativeParseTest, DebugModeWritesTheParseAndReturnsTheDebugTrace) {
    AntlrActions actions = parse_actions("SELECT 1 -- c", ParserOpts{true});
    // Compared with the failed parse above, the nodes and hidden tokens are added and cpp_errors
    // is absent.
    EXPECT_EQ(output_keys(), (std::vector<std::string>{"cpp_nodes", "cpp_warnings", "cpp_trace", "cpp_hidden_tokens"}));
    ASSERT_TRUE(actions.debug_logs.has_value());
    EXPECT_TRUE(actions.debug_logs->starts_with("<MultiStatement><Select>")) << *actions.debug_logs;
    const Value nodes = outputs().as_dict().get_or(Value("cpp_nodes"));
    EXPECT_EQ(nodes.items().at(0).as_dict().get_or(Value("class_name")), Value("MultiStatement"));
    // The times differ from run to run, so only the heading is looked for.
    EXPECT_NE(outputs().as_dict().get_or(Value("cpp_trace")).as_str().find("Timing breakdown"), std::string::npos);
}

TEST_F(NativeParseTest, AListenersUserErrorLeavesTheParse) {
    // The first statement is fine and the second throws in exitRule. The exception must reach the
    // caller as the same type, not turned into a syntax error or swallowed by the walk.
    EXPECT_THROW(parse_actions("SELECT 1; SELECT BOOM", ParserOpts{}), UserException);
}

// The keyword must come first and end at a word boundary, in upper or lower case. A colon ends it,
// as in "SQL:", but an underscore or a letter does not, as in SQL_SOURCE and OLVEXES.
TEST(CommentTokens, DirectivesAreWholeKeywordsAndEverythingElseIsKept) {
    struct Case {
        const char* text;
        bool directive;
    };
    const std::vector<Case> cases = {
        {"-- SQL", true},          {"--- sql query\n", true}, {"-- non-strict mode", true},
        {"-- Olvex", true},        {"/* OLVEX */", true},      {"/*non-strict*/", true},
        {"-- /* OLVEX */", true},  {"-- SQL: anything", true}, {"-- sqlite notes", false},
        {"-- SQL_SOURCE", false},  {"/* OLVEXES */", false},   {"-- NONSTRICT", false},
        {"-- SELECT ALL", false},  {"-- NOT SQL", false},      {"-- ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_directive_comment(c.text), c.directive) << c.text;
}

TEST(CommentTokens, LineAndBlockCommentsKeepTheirTextAndPlace) {
    // The first field is the kind: 2 comes out as a line comment, 3 as a block comment, and the
    // blank of kind 1 is skipped. The two numbers after the column are the first and last
    // character, both included: "-- a" with its two newlines takes 1 to 6.
    std::vector<HiddenTokenInfo> hidden{
        {1, " ", 1, 0, 0, 0, 1},
        {2, "-- a\n\n", 1, 1, 1, 6, 1},
        {2, "-- b\r\n", 2, 0, 7, 12, 1},
        {3, "/* x\ny */", 3, 4, 13, 21, 1},
        {3, "/* open", 4, 0, 22, 28, 1},
    };
    // Newlines at the end of a line comment are cut but a carriage return stays. The block comment
    // that never closes is left out.
    EXPECT_EQ(py_repr(extract_comment_tokens(hidden)),
              "[{'type': 'line', 'text': '-- a', 'line': 1, 'column': 1}, "
              "{'type': 'line', 'text': '-- b\\r', 'line': 2, 'column': 0}, "
              "{'type': 'block', 'text': '/* x\\ny */', 'line': 3, 'column': 4}]");
}

TEST(SourcePositions, CleanedPositionsGoBackToTheUsersText) {
    // The cleaned text has lost the first line and one pair of parentheses, and gained two quotes
    // and one letter, so the shift between the columns changes along the line.
    SourcePositions map("  \nselect ns/ab, ((x)) + straße", "SELECT \"NS/AB\", (X) + STRASSE");
    auto at = [&](int64_t line, int64_t column) {
        TextPosition p = map.original({line, column});
        return std::to_string(p.line) + ":" + std::to_string(p.column);
    };
    EXPECT_EQ(at(1, 0), "2:0");    // SELECT
    EXPECT_EQ(at(1, 8), "2:7");    // N, after the added quote
    EXPECT_EQ(at(1, 16), "2:14");  // the kept "(" of ((x)) is the first one
    // The user's second "(" at column 15 has no counterpart, so one step in the cleaned text is
    // two steps here, from 14 to 16.
    EXPECT_EQ(at(1, 17), "2:16");  // X
    EXPECT_EQ(at(1, 22), "2:22");  // S of STRASSE
    // The cleaned word has S at 26 and 27 and E at 28. In the user's text the sharp s takes column
    // 26 alone, which puts the e at 27. Columns count characters, not UTF-8 bytes.
    EXPECT_EQ(at(1, 28), "2:27");  // the second S of SS is the sharp s
    // The position just past the last character must map too, as an error can stand at the end of
    // the input.
    EXPECT_EQ(at(1, 29), "2:28");  // end of the text
}

}  // namespace
}  // namespace velmora
