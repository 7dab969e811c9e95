// Element labels of a rule context, written into its node record: which child
// node or nodes each label designates (attribute_values), whether it is a list
// (attribute_is_vector) and whether it holds a token (attribute_is_terminal).
#pragma once

#include <string_view>

#include "native_syntax/ast_builder/context_classes.hpp"
#include "native_syntax/ast_builder/parse_records.hpp"

namespace velmora::native_syntax {

// Records the label `name` of the context's class. A class or name that is
// not in the label table, an unset label and an empty list write nothing.
void extractAttributeValue(antlr4::ParserRuleContext* context, std::string_view name, ASTNode& node);

// The same for a label already found in the context's class entry.
void record_label(const ContextMember& label, antlr4::ParserRuleContext* context, ASTNode& node);

}  // namespace velmora::native_syntax
