// sql.comparison: pattern matching and list membership.
#include "translator/functions/catalogue/sql_comparison_shared.hpp"

namespace velmora::catalogue::comparison {

namespace {

// The ESCAPE clause is written in either case, with a backslash when no escape argument is given,
// so the result does not hang on a dialect's own default. LIKE on 'a' and 'b' renders as ('a' LIKE
// 'b' ESCAPE '\').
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
    // The choice is made in the generated SQL, at run time, because the escape argument may be any
    // expression. An E of ^ has to become \^, since [^ would open a negated class, and ] would
    // close the class early. An E of ! needs nothing and is used as it is.
    const std::string e = "{{ jexpr(p('escape')) }}";
    return "CASE WHEN " + e + " IN (" + backslash + ", ']', '[', '^', '-', '&', '~') THEN " + concat_open +
           backslash + sep + e + concat_close + " ELSE " + e + " END";
}

// Group 1 catches the character after E and group 2 a lone backslash; only one of them is filled
// per match, so the replacement "backslash, group 1, group 2" serves both cases. With E = !, 100!%
// becomes 100\%, a!!b becomes a\!b, and a\b becomes a\\b. E is tried first, so when E is itself a
// backslash its pairs stay as they are. The 'g' flag is needed to go beyond the first match.
std::string datafusion_pattern_template(const std::string& keyword) {
    // Backslashes pass through two readers here, the C++ literal and the regular expression, as
    // the SQL string keeps them unchanged. Four in the source are two in the SQL and match one in
    // the pattern.
    return "({{ jexpr(p('expr1')) }} " + keyword +
           " {% if ne(p('escape')) %}regexp_replace({{ jexpr(p('expr2')) }}, '(?s)[' || " +
           escape_class("'\\'", "", " || ", "") +
           " || '](.)|(\\\\)', '\\\\\\1\\2', 'g'){% else %}{{ jexpr(p('expr2')) }}{% endif %} ESCAPE '\\')";
}

// The same first pass as for DataFusion, then a second one around it. With E = !, a!!b becomes
// a\!b and then a!b, while 100!% becomes 100\% and stays so, because group 1 of the second pass
// keeps a backslash before %, _ or another backslash. Without an escape argument the pattern is
// passed on untouched.
std::string bigquery_pattern_template(const std::string& keyword) {
    // BigQuery string literals process backslashes too, which adds a third reader: eight in the
    // source are four in the SQL text, two in the regular expression and one matched character.
    // This is also why the backslash literal handed to escape_class is doubled compared with the
    // DataFusion one. Count all the layers before editing any of these strings.
    return "({{ jexpr(p('expr1')) }} " + keyword +
           " {% if ne(p('escape')) %}REGEXP_REPLACE(REGEXP_REPLACE({{ jexpr(p('expr2')) }}, CONCAT('(?s)[', " +
           escape_class("'\\\\'", "CONCAT(", ", ", ")") +
           ", '](.)|(\\\\\\\\)'), '\\\\\\\\\\\\1\\\\2'), '(?s)(\\\\\\\\[%_\\\\\\\\])|\\\\\\\\(.)', '\\\\1\\\\2')"
           "{% else %}{{ jexpr(p('expr2')) }}{% endif %})";
}

// Builds LIKE or NOT LIKE from one flag. The same keyword feeds the operator form, the three SQL
// templates and the example texts, so they cannot drift apart.
Fn pattern(bool negated) {
    std::string keyword = negated ? "NOT LIKE" : "LIKE";
    Fn fn(negated ? "NOT_LIKE" : "LIKE");
    // The general template applies except on BigQuery and DataFusion, which get their own
    // rewriting forms. All three read the arguments by the names listed in positions(), and the
    // signature marks the third, escape, as one that may be EMPTY.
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

    // `matches` says whether the pattern fits, regardless of negation. 'hello' against 'h%' is
    // passed as true and documented as TRUE for LIKE and FALSE for NOT LIKE.
    auto ex = [&](const std::string& s, const std::string& p, bool matches, const std::string& note) {
        bool result = negated ? !matches : matches;
        std::string text = result ? "TRUE" : "FALSE";
        return catalogue::example(s + " " + keyword + " " + p, text, out(text, D::BOOLEAN), note);
    };
    // No flag for the outcome is needed, because negating NULL is still NULL and both functions
    // share these rows.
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
    // The closing rows differ by function. In the negated branch `false` still means that the
    // pattern does not fit, so both file names are shown with the result TRUE.
    if (negated) {
        examples.push_back(examples_label("File extension filtering"));
        examples.push_back(ex("'document.pdf'", "'%.txt'", false, "Not a text file"));
        examples.push_back(ex("'data.csv'", "'%.txt'", false, "Not a text file"));
    } else {
        examples.push_back(examples_label("Advanced patterns"));
        // The C++ literal yields '100\%' in the documented SQL. The example names no escape
        // character and so relies on the backslash that the templates assume by default.
        examples.push_back(ex("'100%'", "'100\\%'", true, "Escaped wildcard matches a literal %"));
        examples.push_back(ex("'file.txt'", "'%.txt'", true, "File extension"));
    }
    // The vector is moved away here, so further rows have to be added before this line.
    fn.examples(std::move(examples));
    return fn;
}

// Builds IN or NOT IN from one flag. The list arrives as a single array parameter and is written
// out element by element, so 5 with the list 1, 2, 3 renders as (5 IN (1, 2, 3)), with no comma
// after the last element.
Fn membership(bool negated) {
    std::string keyword = negated ? "NOT IN" : "IN";
    Fn fn(negated ? "NOT_IN_LIST" : "IN_LIST");
    // One signature is declared for each supported element type, always with the value and the
    // array of the same type; supporting another type means adding a line in the same form.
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
    // Shared by both note lists because negation leaves NULL unchanged. 5 IN (1, NULL) is NULL, as
    // the unknown element might be 5, whereas 1 IN (1, NULL) is TRUE and 1 NOT IN (1, NULL) is
    // FALSE, since a match settles the answer.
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

    // `found` tells whether the value is in the list, not what the function returns: 6 against 1
    // to 5 is passed as false and comes out FALSE for IN and TRUE for NOT IN.
    auto ex = [&](const std::string& v, const std::string& list, bool found, const std::string& note) {
        bool result = negated ? !found : found;
        std::string text = result ? "TRUE" : "FALSE";
        return catalogue::example(v + " " + keyword + " (" + list + ")", text, out(text, D::BOOLEAN), note);
    };
    // The value passed in is a NULL with a cast, such as NULL::BIGINT, which gives it the type of
    // the list elements.
    auto null_ex = [&](const std::string& v, const std::string& list) {
        return catalogue::example(v + " " + keyword + " (" + list + ")", "NULL::BOOLEAN", out("NULL", D::BOOLEAN),
                       "NULL value returns NULL");
    };
    const std::string numbers = "1, 2, 3, 4, 5", fruits = "'apple', 'banana', 'cherry'";
    const std::string dates = "DATE '2024-01-01', DATE '2024-12-31'";
    // Two separate lists, as each function opens with a row whose result is TRUE: a missing value
    // for NOT IN, a present one for IN. The flag passed to ex keeps its meaning in both.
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

// Here `false` selects the plain form and `true` the negated one, the reverse of distinctness(),
// where `true` gives the form without NOT. The keys are separate from the names set inside the
// builders: in_list_function yields the entry called IN_LIST.
void declare_patterns_and_membership(CatalogueModule& m) {
    m.add("like_function", [] { return pattern(false); });
    m.add("not_like_function", [] { return pattern(true); });
    m.add("in_list_function", [] { return membership(false); });
    m.add("not_in_list_function", [] { return membership(true); });
}

}  // namespace velmora::catalogue::comparison
