/*
 * Runs the string helpers over tables of literal inputs and results, covering name checks, LIKE
 * patterns, replacements, namespace splitting, changes outside quotes and durations. Many rows sit
 * on edges such as empty text, a final newline or non-ASCII characters, and the loops print the
 * input of a failing row.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "shared/errors.hpp"
#include "shared/string_utils.hpp"

namespace velmora {
namespace {

TEST(StringUtils, IsValidName) {
    // A name starts with an ASCII letter or digit; later characters may also be among . / : @ #
    // and _. One final newline is accepted after a valid name, but not two, nor one alone. The
    // characters [, ` and { are the ASCII neighbours of Z, a and z.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a", true},       {"7", true},        {"VL.ns/f:x@y#z_1", true}, {"abc\n", true},
        {"", false},       {"_a", false},      {".a", false},             {"/a", false},
        {"a-b", false},    {"a b", false},     {"a\\b", false},           {"é", false},
        {"aé", false},     {"abc\n\n", false},
        {"\n", false},     {"a\nb", false},    {"a\r", false},            {"Z9#", true},
        {"a\x7f", false},  {"[a", false},      {"a`", false},             {"a{", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(is_valid_name(name), valid) << name;
}

TEST(StringUtils, IsLike) {
    // % stands for any run of characters, even an empty one, but not across a newline. The rest
    // acts as a regular expression, so . matches b, while _ matches only itself. The whole content
    // must match, apart from one final newline.
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"ab%", "ab", true},   {"ab%", "abc", true},  {"a%c", "ac", true},    {"a%c", "abbc", true},
        {"a.c", "abc", true},  {"abc", "abc\n", true}, {"a%c", "a\nc", false}, {"ab", "AB", false},
        {"a_c", "abc", false}, {"%b", "abc", false},
    };
    for (const auto& [pattern, content, like] : cases) EXPECT_EQ(is_like(pattern, content), like) << pattern << " " << content;
    // Since the pattern is not escaped, an open parenthesis is an error even against identical
    // content.
    EXPECT_THROW(is_like("a(", "a("), ValueError);
}

TEST(StringUtils, Replacements) {
    EXPECT_EQ(replace_at_start("prefix_name", "prefix_", "p."), "p.name");
    EXPECT_EQ(replace_at_start("name_prefix_", "prefix_", ""), "name_prefix_");
    EXPECT_EQ(replace_at_start("abc", "", ">"), ">abc");
    // The entries are applied in turn to the running result: xa becomes ya, which the second entry
    // turns into y.
    EXPECT_EQ(replace_multiple("xa", {"x", "ya"}, "y"), "y");
    EXPECT_EQ(replace_multiple("ab", {""}, "-"), "-a-b-");
    // An empty search text matches between characters, not bytes, so é and ß stay whole.
    EXPECT_EQ(replace_multiple("éß", {""}, "-"), "-é-ß-");
    EXPECT_EQ(replace_multiple("aaa", {"aa"}, "b"), "ba");
    // Each prefix is removed at most once.
    EXPECT_EQ(replace_multiple_at_start("prefix_prefix_name", {"prefix_"}, ""), "prefix_name");
    EXPECT_EQ(replace_multiple_at_start("ab_cd_x", {"ab_", "cd_"}, ""), "x");
    // The list's order decides: ab_ is tried first and fails, then cd_ is removed, and ab_ is not
    // tried again.
    EXPECT_EQ(replace_multiple_at_start("cd_ab_x", {"ab_", "cd_"}, ""), "ab_x");
}

TEST(StringUtils, GetNamespaceSplitsAtTheLastDot) {
    using R = std::pair<std::optional<std::string>, std::string>;
    // No dot gives nullopt, while a leading dot gives an empty namespace.
    const std::vector<std::pair<std::string, R>> cases = {
        {"a.b.c", {"a.b", "c"}}, {"abc", {std::nullopt, "abc"}}, {".x", {"", "x"}}, {"x.", {"x", ""}}, {"", {std::nullopt, ""}},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(get_namespace(name), expected) << name;
}

TEST(StringUtils, TransformOutsideQuotes) {
    // The callback receives one whole character at a time. é is two bytes, which toupper cannot
    // map, so it has its own branch.
    auto upper = [](std::string_view ch) {
        return ch == "é" ? std::string("É") : std::string(1, static_cast<char>(std::toupper(ch[0])));
    };
    // Single quotes and backticks protect their content, double quotes do not. An unclosed quote
    // protects everything to the end.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"select 'abc' from t", "SELECT 'abc' FROM T"},
        {"a `it's` b", "A `it's` B"},
        {"'x`y' z", "'x`y' Z"},
        {"\"dq\" é", "\"DQ\" É"},
        {"'a''b' c", "'a''b' C"},
        {"'open x", "'open x"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(transform_outside_quotes(text, upper), expected) << text;

    // A Callable may return more text than it was given, but the result must be a str, as the next
    // case shows.
    auto doubled = std::make_shared<Callable>("doubled", [](const ValueList& args, const Dict&) {
        return Value(args.at(0).as_str() + args.at(0).as_str());
    });
    EXPECT_EQ(transform_outside_quotes("ab'c'", Value(doubled)), "aabb'c'");
    auto number = std::make_shared<Callable>("number", [](const ValueList&, const Dict&) { return Value(1); });
    EXPECT_THROW(transform_outside_quotes("a", Value(number)), TypeError);
    EXPECT_THROW(transform_outside_quotes("a", Value("upper")), TypeError);
}

TEST(StringUtils, ParseDuration) {
    // ms must not be read as m: 10ms is 0.01 and 10m is 600. A sign, a space, an uppercase unit or
    // a missing digit beside the dot gives nullopt, as does a digit outside ASCII.
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"1.5h", 5400.0}, {"10ms", 0.01},   {"10m", 600.0},     {"05s", 5.0},        {"2d", 172800.0},
        {"1s\n", 1.0},    {"5", std::nullopt}, {"5 m", std::nullopt}, {"-5m", std::nullopt}, {".5s", std::nullopt},
        {"5.m", std::nullopt}, {"1w", std::nullopt}, {"1S", std::nullopt}, {"", std::nullopt}, {"١s", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) EXPECT_EQ(parse_duration(text), seconds) << text;
}

}  // namespace
}  // namespace velmora
