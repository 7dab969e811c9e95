#include "native_syntax/ast_builder/node_flattening.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "antlr4-runtime.h"
#include "native_syntax/ast_builder/accessor_extraction.hpp"
#include "native_syntax/ast_builder/context_classes.hpp"
#include "native_syntax/ast_builder/label_extraction.hpp"
#include "native_syntax/ast_builder/node_ids.hpp"

namespace velmora::native_syntax {

namespace {

constexpr std::string_view kContextSuffix = "Context";

int32_t narrow(size_t value) { return static_cast<int32_t>(value); }

// A class outside the generated parser's: named from its demangled type name.
std::string demangled_class_name(const antlr4::tree::ParseTree& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    if (status != 0 || demangled == nullptr) return mangled;
    std::string name = demangled.get();
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    if (name.size() > kContextSuffix.size() && name.ends_with(kContextSuffix)) {
        name.resize(name.size() - kContextSuffix.size());
    }
    return name;
}

// The texts of the node's leaves, concatenated: what the runtime gives as the
// text of a rule node, built without a stream per level.
void append_text(antlr4::tree::ParseTree* node, std::string& out) {
    if (dynamic_cast<antlr4::ParserRuleContext*>(node) == nullptr) {
        out += node->getText();
        return;
    }
    for (auto* child : node->children) {
        if (child != nullptr) append_text(child, out);
    }
}

// The exact source of the rule, hidden tokens between its tokens included.
// A rule that consumed no input has its stop token before its start token;
// its slice is empty rather than whatever the character stream makes of a
// reversed interval.
std::string source_slice(const antlr4::Token* start, const antlr4::Token* stop) {
    auto* source = start->getTokenSource();
    antlr4::CharStream* chars = source != nullptr ? source->getInputStream() : nullptr;
    if (chars == nullptr) return "";
    auto first = static_cast<ssize_t>(start->getStartIndex());
    auto last = static_cast<ssize_t>(stop->getStopIndex());
    if (first < 0 || last < first) return "";
    return chars->getText(antlr4::misc::Interval(first, last));
}

// A leaf's positions: its token's line and column, and as its end the column
// plus the byte length of its text.
void set_leaf_positions(const antlr4::Token& token, ASTNode& record) {
    record.start_line = record.stop_line = narrow(token.getLine());
    record.start_column = narrow(token.getCharPositionInLine());
    record.stop_column = record.start_column + narrow(token.getText().size());
    record.rule_index = narrow(token.getType());
}

void fill_rule_node(antlr4::ParserRuleContext* context, const ContextClass* cls, ASTNode& record) {
    append_text(context, record.value);
    if (context->start != nullptr) {
        record.start_line = narrow(context->start->getLine());
        record.start_column = narrow(context->start->getCharPositionInLine());
    }
    if (context->stop != nullptr) {
        record.stop_line = narrow(context->stop->getLine());
        record.stop_column = narrow(context->stop->getCharPositionInLine());
    }
    record.rule_index = narrow(context->getRuleIndex());
    record.child_count = narrow(context->children.size());
    if (context->start != nullptr && context->stop != nullptr) {
        record.input_stream = source_slice(context->start, context->stop);
    }
    if (context->parent != nullptr) record.parent = nodeIdText(context->parent);
    for (auto* child : context->children) {
        if (child != nullptr) record.children_order.push_back(nodeIdText(child));
    }
    if (cls == nullptr) return;
    for (const ContextMember& label : cls->labels) record_label(label, context, record);
    for (const ContextMember& accessor : cls->accessors) record_accessor(accessor, context, record);
}

}  // namespace

std::string node_class_name(const antlr4::tree::ParseTree& node) {
    if (dynamic_cast<const antlr4::tree::ErrorNode*>(&node) != nullptr) return "Error";
    if (dynamic_cast<const antlr4::ParserRuleContext*>(&node) == nullptr) return "Terminal";
    if (const ContextClass* cls = find_context_class(node)) return std::string(cls->key);
    return demangled_class_name(node);
}

void buildNode(std::vector<std::string>& path_stack, std::vector<ASTNode>& nodes, antlr4::tree::ParseTree* node) {
    ASTNode record;
    record.hash = nodeIdText(node);
    record.class_name = node_class_name(*node);
    path_stack.push_back(record.hash);
    record.path = path_stack;

    const bool is_error = dynamic_cast<antlr4::tree::ErrorNode*>(node) != nullptr;
    if (is_error) {
        auto* leaf = dynamic_cast<antlr4::tree::TerminalNode*>(node);
        if (const antlr4::Token* token = leaf->getSymbol()) {
            record.value = token->getText();
            set_leaf_positions(*token, record);
        } else {
            record.value = node->getText();
        }
    } else if (auto* context = dynamic_cast<antlr4::ParserRuleContext*>(node)) {
        fill_rule_node(context, find_context_class(*node), record);
    } else {
        record.value = node->getText();
        auto* leaf = dynamic_cast<antlr4::tree::TerminalNode*>(node);
        if (const antlr4::Token* token = leaf != nullptr ? leaf->getSymbol() : nullptr) {
            set_leaf_positions(*token, record);
        }
    }
    nodes.push_back(std::move(record));

    // An error leaf stands for skipped input; whatever hangs below it is not
    // part of the tree that the records describe.
    if (!is_error) {
        for (auto* child : node->children) {
            if (child != nullptr) buildNode(path_stack, nodes, child);
        }
    }
    path_stack.pop_back();
}

}  // namespace velmora::native_syntax
