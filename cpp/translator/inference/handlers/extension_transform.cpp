// EXTEND and the four transforms of arrays of rows. The list transform
// (TRANSFORM_L) is typed here from its own features; EXTEND and the
// correlated, unnest and array transforms take their row from the
// query-kind generators, which may run a nested computation to learn it.
#include "translator/inference/handlers/handler_support.hpp"
#include "translator/inference/nested_generators.hpp"

namespace velmora::inference {

namespace {

MaybeAnswer infer_list_transform(const InferenceContext& ctx) {
    Dict own;
    for (const ExprPtr& entry : ctx.inner_exprs(ctx.param("fields"))) {
        FeaturePtr field = entry->get_value_feature(&ctx.local_features);
        own.set(Value(field->name), Value(field));
    }
    LocalFeatures transform(own);
    LocalFeaturesPtr both = ctx.local_features.union_with(transform);
    std::vector<std::string> columns, field_names;
    const Value selected = get_feature_param(ctx.feature_name, "select", *both)->get_inner_exprs(&ctx.local_features);
    const Value aliases = get_feature_param(ctx.feature_name, "select_alias", *both)->get_inner_exprs(&ctx.local_features);
    for (size_t i = 0; i < selected.items().size() && i < aliases.items().size(); ++i) {
        const Value alias = require_expr(aliases.items()[i], "an alias")->get_value();
        const Value name = require_expr(selected.items()[i], "a selected feature")->get_value();
        const bool aliased = alias.is_str() && !alias.as_str().empty();
        columns.push_back(aliased ? alias.as_str() : py_str(name));
        field_names.push_back(aliased ? alias.as_str() : field_name_of_feature(columns.back()));
    }
    RowFields fields;
    for (size_t i = 0; i < columns.size(); ++i)
        fields.push_back(RowField::make(create_field_name(Value(field_names[i]), static_cast<int64_t>(i + 1)),
                                        get_feature_type(columns[i], transform)));
    return ctx.r(array_type(RowType::make(std::move(fields))));
}

}  // namespace

MaybeAnswer infer_extend(const InferenceContext& ctx) {
    if (ctx.function != "EXTEND") return std::nullopt;
    return ctx.r(compute_extend_output_type(ctx.feature_name, ctx.local_features));
}

MaybeAnswer infer_transforms(const InferenceContext& ctx) {
    const std::string& f = ctx.function;
    if (f == "TRANSFORM_L") return infer_list_transform(ctx);
    if ((f == "TRANSFORM_A" || f == "TRANSFORM_C") &&
        (ctx.language == LanguageEnum::DATAFUSION || ctx.language == LanguageEnum::BIGQUERY))
        ctx.raise_user_exception("TRANSFORM-NOT-IMPLEMENTED", f + " is not implemented for ctx.language=" +
                                                                  py_repr(enum_value(*ctx.language)));
    if (f == "TRANSFORM_C") return ctx.r(query_transform_c_return_output_type(ctx.feature_name, ctx.local_features));
    if (f == "TRANSFORM_U") return ctx.r(query_transform_u_return_output_type(ctx.feature_name, ctx.local_features));
    // The array method has no query of its own to learn its rows from (its
    // mapping part is a placeholder): it is refused where it is written,
    // rather than as the failure of a nested request over the placeholder.
    if (f == "TRANSFORM_A")
        ctx.raise_user_exception("TRANSFORM-METHOD-NOT-IMPLEMENTED",
                                 "TRANSFORM with METHOD ARRAY is not implemented; write METHOD UNNEST (the default), "
                                 "LAMBDA or CORRELATED");
    return std::nullopt;
}

}  // namespace velmora::inference
