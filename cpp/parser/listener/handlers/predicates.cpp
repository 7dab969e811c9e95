// A boolean operand with a predicate (comparison, BETWEEN, IN, LIKE, IS NULL,
// DISPLAYS AS, IS DISTINCT FROM) becomes one call of the library predicate,
// stored under the predicated node. Without a predicate the node spans its
// value alone, shares its hash and needs no record.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/names.hpp"

namespace velmora {

namespace {

using PredicateHandler = void (*)(CustomOlvexListener&, const ParseNode& predicated, const ParseNode& value,
                                  const ParseNode& predicate);

// Picks the function name by whether the predicate has a NOT token. The negation thus lives in the
// name itself, with no separate NOT call around the predicate.
const char* negated_or(const ParseNode& predicate, const char* plain, const char* negated) {
    return has_nodes(predicate, "NOT()") ? negated : plain;
}

// Files the call under the predicated node, which spans value and predicate together, so a parent
// naming that node's key finds it. Comparison registers its own record, as it needs the OPERATOR
// form and may add stylistic details.
void register_keyword(CustomOlvexListener& l, const ParseNode& predicated, const char* function, Value params,
                      NodeList param_contexts) {
    l.register_feature(predicated, {.function = function,
                                    .params = std::move(params),
                                    .stylistic_form = StylisticFormEnum::KEYWORD,
                                    .param_contexts = std::move(param_contexts)});
}

void comparison(CustomOlvexListener& l, const ParseNode& predicated, const ParseNode& value, const ParseNode& predicate) {
    // The operator is the predicate's first child, and the function is looked up from that node
    // alone. The left operand is not part of the predicate; it arrives as `value`.
    ParseNode op = predicate.child(0);
    auto [function, digits] = l.get_corresponding_function_new(op);
    ParseNode right = predicate.get("right");
    Value params = Value::list({Value(l.key(value)), Value(l.key(right))});
    if (digits) params.items().push_back(Value(l.log_integer(*digits)));
    Value details;
    // NOT_EQUALS alone does not tell how the operator was spelled, so "<>" is noted in the
    // details. Any other spelling leaves them None. The text is searched rather than compared
    // whole, so "<>" is found even with more written around it.
    if (function == "NOT_EQUALS" && op.text().find("<>") != std::string::npos)
        details = make_dict({{"original_operator", Value("<>")}});
    l.register_feature(predicated, {.function = function,
                                    .params = params,
                                    .stylistic_form = StylisticFormEnum::OPERATOR,
                                    .stylistic_details = details,
                                    .param_contexts = {value, right}});
}

void between(CustomOlvexListener& l, const ParseNode& predicated, const ParseNode& value, const ParseNode& predicate) {
    ParseNode op_token = predicate.get("operator_");
    // Without an operator token the text is empty, so the prefix test below fails and no digits
    // are read.
    const std::string op = op_token ? op_token.text() : std::string();
    std::optional<int64_t> digits;
    // "BETWEEN." has 8 characters, so for BETWEEN.3 the part from index 8 is "3". The prefix test
    // also guarantees that index 8 lies within the text.
    if (op.starts_with("BETWEEN.")) digits = written_integer(predicate, std::string_view(op).substr(8), "precision");
    ParseNode lower = predicate.get("lower");
    ParseNode upper = predicate.get("upper");
    Value params = Value::list({Value(l.key(value)), Value(l.key(lower)), Value(l.key(upper))});
    // The digits come fourth, after value, lower and upper. Being an optional, a written 0 counts
    // as present.
    if (digits) params.items().push_back(Value(l.log_integer(*digits)));
    register_keyword(l, predicated, negated_or(predicate, "BETWEEN", "NOT_BETWEEN"), params, {value, lower, upper});
}

void in_list(CustomOlvexListener& l, const ParseNode& predicated, const ParseNode& value, const ParseNode& predicate) {
    NodeList items = predicate.get_list("expression");
    const char* function = negated_or(predicate, "IN_LIST", "NOT_IN_LIST");
    Value params = Value::list({Value(l.key(value))});
    // The items go in as one nested list, not spread out: x IN (1, 2) has two parameters, the key
    // of x and the list of the keys of 1 and 2. The parameter count stays the same however many
    // items there are.
    params.items().push_back(l.keys(items));
    register_keyword(l, predicated, function, params, {value});
}

void like(CustomOlvexListener& l, const ParseNode& predicated, const ParseNode& value, const ParseNode& predicate) {
    ParseNode pattern = predicate.get("pattern");
    Value params = Value::list({Value(l.key(value)), Value(l.key(pattern))});
    NodeList contexts{value, pattern};
    // Without its escape character the pattern would match other texts.
    if (ParseNode escape = predicate.get("escape")) {
        // Key and node are added together so that parameters and contexts stay in step: two of
        // each without ESCAPE, three with it.
        params.items().push_back(Value(l.key(escape)));
        contexts.push_back(escape);
    }
    register_keyword(l, predicated, negated_or(predicate, "LIKE", "NOT_LIKE"), params, std::move(contexts));
}

void null_predicate(CustomOlvexListener& l, const ParseNode& predicated, const ParseNode& value,
                    const ParseNode& predicate) {
    const char* function = negated_or(predicate, "IS_NULL", "IS_NOT_NULL");
    ParseNode type = predicate.get("standaloneType");
    // The second place is always filled: the type's key when one is written, otherwise None. A
    // plain x IS NULL therefore gives the key of x and None.
    Value params = Value::list({Value(l.key(value)), type ? Value(l.key(type)) : Value()});
    register_keyword(l, predicated, function, params, {value});
}

void displays_as(CustomOlvexListener& l, const ParseNode& predicated, const ParseNode& value,
                 const ParseNode& predicate) {
    ParseNode right = predicate.get("right");
    register_keyword(l, predicated, negated_or(predicate, "DISPLAYS_AS", "NOT_DISPLAYS_AS"),
                     Value::list({Value(l.key(value)), Value(l.key(right))}), {value, right});
}

// IS DISTINCT FROM is the negated null-safe equality, IS NOT DISTINCT FROM
// the null-safe equality itself: the library's NOT_DISPLAYS_AS and DISPLAYS_AS.
void distinct_from(CustomOlvexListener& l, const ParseNode& predicated, const ParseNode& value,
                   const ParseNode& predicate) {
    ParseNode right = predicate.get("right");
    // The names stand in the reverse order of displays_as: without NOT, a IS DISTINCT FROM b must
    // give NOT_DISPLAYS_AS. Putting them in the usual order would invert the result.
    register_keyword(l, predicated, negated_or(predicate, "NOT_DISPLAYS_AS", "DISPLAYS_AS"),
                     Value::list({Value(l.key(value)), Value(l.key(right))}), {value, right});
}

// Finds the predicate's class and passes control to the one handler for it, giving it the first
// child as the value and the second as the predicate.
void exit_predicated(CustomOlvexListener& l, const ParseNode& ctx) {
    static constexpr std::pair<std::string_view, PredicateHandler> kKinds[] = {
        {"Comparison", &comparison}, {"Between", &between},          {"InList", &in_list},
        {"Like", &like},             {"NullPredicate", &null_predicate}, {"DisplaysAs", &displays_as},
        {"DistinctFrom", &distinct_from},
    };
    // A single child is a value without a predicate. The test also has to come before child(1) is
    // read.
    if (ctx.child_count() < 2) return;
    ParseNode predicate = ctx.child(1);
    std::optional<std::string> kind = l.get_class_name(predicate);
    for (const auto& [name, handler] : kKinds) {
        // `kind` is an optional: an empty one equals no name in the table, so the loop then ends
        // without calling a handler.
        if (kind == name) return handler(l, ctx, ctx.child(0), predicate.as_record());
    }
}

}  // namespace

// Registered on the predicated node rather than on each predicate class, since only that node
// holds both the left value and the predicate. Running at its exit means the operands below it
// have been handled first.
void add_predicate_handlers(ListenerHandlerTable& table) { table.add_exit("Predicated", &exit_predicated); }

}  // namespace velmora
