// The literal constructors (a row of named fields, an array of one element
// type) and ZIP, which joins arrays position by position into rows.
#include "shared/text.hpp"
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

namespace {

// Refuses field names used more than once (compared exactly).
void refuse_duplicated_names(const InferenceContext& ctx, const RowFields& fields) {
    // Both lists keep the order of first appearance, so the message names fields in the order the
    // call gives them. For the names a, b, a, a the first list ends as a, b and the second as a
    // alone: a third use adds nothing.
    std::vector<std::string> seen, duplicated;
    for (const auto& field : fields) {
        const std::string& name = field->name();
        if (std::find(seen.begin(), seen.end(), name) == seen.end()) {
            seen.push_back(name);
        } else if (std::find(duplicated.begin(), duplicated.end(), name) == duplicated.end()) {
            duplicated.push_back(name);
        }
    }
    if (duplicated.empty()) return;
    std::vector<std::string> shown;
    for (const auto& name : duplicated) shown.push_back(py_repr_string(name));
    ctx.raise_user_exception("FIELD-NAME-DUPLICATED", "Field names {" + join(shown, ", ") +
                                                          "} used more than once. Please choose unique field names.");
}

}  // namespace

// The field type is carried over unchanged and just the name varies: field x under the custom name
// p becomes p_x, and stays x without one. The prefix lets two zipped rows that both hold an x pass
// the duplicate check in infer_zip.
RowFieldPtr get_row_field_object(const std::string& field_name, const RowField& row_field, bool is_custom_field_name) {
    return RowField::make(is_custom_field_name ? field_name + "_" + row_field.name() : row_field.name(),
                          row_field.field_type());
}

std::optional<size_t> get_field_index_with_name(const std::string& field_name,
                                                const std::vector<std::optional<std::string>>& names) {
    // Both sides are upper-cased, so id finds Id. With the names Id, none, ID the answer is 0,
    // because the first match wins; the index counts from 0, unlike the positions written in a
    // call.
    const std::string wanted = to_upper(field_name);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] && to_upper(*names[i]) == wanted) return i;
    return std::nullopt;
}

MaybeAnswer infer_constructors(const InferenceContext& ctx) {
    if (ctx.function == "ROW_CONSTRUCTOR") {
        // A row without fields is no row any engine packs; ROW() itself does
        // not parse, and a direct call must give both lists.
        require_arguments(ctx, {"expressions", "fields"});
        ExprPtr expressions = ctx.param("expressions");
        ExprPtr names = ctx.param("fields");
        const std::vector<ExprPtr> values = ctx.inner_exprs(expressions);
        const std::vector<ExprPtr> given = ctx.inner_exprs(names);
        RowFields fields;
        // Value i pairs with name i, and the double bound keeps both subscripts in range. The name
        // helper gets i + 1 because it is told positions counted from 1.
        for (size_t i = 0; i < values.size() && i < given.size(); ++i)
            fields.push_back(RowField::make(
                given_field_name(ctx, given[i]->get_value(), static_cast<int64_t>(i + 1), Value(values[i]), "fields"),
                ctx.own_type(*values[i])));
        // This has to run before the next line, which moves the fields away. It sees the names as
        // the name helper returned them, not as they were written.
        refuse_duplicated_names(ctx, fields);
        return ctx.r(RowType::make(std::move(fields)));
    }
    if (ctx.function == "ARRAY_CONSTRUCTOR") {
        std::vector<TypePtr> types;
        for (const ExprPtr& element : ctx.inner_exprs(ctx.param("expressions"))) types.push_back(ctx.expr_type(*element));
        // With no element there is no type to derive, so the element type is UNSPECIFIED.
        // Returning here also means unify_types is not handed an empty list.
        if (types.empty()) return ctx.r(array_type(scalar_type("UNSPECIFIED")));
        return ctx.r(array_type(unify_types(types, "ARRAY-CONSTRUCTOR-MIXED-TYPES",
                                            "Array elements must all have the same type family", ctx.raiser())));
    }
    return std::nullopt;
}

MaybeAnswer infer_zip(const InferenceContext& ctx) {
    if (ctx.function != "ZIP_FN") return std::nullopt;
    const Value names = ctx.param("fields")->get_inner_values(&ctx.local_features);
    const std::vector<ExprPtr> arrays = ctx.inner_exprs(ctx.param("arrays"));
    RowFields fields;
    for (size_t i = 0; i < names.items().size() && i < arrays.size(); ++i) {
        const Value& name = names.items()[i];
        const ExprPtr& argument = arrays[i];
        TypePtr type = ctx.expr_type(*argument);
        // A none name still yields a field name below, but this flag remembers that the call gave
        // none, so the fields of a row argument keep their own names.
        const bool custom = !name.is_none();
        const std::string field_name =
            given_field_name(ctx, name, static_cast<int64_t>(i + 1), Value(argument), "fields");
        // The order of these tests matters: an array of rows is also an array, so the row branch
        // must come before the plain array branch or its fields would not be spread out.
        if (type->is_scalar()) {
            fields.push_back(RowField::make(field_name, type));
        } else if (type->is_row() || type->is_array_of_rows()) {
            for (const auto& field : row_fields_of(*type)) fields.push_back(get_row_field_object(field_name, *field, custom));
        } else if (type->is_array()) {
            // The element type is stored without its array, since the return below wraps the whole
            // row in one array. Zipping an array of BIGINT named n with rows (x, y) named p gives
            // an array of rows (n, p_x, p_y).
            fields.push_back(RowField::make(field_name, type->get_array_inner_type()));
        } else {
            ctx.raise_user_exception("UNEXPECTED-TYPE", "Unexpected type field_type=" + type->repr() + " for ZIP()");
        }
    }
    // The check waits until row arguments are spread out, because a clash may appear just then: an
    // array named p_x collides with field x of rows named p.
    refuse_duplicated_names(ctx, fields);
    return ctx.r(array_type(RowType::make(std::move(fields))));
}

}  // namespace velmora::inference
