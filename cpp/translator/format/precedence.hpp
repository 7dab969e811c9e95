// Operator precedence of the formatter: the binding strength of each surface
// form, the side on which an operand stands, the context a formatting
// function hands down for each operand, and the rule that says where
// parentheses are needed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/value.hpp"

namespace velmora::format {

// Higher binds more tightly.
enum class Prec : int {
    ROOT = 0,
    OR,
    AND,
    NOT,
    PREDICATE,
    CONCAT,
    BIT_OR,
    BIT_AND,
    BIT_SHIFT,
    ADD_SUB,
    MUL_DIV,
    POW,
    UNARY,
    ATOM,
};

enum class Side : int {
    ROOT = 0,  // no enclosing operator
    LEFT,      // before the operator (infix left, postfix operand, tested value)
    RIGHT,     // after an infix operator
    OPERAND,   // the operand of a prefix form
};

struct ExprContext {
    Prec prec = Prec::ROOT;
    Side side = Side::ROOT;
    bool operator==(const ExprContext&) const = default;
};

inline constexpr ExprContext CTX_ROOT{Prec::ROOT, Side::ROOT};

// The level of each library function that prints as an operator, in the
// table's order. A name without a row is ATOM.
const std::vector<std::pair<std::string, Prec>>& function_precedence_table();
Prec function_precedence(std::string_view function_name);

// Whether a child of level `child` in the position `ctx` needs parentheses.
// Every infix level groups to the left: an operand of the same level needs
// them on the right only.
bool needs_parens(Prec child, const ExprContext& ctx);

const char* prec_name(Prec p);
const char* side_name(Side s);

// An ExprContext as an engine value (so that host callbacks receive one).
class ExprContextObject : public Object {
public:
    explicit ExprContextObject(ExprContext ctx) : ctx(ctx) {}
    const ExprContext ctx;

    static constexpr std::string_view arg_label = "an ExprContext";
    std::string type_name() const override { return "ExprContext"; }
    // ExprContext(prec=<Prec.ADD_SUB: 9>, side=<Side.LEFT: 1>)
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;
};

Value context_value(const ExprContext& ctx);
// The context a value holds; a TypeError naming `what` otherwise.
ExprContext require_context(const Value& v, std::string_view what);

}  // namespace velmora::format
