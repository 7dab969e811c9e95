// Parsed records: a record shows the host exactly the map it stands for
// (entries, order, printed form, equality), whatever keys it was given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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


// Parameter positions given as numbers, and an empty "from" map not made
// yet, read by every way of reading the record as the values they stand
// for; each is made once, so that every reader (and a copy) holds the same
// value, as with any other entry.
TEST(FeatureRecord, EntriesMadeWhenReadReadAsTheirValuesByEveryRoad) {
    using P = FeatureRecord::ParamPosition;
    const std::vector<P> numbers = {P{{1, 7, 1, 9}, true, true}, P{{2, 0, 0, 0}, true, false}, P{}};
    auto made = [&](bool as_numbers) {
        FeatureRecordPtr r = FeatureRecord::from_dict(map_of({{Value("function"), Value("F")}}).as_dict());
        if (as_numbers) {
            r->put_empty_from();
            r->put_param_positions(numbers);
        } else {
            r->put(RecordKey::from, Value::dict());
            ValueList maps;
            for (const P& p : numbers) maps.push_back(FeatureRecord::param_position_map(p));
            r->put(RecordKey::param_positions, Value::list(std::move(maps)));
        }
        r->put(RecordKey::declaration_order, Value(4));
        return r;
    };
    const FeatureRecordPtr eager = made(false);
    EXPECT_EQ(eager->repr(),
              "{'function': 'F', 'from': {}, 'param_positions': [{'start_line': 1, 'start_column': 7, 'stop_line': 1, "
              "'stop_column': 9}, {'start_line': 2, 'start_column': 0, 'stop_line': None, 'stop_column': None}, "
              "{'start_line': None, 'start_column': None, 'stop_line': None, 'stop_column': None}], "
              "'declaration_order': 4}");
    using Read = std::function<std::string(const FeatureRecordPtr&)>;
    const std::vector<std::pair<const char*, Read>> reads = {
        {"repr", [](const FeatureRecordPtr& r) { return r->repr(); }},
        {"to_dict", [](const FeatureRecordPtr& r) { return py_repr(r->to_dict()); }},
        {"value_at", [](const FeatureRecordPtr& r) { return py_repr(r->value_at(1)) + py_repr(r->value_at(2)); }},
        {"find from", [](const FeatureRecordPtr& r) { return py_repr(*r->find(Value("from"))); }},
        {"get from", [](const FeatureRecordPtr& r) { return py_repr(*std::as_const(*r).get(RecordKey::from)); }},
        {"find", [](const FeatureRecordPtr& r) { return py_repr(*r->find(Value("param_positions"))); }},
        {"get", [](const FeatureRecordPtr& r) { return py_repr(*std::as_const(*r).get(RecordKey::param_positions)); }},
        {"for_each_named", [](const FeatureRecordPtr& r) {
             std::string out;
             r->for_each_named([&](RecordKey, const Value& v) { out += py_repr(v); });
             return out;
         }},
        {"copy", [](const FeatureRecordPtr& r) { return FeatureRecord(*r).repr(); }},
        {"deep_copy", [](const FeatureRecordPtr& r) { return py_repr(deep_copy(Value(r))); }},
        {"over", [](const FeatureRecordPtr& r) { return FeatureRecord::over(Value(r), 1)->repr(); }},
        {"over, taken", [](const FeatureRecordPtr& r) {
             FeatureRecordPtr over = FeatureRecord::over(Value(r), 1);
             over->put(RecordKey::query_num, Value(1));
             over->set(Value("host"), Value(2));
             return over->repr();
         }},
        {"equality", [&](const FeatureRecordPtr& r) { return Value(r) == eager->to_dict() ? "equal" : "differ"; }},
    };
    for (const auto& [name, read] : reads) {
        EXPECT_EQ(read(made(true)), read(eager)) << name;
    }
    // Unmade, the numbers are there to read and the entry is not visited.
    const FeatureRecordPtr lazy = made(true);
    const FeatureRecordPtr over = FeatureRecord::over(Value(lazy), 1);
    for (const FeatureRecordPtr& r : {lazy, over}) {
        ASSERT_EQ(r->unmade_param_positions().size(), 3u);
        EXPECT_EQ(r->unmade_param_positions()[0].numbers, numbers[0].numbers);
        bool visited = false;
        r->for_each_named_as_made([&](RecordKey key, const Value&) {
            visited = visited || key == RecordKey::param_positions || key == RecordKey::from;
        });
        EXPECT_FALSE(visited);
    }
    // Once made, one list: a copy shares it, as it shares any other value.
    const FeatureRecord copy(*lazy);
    EXPECT_TRUE(lazy->unmade_param_positions().empty() && over->unmade_param_positions().empty());
    lazy->get(RecordKey::param_positions)->items().push_back(Value("more"));
    EXPECT_EQ(copy.get(RecordKey::param_positions)->items().size(), 4u);
    EXPECT_EQ(over->get(RecordKey::param_positions)->items().size(), 4u);
    lazy->get(RecordKey::from)->as_dict().set(Value("T"), Value());
    EXPECT_EQ(copy.get(RecordKey::from)->as_dict().size(), 1u);
    // Each record's own "from" is a map of its own.
    EXPECT_TRUE(made(true)->get(RecordKey::from)->as_dict().empty());
    // An entry written over the numbers replaces them.
    const FeatureRecordPtr replaced = made(true);
    replaced->put(RecordKey::param_positions, Value("own"));
    EXPECT_TRUE(replaced->unmade_param_positions().empty());
    EXPECT_EQ(*replaced->find(Value("param_positions")), Value("own"));
    const FeatureRecordPtr erased = made(true);
    EXPECT_TRUE(erased->erase(RecordKey::param_positions));
    EXPECT_TRUE(erased->erase(RecordKey::from));
    EXPECT_EQ(erased->repr(), "{'function': 'F', 'declaration_order': 4}");
}

}  // namespace
}  // namespace velmora
