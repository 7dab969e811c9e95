/*
 * Ranks operators by how tightly they bind and decides from that when an operand needs
 * parentheses. A function name leads through the table to a Prec, which needs_parens weighs
 * against the context of the operand's place: the precedence of the operator around it and the
 * side it stands on. Contexts can also travel as values, wrapped in an object with its own text,
 * equality and hash, and require_context unwraps them. The name arrays are indexed by the enums'
 * numbers, so a change to either enum must be carried into them.
 */
#include "translator/format/precedence.hpp"

#include <unordered_map>

#include "shared/errors.hpp"

namespace velmora::format {

const std::vector<std::pair<std::string, Prec>>& function_precedence_table() {
    static const std::vector<std::pair<std::string, Prec>> table = {
        {"OR", Prec::OR},
        {"AND", Prec::AND},
        {"NOT", Prec::NOT},
        {"LESS_THAN", Prec::PREDICATE},
        {"GREATER_THAN", Prec::PREDICATE},
        {"LESS_THAN_OR_EQUALS", Prec::PREDICATE},
        {"GREATER_THAN_OR_EQUALS", Prec::PREDICATE},
        {"EQUALS", Prec::PREDICATE},
        {"NOT_EQUALS", Prec::PREDICATE},
        {"BETWEEN", Prec::PREDICATE},
        {"NOT_BETWEEN", Prec::PREDICATE},
        {"IN_LIST", Prec::PREDICATE},
        {"NOT_IN_LIST", Prec::PREDICATE},
        {"LIKE", Prec::PREDICATE},
        {"NOT_LIKE", Prec::PREDICATE},
        {"IS_NULL", Prec::PREDICATE},
        {"IS_NOT_NULL", Prec::PREDICATE},
        {"NOT_DISPLAYS_AS", Prec::PREDICATE},
        {"DISPLAYS_AS", Prec::PREDICATE},
        {"CONCAT_FN", Prec::CONCAT},
        {"BIT_OR", Prec::BIT_OR},
        {"BIT_XOR", Prec::BIT_OR},
        {"BIT_AND", Prec::BIT_AND},
        {"BIT_SHIFT_LEFT", Prec::BIT_SHIFT},
        {"BIT_SHIFT_RIGHT", Prec::BIT_SHIFT},
        {"ADD", Prec::ADD_SUB},
        {"SUBTRACT", Prec::ADD_SUB},
        {"MULTIPLY", Prec::MUL_DIV},
        {"DIVIDE", Prec::MUL_DIV},
        {"DIVIDE_TYPE", Prec::MUL_DIV},
        {"MODULO", Prec::MUL_DIV},
        {"POW", Prec::POW},
        {"BIT_NOT", Prec::UNARY},
        {"UNARY_MINUS", Prec::UNARY},
        {"UNARY_PLUS", Prec::UNARY},
    };
    return table;
}

Prec function_precedence(std::string_view function_name) {
    static const auto* index = [] {
        auto* m = new std::unordered_map<std::string_view, Prec>();
        // The keys are views of the table's own strings, so the pair must be bound by reference; a
        // copy would leave each key pointing at a string that is gone.
        for (const auto& [name, prec] : function_precedence_table()) m->emplace(name, prec);
        return m;
    }();
    auto it = index->find(function_name);
    // Names outside the table count as atoms, which bind tighter than every operator in it, so an
    // ordinary function call is not wrapped as an operand.
    return it == index->end() ? Prec::ATOM : it->second;
}

bool needs_parens(Prec child, const ExprContext& ctx) {
    if (ctx.side == Side::ROOT) return false;
    // Under MUL_DIV an ADD_SUB child is wrapped on either side, a POW child on neither, and
    // another MUL_DIV only on the right: a / (b * c).
    if (child < ctx.prec) return true;
    if (child == ctx.prec) return ctx.side == Side::RIGHT;
    return false;
}

const char* prec_name(Prec p) {
    static const char* const names[] = {"ROOT",    "OR",     "AND",       "NOT",     "PREDICATE",
                                        "CONCAT",  "BIT_OR", "BIT_AND",   "BIT_SHIFT", "ADD_SUB",
                                        "MUL_DIV", "POW",    "UNARY",     "ATOM"};
    return names[static_cast<int>(p)];
}

const char* side_name(Side s) {
    static const char* const names[] = {"ROOT", "LEFT", "RIGHT", "OPERAND"};
    return names[static_cast<int>(s)];
}

std::string ExprContextObject::repr() const {
    return std::string("ExprContext(prec=<Prec.") + prec_name(ctx.prec) + ": " +
           std::to_string(static_cast<int>(ctx.prec)) + ">, side=<Side." + side_name(ctx.side) + ": " +
           std::to_string(static_cast<int>(ctx.side)) + ">)";
}

bool ExprContextObject::equals(const Object& other) const {
    auto* o = dynamic_cast<const ExprContextObject*>(&other);
    return o && o->ctx == ctx;
}

size_t ExprContextObject::hash() const {
    // Sides run from 0 to 3, so a factor of 8 keeps different pairs apart: ADD_SUB (9) with LEFT
    // (1) gives 73.
    return std::hash<int>{}(static_cast<int>(ctx.prec) * 8 + static_cast<int>(ctx.side));
}

Value context_value(const ExprContext& ctx) { return Value(std::make_shared<ExprContextObject>(ctx)); }

ExprContext require_context(const Value& v, std::string_view what) {
    if (v.is_object())
        if (auto* c = dynamic_cast<const ExprContextObject*>(v.as_object().get())) return c->ctx;
    throw TypeError(std::string(what) + " must be an ExprContext, not " + v.type_name());
}

}  // namespace velmora::format
