// CARRY copies values into every row of an array of rows as new fields;
// SCD_AT_TIME and ACCUMULATION_AT_TIME travel in time over slowly changing
// dimensions, whose value is the one field beside the time fields.
#include <set>

#include "shared/text.hpp"
#include "translator/inference/handlers/handler_support.hpp"

namespace velmora::inference {

namespace {

// The comparison is exact, letter case included; a field spelled otherwise counts as a value.
bool is_time_field(const std::string& name) {
    return name == "time_create" || name == "time_update" || name == "time_delete";
}

}  // namespace

// Returns the type of the single field that is not a time field: a row of time_create, time_update
// and a DOUBLE named price gives DOUBLE. Used for a whole SCD and for each SCD field of an
// accumulation.
TypePtr get_scd_type(const TypePtr& base_type, const InferenceContext& ctx) {
    if (!base_type->is_scd())
        ctx.raise_user_exception("SCD-TYPE-EXPECTED", "SCD type expected for ctx.feature_name=" +
                                                          py_repr_string(ctx.feature_name) +
                                                          ", not base_type=" + base_type->repr());
    // The loop leaves the last value field's type in value. That is the right answer only because
    // the two checks after it insist on exactly one kept name.
    std::vector<std::string> kept;
    TypePtr value;
    for (const auto& field : row_fields_of(*base_type)) {
        if (is_time_field(field->name())) continue;
        kept.push_back(field->name());
        value = field->field_type();
    }
    if (kept.empty())
        ctx.raise_user_exception("SCD-NO-FIELDS", "No fields found in SCD base base_type=" + base_type->repr() +
                                                      ": row_field_names=" + names_repr(kept));
    if (kept.size() > 1)
        ctx.raise_user_exception("SCD-TOO-MANY-FIELDS", "Too many fields found in SCD base base_type=" +
                                                            base_type->repr() + ": row_field_names=" + names_repr(kept));
    return value;
}

MaybeAnswer infer_carry(const InferenceContext& ctx) {
    if (ctx.function != "CARRY") return std::nullopt;
    TypePtr base = ctx.param_type("base");
    if (!base->is_array_of_rows())
        ctx.raise_user_exception("CARRY-BASE-NOT-ARRAY-OF-ROWS", "CARRY() base must be an array of rows, not " + olvex(base));
    RowFields fields = row_fields_of(*base);
    ExprPtr add = ctx.param("add");
    ExprPtr as_fields = ctx.param("as_fields");
    // Names are held in upper case, so an added "price" collides with a base field "Price".
    // Unnamed base fields are left out and collide with nothing.
    std::set<std::string> taken;
    for (const auto& field : fields)
        if (!field->name().empty()) taken.insert(to_upper(field->name()));
    const std::vector<ExprPtr> values = ctx.inner_exprs(add);
    const std::vector<ExprPtr> names = ctx.inner_exprs(as_fields);
    // Values and names pair up by position, and the loop ends with the shorter list.
    for (size_t i = 0; i < values.size() && i < names.size(); ++i) {
        TypePtr type = ctx.own_type(*values[i]);
        // A name left empty is passed on as an empty Value, together with the position from 1 and
        // the value itself.
        const Value user_name = names[i]->is_not_empty() ? names[i]->get_value() : Value();
        const std::string name =
            given_field_name(ctx, user_name, static_cast<int64_t>(i + 1), Value(values[i]), "as_fields");
        // The insert also records the new name, so two carried values under one name raise just as
        // a clash with the base does.
        if (!taken.insert(to_upper(name)).second)
            ctx.raise_user_exception("CARRY-DUPLICATE-FIELD",
                                     "CARRY() field '" + name + "' already exists in the base array of rows");
        fields.push_back(RowField::make(name, type));
    }
    // The added fields follow those of the base, whose order and types stay as they were.
    return ctx.r(array_type(RowType::make(std::move(fields))));
}

// SCD_AT_TIME answers with the bare value type; ACCUMULATION_AT_TIME answers with an array of rows
// in which each SCD field has been replaced by its value type.
MaybeAnswer infer_scd(const InferenceContext& ctx) {
    if (ctx.function == "SCD_AT_TIME") return ctx.r(get_scd_type(ctx.param_type("scd"), ctx));
    if (ctx.function != "ACCUMULATION_AT_TIME") return std::nullopt;
    TypePtr accumulation = ctx.param_type("accumulation");
    // Its records are read field by field: anything but an array of rows is
    // the user's mistake, not a type the model fails to take apart.
    if (!accumulation->is_array_of_rows())
        ctx.raise_user_exception("ACCUMULATION-NOT-ARRAY-OF-ROWS",
                                 "ACCUMULATION_AT_TIME() accumulation must be an array of rows, not " +
                                     olvex(accumulation));
    RowFields fields;
    int64_t position = 0;
    for (const auto& field : accumulation->get_array_inner_type()->get_row_inner_type()) {
        // Counted for every field, not just the SCD ones, so that it is the field's place in the
        // whole row.
        ++position;
        // In a record of a BIGINT user and an SCD status holding VARCHAR, user is kept as it is
        // and status becomes a VARCHAR.
        if (field->field_type()->is_scd())
            fields.push_back(RowField::make(create_field_name(Value(field->name()), position),
                                            get_scd_type(field->field_type(), ctx)));
        else
            fields.push_back(field);
    }
    return ctx.r(array_type(RowType::make(std::move(fields))));
}

}  // namespace velmora::inference
