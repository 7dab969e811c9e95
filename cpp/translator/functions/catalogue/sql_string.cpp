// sql.string: characters and code points, concatenation (the CONCAT and
// CONCAT_WS operators and the functions that write them), lengths and edit
// distances, case, padding and trimming, validation, search, replacement,
// splitting and substrings, phonetic codes and stemming; the families after
// concatenation are declared in sql_string_measures.cpp and
// sql_string_search.cpp.
//
// Lengths, positions, padding and distances count code points on every
// engine. Where an engine's function counts otherwise or answers otherwise
// than the documentation, the entry writes that engine a form with the
// documented result, and an engine without such a function at all is
// NOT_SUPPORTED, so the call is refused instead of written as SQL that
// cannot run. Here:
// - DuckDB's ARRAY_TO_STRING gives NULL for an empty list or one of NULLs
//   and needs a constant separator: its CONCAT and CONCAT_WS take the values
//   one by one, skipping NULLs;
// - Trino's CODEPOINT takes one character and BigQuery has none: both get
//   the first character's code point written with what they have.
#include "translator/functions/catalogue/sql_string_shared.hpp"

namespace velmora::catalogue {

namespace {

using namespace strings;

void declare_characters_and_concatenation(CatalogueModule& m) {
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
}

}  // namespace

void declare_sql_string(CatalogueModule& m) {
    declare_characters_and_concatenation(m);
    declare_lengths_case_and_trimming(m);
    declare_search_and_replacement(m);
}

}  // namespace velmora::catalogue
