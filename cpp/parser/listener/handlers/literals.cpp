// Literals written in the text: one token record each, which the parent's
// parameters name by the literal's node hash.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

void exit_plain_literal(CustomOlvexListener& l, const ParseNode& ctx) { l.register_literal(ctx); }

// The formatter keeps a backticked string backticked.
void exit_string_literal(CustomOlvexListener& l, const ParseNode& ctx) {
    Value details;
    if (ctx.text().starts_with("`"))
        details = make_dict({{"stylistic_details", make_dict({{"quote_style", Value("BACKTICK")}})}});
    l.register_literal(ctx, details);
}

}  // namespace

void add_literal_handlers(ListenerHandlerTable& table) {
    for (const char* rule : {"IntegerLiteral", "DecimalLiteral", "DoubleLiteral", "BooleanLiteral", "BinaryLiteral"})
        table.add_exit(rule, &exit_plain_literal);
    table.add_exit("StringLiteral", &exit_string_literal);
}

}  // namespace velmora
