// Layouts and steps that many formatting functions share (internal to the
// helpers files).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "datamodel/expr_and_features/expr.hpp"
#include "shared/errors.hpp"
#include "translator/format/helpers.hpp"

namespace velmora::format::frames {

// K(B) that breaks as: K alone, B one step in, ")" back at the margin. `k`
// ends with "(".
inline Doc soft_frame(const std::string& k, Doc body) {
    return group(cat(text(k), indent(cat(softline(), std::move(body))), softline(), text(")")));
}
// The same with hard breaks: always over several lines.
inline Doc hard_frame(const std::string& k, Doc body) {
    return group(cat(text(k), indent(cat(hardline(), std::move(body))), hardline(), text(")")));
}
// NAME(a, b, c), one argument per line when broken.
inline Doc call_layout(const std::string& name, const std::vector<Doc>& args) {
    return soft_frame(name + "(", join_with_comma_line(args));
}

inline bool is_array_value(const Value& v) {
    ExprPtr e = expr_of_value(v);
    return e && e->is_array();
}

// The items of an array parameter, or the parameter alone.
inline ValueList operands(const FormatCall& call, const Value& v) {
    return is_array_value(v) ? call.items(v) : ValueList{v};
}
// The items of a parameter that is given and an array, else none.
inline ValueList given_array_items(const FormatCall& call, const Value& v) {
    return call.ne(v) && is_array_value(v) ? call.items(v) : ValueList{};
}

inline std::vector<Doc> rendered(const FormatCall& call, const ValueList& exprs) {
    std::vector<Doc> out;
    out.reserve(exprs.size());
    for (const Value& e : exprs) out.push_back(call.recurse(e));
    return out;
}

// Each value written bare (field names, keys).
inline std::vector<Doc> bare_values(const ValueList& exprs) {
    std::vector<Doc> out;
    out.reserve(exprs.size());
    for (const Value& e : exprs) out.push_back(render_bare_value(e));
    return out;
}
// Each value written as a field name.
inline std::vector<Doc> field_names(const ValueList& exprs) {
    std::vector<Doc> out;
    out.reserve(exprs.size());
    for (const Value& e : exprs) out.push_back(render_field_name(e));
    return out;
}
// The keys of a clause (DEDUPLICATE ON, JOIN ON): the items of an array,
// or the one key given; none when the parameter is empty.
inline std::vector<Doc> bare_keys(const FormatCall& call, const Value& keys) {
    return call.ne(keys) ? field_names(operands(call, keys)) : std::vector<Doc>{};
}

// The value of a literal argument.
inline Value literal_value(const Value& v, const char* what) { return require_expr(v, what)->get_value(); }

using Body = FormattingFunction::Body;

inline FormattingFunctionPtr plain(std::string name, Body body, bool takes_details = false) {
    return std::make_shared<FormattingFunction>(std::move(name), takes_details, std::move(body));
}

// A factory's product: the body's name and the configuration it binds.
inline FormattingFunctionPtr product(std::string body_name, Value keywords, Body body, bool takes_details = false) {
    return std::make_shared<FormattingFunction>(std::move(body_name), takes_details, std::move(body),
                                                std::move(keywords));
}

}  // namespace velmora::format::frames
