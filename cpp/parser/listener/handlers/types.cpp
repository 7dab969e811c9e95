// Types written in a query (cast targets, INPUT and NULL types, external
// columns). Every type alternative pushes its value on the listener's type
// stack when the walk leaves it, inner types first; leaving the standalone
// type registers the one value left as a type literal under the standalone
// type's key, where the enclosing call finds it. Discouraged spellings are
// strict-syntax findings; how a type was written stays on its value for the
// formatter.
#include "datamodel/types.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/names.hpp"
#include "parser/listener/statement_support.hpp"
#include "shared/exceptions.hpp"

namespace velmora {

namespace {

// Returns a reference into the listener's optional stack, valid only until the standalone type is
// entered anew or left. A type node left outside a standalone type has no stack and raises here,
// with its class and text in the message.
ValueList& type_stack(CustomOlvexListener& l, const ParseNode& ctx) {
    if (!l.type_stack) {
        raise_user_exception(ctx, "TYPE-STACK-IS-NONE",
                             "Type stack is None for " + l.get_class_name(ctx).value_or("None") + ": " +
                                 l.get_text(ctx).value_or("None"));
    }
    return *l.type_stack;
}

// A number a type is written with: one too long for any engine is refused
// where it stands rather than failing as an internal error.
int64_t type_parameter(CustomOlvexListener& l, const ParseNode& ctx, const char* label, const char* code,
                       const char* type_name) {
    // The limit counts characters, not the value: nine digits reach at most 999999999, which
    // int64_t holds, so int_of_text cannot overflow. Leading zeros count too, so 0000000010 is
    // refused although it means 10.
    const std::string text = l.text_of(ctx.get(label));
    if (text.size() > 9)
        raise_user_exception(ctx, code, std::string("The ") + label + " " + text + " of " + type_name + " is too large");
    return int_of_text(text);
}

// Moves the top value out before the slot is removed. Handlers rely on their inner types having
// been pushed already, so an empty stack means that an inner type is missing.
Value pop(ValueList& stack, const ParseNode& ctx) {
    if (stack.empty()) raise_user_exception(ctx, "POP-EMPTY-LIST", "Exception before pop from empty list");
    Value top = std::move(stack.back());
    stack.pop_back();
    return top;
}

// Pops an entry that must be a type. A row field on top gives a null TypePtr and raises an
// ApplicationException, because the order of the stack is broken rather than the user's text.
TypePtr pop_type(ValueList& stack, const ParseNode& ctx) {
    TypePtr type = type_from_value(pop(stack, ctx));
    if (!type) throw ApplicationException("TYPE-STACK-CORRUPT", "A row field stands where a type is due");
    return type;
}

// emplace() puts an empty stack in place of whatever was there, so no value of an earlier
// standalone type can be taken for an inner type of this one.
void enter_standalone_type(CustomOlvexListener& l, const ParseNode&) { l.type_stack.emplace(); }

// Ends what enter_standalone_type began. Each composite handler replaces its inner values with
// one, so the outermost type stands at the front. With an empty stack nothing is registered under
// this node's key.
void exit_standalone_type(CustomOlvexListener& l, const ParseNode& ctx) {
    if (!l.type_stack) raise_user_exception(ctx, "TYPE-STACK-IS-NONE", "Type stack is None");
    if (!l.type_stack->empty()) {
        l.global_state().set_value(
            AntlrSetValue::REGISTER_TOKEN,
            make_dict({{"function", Value("TYPE_LITERAL")}, {"value", l.type_stack->front()}, {"type", Value("TypeLiteral")}}),
            l.get_hash(ctx));
    }
    // Drops the stack, so a type handler that runs before the next standalone type is entered
    // raises instead of pushing onto old values.
    l.type_stack.reset();
}

// The entity a scalar type is annotated with counts as a feature the query uses.
std::optional<std::string> entity_of(CustomOlvexListener& l, const ParseNode& ctx) {
    if (!has_nodes(ctx, "entity")) return std::nullopt;
    std::optional<std::string> entity = l.get_text(ctx.get("entity"));
    // An empty entity text is still returned to the caller but not logged as a feature.
    if (entity && !entity->empty()) l.log_text(*entity, "FeatureLiteral");
    return entity;
}

void push(ValueList& stack, TypePtr type) { stack.push_back(type_value(type)); }

// A composite type built from its inner types; one nested too deeply is
// refused with the place of the type that went past the bound.
template <class Make>
auto nested(const ParseNode& ctx, Make&& make) {
    // make() runs inside the try because the depth check happens while the type is being built;
    // callers must therefore build the type in the lambda, not before the call.
    try {
        return make();
    } catch (const ApplicationException& e) {
        // Only a depth error without a location is rebuilt with this node's place. Other codes,
        // and errors that already carry a location, are rethrown unchanged, so a more precise
        // place is not overwritten.
        if (e.code() != "TYPE-NESTED-TOO-DEEPLY" || !e.location().is_none()) throw;
        throw ApplicationException(e.code(), e.message(), get_error_locations(ctx), e.extensions());
    }
}

// Fills in only the entity and the stylistic details; the timestamp and decimal handlers set
// precision, time zone, width and scale on the result before building the type.
ScalarParams annotated(std::optional<std::string> entity, Value stylistic_details = Value()) {
    ScalarParams params;
    params.entity = std::move(entity);
    params.stylistic_details = std::move(stylistic_details);
    return params;
}

// Canonicalizes the name without a finding; exit_scalar_type_alias is the handler that reports an
// alias.
void exit_scalar_type(CustomOlvexListener& l, const ParseNode& ctx) {
    ValueList& stack = type_stack(l, ctx);
    std::string name = get_canonical_type(l.text_of(ctx.get("base")));
    std::optional<std::string> entity = entity_of(l, ctx);
    push(stack, ScalarType::make(std::move(name), annotated(entity)));
}

void exit_scalar_type_alias(CustomOlvexListener& l, const ParseNode& ctx) {
    ValueList& stack = type_stack(l, ctx);
    const std::string written = l.text_of(ctx.get("base"));
    std::string name = get_canonical_type(written);
    // INT64 becomes BIGINT and is reported, while a name that is already canonical passes
    // silently. In both cases the type is built from the canonical name, so the written alias does
    // not reach the stack.
    if (name != written)
        raise_syntax_infringement(ctx, "USE-CANONICAL-TYPE", "Use canonical type " + name + " instead of alias " + written);
    std::optional<std::string> entity = entity_of(l, ctx);
    push(stack, ScalarType::make(std::move(name), annotated(entity)));
}

void exit_timestamp_type(CustomOlvexListener& l, const ParseNode& ctx) {
    ValueList& stack = type_stack(l, ctx);
    std::optional<int64_t> precision;
    if (has_nodes(ctx, "precision"))
        precision = type_parameter(l, ctx, "precision", "INVALID-TIMESTAMP-TYPE", "TIMESTAMP");
    const bool with_time_zone = has_nodes(ctx, "WITH_TIME_ZONE");
    std::optional<std::string> entity = entity_of(l, ctx);
    // The test asks whether a precision was written, not whether it is nonzero, so TIMESTAMP(0)
    // counts as having explicit parameters, as does a time zone without a precision. Plain
    // TIMESTAMP does not.
    ScalarParams params = annotated(entity, make_dict({{"has_explicit_params", Value(precision || with_time_zone)}}));
    params.precision = precision;
    params.with_time_zone = with_time_zone;
    push(stack, ScalarType::make("TIMESTAMP", std::move(params)));
}

void exit_decimal_type(CustomOlvexListener& l, const ParseNode& ctx) {
    ValueList& stack = type_stack(l, ctx);
    // Starts from the default pair and overwrites only what was written, so a bare DECIMAL gets
    // both defaults.
    auto [width, scale] = get_decimal_default_width_and_scale();
    const bool explicit_width = has_nodes(ctx, "width");
    if (explicit_width) width = type_parameter(l, ctx, "width", "INVALID-DECIMAL-TYPE", "DECIMAL");
    if (has_nodes(ctx, "scale")) scale = type_parameter(l, ctx, "scale", "INVALID-DECIMAL-TYPE", "DECIMAL");
    // Runs only when a width was written; the defaults are taken as they are. DECIMAL(10, 12) is
    // refused because 12 exceeds 10, and DECIMAL(0) because the width must be at least 1.
    if (explicit_width && (width < 1 || width > kMaxDecimalWidth || scale > width))
        raise_user_exception(ctx, "INVALID-DECIMAL-TYPE",
                             "DECIMAL(" + std::to_string(width) + ", " + std::to_string(scale) +
                                 ") is not a decimal type: the width is 1 to 38 and the scale at most the width");
    std::optional<std::string> entity = entity_of(l, ctx);
    ScalarParams params = annotated(entity, make_dict({{"has_explicit_params", Value(explicit_width)}}));
    params.width = width;
    params.scale = scale;
    push(stack, ScalarType::make("DECIMAL", std::move(params)));
}

void exit_array_type(CustomOlvexListener& l, const ParseNode& ctx) {
    const bool list = has_nodes(ctx, "LIST");
    const bool parens = has_nodes(ctx, "LEFT_PAREN");
    // The suffix form is a bracket with neither keyword, as in BIGINT[]. ARRAY and LIST are ruled
    // out so that a bracket elsewhere in a keyword form is not taken for the suffix.
    const bool suffix = has_nodes(ctx, "LEFT_BRACKET") && !has_nodes(ctx, "ARRAY") && !list;
    if (list) raise_syntax_infringement(ctx, "USE-ARRAY", "Use type ARRAY instead of type LIST");
    if (parens)
        raise_syntax_infringement(ctx, "USE-ANGLE-BRACKETS-ARRAY", "Use ARRAY<...> instead of ARRAY(...) for type syntax");
    Value details = make_dict({{"type_keyword", Value(list ? "LIST" : "ARRAY")},
                               {"type_brackets", Value(parens ? "PARENS" : suffix ? "SUFFIX" : "ANGLE")}});
    ValueList& stack = type_stack(l, ctx);
    // The element was pushed when the walk left it, so it is on top. One pop and one push leave
    // the stack as high as before.
    TypePtr element = pop_type(stack, ctx);
    push(stack, nested(ctx, [&] { return ArrayType::make(std::move(element), std::move(details)); }));
}

// Replaces the field's type on top of the stack with a named field, which exit_row_type later
// collects. The name is required, and a field without one is refused before its type is popped.
void exit_row_field(CustomOlvexListener& l, const ParseNode& ctx) {
    ValueList& stack = type_stack(l, ctx);
    if (stack.empty()) raise_user_exception(ctx, "POP-EMPTY-LIST", "Exception before pop from empty list");
    if (!has_nodes(ctx, "fieldIdentifier"))
        raise_user_exception(ctx, "ROW-FIELD-ERROR", "ROW fields must be named: ROW(field1 type1, field2 type2, ...)");
    TypePtr type = pop_type(stack, ctx);
    RowFieldPtr field = nested(ctx, [&] { return RowField::make(l.text_of(ctx.get("fieldIdentifier")), type); });
    // Stacked as an object Value instead of through push(), which is what lets exit_row_type and
    // pop_type tell a field from a type. The cast only drops const to fit the Value; exit_row_type
    // reads the field back as const.
    stack.push_back(Value(std::const_pointer_cast<RowField>(field)));
}

void exit_row_type(CustomOlvexListener& l, const ParseNode& ctx) {
    const bool strukt = has_nodes(ctx, "STRUCT");
    const bool parens = has_nodes(ctx, "LEFT_PAREN");
    if (strukt) raise_syntax_infringement(ctx, "USE-ROW", "Use type ROW instead of type STRUCT");
    if (parens) raise_syntax_infringement(ctx, "USE-ANGLE-BRACKETS-ROW", "Use ROW<...> instead of ROW(...) for type syntax");
    Value details = make_dict({{"type_keyword", Value(strukt ? "STRUCT" : "ROW")},
                               {"type_brackets", Value(parens ? "PARENS" : "ANGLE")}});
    ValueList& stack = type_stack(l, ctx);
    // The count comes from the parse tree, not from the height of the stack, so entries below that
    // belong to an enclosing type stay untouched.
    const size_t count = ctx.get_list("rowField").size();
    RowFields fields(count);
    // The last field is on top, so the slots are filled from the end to restore the written order.
    // With fields a and b, the first pop yields b for fields[1] and the second a for fields[0].
    // Testing i before the decrement also ends the loop safely for an unsigned index, including at
    // a count of zero.
    for (size_t i = count; i-- > 0;) {
        Value entry = pop(stack, ctx);
        // A type on the stack, or a value that is no object, ends up as a null field and is
        // reported as a corrupt stack.
        auto field = entry.is_object() ? std::dynamic_pointer_cast<const RowField>(entry.as_object()) : nullptr;
        if (!field) throw ApplicationException("TYPE-STACK-CORRUPT", "A type stands where a row field is due");
        fields[i] = std::move(field);
    }
    push(stack, nested(ctx, [&] { return RowType::make(std::move(fields), std::move(details)); }));
}

}  // namespace

// Only the standalone type needs an enter handler, since the stack must exist before the first
// inner type is left. The others work on exit, when their inner types are already stacked.
void add_type_handlers(ListenerHandlerTable& table) {
    table.add_enter("StandaloneType", &enter_standalone_type);
    table.add_exit("StandaloneType", &exit_standalone_type);
    table.add_exit("ScalarType", &exit_scalar_type);
    table.add_exit("ScalarTypeAlias", &exit_scalar_type_alias);
    table.add_exit("TimestampType", &exit_timestamp_type);
    table.add_exit("DecimalType", &exit_decimal_type);
    table.add_exit("ArrayType", &exit_array_type);
    table.add_exit("RowField", &exit_row_field);
    table.add_exit("RowType", &exit_row_type);
}

}  // namespace velmora
