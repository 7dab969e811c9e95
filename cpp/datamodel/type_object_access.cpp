// Types as engine values: the fields templates and the host read (`t.scale`,
// `t.fields`) and the methods they call (`t.is_row()`,
// `t.serialize(LanguageEnum.TRINO)`), one table per type class.
#include "datamodel/types.hpp"

namespace velmora {

namespace {

// Adapts the typed comparison to an engine value, taking the type as its first parameter so that
// it can be registered like a member function. A value that yields no type compares as false and
// does not throw.
bool equals_ignoring_entity_value(const Type& t, const Value& other) {
    TypePtr o = type_from_value(other);
    return o != nullptr && t.equals_ignoring_entity(*o);
}

}  // namespace

// The table shared by the type classes: the scalar, array, row and index tables below name it as
// their base, so a method registered here need not be repeated there. The strings are the names
// that templates and the host look up, so changing one breaks those callers even if the C++
// function keeps its name. The two can differ, as with get_family, which is bound to
// get_family_value.
const MemberTable& Type::member_table() {
    // The language has no default, while include_parameters falls back to true. Depth is optional
    // in Type::serialize: without a number the type is written in full, and with 0 only its family
    // is, so an array gives just ARRAY.
    static const MemberTable table(
        MemberTableBuilder<Type>("Type")
            .method("serialize", &Type::serialize,
                    {param("language"), param("include_parameters", Value(true)), param("depth", Value())})
            .method("get_family", &Type::get_family_value)
            .method("get_array_inner_type", &Type::get_array_inner_type)
            .method("get_array_inner_type_scalar", &Type::get_array_inner_type_scalar)
            .method("get_row_inner_type", &Type::get_row_inner_type)
            .method("get_entity", &Type::get_entity)
            .method("equals_ignoring_entity", &equals_ignoring_entity_value, {param("other")})
            .attribute("stylistic_details", &Type::stylistic_details)
            .method("is_array", &Type::is_array)
            .method("is_array_of_rows", &Type::is_array_of_rows)
            .method("is_bigint", &Type::is_bigint)
            .method("is_boolean", &Type::is_boolean)
            .method("is_date", &Type::is_date)
            .method("is_decimal", &Type::is_decimal)
            .method("is_double", &Type::is_double)
            .method("is_empty", &Type::is_empty)
            .method("is_feature", &Type::is_feature)
            .method("is_field", &Type::is_field)
            .method("is_float", &Type::is_float)
            .method("is_index_multi", &Type::is_index_multi)
            .method("is_index_unique", &Type::is_index_unique)
            .method("is_int", &Type::is_int)
            .method("is_interval", &Type::is_interval)
            .method("is_json", &Type::is_json)
            .method("is_keyword", &Type::is_keyword)
            .method("is_numeric", &Type::is_numeric)
            .method("is_query", &Type::is_query)
            .method("is_row", &Type::is_row)
            .method("is_scalar", &Type::is_scalar)
            .method("is_scalar_extended", &Type::is_scalar_extended)
            .method("is_scd", &Type::is_scd)
            .method("is_smallint", &Type::is_smallint)
            .method("is_timestamp", &Type::is_timestamp)
            .method("is_tinyint", &Type::is_tinyint)
            .method("is_type", &Type::is_type)
            .method("is_unknown", &Type::is_unknown)
            .method("is_unspecified", &Type::is_unspecified)
            .method("is_varchar", &Type::is_varchar)
            .method("is_xxxfloat", &Type::is_xxxfloat)
            .method("is_xxxint", &Type::is_xxxint));
    return table;
}

// The parameters of all scalar types sit on this one class, so they can be read on an INT as well.
// Width and scale carry the digits of a DECIMAL, 12 and 2 for DECIMAL(12,2); precision and
// with_time_zone describe a TIMESTAMP.
const MemberTable& ScalarType::member_table() {
    // Calling Type::member_table() here builds the base table first if it does not exist yet. Its
    // address stays good because it is a function-local static, whatever the order in which the
    // tables are first asked for.
    static const MemberTable table(MemberTableBuilder<ScalarType>("ScalarType", &Type::member_table())
                                       .attribute("name", &ScalarType::name)
                                       .attribute("entity", &ScalarType::entity)
                                       .attribute("width", &ScalarType::width)
                                       .attribute("scale", &ScalarType::scale)
                                       .attribute("precision", &ScalarType::precision)
                                       .attribute("with_time_zone", &ScalarType::with_time_zone));
    return table;
}

// Only one level is exposed: for an array of arrays, element_type is itself an array type and is
// read again to go deeper.
const MemberTable& ArrayType::member_table() {
    static const MemberTable table(MemberTableBuilder<ArrayType>("ArrayType", &Type::member_table())
                                       .attribute("element_type", &ArrayType::element_type));
    return table;
}

// The fields are RowField objects, not types, so a field's type is reached through its field_type.
const MemberTable& RowType::member_table() {
    static const MemberTable table(
        MemberTableBuilder<RowType>("RowType", &Type::member_table()).attribute("fields", &RowType::fields));
    return table;
}

// The element type is present even when the type text names only a key: INDEX(BIGINT) is read with
// the unknown type as its element.
const MemberTable& IndexType::member_table() {
    static const MemberTable table(MemberTableBuilder<IndexType>("IndexType", &Type::member_table())
                                       .attribute("key_type", &IndexType::key_type)
                                       .attribute("element_type", &IndexType::element_type));
    return table;
}

// Has no base table, unlike the type classes above, so methods such as is_row or serialize are not
// inherited here and must be called on field_type. The name is empty for an unnamed field.
const MemberTable& RowField::member_table() {
    static const MemberTable table(MemberTableBuilder<RowField>("RowField")
                                       .attribute("name", &RowField::name)
                                       .attribute("field_type", &RowField::field_type));
    return table;
}

}  // namespace velmora
