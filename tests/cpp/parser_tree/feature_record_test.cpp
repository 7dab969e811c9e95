// Parsed records: a record shows the host exactly the map it stands for
// (entries, order, printed form, equality), whatever keys it was given.
#include <gtest/gtest.h>

#include "parser/model/feature_record.hpp"
#include "shared/deep_copy.hpp"
#include "shared/enums.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

// A map in the order given.
Value map_of(std::initializer_list<std::pair<Value, Value>> entries) {
    Value out = Value::dict();
    for (const auto& [k, v] : entries) out.as_dict().set(k, v);
    return out;
}

// Keys of the record's own and others (a text, an enumeration member, a
// number), interleaved: the map the host reads back holds them all, in this
// order.
Value mixed_map() {
    return map_of({{Value("function"), Value("F")},
                   {Value("host_key"), Value(1)},
                   {Value(enum_value(StylisticFormEnum::OPERATOR)), Value("an enum key")},
                   {Value("params"), Value::list({Value("a"), Value::list()})},
                   {Value(7), Value("a number key")},
                   {Value("start_line"), Value(3)}});
}

TEST(FeatureRecord, GivesBackTheMapItWasMadeOf) {
    const Value map = mixed_map();
    FeatureRecordPtr record = FeatureRecord::from_dict(map.as_dict());
    const Value back = record->to_dict();
    ASSERT_EQ(back.as_dict().size(), map.as_dict().size());
    for (size_t i = 0; i < map.as_dict().size(); ++i) {
        EXPECT_EQ(back.as_dict().items()[i].first.type_name(), map.as_dict().items()[i].first.type_name()) << i;
        EXPECT_EQ(back.as_dict().items()[i].first, map.as_dict().items()[i].first) << i;
        EXPECT_EQ(back.as_dict().items()[i].second, map.as_dict().items()[i].second) << i;
    }
    EXPECT_EQ(record->repr(), py_repr(map));
    EXPECT_EQ(py_repr(Value(record)), py_repr(map));
    EXPECT_EQ(*record->get(RecordKey::function), Value("F"));
    EXPECT_EQ(*record->find(Value(7)), Value("a number key"));
    // The member's text finds its entry, as a map's lookup would.
    EXPECT_EQ(*record->find(Value("OPERATOR")), Value("an enum key"));
    EXPECT_EQ(record->get(RecordKey::value), nullptr);
}

TEST(FeatureRecord, WritesKeepPlacesAndRemovalsKeepTheRestFound) {
    FeatureRecordPtr record = FeatureRecord::from_dict(mixed_map().as_dict());
    Value expected = mixed_map();
    // A replaced entry keeps its place; a new one goes last.
    record->put(RecordKey::params, Value("p"));
    expected.as_dict().set(Value("params"), Value("p"));
    record->set(Value("host_key"), Value(2));
    expected.as_dict().set(Value("host_key"), Value(2));
    record->put(RecordKey::feature_name, Value("N"));
    expected.as_dict().set(Value("feature_name"), Value("N"));
    record->set(Value("other"), Value(true));
    expected.as_dict().set(Value("other"), Value(true));
    EXPECT_EQ(record->repr(), py_repr(expected));
    // Removing entries of either kind leaves every other one reachable.
    for (const Value& key : {Value("host_key"), Value("function"), Value(7)}) {
        EXPECT_TRUE(record->erase(key));
        expected.as_dict().erase(key);
        EXPECT_FALSE(record->erase(key));
        EXPECT_EQ(record->repr(), py_repr(expected));
        for (const auto& [k, v] : expected.as_dict().items()) {
            ASSERT_NE(record->find(k), nullptr) << py_repr(k);
            EXPECT_EQ(*record->find(k), v) << py_repr(k);
        }
    }
    EXPECT_EQ(*record->get(RecordKey::feature_name), Value("N"));
    EXPECT_EQ(*record->get(RecordKey::start_line), Value(3));
}

TEST(FeatureRecord, EqualsMapsOfTheSameEntriesInAnyOrder) {
    const Value record(FeatureRecord::from_dict(
        map_of({{Value("function"), Value("F")}, {Value("x"), Value(1)}, {Value("params"), Value::list()}})
            .as_dict()));
    const Value reordered = map_of({{Value("params"), Value::list()}, {Value("x"), Value(1.0)}, {Value("function"), Value("F")}});
    EXPECT_EQ(record, reordered);
    EXPECT_EQ(reordered, record);
    EXPECT_EQ(record, Value(FeatureRecord::from_dict(reordered.as_dict())));
    const Value other_value = map_of({{Value("params"), Value::list()}, {Value("x"), Value(2)}, {Value("function"), Value("F")}});
    const Value fewer = map_of({{Value("x"), Value(1)}, {Value("function"), Value("F")}});
    for (const Value& differs : {other_value, fewer}) {
        EXPECT_NE(record, differs);
        EXPECT_NE(differs, record);
        EXPECT_NE(record, Value(FeatureRecord::from_dict(differs.as_dict())));
    }
    EXPECT_NE(record, Value::list());
}

TEST(FeatureRecord, DeepCopyIsItsOwn) {
    FeatureRecordPtr record = FeatureRecord::from_dict(mixed_map().as_dict());
    const Value copy = deep_copy(Value(record));
    ASSERT_NE(FeatureRecord::held_by(copy), nullptr);
    EXPECT_EQ(copy, Value(record));
    record->get(RecordKey::params)->items().push_back(Value("more"));
    EXPECT_EQ(FeatureRecord::held_by(copy)->get(RecordKey::params)->items().size(), 2u);
}

// A record over another reads as a copy of it with its own entries written
// in: the same map, whatever is asked of it, while the other stays as it was.
TEST(FeatureRecord, OverAnotherReadsAsACopyAndLeavesItAlone) {
    const Value base(FeatureRecord::from_dict(mixed_map().as_dict()));
    const std::string before = py_repr(base);
    FeatureRecordPtr over = FeatureRecord::over(base, 3);
    FeatureRecordPtr copy = std::make_shared<FeatureRecord>(*FeatureRecord::held_by(base));
    for (const FeatureRecordPtr& r : {over, copy}) {
        r->put(RecordKey::params, Value("own params"));  // held by the base: replaced in its place
        r->put(RecordKey::to_select, Value(true));       // not in the base: added after its entries
        r->put(RecordKey::properties, Value::dict());
        r->put(RecordKey::to_select, Value(false));
    }
    EXPECT_EQ(over->repr(), copy->repr());
    EXPECT_EQ(py_repr(over->to_dict()), py_repr(copy->to_dict()));
    EXPECT_EQ(over->size(), copy->size());
    EXPECT_EQ(Value(over), Value(copy));
    EXPECT_EQ(Value(over), copy->to_dict());
    for (size_t i = 0; i < copy->size(); ++i) {
        EXPECT_EQ(over->key_at(i), copy->key_at(i)) << i;
        EXPECT_EQ(*over->find(copy->key_at(i)), copy->value_at(i)) << i;
    }
    EXPECT_EQ(*over->get(RecordKey::function), Value("F"));
    EXPECT_EQ(*over->find(Value("OPERATOR")), Value("an enum key"));
    EXPECT_EQ(py_repr(base), before);
    // A copy, a deep copy and any other write give records of their own.
    EXPECT_EQ(FeatureRecord(*over).repr(), copy->repr());
    EXPECT_EQ(deep_copy(Value(over)), Value(copy));
    FeatureRecordPtr written = FeatureRecord::over(base, 1);
    written->set(Value("host_key"), Value(9));
    EXPECT_TRUE(written->erase(Value(7)));
    EXPECT_TRUE(written->erase(RecordKey::start_line));
    Value expected = mixed_map();
    expected.as_dict().set(Value("host_key"), Value(9));
    expected.as_dict().erase(Value(7));
    expected.as_dict().erase(Value("start_line"));
    EXPECT_EQ(written->repr(), py_repr(expected));
    EXPECT_EQ(py_repr(base), before);
    // Over a record that is itself over another: the same reading.
    FeatureRecordPtr twice = FeatureRecord::over(Value(over), 1);
    twice->put(RecordKey::query_num, Value(3));
    copy->put(RecordKey::query_num, Value(3));
    EXPECT_EQ(twice->repr(), copy->repr());
}

}  // namespace
}  // namespace velmora
