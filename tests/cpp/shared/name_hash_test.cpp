/*
 * Checks how numbers and bytes are written in a given alphabet, and how alphanum_hash builds on
 * that: the text's SHA-256 digest is encoded whole, then repeated or cut to the asked length. The
 * digest of "abc" ties the chain to literal values, and the short forms are then compared with the
 * whole encoding over many texts. Tuples go through their JSON text, and other non-string inputs
 * are refused.
 */
#include <gtest/gtest.h>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/name_hash.hpp"
#include "shared/text.hpp"

namespace velmora {
namespace {

TEST(CustomBaseEncode, WritesMostSignificantSymbolFirst) {
    // The alphabet has 32 symbols, from 1 for zero to Z for 31, so 32 is written 21 and 1024 = 32
    // * 32 is 211. UINT64_MAX takes 13 symbols of 5 bits; the first holds just the top 4 bits, and
    // G stands for 15.
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "1"}, {31, "Z"}, {32, "21"}, {1024, "211"}, {UINT64_MAX, "GZZZZZZZZZZZZ"},
    };
    for (const auto& [num, text] : cases) EXPECT_EQ(custom_base_encode(num, kCaseInsensitiveAlphabet), text) << num;
    EXPECT_EQ(custom_base_encode(5, "01"), "101");
    // Leading zero bytes do not add symbols; multi-byte symbols count as one.
    EXPECT_EQ(custom_base_encode(std::string("\0\0\x01\x00", 4), "01"), "100000000");
    // 7 is 2 * 3 + 1, so the digits are 2 and 1.
    EXPECT_EQ(custom_base_encode(7, "αβγ"), "γβ");
    // A power-of-two alphabet gives the digits of the same number.
    EXPECT_EQ(custom_base_encode(std::string("\0\xff\x10\x0a", 4), "0123456789abcdef"), "ff100a");
    // Zero bytes alone still give one zero symbol, not an empty string.
    EXPECT_EQ(custom_base_encode(std::string(3, '\0'), "0123456789abcdef"), "0");
    // 18 one-bits make nine base-4 digits of 3.
    EXPECT_EQ(custom_base_encode(0x3FFFF, "0123"), "333333333");
    // One symbol cannot form a base.
    EXPECT_THROW(custom_base_encode(1, "a"), ValueError);
}

TEST(AlphanumHash, KnownDigestOfAbc) {
    // 256 bits at 5 bits a symbol take 52 symbols, the first holding a single bit. The digest
    // begins with 0xba, whose top bit is 1, written as 2.
    const std::string full = "2FMS3UZSY1FGXA1N3H7YCQR359XH1EHU86HRGBFC958ZD8T116EE";
    EXPECT_EQ(custom_base_encode(
                  std::string("\xba\x78\x16\xbf\x8f\x01\xcf\xea\x41\x41\x40\xde\x5d\xae\x22\x23\xb0\x03\x61\xa3"
                              "\x96\x17\x7a\x9c\xb4\x10\xff\x61\xf2\x00\x15\xad",
                              32),
                  kCaseInsensitiveAlphabet),
              full);
    // Past 52 symbols the encoding starts again: 110 is 52 + 52 + 6.
    const std::vector<std::tuple<int64_t, bool, std::string>> cases = {
        {8, false, "2FMS3UZS"},
        {0, false, ""},
        {52, false, full},
        {60, false, full + "2FMS3UZS"},
        {110, false, full + full + "2FMS3U"},
        {8, true, "ux8rGnIS"},
        {44, true, "ux8rGnISeVZsCTdCeFbJzF2rhgLhdcSGzGfx7IA7k2Mq"},
    };
    for (const auto& [length, cs, expected] : cases) EXPECT_EQ(alphanum_hash(Value("abc"), length, cs), expected);
    EXPECT_NE(alphanum_hash(Value("ABC")), alphanum_hash(Value("abc")));
}

// Short hashes are read from the top of the digest: over digests whose top
// bits or first symbols are zero too, they must match the whole encoding
// repeated and cut.
TEST(AlphanumHash, ShortHashesMatchTheWholeEncoding) {
    // The first of the 52 symbols holds one bit, so about half of the digests encode to fewer
    // symbols. Of 3000 texts, more than 1000 must do so.
    int leading_zero_symbols = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = "rule-" + std::to_string(i) + "-7";
        const std::string full = custom_base_encode(sha256_bytes(text), kCaseInsensitiveAlphabet);
        leading_zero_symbols += full.size() < 52 ? 1 : 0;
        for (int64_t length : {1, 8, 11, 12, 13, 14, 60}) {
            std::string expected;
            while (expected.size() < static_cast<size_t>(length)) expected += full;
            expected.resize(static_cast<size_t>(length));
            ASSERT_EQ(alphanum_hash_of_text(text, length), expected) << text << " " << length;
            // Longer lengths are checked through alphanum_hash_of_text alone; short_alphanum_hash
            // is called up to its limit.
            if (static_cast<size_t>(length) > kShortHashMax) continue;
            std::string written(static_cast<size_t>(length), '\0');
            short_alphanum_hash(text, written.size(), written.data());
            ASSERT_EQ(written, expected) << text << " " << length;
        }
    }
    EXPECT_GT(leading_zero_symbols, 1000);  // the fixture reaches the skipped symbols
}

TEST(AlphanumHash, TupleIsHashedThroughItsSortedPrettyJson) {
    Value t = Value::tuple({Value("a"), Value(1)});
    // The literal fixes the JSON text itself: four-space indent, one item a line, no final
    // newline.
    EXPECT_EQ(alphanum_hash(t, 20), alphanum_hash(Value("[\n    \"a\",\n    1\n]"), 20));
    Value nested = Value::tuple({make_dict({{"b", Value(1)}, {"a", Value::list()}})});
    EXPECT_EQ(alphanum_hash(nested), alphanum_hash(Value(sorted_pretty_json(nested))));
}

TEST(AlphanumHash, Refusals) {
    try {
        alphanum_hash(Value());
        FAIL();
    } catch (const ApplicationException& e) {
        EXPECT_EQ(e.code(), "ALPHANUMHASH-ON-NONE");
        EXPECT_EQ(e.message(), "Input string cannot be None using alphanum_hash()");
    }
    EXPECT_THROW(alphanum_hash(Value(5)), TypeError);
    // A list is refused although a tuple of the same item would be hashed.
    EXPECT_THROW(alphanum_hash(Value::list({Value("a")})), TypeError);
    EXPECT_THROW(alphanum_hash(Value("abc"), -1), ValueError);
}

}  // namespace
}  // namespace velmora
