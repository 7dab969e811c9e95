// Aggregations (FILTER, GROUP BY, ARRAY_AGG's ORDER BY and LIMIT), window
// functions (OVER with PARTITION BY, ORDER BY and the frame) and source
// connections with their properties.
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/format/helpers_frames.hpp"

namespace velmora::format {

using namespace frames;

namespace {

// Turns a list of parameter names into a list Value, keeping their order, so that a factory can
// store it in its configuration dict. An empty list gives an empty list Value.
Value names_value(const std::vector<std::string>& names) {
    Value out = Value::list();
    for (const auto& n : names) out.items().push_back(Value(n));
    return out;
}

// line, "FILTER (WHERE " condition ")" when the call has a condition.
void append_filter(const FormatCall& call, std::vector<Doc>& parts) {
    // Both aggregation printers call this after the closing bracket of the call, so the clause
    // lands outside the arguments. The parts go to the end of the caller's vector, and an absent
    // condition leaves it unchanged.
    Value where = call.p("where");
    if (call.ne(where)) parts.insert(parts.end(), {line(), text("FILTER (WHERE "), call.recurse(where), text(")")});
}

// An array gives one Doc per key and a single expression gives a list of one, so callers can join
// the result without telling the two apart. Callers test that group_by is given first, since
// nothing here does.
std::vector<Doc> group_by_items(const FormatCall& call, const Value& group_by) {
    return rendered(call, is_array_value(group_by) ? call.items(group_by) : ValueList{group_by});
}

// A literal's value as text (frame units and bounds).
std::string value_text(const Value& v) { return py_str(literal_value(v, "a window frame value")); }

// A property or address value: masked unless the call prints the user's
// own text back (a credential property is masked whole).
Doc shown_value(const FormatCall& call, const std::string& name, const Value& value) {
    // The order of the tests matters: without masking the value is printed in full, a credential
    // name then hides the whole value, and the remaining values go through recurse_masked.
    if (!call.mask_credentials) return call.recurse(value);
    if (is_credential_property(name)) return text("'********'");
    return call.recurse_masked(value);
}

// line, "WITH (", the given properties one per line, ")"; nothing when none
// is given.
Doc properties_block(const FormatCall& call, const std::vector<std::string>& names) {
    std::vector<Doc> items;
    for (const std::string& name : names) {
        // Properties are written in the order of names, not in the order the user gave them. The
        // name is upper-cased, so a given "timeout" becomes "TIMEOUT = " and its value.
        Value value = call.p(name);
        if (call.ne(value)) items.push_back(cat(text(to_upper(name) + " = "), shown_value(call, name, value)));
    }
    // Returning before the frame is built keeps an empty "WITH ()" out of the text.
    if (items.empty()) return EMPTY();
    return cat(line(), text("WITH ("), indent(cat(softline(), join_with_comma_line(items))), softline(), text(")"));
}

}  // namespace

// ------------------------------------------------------------------ aggregations

FormattingFunctionPtr format_aggregation(const std::string& display_name, const std::vector<std::string>& expr_params,
                                         const std::vector<std::string>& optional_params) {
    // The configuration repeats what the lambda captures: the body reads only its captures, while
    // this dict is handed to the function object as its keywords. A new factory argument that
    // shapes the output belongs in both.
    Value config = make_dict({{"display_name", Value(display_name)},
                              {"expr_params", names_value(expr_params)},
                              {"_optional", names_value(optional_params)}});
    // The lambda outlives this factory call, so it must capture by value; capturing the reference
    // parameters by reference would leave them dangling.
    return product("_format_aggregation_fmt", config, [=](const FormatCall& call, const Dict&) {
        std::vector<Doc> args;
        for (const std::string& name : expr_params) args.push_back(call.arg(name));
        // Required parameters are rendered without a test, while optional ones are tested first
        // and leave no gap when absent. With one required x and an absent optional y, the call
        // prints as NAME(x).
        for (const std::string& name : optional_params) {
            Value v = call.p(name);
            if (call.ne(v)) args.push_back(call.recurse(v));
        }
        // The call comes first, then FILTER, then GROUP BY. The outer group lets the clauses stay
        // on the line of the call when everything fits.
        std::vector<Doc> parts{call_layout(display_name, args)};
        append_filter(call, parts);
        Value group_by = call.p("group_by");
        // The keys are joined by plain ", " text, which holds no break point, so the list of keys
        // stays together; ARRAY_AGG joins its keys with breakable commas instead.
        if (call.ne(group_by))
            parts.insert(parts.end(), {line(), text("GROUP BY "), intersperse(text(", "), group_by_items(call, group_by))});
        return group(concat(parts));
    });
}

FormattingFunctionPtr make_format_aggregation_array_agg() {
    return plain("format_aggregation_array_agg", [](const FormatCall& call, const Dict&) {
        std::vector<Doc> inner{call.arg("expr")};
        // ORDER BY and LIMIT belong inside the brackets of ARRAY_AGG, so they are gathered with
        // the expression before the frame is built. For x ordered by y with limit 3 the flat text
        // is ARRAY_AGG(x ORDER BY y LIMIT 3).
        std::vector<Doc> order_items = build_order_by_items(call);
        if (!order_items.empty()) inner.insert(inner.end(), {line(), text("ORDER BY "), join_with_comma_line(order_items)});
        Value limit = call.p("limit");
        if (call.ne(limit)) inner.insert(inner.end(), {line(), text("LIMIT "), call.recurse(limit)});
        std::vector<Doc> parts{soft_frame("ARRAY_AGG(", concat(inner))};
        // FILTER and GROUP BY are added after the frame is closed, and so follow the bracket.
        append_filter(call, parts);
        Value group_by = call.p("group_by");
        if (call.ne(group_by))
            parts.insert(parts.end(), {line(), text("GROUP BY "), join_with_comma_line(group_by_items(call, group_by))});
        return group(concat(parts));
    });
}

// ------------------------------------------------------------------ window functions

FormattingFunctionPtr format_window_function(const std::string& display_name) {
    // Builds the printer of one window function in two halves, the call and its OVER clause. Each
    // present clause becomes one entry of `over`, and the order of the pushes is the order in the
    // text: partition, order, frame.
    return product("_format_window_function_fmt", make_dict({{"display_name", Value(display_name)}}),
                   [display_name](const FormatCall& call, const Dict&) {
                       Value expressions = call.p("expressions");
                       std::vector<Doc> args;
                       if (call.ne(expressions)) args = rendered(call, operands(call, expressions));
                       // With no arguments the brackets are plain text, so no line break can fall
                       // between them.
                       Doc function_part = args.empty() ? text(display_name + "()") : call_layout(display_name, args);

                       std::vector<Doc> over;
                       Value partition = call.p("partition_by");
                       if (call.ne(partition))
                           over.push_back(cat(text("PARTITION BY "),
                                              join_with_comma_line(rendered(call, operands(call, partition)))));
                       std::vector<Doc> order_items = build_order_by_items(call);
                       if (!order_items.empty())
                           over.push_back(cat(text("ORDER BY "), join_with_comma_line(order_items)));
                       Value frame_type = call.p("frame_type");
                       if (call.ne(frame_type)) {
                           std::vector<Doc> frame{text(value_text(frame_type))};
                           Value frame_end = call.p("frame_end");
                           // The presence of frame_end alone selects the BETWEEN form. Type ROWS,
                           // begin expression 2, begin PRECEDING and end CURRENT ROW give "ROWS
                           // BETWEEN 2 PRECEDING AND CURRENT ROW"; without the end the same frame
                           // reads "ROWS 2 PRECEDING".
                           const bool between = call.ne(frame_end);
                           if (between) frame.push_back(text(" BETWEEN"));
                           Value begin_expr = call.p("frame_begin_expr");
                           // The offset expression is optional and precedes its bound; a bound
                           // without an offset is written alone.
                           if (call.ne(begin_expr)) frame.insert(frame.end(), {text(" "), call.recurse(begin_expr)});
                           Value begin = call.p("frame_begin");
                           if (call.ne(begin)) frame.insert(frame.end(), {text(" "), text(value_text(begin))});
                           // The end offset is read only in the BETWEEN form, as it has no place
                           // in the text otherwise.
                           if (between) {
                               frame.push_back(text(" AND"));
                               Value end_expr = call.p("frame_end_expr");
                               if (call.ne(end_expr)) frame.insert(frame.end(), {text(" "), call.recurse(end_expr)});
                               frame.insert(frame.end(), {text(" "), text(value_text(frame_end))});
                           }
                           over.push_back(concat(frame));
                       }
                       Doc over_part;
                       if (over.empty()) {
                           over_part = text(" OVER ( )");
                       } else {
                           std::vector<Doc> lines;
                           // Each clause starts with its own line(), so when the group breaks
                           // every clause stands on a separate indented line. The inner group lets
                           // the window break apart from the call before it.
                           for (const Doc& part : over) lines.push_back(cat(line(), part));
                           over_part = group(cat(text(" OVER ("), indent(concat(lines)), line(), text(")")));
                       }
                       return group(cat(function_part, over_part));
                   });
}

// ------------------------------------------------------------------ source connections

FormattingFunctionPtr format_source_with_properties(const std::string& name, const std::string& dsn_param,
                                                    const std::vector<std::string>& property_params) {
    Value config = make_dict({{"name", Value(name)},
                              {"dsn_param", Value(dsn_param)},
                              {"property_params", names_value(property_params)}});
    return product("_format_source_with_properties_fmt", config, [=](const FormatCall& call, const Dict&) {
        // The connection string goes through shown_value under its parameter name, so it follows
        // the same masking rules as the properties.
        Doc dsn = shown_value(call, dsn_param, call.p(dsn_param));
        return soft_frame(name + "(", cat(dsn, properties_block(call, property_params)));
    });
}

FormattingFunctionPtr make_format_external_redis() {
    return plain("format_external_redis", [](const FormatCall& call, const Dict&) {
        // KEY and FROM are always written; only FIELD, which stands between them, depends on its
        // parameter.
        std::vector<Doc> parts{text("KEY "), call.arg("key")};
        Value field = call.p("field");
        if (call.ne(field)) parts.push_back(cat(line(), text("FIELD "), call.recurse(field)));
        parts.push_back(cat(line(), text("FROM "), call.arg("source")));
        return soft_frame("EXTERNAL_REDIS(", concat(parts));
    });
}

FormattingFunctionPtr make_format_external_http() {
    return plain("format_external_http", [](const FormatCall& call, const Dict&) {
        // The address may carry a user and password (https://user:pw@host).
        Doc source = cat(text("FROM "), shown_value(call, "source", call.p("source")));
        // This order is the order of the printed properties. The list is static because it does
        // not change between calls.
        static const std::vector<std::string> names = {"method", "path", "headers", "query_params", "body", "timeout"};
        return soft_frame("EXTERNAL_HTTP(", cat(source, properties_block(call, names)));
    });
}

}  // namespace velmora::format
