// The four conversions (CAST, its :: form, TRY_CAST, UNSAFE_CAST): which
// conversions are allowed, and the output type, which is the requested one
// except that an integer becomes the DECIMAL that holds all its values.
#include <tuple>
#include <vector>

#include "shared/jinja.hpp"
#include "shared/text.hpp"
#include "translator/inference/handlers/handler_support.hpp"
#include "translator/inference/inference_tables.hpp"
#include "translator/inference/type_compatibility.hpp"

namespace velmora::inference {

namespace {

constexpr const char* kInvalidPairTemplate =
    "Invalid conversion when using CAST for feature {{feature_name}}: {{type_source.name}} -> "
    "{{type_target.name}}.\n            {{- ' ' -}}Valid conversions are: {% for pair in valid_pairs "
    "%}{{pair[0].name}} -> {{pair[1].name}}{{ ', ' if not loop.last else '' }}{% endfor %}.";

std::string invalid_pair_message(const std::string& feature_name, const TypePtr& source, const TypePtr& target) {
    Value pairs = Value::list();
    for (const auto& [from, to] : cast_valid_pairs())
        pairs.items().push_back(Value::tuple({enum_value(from), enum_value(to)}));
    Dict params;
    params.set(Value("type_source"), type_value(source));
    params.set(Value("type_target"), type_value(target));
    params.set(Value("valid_pairs"), pairs);
    params.set(Value("feature_name"), Value(feature_name));
    static const TemplateCompiled compiled{std::string(kInvalidPairTemplate)};
    return compiled.render(params);
}

// Whether a field inside an array would take another name: rows of equal
// length convert field by field in order, so a field renamed there pairs with
// a source field of another name. DataFusion pairs the fields of a struct by
// name and has no way to rebuild the elements of an array under new names, so
// such a cast would swap values or fail there. Walked with a stack, as the
// depth of the types is the query's.
bool renames_fields_inside_array(const TypePtr& source, const TypePtr& target) {
    std::vector<std::tuple<const Type*, const Type*, bool>> pending{{source.get(), target.get(), false}};
    while (!pending.empty()) {
        const auto [from, to, inside_array] = pending.back();
        pending.pop_back();
        if (from->is_array() && to->is_array()) {
            pending.emplace_back(static_cast<const ArrayType*>(from)->element_type().get(),
                                 static_cast<const ArrayType*>(to)->element_type().get(), true);
        } else if (from->is_row() && to->is_row()) {
            const RowFields& from_fields = static_cast<const RowType*>(from)->fields();
            const RowFields& to_fields = static_cast<const RowType*>(to)->fields();
            if (from_fields.size() != to_fields.size()) continue;
            for (size_t i = 0; i < from_fields.size(); ++i) {
                if (inside_array && to_lower(from_fields[i]->name()) != to_lower(to_fields[i]->name())) return true;
                pending.emplace_back(from_fields[i]->field_type().get(), to_fields[i]->field_type().get(), inside_array);
            }
        }
    }
    return false;
}

}  // namespace

MaybeAnswer infer_cast(const InferenceContext& ctx) {
    if (!one_of(ctx.function, {"CAST", "CAST_PG", "TRY_CAST", "UNSAFE_CAST"})) return std::nullopt;
    TypePtr source = ctx.param_type("expr");
    // CAST(x, y) and CAST(x) read as generic calls: their second argument,
    // if any, is a value, not the type to convert to.
    ExprPtr as_type = ctx.param("as_type");
    if (!ctx.own_type(*as_type)->is_type())
        ctx.raise_user_exception("CAST-TARGET-NOT-TYPE",
                                 ctx.function + " of feature " + ctx.feature_name +
                                     " needs a type to convert to, written as " + ctx.function + "(value AS type)",
                                 as_type->is_empty() ? std::string_view{} : std::string_view{"as_type"});
    TypePtr target = as_type->get_value_type();
    if (source->is_unspecified()) return ctx.r(target);

    const std::string refused = "Invalid conversion when using CAST for feature " + ctx.feature_name;
    if (source->is_array() || source->is_array_of_rows() || source->is_row()) {
        if (source->is_array() && !target->is_array() && !target->is_json())
            ctx.raise_user_exception("CAST-INVALID-PAIR-ARRAY", refused + ": Arrays can only be cast as arrays.");
        if (source->is_array_of_rows() && !target->is_array_of_rows())
            ctx.raise_user_exception("CAST-INVALID-PAIR-ARRAY-OF-ROWS",
                                     refused + ": Arrays of rows can only be cast as arrays of rows.");
        if (source->is_row() && !target->is_row())
            ctx.raise_user_exception("CAST-INVALID-PAIR-ROW", refused + ": Rows can only be cast as rows.");
        if (ctx.language == LanguageEnum::DATAFUSION && renames_fields_inside_array(source, target))
            ctx.raise_user_exception("CAST-RENAMED-FIELDS-IN-ARRAY-NOT-SUPPORTED",
                                     refused + ": the rows of an array cannot take other field names on "
                                               "LanguageEnum.DATAFUSION.");
        return ctx.r(target);
    }
    auto from = std::dynamic_pointer_cast<const ScalarType>(source);
    auto to = std::dynamic_pointer_cast<const ScalarType>(target);
    if (!from || !to) return ctx.r(target);

    const std::optional<DataTypeEnum> from_family = enum_from_name<DataTypeEnum>(from->name());
    const std::optional<DataTypeEnum> to_family = enum_from_name<DataTypeEnum>(to->name());
    if (!from_family) ctx.raise_user_exception("CAST_INVALID-SOURCE-TYPE", "Invalid source type for CAST: " + from->name());
    if (!to_family) ctx.raise_user_exception("CAST_INVALID-TARGET-TYPE", "Invalid target type for CAST: " + to->name());
    if (from->name() == to->name() && from->entity() == to->entity()) return ctx.r(target);
    if (from->entity() != to->entity()) {
        if (ctx.function == "UNSAFE_CAST") return ctx.r(target);
        ctx.raise_user_exception("CHANGE-ENTITY-TYPE-NEEDS-UNSAFE",
                                 "Changing or removing entity type " + from->entity().value_or("None") +
                                     " requires UNSAFE_CAST()");
    }
    if (source->is_xxxint() && target->is_xxxint()) return ctx.r(target);
    if (source->is_xxxint() && target->is_decimal()) return ctx.r(promote_xxxint_to_decimal(source));
    if (is_cast_valid_pair(*from_family, *to_family)) return ctx.r(target);
    ctx.raise_user_exception("CAST-INVALID-PAIR-OTHER", invalid_pair_message(ctx.feature_name, source, target));
}

}  // namespace velmora::inference
