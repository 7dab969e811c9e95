// AND, OR and NOT: one record per connective node over its own direct
// operands; nested connectives stay records of their own.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

bool is_operand(const std::optional<std::string>& name) {
    return name == "Predicated" || name == "And" || name == "Or" || name == "LogicalNot";
}

void register_logical(CustomOlvexListener& l, const ParseNode& ctx, const char* function) {
    Value params = Value::list();
    for (const ParseNode& child : ctx.children())
        if (is_operand(l.get_class_name(child))) params.items().push_back(Value(l.key(child)));
    l.register_feature(ctx, {.function = function, .params = params, .stylistic_form = StylisticFormEnum::KEYWORD});
}

void exit_and(CustomOlvexListener& l, const ParseNode& ctx) { register_logical(l, ctx, "AND"); }
void exit_or(CustomOlvexListener& l, const ParseNode& ctx) { register_logical(l, ctx, "OR"); }
void exit_not(CustomOlvexListener& l, const ParseNode& ctx) { register_logical(l, ctx, "NOT"); }

}  // namespace

void add_logical_handlers(ListenerHandlerTable& table) {
    table.add_exit("And", &exit_and);
    table.add_exit("Or", &exit_or);
    table.add_exit("LogicalNot", &exit_not);
}

}  // namespace velmora
