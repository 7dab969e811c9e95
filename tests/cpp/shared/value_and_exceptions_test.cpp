#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {
namespace {

TEST(Value, EqualityFollowsHostRules) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_NE(Value::list({Value(1)}), Value::tuple({Value(1)}));
    EXPECT_EQ(Value::list({Value(1), Value("a")}), Value::list({Value(1.0), Value("a")}));
    static const EnumInfo lang{"LanguageEnum", {"OLVEX", "DUCKDB"}};
    EXPECT_EQ(Value(EnumMember{&lang, 1}), Value("DUCKDB"));
    EXPECT_EQ(Value(EnumMember{&lang, 1}).hash(), Value("DUCKDB").hash());
    EXPECT_EQ(Value(2).hash(), Value(2.0).hash());
}

// Integers beyond a float's precision compare exactly with floats, and every
// float equal to an integer finds that integer's entry in a map.
TEST(Value, IntegersAndFloatsCompareExactly) {
    const int64_t two_53 = int64_t{1} << 53;
    EXPECT_NE(Value(two_53 + 1), Value(0x1p53));
    EXPECT_EQ(Value(two_53), Value(0x1p53));
    EXPECT_NE(Value(INT64_MAX), Value(0x1p63));
    EXPECT_EQ(Value(INT64_MIN), Value(-0x1p63));
    EXPECT_NE(Value(3), Value(3.5));
    EXPECT_NE(Value(0), Value(std::nan("")));
    for (int64_t whole : {int64_t{9'200'000'000'000'000'000}, -two_53, INT64_MIN}) {
        Value d = Value::dict();
        d.as_dict().set(Value(whole), Value("int"));
        EXPECT_EQ(d.as_dict().get_or(Value(static_cast<double>(whole))), Value("int")) << whole;
    }
}

TEST(Value, ListsShareAppendsAndDictsKeepOrder) {
    Value a = Value::list();
    Value b = a;
    b.items().push_back(Value("x"));
    EXPECT_EQ(a.items().size(), 1u);

    Value d = Value::dict();
    d.as_dict().set(Value("b"), Value(1));
    d.as_dict().set(Value("a"), Value(2));
    d.as_dict().set(Value(1.0), Value(3));
    d.as_dict().set(Value("b"), Value(4));
    EXPECT_EQ(py_repr(d), "{'b': 4, 'a': 2, 1.0: 3}");
    EXPECT_EQ(d.as_dict().get_or(Value(1)), Value(3));
    d.as_dict().erase(Value("b"));
    EXPECT_EQ(py_repr(d), "{'a': 2, 1.0: 3}");
    EXPECT_THROW(d.as_dict().set(Value::list(), Value()), TypeError);
}

// A map made from fixed names keeps the first place and the last value of a
// repeated name, as setting each in turn does, whether its list is short or
// long; and the map finds its keys after more are added.
TEST(Value, AMadeMapKeepsFirstPlaceAndLastValueOfARepeatedName) {
    EXPECT_EQ(py_repr(make_dict({{"b", Value(1)}, {"a", Value(2)}, {"b", Value(3)}})), "{'b': 3, 'a': 2}");
    EXPECT_EQ(py_repr(make_dict({{"b", Value(1)}, {"a", Value(2)}})), "{'b': 1, 'a': 2}");
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back("k" + std::to_string(i));
    Value distinct = make_dict({{names[0], Value(0)},  {names[1], Value(1)},  {names[2], Value(2)},
                                {names[3], Value(3)},  {names[4], Value(4)},  {names[5], Value(5)},
                                {names[6], Value(6)},  {names[7], Value(7)},  {names[8], Value(8)},
                                {names[9], Value(9)},  {names[10], Value(10)}, {names[11], Value(11)},
                                {names[12], Value(12)}, {names[13], Value(13)}, {names[14], Value(14)},
                                {names[15], Value(15)}, {names[16], Value(16)}, {names[0], Value(99)}});
    ASSERT_EQ(distinct.as_dict().size(), 17u);
    EXPECT_EQ(distinct.as_dict().items().front().second, Value(99));
    for (int i = 17; i < 20; ++i) distinct.as_dict().set(Value(names[i]), Value(i));
    for (int i = 1; i < 20; ++i) EXPECT_EQ(distinct.as_dict().get_or(Value(names[i])), Value(i)) << names[i];
}

// Past a few entries a map indexes its keys: every lookup must then find
// what a scan would, by host equality, after growth, erasure and copying.
TEST(Value, ALargeMapFindsKeysAsAShortOneDoes) {
    static const EnumInfo lang{"LanguageEnum", {"OLVEX", "DUCKDB"}};
    for (int count : {3, 17, 40, 1000}) {
        Dict d;
        for (int i = 0; i < count; ++i) {
            d.set(Value("name_" + std::to_string(i)), Value(i));
            // Integers differing only in high bits must not crowd one place.
            d.set(Value(static_cast<int64_t>(i) << 40), Value(-i));
        }
        d.set(Value("DUCKDB"), Value("text"));
        d.set(Value::tuple({Value(1), Value("x")}), Value("tuple"));
        SCOPED_TRACE(count);
        for (int i = 0; i < count; i += 1 + count / 50) {
            EXPECT_EQ(d.get_or(Value("name_" + std::to_string(i))), Value(i));
            ASSERT_NE(d.get_text("name_" + std::to_string(i)), nullptr);
            EXPECT_EQ(*d.get_text("name_" + std::to_string(i)), Value(i));
            EXPECT_EQ(d.get_or(Value(static_cast<double>(static_cast<int64_t>(i) << 40))), Value(-i));
        }
        EXPECT_EQ(d.get_or(Value(false)), Value(0));  // False is the key 0
        EXPECT_TRUE(d.get_or(Value(true)).is_none());
        EXPECT_EQ(d.get_or(Value(EnumMember{&lang, 1})), Value("text"));
        EXPECT_EQ(d.get_or(Value::tuple({Value(1.0), Value("x")})), Value("tuple"));
        EXPECT_EQ(d.get_text("name_"), nullptr);
        EXPECT_FALSE(d.contains(Value("DUCKDB ")));
        EXPECT_THROW(d.get(Value::list()), TypeError);

        // Erasing moves the later entries: each is still found, with its own value.
        Dict copy = d;
        ASSERT_TRUE(copy.erase(Value("name_0")));
        EXPECT_FALSE(copy.contains(Value("name_0")));
        EXPECT_EQ(copy.get_or(Value("name_" + std::to_string(count - 1))), Value(count - 1));
        EXPECT_EQ(copy.get_or(Value("DUCKDB")), Value("text"));
        EXPECT_EQ(copy.size(), d.size() - 1);
        // The original keeps its entry: the copy's index is its own.
        EXPECT_EQ(d.get_or(Value("name_0")), Value(0));
        copy.set(Value(EnumMember{&lang, 0}), Value("member"));
        EXPECT_EQ(*copy.get_text("OLVEX"), Value("member"));
        EXPECT_FALSE(d.contains(Value("OLVEX")));
    }
}

TEST(Value, AMapsKeyStampNamesItsKeySet) {
    Dict d;
    EXPECT_EQ(d.key_stamp(), 0u);
    d.set(Value("a"), Value(1));
    const uint64_t one_key = d.key_stamp();
    EXPECT_NE(one_key, 0u);
    d.set(Value("a"), Value(2));  // a value replaced: the same keys
    EXPECT_EQ(d.key_stamp(), one_key);
    d.set(Value("b"), Value(3));
    EXPECT_NE(d.key_stamp(), one_key);
    d.erase(Value("b"));
    EXPECT_NE(d.key_stamp(), one_key);  // the same keys again, but a fresh stamp is always safe

    Dict copy = d;
    EXPECT_EQ(copy.key_stamp(), d.key_stamp());
    copy.set(Value("c"), Value(4));
    EXPECT_NE(copy.key_stamp(), d.key_stamp());
    Dict moved = std::move(copy);
    EXPECT_EQ(copy.size(), 0u);  // NOLINT: the moved-from map is left empty, with the empty map's stamp
    EXPECT_EQ(copy.key_stamp(), 0u);
    EXPECT_EQ(moved.size(), 2u);
    d = Dict();
    EXPECT_EQ(d.key_stamp(), 0u);
}

// Past a few keys a map finds them through its index: keys whose hashes
// differ only in high bits, floats equal to integer keys, and the keys left
// after removals, in their order, in the map and in a copy of it.
TEST(Value, LargeMapsFindEveryKeyThroughTheirIndex) {
    Dict d;
    std::vector<Value> keys;
    for (int64_t i = 0; i < 120; ++i) keys.push_back(Value(i << 40));
    for (int i = 0; i < 120; ++i) keys.push_back(Value("k" + std::to_string(i)));
    for (size_t i = 0; i < keys.size(); ++i) d.set(keys[i], Value(static_cast<int64_t>(i)));
    ASSERT_EQ(d.size(), keys.size());
    EXPECT_EQ(d.get_or(Value(static_cast<double>(int64_t{7} << 40))), Value(7));
    d.set(Value(static_cast<double>(int64_t{3} << 40)), Value("replaced"));  // the same key as the integer
    EXPECT_EQ(d.size(), keys.size());
    EXPECT_EQ(d.get_or(keys[3]), Value("replaced"));
    for (size_t i = 0; i < keys.size(); i += 3) EXPECT_TRUE(d.erase(keys[i]));
    for (const Dict& map : {d, Dict(d)}) {
        size_t position = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i % 3 == 0) {
                EXPECT_EQ(map.get(keys[i]), nullptr) << i;
                continue;
            }
            ASSERT_NE(map.get(keys[i]), nullptr) << i;
            EXPECT_EQ(map.items()[position++].first, keys[i]);
        }
        EXPECT_FALSE(map.contains(Value("absent")));
    }
    d.append_new(Value("new"), Value(1));
    EXPECT_EQ(d.get_or(Value("new")), Value(1));
    EXPECT_THROW(d.get(Value::list()), TypeError);
}

// Entries made in place are found as appended ones are, short map or
// indexed, and take a fresh key stamp.
TEST(Value, EntriesMadeInPlaceAreFoundAndRestampTheMap) {
    for (int size : {3, 40}) {
        Dict d;
        const uint64_t empty = d.key_stamp();
        for (int i = 0; i < size; ++i) {
            const std::string key = "k" + std::to_string(i);
            d.emplace_new(std::string_view(key), int64_t{i});
        }
        EXPECT_NE(d.key_stamp(), empty);
        ASSERT_EQ(d.size(), static_cast<size_t>(size));
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(d.get_or(Value("k" + std::to_string(i))), Value(i)) << i << " of " << size;
            EXPECT_EQ(d.items()[static_cast<size_t>(i)].first, Value("k" + std::to_string(i)));
        }
        const uint64_t filled = d.key_stamp();
        d.emplace_new(std::string_view("last"), std::string_view("v"));
        EXPECT_NE(d.key_stamp(), filled);
        EXPECT_EQ(*d.get_text("last"), Value("v"));
        // Values as keys and values, interned or held, copied or moved:
        // each entry holds what it was given, an interned text still the
        // one shared text and a held one a text of its own.
        const Value interned_value = Value::interned("interned_value");
        const Value held_value("held_value");
        struct Case {
            Value key;
            const Value* value;
            bool moved;
        };
        Case cases[] = {{Value::interned("interned_key"), &interned_value, false},
                        {Value("held_key"), &interned_value, false},
                        {Value::interned("interned_key_2"), &held_value, false},
                        {Value("held_key_2"), &held_value, true},
                        {Value::interned("interned_key_3"), &interned_value, true}};
        for (Case& c : cases) {
            const Value key = c.key;
            const size_t at = d.size();
            if (c.moved) d.emplace_new(std::move(c.key), Value(*c.value));
            else d.emplace_new(std::as_const(c.key), *c.value);
            SCOPED_TRACE(key.as_str() + " in " + std::to_string(size));
            ASSERT_EQ(d.size(), at + 1);
            const auto& [stored_key, stored_value] = d.items()[at];
            EXPECT_EQ(stored_key, key);
            EXPECT_EQ(stored_key.if_interned(), key.if_interned());
            EXPECT_EQ(stored_value, *c.value);
            EXPECT_EQ(stored_value.if_interned(), c.value->if_interned());
            EXPECT_EQ(d.get_or(Value(key.as_str())), *c.value);
        }
    }
}

// A text finds what a Value holding it finds: in a short map and in an
// indexed one, an equal enumeration member or float key included.
TEST(Value, ATextFindsWhatItsValueFinds) {
    static const EnumInfo lang{"LanguageEnum", {"OLVEX", "DUCKDB"}};
    for (int size : {3, 40}) {
        Dict d;
        d.set(Value(EnumMember{&lang, 1}), Value("member"));
        d.set(Value(1.0), Value("float"));
        for (int i = 0; i < size; ++i) d.set(Value("k" + std::to_string(i)), Value(i));
        for (const char* key : {"DUCKDB", "k0", "k2", "k39", "OLVEX", "1", ""}) {
            const Value* by_value = d.get(Value(key));
            const Value* by_text = d.get_text(key);
            EXPECT_EQ(by_value, by_text) << key << " in " << size;
        }
        EXPECT_EQ(*d.get_text("DUCKDB"), Value("member"));
        EXPECT_EQ(d.get_text("1"), nullptr);
    }
}

// A text key is found only by a text equal in every character: one that
// differs from it at a single place, wherever that place is, finds nothing,
// in a short map and in an indexed one.
TEST(Value, ATextKeyIsFoundOnlyByEveryCharacter) {
    for (size_t length = 1; length <= 40; ++length) {
        std::string key;
        for (size_t i = 0; i < length; ++i) key += static_cast<char>('a' + i % 26);
        for (int others : {0, 40}) {
            Dict d;
            for (int i = 0; i < others; ++i) d.set(Value("other_" + std::to_string(i)), Value(i));
            d.set(Value(key), Value("found"));
            SCOPED_TRACE(std::to_string(length) + " characters, " + std::to_string(others) + " other keys");
            ASSERT_NE(d.get_text(key), nullptr);
            EXPECT_EQ(d.get_or(Value(key)), Value("found"));
            for (size_t at = 0; at < length; ++at) {
                std::string near = key;
                near[at] = '_';
                EXPECT_EQ(d.get_text(near), nullptr) << "differs at " << at;
                EXPECT_FALSE(d.contains(Value(near))) << "differs at " << at;
            }
        }
    }
}

// An interned text is a str like any other: equal to, hashed as and found
// as the same text held by value, as a key and as a value, and its copies
// share the one text.
TEST(Value, AnInternedTextIsAStr) {
    const std::string long_text = "a_text_longer_than_fifteen";
    for (const std::string& text : {std::string(""), std::string("short"), long_text}) {
        SCOPED_TRACE(text);
        const Value interned = Value::interned(text);
        const Value held(text);
        EXPECT_TRUE(interned.is_str());
        EXPECT_EQ(interned.kind(), Value::Kind::Str);
        EXPECT_EQ(interned.type_name(), "str");
        EXPECT_EQ(interned.truthy(), !text.empty());
        EXPECT_EQ(interned, held);
        EXPECT_EQ(held, interned);
        EXPECT_EQ(interned.hash(), held.hash());
        EXPECT_EQ(py_repr(interned), py_repr(held));
        const Value copy = interned;
        EXPECT_EQ(copy.if_str(), interned.if_str());
        EXPECT_EQ(Value::interned(text).if_str(), interned.if_str());
        EXPECT_NE(interned, Value(text + "x"));
        for (int others : {0, 40}) {
            Dict d;
            for (int i = 0; i < others; ++i) d.set(Value("other_" + std::to_string(i)), Value(i));
            d.set(interned, Value("by interned"));
            EXPECT_EQ(d.get_or(held), Value("by interned"));
            d.set(held, Value("by value"));
            EXPECT_EQ(d.size(), static_cast<size_t>(others + 1));
            EXPECT_EQ(*d.get_text(text), Value("by value"));
            EXPECT_EQ(*d.get(interned), Value("by value"));
        }
    }
}

// Several texts looked up at once find what a lookup of each finds: in a
// short map, in an indexed one, with an enumeration member and a non-text
// key among the entries, keys held and interned, texts of one length and of
// none the map holds.
TEST(Value, TextsLookedUpTogetherFindWhatEachFinds) {
    static const EnumInfo lang{"LanguageEnum", {"OLVEX", "DUCKDB"}};
    static const TextKeys keys{"to_select", "query_num", "value", "DUCKDB", "feature_absolute_name", "", "v",
                               "a_text_of_sixty_four_characters_or_more_compared_one_by_one_here", "absent"};
    for (int others : {0, 3, 60}) {
        Dict d;
        for (int i = 0; i < others; ++i) d.set(Value("k" + std::to_string(i)), Value(i));
        d.set(Value(EnumMember{&lang, 1}), Value("member"));
        d.set(Value(7), Value("int"));
        // Keys held and interned in turn: an interned key is found by its
        // shared text, a held one by its characters.
        bool interned = others == 3;
        for (const char* key : {"query_num", "value", "feature_absolute_name", "", "v",
                                "a_text_of_sixty_four_characters_or_more_compared_one_by_one_here", "to_selecT"}) {
            d.set(interned ? Value::interned(key) : Value(key), Value(std::string("at ") + key));
            interned = !interned;
        }
        SCOPED_TRACE(std::to_string(others) + " other keys");
        const Value* found[9];
        d.find_texts(keys, found);
        for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(found[i], d.get_text(keys.text(i))) << keys.text(i);
        EXPECT_EQ(found[0], nullptr);
        EXPECT_EQ(*found[3], Value("member"));
        Value* writable[9];
        d.find_texts(keys, writable);
        *writable[1] = Value(1);
        EXPECT_EQ(d.get_or(Value("query_num")), Value(1));
    }
}

// put() sets as set() does, a replaced key keeping its place, and gives the
// stored value; put_at() gives its place.
TEST(Value, PutGivesTheStoredValue) {
    for (int others : {2, 40}) {
        Dict d;
        for (int i = 0; i < others; ++i) d.set(Value("k" + std::to_string(i)), Value(i));
        Value& added = d.put(Value("new"), Value("first"));
        EXPECT_EQ(&added, &d.items().back().second);
        Value& replaced = d.put(Value("k1"), Value("second"));
        EXPECT_EQ(&replaced, &d.items()[1].second);
        EXPECT_EQ(replaced, Value("second"));
        EXPECT_EQ(d.size(), static_cast<size_t>(others + 1));
        // put_at gives the place instead, of an added key and of a replaced one.
        EXPECT_EQ(d.put_at(Value("newer"), Value(7)), static_cast<size_t>(others + 1));
        EXPECT_EQ(d.put_at(Value("k0"), Value("third")), 0u);
        EXPECT_EQ(d.items()[0].second, Value("third"));
        EXPECT_EQ(d.get_or(Value("newer")), Value(7));
        EXPECT_EQ(d.size(), static_cast<size_t>(others + 2));
    }
}

// Maps take the arrays of their entries from those other maps dropped, on
// this thread or another: each must hold its own entries alone, in order,
// however its array was had and wherever it is dropped.
TEST(Value, MapsOnArraysOthersDroppedHoldTheirOwnEntries) {
    auto make = [](size_t n, int round) {
        Value out = Value::dict();
        out.as_dict().reserve(n);
        for (size_t i = 0; i < n; ++i) out.as_dict().append_new(Value("k" + std::to_string(i)), Value(round * 1000 + int(i)));
        return out;
    };
    auto holds = [](const Value& map, size_t n, int round) {
        const auto& items = map.as_dict().items();
        if (items.size() != n) return false;
        for (size_t i = 0; i < n; ++i)
            if (items[i].first != Value("k" + std::to_string(i)) || items[i].second != Value(round * 1000 + int(i)))
                return false;
        return map.as_dict().get(Value("k" + std::to_string(n))) == nullptr;
    };
    std::vector<Value> maps;
    for (int round = 0; round < 4; ++round) {
        // Sizes past what is kept, and maps grown past the room they were made with.
        for (size_t n = 1; n <= 70; ++n) maps.push_back(make(n, round));
        for (size_t n = 1; n <= 70; ++n) {
            ASSERT_TRUE(holds(maps[n - 1], n, round)) << n;
            maps[n - 1].as_dict().set(Value("extra"), Value(round));
            ASSERT_EQ(maps[n - 1].as_dict().size(), n + 1);
        }
        if (round % 2 == 0) {
            maps.clear();
        } else {
            // Dropped by a thread that ends: its kept arrays are freed with it.
            std::thread dropper([moved = std::move(maps)]() mutable { moved.clear(); });
            dropper.join();
            maps.clear();
        }
    }
    // Made on a thread that ends, read and dropped here.
    std::thread maker([&] {
        for (size_t n = 1; n <= 70; ++n) maps.push_back(make(n, 9));
    });
    maker.join();
    for (size_t n = 1; n <= 70; ++n) EXPECT_TRUE(holds(maps[n - 1], n, 9)) << n;
    maps.clear();
    for (size_t n = 1; n <= 70; ++n) EXPECT_TRUE(holds(make(n, 5), n, 5)) << n;
}

// Blocks are kept at their own size, however little two sizes differ (a
// map's own block is 72 bytes, its entries 80 each): an array taken again
// has room for what it was asked, whatever was dropped before it.
TEST(Value, KeptArraysOfNeighbouringSizesHaveRoomForWhatTheyWereAskedFor) {
    using value_detail::drop_array;
    using value_detail::take_array;
    for (size_t size : {8, 24, 40, 72, 1000, 4088}) {
        std::vector<void*> taken;
        for (int i = 0; i < 8; ++i) taken.push_back(take_array(size));
        for (void* array : taken) drop_array(array, size);
        for (size_t asked : {size, size + 8}) {
            void* array = take_array(asked);
            EXPECT_GE(malloc_usable_size(array), asked) << size << " then " << asked;
            std::memset(array, 0xAB, asked);
            drop_array(array, asked);
        }
    }
    // Maps made on the blocks of maps dropped before hold their own entries.
    std::vector<Value> maps;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) maps.push_back(make_dict({{"k", Value(round * 100 + i)}}));
        for (int i = 0; i < 50; ++i) EXPECT_EQ(maps[static_cast<size_t>(i)].as_dict().get_or(Value("k")), Value(round * 100 + i));
        maps.clear();
    }
}

TEST(Printed, EnumForms) {
    static const EnumInfo lang{"LanguageEnum", {"OLVEX", "DUCKDB"}};
    Value m(EnumMember{&lang, 1});
    EXPECT_EQ(py_repr(m), "<LanguageEnum.DUCKDB: 'DUCKDB'>");
    EXPECT_EQ(py_str(m), "LanguageEnum.DUCKDB");
    EXPECT_EQ(m.as_str(), "DUCKDB");
}

TEST(Exceptions, UserExceptionAddsContextToSharedExtensions) {
    Value ext = make_dict({{"feature_name", Value(7)}});
    UserException e("CODE", "msg", Value(), ext);
    EXPECT_EQ(ext.as_dict().get_or(Value("context")), Value("This error occurred while defining feature '7'"));
    ApplicationException a("CODE", "msg", Value(), make_dict({{"feature_name", Value("f")}}));
    EXPECT_FALSE(a.extensions().as_dict().contains(Value("context")));
    EXPECT_THROW(UserException("C", "m", Value("no list")), TypeError);
}

TEST(Exceptions, InvalidArgumentCount) {
    UserException e = invalid_argument_count("ADD", 2, 1, Value(), std::string("VL.f"));
    EXPECT_EQ(e.code(), "INVALID-ARGUMENT-COUNT");
    EXPECT_EQ(e.message(), "Function ADD() expects 2 arguments but 1 was provided");
    EXPECT_EQ(e.extensions().as_dict().get_or(Value("context")),
              Value("This error occurred while defining feature 'VL.f'"));
    EXPECT_TRUE(invalid_argument_count("F", 1, 0, Value(), std::string()).extensions().as_dict().empty());
}

}  // namespace
}  // namespace velmora
