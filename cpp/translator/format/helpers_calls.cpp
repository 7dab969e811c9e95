// Variadic calls and array combinations, value bindings, TRANSFORM, macro
// calls, index functions, external sources, column and SQL bindings, and
// the literal, statement and directive forms.
#include <map>

#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/format/helpers_frames.hpp"

namespace velmora::format {

using namespace frames;

namespace {

// Gives the text between the first argument and the macro name of a chained call. An empty
// optional equals neither enumerator, so a call without an operator falls through to the dot.
const char* chaining_text(std::optional<ChainingOperatorEnum> op) {
    if (op == ChainingOperatorEnum::ARROW) return " -> ";
    if (op == ChainingOperatorEnum::PIPE) return " |> ";
    return ".";
}

// Strips whitespace at both ends and keeps it inside: " a b " becomes "a b".
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    // Text that is empty or all whitespace has no first character to keep; substr would throw on
    // npos, so the empty string is returned here.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The soft-framed reader of the SQL and view families: the query, then ON
// and AS when given.
FormattingFunctionPtr external_reader(const std::string& name, const std::string& keyword, bool reads_type) {
    return plain(name, [keyword, reads_type](const FormatCall& call, const Dict&) {
        std::vector<Doc> parts{call.arg("query")};
        Value on = call.p("on_condition");
        if (call.ne(on)) parts.push_back(cat(line(), text("ON "), call.recurse(on)));
        // The type parameter is looked up only when reads_type is set, so a function without one
        // is never asked for it.
        if (reads_type) {
            Value type = call.p("type");
            if (call.ne(type)) parts.push_back(cat(line(), text("AS "), render_bare_type(type)));
        }
        return soft_frame(keyword, concat(parts));
    });
}

// Builds the extractors, which print as keyword, column, FROM source, AS type. named_column
// chooses whether the column is written as a field name or rendered as an ordinary expression.
FormattingFunctionPtr external_extractor(const std::string& name, const std::string& keyword, bool named_column) {
    return plain(name, [keyword, named_column](const FormatCall& call, const Dict&) {
        Value column = call.p("column");
        Doc column_doc = named_column ? render_field_name(column) : call.recurse(column);
        // The source is rendered in a statement of its own because C++ leaves the evaluation order
        // of arguments to cat open; this way the column is always rendered before it.
        Doc source = call.arg("source");
        return soft_frame(keyword, cat(column_doc, text(" FROM "), source, text(" AS "), render_bare_type(call.p("type"))));
    });
}

}  // namespace

// ------------------------------------------------------------------ variadic calls

FormattingFunctionPtr format_variadic_op(const std::string& display_name, const std::string& param_name) {
    // param_name tells the body which parameter holds the arguments. That parameter may be an
    // array or one expression; operands turns both into a list.
    Value config = make_dict({{"display_name", Value(display_name)}, {"param_name", Value(param_name)}});
    return product("_format_variadic_op_fmt", config, [=](const FormatCall& call, const Dict&) {
        return call_layout(display_name, rendered(call, operands(call, call.p(param_name))));
    });
}

FormattingFunctionPtr make_format_concat_fn() {
    return plain(
        "format_concat_fn",
        [](const FormatCall& call, const Dict& details) {
            ValueList exprs = operands(call, call.p("exprs"));
            // The details are looked up by key and the result is a pointer, so it is tested for
            // null before its text is read.
            const Value* style = details.get(Value("concat_style"));
            // The infix form is used only for exactly two operands. With three, or with another
            // style or none, the text falls back to CONCAT(a, b, c).
            if (style && style->is_text() && style->as_str() == "INFIX" && exprs.size() == 2) {
                // Each operand is rendered with the precedence of concatenation and the side it
                // stands on, which the function-call form below does not need because commas
                // separate its arguments.
                Doc left = call.recurse(exprs[0], ExprContext{Prec::CONCAT, Side::LEFT});
                Doc right = call.recurse(exprs[1], ExprContext{Prec::CONCAT, Side::RIGHT});
                return group(cat(left, line(), text("|| "), right));
            }
            return call_layout("CONCAT", rendered(call, exprs));
        },
        /*takes_details=*/true);
}

FormattingFunctionPtr make_format_concat_ws_fn() {
    return plain("format_concat_ws_fn", [](const FormatCall& call, const Dict&) {
        ValueList exprs = operands(call, call.p("exprs"));
        // The delimiter has its own parameter but is written as the first argument, ahead of the
        // expressions.
        std::vector<Doc> args{call.arg("delimiter")};
        for (const Doc& d : rendered(call, exprs)) args.push_back(d);
        return call_layout("CONCAT_WS", args);
    });
}

FormattingFunctionPtr make_format_array_concat_fn() {
    return plain("format_array_concat_fn", [](const FormatCall& call, const Dict&) {
        std::vector<Doc> args = rendered(call, operands(call, call.p("list_of_exprs")));
        // A single key given without an array is written as that key.
        std::vector<Doc> keys = bare_keys(call, call.p("deduplicated_on"));
        // The clause is glued to the last argument instead of being added as a new one, as a new
        // one would get a comma before it. Arrays a and b with key k give ARRAY_CONCAT(a, b
        // DEDUPLICATE ON k). The test on args guards back(), which is undefined on an empty
        // vector.
        if (!keys.empty() && !args.empty())
            args.back() = cat(args.back(), text(" DEDUPLICATE ON "), join_with_comma_line(keys));
        return call_layout("ARRAY_CONCAT", args);
    });
}

FormattingFunctionPtr make_format_zip_fn() {
    return plain("format_zip_fn", [](const FormatCall& call, const Dict&) {
        ValueList arrays = operands(call, call.p("arrays"));
        // Names pair with arrays by index, and the list is empty when no array of names is given.
        ValueList names = given_array_items(call, call.p("fields"));
        std::vector<Doc> args;
        for (size_t i = 0; i < arrays.size(); ++i) {
            Doc d = call.recurse(arrays[i]);
            // An array past the end of the names, or with an empty name, is written without AS.
            // Arrays a and b with the one name x give ZIP(a AS x, b).
            if (i < names.size() && is_nonempty(names[i])) d = cat(d, text(" AS "), render_field_name(names[i]));
            args.push_back(d);
        }
        return call_layout("ZIP", args);
    });
}

FormattingFunctionPtr make_format_array_merge_join_fn() {
    return plain("format_array_merge_join_fn", [](const FormatCall& call, const Dict&) {
        std::vector<Doc> args = rendered(call, operands(call, call.p("expressions")));
        std::vector<Doc> keys = bare_keys(call, call.p("joined"));
        // The arrays are joined first and the keys appended to the joined text, so no comma comes
        // before JOIN ON. bare_keys accepts an array of keys or a single key.
        Doc contents = join_with_comma_line(args);
        if (!keys.empty()) contents = cat(contents, text(" JOIN ON "), join_with_comma_line(keys));
        return soft_frame("ARRAY_MERGE(", contents);
    });
}

// ------------------------------------------------------------------ bindings, TRANSFORM, macro calls

FormattingFunctionPtr make_format_bind_values() {
    return plain("format_bind_values", [](const FormatCall& call, const Dict&) {
        Doc frame = soft_frame("BIND_VALUES(", call.arg("array"));
        // Only a true flag is written; a binding built without the flag
        // (a rewrite's, an older stored one) has none.
        Value ordinality;
        try {
            ordinality = call.p("ordinality");
        } catch (const ApplicationException& missing) {
            // Only the code for a missing parameter is read as "no flag"; any other failure is
            // thrown on so that it is not mistaken for one.
            if (missing.code() != "PARAM-NOT-FOUND") throw;
        }
        // If the lookup threw, ordinality still has its initial value, so the none test runs
        // before the value is handed to call.ne.
        if (!ordinality.is_none() && call.ne(ordinality)) {
            Value value = literal_value(ordinality, "an ordinality flag");
            // The suffix follows the closing bracket of the frame. A false flag prints nothing,
            // the same text as no flag.
            if (value.is_bool() && value.as_bool()) frame = cat(frame, text(" WITH ORDINALITY"));
        }
        return frame;
    });
}

FormattingFunctionPtr make_format_bind_value() {
    return plain("format_bind_value", [](const FormatCall& call, const Dict&) {
        return group(cat(text("BIND_VALUE("), call.arg("value"), text(")")));
    });
}

FormattingFunctionPtr make_format_transform() {
    return plain("format_transform", [](const FormatCall& call, const Dict&) {
        // The clauses have a fixed order: source, USING, KEY, METHOD, IMPORT. Each starts with
        // line(), so when the frame breaks every clause begins on a new line.
        std::vector<Doc> parts{call.arg("from")};
        parts.insert(parts.end(), {line(), text("USING ("), call.arg("raw_query"), text(")")});
        Value by = call.p("by");
        if (call.ne(by)) parts.insert(parts.end(), {line(), text("KEY "), call.recurse(by)});
        Value method = call.p("method");
        if (call.ne(method)) {
            Value value = literal_value(method, "a TRANSFORM method");
            // The method is written as a bare word, not as a quoted literal, so a value that is
            // not text is rejected here before as_str is called.
            if (!value.is_text()) throw TypeError("a TRANSFORM method must be a str, not " + value.type_name());
            parts.insert(parts.end(), {line(), text("METHOD "), text(value.as_str())});
        }
        Value imports = call.p("imports");
        if (call.ne(imports)) {
            // Imports are expanded only when the call carries local features; otherwise the list
            // stays empty and the IMPORT clause is left out.
            ValueList items = call.local_features.truthy() ? call.items(imports) : ValueList{};
            if (!items.empty())
                parts.insert(parts.end(), {line(), text("IMPORT "), join_with_comma_line(rendered(call, items))});
        }
        return soft_frame("TRANSFORM(", concat(parts));
    });
}

FormattingFunctionPtr make_format_potential_macro() {
    return plain("format_potential_macro", [](const FormatCall& call, const Dict&) {
        // The macro name is read from the function parameter as an identifier and always written
        // in double quotes.
        const std::string name = require_expr(call.p("function"), "a macro name")->get_value_identifier();
        const std::string quoted = "\"" + name + "\"";
        std::vector<Doc> args;
        // Arguments are stored as position_0, position_1 and so on, with no count kept. The loop
        // stops at the first position that is missing or empty, so an argument after a gap is not
        // reached; at most 100 are read.
        for (int i = 0; i < 100; ++i) {
            Value arg;
            try {
                arg = call.p("position_" + std::to_string(i));
            } catch (const std::exception&) {
                break;
            }
            if (!call.ne(arg)) break;
            args.push_back(call.recurse(arg));
        }
        // This return must come before the chained form, which takes args.front() and so needs at
        // least one argument.
        if (args.empty()) return text(quoted + "()");
        const bool chained = call.stylistic_form == StylisticFormEnum::CHAINED_OPERATOR ||
                             call.stylistic_form == StylisticFormEnum::CHAINED_FUNCTION;
        if (!chained) return call_layout(quoted, args);
        // In a chained call the first argument moves ahead of the name and the rest stay in the
        // brackets. Arguments a and b of macro m print as a."m"(b) with the default operator, or a
        // -> "m"(b) with ARROW.
        Doc head = cat(args.front(), text(chaining_text(call.chaining_operator)), text(quoted));
        // With only the receiver there is nothing left for the brackets, so they are written as
        // one text without break points.
        if (args.size() == 1) return group(cat(head, text("()")));
        return group(cat(head, text("("), indent(cat(softline(), join_with_comma_line({args.begin() + 1, args.end()}))),
                         softline(), text(")")));
    });
}

// ------------------------------------------------------------------ index functions and external sources

FormattingFunctionPtr format_index_function(const std::string& name) {
    return product("_format_index_function_fmt", make_dict({{"name", Value(name)}}),
                   [name](const FormatCall& call, const Dict&) {
                       // The index is written after BY as a field name, while the base is rendered
                       // as an ordinary expression.
                       Doc base = call.arg("base");
                       return soft_frame(name + "(", cat(base, text(" BY "), render_field_name(call.p("key"))));
                   });
}

FormattingFunctionPtr make_format_external_columns() {
    return plain("format_external_columns", [](const FormatCall& call, const Dict&) {
        // The first three lists are parallel: entry i of aliases and types belongs to column i,
        // and either may be shorter than the columns. The two bound lists pair with each other
        // instead, and are matched to columns by name.
        ValueList columns = call.items(call.p("source_columns"));
        ValueList aliases = call.items(call.p("aliases"));
        ValueList types = call.items(call.p("types"));
        ValueList bound_columns = call.items(call.p("bound_columns"));
        ValueList bound_features = call.items(call.p("bound_features"));
        // Gives the text to compare names by, or nothing when the value is no expression or holds
        // none. The callers test for that, so two missing names never count as a match.
        auto value_text = [](const Value& v) -> std::optional<std::string> {
            ExprPtr e = expr_of_value(v);
            if (!e || e->get_value().is_none()) return std::nullopt;
            return py_str(e->get_value());
        };
        std::vector<Doc> items;
        for (size_t i = 0; i < columns.size(); ++i) {
            std::vector<Doc> pieces{render_field_name(columns[i])};
            if (i < aliases.size() && is_nonempty(aliases[i]))
                pieces.insert(pieces.end(), {text(" AS "), render_bare_value(aliases[i])});
            // A column beyond the end of the types is written without a type.
            if (i < types.size()) pieces.insert(pieces.end(), {text(" "), render_bare_type(types[i])});
            const std::optional<std::string> column = value_text(columns[i]);
            // A parsed binding names an aliased column by its alias: matching the
            // source name alone would drop the binding from the formatted text.
            const std::optional<std::string> alias =
                i < aliases.size() && is_nonempty(aliases[i]) ? value_text(aliases[i]) : std::nullopt;
            // The pairs are scanned up to the shorter list. For column id with alias user_id, a
            // binding named user_id matches through the alias and prints as id AS user_id, the
            // type, then BIND TO and the feature.
            for (size_t j = 0; j < bound_columns.size() && j < bound_features.size(); ++j) {
                const std::optional<std::string> bound = value_text(bound_columns[j]);
                if (bound && ((column && *column == *bound) || (alias && *alias == *bound)))
                    pieces.insert(pieces.end(), {text(" BIND TO "), call.recurse(bound_features[j])});
            }
            items.push_back(concat(pieces));
        }
        Value source_type = call.p("source_type");
        Value source_content = call.p("source_content");
        const std::string kind = py_str(literal_value(source_type, "source_type"));
        // CSV and JSON sources select the inline keyword; every other source type gets the
        // external one. The comparison is case-sensitive.
        const std::string keyword = kind == "CSV" || kind == "JSON" ? "INLINE_COLUMNS(" : "EXTERNAL_COLUMNS(";
        // The hard frame puts the columns on lines of their own even when they would fit on one.
        // The footer is joined straight to the last column, so it brings its own separator.
        return hard_frame(keyword,
                          cat(join_with_comma_line(items), render_source_footer(source_type, source_content, call)));
    });
}

// The only one of the three readers that passes true, so the only one to print an AS type after
// the query.
FormattingFunctionPtr make_format_external_view() { return external_reader("format_external_view", "EXTERNAL_VIEW(", true); }
// Prints the query and an optional ON condition; with false, no type is looked up.
FormattingFunctionPtr make_format_external_sql_query() {
    return external_reader("format_external_sql_query", "EXTERNAL_SQL_QUERY(", false);
}
FormattingFunctionPtr make_format_external_view_query() {
    return external_reader("format_external_view_query", "EXTERNAL_VIEW_QUERY(", false);
}
// Passes true: the column is written as a field name.
FormattingFunctionPtr make_format_external_sql_extract() {
    return external_extractor("format_external_sql_extract", "EXTERNAL_SQL_EXTRACT(", true);
}
// Passes false: unlike the SQL extractor, the column is rendered as an expression through recurse.
FormattingFunctionPtr make_format_external_view_extract() {
    return external_extractor("format_external_view_extract", "EXTERNAL_VIEW_EXTRACT(", false);
}

// ------------------------------------------------------------------ column and SQL bindings

FormattingFunctionPtr make_format_bind_columns() {
    return plain("format_bind_columns", [](const FormatCall& call, const Dict&) {
        // A single column given without an array is accepted and handled as a list of one.
        std::vector<Doc> columns = field_names(operands(call, call.p("columns")));
        Value source_type = call.p("source_type");
        Value source_content = call.p("source_content");
        return hard_frame("BIND_COLUMNS(",
                          cat(join_with_comma_line(columns), render_source_footer(source_type, source_content, call)));
    });
}

FormattingFunctionPtr make_format_bind_sql() {
    // There is no group or line break around the query, so the brackets stay attached to it
    // however long it is.
    return plain("format_bind_sql", [](const FormatCall& call, const Dict&) {
        return cat(text("BIND_SQL("), call.arg("query"), text(")"));
    });
}

namespace {

// The tables of one query as the text writes them, a comma and a blank
// between them: the parse keeps them joined by a bare comma.
std::string table_list(const std::string& names) {
    // Copies the names one by one, trimming each, so "a,b , c" becomes "a, b, c".
    std::string out;
    for (size_t start = 0;;) {
        const size_t comma = names.find(',', start);
        // start is 0 only for the first name, since after a comma it is at least 1; the separator
        // is therefore never written at the front.
        if (start) out += ", ";
        // After the last comma find gives npos, which asks substr for the rest of the text. The
        // same npos ends the loop two lines below, once that last name has been added.
        out += trimmed(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

}  // namespace

FormattingFunctionPtr make_format_bind_sql_or() {
    return plain("format_bind_sql_or", [](const FormatCall& call, const Dict&) {
        ValueList queries = operands(call, call.p("queries"));
        // Entry i holds the tables of query i as one text. A query with no entry, or an empty one,
        // gets no FOR clause.
        ValueList tables = given_array_items(call, call.p("tables_per_query"));
        std::vector<Doc> items;
        for (size_t i = 0; i < queries.size(); ++i) {
            Doc item = cat(text("QUERY ("), call.recurse(queries[i]), text(")"));
            if (i < tables.size() && is_nonempty(tables[i])) {
                const std::string names = trimmed(py_str(literal_value(tables[i], "a table list")));
                // The entry is trimmed before this test, so one of blanks only counts as empty. A
                // comma in the text selects the plural: "a" gives FOR TABLE a, and "a,b" gives FOR
                // TABLES (a, b).
                if (!names.empty())
                    item = cat(item, text(names.find(',') != std::string::npos ? " FOR TABLES (" + table_list(names) + ")"
                                                                               : " FOR TABLE " + names));
            }
            items.push_back(item);
        }
        return hard_frame("BIND_SQL_OR(", join_with_comma_line(items));
    });
}

// ------------------------------------------------------------------ literals, statements, directives

FormattingFunctionPtr make_format_null() {
    return plain("format_null", [](const FormatCall& call, const Dict&) {
        Value type = call.p("type");
        // A typed null prints its type in brackets, for example NULL(INT64) for a type written as
        // INT64; without a type the bare word is enough.
        if (call.ne(type)) return group(cat(text("NULL("), render_bare_type(type), text(")")));
        return text("NULL");
    });
}

FormattingFunctionPtr make_format_empty() {
    return plain("format_empty", [](const FormatCall&, const Dict&) { return text("EMPTY"); });
}

FormattingFunctionPtr make_format_udf() {
    return plain("format_udf", [](const FormatCall& call, const Dict&) { return soft_frame("UDF(", call.arg("config")); });
}

FormattingFunctionPtr make_format_position() {
    return plain("format_position", [](const FormatCall& call, const Dict&) {
        // Rendering the searched text first, in its own statement, fixes the order of the two
        // lookups, which C++ would not guarantee inside one argument list.
        Doc search = call.arg("search");
        return soft_frame("POSITION(", cat(search, text(" IN "), call.arg("expr")));
    });
}

FormattingFunctionPtr make_format_at_literal() {
    return plain("format_at_literal", [](const FormatCall& call, const Dict&) {
        return group(cat(text("@literal("), call.arg("expr"), text(")")));
    });
}

FormattingFunctionPtr make_format_const_definition() {
    return plain("format_const_definition", [](const FormatCall& call, const Dict&) {
        // The name is written bare, while the value goes through the normal rendering of an
        // argument.
        Doc name = render_bare_value(call.p("name"));
        return group(cat(name, text(" := "), call.arg("value")));
    });
}

FormattingFunctionPtr make_format_bind_keyset() {
    return plain("format_bind_keyset", [](const FormatCall& call, const Dict&) {
        std::vector<Doc> parts{text("@BIND_KEYSET("), render_bare_value(call.p("name")), text(", "), call.arg("entity")};
        Value extra = call.p("extra_args");
        // Each extra argument brings its own leading comma, so none is left over when the list is
        // empty.
        if (call.ne(extra))
            for (const Value& item : call.items(extra)) parts.insert(parts.end(), {text(", "), call.recurse(item)});
        parts.push_back(text(")"));
        return group(concat(parts));
    });
}

FormattingFunctionPtr make_format_prepared_statement() {
    return plain("format_prepared_statement", [](const FormatCall& call, const Dict&) {
        std::vector<Doc> parts{call.arg("base")};
        Value inputs = call.p("inputs");
        Value positions = call.p("positions");
        // Positions matter only together with an array of inputs, so the whole USING INPUTS clause
        // is built inside this test.
        if (call.ne(inputs) && is_array_value(inputs)) {
            ValueList input_exprs = call.items(inputs);
            ValueList position_exprs = given_array_items(call, positions);
            // Gathers the inputs that share a position. std::map iterates in ascending key order,
            // so the groups come out sorted by position whatever the order of the inputs.
            std::map<int64_t, std::vector<Doc>> by_position;
            for (size_t i = 0; i < input_exprs.size(); ++i) {
                // An input without a stored position takes its 1-based index: the input at i = 2
                // gets position 3.
                const int64_t position = i < position_exprs.size()
                                             ? require_expr(position_exprs[i], "an input position")->get_value_int()
                                             : static_cast<int64_t>(i) + 1;
                by_position[position].push_back(call.recurse(input_exprs[i]));
            }
            std::vector<Doc> groups;
            // One input at a position is written alone and several are bracketed. Inputs a, b, c
            // at positions 2, 1, 2 give USING INPUTS b, (a, c); inputs at the same position keep
            // their given order.
            for (auto& [position, docs] : by_position)
                groups.push_back(docs.size() == 1 ? docs.front()
                                                  : group(cat(text("("), join_with_comma_line(docs), text(")"))));
            parts.insert(parts.end(), {line(), text("USING INPUTS "), join_with_comma_line(groups)});
        }
        Value level = call.p("logging_level");
        // The level is written after the inputs, in its own WITH clause inside the frame.
        if (call.ne(level)) parts.push_back(cat(line(), text("WITH (LOGGING_LEVEL = "), call.recurse(level), text(")")));
        return soft_frame("PREPARED_STATEMENT(", concat(parts));
    });
}

}  // namespace velmora::format
