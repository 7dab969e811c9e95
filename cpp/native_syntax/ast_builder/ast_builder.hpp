// The native parser's entry object: parses Olvex text from a start rule and
// returns everything the parse produced as data.
#pragma once

#include <string>
#include <string_view>

#include "native_syntax/ast_builder/node_table.hpp"
#include "native_syntax/ast_builder/parse_records.hpp"

namespace velmora::native_syntax {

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
};

using ParseResult = ASTBuilder::ParseResult;

}  // namespace velmora::native_syntax
