// Casts, written as a call (CAST, TRY_CAST, UNSAFE_CAST) or postfix (::):
// the value and the target type's key.
#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"

namespace velmora {

namespace {

// The target type is read from ctx under the same label for both spellings; only the value's label
// differs, so the callers pass that node in.
void register_cast(CustomOlvexListener& l, const ParseNode& ctx, std::string function, const ParseNode& value) {
    Value params = Value::list({Value(l.key(value)), Value(l.key(ctx.get("standaloneType")))});
    l.register_feature(ctx, {.function = std::move(function), .params = params, .stylistic_form = StylisticFormEnum::OPERATOR});
}

void exit_cast(CustomOlvexListener& l, const ParseNode& ctx) {
    const std::string keyword = l.text_of(ctx.get("function"));
    // The comparison is exact, and the accepted keyword becomes the function name unchanged.
    if (keyword != "CAST" && keyword != "TRY_CAST" && keyword != "UNSAFE_CAST")
        raise_user_exception(ctx, "CAST-INVALID-FUNCTION", "CAST: " + keyword + " is not a valid cast function");
    register_cast(l, ctx, keyword, ctx.get("expression"));
}

// The postfix form registers under a name of its own, which keeps it distinct from CAST although
// the parameters have the same layout.
void exit_cast_pg(CustomOlvexListener& l, const ParseNode& ctx) {
    register_cast(l, ctx, "CAST_PG", ctx.get("chainableExpression"));
}

}  // namespace

void add_cast_handlers(ListenerHandlerTable& table) {
    table.add_exit("Cast", &exit_cast);
    table.add_exit("CastPg", &exit_cast_pg);
}

}  // namespace velmora
