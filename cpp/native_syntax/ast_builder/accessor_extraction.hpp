// Accessors of a rule context, written into its node record: the kind of each
// accessor (method_is_vector, method_is_terminal) and, when it returns
// anything, the ids of the returned child nodes (method_values).
#pragma once

#include <string_view>

#include "native_syntax/ast_builder/context_classes.hpp"
#include "native_syntax/ast_builder/parse_records.hpp"

namespace velmora::native_syntax {

// Evaluates the accessor `name` of the context's class. A class or name that
// is not in the accessor table writes nothing; an accessor that returns
// nothing writes its two flags only.
void extractMethodValue(antlr4::ParserRuleContext* context, std::string_view name, ASTNode& node);

// The same for an accessor already found in the context's class entry.
void record_accessor(const ContextMember& accessor, antlr4::ParserRuleContext* context, ASTNode& node);

}  // namespace velmora::native_syntax
