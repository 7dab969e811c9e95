// The context classes of the generated parser as node records see them: for
// each class its key (the class name without "Context"), its element labels
// and its accessors, with a reader for each. The table is generated at build
// time from the parser's header (tools/generate_context_tables.py).
#pragma once

#include <span>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace antlr4 {
class ParserRuleContext;
class Token;
namespace tree {
class ParseTree;
}
}  // namespace antlr4

namespace velmora::native_syntax {

// A rule member designates one child context (a rule label, or an accessor
// returning one context), a rule-list member every child context of a list
// label or list accessor, a token member one token.
enum class MemberKind { Rule, RuleList, Token };

using NodeList = std::vector<antlr4::tree::ParseTree*>;

// One element label or accessor of a context class.
struct ContextMember {
    std::string_view name;
    MemberKind kind;
    // Appends the nodes that the member designates on a context of its class:
    // the labelled child contexts, or what the accessor returns. Unset for
    // token labels, which hold a token rather than a node.
    void (*collect)(antlr4::ParserRuleContext*, NodeList&);
    // The token that a token label holds, or null. Set for token labels only.
    antlr4::Token* (*token)(antlr4::ParserRuleContext*);
    // What an accessor selects among the context's children: the rule index
    // of the contexts that a rule accessor returns, or the token type of the
    // leaves that a token accessor returns. Unused for labels.
    size_t target = 0;
};

struct ContextClass {
    const std::type_info* type;
    std::string_view key;
    std::span<const ContextMember> labels;     // declaration order
    std::span<const ContextMember> accessors;  // declaration order, list accessors of tokens left out
};

// Every context class of the parser, the bases of labelled alternatives included.
std::span<const ContextClass> context_classes();

// The class entry of a node's dynamic type, or null for a node that is not a
// context of the parser (a terminal, an error leaf).
const ContextClass* find_context_class(const antlr4::tree::ParseTree& node);

// The member of that name, compared byte for byte, or null.
const ContextMember* find_member(std::span<const ContextMember> members, std::string_view name);

}  // namespace velmora::native_syntax
