/*
 * Checks how expressions and features are turned into plain stored values and read back. The
 * expression tests compare the printed output of expr_to_dict, then give dictionaries to
 * dict_to_expr and check the rebuilt expression or the error raised. The feature tests split a
 * feature into a features row and a computed row, and most join the two again with
 * feature_from_rows. full_feature() builds a new sample on every call, so a test may change its
 * fields without touching another test. Row field names are gathered by a separate helper, because
 * type equality overlooks their case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/features/stored_expression.hpp"
#include "datamodel/features/stored_feature_rows.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

Value v(const ExprPtr& e) { return Value(e); }

// Comparing printed text pins the order of the entries as well as the kind of each value: False
// and 0 print differently and cannot pass for one another.
std::string stored(const ExprPtr& e) { return py_repr(expr_to_dict(v(e))); }

// Entries are set in the order written, which gives the field set that create_feature_or_raise and
// Feature::from_fields take.
Dict fields(std::initializer_list<std::pair<std::string, Value>> items) {
    Dict d;
    for (const auto& [k, val] : items) d.set(Value(k), val);
    return d;
}

// Only an EngineException is turned into a pair; anything else leaves this helper and fails the
// calling test. When fn does not throw, both texts are empty, so a comparison with an expected
// code fails.
std::pair<std::string, std::string> code_and_message(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EngineException& e) {
        return {e.code(), e.message()};
    }
    return {};
}

TEST(StoredExpression, WritesKindTypeAndValueInThatOrder) {
    auto typed_id = Expression::Identifier("VL.A");
    // The type is set by hand because the factory leaves an identifier untyped. The first two
    // cases differ in this alone, and only the second has a "type" entry.
    typed_id->set_type(deserialize_type("BIGINT"));
    auto typed_array = Expression::IdentifierList({"X"});
    typed_array->set_type(deserialize_type("ARRAY<BIGINT>"));
    const std::pair<ExprPtr, const char*> cases[] = {
        {Expression::Identifier("VL.A"), "{'kind': 'IDENTIFIER', 'value': 'VL.A'}"},
        {typed_id, "{'kind': 'IDENTIFIER', 'type': 'BIGINT', 'value': 'VL.A'}"},
        // False, zero, the empty text and the empty list are values; only None is left out.
        {Expression::Literal(Value(false), Value("BOOLEAN")), "{'kind': 'LITERAL', 'type': 'BOOLEAN', 'value': False}"},
        {Expression::LiteralBigint(0), "{'kind': 'LITERAL', 'type': 'BIGINT', 'value': 0}"},
        {Expression::LiteralVarchar(""), "{'kind': 'LITERAL', 'type': 'VARCHAR', 'value': ''}"},
        {Expression::Literal(Value(), Value("VARCHAR")), "{'kind': 'LITERAL', 'type': 'VARCHAR'}"},
        {std::make_shared<ArrayExpr>(), "{'kind': 'ARRAY', 'value': []}"},
        {typed_array, "{'kind': 'ARRAY', 'type': 'ARRAY<BIGINT>', 'value': [{'kind': 'IDENTIFIER', 'value': 'X'}]}"},
        {Expression::LiteralType(deserialize_type("DECIMAL(12,2)")),
         "{'kind': 'LITERAL', 'type': 'TYPE', 'value': 'DECIMAL(12,2)'}"},
        {Expression::Empty(), "{'kind': 'EMPTY'}"},
        {std::make_shared<EmptyExpr>(deserialize_type("BIGINT")), "{'kind': 'EMPTY', 'type': 'BIGINT'}"},
    };
    // All cases share this one line, so the printed expression is what tells which of them failed.
    for (const auto& [expr, expected] : cases) EXPECT_EQ(stored(expr), expected) << expr->repr();
}

TEST(StoredExpression, RefusesWhatIsNoExpression) {
    auto [code, message] = code_and_message([] { expr_to_dict(Value(5)); });
    EXPECT_EQ(code, "EXPR-MUST-BE-AN-EXPR");
    // The message is built from the value itself: its printed form, 5, and the name of its class
    // as Python shows it.
    EXPECT_EQ(message, "5 must be an Expr, not <class 'int'>.");
}

TEST(StoredExpression, ReadsBackWhatItWrote) {
    // One round trip covers an identifier, an empty text, a nested array without elements, an
    // empty expression and a type literal. Values that are empty but present must not be lost on
    // the way.
    auto array = std::make_shared<ArrayExpr>(Value::list(
        {v(Expression::Identifier("A")), v(Expression::LiteralVarchar("")), v(std::make_shared<ArrayExpr>()),
         v(Expression::Empty()), v(Expression::LiteralType(deserialize_type("ROW<a BIGINT, b VARCHAR>")))}));
    auto back = dict_to_expr(expr_to_dict(v(array)));
    EXPECT_TRUE(back->equals(*array)) << back->repr();
    // Index 4 is the ROW literal, the last of the five elements. Such a literal carries two types:
    // get_type() says that it is a type, get_value_type() gives the type it names.
    auto type_literal = expr_of_value(back->get_inner_exprs().items()[4]);
    EXPECT_TRUE(type_literal->get_type()->is_type());
    EXPECT_TRUE(type_literal->get_value_type()->is_row());

    // Identifiers and arrays are rebuilt from their value alone.
    auto typed_id = dict_to_expr(make_dict({{"kind", Value("IDENTIFIER")}, {"type", Value("BIGINT")}, {"value", Value("A")}}));
    // The "type" entry is there and is passed over, so the writer stores more than the reader
    // takes back: an identifier stored with BIGINT returns without a type.
    EXPECT_EQ(typed_id->type(), nullptr);
    auto typed_array = dict_to_expr(make_dict({{"kind", Value("ARRAY")}, {"type", Value("ARRAY<BIGINT>")}, {"value", Value::list()}}));
    EXPECT_EQ(typed_array->type(), nullptr);
    EXPECT_TRUE(typed_array->get_inner_exprs().items().empty());
    EXPECT_TRUE(dict_to_expr(make_dict({{"kind", Value("EMPTY")}}))->is_empty());
    // EMPTY is settled by its kind. It needs no "value", and one that is present, such as 3, is
    // ignored.
    EXPECT_TRUE(dict_to_expr(make_dict({{"kind", Value("EMPTY")}, {"value", Value(3)}}))->is_empty());
}

// Every row field name of the type, depth first, exactly as held.
void collect_field_names(const Type& t, std::vector<std::string>& out) {
    // An array adds no name of its own; only rows inside its element type do. Nested arrays are
    // unwrapped one level per call.
    if (t.is_array()) return collect_field_names(*t.get_array_inner_type(), out);
    // A type that is neither array nor row ends the recursion.
    if (!t.is_row()) return;
    for (const auto& f : t.get_row_inner_type()) {
        // The name goes in before the field's type is entered. For ROW<"M" ARRAY<ROW<"Ab" INT, b
        // VARCHAR>>> the result is therefore M, Ab, b.
        out.push_back(f->name());
        collect_field_names(*f->field_type(), out);
    }
}

std::vector<std::string> field_names(const TypePtr& t) {
    std::vector<std::string> out;
    collect_field_names(*t, out);
    return out;
}

TEST(StoredExpression, RowFieldNamesComeBackWithTheirCase) {
    // Typing tells "A" from "a", and type equality does not: the names
    // themselves are compared.
    const std::pair<const char*, const char*> cases[] = {
        {R"(ROW<"A" BIGINT>)", R"(ROW<"A" BIGINT>)"},
        {R"(ROW<M ARRAY<ROW<"Ab" INT, b VARCHAR>>>)", R"(ROW<"M" ARRAY<ROW<"Ab" INT, b VARCHAR>>>)"},
        // Names that need quotes in any case keep them, and their case.
        {R"(ROW<"Int" INT, "int" INT, "q""Q" INT>)", R"(ROW<"Int" INT, "int" INT, "q""Q" INT>)"},
        {"ARRAY<ROW<x DOUBLE, y DECIMAL(10,2)>>", "ARRAY<ROW<x DOUBLE, y DECIMAL(10,2)>>"},
    };
    // The text read and the text written may differ: the bare M comes back in quotes because it
    // has an upper-case letter, while the lower-case b stays bare. The names held are the same in
    // both.
    for (const auto& [text, stored_text] : cases) {
        TypePtr type = deserialize_type(text);
        auto literal = Expression::LiteralType(type);
        Value entry = expr_to_dict(v(literal));
        EXPECT_EQ(*entry.as_dict().get(Value("value")), Value(stored_text)) << text;
        auto back = dict_to_expr(entry);
        // The names are compared with those of the type parsed from the text, so this check stands
        // apart from how the writer places its quotes.
        EXPECT_EQ(field_names(back->get_value_type()), field_names(type)) << text;
    }

    // A literal whose own type is a row keeps its names in its "type" entry.
    auto row_literal = Expression::Literal(Value(), Value(type_value(deserialize_type(R"(ROW<"A" BIGINT>)"))));
    // The literal holds no value, so its names can only travel in the "type" entry.
    Value row_entry = expr_to_dict(v(row_literal));
    EXPECT_EQ(*row_entry.as_dict().get(Value("type")), Value(R"(ROW<"A" BIGINT>)"));
    // Parsing the stored text again shows that the quotes written above are enough to keep the
    // upper-case A.
    EXPECT_EQ(field_names(deserialize_type(row_entry.as_dict().get(Value("type"))->as_str())),
              std::vector<std::string>{"A"});

    // An entry stored when the names were written in lower case reads as it did.
    auto old = dict_to_expr(make_dict({{"kind", Value("LITERAL")}, {"type", Value("TYPE")}, {"value", Value("ROW<a BIGINT>")}}));
    // The lower-case name is taken as it stands; nothing tries to work out an earlier upper-case
    // form.
    EXPECT_EQ(field_names(old->get_value_type()), std::vector<std::string>{"a"});
}

TEST(StoredExpression, RefusesEntriesItCannotRead) {
    // A missing "kind", or a literal without its "value", gives EXPR-NOT-SUPPORTED. A kind that is
    // present but cannot be read gives TYPE-NOT-SUPPORTED. Kinds are matched with their case, so
    // 'identifier' is refused although 'IDENTIFIER' is accepted.
    const std::pair<Value, const char*> refused[] = {
        {make_dict({{"value", Value("A")}}), "EXPR-NOT-SUPPORTED"},
        {make_dict({{"kind", Value("LITERAL")}, {"type", Value("BIGINT")}}), "EXPR-NOT-SUPPORTED"},
        {make_dict({{"kind", Value("identifier")}, {"value", Value("A")}}), "TYPE-NOT-SUPPORTED"},
        {make_dict({{"kind", Value("CATALOG")}, {"value", Value("A")}}), "TYPE-NOT-SUPPORTED"},
        {make_dict({{"kind", Value("ROW")}, {"value", Value::list()}}), "TYPE-NOT-SUPPORTED"},
    };
    for (const auto& [entry, code] : refused)
        EXPECT_EQ(code_and_message([&] { dict_to_expr(entry); }).first, code) << py_repr(entry);
    // The message prints the whole entry, which lets a reader of the error find the stored value.
    EXPECT_EQ(code_and_message([] { dict_to_expr(make_dict({{"value", Value("A")}})); }).second,
              "Expr = {'value': 'A'} not supported");
    // A literal cannot be read without its "type", and that ends in a KeyError. The next three put
    // a text or a number where a dictionary belongs, which ends in a TypeError, also for an
    // element of an array or a single parameter.
    EXPECT_THROW(dict_to_expr(make_dict({{"kind", Value("LITERAL")}, {"value", Value(1)}})), KeyError);
    EXPECT_THROW(dict_to_expr(Value("IDENTIFIER")), TypeError);
    EXPECT_THROW(dict_to_expr(make_dict({{"kind", Value("ARRAY")}, {"value", Value::list({Value(1)})}})), TypeError);
    EXPECT_THROW(params_dict_to_params_expr(make_dict({{"a", Value("x")}})), TypeError);
    // Null parameters become an empty dictionary in both directions, so callers get a dictionary
    // back and not a null.
    EXPECT_EQ(params_expr_to_params_dict(Value()), Value::dict());
    EXPECT_EQ(params_dict_to_params_expr(Value()), Value::dict());
}

// A feature with everything the rows carry back.
FeaturePtr full_feature() {
    // The parameters mix an identifier, a number, a field list, an empty expression and a type, so
    // that comparing the feature after a round trip also covers these forms nested inside
    // "params".
    Value params = Value::dict();
    params.as_dict().set(Value("base"), v(Expression::Identifier("VL.S.PRICE")));
    params.as_dict().set(Value("rate"), v(Expression::Literal(Value(0.2), Value("DOUBLE"))));
    params.as_dict().set(Value("keys"), v(Expression::LiteralFieldList({"a", "b"})));
    params.as_dict().set(Value("where"), v(Expression::Empty()));
    params.as_dict().set(Value("as"), v(Expression::LiteralType(deserialize_type("DECIMAL(10,2)"))));
    auto dep = create_feature_or_raise(fields({{"name", Value("UNNAMED_1")},
                                               {"function", Value("MULTIPLY")},
                                               {"params", make_dict({{"a", v(Expression::Identifier("VL.S.PRICE"))}})}}));
    // Type and restrictions are assigned after creation. Both must survive inside the features
    // row, since an unnamed dependency has no computed row of its own.
    dep->feature_type = deserialize_type("DOUBLE");
    dep->restrictions = {RestrictionEnum::DUCKDB};
    // Meta, signature, formula and restrictions are not given here: reading the rows puts defaults
    // in their place, and a feature that set them would not return as it was.
    return Feature::from_fields(fields({{"name", Value("VL.S.TAX")},
                                        {"function", Value("ADD")},
                                        {"params", params},
                                        {"feature_type", type_value(deserialize_type("DECIMAL(10,2)"))},
                                        {"status", Value("BETA")},
                                        {"description", Value("tax")},
                                        {"unnamed_dependencies", make_dict({{"UNNAMED_1", Value(dep)}})},
                                        {"computed_properties", make_dict({{"is_impure", Value(false)}})},
                                        {"dependencies", make_dict({{"VL.S.PRICE", Value(1)}, {"UNNAMED_1", Value(1)}})}}));
}

TEST(StoredFeatureRows, AFeatureComesBackEqualFromItsTwoRows) {
    auto f = full_feature();
    // No id is named in full_feature(), yet both writers accept it, so creation must have supplied
    // one.
    Value row = feature_to_features_row(*f, "p1");
    Value computed = feature_to_features_computed_row(*f, nullptr, "p1");
    // Whole lists are compared, so a column that is added, dropped or moved fails the test. Only
    // id and project_id appear in both rows.
    std::vector<std::string> columns;
    for (const auto& [k, val] : row.as_dict().items()) columns.push_back(k.as_str());
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "project_id", "name", "function", "params", "meta", "status",
                                                 "description", "unnamed_dependencies"}));
    columns.clear();
    for (const auto& [k, val] : computed.as_dict().items()) columns.push_back(k.as_str());
    EXPECT_EQ(columns, (std::vector<std::string>{"id", "project_id", "datatype", "signature", "dependencies",
                                                 "restrictions", "properties", "inputs", "formula"}));
    EXPECT_EQ(row.as_dict().get_or(Value("status")), Value("BETA"));
    // The status must be stored as plain text, not as a member of an enumeration.
    EXPECT_TRUE(row.as_dict().get_or(Value("status")).is_str());
    EXPECT_EQ(computed.as_dict().get_or(Value("datatype")), Value("DECIMAL(10,2)"));

    // The stored dependency is plain data: every field, in declaration order.
    const Value& stored_dep = *row.as_dict().get(Value("unnamed_dependencies"))->as_dict().get(Value("UNNAMED_1"));
    std::vector<std::string> dep_fields;
    for (const auto& [k, val] : stored_dep.as_dict().items()) dep_fields.push_back(k.as_str());
    // The expected list comes from Feature itself, unlike the columns above, so a field added to
    // the class must also appear in the stored dependency.
    EXPECT_EQ(dep_fields, Feature::field_names());
    EXPECT_EQ(stored_dep.as_dict().get_or(Value("feature_type")), Value("DOUBLE"));
    EXPECT_EQ(py_repr(stored_dep.as_dict().get_or(Value("params"))), "{'a': {'kind': 'IDENTIFIER', 'value': 'VL.S.PRICE'}}");
    EXPECT_TRUE(stored_dep.as_dict().get_or(Value("id")).is_str());

    auto back = feature_from_rows(row, computed);
    // Neither row is enough alone: name, function and parameters come from the first, the datatype
    // from the second.
    EXPECT_TRUE(back->equals(*f)) << back->repr();
    auto dep_back = feature_of_value(*back->unnamed_dependencies.as_dict().get(Value("UNNAMED_1")));
    // Restrictions do come back for a dependency, because its own stored fields hold them, while
    // those of the outer feature are reset on reading.
    EXPECT_EQ(dep_back->restrictions, std::vector<RestrictionEnum>{RestrictionEnum::DUCKDB});
}

TEST(StoredFeatureRows, RowTypesComeBackWithTheCaseOfTheirFieldNames) {
    // This text already has the form the writer gives, upper-case names in quotes and d bare, so
    // it can serve both as input and as the expected datatype.
    const char* text = R"(ROW<"A" BIGINT, "Bc" ARRAY<ROW<d INT>>>)";
    auto f = full_feature();
    f->feature_type = deserialize_type(text);
    // feature_of_value hands out the feature held by f, not a copy. The new type set through it
    // must therefore show up in the row written below.
    auto dep = feature_of_value(*f->unnamed_dependencies.as_dict().get(Value("UNNAMED_1")));
    dep->feature_type = deserialize_type(text);
    Value row = feature_to_features_row(*f, "p1");
    Value computed = feature_to_features_computed_row(*f, nullptr, "p1");
    EXPECT_EQ(computed.as_dict().get_or(Value("datatype")), Value(text));

    auto back = feature_from_rows(row, computed);
    const std::vector<std::string> names{"A", "Bc", "d"};
    EXPECT_EQ(field_names(back->feature_type), names);
    auto dep_back = feature_of_value(*back->unnamed_dependencies.as_dict().get(Value("UNNAMED_1")));
    EXPECT_EQ(field_names(dep_back->feature_type), names);
}

TEST(StoredFeatureRows, ReadingGivesDefaultsForWhatTheRowsDoNotCarry) {
    auto f = full_feature();
    // Each field gets a value unlike its default before writing; otherwise a reader that restored
    // it could not be told from one that did not.
    f->meta = make_dict({{"position_info", Value::tuple({Value(1), Value(0), Value(1), Value(3)})}}).dict_ptr();
    f->signature = "ADD(DECIMAL, DOUBLE)";
    f->formula = "a + b";
    f->restrictions = {RestrictionEnum::TRINO};
    f->computed_properties = std::make_shared<Dict>();
    Value computed = feature_to_features_computed_row(*f, nullptr, "");
    // The signature does reach the computed row, so its absence further down comes from the
    // reading side.
    EXPECT_EQ(computed.as_dict().get_or(Value("signature")), Value("ADD(DECIMAL, DOUBLE)"));
    auto back = feature_from_rows(feature_to_features_row(*f, ""), computed);
    EXPECT_TRUE(back->meta->empty());
    EXPECT_FALSE(back->signature.has_value());
    EXPECT_FALSE(back->formula.has_value());
    EXPECT_TRUE(back->restrictions.empty());
    EXPECT_EQ(back->get_field("computed_properties"), Value::dict());
    // A null "properties" column is read like an empty one and gives an empty dictionary.
    computed.as_dict().set(Value("properties"), Value());
    EXPECT_EQ(feature_from_rows(feature_to_features_row(*f, ""), computed)->get_field("computed_properties"),
              Value::dict());
}

TEST(StoredFeatureRows, TheInputListHoldsDirectInputFeaturesInOrder) {
    LocalFeatures lf;
    auto define = [&](const char* name, const char* function) {
        lf.set(name, create_feature_or_raise(fields({{"name", Value(name)}, {"function", Value(function)}})));
    };
    // All four are INPUT functions, so when DEEP_IN and SELF are missing from the list below,
    // their function is not the reason.
    for (const char* name : {"Z_IN", "A_IN", "DEEP_IN", "SELF"}) define(name, "INPUT");
    define("CALC", "ADD");
    auto f = full_feature();
    f->name = "SELF";
    // The numbers are distances, 1 for a direct dependency. SELF drops out as the feature's own
    // name, DEEP_IN at distance 2, CALC as no INPUT, and NOT_HELD because lf has no such feature.
    // A_IN and Z_IN remain.
    f->dependencies = make_dict({{"Z_IN", Value(1)}, {"SELF", Value(1)}, {"DEEP_IN", Value(2)}, {"CALC", Value(1)},
                                 {"NOT_HELD", Value(1)}, {"A_IN", Value(1)}})
                          .dict_ptr();
    Value computed = feature_to_features_computed_row(*f, &lf, "");
    // The list is in order of name: Z_IN stands first among the dependencies but comes last here.
    EXPECT_EQ(computed.as_dict().get_or(Value("inputs")), Value::list({Value("A_IN"), Value("Z_IN")}));
    EXPECT_TRUE(is_input_feature("A_IN", &lf));
    EXPECT_FALSE(is_input_feature("CALC", &lf));
    // Without local features there is nothing to look the name up in, and the answer is false, not
    // an error.
    EXPECT_FALSE(is_input_feature("A_IN", nullptr));

    // A distance given as text is refused; it is neither converted to 1 nor skipped.
    f->dependencies = make_dict({{"A_IN", Value("1")}}).dict_ptr();
    EXPECT_THROW(feature_to_features_computed_row(*f, &lf, ""), TypeError);
}

TEST(StoredFeatureRows, RequiredPartsAreCheckedInOrder) {
    // The id is set to null on purpose, because a feature created without naming one gets past the
    // id check.
    auto bare = create_feature_or_raise(fields({{"name", Value("VL.S.X")}, {"function", Value("INPUT")}, {"id", Value()}}));
    EXPECT_EQ(code_and_message([&] { feature_to_features_row(*bare, ""); }),
              std::make_pair(std::string("FEATURE-ID-REQUIRED"), std::string("Feature ID is required")));
    // Type and dependencies are missing too, yet the id is reported. Each step below supplies one
    // part, which brings the next check to the front.
    EXPECT_EQ(code_and_message([&] { feature_to_features_computed_row(*bare, nullptr, ""); }).first, "FEATURE-ID-REQUIRED");
    bare->set_field("id", Value("00000000-0000-0000-0000-000000000001"));
    EXPECT_EQ(code_and_message([&] { feature_to_features_computed_row(*bare, nullptr, ""); }),
              std::make_pair(std::string("FEATURE-TYPE-REQUIRED"), std::string("Feature type is required")));
    bare->feature_type = deserialize_type("BIGINT");
    EXPECT_EQ(code_and_message([&] { feature_to_features_computed_row(*bare, nullptr, ""); }),
              std::make_pair(std::string("FEATURE-DEPENDENCIES-REQUIRED"), std::string("Feature dependencies is required")));

    // A list is refused even when empty, while null, tried next, is written as an empty
    // dictionary.
    bare->unnamed_dependencies = Value::list();
    EXPECT_EQ(code_and_message([&] { feature_to_features_row(*bare, ""); }),
              std::make_pair(std::string("UNNAMED-DEPENDENCIES-MUST-BE-A-DICTIONARY"),
                             std::string("Unnamed dependencies must be a dictionary, got <class 'list'>")));
    bare->unnamed_dependencies = Value();
    // The features row is written although the dependencies are still unset: only the computed row
    // asks for them.
    EXPECT_EQ(feature_to_features_row(*bare, "").as_dict().get_or(Value("unnamed_dependencies")), Value::dict());

    Value row = feature_to_features_row(*bare, "");
    // The error names the feature through the features row, since this computed row holds nothing
    // but the null datatype.
    Value computed = make_dict({{"datatype", Value()}});
    EXPECT_EQ(code_and_message([&] { feature_from_rows(row, computed); }),
              std::make_pair(std::string("SQLM-FEATURE-COMPUTED-DATATYPE-IS-NONE"),
                             std::string("sqlm_feature_computed.datatype is None for sqlm_feature.name='VL.S.X'")));
    // Reading checks the shape of this column as writing does, with the same code. The datatype is
    // now valid, so that check cannot answer first.
    row.as_dict().set(Value("unnamed_dependencies"), Value("x"));
    EXPECT_EQ(code_and_message([&] { feature_from_rows(row, make_dict({{"datatype", Value("BIGINT")}})); }).first,
              "UNNAMED-DEPENDENCIES-MUST-BE-A-DICTIONARY");
}

TEST(StoredFeatureRows, ATypeThatReadsBackDifferentlyIsWrittenAfterOneWarning) {
    std::vector<LogRecord> records;
    // The sink refers to the local vector, so it must be replaced before the vector goes out of
    // scope. The previous sink is put back ahead of the checks, since a failed ASSERT leaves the
    // test at once.
    LogSink previous = set_log_sink([&](const LogRecord& r) { records.push_back(r); });
    auto f = full_feature();
    // The type is built straight from its name and skips the parser, which would turn INTEGER into
    // INT. That gives a type whose text reads back as a different one.
    f->feature_type = scalar_type("INTEGER");
    Value computed = feature_to_features_computed_row(*f, nullptr, "");
    set_log_sink(previous);
    // The warning does not alter what is stored: the feature's own text is written, not the form
    // read back.
    EXPECT_EQ(computed.as_dict().get_or(Value("datatype")), Value("INTEGER"));
    // ASSERT is needed here because the lines below index the first record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, LogLevel::WARNING);
    EXPECT_EQ(records[0].logger, "velmora._engine.datamodel.features.converters");
    EXPECT_EQ(records[0].event,
              "Feature VL.S.TAX has feature_type_deserialized=ScalarType(name='INT') different from "
              "feature_type=ScalarType(name='INTEGER'). feature_type_serialized='INTEGER'");
}

}  // namespace
}  // namespace velmora
