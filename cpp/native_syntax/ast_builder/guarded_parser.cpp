#include "native_syntax/ast_builder/guarded_parser.hpp"


namespace velmora::native_syntax {

namespace {

std::string nesting_message(const antlr4::Token* token, size_t limit, const char* what) {
    return "input nests too deeply at '" + (token != nullptr ? token->getText() : std::string("<unknown>")) +
           "': more than " + std::to_string(limit) + " " + what;
}

}  // namespace

NestingTooDeep::NestingTooDeep(const antlr4::Token* token, size_t limit, const char* what)
    : std::runtime_error(nesting_message(token, limit, what)) {
    if (token == nullptr) return;
    token_text = token->getText();
    line = token->getLine();
    column = token->getCharPositionInLine();
    start_index = static_cast<ptrdiff_t>(token->getStartIndex());
    stop_index = static_cast<ptrdiff_t>(token->getStopIndex());
}

GuardedParser::GuardedParser(antlr4::TokenStream* input, size_t max_rule_depth)
    : OlvexParser(input), max_rule_depth_(max_rule_depth) {
    addParseListener(&silent_);
}

void GuardedParser::use_fast_prediction(DecisionCache& cache, const ParenthesisMap& parentheses) {
    auto* fast = new FastPrediction(this, cache, parentheses);
    delete _interpreter;  // the generated destructor deletes whatever is set
    _interpreter = fast;
}

void GuardedParser::use_full_prediction(DecisionCache& cache) {
    auto* full = new FullPrediction(this, cache);
    delete _interpreter;
    _interpreter = full;
}

void GuardedParser::add_rule_listener(antlr4::tree::ParseTreeListener* listener) {
    addParseListener(listener);
    forward_events_ = true;
}

void GuardedParser::check_depth() {
    if (depth_ >= max_rule_depth_) throw NestingTooDeep(getCurrentToken(), max_rule_depth_);
}

// Counted after the base call: a rule whose entry fails is never exited.
void GuardedParser::enterRule(antlr4::ParserRuleContext* context, size_t state, size_t rule_index) {
    check_depth();
    OlvexParser::enterRule(context, state, rule_index);
    ++depth_;
}

void GuardedParser::enterRecursionRule(antlr4::ParserRuleContext* context, size_t state, size_t rule_index,
                                       int precedence) {
    check_depth();
    if (rule_index >= left_recursive_.size()) left_recursive_.resize(rule_index + 1);
    left_recursive_[rule_index] = true;
    OlvexParser::enterRecursionRule(context, state, rule_index, precedence);
    ++depth_;
}

// A left-recursive rule's function ends here, whatever exit events its
// contexts raised on the way.
void GuardedParser::unrollRecursionContexts(antlr4::ParserRuleContext* parent) {
    // The runtime's unrolling, step for step.
    _precedenceStack.pop_back();
    _ctx->stop = _input->LT(-1);
    antlr4::ParserRuleContext* const closed = _ctx;
    if (!_parseListeners.empty()) {
        while (_ctx != parent) {
            triggerExitRuleEvent();
            _ctx = static_cast<antlr4::ParserRuleContext*>(_ctx->parent);
        }
    } else {
        _ctx = parent;
    }
    closed->parent = parent;
    if (_buildParseTrees && parent != nullptr) parent->addChild(closed);
    --depth_;
}

// The runtime's entry of an outer alternative, step for step: a context that
// replaces the current one takes its place among the parent's children.
void GuardedParser::enterOuterAlt(antlr4::ParserRuleContext* context, size_t alternative) {
    context->setAltNumber(alternative);
    if (_buildParseTrees && _ctx != context && _ctx->parent != nullptr) {
        auto* parent = static_cast<antlr4::ParserRuleContext*>(_ctx->parent);
        parent->removeLastChild();
        parent->addChild(context);
    }
    _ctx = context;
}

void GuardedParser::triggerEnterRuleEvent() {
    if (forward_events_) OlvexParser::triggerEnterRuleEvent();
}

// Raised when a rule function ends, and also for each context of a
// left-recursive rule that is closed while its function goes on.
void GuardedParser::triggerExitRuleEvent() {
    const size_t rule_index = _ctx->getRuleIndex();
    if (rule_index >= left_recursive_.size() || !left_recursive_[rule_index]) --depth_;
    // After matching the end of input the runtime takes the end-of-input
    // token as the rule's stop token, so the rule's span would take in the
    // blanks and comments after its last token. Its stop token is that last
    // token instead, as the interpreter-side runtime has it.
    if (_matchedEOF && _ctx->stop != nullptr && _ctx->stop->getType() == antlr4::Token::EOF) {
        _ctx->stop = _input->LT(-1);
    }
    if (forward_events_) OlvexParser::triggerExitRuleEvent();
}

}  // namespace velmora::native_syntax
