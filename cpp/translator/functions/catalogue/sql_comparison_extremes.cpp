// sql.comparison: distinctness tests, GREATEST and LEAST.
#include "translator/functions/catalogue/sql_comparison_shared.hpp"

namespace velmora::catalogue::comparison {

namespace {

// Serves both functions of the pair: with `displays` true it documents DISPLAYS_AS, with false
// NOT_DISPLAYS_AS. Each text is chosen by its own conditional, so a change to one wording needs
// its mirrored counterpart in the other arm. `spec` is moved into the finished doc at the end, so
// nothing may read it after that.
FunctionDocPtr distinctness_doc(bool displays) {
    FunctionDocSpec spec;
    spec.description = displays ? "Returns TRUE if two values are not distinct, treating NULL values as comparable."
                                : "Returns TRUE if two values are distinct, treating NULL values as comparable.";
    spec.display_order = displays ? 500 : 600;
    spec.signatures = {doc_signature(
        {param("expr1", "T", "First value to compare"), param("expr2", "T", "Second value to compare")},
        returns("BOOLEAN", displays ? "TRUE if values are not distinct, FALSE otherwise"
                                    : "TRUE if values are distinct, FALSE otherwise"))};
    // The two bullet lists give opposite answers for the same inputs: NULL against NULL is TRUE
    // here and FALSE in the negated list, a value against NULL the other way round. These rules
    // are also what distinctness_examples demonstrates, so both places have to agree.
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
    // The second link points to the opposite function, not to the one being documented.
    spec.see_also = {kOperatorsLink,
                     displays ? "[NOT_DISPLAYS_AS](/docs/olvex/syntax_reference/all_functions/comparison/not_displays_as)"
                              : "[DISPLAYS_AS](/docs/olvex/syntax_reference/all_functions/comparison/displays_as)"};
    return FunctionDoc::create(std::move(spec));
}

// Writes one set of rows for both functions. `same` states whether the two values count as not
// distinct, whichever keyword is being shown, and the lambda turns it into the answer for that
// keyword.
ValueList distinctness_examples(bool displays) {
    const std::string kw = displays ? " DISPLAYS AS " : " NOT DISPLAYS AS ";
    auto ex = [&](const std::string& a, const std::string& b, bool same, const std::string& note) {
        // For example, NULL::BIGINT against 1 is passed with `same` false, which gives FALSE for
        // DISPLAYS AS and TRUE for NOT DISPLAYS AS. Rows must therefore never be written with the
        // answer already negated.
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

// Builds either function from one flag. The keyword goes to the operator form and the predicate to
// the generated SQL, while the examples spell the keyword again on their own in
// distinctness_examples, so renaming it means editing both.
Fn distinctness(bool displays) {
    std::string keyword = displays ? "DISPLAYS AS" : "NOT DISPLAYS AS";
    // The NOT changes sides here: DISPLAYS AS becomes IS NOT DISTINCT FROM, and NOT DISPLAYS AS
    // becomes IS DISTINCT FROM. With arguments 1 and 2, distinctness(true) renders (1 IS NOT
    // DISTINCT FROM 2), which is FALSE.
    std::string predicate = displays ? "IS NOT DISTINCT FROM" : "IS DISTINCT FROM";
    Fn fn(displays ? "DISPLAYS_AS" : "NOT_DISPLAYS_AS");
    // The names given to positions() are the ones the template looks up through p(), so they have
    // to change together. The outer parentheses keep the predicate whole when it is placed inside
    // a larger expression.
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

// Template text that joins the arguments with commas and puts none after the last, so 1, 2 and 3
// render as "1, 2, 3". It adds no brackets: the caller wraps it as a call or as an ARRAY literal.
// It depends on the parameter being called exprs.
std::string variadic_list() {
    return "{% for expr in gie(p('exprs')) %}{{ jexpr(expr) }}{{ ', ' if not loop.last }}{% endfor %}";
}

// DuckDB's and DataFusion's GREATEST and LEAST skip NULLs; the documented
// result is NULL as soon as one argument is NULL.
Fn extreme(std::string name, const std::string& fn_name) {
    // `name` is the catalogue entry's name and is moved from here, so later lines must use
    // `fn_name`, the SQL function that is called.
    Fn fn(std::move(name));
    // The general form is the bare call; the DuckDB and DataFusion forms put a NULL test in front
    // of it. For 1, NULL, 3 DuckDB maps the array to false, true, false and ORs it to true, while
    // DataFusion spells out 1 IS NULL OR NULL IS NULL OR 3 IS NULL. IS NULL never yields NULL
    // itself, so ELSE is reached only when no argument is NULL. Both forms write every argument
    // twice.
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
    // Only a tag is set here. Description, signature, notes and examples are attached to the
    // matching operator entry in declare_distinctness_and_extremes, so documentation edits belong
    // there.
    FunctionDocSpec spec;
    spec.tags = {Tag::SKIP_HOMEPAGE};
    fn.doc(FunctionDoc::create(std::move(spec)));
    return fn;
}

ValueList extreme_examples(bool greatest) {
    const std::string f = greatest ? "GREATEST" : "LEAST";
    // Takes the GREATEST answer first and the LEAST answer second; swapping them would exchange
    // the documented results. It returns a copy, so the temporaries made from the literals need
    // not outlive the call.
    auto pick = [&](const std::string& g, const std::string& l) { return greatest ? g : l; };
    // Each answer appears twice in different spelling: as SQL, with quotes or a DATE prefix, and
    // as the bare output value. LEAST('a', 'A') thus pairs 'A' in quotes with a plain A. The NULL
    // row needs no pick, since both functions give NULL.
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

// The rr delimiter is required: the text contains a closing parenthesis directly followed by a
// quote, in the Terminal for ")", which would end a raw string without a delimiter.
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

}  // namespace

// Each key is paired with a function that builds the entry. For distinctness, `false` selects the
// NOT form. GREATEST and LEAST get two entries each: an operator holding the documentation and
// examples, and a function holding the SQL.
void declare_distinctness_and_extremes(CatalogueModule& m) {
    m.add("not_displays_as_function", [] { return distinctness(false); });
    m.add("displays_as_function", [] { return distinctness(true); });
    m.add("greatest_operator", [] {
        OperatorDocSpec spec;
        spec.description = "Returns the greatest (maximum) value from a list of arguments.";
        spec.display_order = 800;
        spec.railroad_diagram = generate_unbounded_railroad("GREATEST", "expr");
        spec.signatures = {extreme_signature("The greatest value")};
        // The NULL bullet describes what extreme() generates; on DuckDB and DataFusion it holds
        // only because of the CASE there.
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
        // The lambda captures nothing and can still read this diagram because it is a
        // namespace-scope variable.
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
}

}  // namespace velmora::catalogue::comparison
