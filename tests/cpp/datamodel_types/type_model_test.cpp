// The type classes: equality, families, predicates and the face templates see.
#include <gtest/gtest.h>

#include <functional>

#include "datamodel/types.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

using L = LanguageEnum;

// Builds types from their text, so the tests below also depend on the type reader accepting these
// notations.
TypePtr T(std::string_view text) { return deserialize_type(text); }

TEST(TypeEquality, ComparesShapeAndFieldsButNotStyle) {
    ScalarParams styled;
    styled.stylistic_details = make_dict({{"has_explicit_params", Value(false)}});
    // A DECIMAL without width and scale takes 18 and 3, so it equals DECIMAL(18,3) although its
    // style says that no parameters were written.
    EXPECT_EQ(*scalar_type("DECIMAL", styled), *T("DECIMAL(18,3)"));
    // The SUFFIX style stands for the INT[] way of writing. It affects the text at most, never the
    // identity of the type.
    EXPECT_EQ(*ArrayType::make(T("INT"), make_dict({{"type_brackets", Value("SUFFIX")}})), *T("ARRAY<INT>"));
    // Field names are written in lower case, so they compare without case.
    EXPECT_EQ(*T("ROW<\"A\" INT>"), *T("ROW<a INT>"));
    // Equal types must hash alike, or hashed lookups would miss a row whose field name differs
    // only in case.
    EXPECT_EQ(T("ROW<\"A\" INT>")->hash(), T("ROW<a INT>")->hash());
    EXPECT_NE(*T("ROW<a INT>"), *T("ROW<b INT>"));
    // Entity, scale, time zone and element type each count for equality on their own: every pair
    // from here on differs in just one of them.
    EXPECT_NE(*T("BIGINT#USER"), *T("BIGINT"));
    EXPECT_NE(*T("DECIMAL(10,2)"), *T("DECIMAL(10,3)"));
    EXPECT_NE(*T("TIMESTAMP(3)"), *T("TIMESTAMP(3) WITH TIME ZONE"));
    EXPECT_NE(*T("ARRAY<INT>"), *T("ARRAY<BIGINT>"));
    EXPECT_NE(*T("INDEX(INT, BIGINT)"), *T("INDEX(INT, ARRAY<BIGINT>)"));
    // The entity is ignored at every depth, here on a field inside a row inside an array, while a
    // different base type such as INT against BIGINT still counts.
    EXPECT_TRUE(T("ARRAY<ROW<a BIGINT#USER>>")->equals_ignoring_entity(*T("ARRAY<ROW<a BIGINT>>")));
    EXPECT_FALSE(T("ARRAY<ROW<a BIGINT#USER>>")->equals_ignoring_entity(*T("ARRAY<ROW<a INT>>")));
    // UNKNOWN and EMPTY are scalar types with their own classes.
    EXPECT_EQ(*scalar_type("UNKNOWN"), *unknown_type());
    EXPECT_EQ(T("EMPTY")->type_name(), "EmptyType");
}

// Takes a callable because the constructor itself must throw, and it has to do so inside the try
// block. Exceptions of other classes are not caught and fail the test by themselves.
void expect_too_deep(const std::function<TypePtr()>& build, const std::string& what) {
    try {
        build();
        ADD_FAILURE() << what << " was built";
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "TYPE-NESTED-TOO-DEEPLY") << what;
        EXPECT_EQ(e.message(), "Type nested too deeply: more than 1000 levels") << what;
    }
}

// Every walk over a type recurses once per level, so no constructor builds a
// type deeper than the reader reads; at the limit, everything still works.
TEST(TypeNesting, ConstructorsRefuseTypesDeeperThanTheLimit) {
    TypePtr deepest = scalar_type("INT");
    // Starts at 1 because the INT is already one level. With the limit of 1000 that the message
    // names, 999 arrays around it give a nesting of exactly 1000, the last value allowed.
    for (int level = 1; level < kMaxTypeNesting; ++level) deepest = array_type(deepest);
    EXPECT_EQ(deepest->nesting(), kMaxTypeNesting);
    expect_too_deep([&] { return array_type(deepest); }, "an array over it");
    // The deep type is the second field on purpose: a row's depth is one more than its deepest
    // field, so looking at the first field alone would let this row through.
    expect_too_deep([&] { return RowType::make({RowField::make("a", scalar_type("INT")), RowField::make("b", deepest)}); },
                    "a row with it as a field");
    // An index has two inner types, and either one can carry it over the limit, so both positions
    // are tried.
    expect_too_deep([&] { return IndexType::make(scalar_type("INT"), deepest); }, "an index of it");
    expect_too_deep([&] { return IndexType::make(deepest, scalar_type("INT")); }, "an index by it");

    // Rows count their levels through their fields' types.
    TypePtr rows = scalar_type("INT");
    // The shallow DATE field comes first at each level and must not hide the depth of the field
    // after it.
    for (int level = 1; level < kMaxTypeNesting; ++level)
        rows = RowType::make({RowField::make("x", scalar_type("DATE")), RowField::make("f", rows)});
    EXPECT_EQ(rows->nesting(), kMaxTypeNesting);
    // A row without fields has no inner depth to add to and counts as one level, like a scalar.
    EXPECT_EQ(RowType::make({})->nesting(), 1);
    expect_too_deep([&] { return RowType::make({RowField::make("f", rows)}); }, "a row over the deepest row");

    // Reading the text back shows that the reader and the constructors agree on the limit. If the
    // reader stopped one level earlier, a type that can be built could be stored but not read
    // again.
    for (const TypePtr& t : {deepest, rows}) {
        std::string text = t->serialize(L::OLVEX);
        TypePtr back = deserialize_type(text);
        EXPECT_EQ(*back, *t);
        EXPECT_EQ(back->hash(), t->hash());
        EXPECT_EQ(*t->clone(), *t);
        EXPECT_FALSE(t->repr().empty());
        EXPECT_FALSE(t->serialize(L::DUCKDB).empty());
    }
}

TEST(TypeScalar, KeepsParametersOnlyForTheirFamily) {
    // One set of parameters is offered to three types, and each keeps what fits it: DECIMAL the
    // width and scale, TIMESTAMP the precision, BIGINT none of them. The empty entity text comes
    // out as no entity.
    ScalarParams p;
    p.width = 10;
    p.scale = 2;
    p.precision = 3;
    p.with_time_zone = true;
    p.entity = "";
    auto bigint = ScalarType::make("BIGINT", p);
    EXPECT_FALSE(bigint->width() || bigint->scale() || bigint->precision() || bigint->with_time_zone() ||
                 bigint->entity());
    auto dec = ScalarType::make("DECIMAL", p);
    EXPECT_EQ(dec->width(), 10);
    EXPECT_FALSE(dec->precision());
    auto ts = ScalarType::make("TIMESTAMP", p);
    EXPECT_EQ(ts->precision(), 3);
    EXPECT_FALSE(ts->width());
    EXPECT_THROW(ScalarType::make(""), ApplicationException);
    EXPECT_THROW(ArrayType::make(nullptr), TypeError);
    // The last member holds the stylistic details, which must be a dictionary; a plain string is
    // refused when the type is made.
    EXPECT_THROW(ScalarType::make("INT", ScalarParams{{}, {}, {}, {}, false, Value("x")}), TypeError);
}

TEST(TypeFamily, EveryFamilyTurnsIntoATypeOfThatFamily) {
    // Walks the enumeration by number, which relies on its values running from 0 to GUESS without
    // gaps. A family added after GUESS would not be visited.
    for (int f = 0; f <= static_cast<int>(DataTypeEnum::GUESS); ++f) {
        auto family = static_cast<DataTypeEnum>(f);
        EXPECT_EQ(type_family_to_type(family)->get_family(), family) << enum_name(family);
    }
    // Composite family names unfold into nested types: ARRAYARRAYGENERIC is two arrays around
    // GENERIC, and ARRAYROW is an array of a row without fields.
    EXPECT_EQ(*type_family_to_type("ARRAYARRAYGENERIC"), *T("ARRAY<ARRAY<GENERIC>>"));
    EXPECT_EQ(*type_family_to_type("ARRAYROW"), *array_type(RowType::make({})));
    EXPECT_TRUE(type_family_to_type("UNKNOWN")->is_unknown());
    // An array has a family of its own only for some element types: an array of DECIMAL is
    // ARRAYDECIMAL, while an array of arrays falls back to plain ARRAY.
    EXPECT_EQ(T("ARRAY<ARRAY<BIGINT>>")->get_family(), DataTypeEnum::ARRAY);
    EXPECT_EQ(T("ARRAY<DECIMAL(5,1)>")->get_family(), DataTypeEnum::ARRAYDECIMAL);
    EXPECT_EQ(T("INDEX(INT)")->get_family(), DataTypeEnum::INDEX);
    // Alias names belong to their canonical family.
    EXPECT_EQ(scalar_type("INTEGER")->get_family(), DataTypeEnum::INT);
    EXPECT_TRUE(scalar_type("INTEGER")->is_xxxint());
    // HUGEINT is a valid scalar name without an enumerator. The optional family() is empty and the
    // name accessors still answer, but get_family() has nothing to return and throws. An array of
    // it falls back to ARRAY.
    auto huge = scalar_type("HUGEINT");
    EXPECT_FALSE(huge->family());
    EXPECT_EQ(huge->family_name(), "HUGEINT");
    EXPECT_EQ(huge->get_family_value(), Value("HUGEINT"));
    EXPECT_EQ(array_type(huge)->get_family(), DataTypeEnum::ARRAY);
    try {
        huge->get_family();
        ADD_FAILURE();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "TYPE-FAMILY-UNKNOWN");
    }
    EXPECT_THROW(type_family_to_type("NOPE"), ApplicationException);
}

TEST(TypePredicates, ShapesAndFamilies) {
    EXPECT_TRUE(T("ARRAY<ROW<a INT>>")->is_array_of_rows());
    EXPECT_FALSE(T("ARRAY<INT>")->is_array_of_rows());
    // The extended predicate is the narrower one here: INDEX passes is_scalar but not
    // is_scalar_extended, and UNKNOWN is excluded too.
    EXPECT_TRUE(T("INDEX(INT)")->is_scalar());
    EXPECT_FALSE(T("INDEX(INT)")->is_scalar_extended());
    EXPECT_FALSE(unknown_type()->is_scalar_extended());
    EXPECT_TRUE(T("FEATURE")->is_scalar_extended() && T("FEATURE")->is_feature());
    // What an index leads to decides its kind: a single BIGINT makes it unique, an array of BIGINT
    // makes it multi.
    EXPECT_TRUE(T("INDEX(INT, BIGINT)")->is_index_unique());
    EXPECT_FALSE(T("INDEX(INT, BIGINT)")->is_index_multi());
    EXPECT_TRUE(T("INDEX(INT, ARRAY<BIGINT>)")->is_index_multi());
    for (auto text : {"TINYINT", "SMALLINT", "INT", "BIGINT", "FLOAT", "DOUBLE", "DECIMAL(4,1)"})
        EXPECT_TRUE(T(text)->is_numeric()) << text;
    EXPECT_FALSE(T("VARCHAR")->is_numeric());
    EXPECT_FALSE(T("ARRAY<BIGINT>")->is_bigint());
    // Four conditions show in these cases: an array, of rows, with a time_update or
    // time_create/time_delete field, and one value field besides. Two value fields (a and b), no
    // time field, or a row outside an array each give false. Field names match without case.
    EXPECT_TRUE(T("ARRAY<ROW<time_update TIMESTAMP, value DOUBLE>>")->is_scd());
    EXPECT_TRUE(T("ARRAY<ROW<TIME_CREATE TIMESTAMP, time_delete TIMESTAMP, v INT>>")->is_scd());
    EXPECT_FALSE(T("ARRAY<ROW<time_update TIMESTAMP, a DOUBLE, b INT>>")->is_scd());
    EXPECT_FALSE(T("ARRAY<ROW<value DOUBLE>>")->is_scd());
    EXPECT_FALSE(T("ROW<time_update TIMESTAMP, value DOUBLE>")->is_scd());
}

TEST(TypeInner, AccessorsAndTheirRefusals) {
    auto t = T("ARRAY<ARRAY<ROW<a BIGINT#USER>>>");
    // The plain accessor removes one array level and the scalar one removes them all, so two
    // nested arrays give ARRAY<ROW<...>> and ROW<...> respectively.
    EXPECT_EQ(*t->get_array_inner_type(), *T("ARRAY<ROW<a BIGINT#USER>>"));
    EXPECT_EQ(*t->get_array_inner_type_scalar(), *T("ROW<a BIGINT#USER>"));
    const auto& fields = t->get_array_inner_type_scalar()->get_row_inner_type();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->field_type()->get_entity(), "USER");
    // The entity sits on the BIGINT inside; the enclosing array does not report it as its own.
    EXPECT_EQ(t->get_entity(), std::nullopt);
    try {
        T("INT")->get_array_inner_type();
        ADD_FAILURE();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "TYPE-NOT-ARRAY");
        // The message shows the type's repr, not its serialized text, so a change of repr alters
        // this message too.
        EXPECT_EQ(e.message(), "Type ScalarType(name='INT') is not an ArrayType");
    }
    try {
        T("ARRAY<INT>")->get_row_inner_type();
        ADD_FAILURE();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "TYPE-NOT-ROW");
    }
}

TEST(TypeCopies, CloneIsDeepAndEqual) {
    auto t = T("ARRAY<ROW<a DECIMAL(5,2)#P>>");
    auto c = t->clone();
    EXPECT_EQ(*c, *t);
    EXPECT_NE(c.get(), t.get());
    // Equality alone would also hold for a copy sharing its children, so the inner pointers are
    // compared to show that the element type was cloned as well.
    EXPECT_NE(c->get_array_inner_type().get(), t->get_array_inner_type().get());
    EXPECT_EQ(unknown_type()->clone()->type_name(), "UnknownType");
}

TEST(TypeAsObject, TemplatesReadFieldsAndCallMethods) {
    Value dec = type_value(T("DECIMAL(10,2)"));
    Value out;
    // get_attr reports through its result whether the attribute exists and puts the value into
    // out. An unset entity exists and reads as none, whereas a scalar has no "fields" at all and
    // gives false.
    ASSERT_TRUE(dec.as_object()->get_attr("scale", out));
    EXPECT_EQ(out, Value(2));
    ASSERT_TRUE(dec.as_object()->get_attr("entity", out));
    EXPECT_TRUE(out.is_none());
    EXPECT_FALSE(dec.as_object()->get_attr("fields", out));
    EXPECT_EQ(dec.as_object()->call_method("is_decimal", {}, Dict()), Value(true));
    // The language may be given as an enum value by position or, as below, as its name by keyword.
    // DECIMAL(10,2) has 8 digits before the point and 2 after, so BigQuery's NUMERIC holds it.
    EXPECT_EQ(dec.as_object()->call_method("serialize", {enum_value(L::BIGQUERY)}, Dict()), Value("NUMERIC(10,2)"));
    Dict kwargs;
    kwargs.set(Value("language"), Value("BIGQUERY"));
    kwargs.set(Value("include_parameters"), Value(false));
    EXPECT_EQ(dec.as_object()->call_method("serialize", {}, kwargs), Value("NUMERIC"));
    EXPECT_EQ(dec.as_object()->call_method("get_family", {}, Dict()), enum_value(DataTypeEnum::DECIMAL));
    EXPECT_EQ(dec.as_object()->str(), "DECIMAL(10,2)");

    Value r = type_value(T("ARRAY<ROW<a INT, b VARCHAR>>"));
    // A method read as an attribute is a callable bound to the type.
    ASSERT_TRUE(r.as_object()->get_attr("get_array_inner_type", out));
    // The call passes no arguments because the callable already holds its type; the result is a
    // type value again, so templates can chain such reads.
    Value inner = static_cast<Callable&>(*out.as_object()).call({}, Dict());
    ASSERT_TRUE(inner.as_object()->get_attr("fields", out));
    ASSERT_EQ(out.items().size(), 2u);
    Value name;
    ASSERT_TRUE(out.items()[1].as_object()->get_attr("name", name));
    EXPECT_EQ(name, Value("b"));
    Value rows = r.as_object()->call_method("get_array_inner_type", {}, Dict());
    EXPECT_EQ(rows.as_object()->call_method("get_row_inner_type", {}, Dict()).items().size(), 2u);
    EXPECT_TRUE(r.as_object()->equals(*type_value(T("ARRAY<ROW<A INT, B VARCHAR>>")).as_object()));

    // The refusals keep two kinds of mistake apart: surplus arguments and an unknown language name
    // are type errors, while a method that does not exist is an attribute error.
    EXPECT_THROW(r.as_object()->call_method("is_row", {Value(1)}, Dict()), TypeError);
    EXPECT_THROW(r.as_object()->call_method("serialize", {Value("KLINGON")}, Dict()), TypeError);
    EXPECT_THROW(r.as_object()->call_method("no_such_method", {}, Dict()), AttributeError);
}

// Stands in for an identifier expression by its type name and the two methods answered below. An
// empty name makes it say that it is not an identifier, which serves as the literal case. A call
// to another method throws, so new demands on the source expression show up here.
class FakeIdentifier : public Object {
public:
    explicit FakeIdentifier(std::string name) : name_(std::move(name)) {}
    std::string type_name() const override { return "IdentifierExpr"; }
    Value call_method(std::string_view method, const ValueList&, const Dict&) override {
        if (method == "is_identifier") return Value(!name_.empty());
        if (method == "get_value_identifier") return Value(name_);
        throw AttributeError(std::string(method));
    }

private:
    std::string name_;
};

TEST(FieldNames, GivenNameElseSourceIdentifierElsePosition) {
    auto source = Value(std::make_shared<FakeIdentifier>("VL.SALES.AMOUNT"));
    auto literal = Value(std::make_shared<FakeIdentifier>(""));
    EXPECT_EQ(create_field_name(Value("x"), 2), "x");
    // A given name is a field name: a dot in it is no namespace.
    EXPECT_EQ(create_field_name(Value("LOCAL.F1"), 1, source), "LOCAL.F1");
    // Only the part after the last dot is kept, and a name without a dot is returned whole.
    EXPECT_EQ(field_name_of_feature("VL.SALES.AMOUNT"), "AMOUNT");
    EXPECT_EQ(field_name_of_feature("AMOUNT"), "AMOUNT");
    EXPECT_THROW(create_field_name(Value("A\"\"B"), 1), UserException);
    // None and the empty string both count as no given name, so the source identifier decides and
    // position 3 goes unused.
    EXPECT_EQ(create_field_name(Value(), 3, source), "AMOUNT");
    EXPECT_EQ(create_field_name(Value(""), 3, source), "AMOUNT");
    // A source that is not an identifier offers no name, and neither does an absent source below,
    // so the position is used: 4 gives FIELD_4.
    EXPECT_EQ(create_field_name(Value(), 4, literal), "FIELD_4");
    EXPECT_EQ(create_field_name(Value(), 1), "FIELD_1");
    EXPECT_THROW(create_field_name(Value(3), 1), TypeError);
}

}  // namespace
}  // namespace velmora
