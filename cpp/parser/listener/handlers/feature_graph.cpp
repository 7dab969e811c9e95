// Constructs of the feature graph with a syntax of their own: EXTEND, CARRY
// and RELATED over rows, and VARIANT, MACRO and PREPARED_STATEMENT, which
// name features by name (logged as feature tokens by their text).
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/properties.hpp"

namespace velmora {

namespace {

// The values and the AS names of row fields, as two parallel lists.
std::pair<Value, Value> row_fields(CustomOlvexListener& l, const NodeList& fields) {
    // Both lists have one entry per field, in written order. Fields "a AS x, b" give the keys of a
    // and b, and the names x and empty.
    Value values = Value::list();
    for (const ParseNode& f : fields) values.items().push_back(Value(l.key(f.get("expr"))));
    Value names = Value::list();
    for (const ParseNode& f : fields) {
        ParseNode name = f.get("as_fieldname");
        // An unnamed field still adds an empty entry; skipping it would shift later names onto the
        // wrong values.
        names.items().push_back(name ? Value(l.log_token(name, "FieldLiteral")) : Value());
    }
    return {values, names};
}

// Gives the handlers below the same SPECIAL stylistic form, so each of them only has to lay out
// its parameters.
void register_special(CustomOlvexListener& l, const ParseNode& ctx, const char* function, Value params) {
    l.register_feature(ctx, {.function = function, .params = std::move(params), .stylistic_form = StylisticFormEnum::SPECIAL});
}

// Always registers five parameters: base, values, names, binding fields and binding features.
// Parts that are not written remain as empty lists in their places.
void exit_extend(CustomOlvexListener& l, const ParseNode& ctx) {
    Value base(l.key(ctx.get("base")));
    auto [values, names] = row_fields(l, ctx.get_list("add"));
    Value binding_fields = Value::list();
    // Binding fields are logged as field tokens, while binding features are passed by the keys of
    // their nodes.
    for (const ParseNode& f : ctx.get_list("binding_fields")) binding_fields.items().push_back(Value(l.log_token(f, "FieldLiteral")));
    Value binding_features = l.keys(ctx.get_list("binding_features"));
    register_special(l, ctx, "EXTEND", Value::list({base, values, names, binding_fields, binding_features}));
}

// Has the first three parameters of EXTEND and no bindings.
void exit_carry(CustomOlvexListener& l, const ParseNode& ctx) {
    Value base(l.key(ctx.get("base")));
    auto [values, names] = row_fields(l, ctx.get_list("add"));
    register_special(l, ctx, "CARRY", Value::list({base, values, names}));
}

void exit_related(CustomOlvexListener& l, const ParseNode& ctx) {
    Value base(l.key(ctx.get("base")));
    NodeList added = ctx.get_list("add");
    // Takes at most one added expression, the first. If there is none, an empty Value holds the
    // second place, so there are always two parameters.
    register_special(l, ctx, "RELATED", Value::list({base, added.empty() ? Value() : Value(l.key(added.front()))}));
}

// A feature named in the text, as a token keyed by its name.
Value feature_names(CustomOlvexListener& l, const NodeList& identifiers) {
    // Keeps written order and repeats, so the result has exactly one entry per identifier.
    Value out = Value::list();
    for (const ParseNode& id : identifiers) out.items().push_back(Value(l.log_text(l.text_of(id), "FeatureLiteral")));
    return out;
}

// Origins are logged by name and replacements passed by node key, in two separate lists that each
// keep the written order.
void exit_variant(CustomOlvexListener& l, const ParseNode& ctx) {
    Value base(l.key(ctx.get("base")));
    Value origins = feature_names(l, ctx.get_list("origin"));
    Value replacements = l.keys(ctx.get_list("replacement"));
    register_special(l, ctx, "VARIANT", Value::list({base, origins, replacements}));
}

void exit_macro(CustomOlvexListener& l, const ParseNode& ctx) {
    Value base(l.key(ctx.get("base")));
    // The inputs are names, not expressions, so they go through feature_names instead of l.keys.
    Value inputs = feature_names(l, ctx.get_list("input"));
    register_special(l, ctx, "MACRO", Value::list({base, inputs}));
}

// Every name of a parenthesised group takes the group's parameter position.
void exit_prepared_statement(CustomOlvexListener& l, const ParseNode& ctx) {
    // Two parallel lists: entry i of positions is the group number of entry i of names. Inputs f1,
    // (f2, f3) give names f1, f2, f3 and positions 1, 2, 2.
    Value names = Value::list();
    Value positions = Value::list();
    int64_t group = 0;
    for (const ParseNode& input : ctx.get_list("input")) {
        // Incremented before use, so positions start at 1, and once per group rather than once per
        // name.
        ++group;
        for (const ParseNode& id : input.get_list("featureIdentifier")) {
            names.items().push_back(Value(l.log_text(l.text_of(id), "FeatureLiteral")));
            positions.items().push_back(Value(l.log_integer(group)));
        }
    }
    // Adds a fourth parameter only when a properties clause is written. Any property other than
    // LOGGING_LEVEL raises an error.
    Value properties = properties_as_params(l, ctx, {"LOGGING_LEVEL"});
    Value params = Value::list({Value(l.key(ctx.get("base"))), names, positions});
    for (const Value& p : properties.items()) params.items().push_back(p);
    register_special(l, ctx, "PREPARED_STATEMENT", params);
}

}  // namespace

// The handlers have internal linkage, so they are reached only through the entries added here,
// each under the name of its grammar rule.
void add_feature_graph_handlers(ListenerHandlerTable& table) {
    table.add_exit("ExtendFunction", &exit_extend);
    table.add_exit("CarryFunction", &exit_carry);
    table.add_exit("RelatedFunction", &exit_related);
    table.add_exit("VariantFunction", &exit_variant);
    table.add_exit("MacroFunction", &exit_macro);
    table.add_exit("PreparedStatementFunction", &exit_prepared_statement);
}

}  // namespace velmora
