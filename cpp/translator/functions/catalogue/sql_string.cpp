// sql.string: characters and code points, concatenation (the CONCAT and
// CONCAT_WS operators and the functions that write them), lengths and edit
// distances, case, padding and trimming, validation, search, replacement,
// splitting and substrings, phonetic codes and stemming.
//
// Lengths, positions, padding and distances count code points on every
// engine. Where an engine's function counts otherwise or answers otherwise
// than the documentation, the entry writes that engine a form with the
// documented result:
// - DuckDB's LEVENSHTEIN and HAMMING compare bytes: text outside ASCII is
//   compared character by character through lists;
// - DuckDB's ARRAY_TO_STRING gives NULL for an empty list or one of NULLs
//   and needs a constant separator: its CONCAT and CONCAT_WS take the values
//   one by one, skipping NULLs;
// - DuckDB upper-cases ß to ẞ where the others write SS;
// - the one-argument TRIM of DuckDB and DataFusion keeps tabs and line
//   breaks;
// - Trino's SPLIT_PART and BigQuery's ORDINAL answer NULL or fail past the
//   last part, where the documentation gives '';
// - an engine without the function (BigQuery's POSITION and CODEPOINT,
//   Trino's ENDS_WITH and multi-character CODEPOINT) gets the same result
//   written with what it has.
// An engine that has no such function at all is NOT_SUPPORTED, so the call
// is refused instead of written as SQL that cannot run: LUHN_CHECK,
// SOUNDEX and WORD_STEM are Trino's only.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;
using T = DataTypeEnum;
using R = RestrictionEnum;

Value typed(std::string value, T type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }

Value ex(std::string call, std::string olx, Value out, std::string note,
         std::initializer_list<RestrictionEnum> restrictions = {}) {
    return catalogue::example(std::move(call), std::move(olx), std::move(out), std::move(note), restrictions);
}
Value text(std::string value) { return typed(std::move(value), T::VARCHAR); }
Value big(std::string value) { return typed(std::move(value), T::BIGINT); }
Value boolean(bool value) { return typed(value ? "true" : "false", T::BOOLEAN); }

// Notes as a block that begins and ends with a line break.
std::string notes(std::initializer_list<std::string_view> lines) { return "\n" + bullets(lines) + "\n"; }

FunctionDocPtr doc(std::string description, int64_t order, std::vector<DocParamPtr> params, DocReturnPtr result,
                   std::initializer_list<std::string_view> lines) {
    FunctionDocSpec spec;
    spec.description = std::move(description);
    spec.display_order = order;
    spec.signatures = {doc_signature(std::move(params), std::move(result))};
    spec.notes = notes(lines);
    return FunctionDoc::create(std::move(spec));
}

FunctionDocPtr skip_homepage_doc() { return FunctionDoc::create({.tags = {Tag::SKIP_HOMEPAGE}}); }

std::string with(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto part : parts) out += part;
    return out;
}

// One call of `function` on the named positions, in order.
std::string call(std::string_view function, std::initializer_list<std::string_view> positions) {
    std::string out(function);
    out += '(';
    bool first = true;
    for (std::string_view position : positions) {
        if (!first) out += ", ";
        first = false;
        out += "{{ jexpr(p('";
        out += position;
        out += "')) }}";
    }
    return out + ')';
}

// The whitespace the trimming entries remove where the engine's own set
// lacks tabs and line breaks: space, tab, line feed, vertical tab, form feed
// and carriage return.
constexpr const char* kWhitespace = "' ' || chr(9) || chr(10) || chr(11) || chr(12) || chr(13)";

// Both strings ASCII, where DuckDB's own function, which counts bytes,
// counts characters.
constexpr const char* kAsciiPair =
    "strlen({{ a }}) = length({{ a }}) AND strlen({{ b }}) = length({{ b }})";
constexpr const char* kPair = "{% set a = jexpr(p('expr1')) %}{% set b = jexpr(p('expr2')) %}";

DocParamPtr string_param(std::string description) { return param("string", "VARCHAR", std::move(description)); }

Fn one_string(std::string name, C category, std::string sql, std::string type_result = "VARCHAR -> VARCHAR") {
    Fn fn(std::move(name));
    fn.category(category).sql(std::move(sql)).positions({"expr"}).inference(I::STATIC).signatures(type_result);
    return fn;
}

Fn trimming(const std::string& function, int64_t order, std::string description, std::string result,
            std::initializer_list<std::string_view> lines) {
    Fn fn(function);
    fn.category(C::STRING__PADDING_AND_TRIMMING)
        .sql(function + "({{ jexpr(p('expr')) }})")
        .duckdb(function + "({{ jexpr(p('expr')) }}, " + kWhitespace + ")")
        .datafusion(function + "({{ jexpr(p('expr')) }}, " + kWhitespace + ")")
        .positions({"expr"})
        .inference(I::STATIC)
        .signatures("VARCHAR -> VARCHAR")
        .doc(doc(std::move(description), order, {string_param("String to trim")},
                 returns("VARCHAR", std::move(result)), lines));
    return fn;
}

std::vector<DocParamPtr> padding_params() {
    return {string_param("String to pad"), param("length", "BIGINT", "Target length for the result"),
            param("padding", "VARCHAR", "String to use for padding")};
}

Fn padding(std::string name, int64_t order, std::string description, std::string result) {
    const std::string function = name;
    Fn fn(std::move(name));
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

std::vector<DocParamPtr> distance_params() {
    return {param("string1", "VARCHAR", "First string to compare"),
            param("string2", "VARCHAR", "Second string to compare")};
}

// LOWER and UPPER share their documentation but for the direction.
FunctionDocPtr case_doc(const std::string& direction) {
    return doc("Returns the string with all characters converted to " + direction + ".", 100,
               {string_param("Input string to convert")},
               returns("VARCHAR", "String with all characters converted to " + direction),
               {"Affects only alphabetic characters", "Non-alphabetic characters remain unchanged",
                "Handles Unicode characters correctly"});
}

}  // namespace

void declare_sql_string(CatalogueModule& m) {
    // ------------------------------------------------------------ characters

    m.add("chr_function", [] {
        return one_string("CHR", C::STRING__CHARACTER, "CHR({{ jexpr(p('expr')) }})", "BIGINT -> VARCHAR")
            .doc(doc("Returns the character corresponding to the given Unicode code point.", 200,
                     {param("code_point", "BIGINT", "A BIGINT representing the Unicode code point")},
                     returns("VARCHAR", "The character corresponding to the code point"),
                     {"Valid code points range from 0 to 1114111 (0x10FFFF)", "Returns NULL if the input is NULL",
                      "Invalid code points may result in an error or undefined behavior",
                      "This is the inverse operation of CODEPOINT"}))
            .examples({
                ex("CHR(65)", "'A'", text("A"), "ASCII character 'A'"),
                ex("CHR(97)", "'a'", text("a"), "ASCII character 'a'"),
                ex("CHR(48)", "'0'", text("0"), "ASCII character '0'"),
                ex("CHR(8364)", "'€'", text("€"), "Euro symbol"),
                ex("CHR(128512)", "'😀'", text("😀"), "Emoji character"),
            });
    });
    m.add("codepoint_function", [] {
        return one_string("CODEPOINT", C::STRING__CHARACTER, "CODEPOINT({{ jexpr(p('expr')) }})", "VARCHAR -> BIGINT")
            .duckdb("ASCII({{ jexpr(p('expr')) }})")
            // Trino's CODEPOINT takes one character, BigQuery has none.
            .trino("{% set x = jexpr(p('expr')) %}CASE WHEN {{ x }} = '' THEN 0 "
                   "ELSE CODEPOINT(CAST(SUBSTR({{ x }}, 1, 1) AS VARCHAR(1))) END")
            .bigquery("{% set x = jexpr(p('expr')) %}IF({{ x }} = '', 0, TO_CODE_POINTS({{ x }})[SAFE_OFFSET(0)])")
            .datafusion("ASCII({{ jexpr(p('expr')) }})")
            .doc(doc("Returns the Unicode code point of the first character in a string.", 300,
                     {param("string", "VARCHAR", "A VARCHAR input containing the character to convert")},
                     returns("BIGINT", "The Unicode code point of the first character"),
                     {"Only the first character of the input string is considered",
                      "For multi-byte Unicode characters, returns the full Unicode code point",
                      "Returns NULL if the input is NULL", "Returns 0 for empty strings",
                      "This is the inverse operation of CHR"}))
            .examples({
                ex("CODEPOINT('A')", "65", big("65"), "ASCII value of 'A'"),
                ex("CODEPOINT('a')", "97", big("97"), "ASCII value of 'a'"),
                ex("CODEPOINT('0')", "48", big("48"), "ASCII value of '0'"),
                ex("CODEPOINT('ABC')", "65", big("65"), "Only first character is considered"),
                ex("CODEPOINT('€')", "8364", big("8364"), "Unicode code point for Euro symbol"),
                ex("CODEPOINT('😀')", "128512", big("128512"), "Unicode code point for emoji"),
            });
    });

    // ------------------------------------------------------------ concatenation

    m.add("concat_operator", [] {
        OperatorDocSpec spec;
        spec.description = "Returns a single concatenated string from a list of strings.";
        spec.display_order = 100;
        spec.railroad_diagram = generate_unbounded_railroad("CONCAT", "string");
        spec.signatures = {doc_signature({param("string", "VARCHAR", "String to concatenate")},
                                         returns("VARCHAR", "Single concatenated string"))};
        spec.notes = notes({"Empty array returns empty string", "NULL values are treated as empty strings",
                            "No separator between strings (use CONCAT_WS for separator)"});
        return Op("CONCAT_OP")
            .display_name("CONCAT")
            .category(C::STRING__CONCATENATION)
            .doc(OperatorDoc::create(std::move(spec)))
            .examples({ex("CONCAT('A', 'B', 'C')", "'ABC'", text("ABC"), "Variadic form")});
    });
    m.add("concat_function", [] {
        return Fn("CONCAT_FN")
            .category(C::STRING__CONCATENATION)
            .operator_form("format_concat_fn")
            .duckdb("{% set items = gie(p('exprs')) %}{% if items|length > 0 %}concat("
                    "{% for item in items %}{{ jexpr(item) }}{{ ', ' if not loop.last }}{% endfor %})"
                    "{% else %}''{% endif %}")
            .trino("ARRAY_JOIN({{ jexpr(p('exprs')) }}, '')")
            .bigquery("ARRAY_TO_STRING({{ jexpr(p('exprs')) }}, '')")
            .datafusion("ARRAY_TO_STRING({{ jexpr(p('exprs')) }}, '')")
            .positions({"exprs"}, EvaluationModeEnum::DYNAMIC_ARRAY)
            .inference(I::STATIC)
            .signatures("ARRAYVARCHAR -> VARCHAR")
            .doc(skip_homepage_doc())
            .examples({
                ex("CONCAT_FN(ARRAY['A', 'B', 'C'])", "'ABC'", text("ABC"), "Array form"),
                ex("CONCAT_FN(ARRAY['Hello', ' ', 'World'])", "'Hello World'", text("Hello World"),
                        "With spaces"),
                ex("CONCAT_FN(ARRAY['One'])", "'One'", text("One"), "Single element"),
            });
    });
    m.add("concat_ws_operator", [] {
        OperatorDocSpec spec;
        spec.description =
            "Returns a concatenated string from a list of strings with a separator between each element.";
        spec.display_order = 200;
        spec.railroad_diagram =
            "\n"
            "Diagram(\n"
            "  Sequence(\n"
            "    Terminal(\"CONCAT_WS\"),\n"
            "    Terminal(\"(\"),\n"
            "    NonTerminal(\"separator\"),\n"
            "    Terminal(\",\"),\n"
            "    NonTerminal(\"string\"),\n"
            "    Terminal(\",\"),\n"
            "    OneOrMore(NonTerminal(\"string\"), Terminal(\",\")),\n"
            "    Terminal(\")\"),\n"
            "  )\n"
            ")";
        spec.signatures = {doc_signature({param("separator", "VARCHAR", "String to insert between each element"),
                                          param("string", "VARCHAR", "String to concatenate")},
                                         returns("VARCHAR", "Concatenated string with separator between elements"))};
        spec.notes = notes({"Empty array returns empty string", "NULL values are skipped",
                            "Separator not added for skipped NULL values"});
        return Op("CONCAT_WS_OP")
            .display_name("CONCAT_WS")
            .category(C::STRING__CONCATENATION)
            .doc(OperatorDoc::create(std::move(spec)))
            .examples({ex("CONCAT_WS('-', 'A', 'B', 'C')", "'A-B-C'", text("A-B-C"), "Variadic form with dash")});
    });
    m.add("concat_ws_function", [] {
        return Fn("CONCAT_WS_FN")
            .category(C::STRING__CONCATENATION)
            .operator_form("format_concat_ws_fn")
            // A NULL in place of no value keeps a NULL separator's NULL.
            .duckdb("concat_ws({{ jexpr(p('delimiter')) }}, {% set items = gie(p('exprs')) %}"
                    "{% for item in items %}{{ jexpr(item) }}{{ ', ' if not loop.last }}{% endfor %}"
                    "{% if items|length == 0 %}CAST(NULL AS VARCHAR){% endif %})")
            .trino("CONCAT_WS({{ jexpr(p('delimiter')) }}, {{ jexpr(p('exprs')) }})")
            .bigquery("ARRAY_TO_STRING({{ jexpr(p('exprs')) }}, {{ jexpr(p('delimiter')) }})")
            .datafusion("ARRAY_TO_STRING({{ jexpr(p('exprs')) }}, {{ jexpr(p('delimiter')) }})")
            .position("delimiter")
            .position("exprs", EvaluationModeEnum::DYNAMIC_ARRAY)
            .signatures("VARCHAR, ARRAYVARCHAR -> VARCHAR")
            .doc(skip_homepage_doc())
            .examples({
                ex("CONCAT_WS_FN('-', ARRAY['A', 'B', 'C'])", "'A-B-C'", text("A-B-C"), "Array form with dash"),
                ex("CONCAT_WS_FN(', ', ARRAY['Apple', 'Banana'])", "'Apple, Banana'", text("Apple, Banana"),
                        "Comma space separator"),
                ex("CONCAT_WS_FN(' ', ARRAY['Hello', 'World'])", "'Hello World'", text("Hello World"),
                        "Space separator"),
            });
    });

    // ------------------------------------------------------------ lengths and distances

    m.add("hamming_distance_function", [] {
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
    m.add("replace_function", [] {
        // Without a replacement the search text is removed: BigQuery's
        // REPLACE needs the empty text written.
        const std::string three_arguments =
            "REPLACE({{ jexpr(p('expr')) }}, {{ jexpr(p('search')) }}, "
            "{% if ne(p('replace')) %}{{ jexpr(p('replace')) }}{% else %}''{% endif %})";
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
    m.add("reverse_function", [] {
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
    m.add("split_function", [] {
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
    m.add("split_part_function", [] {
        constexpr const char* given = "{% set x = jexpr(p('expr')) %}{% set d = jexpr(p('delimiter')) %}"
                                      "{% set i = jexpr(p('index')) %}"
                                      "CASE WHEN {{ x }} IS NOT NULL AND {{ d }} IS NOT NULL AND {{ i }} IS NOT NULL "
                                      "THEN ";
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
    m.add("strpos_function", [] {
        const std::string two_arguments = call("STRPOS", {"expr", "search"});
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
    m.add("starts_with_function", [] {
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
    m.add("ends_with_function", [] {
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
    m.add("substr_function", [] {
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
    m.add("translate_function", [] {
        const std::string translate = call("TRANSLATE", {"expr", "from", "to"});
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
    m.add("word_stem_function", [] {
        FunctionDocSpec spec;
        spec.description = "Returns the stem (root form) of a word using language-specific stemming rules.";
        spec.signatures = {doc_signature(
            {param("word", "VARCHAR", "Word to stem"),
             optional_param("language", "VARCHAR", "Language code for stemming rules (optional, defaults to 'en')")},
            returns("VARCHAR", "Stemmed (root) form of the word"))};
        spec.notes = notes({"Uses Porter stemming algorithm",
                            "Reduces words to their root form (e.g., 'running' → 'run')",
                            "Language-specific rules applied",
                            "Not all word forms stem perfectly (e.g., 'runner' may not stem)"});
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

}  // namespace velmora::catalogue
