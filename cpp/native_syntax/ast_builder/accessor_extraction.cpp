/*
 * Finds an accessor by name in the entry of the context's class, runs it, and files the outcome in
 * the node's maps under that name.
 */
#include "native_syntax/ast_builder/accessor_extraction.hpp"

#include "antlr4-runtime.h"
#include "native_syntax/ast_builder/node_ids.hpp"

namespace velmora::native_syntax {

void record_accessor(const ContextMember& accessor, antlr4::ParserRuleContext* context, ASTNode& node) {
    std::string key(accessor.name);
    // The flags describe the accessor, so they are written whatever it returns.
    node.method_is_vector[key] = accessor.kind == MemberKind::RuleList;
    // The kinds exclude each other, so at most one flag is true; any other kind leaves both false.
    node.method_is_terminal[key] = accessor.kind == MemberKind::Token;
    NodeList returned;
    accessor.collect(context, returned);
    // No children means no key rather than an empty array; an entry already there would stay.
    if (!returned.empty()) node.method_values[key] = node_id_array(returned);
}

void extractMethodValue(antlr4::ParserRuleContext* context, std::string_view name, ASTNode& node) {
    const ContextClass* cls = find_context_class(*context);
    if (cls == nullptr) return;
    if (const ContextMember* accessor = find_member(cls->accessors, name)) record_accessor(*accessor, context, node);
}

}  // namespace velmora::native_syntax
