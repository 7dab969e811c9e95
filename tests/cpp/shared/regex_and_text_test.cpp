/*
 * Checks Regex on points where engines differ, such as a final newline, Unicode word characters
 * and empty matches, and then case mapping and SHA-256 digests. One long subject tests the
 * matcher's limits, and a pattern that does not compile must raise ValueError.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/errors.hpp"
#include "shared/regex.hpp"
#include "shared/text.hpp"

namespace velmora {
namespace {

TEST(Regex, DollarMatchesBeforeOneFinalNewline) {
    Regex name("^[a-z]+$");
    EXPECT_TRUE(name.match("abc\n"));
    EXPECT_FALSE(name.match("abc\n\n"));
    EXPECT_FALSE(name.match("ab c"));
}

TEST(Regex, WordClassIsUnicode) {
    Regex word("^\\w+$");
    EXPECT_TRUE(word.match("été_1"));
    EXPECT_FALSE(word.match("a-b"));
}

TEST(Regex, GroupsSearchAndReplace) {
    Regex dur("^(\\d+(?:\\.\\d+)?)(ms|s|m)$");
    auto m = dur.match("1.5ms");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->group(1), "1.5");
    EXPECT_EQ(m->group(2), "ms");
    // x* matches empty at each of the four positions around a, b and c, so four dashes go in.
    EXPECT_EQ(Regex("x*").replace_all("abc", "-"), "-a-b-c-");
    // The lazy part stops at the first newline; the match consumes it and the replacement puts it
    // back.
    EXPECT_EQ(Regex("--.*?(\\n|$)").replace_all("a -- c\nb", "\n"), "a \nb");
    auto found = Regex("select", Regex::IGNORECASE).search("x SELECT y");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start(), 2u);
    EXPECT_THROW(Regex("(unclosed"), ValueError);
}

// A repeated group over a long subject outgrows the compiled matcher's stack;
// the match is still found.
TEST(Regex, LongRepeatedGroupStillMatches) {
    std::string literal = "'";
    for (int i = 0; i < 5000; ++i) literal += "it''s ";
    literal += "'";
    // Each doubled quote is one round of the group, 5000 in all. The match starts at 4, after "x =
    // ".
    auto m = Regex("'([^']*(?:''[^']*)*)'").search("x = " + literal);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->start(), 4u);
    EXPECT_EQ(m->end(), 4 + literal.size());
}

TEST(Text, CaseMappingAndDigest) {
    // ß becomes two letters, so the text can gain characters.
    EXPECT_EQ(to_upper("straße"), "STRASSE");
    EXPECT_EQ(to_lower("ÉCOLE"), "école");
    EXPECT_EQ(to_upper("abc_1"), "ABC_1");
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Lengths on either side of where the padding needs a second block.
    const std::vector<std::pair<size_t, std::string>> digests = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {1000, "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    // Padding adds one byte and an eight-byte length: 55 + 9 fills a 64-byte block exactly, while
    // 56 + 9 spills into a second.
    for (const auto& [length, hex] : digests) EXPECT_EQ(sha256_hex(std::string(length, 'a')), hex) << length;
}

}  // namespace
}  // namespace velmora
