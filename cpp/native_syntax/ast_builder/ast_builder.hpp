// The native parser's entry object: parses Olvex text from a start rule and
// returns everything the parse produced as data.
#pragma once

#include <string>
#include <string_view>

#include "native_syntax/ast_builder/node_table.hpp"
#include "native_syntax/ast_builder/parse_records.hpp"

namespace velmora::native_syntax {

class ParseTreeData;

// Follows a long text's parse from the thread that asked for it, statement
// by statement, so that it can read the tree while the parse goes on.
class ParseObserver {
public:
    virtual ~ParseObserver() = default;
    // On the parse thread, each time a statement of "multiStatement" has been
    // flattened: `partial` holds the nodes so far, in their final entries and
    // final form except for the root, whose tokens and end come last. Valid
    // during the call only.
    virtual void flattened(const ParseTreeData& partial) = 0;
    // On the parse thread, once, when the parse is over: `complete` is false
    // when the result's nodes are not those given to `flattened` (a text
    // parsed again after a syntax error, or refused).
    virtual void finished(bool complete) = 0;
    // On the calling thread while the parse runs; returns once `finished`
    // has been called.
    virtual void meanwhile() = 0;
};

class ASTBuilder {
public:
    // The outcome of one parse. It owns its data; nothing in it refers to the
    // tree, which is gone once `parse` returns.
    struct ParseResult {
        NodeTable nodes;  // pre-order, the root first
        RecordList<ParseError> warnings;
        RecordList<ParseError> errors;
        RecordList<HiddenToken> hidden_tokens;  // input order
        std::string trace_output;
    };

    // Parses `input` from the start rule "multiStatement", "singleStatement"
    // or "expression". Faulty text and an unknown rule are reported in the
    // result, never raised; so is text that nests rules deeper than
    // GuardedParser::kMaxRuleDepth, as a syntax error without a tree.
    // Without error recovery the first syntax error ends the parse. With
    // `trace`, the result's trace_output holds the parser trace and a timing
    // breakdown. The parse runs on a thread of its own, so any thread may
    // call it, and several may at once.
    ParseResult parse(std::string_view input, std::string_view rule = "singleStatement", bool trace = false,
                      bool error_recovery = true);
    // The same, reporting to `observer` when the text is long enough to be
    // parsed on a thread of its own (a short one is parsed on the calling
    // thread, and the observer hears nothing).
    ParseResult parse(std::string_view input, std::string_view rule, bool trace, bool error_recovery,
                      ParseObserver* observer);
};

using ParseResult = ASTBuilder::ParseResult;

}  // namespace velmora::native_syntax
