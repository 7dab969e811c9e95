// The two CASE forms: conditions (or values to match) and results as
// parallel lists, the ELSE branch or None.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

// Adds one key per clause in text order. The handlers call it twice over the same clauses, with
// "when" and then "then", so entry i of both lists comes from the same clause.
Value branch_keys(const CustomOlvexListener& l, const NodeList& clauses, const char* label) {
    Value out = Value::list();
    for (const ParseNode& clause : clauses) out.items().push_back(Value(l.key(clause.get(label))));
    return out;
}

// Without an ELSE branch the result is an absent value, and the parameter list keeps its length.
Value else_key(const CustomOlvexListener& l, const ParseNode& ctx) {
    ParseNode otherwise = ctx.get("elseExpression");
    return otherwise ? Value(l.key(otherwise)) : Value();
}

void exit_case_when(CustomOlvexListener& l, const ParseNode& ctx) {
    NodeList clauses = ctx.get_list("whenThenClause");
    Value conditions = branch_keys(l, clauses, "when");
    Value results = branch_keys(l, clauses, "then");
    l.register_feature(ctx, {.function = "CASE_WHEN",
                             .params = Value::list({conditions, results, else_key(l, ctx)}),
                             .stylistic_form = StylisticFormEnum::KEYWORD});
}

// The matched value goes first, ahead of the two lists. CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b' END
// gives the key of x, the keys of 1 and 2, the keys of 'a' and 'b', and an absent ELSE.
void exit_case_when_value(CustomOlvexListener& l, const ParseNode& ctx) {
    Value base(l.key(ctx.get("base")));
    NodeList clauses = ctx.get_list("whenThenClause");
    Value values = branch_keys(l, clauses, "when");
    Value results = branch_keys(l, clauses, "then");
    l.register_feature(ctx, {.function = "CASE_WHEN_VALUE",
                             .params = Value::list({base, values, results, else_key(l, ctx)}),
                             .stylistic_form = StylisticFormEnum::KEYWORD});
}

}  // namespace

void add_conditional_handlers(ListenerHandlerTable& table) {
    table.add_exit("CaseWhen", &exit_case_when);
    table.add_exit("CaseWhenValue", &exit_case_when_value);
}

}  // namespace velmora
