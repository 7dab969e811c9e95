/*
 * Writes one text line per parser event, turning rule indexes into names from the parser's own
 * list and reading the lookahead token from its stream at that moment.
 */
#include "native_syntax/ast_builder/trace_listener.hpp"

namespace velmora::native_syntax {

// The result refers to the parser's list or to a static string, so no name is copied per line.
const std::string& TraceListener::rule_name(size_t rule_index) const {
    static const std::string unknown = "<unknown>";
    const std::vector<std::string>& names = parser_.getRuleNames();
    return rule_index < names.size() ? names[rule_index] : unknown;
}

void TraceListener::enterEveryRule(antlr4::ParserRuleContext* context) {
    out_ << "enter   " << rule_name(context->getRuleIndex()) << ", LT(1)=" << parser_.getTokenStream()->LT(1)->getText()
         << '\n';
}

void TraceListener::exitEveryRule(antlr4::ParserRuleContext* context) {
    out_ << "exit    " << rule_name(context->getRuleIndex()) << ", LT(1)=" << parser_.getTokenStream()->LT(1)->getText()
         << '\n';
}

void TraceListener::visitTerminal(antlr4::tree::TerminalNode* node) {
    const antlr4::ParserRuleContext* context = parser_.getContext();
    // SIZE_MAX lies past the end of the name list, so without a context the rule prints as
    // <unknown>.
    out_ << "consume " << node->getSymbol()->toString() << " rule "
         << (context != nullptr ? rule_name(context->getRuleIndex()) : rule_name(SIZE_MAX)) << '\n';
}

void TraceListener::visitErrorNode(antlr4::tree::ErrorNode*) {}

}  // namespace velmora::native_syntax
