// Set operations over two arrays and the reordering and filtering of one:
// intersection, union, difference, reversal, sorting, removal of a value,
// distinct elements.
//
// The engines part on NULL: DataFusion's and Trino's set functions answer
// NULL for a NULL array and keep NULL elements, DuckDB's drop NULL elements
// and DataFusion's do not sort. Every dialect here treats a NULL array as an
// empty one, leaves NULL elements out of a set and sorts the result
// ascending, as DuckDB does; a removal keeps the NULL elements unless NULL
// is the value removed.
#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue::arrays {

namespace {

// The unnamed namespace keeps these constants local to this file, so they do not collide with
// those of the same name in sql_array_search.cpp. They too are set during static initialization
// and must exist before declare_set_operations runs.
const std::string kA = arg("array");
const std::string kA1 = arg("array1");
const std::string kA2 = arg("array2");
const std::string kElement = arg("element");

// The ascending sort of DuckDB and DataFusion, NULLs last.
std::string duckdb_sorted(const std::string& list) { return "list_sort(" + list + ", 'ASC', 'NULLS LAST')"; }
// It differs from duckdb_sorted in the function's name alone; the order and the place of NULLs are
// spelled out in both so that the dialects agree. The argument is pasted in as text and may be a
// whole expression: datafusion_sorted("array_distinct(x)") gives array_sort(array_distinct(x),
// 'ASC', 'NULLS LAST').
std::string datafusion_sorted(const std::string& list) { return "array_sort(" + list + ", 'ASC', 'NULLS LAST')"; }
// Trino's array_distinct and its set functions keep a NULL element, so the set entries and
// ARRAY_DISTINCT wrap their result in this filter before sorting. ARRAY_SORT and ARRAY_REMOVE do
// not use it, because a NULL element may stay in their results. The argument appears once in the
// text, so a costly expression passed in is not repeated.
std::string trino_without_nulls(const std::string& array) {
    return "filter(" + array + ", __vl_x -> __vl_x IS NOT NULL)";
}

// The arguments of the set operations are arrays of one common element type, so the documented
// type is fixed here and a caller gives just the name and the description.
DocParamPtr set_param(const char* name, const char* description) { return param(name, "ARRAY<T>", description); }

// The common start of ARRAY_INTERSECT, ARRAY_UNION and ARRAY_EXCEPT: category, argument order,
// inference and signatures. The callers add the SQL of the dialects, the documentation and the
// examples. A change here reaches the three of them at once.
Fn set_operation(std::string name) {
    Fn fn(std::move(name));
    fn.category(C::ARRAY__SET_OPERATIONS).positions({"array1", "array2"}).inference(I::STATIC);
    // The pattern gives both arguments and the result the same array type, so arrays of different
    // element types do not fit it. The group is the one ARRAY_SORT and ARRAY_DISTINCT use as well;
    // these results are sorted, so their elements must have an order. As in ARRAY_POSITION, the
    // signatures must be stored in fn itself, since the return value is not used.
    per_member(fn, "partial_ordering", "L, L -> L");
    return fn;
}

}  // namespace

// The entries over two arrays begin with set_operation. ARRAY_SORT, ARRAY_REMOVE and
// ARRAY_DISTINCT pass their chain through per_member and go on from what it returns, and
// ARRAY_REVERSE states its signature directly. Where a result is sorted, the sort is the outermost
// step, because neither the set functions nor the removal of duplicates promises an order.
void declare_set_operations(CatalogueModule& m) {
    // The intersection with a NULL array is empty whatever the other array holds, so one CASE
    // answers for both arguments with the dialect's empty array. Without it the NULL would pass
    // through the set function and the caller would get NULL instead of an empty array.
    m.add("array_intersect_function", [] {
        // The native functions already return distinct elements: ['A', 'A', 'B'] with ['A', 'B',
        // 'B', 'B'] gives A and B once each, and what remains is to drop NULL and sort. BigQuery
        // needs no CASE: UNNEST of a NULL array has no rows, IN UNNEST of one is false, and ARRAY
        // over no rows is an empty array. A NULL element compares as NULL there, which WHERE
        // treats as not matching, so it is left out as well.
        return set_operation("ARRAY_INTERSECT")
            .trino("CASE WHEN " + kA1 + " IS NULL OR " + kA2 + " IS NULL THEN " + kEmptyTrino +
                   " ELSE array_sort(" + trino_without_nulls("array_intersect(" + kA1 + ", " + kA2 + ")") + ") END")
            .duckdb("CASE WHEN " + kA1 + " IS NULL OR " + kA2 + " IS NULL THEN " + kEmptyDuckdb + " ELSE " +
                    duckdb_sorted("list_intersect(" + kA1 + ", " + kA2 + ")") + " END")
            .bigquery("ARRAY(SELECT DISTINCT __vl_x FROM UNNEST(" + kA1 + ") AS __vl_x WHERE __vl_x IN UNNEST(" + kA2 +
                      ") ORDER BY __vl_x)")
            .datafusion("CASE WHEN " + kA1 + " IS NULL OR " + kA2 + " IS NULL THEN " + kEmptyDatafusion + " ELSE " +
                        datafusion_sorted("array_compact(array_intersect(" + kA1 + ", " + kA2 + "))") + " END")
            .doc(function_doc("Returns the intersection of two arrays using set semantics.", 200,
                              {set_param("array1", "The first input array"), set_param("array2", "The second input array")},
                              returns("ARRAY<T>", "An array containing the distinct elements that appear in both input arrays"),
                              {"Uses set semantics: duplicates in input arrays are removed",
                               "Returns only unique elements that exist in both arrays", "Result is sorted lexicographically",
                               "Returns empty array if no common elements exist", "Null arrays are treated as empty arrays"}))
            .examples({
                ex("ARRAY_INTERSECT(ARRAY['A', 'B'], ARRAY['B', 'C'])", "ARRAY['B']", typed("[B]", T::ARRAYVARCHAR),
                   "Basic intersection"),
                ex("ARRAY_INTERSECT(ARRAY['A', 'B', 'C'], ARRAY['B', 'C'])", "ARRAY['B', 'C']",
                   typed("[B, C]", T::ARRAYVARCHAR), "Multiple matching values"),
                ex("ARRAY_INTERSECT(ARRAY['A', 'B', 'B', 'B', 'C'], ARRAY['B', 'B'])", "ARRAY['B']",
                   typed("[B]", T::ARRAYVARCHAR), "Set intersection: returns unique elements only"),
                ex("ARRAY_INTERSECT(ARRAY['A', 'A', 'B'], ARRAY['A', 'B', 'B', 'B'])", "ARRAY['A', 'B']",
                   typed("[A, B]", T::ARRAYVARCHAR), "Set semantics: duplicates removed"),
                ex("ARRAY_INTERSECT(ARRAY[1, 1, 2, 2, 2], ARRAY[1, 2, 2, 3])", "ARRAY[1, 2]", typed("[1, 2]", T::ARRAYBIGINT),
                   "Returns distinct common elements"),
                ex("ARRAY_INTERSECT(ARRAY[1, 2, 3], ARRAY[2, 3, 4])", "ARRAY[2, 3]", typed("[2, 3]", T::ARRAYBIGINT),
                   "Numeric intersection"),
                ex("ARRAY_INTERSECT(ARRAY[1, 2], ARRAY[3, 4])", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT),
                   "No intersection"),
                ex("ARRAY_INTERSECT(ARRAY['A', 'B'], NULL::ARRAY(VARCHAR))", "ARRAY[]::VARCHAR[]",
                   typed("[]", T::ARRAYVARCHAR), "Null handling"),
                ex("ARRAY_INTERSECT(ARRAY[]::VARCHAR[], ARRAY['A', 'B'])", "ARRAY[]::VARCHAR[]",
                   typed("[]", T::ARRAYVARCHAR), "Empty array"),
            });
    });
    // Unlike the intersection, a NULL array must not empty the result here: the elements of the
    // other array still belong in it. So Trino and DataFusion replace the arguments one by one
    // with coalesce, and NULL with [1, 2] gives [1, 2].
    m.add("array_union_function", [] {
        // DuckDB, BigQuery and DataFusion first put the arrays together with their duplicates and
        // then reduce them: [1, 1, 2] and [2, 2, 3] become [1, 1, 2, 2, 2, 3] and then [1, 2, 3].
        // UNION ALL is therefore enough on BigQuery, as the outer SELECT DISTINCT removes copies
        // within an array and across the two. DISTINCT would keep one NULL, hence the separate IS
        // NOT NULL.
        return set_operation("ARRAY_UNION")
            .trino("array_sort(" +
                   trino_without_nulls("array_union(coalesce(" + kA1 + ", " + kEmptyTrino + "), coalesce(" + kA2 + ", " +
                                       kEmptyTrino + "))") +
                   ")")
            // list_concat reads a NULL list as an empty one.
            .duckdb(duckdb_sorted("list_distinct(list_concat(" + kA1 + ", " + kA2 + "))"))
            .bigquery("ARRAY(SELECT DISTINCT __vl_x FROM (SELECT __vl_x FROM UNNEST(" + kA1 +
                      ") AS __vl_x UNION ALL SELECT __vl_x FROM UNNEST(" + kA2 +
                      ") AS __vl_x) WHERE __vl_x IS NOT NULL ORDER BY __vl_x)")
            .datafusion(datafusion_sorted("array_compact(array_distinct(array_concat(coalesce(" + kA1 + ", " +
                                          kEmptyDatafusion + "), coalesce(" + kA2 + ", " + kEmptyDatafusion + "))))"))
            .doc(function_doc("Returns the union of two arrays, eliminating duplicate elements.", 100,
                              {set_param("array1", "The first input array"), set_param("array2", "The second input array")},
                              returns("ARRAY<T>", "An array containing all unique elements from both input arrays"),
                              {"Combines all unique elements from both arrays",
                               "Eliminates duplicate elements using set semantics", "Result is sorted lexicographically",
                               "Works with arrays of any comparable type", "Empty arrays are handled gracefully"}))
            .examples({
                ex("ARRAY_UNION(ARRAY[1, 2, 3], ARRAY[2, 3, 4])", "ARRAY[1, 2, 3, 4]", typed("[1, 2, 3, 4]", T::ARRAYBIGINT),
                   "Basic union with numeric arrays"),
                ex("ARRAY_UNION(ARRAY['apple', 'banana'], ARRAY['banana', 'cherry'])", "ARRAY['apple', 'banana', 'cherry']",
                   typed("[apple, banana, cherry]", T::ARRAYVARCHAR), "String arrays with duplicates"),
                ex("ARRAY_UNION(ARRAY['A', 'B', 'C'], ARRAY['B', 'C', 'D'])", "ARRAY['A', 'B', 'C', 'D']",
                   typed("[A, B, C, D]", T::ARRAYVARCHAR), "Multiple overlapping elements"),
                ex("ARRAY_UNION(ARRAY[1, 1, 2], ARRAY[2, 2, 3])", "ARRAY[1, 2, 3]", typed("[1, 2, 3]", T::ARRAYBIGINT),
                   "Duplicates within arrays eliminated"),
                ex("ARRAY_UNION(ARRAY[1, 2], ARRAY[3, 4])", "ARRAY[1, 2, 3, 4]", typed("[1, 2, 3, 4]", T::ARRAYBIGINT),
                   "No overlapping elements"),
                ex("ARRAY_UNION(ARRAY['Z', 'A'], ARRAY['B', 'Y'])", "ARRAY['A', 'B', 'Y', 'Z']",
                   typed("[A, B, Y, Z]", T::ARRAYVARCHAR), "Result is sorted lexicographically"),
                ex("ARRAY_UNION(ARRAY[]::BIGINT[], ARRAY[1, 2])", "ARRAY[1, 2]", typed("[1, 2]", T::ARRAYBIGINT),
                   "Empty array union"),
            });
    });
    m.add("array_except_function", [] {
        // The inner coalesce decides what happens when list_contains gives NULL. With a NULL
        // array2 it does so for every element, and NOT NULL is still NULL, so the filter would
        // drop everything; read as false, the elements stay and [1, 2, 3] except NULL is [1, 2,
        // 3]. The outer coalesce makes a NULL array1 an empty list, so that the result is an empty
        // list too. A NULL element of array1 also passes this filter and is dropped later by
        // list_distinct.
        const std::string kept_duckdb = "list_filter(coalesce(" + kA1 + ", " + kEmptyDuckdb +
                                        "), __vl_x -> NOT coalesce(list_contains(" + kA2 + ", __vl_x), false))";
        // On BigQuery the NULLs of array2 must be filtered out before NOT IN. For [1, 2] except
        // [2, NULL], the test 1 NOT IN (2, NULL) is NULL and would lose the 1; without the NULL it
        // is true and the result is [1]. On DataFusion a NULL array1 is answered by the CASE,
        // while a NULL array2 becomes an empty array, which removes nothing. In each dialect a
        // removed value goes with its copies: ['A', 'B', 'B', 'B', 'C'] except ['B'] gives ['A',
        // 'C'].
        return set_operation("ARRAY_EXCEPT")
            .sql("ARRAY_EXCEPT(" + kA1 + ", " + kA2 + ")")
            .trino("array_sort(" +
                   trino_without_nulls("array_except(coalesce(" + kA1 + ", " + kEmptyTrino + "), coalesce(" + kA2 +
                                       ", " + kEmptyTrino + "))") +
                   ")")
            // A value is removed with every copy of it: list_distinct keeps
            // one copy of what stays.
            .duckdb(duckdb_sorted("list_distinct(" + kept_duckdb + ")"))
            .bigquery("ARRAY(SELECT DISTINCT __vl_x FROM UNNEST(" + kA1 +
                      ") AS __vl_x WHERE __vl_x IS NOT NULL AND __vl_x NOT IN (SELECT __vl_y FROM UNNEST(" + kA2 +
                      ") AS __vl_y WHERE __vl_y IS NOT NULL) ORDER BY __vl_x)")
            .datafusion("CASE WHEN " + kA1 + " IS NULL THEN " + kEmptyDatafusion + " ELSE " +
                        datafusion_sorted("array_compact(array_except(array_distinct(" + kA1 + "), coalesce(" + kA2 +
                                          ", " + kEmptyDatafusion + ")))") +
                        " END")
            .doc(function_doc(
                "Returns the difference of two arrays using set semantics.", 300,
                {set_param("array1", "The source array from which elements will be removed"),
                 set_param("array2", "The array containing elements to be removed from array1")},
                returns("ARRAY<T>", "An array containing elements from array1 that do not appear in array2"),
                {"Uses set semantics: removes ALL occurrences of matching elements",
                 "Performs set subtraction (array1 - array2)",
                 "Result contains only unique elements from array1 not found in array2", "Result is sorted lexicographically",
                 "Empty arrays are handled gracefully"}))
            .examples({
                ex("ARRAY_EXCEPT(ARRAY['A', 'B'], ARRAY['B', 'C'])", "ARRAY['A']", typed("[A]", T::ARRAYVARCHAR),
                   "Basic exclusion"),
                ex("ARRAY_EXCEPT(ARRAY['A', 'B', 'C'], ARRAY['B', 'C'])", "ARRAY['A']", typed("[A]", T::ARRAYVARCHAR),
                   "Excluding multiple elements"),
                ex("ARRAY_EXCEPT(ARRAY['A', 'B', 'B', 'B', 'C'], ARRAY['B'])", "ARRAY['A', 'C']",
                   typed("[A, C]", T::ARRAYVARCHAR), "Set exclusion: removes ALL 'B's"),
                ex("ARRAY_EXCEPT(ARRAY['A', 'A', 'B'], ARRAY['A', 'B', 'B'])", "ARRAY[]::VARCHAR[]",
                   typed("[]", T::ARRAYVARCHAR), "Set exclusion: removes all 'A's and 'B's"),
                ex("ARRAY_EXCEPT(ARRAY[1, 1, 2, 2, 2], ARRAY[1, 2, 2])", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT),
                   "Set exclusion: removes all 1's and 2's"),
                ex("ARRAY_EXCEPT(ARRAY['A', 'B'], ARRAY['A', 'B'])", "ARRAY[]::VARCHAR[]", typed("[]", T::ARRAYVARCHAR),
                   "Complete removal"),
                ex("ARRAY_EXCEPT(ARRAY[1, 2, 3], ARRAY[4, 5])", "ARRAY[1, 2, 3]", typed("[1, 2, 3]", T::ARRAYBIGINT),
                   "No elements to remove"),
                ex("ARRAY_EXCEPT(ARRAY[]::BIGINT[], ARRAY[1, 2])", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT),
                   "Empty source array"),
            });
    });

    // This entry neither sorts nor filters: duplicates and NULL elements keep their places in
    // mirrored order, so [1, 1, 2, 2] gives [2, 2, 1, 1]. It is therefore not built from the
    // sorting helpers, and its signature asks for no order among the elements.
    m.add("array_reverse_function", [] {
        // The general REVERSE form is what Trino gets, as no text of its own is given for it; its
        // REVERSE takes arrays as well as texts. The function passed to signatures compares the
        // argument's type with the result's and accepts equal ones: "{list} -> {list}" alone would
        // also allow an array of BIGINT to come back as an array of VARCHAR. Reading in[0] relies
        // on the pattern having one argument.
        return Fn("ARRAY_REVERSE")
            .category(C::ARRAY__FILTERING_AND_TRANSFORMATION)
            .doc(function_doc("Returns the reverse of an array.", 200,
                              {param("array", "ARRAY<T>", "The input array to reverse")},
                              returns("ARRAY<T>", "An array with elements in reverse order"),
                              {"Reverses the order of elements in the input array",
                               "Returns a new array where the first element becomes the last",
                               "The original array is not modified", "Works with any array type (numbers, strings, etc.)"}))
            .sql("REVERSE(" + kA + ")")
            .duckdb("list_reverse(" + kA + ")")
            .datafusion("ARRAY_REVERSE(" + kA + ")")
            // BigQuery's REVERSE takes a text only.
            .bigquery("ARRAY_REVERSE(" + kA + ")")
            .positions({"array"})
            .inference(I::STATIC)
            .signatures("{list} -> {list}", [](const std::vector<T>& in, T out) { return in[0] == out; })
            .examples({
                ex("ARRAY_REVERSE(ARRAY[1, 2, 3, 4, 5])", "ARRAY[5, 4, 3, 2, 1]", typed("[5, 4, 3, 2, 1]", T::ARRAYBIGINT),
                   "Basic numeric reversal"),
                ex("ARRAY_REVERSE(ARRAY['A', 'B', 'C'])", "ARRAY['C', 'B', 'A']", typed("[C, B, A]", T::ARRAYVARCHAR),
                   "String array reversal"),
                ex("ARRAY_REVERSE(ARRAY['hello', 'world'])", "ARRAY['world', 'hello']",
                   typed("[world, hello]", T::ARRAYVARCHAR), "Real-world example"),
                ex("ARRAY_REVERSE(ARRAY[42])", "ARRAY[42]", typed("[42]", T::ARRAYBIGINT), "Single element array"),
                ex("ARRAY_REVERSE(ARRAY[]::BIGINT[])", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT), "Empty array"),
                ex("ARRAY_REVERSE(ARRAY[1, 1, 2, 2])", "ARRAY[2, 2, 1, 1]", typed("[2, 2, 1, 1]", T::ARRAYBIGINT),
                   "Array with duplicates"),
            });
    });
    // Duplicates and NULL elements stay, unlike in ARRAY_DISTINCT: [2, NULL, 1, NULL, 3] gives [1,
    // 2, 3, NULL, NULL]. No dialect here therefore uses a DISTINCT or a NULL filter.
    m.add("array_sort_function", [] {
        // Trino's ARRAY_SORT puts NULLs last by itself, so it needs no option. BigQuery sorts
        // NULLs first in ascending order unless told otherwise, hence its NULLS LAST. The
        // DataFusion text is the same as datafusion_sorted(kA) would build, so a change to the
        // sort options has to be made in both places.
        return per_member(Fn("ARRAY_SORT")
            .category(C::ARRAY__FILTERING_AND_TRANSFORMATION)
            .trino("ARRAY_SORT(" + kA + ")")
            // NULLs last whatever the session's default order.
            .duckdb(duckdb_sorted(kA))
            .bigquery("ARRAY(SELECT __vl_x FROM UNNEST(" + kA + ") AS __vl_x ORDER BY __vl_x ASC NULLS LAST)")
            .datafusion("array_sort(" + kA + ", 'ASC', 'NULLS LAST')")
            .positions({"array"})
            .inference(I::STATIC), "partial_ordering", "L -> L")
            .doc(function_doc("Returns the sorted version of an array.", 100,
                              {param("array", "ARRAY<T>", "The input array to sort")},
                              returns("ARRAY<T>", "A new array with all elements sorted in ascending order"),
                              {"Sorts elements in ascending natural order", "Numbers: numerical order (1, 2, 3...)",
                               "Strings: lexicographical order (A, B, C...)",
                               "Dates: chronological order (earliest to latest)",
                               "NULL values are placed at the end of the sorted array",
                               "Preserves duplicate values in the sorted output"}))
            .examples({
                ex("ARRAY_SORT(ARRAY[3, 1, 4, 1, 5])", "ARRAY[1, 1, 3, 4, 5]", typed("[1, 1, 3, 4, 5]", T::ARRAYBIGINT),
                   "Sort numbers in ascending order"),
                ex("ARRAY_SORT(ARRAY['zebra', 'apple', 'banana'])", "ARRAY['apple', 'banana', 'zebra']",
                   typed("[apple, banana, zebra]", T::ARRAYVARCHAR), "Sort strings lexicographically"),
                ex("ARRAY_SORT(ARRAY['Z', 'a', 'B'])", "ARRAY['B', 'Z', 'a']", typed("[B, Z, a]", T::ARRAYVARCHAR),
                   "Case-sensitive sorting"),
                ex("ARRAY_SORT(ARRAY[10, 2, 30, 4])", "ARRAY[2, 4, 10, 30]", typed("[2, 4, 10, 30]", T::ARRAYBIGINT),
                   "Numerical not string sorting"),
                ex("ARRAY_SORT(ARRAY[5])", "ARRAY[5]", typed("[5]", T::ARRAYBIGINT), "Single element array"),
                ex("ARRAY_SORT(ARRAY[]::BIGINT[])", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT), "Empty array"),
                ex("ARRAY_SORT(ARRAY[2, NULL::BIGINT, 1, NULL::BIGINT, 3])", "ARRAY[1, 2, 3, NULL::BIGINT, NULL::BIGINT]",
                   typed("[1, 2, 3, null, null]", T::ARRAYBIGINT), "NULL values at end"),
            });
    });
    // The remaining elements are sorted but not reduced to distinct ones: removing 2 from [3, 1,
    // 2, 1] gives [1, 1, 3]. A NULL that stays comes last, so removing 2 from [2, NULL, 1] gives
    // [1, NULL].
    m.add("array_remove_function", [] {
        // With "<>" in place of IS DISTINCT FROM, comparing with a NULL value would give NULL for
        // every element and the filter would drop the whole array. As written, removing NULL from
        // [1, NULL, 2, NULL] keeps 1 and 2, which are distinct from NULL, and drops the two NULLs.
        // DataFusion reaches the same result by two routes: array_compact when the value is NULL,
        // array_remove_all otherwise. The CASE sits inside the sort, so both routes come out
        // ordered.
        return per_member(Fn("ARRAY_REMOVE")
            .category(C::ARRAY__FILTERING_AND_TRANSFORMATION)
            // DataFusion's ARRAY_REMOVE_ALL answers NULL for a NULL value.
            .datafusion(datafusion_sorted("CASE WHEN " + kElement + " IS NULL THEN array_compact(" + kA +
                                          ") ELSE array_remove_all(" + kA + ", " + kElement + ") END"))
            // IS DISTINCT FROM: a NULL element stays unless NULL is removed.
            .trino("array_sort(filter(" + kA + ", __vl_x -> __vl_x IS DISTINCT FROM " + kElement + "))")
            .duckdb(duckdb_sorted("list_filter(" + kA + ", __vl_x -> __vl_x IS DISTINCT FROM " + kElement + ")"))
            .bigquery("ARRAY(SELECT __vl_x FROM UNNEST(" + kA + ") AS __vl_x WHERE __vl_x IS DISTINCT FROM " + kElement +
                      " ORDER BY __vl_x ASC NULLS LAST)")
            .positions({"array", "element"})
            .inference(I::STATIC), "scalar", "L, E -> L")
            .doc(function_doc("Returns an array with all occurrences of the specified element removed.", 400,
                              {param("array", "ARRAY<T>", "The input array from which to remove elements"),
                               param("element", "T", "The element to remove from the array")},
                              returns("ARRAY<T>", "A new array with all occurrences of the specified element removed"),
                              {"Removes ALL occurrences of the specified element",
                               "Returns a sorted array (implementation-dependent)",
                               "Preserves relative order of remaining elements",
                               "Returns empty array if all elements are removed",
                               "Can be used to remove NULL values from arrays"}))
            .examples({
                ex("ARRAY_REMOVE(ARRAY[1, 2, 2, 3, 2], 2)", "ARRAY[1, 3]", typed("[1, 3]", T::ARRAYBIGINT),
                   "Remove all occurrences of 2"),
                ex("ARRAY_REMOVE(ARRAY['A', 'B', 'A', 'C'], 'A')", "ARRAY['B', 'C']", typed("[B, C]", T::ARRAYVARCHAR),
                   "Remove all occurrences of 'A'"),
                ex("ARRAY_REMOVE(ARRAY[1, 2, 3], 4)", "ARRAY[1, 2, 3]", typed("[1, 2, 3]", T::ARRAYBIGINT),
                   "Element not in array"),
                ex("ARRAY_REMOVE(ARRAY[5, 5, 5], 5)", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT),
                   "Remove all elements"),
                ex("ARRAY_REMOVE(ARRAY['apple', 'banana'], 'apple')", "ARRAY['banana']", typed("[banana]", T::ARRAYVARCHAR),
                   "Remove specific string"),
                ex("ARRAY_REMOVE(ARRAY[]::BIGINT[], 1)", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT), "Empty array"),
                ex("ARRAY_REMOVE(ARRAY[1, NULL::BIGINT, 2, NULL::BIGINT], NULL::BIGINT)", "ARRAY[1, 2]",
                   typed("[1, 2]", T::ARRAYBIGINT), "Remove NULL values"),
            });
    });
    // Duplicates go first, then NULL, then the rest is sorted: [3, NULL, 1, 3] becomes [3, NULL,
    // 1], then [3, 1], then [1, 3]. DuckDB has no separate NULL step because its list_distinct
    // already leaves NULL out.
    m.add("array_distinct_function", [] {
        // BigQuery's ORDER BY needs no NULLS LAST here, unlike in ARRAY_SORT, since WHERE has
        // already removed the NULLs. The signature returns the argument's own array type, and the
        // elements must be orderable because the result is sorted. ARRAY_UNIQUE is an alias of
        // this same entry, so a change made here applies under both names.
        return per_member(Fn("ARRAY_DISTINCT")
            .category(C::ARRAY__FILTERING_AND_TRANSFORMATION)
            .aliases({"ARRAY_UNIQUE"})
            .trino("array_sort(" + trino_without_nulls("array_distinct(" + kA + ")") + ")")
            .duckdb(duckdb_sorted("list_distinct(" + kA + ")"))
            .bigquery("ARRAY(SELECT DISTINCT __vl_x FROM UNNEST(" + kA +
                      ") AS __vl_x WHERE __vl_x IS NOT NULL ORDER BY __vl_x)")
            .datafusion(datafusion_sorted("array_compact(array_distinct(" + kA + "))"))
            .positions({"array"})
            .inference(I::STATIC), "partial_ordering", "L -> L")
            .doc(function_doc("Returns an array with distinct elements, sorted in ascending order.", 300,
                              {param("array", "ARRAY<T>", "The input array containing possible duplicate elements")},
                              returns("ARRAY<T>", "An array with distinct elements sorted in ascending order"),
                              {"Removes all duplicate elements and sorts the result", "Returns sorted distinct elements",
                               "Eliminates all duplicates using set semantics", "Handles NULL values consistently",
                               "Empty arrays remain empty"}))
            .examples({
                ex("ARRAY_DISTINCT(ARRAY[1, 2, 2, 3, 3, 3])", "ARRAY[1, 2, 3]", typed("[1, 2, 3]", T::ARRAYBIGINT),
                   "Remove duplicate numbers"),
                ex("ARRAY_DISTINCT(ARRAY['A', 'B', 'A', 'C', 'B'])", "ARRAY['A', 'B', 'C']",
                   typed("[A, B, C]", T::ARRAYVARCHAR), "Remove duplicate strings"),
                ex("ARRAY_DISTINCT(ARRAY['apple', 'banana', 'apple'])", "ARRAY['apple', 'banana']",
                   typed("[apple, banana]", T::ARRAYVARCHAR), "Real-world string example"),
                ex("ARRAY_DISTINCT(ARRAY[1, 2, 3])", "ARRAY[1, 2, 3]", typed("[1, 2, 3]", T::ARRAYBIGINT),
                   "No duplicates to remove"),
                ex("ARRAY_DISTINCT(ARRAY[5, 5, 5])", "ARRAY[5]", typed("[5]", T::ARRAYBIGINT), "All elements the same"),
                ex("ARRAY_DISTINCT(ARRAY[]::BIGINT[])", "ARRAY[]::BIGINT[]", typed("[]", T::ARRAYBIGINT), "Empty array"),
            });
    });
}

}  // namespace velmora::catalogue::arrays
