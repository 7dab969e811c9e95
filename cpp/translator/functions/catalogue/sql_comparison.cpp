// sql.comparison: ordering and equality comparisons, ranges, null and
// distinctness tests, greatest and least, pattern matching and list
// membership.
#include <string>

#include "shared/data_types.hpp"
#include "translator/functions/catalogue/sql_comparison_shared.hpp"

namespace velmora::catalogue {

namespace {

using namespace comparison;

// Rounded comparisons compare both operands as decimals of `digits` places.
// A decimal holds 38 digits; a floating value of 1e22 or more has no digit
// after the point to round (it is a whole number past 2^53), so where an
// operand is that large the two operands are compared as they are, which
// orders them as their rounded values would be. The bound test inside each
// cast keeps an engine that computes both branches (DataFusion) from casting
// a value the decimal cannot hold; it also keeps infinities and NaN out.
constexpr const char* kRoundedBound = "1e22";

// Returns a type as template text; with digits given as 2 it renders as DECIMAL(38,2). The digits
// land in a type parameter, where SQL takes a constant and not an expression, so the argument has
// to render as a literal integer. The places come out of the 38: a value just below 1e22 has 22
// whole digits, which leaves 16 for the fraction.
std::string digits_decimal(LanguageEnum language) {
    // BigQuery's DECIMAL keeps at most nine places; BIGNUMERIC holds them all.
    return std::string(language == LanguageEnum::BIGQUERY ? "BIGNUMERIC" : "DECIMAL") +
           "(38,{{ jexpr(p('digits')) }})";
}

// abs lets one test cover both signs: for -5e22 it compares 5e22 with 1e22 and fails. A NULL
// operand makes the test NULL, which a CASE treats as not met.
std::string within_bound(const std::string& operand) { return "abs(" + operand + ") < " + kRoundedBound; }

// The inner CASE has no ELSE, so a value outside the bound reaches the cast as NULL, which any
// type can hold. That NULL does not show in the result, because rounded_pair picks its rounded
// branch just when both operands are within the bound.
std::string rounded_operand(const std::string& operand, LanguageEnum language) {
    return "CAST(CASE WHEN " + within_bound(operand) + " THEN " + operand + " END AS " + digits_decimal(language) + ")";
}

// Returns template text that renders the argument, not the argument itself: operand("expr1") is {{
// jexpr(p('expr1')) }}. The builders below therefore join strings, and an operand named several
// times is rendered several times in the final SQL.
std::string operand(const std::string& position) { return "{{ jexpr(p('" + position + "')) }}"; }

// `a symbol b` at the requested rounding.
std::string rounded_pair(const std::string& a, const std::string& symbol, const std::string& b, LanguageEnum language) {
    // With two digits, 1.001 = 1.004 passes both bound tests and compares 1.00 with 1.00, so it is
    // TRUE. With 5e22 and 1 the first test fails and the plain values are compared. If either side
    // is NULL the ELSE branch runs, and its comparison yields NULL as SQL expects. Each operand
    // occurs four times in the text.
    return "CASE WHEN " + within_bound(a) + " AND " + within_bound(b) + " THEN (" + rounded_operand(a, language) + " " +
           symbol + " " + rounded_operand(b, language) + ") ELSE (" + a + " " + symbol + " " + b + ") END";
}

// The choice between the plain and the rounded form is made when the template is rendered, not by
// the SQL: without digits the output is just (expr1 < expr2), with no CASE or cast. The language
// matters for the decimal type alone, so the default SQL serves wherever DECIMAL is the right
// name.
std::string rounded_binary(const std::string& symbol, LanguageEnum language = LanguageEnum::SQL) {
    return "{% if p('digits').is_empty() %}\n    (" + operand("expr1") + " " + symbol + " " + operand("expr2") +
           ")\n{% else %}\n    (" + rounded_pair(operand("expr1"), symbol, operand("expr2"), language) +
           ")\n{% endif %}";
}

// DataFusion compares two intervals field by field (months, then days, then
// nanoseconds), so 25 hours came out shorter than 1 day. The seconds of
// their difference order them as a whole, a month counted as 30 days as
// DuckDB counts it; the difference is taken field by field, exactly, before
// it becomes seconds.
std::string interval_order(const std::string& left, const std::string& symbol, const std::string& right) {
    // For 25 hours against 1 day the difference is -1 day and +25 hours, that is -86400 + 90000 =
    // 3600 seconds, so > 0 holds and 25 hours is the longer. The parentheses around each side
    // matter when the right side is itself a sum or difference: without them the minus would apply
    // to its first term alone.
    return "(date_part('epoch', (" + left + ") - (" + right + ")) " + symbol + " 0)";
}

// Returns a bare condition in the template language, without {% if %}, so that callers can extend
// it; range adds a third test for the upper bound. It looks at the types of the arguments while
// rendering and leaves nothing in the SQL.
std::string both_intervals(const std::string& a, const std::string& b) {
    return "gto(p('" + a + "')).is_interval() and gto(p('" + b + "')).is_interval()";
}

// The interval test comes first, so two intervals are compared by their seconds even when digits
// are given. Everything else goes to otherwise, which may be a whole template with its own {% if
// %}; it sits nested in the else branch, so its blocks must be balanced.
std::string datafusion_binary(const std::string& symbol, const std::string& otherwise) {
    return "{% if " + both_intervals("expr1", "expr2") + " %}" +
           interval_order("{{ jexpr(p('expr1')) }}", symbol, "{{ jexpr(p('expr2')) }}") + "{% else %}" + otherwise +
           "{% endif %}";
}

// A range at the requested rounding: each bound compared on its own, as the
// rounding of one pair does not hang on the size of the third value.
std::string rounded_range(const std::string& keyword, LanguageEnum language = LanguageEnum::SQL) {
    // With one digit, 5.04 between 1 and 5 holds: 5.04 rounds to 5.0, and 5.0 <= 5.0, whereas the
    // plain test fails. If upper is 1e30 the second pair falls back to plain values while the
    // first still rounds.
    const std::string within = "(" + rounded_pair(operand("expr"), ">=", operand("lower"), language) + ") AND (" +
                               rounded_pair(operand("expr"), "<=", operand("upper"), language) + ")";
    // Without digits the keyword goes straight into the SQL. With digits there is no BETWEEN left
    // to negate, so NOT is put around the two tests joined by AND. The match is on the exact text
    // NOT BETWEEN; any other spelling takes the positive branch.
    return "{% if p('digits').is_empty() %}\n    (" + operand("expr") + " " + keyword + " " + operand("lower") +
           " AND " + operand("upper") + ")\n{% else %}\n    (" +
           (keyword == "NOT BETWEEN" ? "NOT (" + within + ")" : within) + ")\n{% endif %}";
}

DocSignaturePtr comparison_signature(const std::string& symbol) {
    return doc_signature({param("expr1", "T", "First value to compare"), param("expr2", "T", "Second value to compare"),
                          optional_param("digits", "BIGINT", "Optional decimal precision for numeric comparisons")},
                         returns("BOOLEAN", "TRUE if expr1 " + symbol +
                                                " expr2, FALSE otherwise, NULL if either value is NULL"));
}

// Builds the documentation of the four ordering entries. The notes are joined by hand, because the
// line on equal values is present for <= and >= and absent for < and >, which pass an empty
// string.
FunctionDocPtr ordering_doc(std::string description, int64_t order, const std::string& symbol,
                            std::string or_equal_line, std::string ordering_word) {
    std::string notes = "- Both values must be of comparable types\n"
                        "- NULL comparisons always return NULL (three-valued logic)\n";
    if (!or_equal_line.empty()) notes += "- " + or_equal_line + "\n";
    // ordering_word completes a phrase in brackets: the callers pass "less, later is greater",
    // which reads as (earlier is less, later is greater). It needs no closing bracket of its own.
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

// Common base of <, >, <= and >=. It sets neither inference nor signatures, so each caller has to
// finish the entry: three ask for dynamic inference and the fourth adds explicit signatures.
Fn ordering(std::string name, const std::string& symbol, FunctionDocPtr doc) {
    Fn fn(std::move(name));
    // BigQuery has its own text for the sake of BIGNUMERIC, and DataFusion for the sake of
    // intervals; the general text serves the rest. has_digits is set on the forms made with
    // binary_op, whose third position is the optional digits. The level 4 is repeated in the
    // equality, range and null test entries below, so these bind alike and a change belongs in all
    // of them.
    fn.operator_form_factory("binary_op", {Value(symbol)},
                             {{"has_digits", Value(true)}, {"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__ORDERING)
        .doc(std::move(doc))
        .sql(rounded_binary(symbol))
        .bigquery(rounded_binary(symbol, LanguageEnum::BIGQUERY))
        .datafusion(datafusion_binary(symbol, rounded_binary(symbol)))
        .positions({"expr1", "expr2", "digits"});
    return fn;
}

// Every type of the partial ordering against itself, the digits given as a
// BIGINT or left out.
Fn& with_comparison_signatures(Fn& fn) {
    for (DataTypeEnum t : data_type_subset("partial_ordering")) {
        const std::string& n = enum_name(t);
        // Both operands get the same type name, so no mixed pair is declared here. A type named
        // DATE gives DATE, DATE, [BIGINT | EMPTY] -> BOOLEAN, where EMPTY stands for digits left
        // out.
        fn.signatures(n + ", " + n + ", [BIGINT | EMPTY] -> BOOLEAN");
    }
    return fn;
}

// The two sets of notes differ in their last line alone, so a change to one of the first four
// belongs in both.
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
                             LanguageEnum language) {
    // Joins the test of both operands with OR, so one infinite or NaN operand is enough. For a
    // NULL operand beside an ordinary number the result is NULL, the WHEN is passed over, and the
    // ELSE comparison yields the NULL.
    auto both = [](const std::string& fn) {
        return fn + "(" + operand("expr1") + ") OR " + fn + "(" + operand("expr2") + ")";
    };
    // These tests must come before the rounded pair. Infinity fails the bound test there and would
    // be compared as it is, so Infinity = Infinity would give TRUE instead of NULL. null_text lets
    // a dialect give the NULL a type, as DuckDB does with NULL::BOOLEAN.
    return "    CASE\n        WHEN " + both(isinf) + " THEN " + null_text + "\n        WHEN " + both(isnan) + " THEN " +
           null_text + "\n        ELSE (" + rounded_pair(operand("expr1"), "=", operand("expr2"), language) +
           ")\n    END";
}

// The same switch on digits as in rounded_binary, but with two independent texts, since the plain
// side may branch on arrays and rows and the rounded side has its tests for infinity and NaN.
std::string equality_template(const std::string& plain, const std::string& rounded) {
    return "{% if p('digits').is_empty() %}\n" + plain + "\n{% else %}\n" + rounded + "\n{% endif %}";
}

// An array or row compared on Trino and BigQuery.
std::string structured_equality(const std::string& structured) {
    // The type of expr1 alone decides, while rendering, whether the structured form is used; expr2
    // is taken to be of the same kind. This sits in the branch without digits, so arrays and rows
    // reach it when no digits are given.
    return "    {% if gto(p('expr1')).is_array() or gto(p('expr1')).is_row() %}\n        " + structured +
           "\n    {% else %}\n        ({{ jexpr(p('expr1')) }} = {{ jexpr(p('expr2')) }})\n    {% endif %}";
}

// negated chooses the notes and nothing else. The caller passes the keyword to range separately,
// so the flag and the keyword have to agree.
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
    // The keyword drives the operator form and all the templates. DataFusion compares by seconds
    // only if all three values are intervals: 25 hours between 1 day and 2 days gives 3600 >= 0
    // and -82800 <= 0, hence TRUE. For NOT BETWEEN the same pair is wrapped in NOT ( ).
    fn.operator_form_factory("between_like", {Value(keyword)}, {{"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__ORDERING)
        .doc(std::move(doc))
        .sql(rounded_range(keyword))
        .bigquery(rounded_range(keyword, LanguageEnum::BIGQUERY))
        .datafusion("{% if " + both_intervals("expr", "lower") + " and gto(p('upper')).is_interval() %}(" +
                    std::string(keyword == "NOT BETWEEN" ? "NOT " : "") + "(" +
                    interval_order("{{ jexpr(p('expr')) }}", ">=", "{{ jexpr(p('lower')) }}") + " AND " +
                    interval_order("{{ jexpr(p('expr')) }}", "<=", "{{ jexpr(p('upper')) }}") +
                    ")){% else %}" + rounded_range(keyword) + "{% endif %}")
        .positions({"expr", "lower", "upper", "digits"})
        .inference(I::DYNAMIC);
    return fn;
}

// As with range_doc, negated affects the wording alone and has to match the keyword given to
// null_test.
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
    // The entry takes a second position, type, that the SQL template does not read, so it leaves
    // the general text unchanged. One text is enough here, because IS NULL and IS NOT NULL are
    // standard SQL.
    fn.operator_form_factory("postfix_keyword_typed", {Value(keyword)}, {{"prec", Value(int64_t{4})}})
        .category(C::COMPARISON__EQUALITY)
        .sql("({{ jexpr(p('expr')) }} " + keyword + ")")
        .positions({"expr", "type"})
        .inference(I::DYNAMIC)
        .doc(std::move(doc));
    return fn;
}

}  // namespace

// Registers ten entries itself and leaves the rest to the two calls at the end. Display orders are
// counted per category: LESS_THAN and EQUALS both have 100, one under ordering and one under
// equality. The order of registration differs from them, as > with 300 is added before <= with
// 200.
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
    // The key has two underscores before its last word, and anything that looks the entry up by
    // key has to spell it the same way.
    m.add("less_than_or_equal_to__function", [] {
        return ordering("LESS_THAN_OR_EQUALS", "<=",
                        ordering_doc("Returns TRUE if the first value is less than or equal to the second value", 200,
                                     "<=", "TRUE if the values are equal or the first is less than the second",
                                     "less, later is greater"))
            .inference(I::DYNAMIC);
    });
    m.add("greater_than_or_equal_to_function", [] {
        // A named variable is needed because with_comparison_signatures takes a non-const
        // reference, which a temporary cannot bind to.
        Fn fn = ordering(
            "GREATER_THAN_OR_EQUALS", ">=",
            ordering_doc("Returns TRUE if the first value is greater than or equal to the second value", 400, ">=",
                         "TRUE if the values are equal or the first is greater than the second",
                         "less, later is greater"));
        // The function returns a reference to the local fn, but a lambda without a stated return
        // type deduces a plain Fn, so the entry is copied out. Declaring the lambda to return a
        // reference would leave it pointing at a destroyed object.
        return with_comparison_signatures(fn);
    });
    m.add("equals_function", [] {
        Fn fn("EQUALS");
        // Each of the four dialects gets its own text, and no general one is set. Trino compares
        // arrays and rows with IS NOT DISTINCT FROM, which counts two NULLs as equal, and BigQuery
        // compares their JSON texts. On DataFusion abs makes one comparison with Infinity catch
        // both signs, and the interval test is wrapped around the rest.
        fn.operator_form_factory("binary_op", {Value("=")}, {{"has_digits", Value(true)}, {"prec", Value(int64_t{4})}})
            .category(C::COMPARISON__EQUALITY)
            .doc(equality_doc("Returns TRUE if the first value equals the second value", 100, "=", true))
            .duckdb(equality_template("    ({{ jexpr(p('expr1')) }} = {{ jexpr(p('expr2')) }})",
                                      rounded_equality("ISINF", "ISNAN", "NULL::BOOLEAN", LanguageEnum::DUCKDB)))
            .trino(equality_template(
                structured_equality("({{ jexpr(p('expr1')) }} IS NOT DISTINCT FROM {{ jexpr(p('expr2')) }})"),
                rounded_equality("is_infinite", "is_nan", "NULL", LanguageEnum::TRINO)))
            .bigquery(equality_template(
                structured_equality("(TO_JSON_STRING({{ jexpr(p('expr1')) }}) = TO_JSON_STRING({{ jexpr(p('expr2')) }}))"),
                // Rounded to the digits asked for, as != rounds: NUMERIC alone
                // keeps nine, and then neither = nor != held for 1 and 1.001.
                rounded_equality("IS_INF", "IS_NAN", "NULL", LanguageEnum::BIGQUERY)))
            // DataFusion has isnan but no isinf: an infinite value is one whose
            // absolute value is the positive infinity.
            .datafusion(datafusion_binary("=", equality_template(
                "    ({{ jexpr(p('expr1')) }} = {{ jexpr(p('expr2')) }})",
                "    CASE\n        WHEN abs({{ jexpr(p('expr1')) }}) = CAST('Infinity' AS DOUBLE) OR abs({{ "
                "jexpr(p('expr2')) }}) = CAST('Infinity' AS DOUBLE) THEN NULL\n        WHEN isnan({{ "
                "jexpr(p('expr1')) }}) OR isnan({{ jexpr(p('expr2')) }}) THEN NULL\n        ELSE (" +
                    rounded_pair(operand("expr1"), "=", operand("expr2"), LanguageEnum::DATAFUSION) + ")\n    END")))
            .positions({"expr1", "expr2", "digits"})
            .inference(I::DYNAMIC);
        return fn;
    });
    m.add("not_equals_function", [] {
        Fn fn("NOT_EQUALS");
        // Built on rounded_binary like the orderings, so != rounds both operands through the same
        // rounded_pair as = does: with two digits 1 and 1.001 both become 1.00, and != is FALSE
        // where = is TRUE.
        fn.operator_form_factory("binary_op", {Value("!=")}, {{"has_digits", Value(true)}, {"prec", Value(int64_t{4})}})
            .category(C::COMPARISON__EQUALITY)
            .doc(equality_doc("Returns TRUE if the first value does not equal the second value", 200, "!=", false))
            .sql(rounded_binary("!="))
            .bigquery(rounded_binary("!=", LanguageEnum::BIGQUERY))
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
        // The first argument is the function name with an underscore, the second the SQL keyword
        // with a space. The space matters, because rounded_range and range compare the keyword
        // with that exact text to decide on the negation.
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
    // These two calls add their entries to the same m, so their keys share one module with the ten
    // above.
    comparison::declare_distinctness_and_extremes(m);
    comparison::declare_patterns_and_membership(m);
}

}  // namespace velmora::catalogue
