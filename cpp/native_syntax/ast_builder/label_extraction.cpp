/*
 * Writes a rule context's labels into its node record. A label, looked up by name or passed in
 * directly, is recorded by kind: a token is matched to its leaf among the children, while other
 * kinds collect their own nodes.
 */
#include "native_syntax/ast_builder/label_extraction.hpp"

#include "antlr4-runtime.h"
#include "native_syntax/ast_builder/node_ids.hpp"

namespace velmora::native_syntax {

namespace {

// The first terminal child that holds this very token (not merely one of the
// same type or text).
antlr4::tree::ParseTree* child_holding(antlr4::ParserRuleContext* context, const antlr4::Token* token) {
    for (auto* child : context->children) {
        auto* terminal = dynamic_cast<antlr4::tree::TerminalNode*>(child);
        if (terminal != nullptr && terminal->getSymbol() == token) return child;
    }
    return nullptr;
}

// Fills all three maps under one key, so they stay in step; writing a name again replaces its
// entry.
void write(ASTNode& node, std::string_view name, bool is_vector, bool is_terminal, std::string value) {
    std::string key(name);
    node.attribute_is_vector[key] = is_vector;
    node.attribute_is_terminal[key] = is_terminal;
    node.attribute_values[key] = std::move(value);
}

}  // namespace

void record_label(const ContextMember& label, antlr4::ParserRuleContext* context, ASTNode& node) {
    if (label.kind == MemberKind::Token) {
        const antlr4::Token* token = label.token(context);
        if (token == nullptr) return;
        NodeList holder;
        // A set token with no leaf among the children still records the label, from an empty
        // holder.
        if (auto* child = child_holding(context, token)) holder.push_back(child);
        write(node, label.name, false, true, node_id_array(holder));
        return;
    }
    NodeList designated;
    label.collect(context, designated);
    if (designated.empty()) return;
    // The vector flag follows the label's kind, not the count: a list label with one node is still
    // a vector.
    write(node, label.name, label.kind == MemberKind::RuleList, false, node_id_array(designated));
}

void extractAttributeValue(antlr4::ParserRuleContext* context, std::string_view name, ASTNode& node) {
    const ContextClass* cls = find_context_class(*context);
    if (cls == nullptr) return;
    if (const ContextMember* label = find_member(cls->labels, name)) record_label(*label, context, node);
}

}  // namespace velmora::native_syntax
