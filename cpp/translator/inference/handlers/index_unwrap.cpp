// Indexes over arrays of rows and the look-ups through them, positional
// access and slices; unwrapping single-field rows, flattening and unnesting.
#include "datamodel/expr_and_features/value_forms.hpp"
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

namespace {

// Lists the names in field order for the message that refuses to unwrap a row with several fields.
std::string field_names(const RowFields& fields) {
    std::vector<std::string> names;
    for (const auto& field : fields) names.push_back(field->name());
    return join(names, ", ");
}

MaybeAnswer index_building(const InferenceContext& ctx) {
    require_arguments(ctx, {"base", "key"});
    // The element type is what the index holds for one key: a single BIGINT for INDEX_UNIQUE, an
    // array of BIGINT for INDEX_MULTI. The key type is added once the field is found.
    TypePtr element = ctx.function == "INDEX_UNIQUE" ? scalar_type("BIGINT") : array_type(scalar_type("BIGINT"));
    ExprPtr key_arg = ctx.param("key");
    // The key names a field of the rows and is written into the SQL as a
    // field access: a text literal there (INDEX_UNIQUE(l, 'k')) would be
    // accepted here by its value and give SQL that no database parses.
    if (key_arg->is_literal() && !ctx.own_type(*key_arg)->is_family(DataTypeEnum::FIELD))
        ctx.raise_user_exception("INDEX-KEY-NOT-A-FIELD",
                                 ctx.function + "() is keyed by a field of the rows, written " + ctx.function +
                                     "(array BY field), not by the literal " + py_repr(key_arg->get_value()),
                                 "key");
    const std::string key = key_arg->get_value_str();
    TypePtr base = ctx.param_type("base");
    if (!base->is_array_of_rows())
        ctx.raise_user_exception("EXPECTED-ARRAY-OF-ROWS", "Expected base_type=" + base->repr() + " to be an array of rows");
    // The key and the field names go through the same standardization, so they are compared in one
    // form and not as typed. The first match supplies the key type, and leaving the loop means
    // that no field matched.
    const std::string wanted = standardize_identifier(key);
    for (const auto& field : row_fields_of(*base))
        if (standardize_identifier(field->name()) == wanted) return ctx.r(IndexType::make(field->field_type(), element));
    ctx.raise_user_exception("FIELD-NOT-FOUND", "Field " + key + " not found in base_type=" + base->repr());
}

// The index serves to check the call; the answer comes from the base array. An index type carries
// the key type and what it holds per key, but not the rows it was built over.
MaybeAnswer keyed_lookup(const InferenceContext& ctx) {
    TypePtr key = ctx.param_type("key");
    TypePtr index = ctx.param_type("index");
    // The cast yields null for a type that is not an index, and otherwise gives access to the key
    // type needed below.
    auto held = std::dynamic_pointer_cast<const IndexType>(index);
    if (!held)
        ctx.raise_user_exception("INDEX-WRONG-TYPE", "Expected type_index=" + index->repr() + " to be an IndexType");
    // The dispatcher sends just two functions here, so anything that is not ELEMENT_AT_KEY is
    // ELEMENTS_AT_KEY. Each one accepts a single kind of index.
    const bool single = ctx.function == "ELEMENT_AT_KEY";
    if (single && !index->is_index_unique())
        ctx.raise_user_exception("INDEX-WRONG-INDEX-TYPE", "ELEMENT_AT_KEY() must be called on an INDEX_UNIQUE");
    if (!single && !index->is_index_multi())
        ctx.raise_user_exception("INDEX-WRONG-INDEX-TYPE", "ELEMENTS_AT_KEY() must be called on an INDEX_MULTI");
    // The types themselves are compared, not the pointers to them. A differing key type is refused
    // with no attempt at conversion.
    if (*key != *held->key_type())
        ctx.raise_user_exception("INDEX-WRONG-KEY-TYPE", "The type " + olvex(key) + " used on index " + ctx.feature_name +
                                                             " does not match its key type " + olvex(held->key_type()));
    TypePtr base = ctx.param_type("base");
    // A unique key leads to one row, so the array is taken off; a multi key leads to several rows,
    // so the type of the base is the answer as it stands.
    return ctx.r(single ? base->get_array_inner_type() : base);
}

}  // namespace

MaybeAnswer infer_index_functions(const InferenceContext& ctx) {
    const std::string& f = ctx.function;
    if (one_of(f, {"INDEX_UNIQUE", "INDEX_MULTI"})) return index_building(ctx);
    if (one_of(f, {"ELEMENT_AT_KEY", "ELEMENTS_AT_KEY"})) return keyed_lookup(ctx);
    // One position gives the element type, while several positions, on the next line, keep the
    // type of the list. The positions themselves play no part in the type.
    if (f == "ELEMENT_AT_POS") return ctx.r(ctx.param_type("list")->get_array_inner_type());
    if (f == "ELEMENTS_AT_POS") return ctx.r(ctx.param_type("list"));
    if (one_of(f, {"SLICE", "SLICE_END"})) {
        // SLICE is given a length where SLICE_END is given an end, so the parameter checked and
        // its error code differ. The bounds do not affect the answer: a slice has the type of the
        // array it is cut from.
        ctx.require_param_nonzero("start", "SLICE-START-ZERO");
        if (f == "SLICE") ctx.require_param_nonzero("length", "SLICE-LENGTH-ZERO", true);
        else ctx.require_param_nonzero("end", "SLICE-END-LENGTH-ZERO", true);
        ctx.require_param_nonzero("step", "SLICE-STEP-ZERO");
        return ctx.r(ctx.param_type("array"));
    }
    return std::nullopt;
}

MaybeAnswer infer_unwrap_flatten(const InferenceContext& ctx) {
    const std::string& f = ctx.function;
    if (f == "UNWRAP_ONE" || f == "UNWRAP") {
        TypePtr type = ctx.param_type("expr");
        // The two functions share their checks but differ twice: UNWRAP_ONE refuses a plain row,
        // and on an array of rows it answers with one value where UNWRAP keeps an array.
        const bool one = f == "UNWRAP_ONE";
        const std::string code = one ? "UNWRAP-ONE-TOO-MANY-FIELDS" : "UNWRAP-TOO-MANY-FIELDS";
        const std::string too_many =
            one ? "UNWRAP_ONE() applies only to arrays of rows with a single field, got "
                : "UNWRAP() applies only to rows or arrays of rows with a single field, got ";
        const std::string hint = one ? ". Please name your fields and use accessors feature_name[field_name][1]."
                                     : ". Please name your fields and use accessors feature_name[field_name].";
        const bool rows = type->is_array_of_rows();
        // A plain row given to UNWRAP_ONE fails this test and goes on to the wrong-type error
        // below.
        if (rows || (!one && type->is_row())) {
            const RowFields& fields = row_fields_of(*type);
            if (fields.size() > 1) ctx.raise_user_exception(code, too_many + field_names(fields) + hint);
            // A row without fields has nothing to unwrap.
            if (fields.empty())
                ctx.raise_user_exception(one ? "UNWRAP-ONE-WRONG-TYPE" : "UNWRAP-WRONG-TYPE",
                                         std::string(one ? "UNWRAP_ONE()" : "UNWRAP()") +
                                             " applies only to rows with a single field, not to " + olvex(type));
            // The two tests above leave exactly one field, which front() relies on, as it is
            // undefined on an empty list.
            TypePtr inner = fields.front()->field_type();
            // For a single BIGINT field, UNWRAP turns a row into BIGINT and an array of rows into
            // an array of BIGINT, while UNWRAP_ONE turns that same array into BIGINT.
            return ctx.r(rows && !one ? array_type(inner) : inner);
        }
        if (one)
            ctx.raise_user_exception("UNWRAP-ONE-WRONG-TYPE", "UNWRAP_ONE() applies only to arrays of rows, not to " + olvex(type));
        ctx.raise_user_exception("UNWRAP-WRONG-TYPE", "UNWRAP() applies only to rows or arrays of rows, not to " + olvex(type));
    }
    if (f == "FLATTEN_FN") {
        TypePtr type = ctx.param_type("array");
        if (!type->is_array())
            ctx.raise_user_exception("FLATTEN-WRONG-TYPE", "FLATTEN() applies only to arrays, not to " + olvex(type));
        // One level of array is removed and no more: an array of arrays of BIGINT becomes an array
        // of BIGINT, and an array of BIGINT becomes BIGINT.
        return ctx.r(type->get_array_inner_type());
    }
    if (f == "UNNEST") {
        TypePtr type = ctx.param_type("base");
        // A plain array is refused like any other type but gets its own message, because ZIP can
        // turn it into the array of rows needed here.
        if (!type->is_array_of_rows()) {
            if (type->is_array())
                ctx.raise_user_exception("UNNEST-WRONG-TYPE-ARRAY", "UNNEST() applies only to arrays of rows, not to " +
                                                                        olvex(type) +
                                                                        ". Use ZIP() to create an array of rows from the array first.");
            ctx.raise_user_exception("UNNEST-WRONG-TYPE", "UNNEST() applies only to arrays of rows, not to " + olvex(type));
        }
        // The answer is the type of one row, not of the array, with all the fields of that row
        // kept.
        return ctx.r(type->get_array_inner_type());
    }
    return std::nullopt;
}

}  // namespace velmora::inference
