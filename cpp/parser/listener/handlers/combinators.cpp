// Constructs over a variable number of operands: the operands travel as one
// list parameter in text order, because the library declares a variadic
// argument as one array argument.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

// Shared by the handlers below, which differ in the function name and parameters. The details stay
// absent unless a caller passes them.
void register_operator(CustomOlvexListener& l, const ParseNode& ctx, std::string function, Value params,
                       Value details = Value()) {
    l.register_feature(ctx, {.function = std::move(function),
                             .params = std::move(params),
                             .stylistic_form = StylisticFormEnum::OPERATOR,
                             .stylistic_details = std::move(details)});
}

Value field_tokens(CustomOlvexListener& l, const NodeList& fields) {
    Value out = Value::list();
    for (const ParseNode& f : fields) out.items().push_back(Value(l.log_token(f, "FieldLiteral")));
    return out;
}

// CONCAT_WS splits its first operand off as the separator; any other keyword passes all operands
// as one list, so CONCAT(a, b) has a single parameter holding two keys.
void exit_concats(CustomOlvexListener& l, const ParseNode& ctx) {
    NodeList operands = l.children_of_class(ctx, "Expression");
    const std::string keyword = l.text_of(ctx.get("function"));
    if (keyword != "CONCAT_WS") return register_operator(l, ctx, keyword + "_FN", Value::list({l.keys(operands)}));
    // This must come before front() and begin() + 1, which are undefined on an empty list.
    if (operands.empty())
        raise_user_exception(ctx, "CONCAT_WS-SEPARATOR-MISSING", "CONCAT_WS needs a separator as its first argument");
    Value separator(l.key(operands.front()));
    // CONCAT_WS(',', a, b) gives the separator's key and a list of two keys. With the separator
    // alone, the second list is empty.
    register_operator(l, ctx, "CONCAT_WS_FN",
                      Value::list({separator, l.keys(NodeList(operands.begin() + 1, operands.end()))}));
}

// The two sides are wrapped into one list, the same shape as the call form of CONCAT_FN. The INFIX
// detail records that the operator was written.
void exit_concatenation(CustomOlvexListener& l, const ParseNode& ctx) {
    Value operands = Value::list({Value(l.key(ctx.get("left"))), Value(l.key(ctx.get("right")))});
    register_operator(l, ctx, "CONCAT_FN", Value::list({operands}), make_dict({{"concat_style", Value("INFIX")}}));
}

void exit_array_concat(CustomOlvexListener& l, const ParseNode& ctx) {
    Value arrays = l.keys(l.children_of_class(ctx, "Expression"));
    NodeList dedups = ctx.get_list("dedups");
    // No dedup fields gives an absent second parameter, not an empty list.
    Value dedup_keys = dedups.empty() ? Value() : field_tokens(l, dedups);
    register_operator(l, ctx, "ARRAY_CONCAT_FN", Value::list({arrays, dedup_keys}));
}

// Values and aliases are parallel lists. An array without a name still adds an entry to aliases,
// so the positions keep matching.
void exit_zip(CustomOlvexListener& l, const ParseNode& ctx) {
    NodeList fields = ctx.get_list("array");
    Value values = Value::list();
    for (const ParseNode& f : fields) values.items().push_back(Value(l.key(f.get("expr"))));
    Value aliases = Value::list();
    for (const ParseNode& f : fields) aliases.items().push_back(Value(l.log_token(f.get("as_fieldname"), "FieldLiteral", true)));
    register_operator(l, ctx, "ZIP_FN", Value::list({values, aliases}));
}

// The presence of join fields picks the function: without them ARRAY_MERGE_FN takes the arrays
// alone, with them ARRAY_MERGE_JOIN_FN takes the arrays and then the field tokens.
void exit_array_merge(CustomOlvexListener& l, const ParseNode& ctx) {
    NodeList joined = ctx.get_list("joined");
    Value join_keys = field_tokens(l, joined);
    Value arrays = l.keys(ctx.get_list("expr"));
    if (joined.empty()) return register_operator(l, ctx, "ARRAY_MERGE_FN", Value::list({arrays}));
    register_operator(l, ctx, "ARRAY_MERGE_JOIN_FN", Value::list({arrays, join_keys}));
}

// The function name is a template argument, so each instantiation is a plain function whose
// address fits the handler table.
template <const char* Function>
void exit_list_function(CustomOlvexListener& l, const ParseNode& ctx) {
    register_operator(l, ctx, Function, Value::list({l.keys(ctx.get_list("expr"))}));
}

// LEAST, GREATEST, ALL, ANY and NONE: the keyword names the function.
void exit_keyword_list_function(CustomOlvexListener& l, const ParseNode& ctx) {
    register_operator(l, ctx, l.text_of(ctx.get("function")) + "_FN", Value::list({l.keys(ctx.get_list("expr"))}));
}

// Named arrays are needed because a string literal cannot itself be a template argument for a
// const char* parameter.
constexpr char kCoalesce[] = "COALESCE_FN";
constexpr char kFlatten[] = "FLATTEN_FN";
constexpr char kMerge[] = "MERGE_FN";

}  // namespace

void add_combinator_handlers(ListenerHandlerTable& table) {
    table.add_exit("ConcatsFunction", &exit_concats);
    table.add_exit("Concatenation", &exit_concatenation);
    table.add_exit("ArrayConcatFunction", &exit_array_concat);
    table.add_exit("ZipFunction", &exit_zip);
    table.add_exit("CoalesceFunction", &exit_list_function<kCoalesce>);
    table.add_exit("FlattenFunction", &exit_list_function<kFlatten>);
    table.add_exit("MergeFunction", &exit_list_function<kMerge>);
    table.add_exit("ArrayMergeFunction", &exit_array_merge);
    // Both rules can share one handler because it takes the function name from the keyword in the
    // call: LEAST becomes LEAST_FN.
    table.add_exit("LeastGreatestFunction", &exit_keyword_list_function);
    table.add_exit("MultiBooleanFunction", &exit_keyword_list_function);
}

}  // namespace velmora
