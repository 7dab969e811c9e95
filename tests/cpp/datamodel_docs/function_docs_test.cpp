/*
 * Checks the records that describe functions for the documentation: generic types, arrays,
 * parameters, signatures, whole function entries and parsed arguments. Records are built either
 * from typed C++ options or from dynamic values, and the tests require both routes to give equal
 * results. Wrong kinds must raise TypeError when the record is made, except for the contents of
 * containers, which may be caught later or not at all. Records are held through shared pointers,
 * so comparing pointers tests identity and comparing what they point to tests the fields.
 */
#include <gtest/gtest.h>

#include "datamodel/doc_array_type.hpp"
#include "datamodel/doc_generics.hpp"
#include "datamodel/function_argument.hpp"
#include "datamodel/function_docs.hpp"
#include "datamodel/function_examples.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"

namespace velmora {
namespace {

Value dt(DataTypeEnum t) { return enum_value(t); }
Value fam(DocGenericTypeFamily f) { return enum_value(f); }

TEST(DocGenericType, DisplayPrefersNonEmptyDescriptionThenFamily) {
    struct Case {
        DocGenericTypeFamily family;
        Value description;
        std::string expected;
    };
    // Passed in each case below, which shows that custom types affect the text only when the
    // family is CUSTOM and no description is given.
    const Value custom = Value::tuple({dt(DataTypeEnum::TIMESTAMP), dt(DataTypeEnum::INTERVAL)});
    // An empty description counts as absent: COMPARABLE with "" falls back to its family text.
    // CUSTOM has no family text, so it lists the type names joined by " | " instead.
    const std::vector<Case> cases{
        {DocGenericTypeFamily::NUMERIC, Value(), "Any numeric type"},
        {DocGenericTypeFamily::COMPARABLE, Value(""), "Any comparable type that supports ordering"},
        {DocGenericTypeFamily::ANY, Value(), "Any type"},
        {DocGenericTypeFamily::ANY, Value("Own words"), "Own words"},
        {DocGenericTypeFamily::CUSTOM, Value("Own words"), "Own words"},
        {DocGenericTypeFamily::CUSTOM, Value(""), "Custom types: TIMESTAMP | INTERVAL"},
    };
    for (const auto& c : cases) {
        auto g = DocGenericType::make(Value("T"), fam(c.family), custom, c.description);
        EXPECT_EQ(g->display(), c.expected) << enum_name(c.family);
    }
    // With no custom types the list part is empty and the prefix keeps its trailing space.
    EXPECT_EQ(DocGenericType::of("T", DocGenericTypeFamily::CUSTOM)->display(), "Custom types: ");
    EXPECT_EQ(family_value(DocGenericTypeFamily::COMPARABLE), "comparable");
    EXPECT_FALSE(family_description(DocGenericTypeFamily::CUSTOM).has_value());
}

TEST(DocGenericType, CustomTypesMustBeDataTypesToDisplay) {
    // Making the record succeeds, because only the tuple itself is checked there; the text item
    // inside it is found when display() needs its type name.
    auto g = DocGenericType::make(Value("T"), fam(DocGenericTypeFamily::CUSTOM), Value::tuple({Value("BIGINT")}));
    EXPECT_THROW(g->display(), TypeError);
    // The family is a family member, not its text.
    EXPECT_THROW(DocGenericType::make(Value("T"), Value("numeric")), TypeError);
    // The container's kind is checked at once: a list is refused even when empty and even though
    // the ANY family would not use it.
    EXPECT_THROW(DocGenericType::make(Value("T"), fam(DocGenericTypeFamily::ANY), Value::list()), TypeError);
}

TEST(DocArrayType, TextFormAndFactory) {
    EXPECT_EQ(doc_array(dt(DataTypeEnum::BIGINT))->str(), "ARRAY<BIGINT>");
    EXPECT_EQ(DocArrayType::make(Value("T"))->str(), "ARRAY<T>");
    // The record takes arbitrary text as its element, unlike the doc_array factory below, which
    // refuses text and wants a data type or another array.
    EXPECT_EQ(DocArrayType::make(Value("not a type"))->str(), "ARRAY<not a type>");
    // An array record wrapped in a Value is a valid element, so arrays nest and the text form
    // repeats at each level.
    EXPECT_EQ(doc_array(Value(doc_array(dt(DataTypeEnum::BIGINT))))->str(), "ARRAY<ARRAY<BIGINT>>");
    try {
        doc_array(Value("T"));
        FAIL() << "a plain text element was accepted";
    } catch (const TypeError& e) {
        EXPECT_STREQ(e.what(), "Cannot create ArrayType with plain str element: 'T'");
    }
    // Text holding a quote must still end in the TypeError while the message is being put
    // together.
    EXPECT_THROW(doc_array(Value("it's")), TypeError);
    EXPECT_THROW(doc_array(Value(3)), TypeError);
    // Direct construction is looser than the factory about text, but a number is refused by both.
    EXPECT_THROW(DocArrayType::make(Value(3)), TypeError);
}

TEST(FunctionDoc, FactoryDefaultsAndConversions) {
    // None for tags, signatures and see_also becomes an empty collection, while None for the
    // description stays absent.
    auto empty = FunctionDoc::create(Value(), Value(0), Value(), Value(), Value(), Value());
    EXPECT_FALSE(empty->description().has_value());
    EXPECT_EQ(empty->display_order(), 0);
    EXPECT_TRUE(empty->tags().items().empty());
    EXPECT_TRUE(empty->signatures().is_tuple() && empty->signatures().items().empty());
    EXPECT_TRUE(empty->see_also().is_tuple() && empty->see_also().items().empty());
    // Empty containers and None must lead to equal records, so callers may pass whichever they
    // have.
    EXPECT_EQ(*empty, *FunctionDoc::create(Value(), Value(0), Value::tuple(), Value::list(), Value(), Value::list()));

    auto a = DocSignature::make({.label = "a"});
    auto b = DocSignature::make({.label = "b"});
    Value sigs = Value::list({Value(a),
                              Value(b)});
    auto doc = FunctionDoc::create(Value("d"), Value(3), Value::tuple({enum_value(Tag::SKIP_HOMEPAGE)}), sigs,
                                   Value(), Value::list({Value("x")}));
    // The signatures come back in the order they were given; a changed order would alter the
    // generated pages.
    auto got = records_of<DocSignature>(doc->signatures());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], a);  // shared, not copied
    EXPECT_EQ(got[1], b);
    EXPECT_TRUE(doc->has_tag(Tag::SKIP_HOMEPAGE));
    EXPECT_FALSE(doc->has_tag(Tag::SKIP_DOC_GENERATION));
    // Given as a list, stored as a tuple.
    EXPECT_EQ(doc->see_also(), Value::tuple({Value("x")}));

    // Lists are what the factory takes; tuples are refused.
    EXPECT_THROW(FunctionDoc::create(Value(), Value(0), Value(), Value::tuple(), Value(), Value()), TypeError);
    EXPECT_THROW(FunctionDoc::create(Value(), Value(0), Value(), Value(), Value(), Value::tuple()), TypeError);
    // The display order must be an integer; 1.5 is refused, not rounded.
    EXPECT_THROW(FunctionDoc::create(Value(), Value(1.5), Value(), Value(), Value(), Value()), TypeError);
    EXPECT_THROW(OperatorDoc::create(Value(), Value(0), Value(7), Value(), Value(), Value()), TypeError);
}

TEST(FunctionDoc, TagsCompareAsSets) {
    auto tags = [](std::vector<Tag> ts) {
        // Builds a plain tuple that keeps order and repeats, so that removing them is left to
        // create().
        Value out = Value::tuple();
        for (Tag t : ts) out.items().push_back(enum_value(t));
        return out;
    };
    auto make = [](const Value& t) { return FunctionDoc::create(Value(), Value(0), t, Value(), Value(), Value()); };
    auto ab = make(tags({Tag::SKIP_HOMEPAGE, Tag::SKIP_DOC_GENERATION}));
    // Same tags as ab, in reverse and with one repeated. Equality, and with it the hash, must
    // ignore both differences.
    auto ba = make(tags({Tag::SKIP_DOC_GENERATION, Tag::SKIP_HOMEPAGE, Tag::SKIP_HOMEPAGE}));
    EXPECT_EQ(*ab, *ba);
    EXPECT_EQ(ab->hash(), ba->hash());
    // ab was given SKIP_HOMEPAGE first, yet it comes out second here and in repr(): the input
    // order is not kept, which makes the printed form repeatable.
    EXPECT_EQ(ab->tag_names(), (std::vector<std::string>{"SKIP_DOC_GENERATION", "SKIP_HOMEPAGE"}));
    EXPECT_NE(*ab, *make(tags({Tag::SKIP_HOMEPAGE})));
    EXPECT_EQ(ab->repr(),
              "FunctionDoc(description=None, display_order=0, tags=frozenset({<Tag.SKIP_DOC_GENERATION: '2'>, "
              "<Tag.SKIP_HOMEPAGE: '3'>}), signatures=(), notes=None, see_also=())");
}

TEST(DocRecords, EqualByValueWithinOneClassOnly) {
    auto p1 = DocParam::of("x", "T", "the value");
    auto p2 = DocParam::of("x", "T", "the value");
    // Different pointers, equal fields: the first check compares addresses and the next one the
    // contents.
    EXPECT_NE(p1, p2);
    EXPECT_EQ(*p1, *p2);
    EXPECT_EQ(p1->hash(), p2->hash());
    EXPECT_NE(*p1, *DocParam::of("x", "T", "the value", true));

    // Same fields, different classes.
    auto label = ExamplesLabel::make(Value("T"));
    // Both classes have a single field holding "T", so their field lists are equal and only the
    // class tells the records apart. Equality is tried from both sides because it must be
    // symmetric, and once more through Value.
    auto array = DocArrayType::make(Value("T"));
    EXPECT_EQ(label->fields(), array->fields());
    EXPECT_FALSE(label->equals(*array));
    EXPECT_FALSE(array->equals(*label));
    EXPECT_NE(Value(label), Value(array));

    // A signature's lists are its own, and make it unhashable like its host twin.
    auto s1 = DocSignature::make(Value(), missing_argument(), Value(), missing_argument(), Value(), Value(), Value(),
                                 Value(), Value(), Value(), Value());
    auto s2 = DocSignature::make(Value(), missing_argument(), Value(), missing_argument(), Value(), Value(), Value(),
                                 Value(), Value(), Value(), Value());
    EXPECT_EQ(*s1, *s2);
    // missing_argument() stands for a list that was not passed, and each record must then get a
    // new one. If the two shared a list, adding a parameter to one signature would change the
    // other.
    EXPECT_NE(s1->parameters().sequence(), s2->parameters().sequence());
    EXPECT_THROW(s1->hash(), TypeError);
}

TEST(DocRecords, TypedAndValueConstructionAgree) {
    auto ret = DocReturn::of("BIGINT", "the product");
    auto gen = DocGenericType::of("T", DocGenericTypeFamily::NUMERIC);
    // Designated initialisers must follow the order in which the options are declared. Options not
    // named here have to match the None values in the positional call below.
    auto typed = DocSignature::make({.label = "numbers",
                                     .parameters = {DocParam::of("a", "T", "left")},
                                     .return_type = ret,
                                     .generics_types = {gen},
                                     .category = FunctionCategoryEnum::MATH__ARITHMETIC,
                                     .display_order = 2,
                                     .see_also = std::vector<std::string>{"ADD"}});
    // The eleven arguments are matched by position alone, so a new field in the middle would shift
    // the later ones. see_also is a tuple here and a vector above, and both must give the same
    // stored value.
    auto by_value = DocSignature::make(
        Value("numbers"), Value::list({Value(DocParam::of("a", "T", "left"))}),
        Value(ret),
        Value::list({Value(gen)}), Value(),
        enum_value(FunctionCategoryEnum::MATH__ARITHMETIC), Value(), Value(2), Value(), Value::tuple({Value("ADD")}),
        Value());
    EXPECT_EQ(*typed, *by_value);
    Value attr;
    ASSERT_TRUE(typed->get_attr("category", attr));
    EXPECT_EQ(attr, enum_value(FunctionCategoryEnum::MATH__ARITHMETIC));
    // An unknown name is reported by the return value and not by an exception, so callers have to
    // test it before using the output.
    EXPECT_FALSE(typed->get_attr("nope", attr));
}

TEST(DocRecords, FieldKindsAreChecked) {
    const Value none;
    EXPECT_THROW(DocParam::make(Value(1), Value("T"), Value("d")), TypeError);
    // The flag must be a real boolean; the number 1 is not taken as true.
    EXPECT_THROW(DocParam::make(Value("a"), Value("T"), Value("d"), Value(1)), TypeError);
    EXPECT_THROW(DocParam::make(Value("a"), Value("T"), Value("d"), Value(false), Value(3)), TypeError);
    EXPECT_THROW(DocReturn::make(Value("T"), none), TypeError);
    // category must be a member of the category enumeration, not its text
    EXPECT_THROW(DocSignature::make(none, Value::list(), none, Value::list(), none, Value("JSON"), none, none, none,
                                    none, none),
                 TypeError);
    // None is refused for the parameters, though None is fine for the optional fields around it; a
    // caller without parameters passes an empty list or missing_argument().
    EXPECT_THROW(DocSignature::make(none, none, none, Value::list(), none, none, none, none, none, none, none),
                 TypeError);
    EXPECT_THROW(DocSignature::make(none, Value::list(), Value("BIGINT"), Value::list(), none, none, none, none, none,
                                    none, none),
                 TypeError);
    // see_also must already be a tuple in a signature, while FunctionDoc::create takes a list and
    // converts it.
    EXPECT_THROW(DocSignature::make(none, Value::list(), none, Value::list(), none, none, none, none, none,
                                    Value::list(), none),
                 TypeError);
    // Items of containers are not checked.
    EXPECT_NO_THROW(DocSignature::make(none, Value::list({Value(1)}), none, Value::list(), none, none, none, none,
                                       none, none, Value::list({Value("x")})));
    try {
        DocParam::make(Value("a"), Value(2), Value("d"));
        FAIL();
    } catch (const TypeError& e) {
        // The message names the class, the field and the kind found, using the host's type names
        // such as str and int.
        EXPECT_STREQ(e.what(), "DocParam argument 'type' must be str, not int");
    }
}

TEST(ParseArgument, LengthsAndKinds) {
    auto t = [](std::initializer_list<Value> items) { return Value::tuple(ValueList(items)); };
    // Two parts are the minimum; the result must equal a record made with the remaining fields
    // left at their defaults.
    auto two = parse_argument(t({Value("n"), Value("d")}));
    EXPECT_EQ(*two, *FunctionArgument::make(Value("n"), Value("d")));
    auto five = parse_argument(t({Value("n"), Value("d"), Value(true), Value("1"), Value("BIGINT")}));
    EXPECT_TRUE(five->optional());
    EXPECT_EQ(five->default_value(), "1");
    EXPECT_EQ(five->type(), Value("BIGINT"));
    // None in the default position means no default value, not the text "None".
    EXPECT_FALSE(parse_argument(t({Value("n"), Value("d"), Value(false), Value()}))->default_value().has_value());

    // 1 and 6 lie just outside the accepted 2 to 5. A wrong length raises ApplicationException
    // with a code, unlike wrong kinds, which raise TypeError.
    for (size_t n : {0u, 1u, 6u}) {
        ValueList items(n, Value("x"));
        try {
            parse_argument(Value::tuple(items));
            FAIL() << n;
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "ARGUMENT-TUPLE-MUST-HAVE-2-5-ELEMENTS");
            EXPECT_EQ(e.message(), "Argument tuple must have 2-5 elements, got " + std::to_string(n));
        }
    }
    // Neither the text "True" nor the number 1 passes as a boolean, and the message names the kind
    // that was found.
    for (const auto& [third, type] : std::vector<std::pair<Value, std::string>>{{Value("True"), "str"},
                                                                              {Value(1), "int"}}) {
        try {
            parse_argument(t({Value("n"), Value("d"), third}));
            FAIL() << type;
        } catch (const TypeError& e) {
            EXPECT_EQ(std::string(e.what()), "'optional' must be bool, got " + type);
        }
    }
    // Text checks come before the boolean check.
    try {
        // Two parts are wrong at once, the name and the flag. The message must not mention
        // 'optional', which proves that the name was checked first.
        parse_argument(t({Value(1), Value("d"), Value("yes")}));
        FAIL();
    } catch (const TypeError& e) {
        EXPECT_EQ(std::string(e.what()).find("'optional'"), std::string::npos);
    }
    // Two good parts in a list are still refused, since only a tuple is accepted.
    EXPECT_THROW(parse_argument(Value::list({Value("n"), Value("d")})), TypeError);
}

}  // namespace
}  // namespace velmora
