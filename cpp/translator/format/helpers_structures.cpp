// CASE, parentheses, backtick values, field extraction, the feature-graph
// functions, constructors, element access and slices.
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "translator/format/helpers_frames.hpp"

namespace velmora::format {

using namespace frames;

namespace {

// CASE [base] / WHEN c THEN r ... / [ELSE e] / END, always over several lines.
Doc case_layout(const FormatCall& call, Doc head, const ValueList& conditions) {
    ValueList results = call.items(call.p("then"));
    std::vector<Doc> branches;
    // Conditions and results are paired by position, and the loop ends with the shorter list:
    // three conditions with two results print two branches. Each condition is rendered just before
    // its own result.
    for (size_t i = 0; i < conditions.size() && i < results.size(); ++i) {
        Doc condition = call.recurse(conditions[i]);
        Doc result = call.recurse(results[i]);
        branches.push_back(cat(hardline(), text("WHEN "), condition, text(" THEN "), result));
    }
    // The line breaks of the branches lie inside the indent, which sets each WHEN one level in
    // from CASE. The break before END is added outside it, so END returns to the column of CASE.
    std::vector<Doc> parts{std::move(head), indent(concat(branches))};
    // Rendered after the branches, in printed order. A call without an else value gets no ELSE
    // line at all, rather than an ELSE NULL.
    Value else_expr = call.p("else");
    if (call.ne(else_expr)) parts.push_back(indent(cat(hardline(), text("ELSE "), call.recurse(else_expr))));
    parts.push_back(hardline());
    parts.push_back(text("END"));
    return group(concat(parts));
}

// The items of the list parameter `list`, each with its AS name from
// "as_fields" when one is given, up to the shorter list.
std::vector<Doc> with_as_names(const FormatCall& call, const char* list) {
    // The two lists run in step, so an item without a name still needs its place in "as_fields",
    // held by an empty entry: items a and b with the names x and empty give "a AS x" and "b".
    const ValueList exprs = call.items(call.p(list));
    const ValueList names = call.items(call.p("as_fields"));
    std::vector<Doc> out;
    for (size_t i = 0; i < exprs.size() && i < names.size(); ++i) {
        Doc d = call.recurse(exprs[i]);
        if (is_nonempty(names[i])) d = cat(d, text(" AS "), render_field_name(names[i]));
        out.push_back(d);
    }
    return out;
}

// The origins or replacements of VARIANT: a plain ", " list.
std::vector<Doc> variant_list(const FormatCall& call, const Value& v) { return rendered(call, operands(call, v)); }

// The constructors print the keyword and brackets the user wrote; `exact`
// is the one brackets value that gives the constructor's own brackets.
Doc constructor_layout(const std::vector<Doc>& parts, const Dict& details, const char* default_keyword,
                       const char* default_brackets, bool parens_by_default) {
    // Both details are optional. Without them the constructor prints its default keyword and its
    // own brackets.
    const Value* keyword = details.get(Value("constructor_keyword"));
    const Value* brackets = details.get(Value("constructor_brackets"));
    const std::string k = keyword ? py_str(*keyword) : default_keyword;
    // Brackets are compared with the constructor's own style only, and any other value selects the
    // opposite pair. ROW has parens_by_default true, so "PARENS" or no detail gives "(" and
    // another value "[". ARRAY has it false, so "BRACKETS" or no detail gives "[" and another
    // value "(".
    const bool own = !brackets || py_str(*brackets) == default_brackets;
    const bool parens = own == parens_by_default;
    // The softlines print nothing while the group fits on one line, so an empty constructor comes
    // out closed up, as ARRAY[] or ROW().
    return group(cat(text(k + (parens ? "(" : "[")), indent(cat(softline(), join_with_comma_line(parts))), softline(),
                     text(parens ? ")" : "]")));
}

}  // namespace

// ------------------------------------------------------------------ conditionals, grouping, extraction

FormattingFunctionPtr make_format_case_when() {
    return plain("format_case_when", [](const FormatCall& call, const Dict&) {
        return case_layout(call, text("CASE"), call.items(call.p("when")));
    });
}

FormattingFunctionPtr make_format_case_when_value() {
    return plain("format_case_when_value", [](const FormatCall& call, const Dict&) {
        // Rendering the base here puts it ahead of the branches, as it is printed. This form takes
        // its WHEN operands from "values_to_match", where the form without a base reads "when";
        // both share "then" and "else" through case_layout.
        Doc head = cat(text("CASE "), call.arg("when_base"));
        return case_layout(call, head, call.items(call.p("values_to_match")));
    });
}

FormattingFunctionPtr make_format_parenthesized() {
    return plain("format_parenthesized", [](const FormatCall& call, const Dict&) {
        // The root context keeps the renderer from adding a pair of its own inside the one written
        // here: a grouped a + b prints as (a + b), whatever operator stands around it.
        return group(cat(text("("), call.arg("expr", CTX_ROOT), text(")")));
    });
}

FormattingFunctionPtr make_format_backtick_constructor() {
    return plain("format_backtick_constructor", [](const FormatCall& call, const Dict&) {
        // A doubled single quote in the value becomes one, because a single quote does not end a
        // backtick literal: it''s prints as `it's`.
        const std::string value = require_expr(call.p("value"), "a backtick value")->get_value_str();
        return text("`" + replace_all(value, "''", "'") + "`");
    });
}

FormattingFunctionPtr make_format_extract() {
    return plain("format_extract", [](const FormatCall& call, const Dict&) {
        Value fields = call.p("fields");
        Value as_fields = call.p("as_fields");
        const bool has_as = call.ne(as_fields);
        std::vector<Doc> items;
        // Fields come either as an array, paired by position with their AS names, or as one field
        // with one name.
        if (is_array_value(fields)) {
            ValueList names = call.items(fields);
            // Without AS names a list of blank values as long as the fields stands in, so that the
            // bound on the shorter list does not cut off fields. The blanks are not printed, since
            // nullopt is passed for them.
            ValueList as_list = has_as ? call.items(as_fields) : ValueList(names.size());
            for (size_t i = 0; i < names.size() && i < as_list.size(); ++i)
                items.push_back(render_extract_item(names[i], has_as ? std::optional<Value>(as_list[i]) : std::nullopt));
        } else {
            items.push_back(render_extract_item(fields, has_as ? std::optional<Value>(as_fields) : std::nullopt));
        }
        // The base is rendered after the fields, although it is printed before them.
        Doc base = call.arg("base");
        // A single field without a name stays tight, as base[field], with no break point inside
        // the brackets. Several fields, or one with a name, may wrap onto indented lines.
        if (items.size() == 1 && !has_as) return cat(base, text("["), items.front(), text("]"));
        return group(cat(base, text("["), indent(cat(softline(), join_with_comma_line(items))), softline(), text("]")));
    });
}

// ------------------------------------------------------------------ feature-graph functions

FormattingFunctionPtr make_format_external_sql() {
    return plain("format_external_sql", [](const FormatCall& call, const Dict&) {
        std::vector<Doc> parts{call.arg("query")};
        Value on = call.p("on_condition");
        // Each optional clause brings its own leading line(), so leaving one out leaves no stray
        // space: a query with only a type gives EXTERNAL_SQL(query AS type).
        if (call.ne(on)) parts.push_back(cat(line(), text("ON "), call.recurse(on)));
        Value type = call.p("type");
        if (call.ne(type)) parts.push_back(cat(line(), text("AS "), render_bare_type(type)));
        return soft_frame("EXTERNAL_SQL(", concat(parts));
    });
}

FormattingFunctionPtr make_format_input() {
    return plain("format_input", [](const FormatCall& call, const Dict&) {
        return group(cat(text("INPUT("), render_bare_type(call.p("type")), text(")")));
    });
}

FormattingFunctionPtr make_format_eval_const() {
    return plain("format_eval_const", [](const FormatCall& call, const Dict&) {
        // C++ leaves the order of function arguments open. Rendering the formula in a statement of
        // its own fixes it before the type, so a formula that fails is reported ahead of an
        // unusable type.
        Doc formula = call.arg("formula");
        return soft_frame("EVAL_CONST(", cat(formula, text(" AS "), render_bare_type(call.p("type"))));
    });
}

FormattingFunctionPtr make_format_related() {
    return plain("format_related", [](const FormatCall& call, const Dict&) {
        // Taken out of the cat call for the same reason: "add" must be rendered before "base".
        Doc add = call.arg("add");
        return soft_frame("RELATED(", cat(add, text(" VIA "), call.arg("base")));
    });
}

FormattingFunctionPtr make_format_variant() {
    return plain("format_variant", [](const FormatCall& call, const Dict&) {
        Doc base = call.arg("base");
        std::vector<Doc> origins = variant_list(call, call.p("origin"));
        std::vector<Doc> replacements = variant_list(call, call.p("replacement"));
        // The number of origins alone chooses singular or plural: one origin gives "REPLACING
        // FEATURE a WITH b", two give "REPLACING FEATURES a, b WITH c, d". The number of
        // replacements is not compared with it.
        const char* keyword = origins.size() > 1 ? " REPLACING FEATURES " : " REPLACING FEATURE ";
        return soft_frame("VARIANT(", cat(base, text(keyword), intersperse(text(", "), origins), text(" WITH "),
                                          intersperse(text(", "), replacements)));
    });
}

FormattingFunctionPtr make_format_macro() {
    return plain("format_macro", [](const FormatCall& call, const Dict&) {
        // The inputs are rendered before the base, the reverse of how they print. The result has
        // no group of its own, so the breaks after its commas follow the group around it.
        std::vector<Doc> inputs = rendered(call, operands(call, call.p("inputs")));
        return cat(text("MACRO("), call.arg("base"), text(" USING INPUTS "), join_with_comma_line(inputs), text(")"));
    });
}

FormattingFunctionPtr make_format_extend() {
    return plain("format_extend", [](const FormatCall& call, const Dict&) {
        Value base = call.p("base");
        // The features are rendered first and the base after them, although the base heads the
        // printed text.
        std::vector<Doc> items = with_as_names(call, "features");
        std::vector<Doc> parts{call.recurse(base), hardline(), text("WITH "), join_with_comma_line(items)};
        Value binding_fields = call.p("binding_fields");
        // BIND TO belongs to the VIA clause: "binding_features" is looked at only when
        // "binding_fields" is given, and prints on the same line, as in VIA k BIND TO f.
        if (call.ne(binding_fields)) {
            parts.insert(parts.end(),
                         {hardline(), text("VIA "), join_with_comma_line(field_names(call.items(binding_fields)))});
            Value binding_features = call.p("binding_features");
            if (call.ne(binding_features))
                parts.insert(parts.end(), {text(" BIND TO "),
                                           join_with_comma_line(rendered(call, call.items(binding_features)))});
        }
        return hard_frame("EXTEND(", concat(parts));
    });
}

FormattingFunctionPtr make_format_carry() {
    return plain("format_carry", [](const FormatCall& call, const Dict&) {
        Value base = call.p("base");
        // The carried items are rendered before the base, which here is also the printed order, as
        // the base follows INTO.
        std::vector<Doc> items = with_as_names(call, "add");
        return soft_frame("CARRY(", cat(join_with_comma_line(items), line(), text("INTO "), call.recurse(base)));
    });
}

// ------------------------------------------------------------------ constructors, element access, slices

FormattingFunctionPtr make_format_row_constructor() {
    return plain(
        "format_row_constructor",
        [](const FormatCall& call, const Dict& details) {
            ValueList items = call.items(call.p("expressions"));
            // Names are optional here and do not limit the output: the loop runs over all
            // expressions, and those past the end of the names print without AS. This differs from
            // with_as_names, which stops at the shorter list.
            ValueList names = given_array_items(call, call.p("fields"));
            std::vector<Doc> parts;
            for (size_t i = 0; i < items.size(); ++i) {
                Doc d = call.recurse(items[i]);
                if (i < names.size() && is_nonempty(names[i]) && !names[i].is_none()) {
                    Value name = literal_value(names[i], "a row field name");
                    // The name decides two things below: whether the value is replaced by the
                    // mask, and whether AS is printed. The mask goes in before AS is appended, so
                    // the field's name stays visible beside it.
                    std::string shown = py_str(name);
                    // ROW('...' AS Authorization) as a connection's headers
                    if (call.within_masked && is_credential_property(shown)) d = text("'********'");
                    // Names beginning with field_ are left out, as is an empty one: values 1 and 2
                    // named field_1 and total print as ROW(1, 2 AS total).
                    if (name.truthy() && !shown.starts_with("field_"))
                        d = cat(d, text(" AS "), render_field_name(names[i]));
                }
                parts.push_back(d);
            }
            return constructor_layout(parts, details, "ROW", "PARENS", /*parens_by_default=*/true);
        },
        /*takes_details=*/true);
}

FormattingFunctionPtr make_format_array_constructor() {
    return plain(
        "format_array_constructor",
        [](const FormatCall& call, const Dict& details) {
            std::vector<Doc> parts = rendered(call, call.items(call.p("expressions")));
            return constructor_layout(parts, details, "ARRAY", "BRACKETS", /*parens_by_default=*/false);
        },
        /*takes_details=*/true);
}

FormattingFunctionPtr make_format_element_at_pos() {
    return plain("format_element_at_pos", [](const FormatCall& call, const Dict&) {
        // A statement of its own, so that the list is rendered before the position; inside one cat
        // call the order would be open.
        Doc list = call.arg("list");
        return cat(list, text("["), call.arg("position"), text("]"));
    });
}

FormattingFunctionPtr make_format_elements_at_pos() {
    return plain("format_elements_at_pos", [](const FormatCall& call, const Dict&) {
        // The positions are rendered before the list, although they print after it.
        std::vector<Doc> positions = rendered(call, operands(call, call.p("positions")));
        return cat(call.arg("list"), text("["), join_with_comma_line(positions), text("]"));
    });
}

FormattingFunctionPtr make_format_slice_end() {
    return plain("format_slice_end", [](const FormatCall& call, const Dict&) {
        // Braced initialisers are evaluated from left to right, so array, start and end are
        // rendered in printed order without separate statements. The same calls as arguments of
        // cat would lose that guarantee.
        std::vector<Doc> parts{call.arg("array"), text("["), call.arg("start"), text(":"), call.arg("end")};
        Value step = call.p("step");
        // The second colon comes only with a step: a[1:3] without one, a[1:3:2] with a step of 2.
        if (call.ne(step)) parts.insert(parts.end(), {text(":"), call.recurse(step)});
        parts.push_back(text("]"));
        return concat(parts);
    });
}

}  // namespace velmora::format
