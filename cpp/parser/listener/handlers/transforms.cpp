// TRANSFORM applies a query to an array of rows. The query is carried whole,
// as written, as one token; nothing inside it is stored (the statement seam
// marks the state while it is walked).
#include <algorithm>

#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

// Compared exactly with the text of the METHOD node, so the spelling and the case must match one
// of these four.
constexpr const char* kValidMethods[] = {"UNNEST", "LAMBDA", "CORRELATED", "ARRAY"};

// Takes the query through input_stream() so that it is carried as written in the source; a missing
// query node is the user's error.
std::string raw_query(const ParseNode& ctx) {
    ParseNode query = ctx.get("query");
    if (!query) raise_user_exception(ctx, "TRANSFORM_CUA-QUERY-NOT-FOUND", "TRANSFORM_CUA: query() not found");
    return query.input_stream();
}

// Both clauses are checked before the first log_text call, so a repeated clause or an unknown
// method is refused before this handler logs a literal.
void exit_transform(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string query = raw_query(ctx);
    std::optional<std::string> method;
    // No METHOD leaves the optional empty, and one is checked against the table; two or more are
    // refused even if both name a valid method.
    if (NodeList methods = ctx.get_list("method"); !methods.empty()) {
        if (methods.size() > 1) {
            raise_user_exception(ctx, "TRANSFORM_CUA-METHOD-NOT-SINGLE",
                                 "TRANSFORM_CUA: METHOD must be a single transform method among UNNEST, LAMBDA, "
                                 "CORRELATED, ARRAY");
        }
        method = l.text_of(methods.front());
        if (std::find(std::begin(kValidMethods), std::end(kValidMethods), *method) == std::end(kValidMethods))
            raise_user_exception(ctx, "TRANSFORM_CUA-METHOD-NOT-FOUND", "TRANSFORM_CUA: method " + *method + " not found");
    }
    std::optional<std::string> by;
    if (NodeList keys = ctx.get_list("by"); !keys.empty()) {
        if (keys.size() > 1)
            raise_user_exception(ctx, "TRANSFORM_CUA-BY-NOT-SINGLE", "TRANSFORM_CUA: KEY must be a single feature identifier");
        by = l.text_of(keys.front());
    }
    Value from(l.key(ctx.get("expr")));
    Value query_key(l.log_text(query, "QueryLiteral"));
    Value by_key = by ? Value(l.log_text(*by, "FeatureLiteral")) : Value();
    Value imports = Value::list();
    for (const ParseNode& f : ctx.get_list("imports")) imports.items().push_back(Value(l.log_text(l.text_of(f), "FeatureLiteral")));
    Value method_key = method ? Value(l.log_text(*method, "CustomStringLiteral")) : Value();
    // The params are read by position: source, query, BY key, imports, method. An absent BY or
    // METHOD still fills its slot with an empty Value, and absent imports give an empty list, so
    // the later entries never shift.
    l.register_feature(ctx, {.function = "TRANSFORM",
                             .params = Value::list({from, query_key, by_key, imports, method_key}),
                             .stylistic_form = StylisticFormEnum::OPERATOR});
}

// The record stands under the whole chained expression.
void exit_chained_transform(CustomOlvexListener& l, const ParseNode& ctx) {
    // This node covers only the chained call; the rows it works on are a child of the parent, so
    // both the parent and that child must exist before a key can be taken.
    ParseNode parent = ctx.parent();
    if (!parent) raise_user_exception(ctx, "TRANSFORM_CUA-QUERY-NOT-FOUND", "TRANSFORM_CUA: missing parent context");
    ParseNode receiver = parent.get("chainableExpression");
    if (!receiver) raise_user_exception(ctx, "TRANSFORM_CUA-QUERY-NOT-FOUND", "TRANSFORM_CUA: missing chainable expression");
    const std::string query = raw_query(ctx);
    Value from(l.key(receiver));
    Value query_key(l.log_text(query, "QueryLiteral"));
    // The chained form has no BY, imports or METHOD, and fills those three slots with empty values
    // to keep the five positions of the operator form.
    l.register_feature(parent, {.function = "TRANSFORM",
                                .params = Value::list({from, query_key, Value(), Value::list(), Value()}),
                                .stylistic_form = StylisticFormEnum::CHAINED_OPERATOR});
}

}  // namespace

void add_transform_handlers(ListenerHandlerTable& table) {
    table.add_exit("TransformCUAFunction", &exit_transform);
    table.add_exit("ChainedTransformCUAFunction", &exit_chained_transform);
}

}  // namespace velmora
