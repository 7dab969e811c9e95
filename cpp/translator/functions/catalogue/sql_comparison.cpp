// sql.comparison: ordering and equality comparisons, ranges, null and
// distinctness tests, greatest and least, pattern matching and list
// membership.
#include <string>

#include "shared/data_types.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using C = FunctionCategoryEnum;
using D = DataTypeEnum;
using E = EvaluationModeEnum;
using I = InferenceModeEnum;

const std::string kOperatorsLink = "[Operators](/docs/olvex/syntax_reference/all_operators)";

Value out(std::string value, DataTypeEnum type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }

// Rounded comparisons compare both operands cast to DECIMAL(18, digits).
std::string rounded_binary(const std::string& symbol) {
    return "{% if p('digits').is_empty() %}\n    ({{ jexpr(p('expr1')) }} " + symbol +
           " {{ jexpr(p('expr2')) }})\n{% else %}\n"
           "    (CAST({{ jexpr(p('expr1')) }} AS DECIMAL(18,{{ jexpr(p('digits')) }})) " +
           symbol + " CAST({{ jexpr(p('expr2')) }} AS DECIMAL(18,{{ jexpr(p('digits')) }})))\n{% endif %}";
}

// DataFusion compares two intervals field by field (months, then days, then
// nanoseconds), so 25 hours came out shorter than 1 day. The seconds of
// their difference order them as a whole, a month counted as 30 days as
// DuckDB counts it; the difference is taken field by field, exactly, before
// it becomes seconds.
std::string interval_order(const std::string& left, const std::string& symbol, const std::string& right) {
    return "(date_part('epoch', (" + left + ") - (" + right + ")) " + symbol + " 0)";
}

std::string both_intervals(const std::string& a, const std::string& b) {
    return "gto(p('" + a + "')).is_interval() and gto(p('" + b + "')).is_interval()";
}

std::string datafusion_binary(const std::string& symbol, const std::string& otherwise) {
    return "{% if " + both_intervals("expr1", "expr2") + " %}" +
           interval_order("{{ jexpr(p('expr1')) }}", symbol, "{{ jexpr(p('expr2')) }}") + "{% else %}" + otherwise +
           "{% endif %}";
}

std::string rounded_range(const std::string& keyword) {
    return "{% if p('digits').is_empty() %}\n    ({{ jexpr(p('expr')) }} " + keyword +
           " {{ jexpr(p('lower')) }} AND {{ jexpr(p('upper')) }})\n{% else %}\n"
           "    (CAST({{ jexpr(p('expr')) }} AS DECIMAL(18,{{ jexpr(p('digits')) }})) " +
           keyword +
           " CAST({{ jexpr(p('lower')) }} AS DECIMAL(18,{{ jexpr(p('digits')) }}))"
           " AND CAST({{ jexpr(p('upper')) }} AS DECIMAL(18,{{ jexpr(p('digits')) }})))\n{% endif %}";
}

DocSignaturePtr comparison_signature(const std::string& symbol) {
    return doc_signature({param("expr1", "T", "First value to compare"), param("expr2", "T", "Second value to compare"),
                          optional_param("digits", "BIGINT", "Optional decimal precision for numeric comparisons")},
                         returns("BOOLEAN", "TRUE if expr1 " + symbol +
                                                " expr2, FALSE otherwise, NULL if either value is NULL"));
}

FunctionDocPtr ordering_doc(std::string description, int64_t order, const std::string& symbol,
                            std::string or_equal_line, std::string ordering_word) {
    std::string notes = "- Both values must be of comparable types\n"
                        "- NULL comparisons always return NULL (three-valued logic)\n";
    if (!or_equal_line.empty()) notes += "- " + or_equal_line + "\n";
    notes += "- Strings are compared in lexicographic (dictionary) order\n"
             "- Dates and timestamps are compared chronologically (earlier is " +
             ordering_word +
             ")\n"
             "- Supports optional decimal precision for numeric comparisons";
    FunctionDocSpec spec;
    spec.description = std::move(description);
    spec.display_order = order;
    spec.signatures = {comparison_signature(symbol)};
    spec.notes = std::move(notes);
    spec.see_also = {kOperatorsLink};
    return FunctionDoc::create(std::move(spec));
}

Fn ordering(std::string name, const std::string& symbol, FunctionDocPtr doc) {
    Fn fn(std::move(name));
    fn.operator_form_factory("binary_op", {Value(symbol)},
                             {{"has_digits", Value(true)}, {"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__ORDERING)
        .doc(std::move(doc))
        .sql(rounded_binary(symbol))
        .datafusion(datafusion_binary(symbol, rounded_binary(symbol)))
        .positions({"expr1", "expr2", "digits"});
    return fn;
}

// Every type of the partial ordering against itself, the digits given as a
// BIGINT or left out.
Fn& with_comparison_signatures(Fn& fn) {
    for (DataTypeEnum t : data_type_subset("partial_ordering")) {
        const std::string& n = enum_name(t);
        fn.signatures(n + ", " + n + ", [BIGINT | EMPTY] -> BOOLEAN");
    }
    return fn;
}

FunctionDocPtr equality_doc(std::string description, int64_t order, const std::string& symbol, bool equals) {
    FunctionDocSpec spec;
    spec.description = std::move(description);
    spec.display_order = order;
    spec.signatures = {comparison_signature(symbol)};
    spec.notes = equals ? bullets({"Both values must be of the same or compatible types",
                                   "NULL comparisons always return NULL (three-valued logic)",
                                   "Strings are compared case-sensitively",
                                   "Numeric types support an optional decimal precision",
                                   "Dates and timestamps are compared by their exact values"})
                        : bullets({"Both values must be of the same or compatible types",
                                   "NULL comparisons always return NULL (three-valued logic)",
                                   "Strings are compared case-sensitively",
                                   "Numeric types support an optional decimal precision",
                                   "Opposite of EQUALS function"});
    spec.see_also = {kOperatorsLink};
    return FunctionDoc::create(std::move(spec));
}

// The rounded equality yields NULL for infinite and NaN operands, which no
// decimal can hold; each dialect tests them with its own functions.
std::string rounded_equality(const std::string& isinf, const std::string& isnan, const std::string& null_text,
                             const std::string& decimal) {
    auto both = [](const std::string& fn) {
        return fn + "({{ jexpr(p('expr1')) }}) OR " + fn + "({{ jexpr(p('expr2')) }})";
    };
    return "    CASE\n        WHEN " + both(isinf) + " THEN " + null_text + "\n        WHEN " + both(isnan) + " THEN " +
           null_text + "\n        ELSE (CAST({{ jexpr(p('expr1')) }} AS " + decimal +
           ") = CAST({{ jexpr(p('expr2')) }} AS " + decimal + "))\n    END";
}

const std::string kDigitsDecimal = "DECIMAL(18,{{ jexpr(p('digits')) }})";

// DataFusion computes a boolean ELSE branch for the rows the WHEN branches
// have already answered as well, and its decimal cast of an infinity or NaN
// fails the whole query: the operand reaches the cast only where it is
// finite (NULL elsewhere, where the branch's answer is not used).
std::string finite_only(const std::string& operand) {
    return "CASE WHEN abs(" + operand + ") < CAST('Infinity' AS DOUBLE) THEN " + operand + " END";
}

std::string equality_template(const std::string& plain, const std::string& rounded) {
    return "{% if p('digits').is_empty() %}\n" + plain + "\n{% else %}\n" + rounded + "\n{% endif %}";
}

// An array or row compared on Trino and BigQuery.
std::string structured_equality(const std::string& structured) {
    return "    {% if gto(p('expr1')).is_array() or gto(p('expr1')).is_row() %}\n        " + structured +
           "\n    {% else %}\n        ({{ jexpr(p('expr1')) }} = {{ jexpr(p('expr2')) }})\n    {% endif %}";
}

FunctionDocPtr range_doc(std::string description, std::string result, int64_t order, bool negated) {
    FunctionDocSpec spec;
    spec.description = std::move(description);
    spec.display_order = order;
    spec.signatures = {doc_signature(
        {param("expr", "T", "Expression to test"), param("lower", "T", "Minimum value of the range (inclusive)"),
         param("upper", "T", "Maximum value of the range (inclusive)"),
         optional_param("digits", "BIGINT", "Optional decimal precision for numeric comparisons")},
        returns("BOOLEAN", std::move(result)))};
    spec.notes = negated ? bullets({"Returns TRUE if expr < lower OR expr > upper",
                                    "The range includes both bounds",
                                    "NULL comparisons always return NULL (three-valued logic)",
                                    "Opposite of BETWEEN function", "All values must be of comparable types",
                                    "Strings are compared lexicographically, dates chronologically",
                                    "Operator syntax: value NOT BETWEEN lower_bound AND upper_bound"})
                         : bullets({"All three values must be of comparable types",
                                    "The range includes both bounds",
                                    "NULL comparisons always return NULL (three-valued logic)",
                                    "Equivalent to: value >= lower_bound AND value <= upper_bound",
                                    "Strings are compared lexicographically, dates chronologically",
                                    "Supports optional decimal precision for numeric comparisons"});
    if (!negated) spec.see_also = {kOperatorsLink};
    return FunctionDoc::create(std::move(spec));
}

Fn range(std::string name, const std::string& keyword, FunctionDocPtr doc) {
    Fn fn(std::move(name));
    fn.operator_form_factory("between_like", {Value(keyword)}, {{"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__ORDERING)
        .doc(std::move(doc))
        .sql(rounded_range(keyword))
        .datafusion("{% if " + both_intervals("expr", "lower") + " and gto(p('upper')).is_interval() %}(" +
                    std::string(keyword == "NOT BETWEEN" ? "NOT " : "") + "(" +
                    interval_order("{{ jexpr(p('expr')) }}", ">=", "{{ jexpr(p('lower')) }}") + " AND " +
                    interval_order("{{ jexpr(p('expr')) }}", "<=", "{{ jexpr(p('upper')) }}") +
                    ")){% else %}" + rounded_range(keyword) + "{% endif %}")
        .positions({"expr", "lower", "upper", "digits"})
        .inference(I::DYNAMIC);
    return fn;
}

FunctionDocPtr null_test_doc(std::string description, std::string param_text, std::string result, int64_t order,
                             bool negated) {
    FunctionDocSpec spec;
    spec.description = std::move(description);
    spec.display_order = order;
    spec.signatures = {doc_signature({param("expr", "T", std::move(param_text))}, returns("BOOLEAN", std::move(result)))};
    std::string first = negated ? "Opposite of IS_NULL function" : "The only reliable way to test for NULL";
    spec.notes = bullets({first, "Comparing with NULL through = or != gives NULL, never TRUE",
                          "Works with any data type", "Never returns NULL itself",
                          negated ? "Operator syntax: expr IS NOT NULL" : "Operator syntax: expr IS NULL"});
    return FunctionDoc::create(std::move(spec));
}

Fn null_test(std::string name, const std::string& keyword, FunctionDocPtr doc) {
    Fn fn(std::move(name));
    fn.operator_form_factory("postfix_keyword_typed", {Value(keyword)}, {{"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__EQUALITY)
        .sql("({{ jexpr(p('expr')) }} " + keyword + ")")
        .positions({"expr", "type"})
        .inference(I::DYNAMIC)
        .doc(std::move(doc));
    return fn;
}

FunctionDocPtr distinctness_doc(bool displays) {
    FunctionDocSpec spec;
    spec.description = displays ? "Returns TRUE if two values are not distinct, treating NULL values as comparable."
                                : "Returns TRUE if two values are distinct, treating NULL values as comparable.";
    spec.display_order = displays ? 500 : 600;
    spec.signatures = {doc_signature(
        {param("expr1", "T", "First value to compare"), param("expr2", "T", "Second value to compare")},
        returns("BOOLEAN", displays ? "TRUE if values are not distinct, FALSE otherwise"
                                    : "TRUE if values are distinct, FALSE otherwise"))};
    spec.notes = displays ? bullets({"Unlike =, NULL values are treated as comparable",
                                     "NULL DISPLAYS AS NULL is TRUE",
                                     "A value DISPLAYS AS NULL, in either order, is FALSE",
                                     "Both values must be of the same type",
                                     "Standard SQL name: IS_NOT_DISTINCT_FROM", "Opposite of NOT_DISPLAYS_AS function",
                                     "SQL operator syntax: expr1 IS NOT DISTINCT FROM expr2"})
                          : bullets({"Unlike !=, NULL values are treated as comparable",
                                     "NULL NOT DISPLAYS AS NULL is FALSE",
                                     "A value NOT DISPLAYS AS NULL, in either order, is TRUE",
                                     "Both values must be of the same type", "Standard SQL name: IS_DISTINCT_FROM",
                                     "SQL operator syntax: expr1 IS DISTINCT FROM expr2"});
    spec.see_also = {kOperatorsLink,
                     displays ? "[NOT_DISPLAYS_AS](/docs/olvex/syntax_reference/all_functions/comparison/not_displays_as)"
                              : "[DISPLAYS_AS](/docs/olvex/syntax_reference/all_functions/comparison/displays_as)"};
    return FunctionDoc::create(std::move(spec));
}

ValueList distinctness_examples(bool displays) {
    const std::string kw = displays ? " DISPLAYS AS " : " NOT DISPLAYS AS ";
    auto ex = [&](const std::string& a, const std::string& b, bool same, const std::string& note) {
        bool result = displays ? same : !same;
        std::string text = result ? "TRUE" : "FALSE";
        return catalogue::example(a + kw + b, text, out(text, D::BOOLEAN), note);
    };
    return {examples_label("Basic comparisons"),
            ex("1", "1", true, "Same values"),
            ex("1", "2", false, "Different values"),
            examples_label("NULL handling"),
            ex("NULL::BIGINT", "NULL::BIGINT", true, "Both NULL"),
            ex("NULL::BIGINT", "1", false, "NULL vs non-NULL"),
            ex("1", "NULL::BIGINT", false, "Non-NULL vs NULL"),
            examples_label("Other types"),
            ex("1e0", "1e0", true, "Same doubles"),
            ex("NULL::DOUBLE", "NULL::DOUBLE", true, "Both NULL doubles")};
}

Fn distinctness(bool displays) {
    std::string keyword = displays ? "DISPLAYS AS" : "NOT DISPLAYS AS";
    std::string predicate = displays ? "IS NOT DISTINCT FROM" : "IS DISTINCT FROM";
    Fn fn(displays ? "DISPLAYS_AS" : "NOT_DISPLAYS_AS");
    fn.operator_form_factory("binary_keyword", {Value(keyword)}, {{"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__EQUALITY)
        .aliases({displays ? "IS_NOT_DISTINCT_FROM" : "IS_DISTINCT_FROM"})
        .sql("({{ jexpr(p('expr1')) }} " + predicate + " {{ jexpr(p('expr2')) }})")
        .positions({"expr1", "expr2"})
        .inference(I::DYNAMIC)
        .doc(distinctness_doc(displays))
        .examples(distinctness_examples(displays));
    return fn;
}

std::string variadic_list() {
    return "{% for expr in gie(p('exprs')) %}{{ jexpr(expr) }}{{ ', ' if not loop.last }}{% endfor %}";
}

// DuckDB's and DataFusion's GREATEST and LEAST skip NULLs; the documented
// result is NULL as soon as one argument is NULL.
Fn extreme(std::string name, const std::string& fn_name) {
    Fn fn(std::move(name));
    fn.operator_form_factory("format_variadic_op", {Value(fn_name), Value("exprs")})
        .category(C::COMPARISON__ORDERING)
        .sql(fn_name + "(" + variadic_list() + ")")
        .duckdb("CASE\n    WHEN list_bool_or(list_apply(ARRAY[" + variadic_list() +
                "], x -> x IS NULL)) THEN NULL\n    ELSE " + fn_name + "(" + variadic_list() + ")\nEND")
        .datafusion("CASE\n    WHEN {% for expr in gie(p('exprs')) %}{{ jexpr(expr) }} IS NULL"
                    "{{ ' OR ' if not loop.last }}{% endfor %} THEN NULL\n    ELSE " +
                    fn_name + "(" + variadic_list() + ")\nEND")
        .position("exprs", E::DYNAMIC_ARRAY)
        .inference(I::DYNAMIC);
    FunctionDocSpec spec;
    spec.tags = {Tag::SKIP_HOMEPAGE};
    fn.doc(FunctionDoc::create(std::move(spec)));
    return fn;
}

ValueList extreme_examples(bool greatest) {
    const std::string f = greatest ? "GREATEST" : "LEAST";
    auto pick = [&](const std::string& g, const std::string& l) { return greatest ? g : l; };
    return {examples_label("Numeric values"),
            catalogue::example(f + "(1.5, 2.3, 1.1)", pick("2.3", "1.1"), out(pick("2.3", "1.1"), D::DECIMAL), "Decimal values"),
            catalogue::example(f + "(-5, -1, -10)", pick("-1", "-10"), out(pick("-1", "-10"), D::BIGINT), "Negative integers"),
            catalogue::example(f + "(1, 1, 1)", "1", out("1", D::BIGINT), "All values equal"),
            catalogue::example(f + "(NULL::BIGINT, 5, 3)", "NULL::BIGINT", out("NULL", D::BIGINT), "Any NULL argument gives NULL"),
            examples_label("Other types"),
            catalogue::example(f + "('a', 'A')", pick("'a'", "'A'"), out(pick("a", "A"), D::VARCHAR),
                    "Case-sensitive: upper case sorts before lower case"),
            catalogue::example(f + "('apple', 'banana', 'cherry')", pick("'cherry'", "'apple'"),
                    out(pick("cherry", "apple"), D::VARCHAR), "Strings compare lexicographically"),
            catalogue::example(f + "(DATE '2024-01-01', DATE '2024-12-31')", pick("DATE '2024-12-31'", "DATE '2024-01-01'"),
                    out(pick("2024-12-31", "2024-01-01"), D::DATE), pick("Latest date", "Earliest date"))};
}

DocSignaturePtr extreme_signature(const std::string& result) {
    return doc_signature({param("expr", "T", "Expression to compare")}, returns("T", result));
}

const char* kLeastRailroad = R"rr(
Diagram(
  Sequence(
    Terminal("LEAST"),
    Terminal("("),
    Sequence(
      NonTerminal("expr"),
      Terminal(","),
    ),
    Terminal(")"),
  )
))rr";

std::string pattern_template(const std::string& keyword) {
    return "({{ jexpr(p('expr1')) }} " + keyword +
           " {{ jexpr(p('expr2')) }} ESCAPE {% if ne(p('escape')) %}{{ jexpr(p('escape')) }}{% else %}'\\'{% endif %})";
}

// BigQuery has no ESCAPE clause and DataFusion takes none but the backslash:
// both read a backslash as the escape character. A pattern with another
// escape character E is rewritten by one left-to-right pass of a regular
// expression over its characters, so that E and the character after it (E
// itself, a wildcard, a backslash, any other) become a backslash and that
// character, and every other backslash, which is then an ordinary character,
// becomes two; one replacement of E by a backslash after the other could not
// tell a doubled E from E before a backslash. E stands in a bracket
// expression, escaped where it would mean something there. On BigQuery a
// second pass drops the backslash before every character but a wildcard or
// a backslash, which are the escapes it documents.

// E as it stands in the bracket expression; `backslash` is one backslash as
// a string literal of the dialect, and the dialect joins two texts as
// concat_open, the first, sep, the second, concat_close.
std::string escape_class(const std::string& backslash, const std::string& concat_open, const std::string& sep,
                         const std::string& concat_close) {
    const std::string e = "{{ jexpr(p('escape')) }}";
    return "CASE WHEN " + e + " IN (" + backslash + ", ']', '[', '^', '-', '&', '~') THEN " + concat_open +
           backslash + sep + e + concat_close + " ELSE " + e + " END";
}

std::string datafusion_pattern_template(const std::string& keyword) {
    return "({{ jexpr(p('expr1')) }} " + keyword +
           " {% if ne(p('escape')) %}regexp_replace({{ jexpr(p('expr2')) }}, '(?s)[' || " +
           escape_class("'\\'", "", " || ", "") +
           " || '](.)|(\\\\)', '\\\\\\1\\2', 'g'){% else %}{{ jexpr(p('expr2')) }}{% endif %} ESCAPE '\\')";
}

std::string bigquery_pattern_template(const std::string& keyword) {
    return "({{ jexpr(p('expr1')) }} " + keyword +
           " {% if ne(p('escape')) %}REGEXP_REPLACE(REGEXP_REPLACE({{ jexpr(p('expr2')) }}, CONCAT('(?s)[', " +
           escape_class("'\\\\'", "CONCAT(", ", ", ")") +
           ", '](.)|(\\\\\\\\)'), '\\\\\\\\\\\\1\\\\2'), '(?s)(\\\\\\\\[%_\\\\\\\\])|\\\\\\\\(.)', '\\\\1\\\\2')"
           "{% else %}{{ jexpr(p('expr2')) }}{% endif %})";
}

Fn pattern(bool negated) {
    std::string keyword = negated ? "NOT LIKE" : "LIKE";
    Fn fn(negated ? "NOT_LIKE" : "LIKE");
    fn.operator_form_factory("like_keyword", {Value(keyword)}, {{"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__PATTERN_MATCHING)
        .sql(pattern_template(keyword))
        .bigquery(bigquery_pattern_template(keyword))
        .datafusion(datafusion_pattern_template(keyword))
        .positions({"expr1", "expr2", "escape"})
        .inference(I::STATIC)
        .signatures("VARCHAR, VARCHAR, [VARCHAR | EMPTY] -> BOOLEAN");
    FunctionDocSpec spec;
    spec.description = negated ? "Returns TRUE if a string does NOT match a specified pattern with wildcards."
                               : "Returns TRUE if a string matches a specified pattern with wildcards.";
    spec.signatures = {doc_signature(
        {param("string", "VARCHAR", "String expression to test"),
         param("pattern", "VARCHAR", "Pattern string with wildcards (% for any characters, _ for single character)"),
         optional_param("escape", "VARCHAR", "Optional escape character to treat wildcards literally")},
        returns("BOOLEAN", negated ? "TRUE if string does not match pattern, FALSE otherwise"
                                   : "TRUE if string matches pattern, FALSE otherwise"))};
    spec.notes = negated ? bullets({"Opposite of LIKE function", "`%` matches zero or more characters",
                                    "`_` matches exactly one character", "Matching is case-sensitive",
                                    "NULL inputs return NULL", "Operator syntax: string NOT LIKE pattern"})
                         : bullets({"SQL wildcard matching", "`%` matches zero or more characters",
                                    "`_` matches exactly one character", "Matching is case-sensitive",
                                    "NULL inputs return NULL",
                                    "The escape character makes a wildcard literal; the backslash is the common one",
                                    "Operator syntax: string LIKE pattern"});
    spec.see_also = {kOperatorsLink};
    fn.doc(FunctionDoc::create(std::move(spec)));

    auto ex = [&](const std::string& s, const std::string& p, bool matches, const std::string& note) {
        bool result = negated ? !matches : matches;
        std::string text = result ? "TRUE" : "FALSE";
        return catalogue::example(s + " " + keyword + " " + p, text, out(text, D::BOOLEAN), note);
    };
    auto null_ex = [&](const std::string& s, const std::string& p, const std::string& note) {
        return catalogue::example(s + " " + keyword + " " + p, "NULL::BOOLEAN", out("NULL", D::BOOLEAN), note);
    };
    ValueList examples{examples_label("Basic pattern matching"),
                       ex("'hello'", "'h%'", true, "Starts with h"),
                       ex("'hello'", "'%o'", true, "Ends with o"),
                       ex("'hello'", "'%ll%'", true, "Contains ll"),
                       ex("'hello'", "'h_llo'", true, "One character in the middle"),
                       ex("'hello'", "'world'", false, "No match"),
                       ex("'hello'", "'HELLO'", false, "Case-sensitive"),
                       examples_label("NULL handling"),
                       null_ex("NULL::VARCHAR", "'pattern'", "NULL string"),
                       null_ex("'text'", "NULL::VARCHAR", "NULL pattern")};
    if (negated) {
        examples.push_back(examples_label("File extension filtering"));
        examples.push_back(ex("'document.pdf'", "'%.txt'", false, "Not a text file"));
        examples.push_back(ex("'data.csv'", "'%.txt'", false, "Not a text file"));
    } else {
        examples.push_back(examples_label("Advanced patterns"));
        examples.push_back(ex("'100%'", "'100\\%'", true, "Escaped wildcard matches a literal %"));
        examples.push_back(ex("'file.txt'", "'%.txt'", true, "File extension"));
    }
    fn.examples(std::move(examples));
    return fn;
}

Fn membership(bool negated) {
    std::string keyword = negated ? "NOT IN" : "IN";
    Fn fn(negated ? "NOT_IN_LIST" : "IN_LIST");
    fn.operator_form_factory("in_list_like", {Value(keyword)})
        .category(C::COMPARISON__SET_OPERATIONS)
        .sql("({{ jexpr(p('expr')) }} " + keyword +
             " ({% for expr in gie(p('list_of_exprs')) %}{{ jexpr(expr) }}{{ ', ' if not loop.last }}{% endfor %}))")
        .position("expr")
        .position("list_of_exprs", E::DYNAMIC_ARRAY)
        .inference(I::STATIC)
        .signatures("BIGINT, ARRAYBIGINT -> BOOLEAN")
        .signatures("VARCHAR, ARRAYVARCHAR -> BOOLEAN")
        .signatures("BOOLEAN, ARRAYBOOLEAN -> BOOLEAN")
        .signatures("DATE, ARRAYDATE -> BOOLEAN")
        .signatures("TIMESTAMP, ARRAYTIMESTAMP -> BOOLEAN");
    FunctionDocSpec spec;
    spec.description = negated ? "Returns TRUE if a value does NOT exist in a list of values."
                               : "Returns TRUE if a value exists in a list of values.";
    spec.signatures = {doc_signature(
        {param("expr", "T", "Expression to search for"),
         param("list_of_exprs", "ARRAY<T>", "Array or list of values to search in")},
        returns("BOOLEAN", negated ? "TRUE if value is not found in the list, FALSE otherwise"
                                   : "TRUE if value is found in the list, FALSE otherwise"))};
    const char* null_line =
        "NULL handling: if value is NULL, returns NULL; if any list element is NULL and value doesn't match other "
        "elements, returns NULL";
    spec.notes = negated ? bullets({"Value and list elements must be of compatible types",
                                    "Returns TRUE when no element matches, FALSE when one does", null_line,
                                    "Equivalent to a chain of inequalities joined by AND",
                                    "Opposite of IN_LIST function", "Operator syntax: value NOT IN (val1, val2, ...)"})
                         : bullets({"Value and list elements must be of compatible types",
                                    "Returns TRUE when an element matches, FALSE when none does", null_line,
                                    "Equivalent to a chain of equalities joined by OR",
                                    "Operator syntax: value IN (val1, val2, ...)"});
    spec.see_also = {kOperatorsLink};
    fn.doc(FunctionDoc::create(std::move(spec)));

    auto ex = [&](const std::string& v, const std::string& list, bool found, const std::string& note) {
        bool result = negated ? !found : found;
        std::string text = result ? "TRUE" : "FALSE";
        return catalogue::example(v + " " + keyword + " (" + list + ")", text, out(text, D::BOOLEAN), note);
    };
    auto null_ex = [&](const std::string& v, const std::string& list) {
        return catalogue::example(v + " " + keyword + " (" + list + ")", "NULL::BOOLEAN", out("NULL", D::BOOLEAN),
                       "NULL value returns NULL");
    };
    const std::string numbers = "1, 2, 3, 4, 5", fruits = "'apple', 'banana', 'cherry'";
    const std::string dates = "DATE '2024-01-01', DATE '2024-12-31'";
    if (negated)
        fn.examples({examples_label("Numeric values"), ex("6", numbers, false, "Value not in list"),
                     ex("5", numbers, true, "Value in list"), null_ex("NULL::BIGINT", "1, 2, 3"),
                     examples_label("String values"), ex("'grape'", fruits, false, "String not in list"),
                     ex("'apple'", fruits, true, "String in list"), null_ex("NULL::VARCHAR", "'a', 'b', 'c'"),
                     examples_label("Other types"), ex("FALSE", "TRUE", false, "List of one value"),
                     ex("DATE '2024-06-15'", dates, false, "Date not in list")});
    else
        fn.examples({examples_label("Numeric values"), ex("5", numbers, true, "Value in list"),
                     ex("6", numbers, false, "Value not in list"), null_ex("NULL::BIGINT", "1, 2, 3"),
                     examples_label("String values"), ex("'apple'", fruits, true, "String in list"),
                     ex("'grape'", fruits, false, "String not in list"), null_ex("NULL::VARCHAR", "'a', 'b', 'c'"),
                     examples_label("Other types"), ex("TRUE", "TRUE, FALSE", true, "Boolean values"),
                     ex("DATE '2024-01-01'", dates, true, "Date in list")});
    return fn;
}

}  // namespace

void declare_sql_comparison(CatalogueModule& m) {
    m.add("less_than_function", [] {
        return ordering("LESS_THAN", "<",
                        ordering_doc("Returns TRUE if the first value is strictly less than the second value", 100,
                                     "<", "", "less, later is greater"))
            .inference(I::DYNAMIC);
    });
    m.add("greater_than_function", [] {
        return ordering("GREATER_THAN", ">",
                        ordering_doc("Returns TRUE if the first value is strictly greater than the second value", 300,
                                     ">", "", "less, later is greater"))
            .inference(I::DYNAMIC);
    });
    m.add("less_than_or_equal_to__function", [] {
        return ordering("LESS_THAN_OR_EQUALS", "<=",
                        ordering_doc("Returns TRUE if the first value is less than or equal to the second value", 200,
                                     "<=", "TRUE if the values are equal or the first is less than the second",
                                     "less, later is greater"))
            .inference(I::DYNAMIC);
    });
    m.add("greater_than_or_equal_to_function", [] {
        Fn fn = ordering(
            "GREATER_THAN_OR_EQUALS", ">=",
            ordering_doc("Returns TRUE if the first value is greater than or equal to the second value", 400, ">=",
                         "TRUE if the values are equal or the first is greater than the second",
                         "less, later is greater"));
        return with_comparison_signatures(fn);
    });
    m.add("equals_function", [] {
        Fn fn("EQUALS");
        fn.operator_form_factory("binary_op", {Value("=")}, {{"has_digits", Value(true)}, {"prec", Value(int64_t{4})}})
            .category(C::COMPARISON__EQUALITY)
            .doc(equality_doc("Returns TRUE if the first value equals the second value", 100, "=", true))
            .duckdb(equality_template("    ({{ jexpr(p('expr1')) }} = {{ jexpr(p('expr2')) }})",
                                      rounded_equality("ISINF", "ISNAN", "NULL::BOOLEAN", kDigitsDecimal)))
            .trino(equality_template(
                structured_equality("({{ jexpr(p('expr1')) }} IS NOT DISTINCT FROM {{ jexpr(p('expr2')) }})"),
                rounded_equality("is_infinite", "is_nan", "NULL", kDigitsDecimal)))
            .bigquery(equality_template(
                structured_equality("(TO_JSON_STRING({{ jexpr(p('expr1')) }}) = TO_JSON_STRING({{ jexpr(p('expr2')) }}))"),
                // Rounded to the digits asked for, as != rounds: NUMERIC alone
                // keeps nine, and then neither = nor != held for 1 and 1.001.
                rounded_equality("IS_INF", "IS_NAN", "NULL", kDigitsDecimal)))
            // DataFusion has isnan but no isinf: an infinite value is one whose
            // absolute value is the positive infinity.
            .datafusion(datafusion_binary("=", equality_template(
                "    ({{ jexpr(p('expr1')) }} = {{ jexpr(p('expr2')) }})",
                "    CASE\n        WHEN abs({{ jexpr(p('expr1')) }}) = CAST('Infinity' AS DOUBLE) OR abs({{ "
                "jexpr(p('expr2')) }}) = CAST('Infinity' AS DOUBLE) THEN NULL\n        WHEN isnan({{ "
                "jexpr(p('expr1')) }}) OR isnan({{ jexpr(p('expr2')) }}) THEN NULL\n        ELSE (CAST(" +
                    finite_only("{{ jexpr(p('expr1')) }}") + " AS " + kDigitsDecimal + ") = CAST(" +
                    finite_only("{{ jexpr(p('expr2')) }}") + " AS " + kDigitsDecimal + "))\n    END")))
            .positions({"expr1", "expr2", "digits"})
            .inference(I::DYNAMIC);
        return fn;
    });
    m.add("not_equals_function", [] {
        Fn fn("NOT_EQUALS");
        fn.operator_form_factory("binary_op", {Value("!=")}, {{"has_digits", Value(true)}, {"prec", Value(int64_t{4})}})
            .category(C::COMPARISON__EQUALITY)
            .doc(equality_doc("Returns TRUE if the first value does not equal the second value", 200, "!=", false))
            .sql(rounded_binary("!="))
            .datafusion(datafusion_binary("!=", rounded_binary("!=")))
            .positions({"expr1", "expr2", "digits"})
            .inference(I::DYNAMIC);
        return fn;
    });
    m.add("between_function", [] {
        return range("BETWEEN", "BETWEEN",
                     range_doc("Returns TRUE if a value is within a specified range (inclusive)",
                               "TRUE if expr is within the range, FALSE otherwise, NULL if any value is NULL", 500,
                               false));
    });
    m.add("not_between_function", [] {
        return range("NOT_BETWEEN", "NOT BETWEEN",
                     range_doc("Returns TRUE if a value is NOT within a specified range (inclusive).",
                               "TRUE if expr is not within the range, FALSE otherwise, NULL if any value is NULL", 600,
                               true));
    });
    m.add("is_null_function", [] {
        return null_test("IS_NULL", "IS NULL",
                         null_test_doc("Returns TRUE if the expression evaluates to NULL.", "Expression to test for NULL",
                                       "TRUE if expr is NULL, FALSE otherwise", 300, false));
    });
    m.add("is_not_null_function", [] {
        return null_test("IS_NOT_NULL", "IS NOT NULL",
                         null_test_doc("Returns TRUE if the expression does NOT evaluate to NULL.",
                                       "Expression to test for non-NULL", "TRUE if expr is not NULL, FALSE otherwise",
                                       400, true));
    });
    m.add("not_displays_as_function", [] { return distinctness(false); });
    m.add("displays_as_function", [] { return distinctness(true); });
    m.add("greatest_operator", [] {
        OperatorDocSpec spec;
        spec.description = "Returns the greatest (maximum) value from a list of arguments.";
        spec.display_order = 800;
        spec.railroad_diagram = generate_unbounded_railroad("GREATEST", "expr");
        spec.signatures = {extreme_signature("The greatest value")};
        spec.notes = bullets({"All arguments must be of the same or compatible types",
                              "If any argument is NULL, the result is NULL", "Strings are compared lexicographically",
                              "For dates and timestamps, returns the latest", "Accepts any number of arguments",
                              "The maximum across several columns", "Opposite of LEAST function"});
        return Op("GREATEST_OP")
            .display_name("GREATEST")
            .category(C::COMPARISON__ORDERING)
            .doc(OperatorDoc::create(std::move(spec)))
            .examples(extreme_examples(true));
    });
    m.add("greatest_function", [] { return extreme("GREATEST_FN", "GREATEST"); });
    // The LEAST operator's builder carries this name in the catalogue.
    m.add("case_when_operator", [] {
        OperatorDocSpec spec;
        spec.description = "Returns the least (minimum) value from a list of arguments.";
        spec.display_order = 700;
        spec.railroad_diagram = kLeastRailroad;
        spec.signatures = {extreme_signature("The least value")};
        spec.notes = bullets({"All arguments must be of the same or compatible types",
                              "If any argument is NULL, the result is NULL", "Strings are compared lexicographically",
                              "For dates and timestamps, returns the earliest", "Accepts any number of arguments",
                              "The minimum across several columns", "Opposite of GREATEST function"});
        return Op("LEAST_OP")
            .display_name("LEAST")
            .category(C::COMPARISON__ORDERING)
            .doc(OperatorDoc::create(std::move(spec)))
            .examples(extreme_examples(false));
    });
    m.add("least_function", [] { return extreme("LEAST_FN", "LEAST"); });
    m.add("like_function", [] { return pattern(false); });
    m.add("not_like_function", [] { return pattern(true); });
    m.add("in_list_function", [] { return membership(false); });
    m.add("not_in_list_function", [] { return membership(true); });
}

}  // namespace velmora::catalogue
