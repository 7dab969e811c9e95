// The debug trace of a parse: one XML-like element per rule node and per
// token, written to the parse's debug sink before the statement listener
// walks the same tree (debug mode only). It records nothing else.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parser/listener_seam.hpp"

namespace velmora {

class DebugListener : public ParseTreeListener {
public:
    DebugListener(DebugSink& sink, std::shared_ptr<const ParseScopes> scopes);
    void hold(std::shared_ptr<DebugSink> sink) { sink_owner_ = std::move(sink); }

    void enterEveryRule(const ParseNode& ctx) override;
    void exitEveryRule(const ParseNode& ctx) override;
    void visitTerminal(const ParseNode& node) override;
    void visitErrorNode(const ParseNode& node);

    void write_log(const std::string& log) { sink_.write_log(log); }
    DebugSink& antlr_debugger() const { return sink_; }
    const std::shared_ptr<const ParseScopes>& parser_rule_contexts() const { return scopes_; }

    // The ids of the rule nodes entered and not yet left, outermost first.
    std::vector<std::string> global_path;
    // One summary per rule node entered ("len", "hash", "class_name", "path",
    // "local_path", "value", "parent").
    Value global_nodes = Value::list();

private:
    DebugSink& sink_;
    std::shared_ptr<const ParseScopes> scopes_;
    std::shared_ptr<DebugSink> sink_owner_;
};

// The number a terminal's trace element is named by: the same for the same
// text within one process.
int64_t terminal_text_hash(std::string_view text);

}  // namespace velmora
