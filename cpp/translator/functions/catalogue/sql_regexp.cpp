// sql.regexp: whether a regular expression matches, the first or every
// match (or one of its capture groups), and replacing the first or every
// match.
//
// The engines read patterns with different libraries (DuckDB and BigQuery
// RE2, Trino Java-style patterns, DataFusion Rust's regex) and their
// functions differ beside the pattern syntax; each dialect's text gives the
// results the examples document:
// - a NULL string or pattern makes REGEX_CONTAINS FALSE, and an extraction
//   that finds nothing (or a group that took no part in the match) gives '';
// - BigQuery's REGEXP_EXTRACT refuses a pattern with more than one group,
//   and DataFusion's regexp_match lists only the groups that took part in
//   the match: the first match's group is read through an anchored
//   replacement of the whole text;
// - neither Trino nor BigQuery replaces the first match only: the text is
//   cut where the first match starts and the rest replaced once, anchored;
// - a replacement names groups as \1 (RE2): Trino's Java replacements name
//   them $1 and escape with a backslash, and DataFusion reads $ as a group
//   name, so the replacement is rewritten for both where the query runs.
#include "translator/functions/catalogue/sql_string_shared.hpp"

namespace velmora::catalogue {

namespace {

using namespace strings;

DocParamPtr string_param() { return param("string", "VARCHAR", "String to search in"); }

constexpr const char* kArgs = "{% set x = jexpr(p('expr')) %}{% set pat = jexpr(p('pattern')) %}";

// A replacement written for RE2 (\1 for a group, \\ for a backslash) as
// Trino's Java replacement ($1, \\, \$); digits after a group number stay
// digits.
constexpr const char* kTrinoReplacement =
    R"(REGEXP_REPLACE({{ jexpr(p('replacement')) }}, '\\(\d)(\d*)|\\(\\)|(\$)', vl_groups -> CASE )"
    R"(WHEN vl_groups[1] IS NOT NULL THEN '$' || vl_groups[1] || REGEXP_REPLACE(vl_groups[2], '(\d)', '\\$1') )"
    R"(WHEN vl_groups[3] IS NOT NULL THEN '\\' ELSE '\$' END))";

// DataFusion reads $name in a replacement as a group: a dollar sign is
// doubled to stay one. (It keeps a backslash that no digit follows as
// written, where RE2 reads \\ as one backslash.)
constexpr const char* kDataFusionReplacement = "replace({{ jexpr(p('replacement')) }}, '$', '$$')";

FunctionDocPtr regex_doc(std::string description, int64_t order, std::vector<DocParamPtr> params, DocReturnPtr result,
                         std::initializer_list<std::string_view> notes) {
    return FunctionDoc::create({.description = std::move(description),
                                .display_order = order,
                                .signatures = {doc_signature(std::move(params), std::move(result))},
                                .notes = bullets(notes)});
}

DocParamPtr group_param() {
    return optional_param("group_number", "BIGINT",
                          "Capture group to return (0 = full match, 1 = first group, etc.). Defaults to 0");
}

DocParamPtr replacement_param() {
    return param("replacement", "VARCHAR", "Replacement string (supports backreferences like \\1)");
}

// The extraction entries read a capture group's number as a literal: DuckDB
// takes it as a constant only.
Fn extraction(std::string name) {
    Fn fn(std::move(name));
    fn.category(C::STRING__REGEX)
        .positions({"expr", "pattern"})
        .position("group_num", EvaluationModeEnum::LITERAL)
        .inference(I::STATIC);
    return fn;
}

}  // namespace

void declare_sql_regexp(CatalogueModule& m) {
    m.add("regex_contains_function", [] {
        return Fn("REGEX_CONTAINS")
            .category(C::STRING__REGEX)
            .duckdb("COALESCE(regexp_matches({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}), FALSE)")
            .trino("COALESCE(REGEXP_LIKE({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}), FALSE)")
            .bigquery("COALESCE(REGEXP_CONTAINS({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}), FALSE)")
            .datafusion("regexp_match({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}) IS NOT NULL")
            .positions({"expr", "pattern"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR -> BOOLEAN")
            .doc(regex_doc("Returns TRUE if a string contains a match for a regular expression pattern.", 100,
                           {string_param(), param("pattern", "VARCHAR", "Regular expression pattern to match")},
                           returns("BOOLEAN", "TRUE if the pattern matches anywhere in the string, FALSE otherwise"),
                           {"The pattern can match anywhere in the string (partial match)",
                            "Uses RE2-style regular expressions",
                            "Case-sensitive by default; use (?i) flag for case-insensitive matching",
                            "Returns FALSE if either input is NULL"}))
            .examples({
                ex("REGEX_CONTAINS('Hello World', 'World')", "TRUE", typed("true", T::BOOLEAN), "Literal match"),
                ex("REGEX_CONTAINS('Hello World', '^Hello')", "TRUE", typed("true", T::BOOLEAN),
                        "Anchored at start"),
                ex("REGEX_CONTAINS('Hello World', '^World')", "FALSE", typed("false", T::BOOLEAN),
                        "Anchor fails"),
                ex("REGEX_CONTAINS('abc123', '[0-9]+')", "TRUE", typed("true", T::BOOLEAN), "Digit pattern"),
                ex("REGEX_CONTAINS('hello', '[A-Z]')", "FALSE", typed("false", T::BOOLEAN), "Case-sensitive"),
                ex("REGEX_CONTAINS('user@example.com', '.+@.+\\..+')", "TRUE", typed("true", T::BOOLEAN),
                        "Email-like pattern"),
            });
    });
    m.add("regex_extract_first_function", [] {
        constexpr const char* group = "{% if ne(p('group_num')) %}, {{ jexpr(p('group_num')) }}{% endif %}";
        return extraction("REGEX_EXTRACT_FIRST")
            .duckdb(with({"regexp_extract({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}", group, ")"}))
            .trino(with({kArgs, "CASE WHEN {{ x }} IS NOT NULL AND {{ pat }} IS NOT NULL THEN COALESCE(REGEXP_EXTRACT("
                                "{{ x }}, {{ pat }}", group, "), '') END"}))
            // The whole text is replaced by the group of its first match: the
            // lazy prefix stops where the first match starts, and the pattern
            // is wrapped in a group that holds the whole match (\1).
            .bigquery(with({kArgs, R"(CASE WHEN REGEXP_CONTAINS({{ x }}, {{ pat }}) THEN REGEXP_REPLACE({{ x }}, )"
                                   R"(CONCAT('^(?s:.*?)(', {{ pat }}, ')(?s:.*)$'), )"
                                   R"({% if ne(p('group_num')) %}CONCAT('\\', CAST({{ jexpr(p('group_num')) }} + 1 )"
                                   R"(AS STRING)){% else %}'\\1'{% endif %}) )"
                                   "WHEN {{ x }} IS NOT NULL AND {{ pat }} IS NOT NULL THEN '' END"}))
            // As on BigQuery: regexp_match drops the groups that took no part
            // in the match from the list it gives for a column.
            .datafusion(with({kArgs, R"(CASE WHEN {{ x }} IS NULL OR {{ pat }} IS NULL THEN NULL )"
                                     R"(WHEN regexp_like({{ x }}, {{ pat }}) THEN regexp_replace({{ x }}, )"
                                     R"(concat('^(?s:.*?)(', {{ pat }}, ')(?s:.*)$'), {% if ne(p('group_num')) %})"
                                     R"(concat('${', CAST({{ jexpr(p('group_num')) }} + 1 AS VARCHAR), '}'))"
                                     R"({% else %}'${1}'{% endif %}) ELSE '' END)"}))
            .signatures("VARCHAR, VARCHAR, [BIGINT | EMPTY] -> VARCHAR")
            .doc(regex_doc("Returns the first substring matching a regular expression pattern, optionally extracting a "
                           "specific capture group.",
                           200,
                           {string_param(),
                            param("pattern", "VARCHAR",
                                  "Regular expression pattern (use capture groups for extraction)"),
                            group_param()},
                           returns("VARCHAR", "The matched substring, or NULL if no match"),
                           {"Group 0 (default) returns the entire match",
                            "Group 1+ returns the corresponding capture group",
                            "Returns NULL if the pattern does not match", "Only the first match is returned"}))
            .examples({
                ex("REGEX_EXTRACT_FIRST('abc123def', '[0-9]+')", "'123'", typed("123", T::VARCHAR),
                        "Extract digits"),
                ex("REGEX_EXTRACT_FIRST('2024-01-15', '(\\d{4})-(\\d{2})-(\\d{2})', 1)", "'2024'",
                        typed("2024", T::VARCHAR), "Extract year"),
                ex("REGEX_EXTRACT_FIRST('2024-01-15', '(\\d{4})-(\\d{2})-(\\d{2})', 2)", "'01'",
                        typed("01", T::VARCHAR), "Extract month"),
                ex("REGEX_EXTRACT_FIRST('2024-01-15', '(\\d{4})-(\\d{2})-(\\d{2})', 3)", "'15'",
                        typed("15", T::VARCHAR), "Extract day"),
                ex("REGEX_EXTRACT_FIRST('no match here', '[0-9]+')", "''", typed("(empty)", T::VARCHAR),
                        "No match returns empty"),
            });
    });
    m.add("regex_extract_all_function", [] {
        constexpr const char* group = "{% if ne(p('group_num')) %}, {{ jexpr(p('group_num')) }}{% endif %}";
        return extraction("REGEX_EXTRACT_ALL")
            .duckdb(with({"regexp_extract_all({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}", group, ")"}))
            .trino(with({"REGEXP_EXTRACT_ALL({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}", group, ")"}))
            // REGEXP_EXTRACT_ALL gives a pattern's one group instead of the
            // whole match: the pattern is wrapped in a group, which BigQuery
            // refuses when the pattern has groups of its own rather than
            // answering with one of them. Type inference refuses a group
            // number other than 0 here.
            .bigquery("REGEXP_EXTRACT_ALL({{ jexpr(p('expr')) }}, CONCAT('(', {{ jexpr(p('pattern')) }}, ')'))")
            .datafusion(not_supported)
            .signatures("VARCHAR, VARCHAR, [BIGINT | EMPTY] -> ARRAYVARCHAR")
            .doc(regex_doc("Returns an array of all substrings matching a regular expression pattern.", 300,
                           {string_param(), param("pattern", "VARCHAR", "Regular expression pattern"), group_param()},
                           returns("ARRAYVARCHAR", "Array of all matching substrings"),
                           {"Returns all non-overlapping matches in order",
                            "Group 0 (default) returns the entire match for each occurrence",
                            "Group 1+ returns the corresponding capture group for each occurrence",
                            "Returns an empty array if no matches are found"}))
            .examples({
                ex("REGEX_EXTRACT_ALL('abc123def456', '[0-9]+')", "ARRAY['123', '456']",
                        typed("[123, 456]", T::ARRAYVARCHAR), "Extract all digit groups"),
                ex("REGEX_EXTRACT_ALL('cat bat hat', '[a-z]at')", "ARRAY['cat', 'bat', 'hat']",
                        typed("[cat, bat, hat]", T::ARRAYVARCHAR), "Extract all matches"),
                ex("REGEX_EXTRACT_ALL('a1b2c3', '([a-z])([0-9])', 1)", "ARRAY['a', 'b', 'c']",
                        typed("[a, b, c]", T::ARRAYVARCHAR), "Extract first capture group"),
                ex("REGEX_EXTRACT_ALL('no match', '[0-9]+')", "ARRAY[]::VARCHAR[]", typed("[]", T::ARRAYVARCHAR),
                        "No matches returns empty array"),
            });
    });
    m.add("regex_replace_first_function", [] {
        constexpr const char* duckdb =
            "regexp_replace({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}, {{ jexpr(p('replacement')) }})";
        return Fn("REGEX_REPLACE_FIRST")
            .category(C::STRING__REGEX)
            .duckdb(duckdb)
            // The text before the first match, then the rest with the match
            // at its start replaced.
            .trino(with({kArgs, "{% set at = 'REGEXP_POSITION(' ~ x ~ ', ' ~ pat ~ ')' %}"
                                "CASE WHEN {{ jexpr(p('replacement')) }} IS NULL THEN NULL "
                                "WHEN {{ at }} < 0 THEN {{ x }} "
                                "ELSE SUBSTR({{ x }}, 1, {{ at }} - 1) || REGEXP_REPLACE(SUBSTR({{ x }}, {{ at }}), "
                                "'^(?:' || {{ pat }} || ')', ",
                         kTrinoReplacement, ") END"}))
            // The text before the first match is what a lazy prefix takes.
            .bigquery(with({kArgs,
                            R"({% macro before() %}REGEXP_REPLACE({{ x }}, )"
                            R"(CONCAT('^((?s:.*?))(?:', {{ pat }}, ')(?s:.*)$'), )"
                            R"('\\1'){% endmacro %})"
                            "CASE WHEN {{ jexpr(p('replacement')) }} IS NULL THEN NULL "
                            "WHEN NOT REGEXP_CONTAINS({{ x }}, {{ pat }}) THEN {{ x }} "
                            "ELSE CONCAT({{ before() }}, REGEXP_REPLACE(SUBSTR({{ x }}, LENGTH({{ before() }}) + 1), "
                            "CONCAT('^(?:', {{ pat }}, ')'), {{ jexpr(p('replacement')) }})) END"}))
            .datafusion(with({"regexp_replace({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}, ",
                              kDataFusionReplacement, ")"}))
            .positions({"expr", "pattern", "replacement"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR, VARCHAR -> VARCHAR")
            .doc(regex_doc("Returns the string with the first occurrence of a regular expression pattern replaced.",
                           400,
                           {string_param(), param("pattern", "VARCHAR", "Regular expression pattern to match"),
                            replacement_param()},
                           returns("VARCHAR", "String with the first match replaced"),
                           {"Only the first match is replaced",
                            "Supports backreferences in the replacement string (\\1, \\2, etc.)",
                            "If the pattern does not match, returns the original string unchanged",
                            "Use REGEX_REPLACE_ALL to replace all occurrences"}))
            .examples({
                ex("REGEX_REPLACE_FIRST('abc123def456', '[0-9]+', 'NUM')", "'abcNUMdef456'",
                        typed("abcNUMdef456", T::VARCHAR), "Replace first digit group"),
                ex("REGEX_REPLACE_FIRST('foo bar foo', 'foo', 'baz')", "'baz bar foo'",
                        typed("baz bar foo", T::VARCHAR), "Only first occurrence"),
                ex("REGEX_REPLACE_FIRST('2024-01-15', '(\\d{4})-(\\d{2})-(\\d{2})', '\\2/\\3/\\1')",
                        "'01/15/2024'", typed("01/15/2024", T::VARCHAR), "Backreference reorder"),
                ex("REGEX_REPLACE_FIRST('no match', '[0-9]+', 'X')", "'no match'", typed("no match", T::VARCHAR),
                        "No match returns original"),
            });
    });
    m.add("regex_replace_all_function", [] {
        return Fn("REGEX_REPLACE_ALL")
            .category(C::STRING__REGEX)
            .duckdb("regexp_replace({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}, {{ jexpr(p('replacement')) }}, "
                    "'g')")
            .trino(with({"REGEXP_REPLACE({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}, ", kTrinoReplacement, ")"}))
            .bigquery("REGEXP_REPLACE({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}, "
                      "{{ jexpr(p('replacement')) }})")
            .datafusion(with({"regexp_replace({{ jexpr(p('expr')) }}, {{ jexpr(p('pattern')) }}, ",
                              kDataFusionReplacement, ", 'g')"}))
            .positions({"expr", "pattern", "replacement"})
            .inference(I::STATIC)
            .signatures("VARCHAR, VARCHAR, VARCHAR -> VARCHAR")
            .doc(regex_doc("Returns the string with all occurrences of a regular expression pattern replaced.", 500,
                           {string_param(), param("pattern", "VARCHAR", "Regular expression pattern to match"),
                            replacement_param()},
                           returns("VARCHAR", "String with all matches replaced"),
                           {"All non-overlapping matches are replaced",
                            "Supports backreferences in the replacement string (\\1, \\2, etc.)",
                            "If the pattern does not match, returns the original string unchanged",
                            "Use REGEX_REPLACE_FIRST to replace only the first occurrence"}))
            .examples({
                ex("REGEX_REPLACE_ALL('abc123def456', '[0-9]+', 'NUM')", "'abcNUMdefNUM'",
                        typed("abcNUMdefNUM", T::VARCHAR), "Replace all digit groups"),
                ex("REGEX_REPLACE_ALL('foo bar foo', 'foo', 'baz')", "'baz bar baz'",
                        typed("baz bar baz", T::VARCHAR), "All occurrences replaced"),
                ex("REGEX_REPLACE_ALL('  extra   spaces  ', '\\s+', ' ')", "' extra spaces '",
                        typed(" extra spaces ", T::VARCHAR), "Normalize whitespace"),
                ex("REGEX_REPLACE_ALL('no match', '[0-9]+', 'X')", "'no match'", typed("no match", T::VARCHAR),
                        "No match returns original"),
            });
    });
}

}  // namespace velmora::catalogue
