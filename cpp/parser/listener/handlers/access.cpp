// Bracket access after an expression (slices, positions, fields) and the
// index-building functions. Positions are logged as integer-literal tokens
// as written; what they mean is the library function's business.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

void register_operator(CustomOlvexListener& l, const ParseNode& ctx, std::string function, Value params) {
    l.register_feature(ctx, {.function = std::move(function), .params = std::move(params),
                             .stylistic_form = StylisticFormEnum::OPERATOR});
}

// The bracket content; the grammar always writes one.
ParseNode bracket_content(const ParseNode& ctx) {
    ParseNode spec = ctx.get("extractSpec");
    if (!spec) throw ApplicationException("ACCESS-OPERATOR-WITHOUT-CONTENT", "A bracket access has no content: " + ctx.text());
    return spec;
}

// The grammar reads any number in brackets; only a whole one names a
// position, and a fraction or an exponent would reach the integer reading of
// the position as a text that is none.
Value position_token(CustomOlvexListener& l, const ParseNode& number) {
    if (number.class_name() != "IntegerLiteral")
        raise_user_exception(number, "INVALID-INTEGER-LITERAL",
                             "A position in brackets must be an integer, not " + py_repr_string(l.text_of(number)));
    return Value(l.log_token(number, "IntegerLiteral"));
}

Value optional_position(CustomOlvexListener& l, const ParseNode& spec, const char* label) {
    ParseNode number = spec.get(label);
    return number ? position_token(l, number) : Value();
}

void exit_range(CustomOlvexListener& l, const ParseNode& ctx) {
    ParseNode spec = bracket_content(ctx);
    Value start = optional_position(l, spec, "begin");
    Value end = optional_position(l, spec, "end");
    Value step = optional_position(l, spec, "step");
    register_operator(l, ctx, "SLICE_END", Value::list({Value(l.key(ctx.get("base"))), start, end, step}));
}

void exit_indexes(CustomOlvexListener& l, const ParseNode& ctx) {
    Value positions = Value::list();
    for (const ParseNode& n : bracket_content(ctx).get_list("elements"))
        positions.items().push_back(position_token(l, n));
    Value base(l.key(ctx.get("base")));
    if (positions.items().size() == 1)
        return register_operator(l, ctx, "ELEMENT_AT_POS", Value::list({base, positions.items().front()}));
    register_operator(l, ctx, "ELEMENTS_AT_POS", Value::list({base, positions}));
}

void exit_fields(CustomOlvexListener& l, const ParseNode& ctx) {
    NodeList elements = bracket_content(ctx).get_list("elements");
    Value fields = Value::list();
    for (const ParseNode& e : elements) fields.items().push_back(Value(l.log_token(e.get("fieldname"), "FieldLiteral")));
    Value names = Value::list();
    for (const ParseNode& e : elements) {
        ParseNode alias = e.get("as_fieldname");
        names.items().push_back(alias ? Value(l.log_token(alias, "FieldLiteral")) : Value());
    }
    Value base(l.key(ctx.get("base")));
    if (elements.size() == 1) {
        return register_operator(l, ctx, "EXTRACT",
                                 Value::list({base, Value(), fields.items().front(), names.items().front()}));
    }
    Value nulls = Value::list(ValueList(elements.size(), Value()));
    register_operator(l, ctx, "EXTRACT", Value::list({base, nulls, fields, names}));
}

void exit_index_function(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string name = l.text_of(ctx.get("function"));
    Value base(l.key(ctx.get("base")));
    Value key(l.log_token(ctx.get("col"), "FieldLiteral"));
    register_operator(l, ctx, name, Value::list({base, key}));
}

}  // namespace

void add_access_handlers(ListenerHandlerTable& table) {
    table.add_exit("AccessOperatorRange", &exit_range);
    table.add_exit("AccessOperatorIndexes", &exit_indexes);
    table.add_exit("AccessOperatorFields", &exit_fields);
    table.add_exit("IndexFunction", &exit_index_function);
}

}  // namespace velmora
