// Types, plain values, source footers, ORDER BY items and extracted fields
// as the formatting functions write them.
#include <array>

#include "datamodel/expr_and_features/expr.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "shared/regex.hpp"
#include "shared/text.hpp"
#include "translator/format/helpers.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora::format {

namespace {

ExprPtr expr_arg(const Value& v, const char* what) { return require_expr(v, what); }

// A type's stylistic detail as text, or `fallback`.
std::string type_detail(const Type& type, const char* key, const char* fallback) {
    // A type is immutable and its constructor takes only a dict or None here.
    const Value& details = type.stylistic_details();
    // Types without details and details without the key both end at the fallback, so callers need
    // not tell the two apart.
    if (details.is_none()) return fallback;
    const Value* v = details.as_dict().get(Value(key));
    return v ? py_str(*v) : std::string(fallback);
}

// Knows two bracket styles only; a caller turns any style other than PARENS into angle brackets.
Doc bracketed(const std::string& keyword, bool parens, Doc inner) {
    return group(cat(text(keyword + (parens ? "(" : "<")), indent(cat(softline(), std::move(inner))), softline(),
                     text(parens ? ")" : ">")));
}

}  // namespace

// Recurses through arrays and rows, reading the stylistic details afresh at each level, so one
// type may mix styles, as in ARRAY<ROW(a BIGINT)>. A null type at any depth raises the TypeError.
Doc build_type_doc(const TypePtr& type) {
    if (!type) throw TypeError("a type must be a Type, not None");
    if (auto* array = dynamic_cast<const ArrayType*>(type.get())) {
        Doc element = build_type_doc(array->element_type());
        const std::string keyword = type_detail(*array, "type_keyword", "ARRAY");
        const std::string brackets = type_detail(*array, "type_brackets", "ANGLE");
        // The suffix form drops the keyword and follows the element, so nesting adds further
        // pairs: an array of arrays of BIGINT, both in this style, prints BIGINT[][].
        if (brackets == "SUFFIX") return cat(element, text("[]"));
        return bracketed(keyword, brackets == "PARENS", element);
    }
    if (auto* row = dynamic_cast<const RowType*>(type.get())) {
        std::vector<Doc> items;
        for (const RowFieldPtr& field : row->fields()) {
            Doc field_type = build_type_doc(field->field_type());
            // A field without a name prints its type alone, with no leading space: ROW<x BIGINT,
            // VARCHAR>.
            items.push_back(field->name().empty() ? field_type
                                                  : cat(text(query_language_field_name(field->name()) + " "), field_type));
        }
        const std::string keyword = type_detail(*row, "type_keyword", "ROW");
        const std::string brackets = type_detail(*row, "type_brackets", "ANGLE");
        return bracketed(keyword, brackets == "PARENS", join_with_comma_line(items));
    }
    if (auto* scalar = dynamic_cast<const ScalarType*>(type.get());
        scalar && (scalar->name() == "DECIMAL" || scalar->name() == "TIMESTAMP")) {
        const Value& details = scalar->stylistic_details();
        const Value* explicit_params =
            details.is_dict() ? details.as_dict().get(Value("has_explicit_params")) : nullptr;
        // The short form needs the detail to be present and exactly false. If it is absent, true
        // or not a boolean, control falls through to serialize. In the short form a DECIMAL with
        // the entity price prints DECIMAL#price.
        if (explicit_params && explicit_params->is_bool() && !explicit_params->as_bool()) {
            const auto& entity = scalar->entity();
            return text(scalar->name() + (entity && !entity->empty() ? "#" + *entity : std::string()));
        }
    }
    return text(type->serialize(LanguageEnum::OLVEX));
}

// Prints the type the expression holds as its value, not the type of the expression itself.
Doc render_bare_type(const Value& expr) { return build_type_doc(expr_arg(expr, "a type argument")->get_value_type()); }

// The value goes out as it stands, without quotes, which suits names and keywords: a literal
// 'TABLE' prints as TABLE.
Doc render_bare_value(const Value& expr) { return text(py_str(expr_arg(expr, "a value argument")->get_value())); }

Doc render_field_name(const Value& expr) {
    const std::string name = py_str(expr_arg(expr, "a field name")->get_value());
    // A reserved word (FROM, ORDER) has the shape of a plain name but is not
    // read as one: it is quoted like any other name that is not an identifier.
    return text(is_plain_identifier(name, LanguageEnum::OLVEX) ? name : "\"" + name + "\"");
}

Doc render_source_footer(const Value& source_type, const Value& source_content, const FormatCall& call) {
    const std::string kind = py_str(expr_arg(source_type, "source_type")->get_value());
    // For TABLE and VIEW the content is a name and is printed bare. For other kinds it is an
    // expression and goes through the renderer.
    Doc content = kind == "TABLE" || kind == "VIEW" ? render_bare_value(source_content) : call.recurse(source_content);
    return cat(hardline(), text("FROM "), render_bare_value(source_type), text("("), content, text(")"));
}

std::vector<Doc> build_order_by_items(const FormatCall& call) {
    Value order_by = call.p("order_by");
    if (!call.ne(order_by)) return {};
    // A single sort expression is treated as a list of one, so the loop below has one shape to
    // handle.
    auto items_of = [&call](const Value& v) -> ValueList {
        ExprPtr e = expr_of_value(v);
        return e && e->is_array() ? call.items(v) : ValueList{v};
    };
    ValueList sort_items = items_of(order_by);
    Value asc_desc = call.p("order_by_asc_desc");
    Value nulls = call.p("order_by_nulls");
    // Directions and null orders are taken from arrays only; an absent value gives an empty list,
    // which the index checks below read as nothing to print.
    auto paired = [&call](const Value& v) -> ValueList {
        ExprPtr e = expr_of_value(v);
        return call.ne(v) && e && e->is_array() ? call.items(v) : ValueList{};
    };
    ValueList directions = paired(asc_desc);
    ValueList null_orders = paired(nulls);
    std::vector<Doc> out;
    // The sort items set the length, and the other two lists are matched by position. Items a and
    // b with the single direction DESC give "a DESC" and "b"; surplus directions are ignored.
    for (size_t i = 0; i < sort_items.size(); ++i) {
        std::vector<Doc> pieces{call.recurse(sort_items[i])};
        if (i < directions.size() && call.ne(directions[i])) {
            pieces.push_back(text(" "));
            pieces.push_back(call.recurse(directions[i]));
        }
        if (i < null_orders.size() && call.ne(null_orders[i])) {
            pieces.push_back(text(" NULLS "));
            pieces.push_back(call.recurse(null_orders[i]));
        }
        out.push_back(concat(pieces));
    }
    return out;
}

Doc render_extract_item(const Value& field, const std::optional<Value>& as_name) {
    Doc field_doc = render_field_name(field);
    // A missing name and an empty one are treated alike: the field prints without AS.
    if (as_name && is_nonempty(*as_name)) return cat(field_doc, text(" AS "), render_field_name(*as_name));
    return field_doc;
}

}  // namespace velmora::format
