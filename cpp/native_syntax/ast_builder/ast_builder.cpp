#include "native_syntax/ast_builder/ast_builder.hpp"

#include <chrono>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "OlvexLexer.h"
#include "OlvexParser.h"
#include "native_syntax/ast_builder/error_listener.hpp"
#include "native_syntax/ast_builder/node_flattening.hpp"
#include "native_syntax/ast_builder/trace_listener.hpp"

namespace velmora::native_syntax {

namespace {

using Clock = std::chrono::steady_clock;

antlr4::ParserRuleContext* run_start_rule(OlvexParser& parser, std::string_view rule) {
    if (rule == "multiStatement") return parser.multiStatement();
    if (rule == "singleStatement") return parser.singleStatement();
    if (rule == "expression") return parser.expression();
    throw std::runtime_error("Unknown parsing rule: " + std::string(rule));
}

std::vector<HiddenToken> hidden_tokens_of(antlr4::CommonTokenStream& tokens) {
    // The parse may have stopped early or never started: the whole input is
    // listed all the same.
    tokens.fill();
    std::vector<HiddenToken> hidden;
    for (antlr4::Token* token : tokens.getTokens()) {
        if (token->getChannel() == antlr4::Token::DEFAULT_CHANNEL) continue;
        HiddenToken record;
        record.type = static_cast<int32_t>(token->getType());
        record.text = token->getText();
        record.line = static_cast<int32_t>(token->getLine());
        record.column = static_cast<int32_t>(token->getCharPositionInLine());
        record.start_index = static_cast<int32_t>(token->getStartIndex());
        record.stop_index = static_cast<int32_t>(token->getStopIndex());
        record.channel = static_cast<int32_t>(token->getChannel());
        hidden.push_back(std::move(record));
    }
    return hidden;
}

std::string timing_breakdown(const Clock::time_point (&t)[14]) {
    auto micros = [&](int from, int to) {
        return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(t[to] - t[from]).count());
    };
    return "Timing breakdown (microseconds):\n"
           "Initialization: " + micros(1, 2) + "\n"
           "Lexer setup and tokenization: " + micros(3, 4) + "\n"
           "Parser setup: " + micros(5, 6) + "\n"
           "Parsing: " + micros(7, 8) + "\n"
           "AST Processing: " + micros(9, 10) + "\n"
           "Hidden tokens extraction: " + micros(11, 12) + "\n"
           "Total time: " + micros(0, 13) + "\n";
}

}  // namespace

ASTBuilder::ParseResult ASTBuilder::parse(std::string_view input, std::string_view rule, bool trace,
                                          bool error_recovery) {
    ParseResult result;
    Clock::time_point t[14];
    for (int i = 0; i < 4; ++i) t[i] = Clock::now();

    antlr4::ANTLRInputStream chars{std::string(input)};
    OlvexLexer lexer(&chars);
    antlr4::CommonTokenStream tokens(&lexer);
    t[4] = Clock::now();
    t[5] = Clock::now();

    OlvexParser parser(&tokens);
    std::ostringstream trace_text;
    TraceListener tracer(parser, trace_text);
    if (trace) parser.addParseListener(&tracer);
    CustomOlvexErrorListener listener;
    parser.removeErrorListeners();
    parser.addErrorListener(&listener);
    if (!error_recovery) parser.setErrorHandler(std::make_shared<antlr4::BailErrorStrategy>());
    t[6] = Clock::now();
    t[7] = Clock::now();

    // The exception that ends a parse is listed before the syntax errors.
    std::vector<ParseError> errors;
    antlr4::ParserRuleContext* root = nullptr;
    try {
        root = run_start_rule(parser, rule);
    } catch (const std::exception& e) {
        ParseError record;
        record.code = "PARSE_EXCEPTION";
        record.message = std::string("Exception during parsing: ") + e.what();
        errors.push_back(std::move(record));
    }
    if (trace) {
        parser.removeParseListener(&tracer);
        result.trace_output = trace_text.str();
    }
    t[8] = Clock::now();
    t[9] = Clock::now();

    std::vector<ASTNode> nodes;
    if (root != nullptr) {
        std::vector<std::string> path_stack;
        buildNode(path_stack, nodes, root);
    }
    t[10] = Clock::now();
    t[11] = Clock::now();

    result.hidden_tokens = RecordList<HiddenToken>(hidden_tokens_of(tokens));
    t[12] = Clock::now();
    t[13] = Clock::now();

    errors.insert(errors.end(), std::make_move_iterator(listener.errors.begin()),
                  std::make_move_iterator(listener.errors.end()));
    if (trace) result.trace_output += timing_breakdown(t);

    result.nodes = RecordList<ASTNode>(std::move(nodes));
    result.warnings = RecordList<ParseError>(std::move(listener.warnings));
    result.errors = RecordList<ParseError>(std::move(errors));
    return result;
}

}  // namespace velmora::native_syntax
