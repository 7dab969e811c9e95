// The type model: the types every expression and feature carries, their
// predicates, their text in each dialect and the reading of the engine's own
// type text back into types.
//
// Types are immutable values shared by pointer (`TypePtr`). Two types are
// equal when they have the same shape and the same fields; stylistic details
// (how the user wrote a type) never take part in equality, and row field
// names compare without regard to letter case, because the query-language
// text writes them in lower case.
//
// `UnknownType` (not yet inferred) and `EmptyType` (type of an empty value)
// are the scalar types named UNKNOWN and EMPTY: a ScalarType built with one of
// those names equals them, and reading their text gives these classes back.
//
// Types are engine objects: templates and the host read their fields
// (`name`, `scale`, `fields`, ...) and call their methods (`is_row()`,
// `serialize(LanguageEnum.TRINO)`, ...) through the member table of each type
// class (type_object_access.cpp). Their `str()`
// is the query-language text (what the host prints for a type); `repr()` is a
// constructor-like debugging text such as ScalarType(name='DECIMAL', width=10, scale=2).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/enums.hpp"
#include "shared/members.hpp"
#include "shared/value.hpp"

namespace velmora {

class Type;
class ScalarType;
class RowField;

using TypePtr = std::shared_ptr<const Type>;
using RowFieldPtr = std::shared_ptr<const RowField>;
using RowFields = std::vector<RowFieldPtr>;

enum class TypeKind { Scalar, Array, Row, Index };

// How many levels a type may nest: a scalar type is one level, and an array,
// a row or an index is one more than its deepest inner type. Every walk over
// a type (writing, comparing, hashing, copying, releasing) recurses once per
// level, so deeper types are refused where they are built, with
// ApplicationException "TYPE-NESTED-TOO-DEEPLY", and the type-text reader
// refuses deeper texts.
constexpr int kMaxTypeNesting = 1000;

class Type : public Object {
public:
    virtual TypeKind kind() const = 0;

    // The type's text in `language`. `include_parameters` false writes a
    // decimal without width and scale. `depth` limits how deep composite
    // types are written: at depth 0 a type is written as its family alone
    // ("ARRAY", "ROW", "INDEX", a scalar's name without parameters or entity),
    // so types of one kind give one text; no depth writes the whole type.
    std::string serialize(LanguageEnum language, bool include_parameters = true,
                          std::optional<int> depth = std::nullopt) const;
    // The same text appended to `out`, for writers that place it in a text
    // of their own.
    void serialize_to(std::string& out, LanguageEnum language, bool include_parameters = true,
                      std::optional<int> depth = std::nullopt) const;

    // The DataTypeEnum member of the type's family: a scalar's (canonical)
    // name, ROW, INDEX, and for an array "ARRAY" followed by the element's
    // family when the enumeration has that member (ARRAYBIGINT, ARRAYROW),
    // else ARRAY. Empty for a scalar whose name is no member (HUGEINT).
    std::optional<DataTypeEnum> family() const;
    // As family(); fails with "TYPE-FAMILY-UNKNOWN" when there is none.
    DataTypeEnum get_family() const;
    // The member's name, or a scalar's own name when it names no member.
    std::string family_name() const;
    // The family as a value: the member, or the name text when there is none.
    Value get_family_value() const;

    // The element type of an array ("TYPE-NOT-ARRAY" otherwise).
    const TypePtr& get_array_inner_type() const;
    // The innermost element type of nested arrays ("TYPE-NOT-ARRAY" otherwise).
    TypePtr get_array_inner_type_scalar() const;
    // The fields of a row, in order ("TYPE-NOT-ROW" otherwise).
    const RowFields& get_row_inner_type() const;
    // A scalar type's entity annotation; none for every other type.
    std::optional<std::string> get_entity() const;
    // Equality that ignores entity annotations at every level.
    bool equals_ignoring_entity(const Type& other) const;

    // Shape tests.
    bool is_array() const { return kind() == TypeKind::Array; }
    bool is_row() const { return kind() == TypeKind::Row; }
    bool is_array_of_rows() const;
    // Neither an array nor a row.
    bool is_scalar() const { return !is_array() && !is_row(); }
    // A ScalarType of a known or named kind: not unknown, empty, an index, an array or a row.
    bool is_scalar_extended() const;
    bool is_index() const { return kind() == TypeKind::Index; }
    bool is_index_unique() const;  // an index mapping a key to one position
    bool is_index_multi() const;   // an index mapping a key to a list of positions
    // An array of rows holding time fields (time_create, time_update,
    // time_delete; at least one) and exactly one further field, the value.
    bool is_scd() const;

    // Family tests of scalar types.
    bool is_unknown() const { return is_family(DataTypeEnum::UNKNOWN); }
    bool is_empty() const { return is_family(DataTypeEnum::EMPTY); }
    bool is_unspecified() const { return is_family(DataTypeEnum::UNSPECIFIED); }
    bool is_tinyint() const { return is_family(DataTypeEnum::TINYINT); }
    bool is_smallint() const { return is_family(DataTypeEnum::SMALLINT); }
    bool is_int() const { return is_family(DataTypeEnum::INT); }
    bool is_bigint() const { return is_family(DataTypeEnum::BIGINT); }
    bool is_xxxint() const { return is_tinyint() || is_smallint() || is_int() || is_bigint(); }
    bool is_float() const { return is_family(DataTypeEnum::FLOAT); }
    bool is_double() const { return is_family(DataTypeEnum::DOUBLE); }
    bool is_xxxfloat() const { return is_float() || is_double(); }
    bool is_decimal() const { return is_family(DataTypeEnum::DECIMAL); }
    bool is_numeric() const { return is_xxxint() || is_xxxfloat() || is_decimal(); }
    bool is_varchar() const { return is_family(DataTypeEnum::VARCHAR); }
    bool is_boolean() const { return is_family(DataTypeEnum::BOOLEAN); }
    bool is_date() const { return is_family(DataTypeEnum::DATE); }
    bool is_timestamp() const { return is_family(DataTypeEnum::TIMESTAMP); }
    bool is_interval() const { return is_family(DataTypeEnum::INTERVAL); }
    bool is_json() const { return is_family(DataTypeEnum::JSON); }
    bool is_feature() const { return is_family(DataTypeEnum::FEATURE); }
    bool is_field() const { return is_family(DataTypeEnum::FIELD); }
    bool is_keyword() const { return is_family(DataTypeEnum::KEYWORD); }
    bool is_query() const { return is_family(DataTypeEnum::QUERY); }
    bool is_type() const { return is_family(DataTypeEnum::TYPE); }
    // Whether this is a scalar type of that family (aliases such as INTEGER count).
    bool is_family(DataTypeEnum family) const;

    // How the user wrote the type (a dict), or None.
    const Value& stylistic_details() const { return stylistic_details_; }

    // The levels of the type: 1 for a scalar type (see kMaxTypeNesting).
    int nesting() const { return nesting_; }

    // A deep copy made of new objects.
    virtual TypePtr clone() const = 0;
    // This object as a shared pointer.
    TypePtr ptr() const;

    bool operator==(const Type& other) const;
    bool operator!=(const Type& other) const { return !(*this == other); }

    // Object face.
    static constexpr std::string_view arg_label = "a Type";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string str() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;

protected:
    explicit Type(Value stylistic_details);
    // Records the levels of a composite type whose deepest inner type has
    // `inner_levels`; refuses it past kMaxTypeNesting.
    void nest_over(int inner_levels);
    Value stylistic_details_;
    int nesting_ = 1;
};

// Fields of a scalar type beyond its name. Width and scale belong to DECIMAL
// and precision and time zone to TIMESTAMP; the constructor keeps them only
// for their family, and a DECIMAL without width or scale gets the defaults.
struct ScalarParams {
    std::optional<std::string> entity;  // an empty text counts as none
    std::optional<int64_t> width;
    std::optional<int64_t> scale;
    std::optional<int64_t> precision;
    bool with_time_zone = false;
    Value stylistic_details;  // dict or None
};

class ScalarType : public Type {
public:
    explicit ScalarType(std::string name, ScalarParams params = {});
    static std::shared_ptr<const ScalarType> make(std::string name, ScalarParams params = {});

    TypeKind kind() const override { return TypeKind::Scalar; }
    const std::string& name() const { return name_; }
    const std::optional<std::string>& entity() const { return entity_; }
    const std::optional<int64_t>& width() const { return width_; }
    const std::optional<int64_t>& scale() const { return scale_; }
    const std::optional<int64_t>& precision() const { return precision_; }
    bool with_time_zone() const { return with_time_zone_; }
    // The family of the name, read once at construction.
    const std::optional<DataTypeEnum>& name_family() const { return family_; }

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "ScalarType"; }
    std::string repr() const override;
    TypePtr clone() const override;

private:
    std::string name_;
    std::optional<std::string> entity_;
    std::optional<int64_t> width_;
    std::optional<int64_t> scale_;
    std::optional<int64_t> precision_;
    bool with_time_zone_ = false;
    std::optional<DataTypeEnum> family_;
};

// The type of a feature or expression not yet inferred: the scalar UNKNOWN.
class UnknownType : public ScalarType {
public:
    UnknownType();
    std::string type_name() const override { return "UnknownType"; }
    std::string repr() const override { return "UnknownType()"; }
    TypePtr clone() const override;
};

// The type of an empty value: the scalar EMPTY.
class EmptyType : public ScalarType {
public:
    EmptyType();
    std::string type_name() const override { return "EmptyType"; }
    std::string repr() const override { return "EmptyType()"; }
    TypePtr clone() const override;
};

class ArrayType : public Type {
public:
    // Fails with a type error when `element_type` is null.
    explicit ArrayType(TypePtr element_type, Value stylistic_details = Value());
    static std::shared_ptr<const ArrayType> make(TypePtr element_type, Value stylistic_details = Value());

    TypeKind kind() const override { return TypeKind::Array; }
    const TypePtr& element_type() const { return element_type_; }

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "ArrayType"; }
    std::string repr() const override;
    TypePtr clone() const override;

private:
    TypePtr element_type_;
};

// One named field of a row type. An unnamed field has the empty name.
class RowField : public Object {
public:
    RowField(std::string name, TypePtr field_type);
    static RowFieldPtr make(std::string name, TypePtr field_type);

    const std::string& name() const { return name_; }
    const TypePtr& field_type() const { return field_type_; }

    // Same name (ignoring letter case) and equal field types.
    bool operator==(const RowField& other) const;

    static constexpr std::string_view arg_label = "a RowField";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "RowField"; }
    std::string repr() const override;
    // The field as the query language writes it: "name TYPE".
    std::string str() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;

private:
    std::string name_;
    TypePtr field_type_;
};

class RowType : public Type {
public:
    // Fails with a type error when a field is null.
    explicit RowType(RowFields fields, Value stylistic_details = Value());
    static std::shared_ptr<const RowType> make(RowFields fields, Value stylistic_details = Value());

    TypeKind kind() const override { return TypeKind::Row; }
    const RowFields& fields() const { return fields_; }

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "RowType"; }
    std::string repr() const override;
    TypePtr clone() const override;

private:
    RowFields fields_;
};

// An index over an array of rows: the key field's type and what a key maps
// to (BIGINT for a unique index, ARRAY<BIGINT> for a multi-valued one).
class IndexType : public Type {
public:
    IndexType(TypePtr key_type, TypePtr element_type);
    static std::shared_ptr<const IndexType> make(TypePtr key_type, TypePtr element_type);

    TypeKind kind() const override { return TypeKind::Index; }
    const TypePtr& key_type() const { return key_type_; }
    const TypePtr& element_type() const { return element_type_; }

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "IndexType"; }
    std::string repr() const override;
    TypePtr clone() const override;

private:
    TypePtr key_type_;
    TypePtr element_type_;
};

// Shorthands for the common constructions. A type is immutable: a plain
// scalar type (no parameters) and the UNKNOWN and EMPTY types may be one
// object shared by every caller (clone() makes a new one).
TypePtr scalar_type(std::string name, ScalarParams params = {});
TypePtr array_type(TypePtr element_type);
TypePtr decimal_type(int64_t width, int64_t scale);
TypePtr unknown_type();
TypePtr empty_type();

// Reads the engine's own type text (what serialize writes for OLVEX, and the
// type texts DuckDB prints, such as INTEGER[] or STRUCT(a INTEGER)). An
// unreadable text fails with ApplicationException "INVALID-TYPE-TEXT".
TypePtr deserialize_type(std::string_view text);

// The type of a family: BIGINT gives the scalar BIGINT, ARRAYBIGINT an array
// of it, ROW a row without fields, UNKNOWN and EMPTY their own types. An
// unknown family name fails with "TYPE-FAMILY-UNKNOWN".
TypePtr type_family_to_type(DataTypeEnum family);
TypePtr type_family_to_type(std::string_view family_name);

// Width and scale of a DECIMAL written without them.
std::pair<int64_t, int64_t> get_decimal_default_width_and_scale();

// The most digits a DECIMAL holds on every engine; its scale is a part of them.
inline constexpr int64_t kMaxDecimalWidth = 38;

// The name of a row field: a given name (a non-empty text) as it is, else
// the name of the source identifier expression without its namespace unless
// the engine made that name up for an expression written inline, else
// "FIELD_" followed by the 1-based position. A given name is a field name,
// never a feature name: ROW(1 AS "user.id") has the field "user.id".
std::string create_field_name(const Value& name, int64_t position, const Value& expr_source = Value());

// The field that a feature gives a row when the row names it after the
// feature: its absolute name ("VL.SALES.AMOUNT") without the namespace.
std::string field_name_of_feature(const std::string& feature_name);

// Whether a feature name is one the engine generated for an expression the
// user wrote without a name (UNNAMED_FEATURE_..., UNNAMED_FIELD_...,
// ANONYMOUS_...).
bool is_generated_feature_name(std::string_view name);

// The canonical type name of a type alias (INT64 -> BIGINT, INTEGER -> INT,
// STRING -> VARCHAR, ...), exact and case-sensitive; other names unchanged.
std::string canonical_type_name(std::string_view name);

// A type as an engine value, and back (null when the value holds no type).
Value type_value(const TypePtr& type);
TypePtr type_from_value(const Value& value);

// How the query language's own text of a type tells whether a field name can
// stand bare: `reads_as_name` answers for the upper-case name (true when the
// parser reads it as a name, false for a reserved word such as FROM). The
// parser installs its lexer's answer at start-up; until then only the words
// of the type syntax are quoted.
void set_query_language_name_reader(bool (*reads_as_name)(std::string_view upper));

// A row field's name as the query language's type text writes it: in lower
// case, quoted when it would not read back as that name.
std::string query_language_field_name(std::string_view name);

// The type's text for a stored definition, which deserialize_type reads back
// as the same type, row field names included to the letter: the query
// language's text, except that a field name the plain text would write in
// another case is quoted as it is. Typing compares field names with their
// case ("A" and "a" are two names), so a stored name that came back in lower
// case would no longer unify with the same name built by a later request.
// A name already in lower case is written as the plain text writes it, so
// types without capitals are stored as they always were.
std::string stored_type_text(const Type& type);

}  // namespace velmora
