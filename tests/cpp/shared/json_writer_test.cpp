/*
 * Fixes the exact text the JSON writers produce, from scalars and escapes to nested containers,
 * and the inputs they refuse. Most cases build a Value with the list and dict helpers and compare
 * the whole output of sorted_pretty_json, so a change of spacing alone fails them. Objects are
 * covered last, written through their own to_dict, their type name, or a JsonObjectHook passed by
 * the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/errors.hpp"
#include "shared/json_writer.hpp"

namespace velmora {
namespace {

Value list(ValueList items) { return Value::list(std::move(items)); }

// Takes a vector of pairs so that entries go in one by one in the order written, which the tests
// of key order depend on.
Value dict(std::vector<std::pair<Value, Value>> items) {
    Value d = Value::dict();
    for (auto& [k, v] : items) d.as_dict().set(k, v);
    return d;
}

TEST(JsonWriter, NestedLayoutSortsKeysAndIndentsByFour) {
    // Keys are inserted in reverse, b before a and y before x, so the expected text can come only
    // from sorting. Tuples are written as arrays, and empty containers stay on one line.
    Value v = dict({{Value("b"), list({Value(1), Value::tuple({}), dict({})})},
                    {Value("a"), dict({{Value("y"), Value()}, {Value("x"), Value(true)}})}});
    EXPECT_EQ(sorted_pretty_json(v),
              "{\n"
              "    \"a\": {\n"
              "        \"x\": true,\n"
              "        \"y\": null\n"
              "    },\n"
              "    \"b\": [\n"
              "        1,\n"
              "        [],\n"
              "        {}\n"
              "    ]\n"
              "}");
    EXPECT_EQ(sorted_pretty_json(Value::tuple({Value("a"), Value(1)})), "[\n    \"a\",\n    1\n]");
}

TEST(JsonWriter, ScalarsAndEscapes) {
    const double inf = std::numeric_limits<double>::infinity();
    // The number cases sit on both sides of the switch to exponent form: 1e15 is written out with
    // a trailing .0 and 1e16 is not, as with 0.0001 and 1e-5. DEL is escaped although it is ASCII.
    // The emoji U+1F600 needs a surrogate pair: less 0x10000 it is 0xF600, whose upper bits 0x3D
    // give d83d and lower bits 0x200 give de00.
    const std::vector<std::pair<Value, std::string>> cases = {
        {Value(), "null"},
        {Value(false), "false"},
        {Value(-42), "-42"},
        {Value(1e16), "1e+16"},
        {Value(1e15), "1000000000000000.0"},
        {Value(1e-5), "1e-05"},
        {Value(0.0001), "0.0001"},
        {Value(0.1), "0.1"},
        {Value(std::nan("")), "NaN"},
        {Value(inf), "Infinity"},
        {Value(-inf), "-Infinity"},
        {Value("q\"b\\"), "\"q\\\"b\\\\\""},
        {Value("\n\r\t\b\f"), "\"\\n\\r\\t\\b\\f\""},
        {Value(std::string("\x01\x7f", 2)), "\"\\u0001\\u007f\""},
        {Value(" ~"), "\" ~\""},
        {Value("é日"), "\"\\u00e9\\u65e5\""},
        {Value("😀"), "\"\\ud83d\\ude00\""},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(sorted_pretty_json(value), text) << text;
}

// Long texts are scanned several bytes at a time: a character to escape is
// found wherever it falls in such a run.
TEST(JsonWriter, EscapesAnywhereInLongTexts) {
    const std::string plain = "abcdefghijklmnopq";
    const std::vector<std::pair<std::string, std::string>> specials = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {"\x7f", "\\u007f"}, {"\x1f", "\\u001f"}, {"\n", "\\n"}, {"é", "\\u00e9"}};
    // With 17 plain characters there are 18 places to insert, from before the first to after the
    // last. The two-byte é inserted at 7 occupies bytes 7 and 8, so it also crosses an eight-byte
    // boundary.
    for (const auto& [special, escaped] : specials)
        for (size_t at = 0; at <= plain.size(); ++at) {
            const std::string text = plain.substr(0, at) + special + plain.substr(at);
            EXPECT_EQ(sorted_pretty_json(Value(text)), "\"" + plain.substr(0, at) + escaped + plain.substr(at) + "\"")
                << at << " " << escaped;
        }
}

// Maps of the same keys one after another, in the same order or not, each
// written in its own sorted order.
TEST(JsonWriter, SiblingMapsSortTheirOwnKeys) {
    // The first two maps share keys and order, the third has the same keys in another order, and
    // the fourth has a different key. Reusing the position order of the second map for the third
    // would put b before a.
    Value v = list({dict({{Value("b"), Value(1)}, {Value("a"), Value(2)}}),
                    dict({{Value("b"), Value(3)}, {Value("a"), Value(4)}}),
                    dict({{Value("a"), Value(5)}, {Value("b"), Value(6)}}),
                    dict({{Value("c"), Value(7)}, {Value("a"), Value(8)}})});
    // The compact form keeps insertion order; only the pretty form sorts.
    EXPECT_EQ(compact_json(v), "[{\"b\": 1, \"a\": 2}, {\"b\": 3, \"a\": 4}, {\"a\": 5, \"b\": 6}, {\"c\": 7, \"a\": 8}]");
    std::string sorted = sorted_pretty_json(v);
    // Layout is stripped so that only order is compared. This is harmless because no key or value
    // here contains a space or newline.
    sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [](char c) { return c == ' ' || c == '\n'; }),
                 sorted.end());
    EXPECT_EQ(sorted, "[{\"a\":2,\"b\":1},{\"a\":4,\"b\":3},{\"a\":5,\"b\":6},{\"a\":8,\"c\":7}]");
}

TEST(JsonWriter, EnumerationMembersAreWrittenAsTheirValue) {
    // The member holds a pointer to this table, so the table has to outlive every Value made from
    // it. Index 1 is DUCKDB.
    static const EnumInfo lang{"LanguageEnum", {"OLVEX", "DUCKDB"}};
    Value member(EnumMember{&lang, 1});
    EXPECT_EQ(sorted_pretty_json(dict({{member, member}, {Value("A"), Value(1)}})),
              "{\n    \"A\": 1,\n    \"DUCKDB\": \"DUCKDB\"\n}");
}

TEST(JsonWriter, NonTextKeysAreOrderedAsNumbersThenWritten) {
    // True sorts as 1, which places it between -3 and 1.5, whereas sorting the written texts would
    // put it last. NaN compares false with every number, so no numeric order fixes its place; it
    // is inserted last and expected last.
    Value numbers = dict({{Value(2), Value("two")},
                          {Value(1.5), Value("f")},
                          {Value(true), Value("t")},
                          {Value(-3), Value("m")},
                          {Value(std::nan("")), Value("n")}});
    EXPECT_EQ(sorted_pretty_json(numbers),
              "{\n    \"-3\": \"m\",\n    \"true\": \"t\",\n    \"1.5\": \"f\",\n    \"2\": \"two\",\n"
              "    \"NaN\": \"n\"\n}");
    // A lone None key is accepted since there is nothing to compare it with.
    EXPECT_EQ(sorted_pretty_json(dict({{Value(), Value(1)}})), "{\n    \"null\": 1\n}");
}

TEST(JsonWriter, RefusedKeys) {
    const std::vector<Value> refused = {
        dict({{Value("a"), Value(1)}, {Value(1), Value(2)}}),  // text against number
        dict({{Value(), Value(1)}, {Value(1), Value(2)}}),     // None against anything
        dict({{Value::tuple({Value(1)}), Value(1)}}),          // a kind JSON keys cannot have
    };
    // The third map has a single key, so its refusal comes from the kind of key and not from a
    // comparison.
    for (const Value& v : refused) EXPECT_THROW(sorted_pretty_json(v), TypeError);
}

TEST(JsonWriter, ContainersThatContainThemselvesAreRefused) {
    Value self = Value::list({Value(1)});
    self.items().push_back(self);
    EXPECT_THROW(sorted_pretty_json(self), ValueError);
    // A cycle that closes far below the top.
    Value top = Value::list();
    // Copying the Value shares the container, so pushing into bottom extends the chain that hangs
    // from top.
    Value bottom = top;
    for (int i = 0; i < 60; ++i) {
        Value next = Value::list();
        bottom.items().push_back(next);
        bottom = next;
    }
    bottom.items().push_back(top);
    EXPECT_THROW(sorted_pretty_json(top), ValueError);
    // Opens the cycle again. The same lists must now be written, even twice side by side, which
    // shows that a container counts as circular only while it is still being written.
    bottom.items().pop_back();
    EXPECT_NO_THROW(sorted_pretty_json(Value::list({top, top})));
    // Shared but not circular: written twice.
    Value shared = Value::list({Value(1)});
    EXPECT_EQ(sorted_pretty_json(Value::list({shared, shared})), "[\n    [\n        1\n    ],\n    [\n        1\n    ]\n]");
}

// An object whose to_dict can be switched off, to exercise both ways the writer treats objects
// without a custom hook.
class Thing : public Object {
public:
    explicit Thing(bool with_to_dict) : with_to_dict_(with_to_dict) {}
    std::string type_name() const override { return "Thing"; }
    bool get_attr(std::string_view name, Value& out) const override {
        if (name != "to_dict" || !with_to_dict_) return false;
        // The result is left as None; the return value is what tells the caller that the attribute
        // exists.
        out = Value();
        return true;
    }
    Value call_method(std::string_view name, const ValueList&, const Dict&) override {
        // This does not check the flag, so the expected "Thing" text for the second object depends
        // on get_attr having answered false.
        if (name == "to_dict") return make_dict({{"k", Value(1)}});
        return Object::call_method(name, {}, Dict());
    }

private:
    bool with_to_dict_;
};

TEST(JsonWriter, ObjectsGoThroughTheHook) {
    Value obj = list({Value(std::make_shared<Thing>(true)), Value(std::make_shared<Thing>(false))});
    EXPECT_EQ(sorted_pretty_json(obj), "[\n    {\n        \"k\": 1\n    },\n    \"Thing\"\n]");

    // Supplies digits too long for a 64-bit integer. The object then counts as a number: it sorts
    // before 5 rather than raising the TypeError that mixing text and number keys does.
    struct WideInts : JsonObjectHook {
        std::optional<std::string> integer_text(const Object&) const override { return "-123456789012345678901234567890"; }
    } wide;
    Value keyed = dict({{Value(std::make_shared<Thing>(false)), Value(1)}, {Value(5), Value(2)}});
    EXPECT_EQ(sorted_pretty_json(keyed, wide), "{\n    \"-123456789012345678901234567890\": 1,\n    \"5\": 2\n}");

    // A conversion that returns the object again is a cycle, not endless recursion.
    struct Echo : JsonObjectHook {
        // Each call wraps the object in a new list, so no list ever repeats. The cycle can be
        // noticed only by tracking the object itself.
        Value convert(const Value& obj) const override { return Value::list({obj}); }
    } echo;
    EXPECT_THROW(sorted_pretty_json(Value(std::make_shared<Thing>(false)), echo), ValueError);
}

TEST(JsonWriter, PprintPrintsOrReturns) {
    // Capturing lasts until GetCapturedStdout, so the call to pprint has to stay between the two.
    // Printing adds a final newline and returns nothing, while passing true returns the text
    // without one.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(pprint(Value::list({Value(1)})).has_value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[\n    1\n]\n");
    EXPECT_EQ(pprint(Value("x"), true), std::optional<std::string>("\"x\""));
}

}  // namespace
}  // namespace velmora
