// sql.string: validation, position, replacement and reversal, phonetic
// codes, splitting, search, substrings, translation and stemming.
// - Trino's SPLIT_PART and BigQuery's ORDINAL answer NULL or fail past the
//   last part, where the documentation gives '';
// - BigQuery has no POSITION and Trino no ENDS_WITH: both are written with
//   what the engine has;
// - LUHN_CHECK, SOUNDEX and WORD_STEM are Trino's only.
#include "translator/functions/catalogue/sql_string_shared.hpp"

namespace velmora::catalogue::strings {

// Registers the string entries from Luhn validation to word stemming in the module it is given, in
// source order. Each entry is a builder returning a chained Fn: call templates per dialect,
// argument positions, type signatures, documentation and worked examples. The templates fetch an
// argument by its position name through p(), so a name in positions and its uses in the templates
// have to change together, while documented parameter names may differ freely. Optional arguments
// come last and are written only when ne() finds them given. The helpers call, with, one_string
// and doc from the shared header build the text that entries have in common.
void declare_search_and_replacement(CatalogueModule& m) {
    // ------------------------------------------------------------ validation, position, replacement, reversal

    m.add("lhun_check_function", [] {
        // Trino's LUHN_CHECK reads digits only: the separators the
        // documentation allows are dropped first.
        return one_string("LUHN_CHECK", C::STRING__VALIDATION_STRING,
                          "LUHN_CHECK(REGEXP_REPLACE({{ jexpr(p('expr')) }}, '[ -]', ''))", "VARCHAR -> BOOLEAN")
            .duckdb(not_supported)
            .bigquery(not_supported)
            .datafusion(not_supported)
            .doc(doc("Returns TRUE if a string passes the Luhn algorithm (modulus 10 checksum).", 100,
                     {string_param("String of digits to validate")},
                     returns("BOOLEAN", "TRUE if the string passes the Luhn check, FALSE otherwise"),
                     {"Commonly used for validating credit card numbers",
                      "Non-digit characters (spaces, hyphens) are typically ignored", "Also known as mod 10 algorithm",
                      "Returns FALSE for invalid input"}))
            .examples({
                ex("LUHN_CHECK('4532015112830366')", "TRUE", boolean(true), "Valid Visa card number"),
                ex("LUHN_CHECK('6011514433546201')", "TRUE", boolean(true), "Valid Discover card"),
                ex("LUHN_CHECK('1234567890123456')", "FALSE", boolean(false), "Invalid card number"),
                ex("LUHN_CHECK('79927398713')", "TRUE", boolean(true), "Valid Luhn number"),
                ex("LUHN_CHECK('79927398710')", "FALSE", boolean(false), "Invalid Luhn number"),
                ex("LUHN_CHECK('4532-0151-1283-0366')", "TRUE", boolean(true), "Valid with separators"),
            })
            .restrictions({R::TRINO});
    });
    // The surface form puts the search text first, POSITION('World' IN 'Hello World'), but the
    // positions keep the string first, as STRPOS and the other search entries do. The operator
    // form and the default template turn the order round again. BigQuery's STRPOS takes the string
    // first, so call lists expr before search there; swapping them would look for 'Hello World'
    // inside 'World' and give 0 instead of 7. Both functions count from 1 and give 0 when nothing
    // is found, so no adjustment is needed.
    m.add("position_function", [] {
        return Fn("POSITION")
            .operator_form("format_position")
            .category(C::STRING__SEARCH_STRING)
            .sql("POSITION({{ jexpr(p('search')) }} IN {{ jexpr(p('expr')) }})")
            .bigquery(call("STRPOS", {"expr", "search"}))
            .positions({"expr", "search"})
            .signatures("VARCHAR, VARCHAR -> BIGINT")
            .doc(doc("Returns the position of the first occurrence of a substring within a string.", 200,
                     {param("substring", "VARCHAR", "Substring to search for"),
                      param("string", "VARCHAR", "String to search in")},
                     returns("BIGINT", "Position of first occurrence (1-indexed), or 0 if not found"),
                     {"Position is 1-indexed (first character is position 1)", "Returns 0 if substring is not found",
                      "Case-sensitive search", "See also: STRPOS"}))
            .examples({
                ex("POSITION('World' IN 'Hello World')", "7", big("7"), "Found at position 7"),
                ex("POSITION('o' IN 'Hello World')", "5", big("5"), "First occurrence only"),
                ex("POSITION('xyz' IN 'Hello World')", "0", big("0"), "Not found returns 0"),
                ex("POSITION('ABC' IN 'ABCABC')", "1", big("1"), "Found at beginning"),
            });
    });
    // The replacement is optional, and the engines differ on whether the call may leave it out.
    // Two templates cover this: the default one stops after the search text, and three_arguments
    // fills the gap with an empty literal.
    m.add("replace_function", [] {
        // Without a replacement the search text is removed: BigQuery's
        // REPLACE needs the empty text written.
        const std::string three_arguments =
            "REPLACE({{ jexpr(p('expr')) }}, {{ jexpr(p('search')) }}, "
            "{% if ne(p('replace')) %}{{ jexpr(p('replace')) }}{% else %}''{% endif %})";
        // Trino has no override here, so it gets the default text with the optional third
        // argument. REPLACE('foo-bar-baz', '-') stays a call of two arguments there, while the
        // other three engines receive REPLACE('foo-bar-baz', '-', ''); both give 'foobarbaz'. The
        // bracketed [VARCHAR | EMPTY] in the signature is what lets the third position stay
        // unfilled, so it belongs with the ne() tests in both templates.
        return Fn("REPLACE")
            .category(C::STRING__TRANSFORMATION_STRING)
            .sql("REPLACE({{ jexpr(p('expr')) }}, {{ jexpr(p('search')) }}"
                 "{% if ne(p('replace')) %}, {{ jexpr(p('replace')) }}{% endif %})")
            .duckdb(three_arguments)
            .bigquery(three_arguments)
            .datafusion(three_arguments)
            .positions({"expr", "search", "replace"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR, [VARCHAR | EMPTY] -> VARCHAR")
            .doc(doc("Returns the string with all occurrences of a substring replaced with another substring.", 200,
                     {string_param("String to search in"), param("search", "VARCHAR", "Substring to find"),
                      optional_param("replacement", "VARCHAR",
                                     "String to replace with (optional, defaults to empty string)")},
                     returns("VARCHAR", "String with all occurrences replaced"),
                     {"Replaces ALL occurrences, not just the first", "Case-sensitive search",
                      "If replacement is omitted, removes the search string",
                      "If search string is not found, returns original string unchanged"}))
            .examples({
                ex("REPLACE('Hello World', 'o', 'X')", "'HellX WXrld'", text("HellX WXrld"),
                        "Replace all 'o' with 'X'"),
                ex("REPLACE('foo bar foo', 'foo', 'baz')", "'baz bar baz'", text("baz bar baz"),
                        "Replace all occurrences"),
                ex("REPLACE('foo-bar-baz', '-', '_')", "'foo_bar_baz'", text("foo_bar_baz"),
                        "Replace dashes with underscores"),
                ex("REPLACE('foo-bar-baz', '-')", "'foobarbaz'", text("foobarbaz"),
                        "Remove dashes (omit replacement)"),
                ex("REPLACE('ABCABC', 'ABC', 'X')", "'XX'", text("XX"), "Multiple replacements"),
                ex("REPLACE('Hello', 'xyz', 'abc')", "'Hello'", text("Hello"), "No match, no change"),
            });
    });
    // The call is spelled the same in all dialects, so the entry needs no override and one_string
    // supplies everything but the documentation and examples.
    m.add("reverse_function", [] {
        // No signature is passed, so the helper's default, VARCHAR -> VARCHAR, applies; LUHN_CHECK
        // has to pass its own because it returns a BOOLEAN. The template must name its argument
        // expr, the one position that one_string declares.
        return one_string("REVERSE", C::STRING__TRANSFORMATION_STRING, "REVERSE({{ jexpr(p('expr')) }})")
            .doc(doc("Returns the string with all characters in reverse order.", 100,
                     {string_param("String to reverse")},
                     returns("VARCHAR", "String with characters in reverse order"),
                     {"Reverses character order, not byte order", "Handles Unicode characters correctly",
                      "Palindromes remain unchanged"}))
            .examples({
                ex("REVERSE('Hello World')", "'dlroW olleH'", text("dlroW olleH"), "Reverse entire string"),
                ex("REVERSE('ABCDEF')", "'FEDCBA'", text("FEDCBA"), "Alphabetic reversal"),
                ex("REVERSE('12345')", "'54321'", text("54321"), "Numeric string reversal"),
                ex("REVERSE('racecar')", "'racecar'", text("racecar"), "Palindrome stays same"),
                ex("REVERSE('A')", "'A'", text("A"), "Single character"),
            });
    });

    // ------------------------------------------------------------ phonetic codes, splitting, search, substrings

    m.add("soundex_function", [] {
        // There is no default sql text: Trino's template is the only one that writes the call, and
        // the other three dialects are marked as having none. The Trino restriction at the end
        // says the same for the entry as a whole, so support for another engine means changing
        // both. The expected codes follow the Soundex rules: in 'Smith' the S is kept, m gives 5,
        // t gives 3, the vowel and h give nothing, and a zero pads the result to S530.
        return Fn("SOUNDEX")
            .category(C::STRING__PHONETIC)
            .duckdb(no_template)
            .trino("SOUNDEX({{ jexpr(p('expr')) }})")
            .bigquery(no_template)
            .datafusion(no_template)
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("VARCHAR -> VARCHAR")
            .doc(doc("Returns a four-character Soundex code representing the phonetic sound of a string.", 100,
                     {string_param("String to convert to Soundex code")},
                     returns("VARCHAR", "Four-character Soundex code representing the phonetic sound"),
                     {"Used for fuzzy string matching based on pronunciation",
                      "Words that sound similar have the same Soundex code",
                      "Result is always a letter followed by three digits",
                      "Useful for matching names despite spelling variations"}))
            .examples({
                ex("SOUNDEX('Smith')", "'S530'", text("S530"), "Common surname"),
                ex("SOUNDEX('Smythe')", "'S530'", text("S530"), "Similar sound to Smith"),
                ex("SOUNDEX('Johnson')", "'J525'", text("J525"), "Another surname"),
                ex("SOUNDEX('Jonson')", "'J525'", text("J525"), "Similar to Johnson"),
                ex("SOUNDEX('Williams')", "'W452'", text("W452"), "Different pattern"),
                ex("SOUNDEX('Robert')", "'R163'", text("R163"), "First name example"),
            })
            .restrictions({R::TRINO});
    });
    // The documented limit is a number of splits, and the text left after the last split stays
    // whole in one further part. With a limit of 2, 'a-b-c-d' is cut twice and gives three parts:
    // a, b and c-d. Only Trino's template adds the one that turns splits into parts, writing
    // SPLIT('a-b-c-d', '-', 2 + 1); without it the result would be a and b-c-d.
    m.add("split_function", [] {
        // The DuckDB and DataFusion templates write only the string and the delimiter, which is
        // why the example with a limit is restricted to Trino. In DataFusion's CASE an empty
        // string takes the first branch and gives an array of one empty text, as the other engines
        // do. A NULL string is not equal to '', so it falls through to string_to_array instead of
        // becoming an array that holds an empty text.
        return Fn("SPLIT")
            .category(C::STRING__EXTRACTION_STRING)
            .sql("SPLIT({{ jexpr(p('expr')) }}, {{ jexpr(p('delimiter')) }}"
                 "{% if ne(p('limit')) %}, {{ jexpr(p('limit')) }}{% endif %})")
            .duckdb(call("STRING_SPLIT", {"expr", "delimiter"}))
            // string_to_array splits the empty text into no part at all.
            .datafusion("{% set x = jexpr(p('expr')) %}CASE WHEN {{ x }} = '' THEN make_array('') "
                        "ELSE string_to_array({{ x }}, {{ jexpr(p('delimiter')) }}) END")
            // The limit counts splits; Trino's counts parts.
            .trino("SPLIT({{ jexpr(p('expr')) }}, {{ jexpr(p('delimiter')) }}"
                   "{% if ne(p('limit')) %}, {{ jexpr(p('limit')) }} + 1{% endif %})")
            .positions({"expr", "delimiter", "limit"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR, [BIGINT | EMPTY] -> ARRAYVARCHAR")
            .doc(doc("Returns an array of substrings from a string split by a delimiter.", 200,
                     {string_param("String to split"), param("delimiter", "VARCHAR", "Delimiter to split on"),
                      optional_param("limit", "BIGINT", "Maximum number of splits (optional)")},
                     returns("ARRAYVARCHAR", "Array of substrings"),
                     {"If delimiter is not found, returns array with original string",
                      "Empty strings between delimiters are included",
                      "If limit is specified, splits into at most limit parts",
                      "With limit, remainder stays together in last element"}))
            .examples({
                ex("SPLIT('apple,banana,cherry', ',')", "ARRAY['apple', 'banana', 'cherry']",
                        typed("[apple, banana, cherry]", T::ARRAYVARCHAR), "Basic split"),
                ex("SPLIT('one-two-three', '-')", "ARRAY['one', 'two', 'three']",
                        typed("[one, two, three]", T::ARRAYVARCHAR), "Dash delimiter"),
                ex("SPLIT('hello world', ' ')", "ARRAY['hello', 'world']", typed("[hello, world]", T::ARRAYVARCHAR),
                        "Space delimiter"),
                ex("SPLIT('no delimiter', ',')", "ARRAY['no delimiter']", typed("[no delimiter]", T::ARRAYVARCHAR),
                        "No delimiter found"),
                ex("SPLIT('a-b-c-d', '-', 2)", "ARRAY['a', 'b', 'c-d']", typed("[a, b, c-d]", T::ARRAYVARCHAR),
                        "With limit", {R::TRINO}),
            });
    });
    // An index past the last part has to give '', but a NULL argument has to stay NULL. Inside the
    // engine's call both cases come out as NULL, so a bare COALESCE would turn NULL input into ''
    // as well. The BigQuery and Trino templates therefore test the arguments first and apply
    // COALESCE only once all three are known to be present.
    m.add("split_part_function", [] {
        // This is the opening half of a template, not a whole one: it sets x, d and i and leaves
        // the CASE open after THEN. Whatever is appended must use those three names and close with
        // END. There is no ELSE on purpose of the result: when an argument is NULL the CASE
        // matches nothing and yields NULL.
        constexpr const char* given = "{% set x = jexpr(p('expr')) %}{% set d = jexpr(p('delimiter')) %}"
                                      "{% set i = jexpr(p('index')) %}"
                                      "CASE WHEN {{ x }} IS NOT NULL AND {{ d }} IS NOT NULL AND {{ i }} IS NOT NULL "
                                      "THEN ";
        // BigQuery cuts the string into an array and picks one element. SAFE_ORDINAL counts from
        // 1, like the documented index, and gives NULL past the end where ORDINAL would raise an
        // error. For 'single' split on '-', index 1 gives 'single'; index 2 finds no element, so
        // COALESCE turns the NULL into ''. Trino's own SPLIT_PART also gives NULL past the last
        // part and gets the same treatment. DuckDB and DataFusion take the plain call.
        return Fn("SPLIT_PART")
            .category(C::STRING__EXTRACTION_STRING)
            .sql(call("SPLIT_PART", {"expr", "delimiter", "index"}))
            .bigquery(with({given, "COALESCE(SPLIT({{ x }}, {{ d }})[SAFE_ORDINAL({{ i }})], '') END"}))
            .trino(with({given, "COALESCE(SPLIT_PART({{ x }}, {{ d }}, {{ i }}), '') END"}))
            .positions({"expr", "delimiter", "index"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR, BIGINT -> VARCHAR")
            .doc(doc("Returns a specific part of a string after splitting by a delimiter.", 300,
                     {string_param("String to split"), param("delimiter", "VARCHAR", "Delimiter to split on"),
                      param("index", "BIGINT", "1-indexed position of the part to return")},
                     returns("VARCHAR", "The specified part after splitting, or empty string if index out of range"),
                     {"Index is 1-based (first part is 1, not 0)", "Returns empty string if index is out of bounds",
                      "More efficient than SPLIT when only one part is needed"}))
            .examples({
                ex("SPLIT_PART('2024-01-15', '-', 1)", "'2024'", text("2024"), "Get year from date"),
                ex("SPLIT_PART('2024-01-15', '-', 2)", "'01'", text("01"), "Get month from date"),
                ex("SPLIT_PART('2024-01-15', '-', 3)", "'15'", text("15"), "Get day from date"),
                ex("SPLIT_PART('apple-banana-cherry', '-', 2)", "'banana'", text("banana"), "Get middle element"),
                ex("SPLIT_PART('single', '-', 1)", "'single'", text("single"), "No delimiter found"),
            });
    });
    // This is the search with an optional third argument that picks the N-th occurrence; POSITION
    // is the form without it. Later occurrences are still reported as positions in the whole
    // string: in 'ABCABCABC' the third 'ABC' starts after six characters, so the answer is 7, not
    // 3.
    m.add("strpos_function", [] {
        // This text never reads the instance position. It serves the engines whose STRPOS takes
        // just the string and the search text.
        const std::string two_arguments = call("STRPOS", {"expr", "search"});
        // The default text appends the instance only when it is given, so STRPOS(x, y) does not
        // end in a stray comma. The examples that pass an instance are restricted to Trino, even
        // the one asking for occurrence 1, whose result equals that of the short form. An example
        // without an instance needs no such restriction.
        return Fn("STRPOS")
            .category(C::STRING__SEARCH_STRING)
            .sql("STRPOS({{ jexpr(p('expr')) }}, {{ jexpr(p('search')) }}"
                 "{% if ne(p('instance')) %}, {{ jexpr(p('instance')) }}{% endif %})")
            .duckdb(two_arguments)
            .datafusion(two_arguments)
            .positions({"expr", "search", "instance"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR, [BIGINT | EMPTY] -> BIGINT")
            .doc(doc("Returns the position of a substring within a string, optionally finding the N-th occurrence.",
                     300,
                     {string_param("String to search in"), param("substring", "VARCHAR", "Substring to find"),
                      optional_param("occurrence", "BIGINT",
                                     "Which occurrence to find (1 for first, 2 for second, etc.) - optional")},
                     returns("BIGINT", "Position of the substring (1-indexed), or 0 if not found"),
                     {"Position is 1-indexed", "Returns 0 if substring not found",
                      "If occurrence specified, finds N-th occurrence", "Case-sensitive search", "See also: POSITION"}))
            .examples({
                ex("STRPOS('Hello World', 'World')", "7", big("7"), "Basic search"),
                ex("STRPOS('Hello Hello World', 'Hello')", "1", big("1"), "First occurrence"),
                ex("STRPOS('Hello Hello World', 'Hello', 1)", "1", big("1"), "Explicit first occurrence",
                        {R::TRINO}),
                ex("STRPOS('Hello Hello World', 'Hello', 2)", "7", big("7"), "Second occurrence", {R::TRINO}),
                ex("STRPOS('ABCABCABC', 'ABC', 3)", "7", big("7"), "Third occurrence", {R::TRINO}),
                ex("STRPOS('test', 'xyz')", "0", big("0"), "Not found"),
            });
    });
    // All four engines have this function under the same name and with the same argument order, so
    // one template is enough. Its counterpart ENDS_WITH needs a separate text for Trino.
    m.add("starts_with_function", [] {
        // The prefix sits in the position called search, the name shared by the search entries,
        // although the documentation calls it prefix. call expands to STARTS_WITH({{
        // jexpr(p('expr')) }}, {{ jexpr(p('search')) }}). A prefix longer than the string, such as
        // 'testing' against 'test', gives FALSE and not an error.
        return Fn("STARTS_WITH")
            .category(C::STRING__SEARCH_STRING)
            .sql(call("STARTS_WITH", {"expr", "search"}))
            .positions({"expr", "search"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR -> BOOLEAN")
            .doc(doc("Returns TRUE if a string starts with a specified prefix.", 100,
                     {string_param("String to check"), param("prefix", "VARCHAR", "Prefix to look for")},
                     returns("BOOLEAN", "TRUE if string starts with prefix, FALSE otherwise"),
                     {"Case-sensitive comparison", "Returns FALSE if prefix is longer than string",
                      "Returns TRUE if string and prefix are identical"}))
            .examples({
                ex("STARTS_WITH('Hello World', 'Hello')", "TRUE", boolean(true), "Starts with prefix"),
                ex("STARTS_WITH('Hello World', 'hello')", "FALSE", boolean(false), "Case-sensitive"),
                ex("STARTS_WITH('Hello World', 'World')", "FALSE", boolean(false), "Middle of string"),
                ex("STARTS_WITH('test', 'test')", "TRUE", boolean(true), "Exact match"),
                ex("STARTS_WITH('test', 'testing')", "FALSE", boolean(false), "Prefix longer than string"),
                ex("STARTS_WITH('€100', '€')", "TRUE", boolean(true), "Unicode prefix"),
            });
    });
    // Trino's text compares the tail of the string with the suffix. For 'Hello World' and 'World'
    // the lengths are 11 and 5, so the tail starts at 11 - 5 + 1 = 7 and reads 'World'. The + 1 is
    // needed because SUBSTR counts from 1; without it the tail would be ' World', which does not
    // match. LENGTH counts characters, not bytes, so the euro sign in '100€' counts as one and the
    // tail starts at 4.
    m.add("ends_with_function", [] {
        // The length test in Trino's text keeps the start at 1 or above. Trino reads a negative
        // start as counting from the end: for 'ting' and 'testing' the start would be 4 - 7 + 1 =
        // -2, but the test 7 <= 4 already makes the answer FALSE. Strings of equal length start at
        // 1 and are compared whole. The outer parentheses keep the AND together when the
        // expression lands inside a larger condition, for example under NOT.
        return Fn("ENDS_WITH")
            .category(C::STRING__SEARCH_STRING)
            .sql(call("ENDS_WITH", {"expr", "search"}))
            // Trino has no ENDS_WITH: the string's last characters, as many
            // as the suffix has.
            .trino("{% set x = jexpr(p('expr')) %}{% set s = jexpr(p('search')) %}"
                   "(LENGTH({{ s }}) <= LENGTH({{ x }}) AND SUBSTR({{ x }}, LENGTH({{ x }}) - LENGTH({{ s }}) + 1) = "
                   "{{ s }})")
            .positions({"expr", "search"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR -> BOOLEAN")
            .doc(doc("Returns TRUE if a string ends with a specified suffix.", 150,
                     {string_param("String to check"), param("suffix", "VARCHAR", "Suffix to look for")},
                     returns("BOOLEAN", "TRUE if string ends with suffix, FALSE otherwise"),
                     {"Case-sensitive comparison", "Returns FALSE if suffix is longer than string",
                      "Returns TRUE if string and suffix are identical"}))
            .examples({
                ex("ENDS_WITH('Hello World', 'World')", "TRUE", boolean(true), "Ends with suffix"),
                ex("ENDS_WITH('Hello World', 'world')", "FALSE", boolean(false), "Case-sensitive"),
                ex("ENDS_WITH('test', 'test')", "TRUE", boolean(true), "Exact match"),
                ex("ENDS_WITH('ting', 'testing')", "FALSE", boolean(false), "Suffix longer than string"),
                ex("ENDS_WITH('100€', '€')", "TRUE", boolean(true), "Unicode suffix"),
            });
    });
    // A negative start means a distance from the end, so -5 in 'Hello World' is the W. The default
    // text passes it on, since those engines count that way themselves. DataFusion's text converts
    // it to a position from the front: 11 + (-5) + 1 = 7, and SUBSTR(x, 7, 5) gives 'World'. The +
    // 1 makes -1 mean the last character, 11 - 1 + 1 = 11; without it every negative start would
    // land one character too early.
    m.add("substr_function", [] {
        // The length is left out of the call when it is not given, and SUBSTR then reads to the
        // end of the string. DataFusion's text makes the choice of start in SQL, with a CASE,
        // because the start may be a column whose sign is known only when the query runs.
        return Fn("SUBSTR")
            .category(C::STRING__EXTRACTION_STRING)
            .sql("SUBSTR({{ jexpr(p('expr')) }}, {{ jexpr(p('start')) }}"
                 "{% if ne(p('length')) %}, {{ jexpr(p('length')) }}{% endif %})")
            // A negative start counts from the end, which DataFusion's SUBSTR
            // does not do.
            .datafusion("SUBSTR({{ jexpr(p('expr')) }}, CASE WHEN {{ jexpr(p('start')) }} < 0 THEN LENGTH("
                        "{{ jexpr(p('expr')) }}) + {{ jexpr(p('start')) }} + 1 ELSE {{ jexpr(p('start')) }} END"
                        "{% if ne(p('length')) %}, {{ jexpr(p('length')) }}{% endif %})")
            .positions({"expr", "start", "length"})
            .inference(I::STATIC)
            .signatures("VARCHAR, BIGINT, [BIGINT | EMPTY] -> VARCHAR")
            .doc(doc("Returns a substring from a string starting at a specified position.", 100,
                     {string_param("String to extract from"),
                      param("start", "BIGINT", "Starting position (1-indexed, or negative to count from end)"),
                      optional_param("length", "BIGINT",
                                     "Number of characters to extract (optional, defaults to end of string)")},
                     returns("VARCHAR", "Extracted substring"),
                     {"Start position is 1-indexed", "Negative start position counts from end of string",
                      "If length omitted, extracts to end of string",
                      "If length exceeds remaining string, returns what's available"}))
            .examples({
                ex("SUBSTR('Hello World', 1, 5)", "'Hello'", text("Hello"), "First 5 characters"),
                ex("SUBSTR('Hello World', 7, 5)", "'World'", text("World"), "Starting from position 7"),
                ex("SUBSTR('Hello World', 7)", "'World'", text("World"), "From position 7 to end"),
                ex("SUBSTR('Hello World', -5, 5)", "'World'", text("World"), "Negative start position"),
                ex("SUBSTR('Hello World', 1, 100)", "'Hello World'", text("Hello World"), "Length exceeds string"),
                ex("SUBSTR('ABCDEF', 3, 2)", "'CD'", text("CD"), "Middle substring"),
            });
    });
    // The mapping works character by character, unlike REPLACE, which looks for the search text as
    // a whole. In TRANSLATE('12345', '123', 'ABC') the characters 1, 2 and 3 become A, B and C,
    // while 4 and 5 are not listed and stay, giving 'ABC45'.
    m.add("translate_function", [] {
        // The from and to arguments are matched up by place, so their order in this list matters:
        // exchanged, the example above would look for A, B and C and leave '12345' unchanged.
        const std::string translate = call("TRANSLATE", {"expr", "from", "to"});
        // The same text is set for each dialect by name and there is no default sql text, so a
        // dialect added later gets none from this entry until it is named here too. The
        // documentation says from_chars and to_chars where the positions are from and to; the
        // templates know only the latter.
        return Fn("TRANSLATE")
            .category(C::STRING__TRANSFORMATION_STRING)
            .duckdb(translate)
            .trino(translate)
            .bigquery(translate)
            .datafusion(translate)
            .positions({"expr", "from", "to"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR, VARCHAR -> VARCHAR")
            .doc(doc("Returns a string with character-level replacements applied based on character-to-character "
                     "mappings.",
                     300,
                     {string_param("String to transform"), param("from_chars", "VARCHAR", "Characters to replace"),
                      param("to_chars", "VARCHAR", "Characters to replace with (parallel mapping to from_chars)")},
                     returns("VARCHAR", "String with character-level replacements applied"),
                     {"Character-by-character replacement (not substring)",
                      "Each character in from_chars maps to corresponding character in to_chars",
                      "If to_chars is shorter, extra from_chars are deleted",
                      "Order matters: first occurrence in from_chars takes precedence"}))
            .examples({
                ex("TRANSLATE('12345', '123', 'ABC')", "'ABC45'", text("ABC45"), "Replace digits with letters"),
                ex("TRANSLATE('Hello World', 'ol', 'OL')", "'HeLLO WOrLd'", text("HeLLO WOrLd"),
                        "Case change for specific chars"),
                ex("TRANSLATE('AABBCC', 'ABC', 'XYZ')", "'XXYYZZ'", text("XXYYZZ"), "Multiple replacements"),
                ex("TRANSLATE('123-45-6789', '-', '.')", "'123.45.6789'", text("123.45.6789"),
                        "Replace dashes with dots"),
                ex("TRANSLATE('test', 'abcd', 'ABCD')", "'test'", text("test"), "No matching characters"),
            });
    });
    // The documentation is put together by hand here instead of through the doc helper used by the
    // other entries. That helper demands a display order and sets it; this spec leaves the field
    // at its default.
    m.add("word_stem_function", [] {
        // The spec is filled field by field and then moved into FunctionDoc::create further down,
        // so any new field has to be set before that call.
        FunctionDocSpec spec;
        spec.description = "Returns the stem (root form) of a word using language-specific stemming rules.";
        // One documented call form covers both uses, with and without the language, because the
        // second parameter is marked optional.
        spec.signatures = {doc_signature(
            {param("word", "VARCHAR", "Word to stem"),
             optional_param("language", "VARCHAR", "Language code for stemming rules (optional, defaults to 'en')")},
            returns("VARCHAR", "Stemmed (root) form of the word"))};
        // The notes helper adds the bullets and the line breaks around the block, so these lines
        // are given without either.
        spec.notes = notes({"Uses Porter stemming algorithm",
                            "Reduces words to their root form (e.g., 'running' → 'run')",
                            "Language-specific rules applied",
                            "Not all word forms stem perfectly (e.g., 'runner' may not stem)"});
        // Trino takes the word alone or with a language code, and stems as English when the code
        // is left out, so WORD_STEM('running') and WORD_STEM('running', 'en') both give 'run'. The
        // template writes the second argument only when it is given. The other three dialects are
        // marked unsupported, in step with the Trino restriction at the end.
        return Fn("WORD_STEM")
            .category(C::STRING__PHONETIC)
            .sql("WORD_STEM({{ jexpr(p('expr')) }}{% if ne(p('lang')) %}, {{ jexpr(p('lang')) }}{% endif %})")
            .duckdb(not_supported)
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"expr", "lang"})
            .inference(I::STATIC)
            .signatures("VARCHAR, [VARCHAR | EMPTY] -> VARCHAR")
            .doc(FunctionDoc::create(std::move(spec)))
            .examples({
                ex("WORD_STEM('running')", "'run'", text("run"), "Stem running to run"),
                ex("WORD_STEM('runs')", "'run'", text("run"), "Stem runs to run"),
                ex("WORD_STEM('runner')", "'runner'", text("runner"), "May not stem all forms"),
                ex("WORD_STEM('happiness')", "'happi'", text("happi"), "Stem happiness"),
                ex("WORD_STEM('cats')", "'cat'", text("cat"), "Plural to singular"),
                ex("WORD_STEM('running', 'en')", "'run'", text("run"), "English stemming"),
            })
            .restrictions({R::TRINO});
    });
}

}  // namespace velmora::catalogue::strings
