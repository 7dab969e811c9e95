// sql.conditional: IF, the searched and simple CASE forms and COALESCE.
#include "shared/data_types.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

using C = FunctionCategoryEnum;
using D = DataTypeEnum;
using E = EvaluationModeEnum;
using I = InferenceModeEnum;

// Builds the expected outcome of an example as a pair: the value as text, then its type. out("2",
// D::BIGINT) gives ("2", BIGINT). A NULL outcome is written as the text "NULL" beside its type, so
// the type is still stated when there is no value.
Value out(std::string value, DataTypeEnum type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }

// Serves the function spellings CASE_WHEN, CASE_WHEN_VALUE and COALESCE_FN. Their operator
// counterparts build an OperatorDoc without this tag.
FunctionDocPtr skip_homepage_doc(FunctionDocSpec spec) {
    // The assignment replaces the whole tag list, so tags a caller had put in the spec would be
    // lost. The callers here set none.
    spec.tags = {Tag::SKIP_HOMEPAGE};
    return FunctionDoc::create(std::move(spec));
}

// The railroad text of a CASE form: the simple form names its base after
// CASE; each WHEN holds `match` (a condition or a value to match).
std::string case_railroad(bool with_base, const std::string& match) {
    // The first literal is wrapped in std::string because two plain literals cannot be joined with
    // +. `match` goes between quotes unescaped, so it must not hold a quote itself. The names
    // when_base, result and default, and the two values passed as `match`, are spelled like the
    // parameters in the operators' signatures; rename them together. With a base the order is
    // CASE, when_base, one or more WHEN/THEN pairs, an optional ELSE, END.
    return std::string("\nDiagram(\n  Sequence(\n    Terminal(\"CASE\"),\n") +
           (with_base ? "    NonTerminal(\"when_base\"),\n" : "") +
           "    OneOrMore(\n      Sequence(\n        Terminal(\"WHEN\"),\n        NonTerminal(\"" + match +
           "\"),\n        Terminal(\"THEN\"),\n        NonTerminal(\"result\"),\n      )\n    ),\n"
           "    Choice(0,\n      Skip(),\n      Sequence(Terminal(\"ELSE\"), NonTerminal(\"default\")),\n    ),\n"
           "    Terminal(\"END\"),\n  )\n)";
}

// Keeps the notes of the operator and the function form of the searched CASE in step. `function`
// is true for the array form, which alone has lengths to agree.
std::string searched_case_notes(bool function) {
    std::string notes = bullets({"Conditions are evaluated in order; the first true one wins (short-circuit)",
                                 "THEN values and the ELSE value must be of compatible types",
                                 "If no condition matches and else is not provided, returns NULL"});
    // Added after bullets has built the list, so the text brings its own newline and dash. The
    // rule comes from the CASE_WHEN template, which pairs the nth condition with the nth result.
    if (function) notes += "\n- The when and then arrays must have the same length";
    return notes;
}

// The counterpart for the simple CASE. Matching by equality means that a NULL base matches no
// WHEN, not even WHEN NULL, so such a row ends at the ELSE value, or at NULL without one.
std::string simple_case_notes(bool function) {
    std::string notes = bullets({"Values are compared with the base by equality, in order; the first match wins",
                                 "THEN values and the ELSE value must be of compatible types",
                                 "If no value matches and else is not provided, returns NULL"});
    if (function) notes += "\n- The values_to_match and then arrays must have the same length";
    return notes;
}

// Shared by the operator and function entries of the same CASE form, so that both describe the
// result in the same words.
const char* kSearchedCaseReturn = "the value corresponding to the first true condition, or else value if none match";
const char* kSimpleCaseReturn = "the value corresponding to the first match, or else value if none match";

}  // namespace

// Registers the entries one by one, each under a key with a lambda that builds it. The lambdas
// capture nothing, so they depend on file-level helpers and not on locals of this function. The
// CASE forms and COALESCE have two entries each: the operator entry holds the documentation and
// the diagram, the function entry holds the SQL template and the argument positions. IF has a
// single entry that does both.
void declare_sql_conditional(CatalogueModule& m) {
    // The result follows three cases: TRUE gives true_value, FALSE gives false_value or NULL if
    // that is left out, and NULL gives NULL. Both templates below must keep all three.
    m.add("if_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns one value if a condition is true, another if false";
        doc.display_order = 100;
        doc.signatures = {doc_signature(
            {param("condition", "BOOLEAN", "Boolean expression to evaluate"),
             param("true_value", "T", "Value to return if condition is TRUE"),
             optional_param("false_value", "T", "Value to return if condition is FALSE (optional, defaults to NULL)")},
            returns("T", "true_value if condition is TRUE, false_value if FALSE, NULL if condition is NULL"))};
        doc.notes = bullets({"The condition must be BOOLEAN", "Both values must be of compatible types",
                             "If condition is NULL, returns NULL",
                             "If false_value is omitted, returns NULL when condition is FALSE",
                             "Only the returned branch is evaluated"});
        // SQL's own IF treats a NULL condition as not true and would return the third argument, so
        // IF(NULL, 1, 2) would give 2. The outer IF catches NULL first and makes the result NULL.
        // With false_value left out, IF(FALSE, 100) becomes IF(FALSE IS NULL, NULL, IF(FALSE, 100,
        // NULL)), which gives NULL. In the DataFusion form the same call has no WHEN FALSE arm,
        // and a CASE without a match and without ELSE is NULL as well.
        return Fn("IF")
            .category(C::CONDITIONAL)
            .doc(FunctionDoc::create(std::move(doc)))
            .sql("IF({{ jexpr(p('condition')) }} IS NULL, NULL, IF({{ jexpr(p('condition')) }}, {{ "
                 "jexpr(p('true_value')) }}{% if ne(p('false_value')) %}, {{ jexpr(p('false_value')) }}{% else %}, "
                 "NULL{% endif %}))")
            // DataFusion has no IF function; a CASE on the condition's value
            // gives the same three outcomes (a NULL condition matches
            // neither). A searched CASE would not do: DataFusion rewrites one
            // of BOOLEAN values into AND and OR, which compute both branches
            // for every row, so IF(x = 0, FALSE, 10 // x > 1) failed on the
            // division that the condition guards.
            .datafusion("CASE {{ jexpr(p('condition')) }} WHEN TRUE THEN {{ jexpr(p('true_value')) }}"
                        "{% if ne(p('false_value')) %} WHEN FALSE THEN {{ jexpr(p('false_value')) }}{% endif %} END")
            .positions({"condition", "true_value", "false_value"})
            .inference(I::DYNAMIC)
            .examples({catalogue::example("IF(TRUE, 1, 2)", "1", out("1", D::BIGINT), "TRUE condition returns true_value"),
                       catalogue::example("IF(FALSE, 1, 2)", "2", out("2", D::BIGINT), "FALSE condition returns false_value"),
                       catalogue::example("IF(NULL::BOOLEAN, 1, 2)", "NULL::BIGINT", out("NULL", D::BIGINT),
                               "NULL condition returns NULL"),
                       catalogue::example("IF(5 > 3, 'yes', 'no')", "'yes'", out("yes", D::VARCHAR), "Comparison as condition"),
                       catalogue::example("IF(2 > 3, 'yes', 'no')", "'no'", out("no", D::VARCHAR), "False comparison"),
                       catalogue::example("IF(TRUE, 100)", "100", out("100", D::BIGINT), "Omit false_value"),
                       catalogue::example("IF(FALSE, 100)", "NULL::BIGINT", out("NULL", D::BIGINT),
                               "Omit false_value, returns NULL when FALSE")});
    });
    // Describes the written CASE WHEN syntax and carries no SQL. The link to "CASE_WHEN" is by
    // name and must follow the name given to Fn in the next entry.
    m.add("case_when_operator", [] {
        OperatorDocSpec doc;
        doc.description = "Returns the result of the first condition that evaluates to true";
        doc.display_order = 200;
        doc.railroad_diagram = case_railroad(false, "condition");
        doc.signatures = {doc_signature(
            {param("condition", "BOOLEAN", "Boolean conditions to evaluate in order"),
             param("result", "T", "Value to return, corresponding to each when condition"),
             optional_param("default", "T", "Value to return if no condition is true (optional)")},
            returns("T", kSearchedCaseReturn))};
        doc.notes = searched_case_notes(false);
        return Op("CASE_WHEN_OP")
            .display_name("CASE WHEN")
            .linked_functions({"CASE_WHEN"})
            .category(C::CONDITIONAL)
            .doc(OperatorDoc::create(std::move(doc)));
    });
    // Takes the conditions and the results as two parallel arrays instead of WHEN/THEN pairs. It
    // has the same display order as the operator entry, 200.
    m.add("case_when_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the result of the first condition that evaluates to true";
        doc.display_order = 200;
        doc.signatures = {doc_signature(
            {param("when", "ARRAY<BOOLEAN>", "Array of boolean conditions to evaluate in order"),
             param("then", "ARRAY<T>", "Array of values to return, corresponding to each when condition"),
             optional_param("else", "T", "Value to return if no condition is true (optional)")},
            returns("T", kSearchedCaseReturn))};
        doc.notes = searched_case_notes(true);
        // The template walks both arrays in step and writes one WHEN line per pair. ARRAY[FALSE,
        // TRUE, FALSE] with ARRAY[1, 2, 3] and 999 becomes WHEN FALSE THEN 1, WHEN TRUE THEN 2,
        // WHEN FALSE THEN 3, ELSE 999, which gives 2. Without `else` the ELSE line is dropped and
        // SQL itself supplies NULL. The arrays need at least one element, as a CASE with no WHEN
        // is not valid SQL. The result type depends on the arguments, hence DYNAMIC inference and
        // no signatures.
        return Fn("CASE_WHEN")
            .operator_form("format_case_when")
            .category(C::CONDITIONAL)
            .inference(I::DYNAMIC)
            .doc(skip_homepage_doc(std::move(doc)))
            .sql("CASE\n{% for when, then in zip(gie(p('when')), gie(p('then'))) %}    WHEN {{ jexpr(when) }} THEN {{ "
                 "jexpr(then) }}\n{% endfor %}{% if ne(p('else')) %}    ELSE {{ jexpr(p('else')) }}\n{% endif %}END")
            .position("when", E::DYNAMIC_ARRAY)
            .position("then", E::DYNAMIC_ARRAY)
            .position("else")
            .examples({catalogue::example("CASE_WHEN(ARRAY[FALSE, TRUE, FALSE], ARRAY[1, 2, 3], 999)", "2", out("2", D::BIGINT),
                               "Second condition matches"),
                       catalogue::example("CASE_WHEN(ARRAY[FALSE, FALSE], ARRAY[1, 2], 999)", "999", out("999", D::BIGINT),
                               "No condition matches, returns else value"),
                       catalogue::example("CASE_WHEN(ARRAY[TRUE, TRUE], ARRAY[1, 2], 999)", "1", out("1", D::BIGINT),
                               "First condition matches (short-circuits)"),
                       catalogue::example("CASE_WHEN(ARRAY[FALSE, FALSE], ARRAY[1, 2])", "NULL::BIGINT", out("NULL", D::BIGINT),
                               "No match, no else, returns NULL")});
    });
    // Two type letters are used because the compared values and the results are independent: T
    // covers the base and the values to match, U the results and the default. Matching strings can
    // thus return numbers.
    m.add("case_when_value_operator", [] {
        OperatorDocSpec doc;
        doc.description = "Returns the result corresponding to the first matching value in a simple case expression";
        doc.display_order = 300;
        doc.railroad_diagram = case_railroad(true, "value_to_match");
        doc.signatures = {doc_signature(
            {param("when_base", "T", "Expression to compare against values"),
             param("value_to_match", "T", "Values to match against when_base (one per WHEN clause)"),
             param("result", "U", "Value to return, corresponding to each matching value"),
             param("default", "U", "Value to return if no value matches")},
            returns("U", kSimpleCaseReturn))};
        doc.notes = simple_case_notes(false);
        return Op("CASE_WHEN_VALUE_OP")
            .display_name("CASE WHEN VALUE")
            .linked_functions({"CASE_WHEN_VALUE"})
            .category(C::CONDITIONAL)
            .doc(OperatorDoc::create(std::move(doc)));
    });
    // The array form of the simple CASE. Values to match share the type of the base, while `then`
    // and `else` share the result type.
    m.add("case_when_value_function", [] {
        FunctionDocSpec doc;
        doc.description = "Returns the result corresponding to the first matching value in a simple case expression";
        doc.display_order = 300;
        doc.signatures = {doc_signature(
            {param("when_base", "T", "Expression to compare against values"),
             param("values_to_match", "ARRAY<T>", "Array of values to match against when_base"),
             param("then", "ARRAY<U>", "Array of values to return, corresponding to each match value"),
             param("else", "U", "Value to return if no value matches")},
            returns("U", kSimpleCaseReturn))};
        doc.notes = simple_case_notes(true);
        // The base is written once after CASE, and the pairs follow as in CASE_WHEN. For base 2
        // with ARRAY[1, 2, 3] and ARRAY['a', 'b', 'c'] the SQL reads CASE 2 WHEN 1 THEN 'a' WHEN 2
        // THEN 'b' WHEN 3 THEN 'c' ELSE 'z' END and gives 'b'; base 5 matches nothing and gives
        // 'z'. The position order must stay base, values, results, else, since calls pass their
        // arguments in that order.
        return Fn("CASE_WHEN_VALUE")
            .operator_form("format_case_when_value")
            .category(C::CONDITIONAL)
            .doc(skip_homepage_doc(std::move(doc)))
            .sql("CASE {{ jexpr(p('when_base')) }}\n{% for value_to_match, then in zip(gie(p('values_to_match')), "
                 "gie(p('then'))) %}    WHEN {{ jexpr(value_to_match) }} THEN {{ jexpr(then) }}\n{% endfor %}{% if "
                 "ne(p('else')) %}    ELSE {{ jexpr(p('else')) }}\n{% endif %}END")
            .position("when_base")
            .position("values_to_match", E::DYNAMIC_ARRAY)
            .position("then", E::DYNAMIC_ARRAY)
            .position("else")
            .inference(I::DYNAMIC)
            .examples({catalogue::example("CASE_WHEN_VALUE(2, ARRAY[1, 2, 3], ARRAY['a', 'b', 'c'], 'z')", "'b'",
                               out("b", D::VARCHAR), "Value 2 matches position 2, returns 'b'"),
                       catalogue::example("CASE_WHEN_VALUE(5, ARRAY[1, 2, 3], ARRAY['a', 'b', 'c'], 'z')", "'z'",
                               out("z", D::VARCHAR), "Value 5 not in array, returns else value"),
                       catalogue::example("CASE_WHEN_VALUE('cat', ARRAY['dog', 'cat', 'bird'], ARRAY[1, 2, 3], 999)", "2",
                               out("2", D::BIGINT), "String matching")});
    });
    // Holds the documentation and the examples in the usual spelling, COALESCE(a, b, ...). The SQL
    // comes from COALESCE_FN below.
    m.add("coalesce_operator", [] {
        OperatorDocSpec doc;
        doc.description = "Returns the first non-NULL value from a list of values";
        doc.display_order = 400;
        doc.railroad_diagram = generate_unbounded_railroad("COALESCE", "value");
        // One parameter stands for the whole list of values, which has no fixed length.
        doc.signatures = {doc_signature({param("value", "T", "Value to evaluate")},
                                        returns("T", "the first non-NULL value, or NULL if all values are NULL"))};
        doc.notes = bullets({"Values are evaluated from left to right",
                             "The first non-NULL value is returned at once", "Returns NULL only when all values are NULL",
                             "All values must be of the same or compatible types",
                             "Gives default values for NULL columns"});
        return Op("COALESCE_OP")
            .display_name("COALESCE")
            .category(C::CONDITIONAL)
            .doc(OperatorDoc::create(std::move(doc)))
            .examples({examples_label("Basic usage"),
                       catalogue::example("COALESCE(1, 2, 3)", "1", out("1", D::BIGINT), "First value is non-NULL"),
                       catalogue::example("COALESCE(NULL::BIGINT, 2, 3)", "2", out("2", D::BIGINT), "Skip NULL, return second value"),
                       catalogue::example("COALESCE(NULL::BIGINT, NULL::BIGINT, 42)", "42", out("42", D::BIGINT),
                               "Skip multiple NULLs"),
                       examples_label("Other types"),
                       catalogue::example("COALESCE(NULL::VARCHAR, 'default')", "'default'", out("default", D::VARCHAR),
                               "Provide default for NULL string")});
    });
    // Receives the values as one array and writes them out as separate arguments. The separator is
    // left off after the last element, so ARRAY[NULL::BIGINT, 3] becomes a two-argument COALESCE
    // that gives 3. An empty array would leave COALESCE without arguments, so at least one value
    // is needed.
    m.add("coalesce_function", [] {
        // A named object is used instead of a returned chain because the signatures are added in a
        // loop.
        Fn fn("COALESCE_FN");
        fn.operator_form_factory("format_variadic_op", {Value("COALESCE"), Value("values")})
            .category(C::CONDITIONAL)
            .sql("COALESCE({% for value in gie(p('values')) %}{{ jexpr(value) }}{{ ', ' if not loop.last }}{% endfor %})")
            .position("values", E::DYNAMIC_ARRAY)
            .inference(I::STATIC);
        // Inference is STATIC here, so the types must be spelled out: one signature per scalar
        // type, from the list of that type to the type itself. A type that joins the "scalar"
        // subset gets its signature without a change here.
        for (DataTypeEnum t : data_type_subset("scalar"))
            fn.signatures(enum_name(type_to_typelist(t)) + " -> " + enum_name(t));
        // The empty spec yields a doc with nothing set but the tag; the description is in the
        // operator entry.
        fn.doc(skip_homepage_doc({}))
            .examples({catalogue::example("COALESCE_FN(ARRAY[NULL::BIGINT, 3])", "3", out("3", D::BIGINT),
                               "Array syntax, skip NULL, return 3")});
        return fn;
    });
}

}  // namespace velmora::catalogue
