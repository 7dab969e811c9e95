// Boolean quantifiers over the elements of an array (ALL, ANY and NONE,
// each an operator entry and the function entry that takes the values as
// one array), the element-wise negation, and FLATTEN(a, b, ...).
//
// The quantifiers follow the logic of AND and OR: a false element makes ALL
// false and a true one makes ANY true; otherwise a NULL element makes the
// answer NULL. An empty array gives NULL to ALL and ANY and TRUE to NONE.
// DuckDB's list_bool_and and list_bool_or, and DataFusion's array_min and
// array_max, pass NULL elements over: the texts add what the NULL elements
// say. Trino and BigQuery have none of all(), any(), none() or ARRAY_NOT().
#include <cctype>

#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue::arrays {

namespace {

// The constants below paste this text in while they are being initialised. Within one source file
// that happens from top to bottom, so this one has to stay above them.
const std::string kA = arg("array");

// Whether the array holds a NULL element, per dialect.
const std::string kDuckdbHasNull = "list_count(" + kA + ") < len(" + kA + ")";
// array_compact drops the NULL elements, so a shorter result means there was at least one: true,
// NULL gives 1 < 2. DuckDB gets the same comparison from list_count, which counts the elements
// that are not NULL.
const std::string kDatafusionHasNull = "array_length(array_compact(" + kA + ")) < array_length(" + kA + ")";

// A three-valued AND of the elements, from the AND of the elements that
// are not NULL; and the same for OR.
std::string all_of(const std::string& and_of_kept, const std::string& has_null) {
    // The right side is TRUE without NULL elements and NULL with one. For true, NULL the kept part
    // is true, and true AND NULL is NULL; for false, NULL it is false, and false AND NULL stays
    // false. The result is a bare AND, so a caller that puts an operator around it must add
    // parentheses.
    return and_of_kept + " AND (NOT (" + has_null + ") OR NULL)";
}
// The mirror image: the right side is FALSE without NULL elements and NULL with one. For false,
// NULL this gives false OR NULL, which is NULL; for true, NULL it gives true. The inner
// parentheses mark the part that the NULL elements add.
std::string any_of(const std::string& or_of_kept, const std::string& has_null) {
    return or_of_kept + " OR (" + has_null + " AND NULL)";
}

// BigQuery folds the elements in a subquery; a NULL array has none.
std::string bigquery_fold(const std::string& answer) {
    // UNNEST of a NULL array yields no rows, the same as an empty one. Without the IF, NONE would
    // count 0 and answer TRUE for a NULL array instead of NULL. The answer must be an aggregate
    // expression over __vl_x, so that the subquery gives exactly one row.
    return "IF(" + kA + " IS NULL, NULL, (SELECT " + answer + " FROM UNNEST(" + kA + ") AS __vl_x))";
}
// The order of the branches carries the logic. For false, NULL the second branch answers FALSE
// before the NULL is looked at; for true, NULL it does not match and the third answers NULL.
// LOGICAL_OR passes NULL elements over, and when there is nothing else it is NULL itself, which
// does not match a WHEN either. The count comes first because an empty array would otherwise fall
// through to TRUE.
const std::string kBigqueryAll =
    "CASE WHEN COUNT(*) = 0 THEN NULL WHEN LOGICAL_OR(NOT __vl_x) THEN FALSE WHEN COUNTIF(__vl_x IS NULL) > 0 THEN NULL "
    "ELSE TRUE END";
// Same order of branches, but here a true element decides: true, NULL gives TRUE and false, NULL
// gives NULL.
const std::string kBigqueryAny =
    "CASE WHEN COUNT(*) = 0 THEN NULL WHEN LOGICAL_OR(__vl_x) THEN TRUE WHEN COUNTIF(__vl_x IS NULL) > 0 THEN NULL "
    "ELSE FALSE END";
// Differs from ANY in its first branch too: an empty array is TRUE here, not NULL. A true element
// gives FALSE even beside a NULL one.
const std::string kBigqueryNone =
    "CASE WHEN COUNT(*) = 0 THEN TRUE WHEN LOGICAL_OR(__vl_x) THEN FALSE WHEN COUNTIF(__vl_x IS NULL) > 0 THEN NULL "
    "ELSE TRUE END";

// Builds the entry for the surface form with several values. It holds the shown name, the
// documentation and the examples but no dialect texts: those are in the matching entry made by
// quantifier_function(). The description, result and examples are moved in, so they are taken by
// value.
Declaration quantifier_operator(const std::string& x, int64_t order, std::string description, std::string result,
                                std::initializer_list<std::string_view> notes, ValueList examples) {
    return Op(x + "_OP")
        .display_name(x)
        .category(C::ARRAY__BOOLEAN_OPERATIONS)
        .doc(OperatorDoc::create(OperatorDocSpec{
            .description = std::move(description),
            .display_order = order,
            .railroad_diagram = generate_unbounded_railroad(x, "value"),
            .signatures = {doc_signature({param("value", "BOOLEAN", "Boolean value to check")},
                                         returns("BOOLEAN", std::move(result)))},
            .notes = bullets(notes)}))
        .examples(std::move(examples));
}

// The common start of the function entries behind a variadic form. It is returned unfinished, and
// the caller adds texts, inference and documentation. The "array" handed to the formatter is the
// name of the single argument and has to agree with positions({"array"}) and with kA.
Fn variadic_function(const std::string& x, C category) {
    Fn fn(x + "_FN");
    fn.operator_form_factory("format_variadic_op", {Value(x), Value("array")}).category(category);
    return fn;
}

// Takes the shown text, not a C++ bool, so that "NULL" can be given as well as "true" and "false".
Value boolean(const char* shown) { return typed(shown, T::BOOLEAN); }

// Filled by position in the calls below: DuckDB, Trino, BigQuery, DataFusion. As the four are
// plain strings, a swapped pair would still compile and give a dialect the text of another.
struct Texts {
    std::string duckdb, trino, bigquery, datafusion;
};

// ALL_FN, ANY_FN and NONE_FN: one array of booleans, one boolean.
Declaration quantifier_function(const std::string& x, Texts texts, ValueList examples) {
    // The name in lower case makes the general text, for example all(...) from ALL; the four
    // dialect texts set after it take precedence in their dialects.
    std::string lower = x;
    // std::tolower is undefined for a negative value other than EOF, and a plain char can be
    // negative, hence the step through unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The name with ARRAY_ in front, such as ARRAY_ALL, is accepted as an alias. The documentation
    // is skipped because the operator entry of the same quantifier carries it.
    return variadic_function(x, C::ARRAY__BOOLEAN_OPERATIONS)
        .sql(lower + "(" + kA + ")")
        .duckdb(std::move(texts.duckdb))
        .trino(std::move(texts.trino))
        .bigquery(std::move(texts.bigquery))
        .datafusion(std::move(texts.datafusion))
        .positions({"array"})
        .inference(I::STATIC)
        .signatures("ARRAYBOOLEAN -> BOOLEAN")
        .aliases({"ARRAY_" + x})
        .doc(homepage_skipped())
        .examples(std::move(examples));
}

}  // namespace

void declare_boolean_functions(CatalogueModule& m) {
    m.add("all_operator", [] {
        return quantifier_operator(
            "ALL", 100, "Returns TRUE if all elements in the boolean array are true.",
            "true if all elements are true, false otherwise, NULL for empty arrays",
            {"Returns NULL for an empty array", "Returns FALSE if any element is false",
             "Otherwise a NULL element makes the result NULL"},
            {ex("ALL(true, true, true)", "true", boolean("true"), "All true"),
             ex("ALL(true, false, true)", "false", boolean("false"), "Contains false"),
             ex("ALL(false, false, false)", "false", boolean("false"), "All false")});
    });
    m.add("all_function", [] {
        // The empty array is caught first in each dialect, since a fold over no elements would not
        // reliably be NULL: Trino's all_match answers true there. Otherwise all_match already
        // follows the three-valued AND and needs no addition. In DataFusion the smallest boolean
        // stands in for AND, as false sorts before true: true, false, NULL has the minimum false,
        // and false AND NULL is false. A NULL array has a NULL length, goes to the ELSE branch in
        // DuckDB and stays NULL.
        return quantifier_function(
            "ALL",
            {"CASE WHEN len(" + kA + ") = 0 THEN NULL ELSE " + all_of("list_bool_and(" + kA + ")", kDuckdbHasNull) +
                 " END",
             "IF(cardinality(" + kA + ") = 0, NULL, all_match(" + kA + ", __vl_x -> __vl_x))",
             bigquery_fold(kBigqueryAll),
             "CASE WHEN array_length(" + kA + ") = 0 THEN NULL ELSE " +
                 all_of("array_min(" + kA + ")", kDatafusionHasNull) + " END"},
            {
                ex("ALL_FN(ARRAY[true, true, true])", "true", boolean("true"), "All elements are true"),
                ex("ALL_FN(ARRAY[true, false, true])", "false", boolean("false"), "Contains false element"),
                ex("ALL_FN(ARRAY[false, false, false])", "false", boolean("false"), "All elements are false"),
                ex("ALL_FN(ARRAY[]::BOOLEAN[])", "NULL::BOOLEAN", boolean("NULL"), "Empty array returns NULL"),
            });
    });
    m.add("any_operator", [] {
        return quantifier_operator(
            "ANY", 200, "Returns TRUE if any element in the boolean array is true.",
            "true if at least one element is true, false otherwise",
            {"Returns NULL for an empty array", "Returns TRUE if at least one element is true",
             "Otherwise a NULL element makes the result NULL"},
            {ex("ANY(true, true, true)", "true", boolean("true"), "Contains true"),
             ex("ANY(true, false, true)", "true", boolean("true"), "At least one true"),
             ex("ANY(false, false, false)", "false", boolean("false"), "No true elements")});
    });
    m.add("any_function", [] {
        // Built like ALL with OR in place of AND. The largest boolean is the OR in DataFusion:
        // false, true has the maximum true. Trino's any_match would answer false for an empty
        // array, so the IF turns that into NULL. With false, NULL the kept elements give false,
        // and any_of() makes it NULL.
        return quantifier_function(
            "ANY",
            {"CASE WHEN len(" + kA + ") = 0 THEN NULL ELSE " + any_of("list_bool_or(" + kA + ")", kDuckdbHasNull) +
                 " END",
             "IF(cardinality(" + kA + ") = 0, NULL, any_match(" + kA + ", __vl_x -> __vl_x))",
             bigquery_fold(kBigqueryAny),
             "CASE WHEN array_length(" + kA + ") = 0 THEN NULL ELSE " +
                 any_of("array_max(" + kA + ")", kDatafusionHasNull) + " END"},
            {
                ex("ANY_FN(ARRAY[true, true, true])", "true", boolean("true"), "Contains true elements"),
                ex("ANY_FN(ARRAY[true, false, true])", "true", boolean("true"), "At least one true element"),
                ex("ANY_FN(ARRAY[false, false, false])", "false", boolean("false"), "No true elements"),
                ex("ANY_FN(ARRAY[]::BOOLEAN[])", "NULL::BOOLEAN", boolean("NULL"), "Empty array returns NULL"),
            });
    });
    m.add("none_operator", [] {
        // The empty array is where NONE parts from NOT ANY: ANY gives NULL there and NONE gives
        // TRUE.
        return quantifier_operator(
            "NONE", 300, "Returns TRUE if no elements in the boolean array are true.",
            "true if all elements are false, false otherwise",
            {"Returns TRUE for an empty array (vacuous truth)", "Returns TRUE if all elements are false",
             "Equivalent to NOT ANY(array)", "Otherwise a NULL element makes the result NULL"},
            {ex("NONE(true, true, true)", "false", boolean("false"), "Contains true"),
             ex("NONE(true, false, true)", "false", boolean("false"), "Contains true"),
             ex("NONE(false, false, false)", "true", boolean("true"), "No true elements")});
    });
    m.add("none_function", [] {
        // The negation of the ANY text with its own answer for the empty array. The parentheses
        // after NOT are needed: NOT binds tighter than OR, so without them it would reach the
        // first half of any_of() alone. For true, NULL the answer is NOT true, false; for false,
        // NULL it is NOT NULL, which stays NULL. Trino's none_match follows the same logic by
        // itself.
        return quantifier_function(
            "NONE",
            {"CASE WHEN len(" + kA + ") = 0 THEN TRUE ELSE NOT (" + any_of("list_bool_or(" + kA + ")", kDuckdbHasNull) +
                 ") END",
             "IF(cardinality(" + kA + ") = 0, TRUE, none_match(" + kA + ", __vl_x -> __vl_x))",
             bigquery_fold(kBigqueryNone),
             // DataFusion has no none().
             "CASE WHEN array_length(" + kA + ") = 0 THEN TRUE ELSE NOT (" +
                 any_of("array_max(" + kA + ")", kDatafusionHasNull) + ") END"},
            {
                ex("NONE_FN(ARRAY[true, true, true])", "false", boolean("false"), "Contains true elements"),
                ex("NONE_FN(ARRAY[true, false, true])", "false", boolean("false"), "Contains true elements"),
                ex("NONE_FN(ARRAY[false, false, false])", "true", boolean("true"), "No true elements"),
                ex("NONE_FN(ARRAY[]::BOOLEAN[])", "true", boolean("true"), "Empty array Returns TRUE"),
            });
    });
    m.add("array_not_function", [] {
        // In DataFusion the three replacements must keep their order. The elements true, false,
        // NULL start as 1, 0, NULL; 1 to 2 gives 2, 0, NULL; 0 to 1 gives 2, 1, NULL; 2 to 0 gives
        // 0, 1, NULL, which is false, true, NULL. Turning 1 straight into 0 would mix the old
        // false elements with the new ones. In the other dialects NOT leaves a NULL element NULL,
        // and BigQuery's sort on the offset keeps the order.
        return Fn("ARRAY_NOT")
            .category(C::ARRAY__BOOLEAN_OPERATIONS)
            .sql("ARRAY_NOT(" + kA + ")")
            .duckdb("list_transform(" + kA + ", __vl_x -> NOT __vl_x)")
            .trino("transform(" + kA + ", __vl_x -> NOT __vl_x)")
            .bigquery("ARRAY(SELECT NOT __vl_x FROM UNNEST(" + kA + ") AS __vl_x WITH OFFSET AS __vl_o ORDER BY __vl_o)")
            // DataFusion has no ARRAY_NOT nor lambdas: the elements are
            // swapped as the integers 1 and 0, by way of 2.
            .datafusion("CAST(array_replace_all(array_replace_all(array_replace_all(CAST(" + kA +
                        " AS ARRAY<BIGINT>), 1, 2), 0, 1), 2, 0) AS ARRAY<BOOLEAN>)")
            .positions({"array"})
            .inference(I::STATIC)
            .signatures("ARRAYBOOLEAN -> ARRAYBOOLEAN")
            .doc(function_doc("Returns an array with inverted boolean values (logical NOT applied to each element).", 400,
                              {param("array", "ARRAY<BOOLEAN>", "Array of boolean values to invert")},
                              returns("ARRAY<BOOLEAN>", "Array with each element inverted"),
                              {"Applies NOT to each element: true becomes false and false becomes true",
                               "The array keeps its structure and order", "NULL elements stay NULL"}))
            .examples({
                ex("ARRAY_NOT(ARRAY[true, false, true])", "ARRAY[false, true, false]",
                   typed("[false, true, false]", T::ARRAYBOOLEAN), "Invert boolean values"),
                ex("ARRAY_NOT(ARRAY[false, false, false])", "ARRAY[true, true, true]",
                   typed("[true, true, true]", T::ARRAYBOOLEAN), "All false becomes all true"),
                ex("ARRAY_NOT(ARRAY[true, true, true])", "ARRAY[false, false, false]",
                   typed("[false, false, false]", T::ARRAYBOOLEAN), "All true becomes all false"),
                ex("ARRAY_NOT(ARRAY[]::BOOLEAN[])", "ARRAY[]::BOOLEAN[]", typed("[]", T::ARRAYBOOLEAN), "Empty array"),
            });
    });
    m.add("flatten_operator", [] {
        // The arguments of the surface form are the inner arrays: FLATTEN(ARRAY[1, 2, 3], ARRAY[4,
        // 5, 6]) has the same result as FLATTEN_FN over one array holding those two.
        return Op("FLATTEN_OP")
            .display_name("FLATTEN")
            .category(C::ARRAY__FILTERING_AND_TRANSFORMATION)
            .doc(OperatorDoc::create(OperatorDocSpec{
                .description = "Flattens a nested array structure into a single-level array.",
                .display_order = 500,
                .railroad_diagram = generate_unbounded_railroad("FLATTEN", "array"),
                .signatures = {doc_signature({param("array", "ARRAY<ARRAY<T>>", "Nested array (array of arrays) to flatten")},
                                             returns("ARRAY<T>", "Single-level array with all nested elements"))},
                .notes = bullets({"Removes one level of nesting", "Keeps the order of the elements",
                                  "Works with any element type", "Empty inner arrays leave nothing in the result"})}))
            .examples({
                ex("FLATTEN(ARRAY[1, 2, 3], ARRAY[4, 5, 6])", "ARRAY[1, 2, 3, 4, 5, 6]",
                   typed("[1, 2, 3, 4, 5, 6]", T::ARRAYBIGINT), "Flatten numeric arrays"),
                ex("FLATTEN(ARRAY['A', 'B'], ARRAY['C'], ARRAY['D', 'E'])", "ARRAY['A', 'B', 'C', 'D', 'E']",
                   typed("[A, B, C, D, E]", T::ARRAYVARCHAR), "Flatten string arrays"),
                ex("FLATTEN(ARRAY[]::BIGINT[], ARRAY[1, 2], ARRAY[]::BIGINT[])", "ARRAY[1, 2]",
                   typed("[1, 2]", T::ARRAYBIGINT), "Empty arrays ignored"),
            });
    });
    m.add("flatten_function", [] {
        // One text serves DuckDB, Trino and DataFusion. The element type is free, so the result
        // type is inferred dynamically and no signature is listed, unlike the quantifiers with
        // their fixed ARRAYBOOLEAN -> BOOLEAN. Nor is there an ARRAY_ alias, as that is added by
        // quantifier_function() and not by the shared start.
        return variadic_function("FLATTEN", C::ARRAY__FILTERING_AND_TRANSFORMATION)
            .sql("FLATTEN(" + kA + ")")
            // BigQuery has no arrays of arrays.
            .bigquery(not_supported)
            .positions({"array"})
            .inference(I::DYNAMIC)
            .doc(homepage_skipped())
            .examples({
                ex("FLATTEN_FN(ARRAY[ARRAY[1, 2, 3], ARRAY[4, 5, 6]])", "ARRAY[1, 2, 3, 4, 5, 6]",
                   typed("[1, 2, 3, 4, 5, 6]", T::ARRAYBIGINT), "Flatten numeric arrays"),
                ex("FLATTEN_FN(ARRAY[ARRAY['A', 'B'], ARRAY['C'], ARRAY['D', 'E']])", "ARRAY['A', 'B', 'C', 'D', 'E']",
                   typed("[A, B, C, D, E]", T::ARRAYVARCHAR), "Flatten string arrays"),
                ex("FLATTEN_FN(ARRAY[ARRAY[]::BIGINT[], ARRAY[1, 2], ARRAY[]::BIGINT[]])", "ARRAY[1, 2]",
                   typed("[1, 2]", T::ARRAYBIGINT), "Empty arrays ignored"),
                ex("FLATTEN_FN(ARRAY[]::ARRAY(BIGINT)[])", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT),
                   "Empty input array"),
            });
    });
}

}  // namespace velmora::catalogue::arrays
