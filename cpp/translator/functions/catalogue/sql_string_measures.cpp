// sql.string: lengths and edit distances, case, padding and trimming.
// - DuckDB's LEVENSHTEIN and HAMMING compare bytes: text outside ASCII is
//   compared character by character through lists;
// - DuckDB upper-cases ß to ẞ where the others write SS;
// - the one-argument TRIM of DuckDB and DataFusion keeps tabs and line
//   breaks.
#include "translator/functions/catalogue/sql_string_shared.hpp"

namespace velmora::catalogue::strings {

namespace {

// Both strings ASCII, where DuckDB's own function, which counts bytes,
// counts characters.
constexpr const char* kAsciiPair =
    "strlen({{ a }}) = length({{ a }}) AND strlen({{ b }}) = length({{ b }})";
// Jinja prefix that binds the SQL text of the two arguments to a and b. It has to come first in a
// template, because kAsciiPair and the list forms read both names. The names hold text, not
// values, so each use of {{ a }} writes the whole argument into the statement again.
constexpr const char* kPair = "{% set a = jexpr(p('expr1')) %}{% set b = jexpr(p('expr2')) %}";

// The whitespace the trimming entries remove where the engine's own set
// lacks tabs and line breaks: space, tab, line feed, vertical tab, form feed
// and carriage return.
constexpr const char* kWhitespace = "' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13)";

// Shared body of TRIM, LTRIM and RTRIM. The function argument serves both as the catalogue name
// and as the SQL function, so it fits only where the two are the same. DuckDB and DataFusion get
// kWhitespace as a second argument, which is read as a set of characters and not as a string to
// match: the order inside it does not matter, and a mixed run of spaces and tabs goes in one call.
Fn trimming(const std::string& function, int64_t order, std::string description, std::string result,
            std::initializer_list<std::string_view> lines) {
    Fn fn(function);
    // The plain sql form stays one-argument for the engines without a form of their own. Each
    // concatenation has to begin with function, a std::string, since a literal and the kWhitespace
    // pointer cannot be added to each other. The array behind lines lives only as long as the
    // caller's expression, so it is used up here and must not be captured for later.
    fn.category(C::STRING__PADDING_AND_TRIMMING)
        .sql(function + "({{ jexpr(p('expr')) }})")
        .duckdb(function + "({{ jexpr(p('expr')) }}, " + kWhitespace + ")")
        .datafusion(function + "({{ jexpr(p('expr')) }}, " + kWhitespace + ")")
        .positions({"expr"})
        .inference(I::STATIC)
        .signatures("VARCHAR -> VARCHAR")
        .doc(doc(std::move(description), order, {string_param("String to trim")},
                 returns("VARCHAR", std::move(result)), lines));
    // Returned without examples: the callers chain theirs onto the result, since those are what
    // differ most between the three.
    return fn;
}

// Documented parameters of LPAD and RPAD. These names are for the reader only: the third is
// documented as padding, while the SQL template and the positions know it as pad, so renaming one
// does not rename the other.
std::vector<DocParamPtr> padding_params() {
    return {string_param("String to pad"), param("length", "BIGINT", "Target length for the result"),
            param("padding", "VARCHAR", "String to use for padding")};
}

// Shared body of LPAD and RPAD. No engine has a form of its own here, so the same three-argument
// call is written for all of them, and any difference between engines would have to be added as an
// override.
Fn padding(std::string name, int64_t order, std::string description, std::string result) {
    // Copied before name is moved into the constructor on the next line. The SQL call below still
    // needs the text, and a moved-from string has no dependable content.
    const std::string function = name;
    Fn fn(std::move(name));
    // The names given to call are the ones listed in positions, and their order is also that of
    // the signature: string, length, padding. The three lists have to change together.
    fn.category(C::STRING__PADDING_AND_TRIMMING)
        .sql(call(function, {"expr", "length", "pad"}))
        .positions({"expr", "length", "pad"})
        .inference(I::STATIC)
        .signatures("VARCHAR, BIGINT, VARCHAR -> VARCHAR")
        .doc(doc(std::move(description), order, padding_params(), returns("VARCHAR", std::move(result)),
                 {"If string is already longer than length, it is truncated from the right",
                  "Padding string is repeated as needed",
                  "If padding string is longer than needed, only part of it is used"}));
    return fn;
}

// Documented parameters of both distances. The templates refer to the same arguments as expr1 and
// expr2, so these names can change without touching the SQL.
std::vector<DocParamPtr> distance_params() {
    return {param("string1", "VARCHAR", "First string to compare"),
            param("string2", "VARCHAR", "Second string to compare")};
}

// LOWER and UPPER share their documentation but for the direction.
FunctionDocPtr case_doc(const std::string& direction) {
    // The direction is set into two sentences after "converted to", so it has to be a lower-case
    // word that reads well there, such as "lowercase". Both entries get order 100, so the number
    // does not rank one before the other.
    return doc("Returns the string with all characters converted to " + direction + ".", 100,
               {string_param("Input string to convert")},
               returns("VARCHAR", "String with all characters converted to " + direction),
               {"Affects only alphabetic characters", "Non-alphabetic characters remain unchanged",
                "Handles Unicode characters correctly"});
}

}  // namespace

// Lies outside the unnamed namespace because declare_sql_string calls it from another source file,
// between the concatenation and the search families. The lambdas capture nothing, so they hold no
// reference to this call and can be run after it has returned.
void declare_lengths_case_and_trimming(CatalogueModule& m) {
    // ------------------------------------------------------------ lengths and distances

    m.add("hamming_distance_function", [] {
        // The order of the DuckDB branches matters. With a NULL argument no later condition is
        // true, so the row would drop to ELSE without the first branch. The length check comes
        // next, so below it one test for '' covers both strings. ELSE counts the differing
        // positions; range leaves out its end, hence the + 1. For 'é1' and 'e2', strlen gives 3
        // against a length of 2, so the list form runs over [1, 2] and returns 2. Two empty
        // strings give an empty range and 0. BigQuery and DataFusion refuse the call.
        return Fn("HAMMING_DISTANCE")
            .category(C::STRING__DISTANCE)
            .sql(call("HAMMING_DISTANCE", {"expr1", "expr2"}))
            .duckdb(with({kPair, "CASE WHEN {{ a }} IS NULL OR {{ b }} IS NULL THEN NULL "
                                 "WHEN length({{ a }}) <> length({{ b }}) THEN "
                                 "error('HAMMING_DISTANCE: the strings must have the same length') "
                                 "WHEN ",
                          kAsciiPair,
                          " AND {{ a }} <> '' THEN HAMMING({{ a }}, {{ b }}) "
                          "ELSE CAST(length(list_filter(range(1, length({{ a }}) + 1), "
                          "vl_i -> substr({{ a }}, vl_i, 1) <> substr({{ b }}, vl_i, 1))) AS BIGINT) END"}))
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"expr1", "expr2"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR -> BIGINT")
            .doc(doc("Returns the Hamming distance between two strings of equal length.", 100, distance_params(),
                     returns("BIGINT", "Number of positions at which the corresponding characters differ"),
                     {"Both strings must be of equal length", "Case-sensitive comparison",
                      "Returns the count of differing positions",
                      "Useful for comparing binary strings or DNA sequences"}))
            .examples({
                ex("HAMMING_DISTANCE('karolin', 'kathrin')", "3", big("3"), "3 characters differ"),
                ex("HAMMING_DISTANCE('karolin', 'kerstin')", "3", big("3"), "3 characters differ"),
                ex("HAMMING_DISTANCE('1011101', '1001001')", "2", big("2"), "2 bits differ"),
                ex("HAMMING_DISTANCE('ABC', 'ABC')", "0", big("0"), "Identical strings"),
                ex("HAMMING_DISTANCE('abc', 'ABC')", "3", big("3"), "Case-sensitive"),
            });
    });
    // One form serves all engines, since LENGTH counts characters of a string: '€100' gives 4
    // although it takes 6 bytes in UTF-8. The ASCII test above rests on the same difference,
    // comparing LENGTH with DuckDB's byte count strlen.
    m.add("length_function", [] {
        return one_string("LENGTH", C::STRING__CHARACTER, "LENGTH({{ jexpr(p('expr')) }})", "VARCHAR -> BIGINT")
            .aliases({"LEN", "SIZE"})
            .doc(doc("Returns the number of characters in a string.", 100, {string_param("Input string to measure")},
                     returns("BIGINT", "Number of characters in the string"),
                     {"Counts characters, not bytes", "Spaces and special characters are counted",
                      "Unicode characters (emoji, symbols) count as single characters", "Aliases: LEN, SIZE"}))
            .examples({
                ex("LENGTH('Hello World')", "11", big("11"), "Basic string length"),
                ex("LENGTH('ABC')", "3", big("3"), "Short string"),
                ex("LENGTH('  spaces  ')", "10", big("10"), "Spaces are counted"),
                ex("LENGTH('😀😁')", "2", big("2"), "Emoji characters"),
                ex("LENGTH('€100')", "4", big("4"), "Euro symbol counts as 1"),
                ex("LEN('test')", "4", big("4"), "Using alias LEN"),
            });
    });
    // DuckDB gets two ways to the same number. A pair of ASCII strings goes to the built-in
    // function; other text goes through the list form, which does one step for each pair of
    // characters and so costs far more on long strings. The other engines get a plain call under
    // their own function name.
    m.add("levenshtein_distance_function", [] {
        // Row by row of the edit-distance table, each row a list: the row of
        // the first i characters of a is built cell by cell from the row
        // before it.
        constexpr const char* by_code_points =
            "list_reduce(list_transform(range(1, length({{ a }}) + 1), vl_i -> [vl_i]), "
            "(vl_prev, vl_ri) -> list_reduce(list_transform(range(1, length({{ b }}) + 1), vl_j -> [vl_j]), "
            "(vl_row, vl_rj) -> list_append(vl_row, least(vl_prev[vl_rj[1] + 1] + 1, vl_row[vl_rj[1]] + 1, "
            "vl_prev[vl_rj[1]] + CASE WHEN substr({{ a }}, vl_ri[1], 1) = substr({{ b }}, vl_rj[1], 1) THEN 0 "
            "ELSE 1 END)), vl_ri), range(0, length({{ b }}) + 1))[-1]";
        // In by_code_points the indexes are wrapped as [i] because list_reduce needs its elements
        // to have the type of the running value, here a row. The first row is 0 to length(b), and
        // row i starts as [i], the cost of deleting i characters. Lists count from 1, so vl_prev[j
        // + 1] is the cell above, vl_row[j] the one to the left and vl_prev[j] the diagonal. For
        // 'é' and 'e' the rows are [0, 1] and [1, least(2, 2, 1)], and [-1] takes the last cell,
        // 1. If a is empty, the first row remains and gives length(b).
        return Fn("LEVENSHTEIN_DISTANCE")
            .category(C::STRING__DISTANCE)
            .sql(call("LEVENSHTEIN_DISTANCE", {"expr1", "expr2"}))
            .duckdb(with({kPair, "CASE WHEN ", kAsciiPair, " THEN LEVENSHTEIN({{ a }}, {{ b }}) ELSE ", by_code_points,
                          " END"}))
            .bigquery(call("EDIT_DISTANCE", {"expr1", "expr2"}))
            .datafusion(call("LEVENSHTEIN", {"expr1", "expr2"}))
            .positions({"expr1", "expr2"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR -> BIGINT")
            .doc(doc("Returns the Levenshtein (edit) distance between two strings.", 100, distance_params(),
                     returns("BIGINT", "Minimum number of single-character edits (insertions, deletions, "
                                       "substitutions) required to change one string into the other"),
                     {"Also known as edit distance", "Case-sensitive comparison",
                      "Unlike Hamming distance, strings can be different lengths",
                      "Useful for fuzzy string matching and spell checking"}))
            .examples({
                ex("LEVENSHTEIN_DISTANCE('kitten', 'sitting')", "3", big("3"), "k->s, e->i, +g"),
                ex("LEVENSHTEIN_DISTANCE('saturday', 'sunday')", "3", big("3"), "Complex transformation"),
                ex("LEVENSHTEIN_DISTANCE('ABC', 'ABC')", "0", big("0"), "Identical strings"),
                ex("LEVENSHTEIN_DISTANCE('abc', 'ABC')", "3", big("3"), "Case-sensitive"),
            });
    });

    // ------------------------------------------------------------ case, padding and trimming

    m.add("lower_function", [] {
        // Leaves out the signature that LENGTH passes, so the default of one_string applies. No
        // replacement of ß is needed in this direction, as it is already a small letter.
        return one_string("LOWER", C::STRING__CASE_CONVERSION, "LOWER({{ jexpr(p('expr')) }})")
            .doc(case_doc("lowercase"))
            .examples({
                ex("LOWER('HELLO WORLD')", "'hello world'", text("hello world"), "All uppercase to lowercase"),
                ex("LOWER('Mixed Case String')", "'mixed case string'", text("mixed case string"),
                        "Mixed case to lowercase"),
                ex("LOWER('ABC123XYZ')", "'abc123xyz'", text("abc123xyz"), "Letters and numbers"),
                ex("LOWER('CAFÉ')", "'café'", text("café"), "Unicode characters"),
                ex("LOWER('123!@#')", "'123!@#'", text("123!@#"), "Numbers and symbols unchanged"),
            });
    });
    // The replacement has to run inside UPPER: afterwards DuckDB would already have turned ß into
    // ẞ and nothing would match. 'straße' becomes 'straSSe' and then 'STRASSE', so the result can
    // be longer than the input. Engines that write SS themselves get the same result.
    m.add("upper_function", [] {
        // ß has no capital of its own in the full case mapping: SS.
        return one_string("UPPER", C::STRING__CASE_CONVERSION, "UPPER(REPLACE({{ jexpr(p('expr')) }}, 'ß', 'SS'))")
            .doc(case_doc("uppercase"))
            .examples({
                ex("UPPER('hello world')", "'HELLO WORLD'", text("HELLO WORLD"), "All lowercase to uppercase"),
                ex("UPPER('Mixed Case String')", "'MIXED CASE STRING'", text("MIXED CASE STRING"),
                        "Mixed case to uppercase"),
                ex("UPPER('abc123xyz')", "'ABC123XYZ'", text("ABC123XYZ"), "Letters and numbers"),
                ex("UPPER('café')", "'CAFÉ'", text("CAFÉ"), "Unicode characters"),
                ex("UPPER('123!@#')", "'123!@#'", text("123!@#"), "Numbers and symbols unchanged"),
            });
    });
    // The padding starts from its own first character and is cut at the end: LPAD('AB', 5, 'XY')
    // has three places to fill and gives 'XYXAB'. A string that is too long keeps its left part
    // here too, so LPAD('hello', 3, '-') is 'hel' and not 'llo'.
    m.add("lpad_function", [] {
        return padding("LPAD", 400,
                       "Returns the string padded on the left to a specified length with a padding string.",
                       "String padded on the left to the specified length")
            .examples({
                ex("LPAD('hello', 10, '-')", "'-----hello'", text("-----hello"), "Pad with dashes"),
                ex("LPAD('123', 7, '0')", "'0000123'", text("0000123"), "Zero padding"),
                ex("LPAD('AB', 6, 'XY')", "'XYXYAB'", text("XYXYAB"), "Multi-character padding"),
                ex("LPAD('hello', 3, '-')", "'hel'", text("hel"), "Truncation when too long"),
                ex("LPAD('test', 4, ' ')", "'test'", text("test"), "No padding needed"),
            });
    });
    // Differs from LPAD only in the side. The padding again starts from its first character, right
    // after the string: RPAD('AB', 5, 'XY') gives 'ABXYX'. Its order, 500, continues the series
    // that runs from TRIM at 100 to LPAD at 400.
    m.add("rpad_function", [] {
        return padding("RPAD", 500,
                       "Returns the string padded on the right to a specified length with a padding string.",
                       "String padded on the right to the specified length")
            .examples({
                ex("RPAD('hello', 10, '-')", "'hello-----'", text("hello-----"), "Pad with dashes"),
                ex("RPAD('123', 7, '0')", "'1230000'", text("1230000"), "Zero padding"),
                ex("RPAD('AB', 6, 'XY')", "'ABXYXY'", text("ABXYXY"), "Multi-character padding"),
                ex("RPAD('hello', 3, '-')", "'hel'", text("hel"), "Truncation when too long"),
                ex("RPAD('test', 4, ' ')", "'test'", text("test"), "No padding needed"),
            });
    });
    // In the examples \t is a C++ escape, so the SQL text holds a real tab and not a backslash and
    // a letter. That example depends on the second argument of trimming: DuckDB's one-argument
    // TRIM would return the tabs with the word.
    m.add("trim_function", [] {
        return trimming("TRIM", 100, "Returns the string with whitespace from both ends removed.",
                        "String with leading and trailing whitespace removed",
                        {"Removes spaces, tabs, newlines, and other whitespace characters",
                         "Whitespace in the middle of the string is preserved",
                         "Does not remove non-whitespace characters"})
            .examples({
                ex("TRIM('  hello  ')", "'hello'", text("hello"), "Trim both ends"),
                ex("TRIM('\tworld\t')", "'world'", text("world"), "Trim tabs"),
                ex("TRIM('  mixed   spaces  ')", "'mixed   spaces'", text("mixed   spaces"), "Only trim ends"),
                ex("TRIM('no trim needed')", "'no trim needed'", text("no trim needed"), "No whitespace to trim"),
            });
    });
    // Removal stops at the first character outside the set, so in '\tworld  ' the tab goes and the
    // two spaces at the end stay.
    m.add("ltrim_function", [] {
        return trimming("LTRIM", 200, "Returns the string with whitespace from the left (beginning) removed.",
                        "String with leading whitespace removed",
                        {"Removes spaces, tabs, newlines from the beginning only", "Trailing whitespace is preserved",
                         "Middle whitespace is preserved"})
            .examples({
                ex("LTRIM('  hello  ')", "'hello  '", text("hello  "), "Trim left only"),
                ex("LTRIM('\tworld  ')", "'world  '", text("world  "), "Trim tab from left"),
                ex("LTRIM('  mixed   spaces  ')", "'mixed   spaces  '", text("mixed   spaces  "),
                        "Only left trim"),
                ex("LTRIM('no trim needed')", "'no trim needed'", text("no trim needed"), "No left whitespace"),
            });
    });
    // Works from the end back to the first character outside the set. A line ending in carriage
    // return and line feed loses both, because chr(13) and chr(10) are each in kWhitespace.
    m.add("rtrim_function", [] {
        return trimming("RTRIM", 300, "Returns the string with whitespace from the right (end) removed.",
                        "String with trailing whitespace removed",
                        {"Removes spaces, tabs, newlines from the end only", "Leading whitespace is preserved",
                         "Middle whitespace is preserved"})
            .examples({
                ex("RTRIM('  hello  ')", "'  hello'", text("  hello"), "Trim right only"),
                ex("RTRIM('  world\t')", "'  world'", text("  world"), "Trim tab from right"),
                ex("RTRIM('  mixed   spaces  ')", "'  mixed   spaces'", text("  mixed   spaces"),
                        "Only right trim"),
                ex("RTRIM('no trim needed')", "'no trim needed'", text("no trim needed"), "No right whitespace"),
            });
    });
}

}  // namespace velmora::catalogue::strings
