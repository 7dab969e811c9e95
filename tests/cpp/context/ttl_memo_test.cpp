#include <gtest/gtest.h>

#include <stdexcept>

#include "shared/ttl_memo.hpp"

namespace velmora {
namespace {

// Each test uses keys of its own: the memo is one map for the process.
struct Counter {
    int calls = 0;
    Value operator()() { return Value(++calls); }
};

TEST(TtlMemo, EntryExactlyTtlOldIsRecomputedButNotSwept) {
    Counter f;
    auto call = [&](double now) { return call_memoised("exact_1", 300, std::ref(f), now); };
    EXPECT_EQ(call(1000.0), Value(1));
    EXPECT_EQ(call(1299.5), Value(1));
    // Age equal to the TTL: not served; the new result is stamped with this call.
    EXPECT_EQ(call(1300.0), Value(2));
    EXPECT_EQ(call(1599.0), Value(2));

    // An entry exactly as old as a sweeping TTL stays in the map.
    TtlMemo& memo = TtlMemo::process();
    memo.store("exact_old", Value("kept"), 0.0);
    memo.sweep(300.0, 300);
    EXPECT_EQ(memo.lookup("exact_old", 0.0, 1), Value("kept"));
    memo.sweep(300.5, 300);
    EXPECT_FALSE(memo.lookup("exact_old", 0.0, 1));
}

TEST(TtlMemo, SweepOfAShortTtlRemovesEntriesOfLongerOnes) {
    Counter long_lived, short_lived;
    EXPECT_EQ(call_memoised("sweep_long", 600, std::ref(long_lived), 0.0), Value(1));
    EXPECT_EQ(call_memoised("sweep_long", 600, std::ref(long_lived), 400.0), Value(1));
    // A miss of a 300-second function at 400 s sweeps the 600-second entry.
    call_memoised("sweep_short", 300, std::ref(short_lived), 400.0);
    EXPECT_EQ(call_memoised("sweep_long", 600, std::ref(long_lived), 401.0), Value(2));
}

TEST(TtlMemo, FailuresAreNotStoredAndResultsAreShared) {
    int calls = 0;
    auto failing = [&]() -> Value {
        ++calls;
        throw std::runtime_error("down");
    };
    EXPECT_THROW(call_memoised("fail_1", 300, failing, 0.0), std::runtime_error);
    EXPECT_THROW(call_memoised("fail_1", 300, failing, 1.0), std::runtime_error);
    EXPECT_EQ(calls, 2);

    Value list = call_memoised("shared_1", 300, [] { return Value::list(); }, 0.0);
    list.items().push_back(Value("changed"));
    EXPECT_EQ(call_memoised("shared_1", 300, [] { return Value(); }, 1.0), Value::list({Value("changed")}));
    // None is a result like any other.
    int none_calls = 0;
    auto none = [&] { ++none_calls; return Value(); };
    call_memoised("none_1", 300, none, 0.0);
    call_memoised("none_1", 300, none, 1.0);
    EXPECT_EQ(none_calls, 1);
}

TEST(TtlMemo, KeyIsNameAndSignedDecimalHash) {
    std::string key = memo_key("generate_dict_for_show_functions", "()[]");
    ASSERT_EQ(key.rfind("generate_dict_for_show_functions_", 0), 0u);
    std::string digits = key.substr(std::string("generate_dict_for_show_functions_").size());
    EXPECT_EQ(std::to_string(std::stoll(digits)), digits);
    EXPECT_EQ(key, memo_key("generate_dict_for_show_functions", "()[]"));
    EXPECT_NE(key, memo_key("generate_dict_for_show_functions", "(1,)[]"));
}

}  // namespace
}  // namespace velmora
