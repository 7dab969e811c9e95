// Infix, prefix and postfix operators, the range and list tests and the
// casts. Each product arranges its operands around the operator and states
// their contexts; the renderer adds the parentheses.
#include "translator/format/helpers_frames.hpp"

namespace velmora::format {

using namespace frames;

namespace {

// Wraps a context so that it can sit in a product's config. The lambdas below build their own
// ExprContext from the same prec and side, so a change to one has to be repeated in the other if
// the config is to describe what is rendered.
Value ctx_value(Prec prec, Side side) { return context_value({prec, side}); }

// left, a Line, the operator and a space, right. (Operands are rendered in
// statements of their own throughout: the order of the callbacks is the
// order in which the form reads its parameters.)
Doc infix(const FormatCall& call, const std::string& left, const std::string& op, const std::string& right,
          Prec prec) {
    // The sides matter when an operand has the operator's own precedence: needs_parens then asks
    // for parentheses on the right only. With subtraction, a - (b - c) keeps its parentheses,
    // while (a - b) - c comes out as a - b - c.
    Doc l = call.arg(left, ExprContext{prec, Side::LEFT});
    Doc r = call.arg(right, ExprContext{prec, Side::RIGHT});
    // The one break point of this layout stands before the operator, so a wrapped expression
    // starts its next line with the operator, and the fixed space keeps the operator and its right
    // operand together.
    return group(cat(l, line(), text(op + " "), r));
}

}  // namespace

FormattingFunctionPtr binary_op(const std::string& symbol, bool has_digits, Prec prec) {
    Value config = make_dict({{"symbol", Value(symbol)},
                              {"has_digits", Value(has_digits)},
                              {"left_ctx", ctx_value(prec, Side::LEFT)},
                              {"right_ctx", ctx_value(prec, Side::RIGHT)}});
    return product(
        "_binary_op_fmt", config,
        [symbol, has_digits, prec](const FormatCall& call, const Dict& details) {
            // A call's details may carry the spelling the operator had, which then replaces the
            // configured symbol: "<>" recorded on a product made for "!=" prints as "<>". A detail
            // that is missing or not text leaves the configured symbol.
            const Value* original = details.get(Value("original_operator"));
            const std::string shown = original && original->is_text() ? original->as_str() : symbol;
            if (has_digits) {
                Value digits = call.p("digits");
                // Digits are attached to the operator with a dot, so the symbol "=" with digits 2
                // gives "a =.2 b". When the call has none, control drops out of this block to the
                // ordinary infix layout.
                if (call.ne(digits)) {
                    Doc l = call.arg("expr1", ExprContext{prec, Side::LEFT});
                    // Rendered between the two operands to keep the callbacks in printed order.
                    // The root context means the digits never ask for parentheses, since they are
                    // part of the operator and not an operand.
                    Doc places = call.recurse(digits, CTX_ROOT);
                    Doc r = call.arg("expr2", ExprContext{prec, Side::RIGHT});
                    return group(cat(l, line(), text(shown + "."), places, text(" "), r));
                }
            }
            return infix(call, "expr1", shown, "expr2", prec);
        },
        /*takes_details=*/true);
}

namespace {

// A product of an infix family over two named parameters: `word_key` is
// "symbol" or "keyword", as the family names its operator.
FormattingFunctionPtr named_infix(const char* body, const char* word_key, const std::string& word,
                                  const std::string& left, const std::string& right, Prec prec) {
    // The body name and word_key reach only product() and its config; the layout is the same for
    // both families.
    Value config = make_dict({{word_key, Value(word)},
                              {"left", Value(left)},
                              {"right", Value(right)},
                              {"left_ctx", ctx_value(prec, Side::LEFT)},
                              {"right_ctx", ctx_value(prec, Side::RIGHT)}});
    // The capture has to be by value: the returned function is called after this one has ended,
    // when the referenced strings may be gone.
    return product(body, config, [=](const FormatCall& call, const Dict&) { return infix(call, left, word, right, prec); });
}

}  // namespace

FormattingFunctionPtr binary_op_named(const std::string& symbol, const std::string& left, const std::string& right,
                                      Prec prec) {
    return named_infix("_binary_op_named_fmt", "symbol", symbol, left, right, prec);
}

FormattingFunctionPtr binary_keyword(const std::string& keyword, const std::string& left, const std::string& right,
                                     Prec prec) {
    return named_infix("_binary_keyword_fmt", "keyword", keyword, left, right, prec);
}

FormattingFunctionPtr unary_prefix(const std::string& keyword, const std::string& param, Prec prec) {
    Value config = make_dict(
        {{"keyword", Value(keyword)}, {"param", Value(param)}, {"operand_ctx", ctx_value(prec, Side::OPERAND)}});
    return product("_unary_prefix_fmt", config, [=](const FormatCall& call, const Dict&) {
        // Side::OPERAND wraps only operands that bind more loosely: NOT (a OR b) keeps its
        // parentheses, while NOT NOT a needs none. The fixed space also keeps two stacked minus
        // signs from running together.
        return group(cat(text(keyword + " "), call.arg(param, ExprContext{prec, Side::OPERAND})));
    });
}

FormattingFunctionPtr postfix_keyword(const std::string& keyword, const std::string& param, Prec prec) {
    // The operand stands to the left of its keyword, hence Side::LEFT: an operand of equal
    // precedence stays bare, so postfix tests can be chained without parentheses.
    Value config = make_dict(
        {{"keyword", Value(keyword)}, {"param", Value(param)}, {"operand_ctx", ctx_value(prec, Side::LEFT)}});
    return product("_postfix_keyword_fmt", config, [=](const FormatCall& call, const Dict&) {
        return group(cat(call.arg(param, ExprContext{prec, Side::LEFT}), text(" " + keyword)));
    });
}

FormattingFunctionPtr postfix_keyword_typed(const std::string& keyword, Prec prec) {
    Value config = make_dict({{"keyword", Value(keyword)}, {"operand_ctx", ctx_value(prec, Side::LEFT)}});
    return product("_postfix_keyword_typed_fmt", config, [=](const FormatCall& call, const Dict&) {
        Value type = call.p("type");
        Doc operand = call.arg("expr", ExprContext{prec, Side::LEFT});
        // A given type is joined to the keyword by "::", as in "a KEYWORD::BIGINT"; without one
        // the keyword ends the text. The operand has already been rendered here, so its errors
        // come before those of the type.
        if (call.ne(type)) return group(cat(operand, text(" " + keyword + "::"), render_bare_type(type)));
        return group(cat(operand, text(" " + keyword)));
    });
}

FormattingFunctionPtr between_like(const std::string& keyword, Prec prec) {
    Value config = make_dict({{"keyword", Value(keyword)}, {"operand_ctx", ctx_value(prec, Side::LEFT)}});
    return product("_between_like_fmt", config, [=](const FormatCall& call, const Dict&) {
        Value digits = call.p("digits");
        // The digits are rendered before the tested operand although they print after it: the
        // callbacks run in the order digits, expr, lower, upper.
        Doc keyword_part = call.ne(digits) ? cat(text(keyword + "."), call.recurse(digits, CTX_ROOT)) : text(keyword);
        Doc tested = call.arg("expr", ExprContext{prec, Side::LEFT});
        Doc lower = call.arg("lower", CTX_ROOT);
        Doc upper = call.arg("upper", CTX_ROOT);
        return group(cat(tested, line(), keyword_part, text(" "), lower, line(), text("AND "), upper));
    });
}

// LIKE and NOT LIKE, with the ESCAPE clause when the call carries one.
FormattingFunctionPtr like_keyword(const std::string& keyword, Prec prec) {
    Value config = make_dict({{"keyword", Value(keyword)},
                              {"left_ctx", ctx_value(prec, Side::LEFT)},
                              {"right_ctx", ctx_value(prec, Side::RIGHT)}});
    return product("_like_keyword_fmt", config, [=](const FormatCall& call, const Dict&) {
        Value escape = call.p("escape");
        // Without an escape this is a plain infix operator. With one, the escape is rendered as
        // another right-hand operand, so an expression of the same precedence as LIKE gets
        // parentheses there.
        if (!call.ne(escape)) return infix(call, "expr1", keyword, "expr2", prec);
        Doc l = call.arg("expr1", ExprContext{prec, Side::LEFT});
        Doc r = call.arg("expr2", ExprContext{prec, Side::RIGHT});
        Doc e = call.recurse(escape, ExprContext{prec, Side::RIGHT});
        return group(cat(l, line(), text(keyword + " "), r, line(), text("ESCAPE "), e));
    });
}

FormattingFunctionPtr in_list_like(const std::string& keyword, Prec prec) {
    Value config = make_dict({{"keyword", Value(keyword)}, {"operand_ctx", ctx_value(prec, Side::LEFT)}});
    return product("_in_list_like_fmt", config, [=](const FormatCall& call, const Dict&) {
        std::vector<Doc> items;
        // Commas and the closing bracket delimit the items, so they need no parentheses of their
        // own and get the root context. They are rendered before the tested expression, which
        // prints first.
        for (const Value& item : call.items(call.p("list_of_exprs"))) items.push_back(call.recurse(item, CTX_ROOT));
        return group(cat(call.arg("expr", ExprContext{prec, Side::LEFT}), text(" " + keyword + " ("),
                         indent(cat(softline(), join_with_comma_line(items))), softline(), text(")")));
    });
}

// CAST_PG is a marker for the infix form and is never printed: it gives a::BIGINT. Other names are
// printed as the function, so TRY_CAST gives TRY_CAST(a AS BIGINT).
FormattingFunctionPtr cast_like(const std::string& name) {
    return product("_cast_like_fmt", make_dict({{"name", Value(name)}}), [name](const FormatCall& call, const Dict&) {
        // The type first: an unusable target fails before the operand renders.
        Doc type = render_bare_type(call.p("as_type"));
        if (name == "CAST_PG") return group(cat(call.arg("expr"), text("::"), type));
        return soft_frame(name + "(", cat(call.arg("expr"), text(" AS "), type));
    });
}

}  // namespace velmora::format
