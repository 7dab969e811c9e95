// Library calls written as NAME(args) or chained after a receiver with ".",
// "->" or "|>": one record each, the chained one with the receiver as its
// first parameter. Names that have a construct of their own are refused.
#include <algorithm>

#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/names.hpp"

namespace velmora {

namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void refuse_bind_function(const ParseNode& ctx, const std::string& name) {
    if (contains(get_bind_functions(), name)) {
        raise_user_exception(ctx, "BIND-CONSTRUCT-INVALID",
                             "Bind functions like " + name +
                                 " are not supported as regular function. Follow their syntax as operators and use "
                                 "them in the FOR block.");
    }
}

void exit_generic_function(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string name = l.text_of(ctx.get("function"));
    if (contains(get_operators_that_look_like_functions(), name)) {
        raise_user_exception(ctx, "FUNCTION-NOT-SUPPORTED-AS-GENERIC",
                             "Function " + name + " is not supported as a generic function. Try the " + name +
                                 "_FN function instead.");
    }
    refuse_bind_function(ctx, name);
    NodeList arguments = l.children_of_class(ctx, "Expression");
    l.register_feature(ctx, {.function = name,
                             .params = l.keys(arguments),
                             .stylistic_form = StylisticFormEnum::FUNCTION,
                             .param_contexts = arguments});
}

// The operator is a token among the call's children. The receiver and the
// arguments are rule nodes whose texts are whole expressions, never an
// operator; reading them would copy the receiver's text at every link, and
// a chain of n calls would cost n squared.
ChainingOperatorEnum detect_chaining_operator(const CustomOlvexListener& l, const ParseNode& ctx) {
    for (const ParseNode& child : ctx.children()) {
        if (child.is_rule()) continue;
        std::optional<std::string> text = l.get_text(child);
        if (text == "->") return ChainingOperatorEnum::ARROW;
        if (text == "|>") return ChainingOperatorEnum::PIPE;
        if (text == ".") return ChainingOperatorEnum::DOT;
    }
    return ChainingOperatorEnum::DOT;
}

void exit_chainable_function(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string name = l.text_of(ctx.get("function"));
    if (contains(get_operators_that_look_like_functions(), name)) {
        raise_user_exception(ctx, "FUNCTION-NOT-SUPPORTED-AS-GENERIC-CHAINABLE",
                             "Function " + name + " is not supported as a generic chainable function. Try the " +
                                 name + "_FN function instead.");
    }
    if (name == "TRANSFORM") {
        raise_user_exception(ctx, "SYNTAX-ERROR-IN-TRANSFORM-CHAINABLE",
                             "When chained, TRANSFORM expects a single query as parameter: .TRANSFORM(query)");
    }
    refuse_bind_function(ctx, name);
    NodeList arguments{ctx.get("chainableExpression")};
    for (const ParseNode& argument : ctx.get_list("expression")) arguments.push_back(argument);
    l.register_feature(ctx, {.function = name,
                             .params = l.keys(arguments),
                             .stylistic_form = StylisticFormEnum::CHAINED_FUNCTION,
                             .chaining_operator = detect_chaining_operator(l, ctx),
                             .param_contexts = arguments});
}

}  // namespace

void add_call_handlers(ListenerHandlerTable& table) {
    table.add_exit("GenericFunction", &exit_generic_function);
    table.add_exit("ChainableFunction", &exit_chainable_function);
}

}  // namespace velmora
