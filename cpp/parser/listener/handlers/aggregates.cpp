// Aggregate calls (NAME(args) [ORDER BY] [LIMIT] [FILTER] [GROUP BY]) and
// window calls (NAME(args) OVER (...)): each a fixed positional layout of the
// call's parts under "AGG_" or "WF_" followed by the name.
#include <array>

#include "parser/listener/custom_listener.hpp"
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

// How an aggregate lays its arguments out.
enum class AggregateRow { ArrayAgg, Single, Statistic, Percentile, MinMax, MinMaxBy };

// One row of the name table: the exact spelling of an aggregate and the layout its arguments take.
// Several names share a layout, so exit_aggregate switches on the layout and needs the name only
// for the lookup, the messages and the "AGG_" prefix.
struct AggregateName {
    std::string_view name;
    AggregateRow row;
};

// The array size must follow the entries: a size too small does not compile, and one too large
// leaves trailing entries with an empty name and the first layout, ArrayAgg. Names are matched
// exactly, case included.
constexpr std::array<AggregateName, 25> kAggregates{{
    {"ARRAY_AGG", AggregateRow::ArrayAgg},
    {"SUM", AggregateRow::Single},          {"COUNT", AggregateRow::Single},
    {"AVG", AggregateRow::Single},          {"ANY_VALUE", AggregateRow::Single},
    {"COUNT_IF", AggregateRow::Single},     {"COUNT_DISTINCT", AggregateRow::Single},
    {"APPROX_DISTINCT", AggregateRow::Single}, {"BOOL_AND", AggregateRow::Single},
    {"BOOL_OR", AggregateRow::Single},      {"STDDEV_POP", AggregateRow::Single},
    {"STDDEV_SAMP", AggregateRow::Single},  {"VAR_POP", AggregateRow::Single},
    {"VAR_SAMP", AggregateRow::Single},
    {"CORR", AggregateRow::Statistic},      {"COVAR_POP", AggregateRow::Statistic},
    {"COVAR_SAMP", AggregateRow::Statistic}, {"REGR_SLOPE", AggregateRow::Statistic},
    {"REGR_INTERCEPT", AggregateRow::Statistic}, {"REGR_R2", AggregateRow::Statistic},
    {"APPROX_PERCENTILE", AggregateRow::Percentile},
    {"MIN", AggregateRow::MinMax},          {"MAX", AggregateRow::MinMax},
    {"MIN_BY", AggregateRow::MinMaxBy},     {"MAX_BY", AggregateRow::MinMaxBy},
}};

// The most arguments a row places; more would be silently lost.
int64_t arguments_used(AggregateRow row) {
    // These limits must agree with the argument() calls in exit_aggregate's switch. A layout that
    // places another argument needs its limit raised here too, or the call is refused before the
    // layout is reached.
    switch (row) {
        case AggregateRow::ArrayAgg:
        case AggregateRow::Single: return 1;
        case AggregateRow::Statistic:
        case AggregateRow::Percentile:
        case AggregateRow::MinMax: return 2;
        case AggregateRow::MinMaxBy: return 3;
    }
    // Reached only by a value outside the enum, since the switch covers each enumerator.
    return 0;
}

// A null result means the layout has no lower limit. The caller also takes a non-null result as
// the sign that fewer than two arguments are refused, so a message added here brings that check
// with it. The "exactly" in two of the messages is completed by arguments_used, which caps those
// layouts at 2.
const char* too_few_message(AggregateRow row) {
    switch (row) {
        case AggregateRow::Statistic: return " requires exactly 2 arguments (y, x)!";
        case AggregateRow::Percentile: return " requires exactly 2 arguments (expr, percentile)!";
        case AggregateRow::MinMaxBy: return " requires at least 2 arguments!";
        default: return nullptr;
    }
}

// The sort items' directions and null orderings, each logged as a keyword
// token (an absent one as an absent value).
Value sort_tokens(CustomOlvexListener& l, const NodeList& items, const char* label) {
    // One entry is added per sort item, even when the item has no such token, so index i here
    // belongs to sort key i.
    Value out = Value::list();
    for (const ParseNode& item : items) out.items().push_back(Value(l.log_token(item.get(label), "KeywordLiteral", true)));
    return out;
}

// Turns an empty list into an absent value, so that an ARRAY_AGG without ORDER BY carries no sort
// parameters instead of three empty lists.
Value none_if_empty(Value list) { return list.items().empty() ? Value() : list; }

// An argument that was not written becomes an absent value, which keeps the later parameters in
// their places: MIN(x) still gets four parameters, the last one absent.
Value argument(const Value& arguments, size_t i) {
    return i < arguments.items().size() ? arguments.items()[i] : Value();
}

void exit_aggregate(CustomOlvexListener& l, const ParseNode& ctx) {
    // Keys stay in the order the arguments were written, and the layouts below pick them by index.
    Value arguments = l.keys(ctx.get_list("expr"));
    const std::string name = l.text_of(ctx.get("function"));
    ParseNode where = ctx.get("where");
    Value filter = where ? Value(l.key(where)) : Value();
    Value group_by = l.keys(ctx.get_list("groupby"));
    NodeList sort_items = ctx.get_list("orderby");
    Value order_by = Value::list();
    for (const ParseNode& item : sort_items) order_by.items().push_back(Value(l.key(item.get("expression"))));
    Value directions = sort_tokens(l, sort_items, "ordering");
    Value null_orders = sort_tokens(l, sort_items, "nullOrdering");

    const AggregateName* entry = nullptr;
    for (const AggregateName& a : kAggregates)
        if (a.name == name) entry = &a;
    // Everything below dereferences entry, so this branch must leave the function by throwing.
    if (entry == nullptr) {
        raise_user_exception(ctx, "AGGREGATE-FUNCTION-NOT-RECOGNIZED",
                             "Aggregate function function=" + py_repr_string(name) + " is not recognized!");
    }
    const int64_t given = static_cast<int64_t>(arguments.items().size());
    // CORR(y) has given = 1 and a message, so it is refused; MIN(x) has no message and goes on.
    // SUM() also passes with given = 0, and its first parameter is then absent.
    if (const char* message = too_few_message(entry->row); message != nullptr && given < 2) {
        raise_user_exception(ctx, "AGGREGATE-FUNCTION-NOT-ENOUGH-ARGUMENTS",
                             "Aggregate function function=" + py_repr_string(name) + message);
    }
    // CORR(a, b, c) gives 3 > 2 and is refused, while MIN_BY(a, b) gives 2 against a limit of 3
    // and passes with its third argument absent.
    if (given > arguments_used(entry->row)) {
        throw invalid_argument_count(name, arguments_used(entry->row), given, get_error_locations(ctx),
                                     find_feature_name(ctx));
    }

    Value params;
    // The count of extreme values is refused where it is written; the other
    // parameters keep the call's own positions.
    NodeList param_contexts;
    const NodeList written = ctx.get_list("expr");
    // Fills param_contexts up to param_index with empty nodes and puts the written argument last.
    // For MIN(x, 3), place_count(3, 1) makes four entries, of which only index 3 holds a node, the
    // one for the 3. Without that argument the list stays empty. The first index must match the
    // argument's place in params.
    auto place_count = [&](size_t param_index, size_t argument_index) {
        if (argument_index >= written.size()) return;
        param_contexts.assign(param_index + 1, ParseNode());
        param_contexts[param_index] = written[argument_index];
    };
    switch (entry->row) {
        case AggregateRow::ArrayAgg: {
            ParseNode limits = ctx.get("offsetLimit");
            // The clause may be missing, or hold just one of LIMIT and OFFSET, so each node is
            // tested before it is read.
            ParseNode limit = limits ? limits.get("limit") : ParseNode();
            ParseNode offset = limits ? limits.get("offset") : ParseNode();
            Value limit_key = limit ? Value(row_count_token(l, limit, "LIMIT")) : Value();
            Value offset_key = offset ? Value(row_count_token(l, offset, "OFFSET")) : Value();
            // Eight positions: value, grouping, filter, sort keys, directions, null orderings,
            // limit, offset. Absent parts keep their slot.
            params = Value::list({argument(arguments, 0), group_by, filter, none_if_empty(order_by),
                                  none_if_empty(directions), none_if_empty(null_orders), limit_key, offset_key});
            break;
        }
        case AggregateRow::Single: params = Value::list({argument(arguments, 0), group_by, filter}); break;
        // Both arguments lead here, ahead of grouping and filter. The MinMax layouts instead put
        // their optional count after the filter, so the two-argument cases cannot be merged.
        case AggregateRow::Statistic:
        case AggregateRow::Percentile:
            params = Value::list({argument(arguments, 0), argument(arguments, 1), group_by, filter});
            break;
        case AggregateRow::MinMax:
            params = Value::list({argument(arguments, 0), group_by, filter, argument(arguments, 1)});
            place_count(3, 1);
            break;
        // The count is the third argument and the fifth parameter, hence place_count(4, 2):
        // MIN_BY(a, b, 5) marks the node of the 5 at index 4.
        case AggregateRow::MinMaxBy:
            params = Value::list({argument(arguments, 0), group_by, filter, argument(arguments, 1), argument(arguments, 2)});
            place_count(4, 2);
            break;
    }
    l.register_feature(ctx, {.function = "AGG_" + name,
                             .params = params,
                             .stylistic_form = StylisticFormEnum::OPERATOR,
                             .param_contexts = std::move(param_contexts)});
}

// A frame bound as (bound keyword key, offset expression key).
std::pair<Value, Value> extract_frame_bound(CustomOlvexListener& l, const ParseNode& bound) {
    // A bound that was not written gives two absent values, as does one matching none of the forms
    // below, so the caller can unpack the pair without a test.
    if (!bound) return {Value(), Value()};
    if (has_nodes(bound, "UNBOUNDED()"))
        return {Value(l.log_text("UNBOUNDED " + l.text_of(bound.get("boundType")), "CustomStringLiteral")), Value()};
    if (has_nodes(bound, "CURRENT()")) return {Value(l.log_text("CURRENT ROW", "CustomStringLiteral")), Value()};
    // Only the direction goes into the keyword; the offset travels as its own key. With "3
    // PRECEDING" the pair is the key of "PRECEDING" and the key of the expression 3.
    if (has_nodes(bound, "expression()")) {
        Value keyword(l.log_text(l.text_of(bound.get("boundType")), "CustomStringLiteral"));
        return {keyword, Value(l.key(bound.get("expression")))};
    }
    return {Value(), Value()};
}

void exit_window(CustomOlvexListener& l, const ParseNode& ctx) {
    // DENSE_RANK and RANK_DENSE are the same function, which the library
    // declares (and the formatter prints as DENSE_RANK) under WF_RANK_DENSE.
    const std::string name = l.text_of(ctx.get("function"));
    // The upper-casing serves the comparison alone; any other name follows "WF_" just as text_of
    // returns it.
    const std::string function = "WF_" + (to_upper(name) == "DENSE_RANK" ? std::string("RANK_DENSE") : name);
    Value arguments = has_nodes(ctx, "expression()") ? l.keys(ctx.get_list("expression")) : Value();
    ParseNode over = ctx.get("over");
    // Partition, sort order and frame are all read from this node, so the check has to come first.
    if (!over) throw ApplicationException("WINDOW-WITHOUT-OVER", "A window call has no OVER clause");
    Value partition = has_nodes(over, "partition") ? l.keys(over.get_list("partition")) : Value();
    // These three stay absent, not empty, when OVER has no sort items; otherwise they are lists of
    // equal length.
    Value order_by, directions, null_orders;
    if (NodeList items = over.get_list("sortItem"); !items.empty()) {
        order_by = Value::list();
        for (const ParseNode& item : items) order_by.items().push_back(Value(l.get_hash(item.get("expression"))));
        directions = sort_tokens(l, items, "ordering");
        null_orders = sort_tokens(l, items, "nullOrdering");
    }
    // Without a frame all five stay absent. A frame with only a starting bound leaves end and
    // end_expr absent.
    Value frame_type, begin, begin_expr, end, end_expr;
    if (ParseNode frame = over.get("windowFrame")) {
        frame_type = Value(l.log_text(l.text_of(frame.get("frameType")), "CustomStringLiteral"));
        if (ParseNode first = frame.get("begin")) std::tie(begin, begin_expr) = extract_frame_bound(l, first);
        if (ParseNode second = frame.get("end")) std::tie(end, end_expr) = extract_frame_bound(l, second);
    }
    // Ten positions, always filled in this order. Each bound takes two neighbouring slots, keyword
    // then offset.
    l.register_feature(ctx, {.function = function,
                             .params = Value::list({arguments, partition, order_by, directions, null_orders, frame_type,
                                                    begin, begin_expr, end, end_expr}),
                             .stylistic_form = StylisticFormEnum::OPERATOR});
}

}  // namespace

void add_aggregate_handlers(ListenerHandlerTable& table) {
    table.add_exit("AggregateFunction", &exit_aggregate);
    table.add_exit("WindowFunction", &exit_window);
}

}  // namespace velmora
