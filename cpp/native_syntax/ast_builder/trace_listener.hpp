// The parser trace of a traced parse: one line per rule entered and left and
// per token consumed, written into the parse's own text rather than to the
// process's standard output, which other code of the process shares.
#pragma once

#include <ostream>

#include "antlr4-runtime.h"

namespace velmora::native_syntax {

class TraceListener : public antlr4::tree::ParseTreeListener {
public:
    TraceListener(antlr4::Parser& parser, std::ostream& out) : parser_(parser), out_(out) {}

    void enterEveryRule(antlr4::ParserRuleContext* context) override;
    void exitEveryRule(antlr4::ParserRuleContext* context) override;
    void visitTerminal(antlr4::tree::TerminalNode* node) override;
    void visitErrorNode(antlr4::tree::ErrorNode* node) override;

private:
    const std::string& rule_name(size_t rule_index) const;

    antlr4::Parser& parser_;
    std::ostream& out_;
};

}  // namespace velmora::native_syntax
