/*
 * Checks a window call in two stages and raises a user error at the first rule it breaks. The
 * first stage holds for any target: the number of arguments, the words of ORDER BY and of the
 * frame, and which bounds carry an offset. The second needs a target language and applies the
 * limits of DataFusion and BigQuery. Later checks lean on earlier ones, for instance on a frame
 * with a unit having a start bound, so their order matters. A small wrapper around the context
 * reads the arguments and words the errors.
 */
#include "translator/inference/window_validation.hpp"

#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/functions/catalogue/window_templates.hpp"
#include "translator/functions/window_words.hpp"

namespace velmora::inference {

namespace {

using catalogue::WindowWordKind;

std::string dialect_text(LanguageEnum language) { return "LanguageEnum." + enum_name(language); }

std::string known_words(WindowWordKind kind) {
    std::string out;
    for (const catalogue::WindowWord& word : catalogue::window_words(kind))
        out += (out.empty() ? "" : ", ") + std::string(word.written);
    return out;
}

// Holds the context by reference, so it must not outlive the one it was made from.
struct WindowCall {
    const InferenceContext& ctx;
    std::string shown;  // the call as users write it: "SUM()"

    explicit WindowCall(const InferenceContext& c) : ctx(c), shown(catalogue::window::sql_name(c.function) + "()") {}

    // An argument left out gives an empty list, so callers can count and loop without a separate
    // test.
    std::vector<ExprPtr> items(std::string_view position) const {
        const ExprPtr expr = ctx.param(position);
        if (ctx.is_empty_arg(*expr)) return {};
        return ctx.inner_exprs(expr);
    }

    bool given(std::string_view position) const { return !ctx.is_empty_arg(*ctx.param(position)); }

    // The written form of a word, or none when the word was left out.
    std::optional<std::string_view> word(const ExprPtr& expr, WindowWordKind kind, const std::string& what,
                                         const std::string& code, std::string_view position) const {
        if (ctx.is_empty_arg(*expr)) return std::nullopt;
        // An expression that is not a literal leaves a value that is no string, so it skips the
        // lookup and is reported as "that is no literal word".
        const Value value = expr->is_literal() ? expr->get_value() : Value();
        if (value.is_str())
            if (auto written = catalogue::written_window_word(kind, value.as_str())) return written;
        const std::string named = value.is_str() ? py_repr(value) : std::string("that is no literal word");
        ctx.raise_user_exception(code, shown + " " + what + " " + named + " is not one of " + known_words(kind),
                                 position);
    }
    // For the frame words, which share one error code and are single arguments found by position.
    std::optional<std::string_view> word(std::string_view position, WindowWordKind kind, const std::string& what) const {
        return word(ctx.param(position), kind, what, "WINDOW-FRAME-NOT-VALID", position);
    }

    [[noreturn]] void refuse(const std::string& code, const std::string& message) const {
        ctx.raise_user_exception(code, shown + " " + message);
    }
};

void check_arguments(const WindowCall& call) {
    const auto [fewest, most] = catalogue::window::argument_bounds(call.ctx.function);
    const size_t given = call.items("expressions").size();
    if (given >= fewest && given <= most) return;
    // The error names the bound that was crossed: with bounds 1 and 2, no argument is reported
    // against 1 and three arguments against 2. It is raised through the context with its code and
    // message kept.
    const UserException refused = invalid_argument_count(catalogue::window::sql_name(call.ctx.function),
                                                         static_cast<int64_t>(given < fewest ? fewest : most),
                                                         static_cast<int64_t>(given));
    call.ctx.raise_user_exception(refused.code(), refused.message());
}

}  // namespace

void validate_window_call(const InferenceContext& ctx) {
    const WindowCall call(ctx);
    check_arguments(call);

    // ORDER BY: every direction and null ordering a fixed word.
    const std::vector<ExprPtr> keys = call.items("order_by");
    const std::vector<ExprPtr> directions = call.items("order_by_asc_desc");
    const std::vector<ExprPtr> null_orders = call.items("order_by_nulls");
    // A key without a direction word counts as ascending, and one without a null ordering as not
    // NULLS FIRST.
    std::vector<bool> descending(keys.size(), false), nulls_first(keys.size(), false);
    // Words beyond the number of keys are still checked for spelling, but the test on i keeps them
    // from being stored out of range.
    for (size_t i = 0; i < directions.size(); ++i)
        if (auto w = call.word(directions[i], WindowWordKind::Direction, "ORDER BY direction", "WINDOW-ORDER-NOT-VALID",
                               "order_by_asc_desc");
            w && i < keys.size())
            descending[i] = *w == "DESC";
    for (size_t i = 0; i < null_orders.size(); ++i)
        if (auto w = call.word(null_orders[i], WindowWordKind::NullOrder, "ORDER BY null ordering",
                               "WINDOW-ORDER-NOT-VALID", "order_by_nulls");
            w && i < keys.size())
            nulls_first[i] = *w == "FIRST";

    // The frame: a unit, a start bound and, for BETWEEN, an end bound; an
    // offset exactly with n PRECEDING and n FOLLOWING.
    const auto unit = call.word("frame_type", WindowWordKind::FrameUnit, "frame unit");
    const auto begin = call.word("frame_begin", WindowWordKind::FrameBound, "frame bound");
    const auto end = call.word("frame_end", WindowWordKind::FrameBound, "frame bound");
    const bool begin_offset = call.given("frame_begin_expr"), end_offset = call.given("frame_end_expr");
    // Without a unit the bounds have had their words checked, but their combination is not looked
    // at.
    if (unit) {
        if (!begin) call.refuse("WINDOW-FRAME-NOT-VALID", "frame " + std::string(*unit) + " has no start bound");
        // Begin is known to be set here, as refuse does not return. PRECEDING without an offset is
        // refused, and so is CURRENT ROW with one; an end offset without an end bound is caught by
        // the last clause.
        if (catalogue::is_offset_bound(*begin) != begin_offset || (end && catalogue::is_offset_bound(*end) != end_offset) ||
            (!end && end_offset))
            call.refuse("WINDOW-FRAME-NOT-VALID", "frame bound takes an offset with PRECEDING and FOLLOWING only, and "
                                                  "needs one there");
    }

    // With no target language the rules above are all that can be applied.
    if (!ctx.language) return;
    const LanguageEnum language = *ctx.language;
    const std::string& function = ctx.function;
    const bool by_key = function == "WF_MIN_BY" || function == "WF_MAX_BY";
    if (by_key && (language == LanguageEnum::DATAFUSION || language == LanguageEnum::BIGQUERY))
        call.refuse("WINDOW-FUNCTION-NOT-SUPPORTED", "has no window form for " + dialect_text(language));
    if (language != LanguageEnum::BIGQUERY) return;

    // BigQuery's own rules for windows.
    const bool ordered = !keys.empty();
    // Among functions that ignore the frame, all but WF_ROW_NUMBER need an ordering; among the
    // others, only the three listed here do. The rest may still need one because of their frame,
    // which is checked further down.
    if (!ordered && (catalogue::window::ignores_frame(function) ? function != "WF_ROW_NUMBER"
                                                                 : function == "WF_FIRST_VALUE" ||
                                                                       function == "WF_LAST_VALUE" ||
                                                                       function == "WF_NTH_VALUE"))
        call.refuse("WINDOW-ORDER-BY-REQUIRED", "needs an ORDER BY in its window for " + dialect_text(language));
    // Either an ORDER BY or a frame unit is enough to refuse, even a frame that spans the whole
    // partition.
    if ((function == "WF_COUNT_DISTINCT" || function == "WF_APPROX_DISTINCT") && (ordered || unit))
        call.refuse("WINDOW-FUNCTION-NOT-SUPPORTED",
                    "counts distinct values only over whole partitions (no ORDER BY, no frame) for " +
                        dialect_text(language));
    // From here on the rules concern the frame, so calls without one, or whose function ignores
    // it, are done.
    if (!unit || catalogue::window::ignores_frame(function)) return;
    if (*unit == "GROUPS") call.refuse("WINDOW-FRAME-NOT-SUPPORTED", "frame GROUPS is not supported for " + dialect_text(language));
    // A frame with no end bound does not count as the whole partition, even when it starts at
    // UNBOUNDED PRECEDING, so it needs an ORDER BY.
    const bool unbounded = *begin == "UNBOUNDED PRECEDING" && end && *end == "UNBOUNDED FOLLOWING";
    if (!ordered && !unbounded)
        call.refuse("WINDOW-ORDER-BY-REQUIRED", "needs an ORDER BY for a frame that is not the whole partition for " +
                                                    dialect_text(language));
    if (*unit == "RANGE" && (begin_offset || end_offset)) {
        // A frame with an offset is never the whole partition, so a call without keys was refused
        // just above and a wrong count here means two or more.
        if (keys.size() != 1 || !ctx.expr_type(*keys.front())->is_numeric())
            call.refuse("WINDOW-FRAME-NOT-SUPPORTED", "frame RANGE with an offset needs exactly one numeric ORDER BY "
                                                      "key for " + dialect_text(language));
        // BigQuery places NULLs first for ASC and last for DESC, and such a
        // frame takes no second key to place them otherwise; only a frame
        // with an unbounded end sees where they are.
        const bool moved = nulls_first[0] == descending[0];
        // The prefix covers both UNBOUNDED PRECEDING and UNBOUNDED FOLLOWING. RANGE BETWEEN 5
        // PRECEDING AND CURRENT ROW has neither, so it passes with either null ordering.
        const bool reaches_nulls = std::string_view(*begin).starts_with("UNBOUNDED") ||
                                   (end && std::string_view(*end).starts_with("UNBOUNDED"));
        if (moved && reaches_nulls)
            call.refuse("WINDOW-FRAME-NOT-SUPPORTED",
                        "frame RANGE with an offset and an unbounded end needs NULLS FIRST for an ascending key, NULLS "
                        "LAST for a descending one, for " + dialect_text(language));
    }
}

}  // namespace velmora::inference
