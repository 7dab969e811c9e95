// The binding functions yield tables; BIND_VALUES also checks that its
// array is written literally and that its values fit the declared types of
// the inputs they are bound to. EXTERNAL_WITH_BINDINGS yields a row typed
// from the features of its own catalogue.
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

namespace {

// Reads the parameter as stored on the given feature, which may be another one than the feature
// being inferred. An absent parameter gives null, so callers test the result before using it.
ExprPtr held_param(const Feature& feature, const char* name) {
    const Value* v = feature.params->get(Value(name));
    return v ? expr_of_value(*v) : nullptr;
}

// Follows the array only when it is an identifier naming a local ARRAY_CONSTRUCTOR feature; in
// other cases it returns without complaint.
void require_literal_array(const InferenceContext& ctx, const ExprPtr& array) {
    if (!array || !array->is_identifier()) return;
    const std::string name = array->get_value_identifier();
    FeaturePtr named = name.empty() ? nullptr : ctx.local_features.get(name);
    if (!named || named->function != "ARRAY_CONSTRUCTOR") return;
    ExprPtr expressions = held_param(*named, "expressions");
    if (!expressions) return;
    for (const ExprPtr& element : ctx.inner_exprs(expressions)) {
        // The check goes one level deep: an element that is a ROW_CONSTRUCTOR is accepted by its
        // function name, without looking at what the row holds.
        if (!element->is_identifier()) continue;
        const std::string called = get_feature_function(element->get_value_identifier(), ctx.local_features);
        if (!one_of(called, {"ARRAY_CONSTRUCTOR", "ROW_CONSTRUCTOR", "NULL", "EMPTY"}))
            ctx.raise_user_exception("BIND-VALUES-NON-LITERAL-ARRAY",
                                     "BIND_VALUES() requires a literal array, but the array contains computed expressions "
                                     "(e.g. " + called + "). Use inputs with generic field names and cast after binding instead.");
    }
}

// More names than the values give columns would be bound to columns that the
// written query does not have.
void require_enough_columns(const InferenceContext& ctx, const TypePtr& element, size_t bound) {
    // One name fits whatever the values give, and an element of unknown type has no column count
    // to compare with.
    if (bound < 2 || element->is_unknown() || element->is_unspecified()) return;
    ExprPtr ordinality = held_param(*ctx.feature, "ordinality");
    const bool numbered = ordinality && ordinality->get_value().is_bool() && ordinality->get_value().as_bool();
    // A row gives one column per field and anything else gives one; the ordinality adds another. A
    // row of three fields with ordinality takes up to four names, while a plain BIGINT array
    // without it takes one, so a second name raises.
    const size_t columns = (element->is_row() ? element->get_row_inner_type().size() : 1) + (numbered ? 1 : 0);
    if (bound <= columns) return;
    ctx.raise_user_exception("BIND-VALUES-TOO-MANY-FEATURES",
                             "BIND_VALUES() binds " + std::to_string(bound) + " features but its values give " +
                                 std::to_string(columns) + " column" + (columns == 1 ? "" : "s") +
                                 (numbered ? " with the ordinality" : ""));
}

// Compares the declared type of each bound INPUT with the type of the column at the same position
// in the array's elements.
void require_bound_types(const InferenceContext& ctx, const ExprPtr& features) {
    TypePtr array_type_ = ctx.param_type("array");
    if (!array_type_->is_array()) {
        // An array whose type is not known yet cannot be judged, so it passes instead of being
        // reported as a non-array.
        if (array_type_->is_unknown() || array_type_->is_unspecified()) return;
        ctx.raise_user_exception("BIND-VALUES-NOT-ARRAY",
                                 "BIND_VALUES() binds the elements of an array, got " + olvex(array_type_), "array");
    }
    TypePtr element = array_type_->get_array_inner_type();
    // Counting first means that, for an element of known type, a position past its own columns in
    // the loop below can only be the ordinality.
    require_enough_columns(ctx, element, ctx.inner_exprs(features).size());
    size_t i = 0;
    for (const ExprPtr& entry : ctx.inner_exprs(features)) {
        // The position is taken before any continue, so that skipped entries still use up their
        // column and later names stay aligned with theirs.
        const size_t position = i++;
        if (!entry->is_identifier()) continue;
        FeaturePtr bound = ctx.local_features.get(entry->get_value_identifier());
        // Only an INPUT declares a type that can contradict the values; other features are passed
        // over.
        if (!bound || bound->function != "INPUT") continue;
        ExprPtr type_param = held_param(*bound, "type");
        if (!type_param) continue;
        TypePtr declared = type_from_value(type_param->get_value());
        TypePtr values;
        if (element->is_row()) {
            const RowFields& fields = element->get_row_inner_type();
            if (position < fields.size()) values = fields[position]->field_type();
        } else if (position == 0) {
            // An element that is not a row fills a single column, so only the first name is
            // matched with it.
            values = element;
        }
        // A position past the element's own columns is the ordinal of WITH
        // ORDINALITY, a BIGINT whatever the elements hold: nothing to compare.
        if (!values || !declared || declared->is_unknown() || values->is_unknown() ||
            declared->equals_ignoring_entity(*values))
            continue;
        // Reached only when both types are known and differ in more than their entity. A BIGINT
        // input bound to VARCHAR values ends here, whereas a mere difference of entity was let
        // through above.
        ctx.raise_user_exception("BOUND-FEATURE-WRONG-TYPE",
                                 "Feature " + bound->name + " is bound with type " + olvex(declared) +
                                     " but the bound values are of type " + olvex(values) +
                                     ". Cast the bound values to " + olvex(declared) + "[] to avoid this error.");
    }
}

}  // namespace

// The checks run for BIND_VALUES when both parameters are stored. The literal test goes first, so
// a computed element is reported before a wrong type that may come along with it.
MaybeAnswer infer_bind(const InferenceContext& ctx) {
    if (!one_of(ctx.function, {"BIND_SQL", "BIND_SQL_OR", "BIND_VALUES", "BIND_COLUMNS"})) return std::nullopt;
    ExprPtr array = held_param(*ctx.feature, "array");
    ExprPtr features = held_param(*ctx.feature, "features");
    if (ctx.function == "BIND_VALUES" && array && features) {
        require_literal_array(ctx, array);
        require_bound_types(ctx, features);
    }
    return ctx.r(scalar_type("TABLE"));
}

MaybeAnswer infer_external_with_bindings(const InferenceContext& ctx) {
    if (ctx.function != "EXTERNAL_WITH_BINDINGS") return std::nullopt;
    // Entries are resolved against the local features, then gathered by name into a catalogue of
    // their own. The output features are typed from that catalogue alone, not from the features
    // around the call.
    Dict catalog_map;
    for (const ExprPtr& entry : ctx.inner_exprs(ctx.param("catalog"))) {
        FeaturePtr feature = entry->get_value_feature(&ctx.local_features);
        catalog_map.set(Value(feature->name), Value(feature));
    }
    LocalFeatures catalog(catalog_map);
    RowFields fields;
    int64_t position = 0;
    for (const ExprPtr& entry : ctx.inner_exprs(ctx.param("features"))) {
        const std::string name = entry->get_value_feature_name();
        // The position is raised before use, so the field names are built with positions counted
        // from 1, in the order of the features list.
        fields.push_back(RowField::make(create_field_name(Value(field_name_of_feature(name)), ++position),
                                        get_feature_type(name, catalog)));
    }
    return ctx.r(RowType::make(std::move(fields)));
}

}  // namespace velmora::inference
