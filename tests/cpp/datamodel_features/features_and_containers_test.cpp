/*
 * Checks features, the LocalFeatures container that holds them by name, and the snapshots, source
 * locations and query clauses read from them. Features are built from field maps that pass through
 * checked conversion, then placed in a container, cloned, and changed on one side to see what the
 * other side observes. Much of this rests on identity: maps, expressions and features are held by
 * shared pointers, and map fields are read with peek() and written through own(), which separates
 * a map that clones still share. Expected text is compared through py_repr, so key order matters
 * in those checks.
 */
#include <gtest/gtest.h>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/feature_id.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/expr_and_features/readable_format.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/misc/location.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/local_features_services.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

// Keeps the pairs in the order given, since a Dict is filled by one set() for each pair; a
// repeated key would go through set() twice.
Dict fields(std::initializer_list<std::pair<std::string, Value>> items) {
    Dict d;
    for (const auto& [k, v] : items) d.set(Value(k), v);
    return d;
}

// Wraps each expression in a Value, which is the form the params field expects; raw numbers or
// texts are refused by the feature's setter.
Value params(std::initializer_list<std::pair<std::string, ExprPtr>> items) {
    Value d = Value::dict();
    for (const auto& [k, v] : items) d.as_dict().set(Value(k), Value(v));
    return d;
}

// The default argument is evaluated at each call, so features made without params do not start
// from one common dict.
FeaturePtr make(const std::string& name, const std::string& function, Value p = Value::dict()) {
    return Feature::from_fields(fields({{"name", Value(name)}, {"function", Value(function)}, {"params", p}}));
}

// The id of a name is the host's name-based UUID (version 5, URL namespace) of
// "velmora://feature/<name>"; the lengths straddle the digest's block and
// padding boundaries (34 bytes precede the name).
TEST(Feature, IdOfANameIsTheHostsNameBasedUuid) {
    // With the 34 leading bytes, 21 characters make 55, the longest input whose SHA-1 padding
    // still fits one 64-byte block; 22 make 56 and need a second block. 30 make exactly 64, and 60
    // make 94. The last name is not ASCII, so its UTF-8 bytes are what gets hashed.
    const std::pair<std::string, std::string> cases[] = {
        {"VL.A", "03f94bee-985f-5bf1-ad91-8ffb90fab445"},
        {"", "3d946e8b-b678-52d1-b6a8-32461dc82ab8"},
        {std::string(21, 'X'), "1d4a78df-1b43-502e-bc1d-d287926e8691"},
        {std::string(22, 'X'), "4660440f-f8a2-57d4-8fc5-089e42773191"},
        {std::string(30, 'Y'), "c3f94aa2-6f78-58a0-80a1-3816e7effd22"},
        {std::string(60, 'F'), "8ca9d826-f989-5d82-8334-100e2d53d5a3"},
        {"\xC3\x89.\xC3\xBC", "3236900e-3cd5-56e6-8b62-c1797d1f9aad"},
    };
    // Asked again, each name gets the id it got first; so does one asked
    // after more names than the ids kept by a thread.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [name, id] : cases) EXPECT_EQ(feature_id_for_name(name), id) << name << " pass " << pass;
    // Asks for enough other names to crowd out the ids kept earlier. The next loop then shows that
    // an id does not depend on whether it was remembered or worked out again.
    for (int i = 0; i < 20000; ++i) feature_id_for_name("N" + std::to_string(i));
    for (const auto& [name, id] : cases) EXPECT_EQ(feature_id_for_name(name), id) << name;
    EXPECT_NE(feature_id_for_name("N1"), feature_id_for_name("N2"));
}

TEST(Feature, DefaultsAndTheIdOfItsName) {
    auto f = make("VL.A", "ADD");
    EXPECT_EQ(f->status, FeatureStatusEnum::DEV);
    EXPECT_TRUE(f->params->empty());
    EXPECT_EQ(f->feature_type, nullptr);
    // A left-out dependencies field is null and reads as None, unlike params, which starts as an
    // empty map. Callers must test for it before looking inside.
    EXPECT_FALSE(f->dependencies);
    EXPECT_EQ(f->get_field("dependencies"), Value());
    EXPECT_EQ(f->id, feature_id_for_name("VL.A"));
    EXPECT_NE(feature_id_for_name("VL.A"), feature_id_for_name("VL.B"));
    // An explicit id, in any form the host's UUID reads, is kept canonical; None stays None.
    auto g = Feature::from_fields(fields({{"name", Value("X")}, {"function", Value("F")},
                                          {"id", Value("{12345678-1234-5678-1234-56781234567A}")}}));
    // The braces are gone and the final A is in lower case, so ids given in different spellings
    // compare equal as text.
    EXPECT_EQ(g->id, "12345678-1234-5678-1234-56781234567a");
    // Giving None differs from leaving the id out: the feature then has no id, and none is derived
    // from its name.
    auto h = Feature::from_fields(fields({{"name", Value("X")}, {"function", Value("F")}, {"id", Value()}}));
    EXPECT_FALSE(h->id.has_value());
    EXPECT_THROW(canonical_uuid("1234"), ValueError);
}

// A map the definition gives is shared, None leaves it null, and one it
// leaves out reads as empty and is the feature's own once written.
TEST(Feature, MapFieldsOfADefinition) {
    Value meta = make_dict({{"position_info", Value(1)}});
    auto given = Feature::from_fields(fields({{"name", Value("X")}, {"function", Value("F")}, {"meta", meta},
                                              {"properties", Value()}, {"stylistic_details", Value::dict()}}));
    // peek() gives the pointer as held, so this proves that the feature took the caller's map
    // itself and not a copy.
    EXPECT_EQ(given->meta.peek(), meta.dict_ptr());
    EXPECT_FALSE(given->properties);
    ASSERT_TRUE(given->computed_properties);
    EXPECT_TRUE(given->computed_properties->empty());
    auto a = make("A", "ADD");
    auto b = make("B", "ADD");
    // Walks the four map fields through pointers to members. Each must read as empty on both
    // features, then hold one key on a while b still reads as empty; a write into a common default
    // map would break the check on b.
    for (auto map : {&Feature::meta, &Feature::properties, &Feature::computed_properties, &Feature::stylistic_details}) {
        ASSERT_TRUE((*a).*map);
        EXPECT_TRUE(((*a).*map)->empty());
        ((*a).*map).own()->set(Value("K"), Value(1));
        EXPECT_TRUE(((*b).*map)->empty());
        EXPECT_EQ(((*a).*map)->size(), 1u);
    }
    ASSERT_TRUE(a->unnamed_dependencies.is_dict());
    // This field is a plain Value and is written without own(), so each feature needs its own dict
    // from the start.
    a->unnamed_dependencies.as_dict().set(Value("D"), Value(1));
    EXPECT_TRUE(b->unnamed_dependencies.as_dict().empty());
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(b->id, feature_id_for_name("B"));
    // A map field of another kind is refused as its setter refuses it.
    EXPECT_THROW(Feature::from_fields(fields({{"name", Value("X")}, {"function", Value("F")}, {"meta", Value(3)}})),
                 TypeError);
}

TEST(Feature, FieldsAreCheckedAndConverted) {
    auto f = make("VL.A", "ADD");
    f->set_field("status", Value("ACTIVE"));
    EXPECT_EQ(f->status, FeatureStatusEnum::ACTIVE);
    f->set_field("query_clause", Value("WITH"));
    EXPECT_EQ(f->query_clause, QueryClauseEnum::WITH);
    // Text is accepted on the way in, but reading gives the enum value, so a comparison with the
    // bare text is not what get_field promises.
    EXPECT_EQ(f->get_field("query_clause"), enum_value(QueryClauseEnum::WITH));
    EXPECT_TRUE(f->get_field("query_clause").is_enum());
    // A tuple is accepted and stored as a vector of enums, and it reads back as a list.
    f->set_field("restrictions", Value::tuple({Value("DUCKDB")}));
    EXPECT_EQ(f->restrictions, std::vector<RestrictionEnum>{RestrictionEnum::DUCKDB});
    EXPECT_EQ(f->get_field("restrictions"), Value::list({enum_value(RestrictionEnum::DUCKDB)}));
    f->set_field("declaration_order", Value(3));
    EXPECT_EQ(f->declaration_order, 3);
    // None clears an optional field; it does not store a zero.
    f->set_field("declaration_order", Value());
    EXPECT_FALSE(f->declaration_order.has_value());

    // A list of expressions is the array of them; None an omitted argument.
    f->set_field("params", make_dict({{"group_by", Value::list({Value(Expression::Identifier("K"))})},
                                      {"where", Value()}}));
    EXPECT_TRUE(f->param("group_by")->is_array());
    EXPECT_TRUE(f->param("where")->is_empty());

    // Some of these are close to accepted input. The text DUCKDB is a valid restriction only
    // inside a sequence, None is allowed for one argument but not for params as a whole, and a
    // type must be given as an object, not as its text.
    const std::pair<const char*, Value> refused[] = {
        {"status", Value("BOGUS")},
        {"restrictions", Value("DUCKDB")},
        {"params", make_dict({{"a", Value(1)}})},
        {"params", Value()},
        {"feature_type", Value("BIGINT")},
        {"declaration_order", Value("1")},
        {"stylistic_form", Value("CURSIVE")},
        {"meta", Value::list()},
        {"name", Value(1)},
    };
    for (const auto& [field, value] : refused) EXPECT_THROW(f->set_field(field, value), TypeError) << field;
    // The kind of error depends on the entry point: an unknown field raises AttributeError from
    // the setter, but TypeError when a whole definition is built, as does a definition without a
    // function.
    EXPECT_THROW(f->set_field("no_such_field", Value()), AttributeError);
    EXPECT_THROW(Feature::from_fields(fields({{"name", Value("X")}})), TypeError);
    EXPECT_THROW(Feature::from_fields(fields({{"name", Value("X")}, {"function", Value("F")}, {"nope", Value(1)}})),
                 TypeError);
}

TEST(Feature, CreateFeatureOrRaiseRefusesInvalidDefinitionsAsUserErrors) {
    // Unlike from_fields, which raises TypeError for a bad definition, this maker reports a
    // UserException with a fixed code, so the person who wrote the definition sees what to
    // correct.
    auto ok = create_feature_or_raise(fields({{"name", Value("VL.A")},
                                              {"function", Value("VALUE")},
                                              {"params", params({{"value", Expression::LiteralBigint(1)}})},
                                              {"properties", make_dict({{"is_impure", Value(true)}})}}));
    EXPECT_EQ(ok->properties.value(), make_dict({{"is_impure", Value(true)}}));

    struct Case {
        Dict definition;
        std::string message_part;
    };
    const Case cases[] = {
        {fields({{"function", Value("F")}}), "the name must be a non-empty text"},
        {fields({{"name", Value("")}, {"function", Value("F")}}), "the name must be a non-empty text"},
        {fields({{"name", Value("VL.A")}}), "the function must be a non-empty text"},
        {fields({{"name", Value("VL.A")}, {"function", Value("F")}, {"params", make_dict({{"a", Value(2)}})}}),
         "Feature.params['a'] must be an Expr, not int"},
        {fields({{"name", Value("VL.A")}, {"function", Value("F")}, {"status", Value("NEW")}}), "Feature.status"},
    };
    for (const auto& c : cases) {
        try {
            create_feature_or_raise(c.definition);
            // Reached only when no exception came; the failure is recorded and the loop goes on to
            // the remaining cases.
            ADD_FAILURE() << c.message_part;
        } catch (const UserException& e) {
            EXPECT_EQ(e.code(), "INVALID-FEATURE-DEFINITION");
            // Looks for a part of the message, so the text around it may vary while the wording of
            // the cause is held fixed.
            EXPECT_NE(e.message().find(c.message_part), std::string::npos) << e.message();
        }
    }
    try {
        create_feature_or_raise(fields({{"name", Value("VL.A")}, {"function", Value(3)}}));
    } catch (const UserException& e) {
        // The name is valid here and only the function is wrong, so the context can say which
        // feature was being defined.
        EXPECT_EQ(e.extensions().as_dict().get_or(Value("context")),
                  Value("This error occurred while defining feature 'VL.A'"));
    }
}

TEST(Feature, ModelCopySharesFieldsAndReplacesTheUpdatedOnes) {
    auto f = make("VL.A", "ADD", params({{"a", Expression::Identifier("B")}}));
    // Only function is replaced; params is the same in both features, so a later write to the
    // arguments of one would show in the other. The updates go through the same checks as
    // set_field, so a status of 1 is refused.
    auto c = f->model_copy(fields({{"function", Value("SUBTRACT")}}));
    EXPECT_EQ(c->function, "SUBTRACT");
    EXPECT_EQ(f->function, "ADD");
    EXPECT_EQ(c->params, f->params);
    EXPECT_THROW(f->model_copy(fields({{"status", Value(1)}})), TypeError);
    EXPECT_FALSE(c->equals(*f));
    EXPECT_TRUE(f->model_copy({})->equals(*f));
}

TEST(LocalFeatures, MappingKeepsOrderAndReplacesInPlace) {
    LocalFeatures lf;
    auto a = make("A", "INPUT"), b = make("B", "INPUT"), a2 = make("A", "VALUE");
    lf.set("A", a);
    lf.set("B", b);
    // Setting an existing name swaps the feature but keeps its place, so A stays before B. Code
    // that depends on definition order can replace a feature without moving it.
    lf.set("A", a2);
    EXPECT_EQ(lf.keys(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(lf.get("A"), a2);
    EXPECT_EQ(lf.get("Z"), nullptr);
    EXPECT_THROW(lf.at("Z"), KeyError);
    EXPECT_EQ(lf.pop("A"), a2);
    // Popping a missing name gives null, as get() does, while at() raises KeyError.
    EXPECT_EQ(lf.pop("A"), nullptr);
    EXPECT_FALSE(lf.contains("A"));

    // Walking a snapshot of the pairs while changing the container is safe.
    lf.set("C", make("C", "INPUT"));
    // The snapshot holds just B and C, so the names added on the way are not visited and no B_2_2
    // appears.
    for (const auto& [name, f] : lf.all_items()) lf.set(name + "_2", f);
    EXPECT_EQ(lf.keys(), (std::vector<std::string>{"B", "C", "B_2", "C_2"}));

    // Changes the stored object in place, so the caller's own pointer b sees the new function. A
    // missing feature and a bad value raise different exceptions.
    lf.update_feature_property("B", "function", Value("CONST"));
    EXPECT_EQ(b->function, "CONST");
    EXPECT_THROW(lf.update_feature_property("Q", "function", Value("X")), ApplicationException);
    EXPECT_THROW(lf.update_feature_property("B", "status", Value("NEW")), TypeError);
}

TEST(LocalFeatures, UnionAndSubsetHoldTheSameFeatureObjects) {
    LocalFeatures left, right;
    auto a = make("A", "INPUT"), b = make("B", "INPUT"), b2 = make("B", "VALUE"), c = make("C", "INPUT");
    left.set("A", a);
    left.set("B", b);
    right.set("C", c);
    right.set("B", b2);
    left.set_language(LanguageEnum::TRINO);
    left.set_final_nodes(Value::list({Value("A")}));

    // For a name in both, the right side's feature wins but keeps the left side's position: B maps
    // to b2 and still comes before C, although right holds C first. The language comes from left.
    auto u = left.union_with(right);
    EXPECT_EQ(u->keys(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(u->get("B"), b2);
    EXPECT_EQ(u->get("A"), a);
    EXPECT_EQ(u->language(), LanguageEnum::TRINO);
    // The node lists are not shared even though the features are: adding C to the union leaves one
    // name in left.
    u->final_nodes.items().push_back(Value("C"));
    EXPECT_EQ(left.final_nodes.items().size(), 1u);

    auto s = left.subset({"B"});
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(s->get("B"), b);
    // A name that is not in the container raises instead of being skipped, so a subset cannot
    // silently come out smaller than asked.
    EXPECT_THROW(left.subset({"Z"}), ApplicationException);
}

// Every mutable part of a clone can change without the source seeing it.
TEST(LocalFeatures, CloneSharesNothingMutableWithItsSource) {
    LocalFeatures src;
    auto shared_feature = make("F", "ADD",
                               params({{"a", Expression::IdentifierList({"X"})}, {"b", Expression::Identifier("Y")}}));
    shared_feature->meta = make_dict({{"position_info", Value::tuple({Value(1), Value(0), Value(1), Value(5)})}}).dict_ptr();
    shared_feature->dependencies = make_dict({{"X", Value(1)}}).dict_ptr();
    auto nested = make("N", "VALUE");
    shared_feature->unnamed_dependencies = make_dict({{"N", Value(nested)}});
    src.set("F", shared_feature);
    src.set("ALIAS", shared_feature);  // one object under two names
    src.set_language(LanguageEnum::DUCKDB);
    src.set_final_nodes(Value::list({Value("F")}));
    src.set_options(Value::list({Value("transform_a")}));
    src.set_const_values(make_dict({{"C", Value::list({Value(1)})}}));
    src.intermediary_nodes.items().push_back(Value("X"));

    auto copy = src.clone();
    // Equality has to be checked before the edits below, which make the two sides differ on
    // purpose.
    ASSERT_TRUE(copy->get("F")->equals(*shared_feature));
    EXPECT_NE(copy->get("F"), shared_feature);
    EXPECT_EQ(copy->get("F"), copy->get("ALIAS"));  // the sharing inside is kept
    EXPECT_EQ(copy->language(), LanguageEnum::DUCKDB);

    // From here each edit goes into another mutable part of the clone, from the function name down
    // to elements inside an argument's array. The expectations further down read the same parts of
    // the source, so an edit that leaks shows which part was still shared.
    auto cf = copy->get("F");
    cf->function = "SUBTRACT";
    cf->param("a")->get_inner_exprs().items().push_back(Value(Expression::Identifier("Z")));
    expr_of_value(cf->param("a")->get_inner_exprs().items()[0])->set_type(deserialize_type("BIGINT"));
    cf->param("b")->stylistic_details = make_dict({{"quote_style", Value("DOUBLE_QUOTE")}});
    cf->params->set(Value("c"), Value(Expression::Empty()));
    cf->meta.own()->set(Value("extra"), Value(1));
    cf->dependencies.own()->set(Value("Y"), Value(2));
    // Reaches a feature held inside another feature's map. It is not an entry of the container,
    // yet the clone must copy it as well, or nested would change.
    feature_of_value(*cf->unnamed_dependencies.as_dict().get(Value("N")))->function = "CHANGED";
    copy->set("NEW", make("NEW", "INPUT"));
    copy->final_nodes.items().push_back(Value("NEW"));
    copy->options.items().clear();
    copy->const_values.as_dict().get(Value("C"))->items().push_back(Value(2));
    copy->intermediary_nodes.items().clear();
    copy->set_language(LanguageEnum::TRINO);

    EXPECT_EQ(shared_feature->function, "ADD");
    // Still one element: Z went into the clone's array. The null type on the next line shows that
    // the element itself was copied too, not just the list around it.
    EXPECT_EQ(shared_feature->param("a")->get_inner_exprs().items().size(), 1u);
    EXPECT_EQ(expr_of_value(shared_feature->param("a")->get_inner_exprs().items()[0])->type(), nullptr);
    EXPECT_TRUE(shared_feature->param("b")->stylistic_details.is_none());
    EXPECT_EQ(shared_feature->params->size(), 2u);
    EXPECT_EQ(shared_feature->meta->size(), 1u);
    EXPECT_EQ(shared_feature->dependencies->size(), 1u);
    EXPECT_EQ(nested->function, "VALUE");
    EXPECT_EQ(src.keys(), (std::vector<std::string>{"F", "ALIAS"}));
    EXPECT_EQ(src.final_nodes, Value::list({Value("F")}));
    EXPECT_EQ(src.options, Value::list({Value("transform_a")}));
    EXPECT_EQ(src.const_values, make_dict({{"C", Value::list({Value(1)})}}));
    EXPECT_EQ(src.intermediary_nodes, Value::list({Value("X")}));
    EXPECT_EQ(src.language(), LanguageEnum::DUCKDB);
}

// Parts two features hold in common (an expression, a map field, a list
// inside a tuple) stay one part in the clone, apart from the source's; a
// tuple of plain values is its own copy, as the host copies it.
// A clone holds a map of plain data that only its feature holds as it is,
// until either side writes it; a map held elsewhere too, or holding an
// engine object or a list held elsewhere, is copied.
TEST(LocalFeatures, CloneSharesPlainMapsUntilEitherSideWrites) {
    // This local variable keeps a second hold on the list, so the map that contains it cannot be
    // shared with a clone: a push through the variable would reach both sides.
    const Value positions = Value::list({Value::tuple({Value(1), Value(0), Value(1), Value(0)})});
    auto a = make("A", "INPUT");
    a->meta = make_dict({{"position_info", Value::tuple({Value(1), Value(0), Value(1), Value(4)})},
                         {"param_positions", Value::list({Value::tuple({Value(1), Value(0), Value(1), Value(0)})})}})
                  .dict_ptr();
    // Holding the map here as well as in the feature is what forces the clone to copy it; built in
    // place like meta, it would be shared.
    const Value held_elsewhere = make_dict({{"mode_temporary", Value("TEMPORARY")}});
    a->properties = held_elsewhere.dict_ptr();
    a->stylistic_details = make_dict({{"positions", positions}}).dict_ptr();
    // Holds an expression, which is a mutable engine object, so the map is copied even though
    // nothing else holds it.
    a->dependencies = make_dict({{"expr", Value(Expression::Identifier("X"))}}).dict_ptr();
    LocalFeatures src;
    src.set("A", a);

    // Cloning the clone puts three holders on one meta map, so the writes below must separate one
    // holder without disturbing the other two.
    auto first = src.clone();
    auto second = first->clone();
    auto ca = first->get("A"), cca = second->get("A");
    EXPECT_EQ(ca->meta.peek(), a->meta.peek());
    EXPECT_EQ(cca->meta.peek(), a->meta.peek());
    EXPECT_NE(ca->properties.peek(), a->properties.peek());
    EXPECT_NE(ca->stylistic_details.peek(), a->stylistic_details.peek());
    EXPECT_NE(ca->dependencies.peek(), a->dependencies.peek());
    EXPECT_EQ(ca->computed_properties.peek(), a->computed_properties.peek());  // the shared empty map

    // Calling own() has to give the clone its own nested lists as well as its own map. The push
    // then makes two items here, while the source and the second clone keep one.
    ca->meta.own()->get(Value("param_positions"))->items().push_back(Value(2));
    ca->computed_properties.own()->set(Value("K"), Value(1));
    EXPECT_EQ(ca->meta->get_or(Value("param_positions")).items().size(), 2u);
    for (const auto& other : {a, cca}) {
        EXPECT_EQ(other->meta->get_or(Value("param_positions")).items().size(), 1u);
        EXPECT_TRUE(other->computed_properties->empty());
    }
    // The source is no exception: its own write must move it away from the map that the second
    // clone still holds.
    a->meta.own()->set(Value("extra"), Value(1));
    EXPECT_FALSE(cca->meta->contains(Value("extra")));
    EXPECT_TRUE(a->meta->contains(Value("extra")));
}

TEST(LocalFeatures, CloneKeepsWhatTwoFeaturesShare) {
    ExprPtr common = Expression::Identifier("X");
    auto a = make("A", "ALIAS", params({{"feature", common}}));
    auto b = make("B", "ALIAS", params({{"feature", common}}));
    // After this both features hold one map, and the write through a on the next line belongs to b
    // as well. The size of 2 at the end counts that key plus the one added through the clone.
    b->properties = a->properties;
    a->properties.own()->set(Value("mode_temporary"), Value("TEMPORARY"));
    const Value plain = Value::tuple({Value(1), Value(0), Value(1), Value(5)});
    // A tuple cannot change, but the list inside it can, so this one has to be copied while the
    // plain tuple above need not be.
    const Value holding = Value::tuple({Value::list({Value(1)})});
    a->meta = make_dict({{"position_info", plain}, {"param_positions", holding}}).dict_ptr();
    b->meta.own()->set(Value("param_positions"), holding);
    LocalFeatures src;
    src.set("A", a);
    src.set("B", b);

    auto copy = src.clone();
    auto ca = copy->get("A"), cb = copy->get("B");
    EXPECT_NE(ca->param("feature"), common);
    // The expression is copied once and both cloned features point to that copy. Copying it for
    // each feature would break code that relies on the two arguments being one node.
    EXPECT_EQ(ca->param("feature"), cb->param("feature"));
    EXPECT_NE(ca->properties.peek(), a->properties.peek());
    EXPECT_EQ(ca->properties.peek(), cb->properties.peek());
    // The tuple of plain numbers keeps its identity, as Python's deepcopy returns the same tuple
    // when nothing inside it needed copying.
    EXPECT_EQ(ca->meta->get_or(Value("position_info")).identity(), plain.identity());
    const Value copied = ca->meta->get_or(Value("param_positions"));
    EXPECT_NE(copied.identity(), holding.identity());
    // Both cloned features must reach one copied tuple, even though it sits in two separate meta
    // maps.
    EXPECT_EQ(copied.identity(), cb->meta->get_or(Value("param_positions")).identity());

    copied.items()[0].items().push_back(Value(2));
    // Here own() must not split the map, since the two cloned features share it by intent and not
    // just until a write: cb sees the new key, while the source keeps its single one.
    ca->properties.own()->set(Value("mode_overwrite"), Value("OR_REPLACE"));
    EXPECT_EQ(holding, Value::tuple({Value::list({Value(1)})}));
    EXPECT_EQ(a->properties->size(), 1u);
    EXPECT_EQ(cb->properties->size(), 2u);
}

TEST(LocalFeatures, TheRequestContextMakesAndReadsContainersThroughTheServices) {
    Value made = new_local_features();
    ASSERT_TRUE(is_local_features(made));
    auto lf = local_features_of_value(made);
    // The container behind the Value is the one changed here, so the snapshot taken from made on
    // the next line includes A.
    lf->set("A", make("A", "INPUT"));
    Value snapshot = local_features_to_readable_format(made);
    // A feature without a type has no feature_type key at all, rather than one that reads None.
    EXPECT_EQ(py_repr(snapshot), "{'A': {'function': 'INPUT', 'params': {}}}");
    EXPECT_EQ(compare_local_features_readable(snapshot, snapshot).as_dict().get_or(Value("has_changes")), Value(false));
}

TEST(ReadableFormat, SnapshotsArePlainDataAndComparisonsListNamesInOrder) {
    LocalFeatures lf;
    auto total = make("TOTAL", "ADD",
                      params({{"a", Expression::Identifier("PRICE")},
                              {"b", Expression::LiteralType(deserialize_type("ARRAY<BIGINT>"))},
                              {"c", Expression::IdentifierList({"X"})},
                              {"d", Expression::Empty()},
                              {"e", Expression::LiteralFeature(make("INNER", "VALUE"))}}));
    total->feature_type = deserialize_type("BIGINT");
    lf.set("TOTAL", total);
    // Arguments become nested dicts of plain data. Types and features appear as text, the type key
    // is there for literals only, and an empty expression has nothing but its kind.
    EXPECT_EQ(py_repr(readable_snapshot(lf)),
              "{'TOTAL': {'function': 'ADD', 'feature_type': 'BIGINT', 'params': {"
              "'a': {'kind': 'IDENTIFIER', 'value': 'PRICE'}, "
              "'b': {'kind': 'LITERAL', 'value': 'ARRAY<BIGINT>', 'type': 'TYPE'}, "
              "'c': {'kind': 'ARRAY', 'value': [{'kind': 'IDENTIFIER', 'value': 'X'}]}, "
              "'d': {'kind': 'EMPTY'}, "
              "'e': {'kind': 'LITERAL', 'value': 'INNER', 'type': 'FEATURE'}}}}");

    // The inputs are out of alphabetical order on purpose: B precedes A and NEW2 precedes NEW1,
    // yet the lists come out sorted. SAME has equal values on both sides and appears in none of
    // them.
    Value before = make_dict({{"B", Value(1)}, {"A", Value(1)}, {"GONE", Value(1)}, {"SAME", Value(2)}});
    Value after = make_dict({{"SAME", Value(2)}, {"B", Value(2)}, {"A", Value(2)}, {"NEW2", Value(1)}, {"NEW1", Value(1)}});
    EXPECT_EQ(py_repr(compare_readable_snapshots(before, after)),
              "{'has_changes': True, 'added': ['NEW1', 'NEW2'], 'removed': ['GONE'], 'modified': ['A', 'B']}");
    EXPECT_EQ(compare_readable_snapshots(after, after).as_dict().get_or(Value("has_changes")), Value(false));
    EXPECT_THROW(compare_readable_snapshots(Value::list(), after), TypeError);
}

TEST(Locations, SpansAndTheDefinitionsTheyComeFrom) {
    auto repr_of = [](const Value& v) { return py_repr(v); };
    // A span that starts and ends at the same point gives one location, not two equal ones.
    EXPECT_EQ(repr_of(position_info_to_locations(1, 4, 1, 4)), "[Location(line=1, column=4)]");
    EXPECT_EQ(repr_of(position_info_to_locations(1, std::nullopt, 2, 3)),
              "[Location(line=1, column=0), Location(line=2, column=3)]");
    // A missing column counts as 0, as in the case above, but a missing start line gives no
    // location at all.
    EXPECT_EQ(repr_of(position_info_to_locations(std::nullopt, 1, 2, 3)), "[]");
    EXPECT_EQ(repr_of(position_info_to_locations(Value::tuple({Value(3), Value(1), Value(3), Value(9)}))),
              "[Location(line=3, column=1), Location(line=3, column=9)]");
    EXPECT_EQ(repr_of(position_info_to_locations(Value())), "[]");

    LocalFeatures lf;
    auto f = make("F", "ADD", params({{"a", Expression::Identifier("X")}, {"b", Expression::Identifier("Y")}}));
    // The positions follow the order of the arguments: a has None at index 0, and b has its span
    // at index 1. That span starts and ends at column 8, so it gives one location.
    f->meta = make_dict({{"position_info", Value::tuple({Value(2), Value(0), Value(2), Value(12)})},
                         {"param_positions", Value::list({Value(), Value::tuple({Value(2), Value(8), Value(2), Value(8)})})}})
                  .dict_ptr();
    lf.set("F", f);
    lf.set("BARE", make("BARE", "INPUT"));
    EXPECT_EQ(repr_of(feature_name_to_location("F", &lf)), "[Location(line=2, column=0), Location(line=2, column=12)]");
    EXPECT_EQ(repr_of(param_name_to_location("F", "b", &lf)), "[Location(line=2, column=8)]");
    // No position for the argument: the feature's own.
    EXPECT_EQ(repr_of(param_name_to_location("F", "a", &lf)), repr_of(feature_name_to_location("F", &lf)));
    EXPECT_EQ(repr_of(param_name_to_location("F", "zz", &lf)), repr_of(feature_name_to_location("F", &lf)));
    EXPECT_EQ(repr_of(feature_name_to_location("BARE", &lf)), "[]");
    // A missing feature, a feature without positions and a null container all give an empty list,
    // so an error report can ask for a location without checking first.
    EXPECT_EQ(repr_of(feature_name_to_location("MISSING", &lf)), "[]");
    EXPECT_EQ(repr_of(feature_name_to_location("F", nullptr)), "[]");
    EXPECT_TRUE(Location(1, 2).equals(Location(1, 2)));
    EXPECT_FALSE(Location(1, 2).equals(Location(2, 1)));
}

TEST(QueryAttributes, ClausesAreEmptyUnlessGivenAndOtherKeywordsAreLeftAside) {
    auto select = Expression::IdentifierList({"A"});
    // Both the None given for where and the absent group_by become empty expressions, so a clause
    // can be read without a null check. The fields keyword is no clause; its value of 1 is ignored
    // rather than refused.
    auto qa = QueryAttributes::from_keywords(
        fields({{"select", Value(select)}, {"limit", Value(Expression::LiteralBigint(5))}, {"fields", Value(1)},
                {"where", Value()}}));
    EXPECT_EQ(qa->clause("select"), select);
    EXPECT_TRUE(qa->clause("where")->is_empty());
    EXPECT_TRUE(qa->clause("group_by")->is_empty());
    EXPECT_EQ(qa->clause("limit")->get_value_int(), 5);
    // The clause is the node that was passed in, so this push changes select itself and the next
    // read sees both names.
    qa->clause("select")->get_inner_exprs().items().push_back(Value(Expression::Identifier("B")));
    EXPECT_EQ(expr_to_feature_names(*qa->clause("select")), (std::vector<std::string>{"A", "B"}));
    EXPECT_THROW(QueryAttributes::from_keywords(fields({{"select", Value("A")}})), TypeError);
    // An ignored keyword is not kept, so asking for it as a clause fails like any unknown name.
    EXPECT_THROW(qa->clause("fields"), AttributeError);
}

}  // namespace
}  // namespace velmora
