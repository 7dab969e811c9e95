// Arithmetic, bitwise and bracketed expressions: each operator node becomes
// a call of its library function; brackets and the at-literal form stay
// nodes of their own so that the text's shape survives.
#include <array>

#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

// The operand reaches the record twice: its key is the only parameter, its node the only entry of
// param_contexts. The caller picks the node and the form, so brackets, the at-literal form and
// BIT_NOT share this one path.
void register_unary(CustomOlvexListener& l, const ParseNode& ctx, const char* function, const ParseNode& operand,
                    StylisticFormEnum form) {
    l.register_feature(ctx, {.function = function,
                             .params = Value::list({Value(l.key(operand))}),
                             .stylistic_form = form,
                             .param_contexts = {operand}});
}

// Operand order carries meaning: 1 << 3 becomes BIT_SHIFT_LEFT with the keys of 1 and 3 in that
// order, and swapping them would shift the other number.
void register_binary(CustomOlvexListener& l, const ParseNode& ctx, std::string function) {
    ParseNode left = ctx.get("left");
    ParseNode right = ctx.get("right");
    Value params = Value::list({Value(l.key(left)), Value(l.key(right))});
    l.register_feature(ctx, {.function = std::move(function),
                             .params = params,
                             .stylistic_form = StylisticFormEnum::OPERATOR,
                             .param_contexts = {left, right}});
}

void exit_parenthesized(CustomOlvexListener& l, const ParseNode& ctx) {
    register_unary(l, ctx, "PARENTHESIZED", ctx.get("expression"), StylisticFormEnum::SPECIAL);
}

void exit_at_literal(CustomOlvexListener& l, const ParseNode& ctx) {
    register_unary(l, ctx, "AT_LITERAL", ctx.get("expression"), StylisticFormEnum::SPECIAL);
}

// Does not go through register_binary, because the operator may bring a digits value that has to
// become a further parameter.
void exit_arithmetic_binary(CustomOlvexListener& l, const ParseNode& ctx) {
    auto [function, digits] = l.get_corresponding_function_new(ctx);
    ParseNode left = ctx.get("left");
    ParseNode right = ctx.get("right");
    Value params = Value::list({Value(l.key(left)), Value(l.key(right))});
    // Tests whether digits were given, not their value, so a 0 is still added. They follow the two
    // operands as a third parameter and have no entry in param_contexts, which keeps to the
    // operand nodes.
    if (digits) params.items().push_back(Value(l.log_integer(*digits)));
    l.register_feature(ctx, {.function = function,
                             .params = params,
                             .stylistic_form = StylisticFormEnum::OPERATOR,
                             .param_contexts = {left, right}});
}

// Signs are written into numbers by the grammar; a sign before any other
// expression has no library function.
void exit_arithmetic_unary(CustomOlvexListener&, const ParseNode& ctx) {
    raise_user_exception(ctx, "UNARY-OPERATOR-NOT-SUPPORTED", "Unary operator not supported for \"" + ctx.text() + "\" ");
}

// One node class covers three operators, so the token present in the node decides the function: a
// | b has PIPE() and becomes BIT_OR.
void exit_bitwise_binary(CustomOlvexListener& l, const ParseNode& ctx) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 3> kOperators{{
        {"AMPERSAND()", "BIT_AND"},
        {"PIPE()", "BIT_OR"},
        {"DOUBLE_LT()", "BIT_SHIFT_LEFT"},
    }};
    for (const auto& [accessor, function] : kOperators) {
        // Returning here ends the handler at the first match; the error below is reached only when
        // none of the three tokens is present.
        if (has_nodes(ctx, accessor)) return register_binary(l, ctx, function);
    }
    raise_user_exception(ctx, "UNKNOWN-BITWISE-OPERATOR", "Unknown bitwise operator in: " + ctx.text());
}

// The right shift has a node class of its own, so the function is known without looking at tokens.
void exit_bitwise_shift_right(CustomOlvexListener& l, const ParseNode& ctx) { register_binary(l, ctx, "BIT_SHIFT_RIGHT"); }

// The operand is read from "valueExpression", not from "expression" as in the bracketed forms.
void exit_bitwise_not(CustomOlvexListener& l, const ParseNode& ctx) {
    register_unary(l, ctx, "BIT_NOT", ctx.get("valueExpression"), StylisticFormEnum::OPERATOR);
}

// The grammar reads these forms, but no library function computes them: left
// without a record, the feature holding one would be lost without a word.
void exit_at_time_zone(CustomOlvexListener&, const ParseNode& ctx) {
    raise_user_exception(ctx, "AT-TIME-ZONE-NOT-SUPPORTED", "AT TIME ZONE is not supported: \"" + ctx.text() + "\"");
}

void exit_subquery_expression(CustomOlvexListener&, const ParseNode& ctx) {
    raise_user_exception(ctx, "SUBQUERY-EXPRESSION-NOT-SUPPORTED",
                         "A query in parentheses cannot stand as a value: \"" + ctx.text() + "\"");
}

}  // namespace

// The strings are the node classes the handlers are found by. All are exits, which a tree walk
// runs after those of the children, so operands are handled before the operator that names their
// keys. The handlers that only raise must be listed too, or their forms would pass unnoticed.
void add_operator_handlers(ListenerHandlerTable& table) {
    table.add_exit("ParenthesizedExpression", &exit_parenthesized);
    table.add_exit("AtLiteralExpression", &exit_at_literal);
    table.add_exit("ArithmeticBinary", &exit_arithmetic_binary);
    table.add_exit("ArithmeticUnary", &exit_arithmetic_unary);
    table.add_exit("BitwiseBinary", &exit_bitwise_binary);
    table.add_exit("BitwiseShiftRight", &exit_bitwise_shift_right);
    table.add_exit("BitwiseNot", &exit_bitwise_not);
    table.add_exit("AtTimeZone", &exit_at_time_zone);
    table.add_exit("SubqueryExpression", &exit_subquery_expression);
}

}  // namespace velmora
