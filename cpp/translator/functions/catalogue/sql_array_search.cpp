// The length of an array, its elements joined into a text, and the search
// of elements: the position of one, whether one is held, whether a run of
// them is held in order, whether two arrays share one.
//
// Trino's ARRAY_POSITION answers 0 for an element it does not find, where
// the others answer NULL; BigQuery compares with "=", which never finds a
// NULL element. A run of elements is found element by element: the printed
// texts of two arrays joined by a separator would find [2] in [1, 12].
// DataFusion has no form that compares runs element by element (it has no
// lambdas), so CONTAINS_SEQUENCE is refused there.
#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue::arrays {

namespace {

// These texts are built once, when the program's static objects are initialized, and are spliced
// into the SQL strings below, so declare_search must not run before that. The names given to arg
// recur in positions and param: "array1" and "array2" serve ARRAYS_OVERLAP, "sequence" serves
// CONTAINS_SEQUENCE. Renaming an argument means changing it in those places together.
const std::string kA = arg("array");
const std::string kA1 = arg("array1");
const std::string kA2 = arg("array2");
const std::string kElement = arg("element");
const std::string kSequence = arg("sequence");

}  // namespace

// The builder functions capture nothing and work from the constants above and the shared helpers,
// so they depend neither on each other's order nor on this call still running. Names such as
// __vl_x and __vl_i belong to the lambdas and subqueries inside the SQL; a plainer name there
// could clash with a column that an argument refers to.
void declare_search(CatalogueModule& m) {
    // The key does not follow the function's name here: the entry is stored as
    // cardinality_function, while the SQL name is ARRAY_LENGTH and CARDINALITY is its alias.
    m.add("cardinality_function", [] {
        // The second argument of DataFusion's ARRAY_LENGTH is the dimension: 1 counts the outer
        // array, so [[1, 2], [3]] gives 2, not 3. No dialect filters before counting, which is why
        // [1, NULL, 2, NULL] gives 4.
        return Fn("ARRAY_LENGTH")
            .category(C::ARRAY__AGGREGATION_AND_STATISTICS)
            .aliases({"CARDINALITY"})
            .sql("ARRAY_LENGTH(" + kA + ")")
            // Trino has no ARRAY_LENGTH; DataFusion's counts in unsigned
            // integers, which a BIGINT result must not be.
            .trino("CARDINALITY(" + kA + ")")
            .datafusion("CAST(ARRAY_LENGTH(" + kA + ", 1) AS BIGINT)")
            .positions({"array"})
            .inference(I::STATIC)
            .signatures("{list} -> BIGINT")
            .doc(function_doc("Returns the number of elements in an array.", 100,
                              {param("array", "ARRAY<T>", "The input array to count elements from")},
                              returns("BIGINT", "The number of elements in the array"),
                              {"Counts every element of the array, duplicates and NULL values included",
                               "Returns 0 for an empty array", "Also available as CARDINALITY"}))
            .examples({
                ex("CARDINALITY(ARRAY[1, 2, 3, 4, 5])", "5", typed("5", T::BIGINT), "Count basic array elements"),
                ex("CARDINALITY(ARRAY['A', 'B', 'C'])", "3", typed("3", T::BIGINT), "Count string array elements"),
                ex("CARDINALITY(ARRAY[1, 1, 2, 2, 3])", "5", typed("5", T::BIGINT), "Count includes duplicates"),
                ex("CARDINALITY(ARRAY[1, NULL::BIGINT, 2, NULL::BIGINT])", "4", typed("4", T::BIGINT),
                   "Count includes NULL values"),
                ex("CARDINALITY(ARRAY[42])", "1", typed("1", T::BIGINT), "Single element array"),
                ex("CARDINALITY(ARRAY[]::BIGINT[])", "0", typed("0", T::BIGINT), "Empty array"),
            });
    });
    m.add("array_join_function", [] {
        const std::string replacement = arg("null_replacement");
        // The leading comma sits inside the condition, so a call without a replacement becomes
        // array_join(a, d) and one with it array_join(a, d, r), with no stray comma in either
        // case. The DuckDB form does not use this piece, as it replaces the NULL elements before
        // joining.
        const std::string optional = "{% if ne(p('null_replacement')) %}, " + replacement + "{% endif %}";
        // On DuckDB the replacement goes into the list before the join: ['A', NULL, 'C'] with ','
        // and 'empty' turns into ['A', 'empty', 'C'] and then 'A,empty,C'. Without a replacement
        // the list is joined as it stands and the NULL is skipped, giving 'A,C'. The outer
        // COALESCE on DuckDB, Trino and DataFusion makes an empty text of a NULL result, such as
        // the one a NULL array gives.
        return Fn("ARRAY_JOIN")
            .category(C::ARRAY__STRING_CONVERSION)
            .duckdb("COALESCE(ARRAY_TO_STRING({% if ne(p('null_replacement')) %}list_transform(" + kA +
                    ", __vl_x -> COALESCE(__vl_x, " + replacement + ")){% else %}" + kA + "{% endif %}, " +
                    arg("delimiter") + "), '')")
            .trino("COALESCE(array_join(" + kA + ", " + arg("delimiter") + optional + "), '')")
            .bigquery("ARRAY_TO_STRING(" + kA + ", " + arg("delimiter") + optional + ")")
            .datafusion("COALESCE(array_to_string(" + kA + ", " + arg("delimiter") + optional + "), '')")
            .positions({"array", "delimiter", "null_replacement"})
            .inference(I::STATIC)
            .signatures("ARRAYVARCHAR, VARCHAR, [VARCHAR | EMPTY] -> VARCHAR")
            .doc(function_doc("Joins the elements of an array into a single string using a specified delimiter.", 0,
                              {param("array", "ARRAY<T>", "Array of strings to join together"),
                               param("delimiter", "VARCHAR", "String to insert between array elements"),
                               optional_param("null_replacement", "VARCHAR", "Optional replacement string for NULL values")},
                              returns("VARCHAR", "A single string with array elements joined by the delimiter"),
                              {"Joins the elements with the delimiter between them",
                               "NULL elements are left out unless a replacement text is given",
                               "Returns an empty string for an empty array",
                               "A single-element array gives that element without a delimiter"}))
            .examples({
                ex("ARRAY_JOIN(ARRAY['A', 'B', 'C'], ', ')", "'A, B, C'", typed("A, B, C", T::VARCHAR),
                   "Join with comma and space"),
                ex("ARRAY_JOIN(ARRAY['apple', 'banana', 'cherry'], '|')", "'apple|banana|cherry'",
                   typed("apple|banana|cherry", T::VARCHAR), "Join with pipe delimiter"),
                ex("ARRAY_JOIN(ARRAY['hello', 'world'], '')", "'helloworld'", typed("helloworld", T::VARCHAR),
                   "Join with no delimiter"),
                ex("ARRAY_JOIN(ARRAY['one'], ',')", "'one'", typed("one", T::VARCHAR), "Single element array"),
                ex("ARRAY_JOIN(ARRAY[]::VARCHAR[], ',')", "''", typed("(empty)", T::VARCHAR),
                   "Empty array returns empty string"),
                ex("ARRAY_JOIN(ARRAY['A', NULL::VARCHAR, 'C'], ',')", "'A,C'", typed("A,C", T::VARCHAR),
                   "NULL becomes empty string"),
                ex("ARRAY_JOIN(ARRAY['A', NULL::VARCHAR, 'C'], ',', 'empty')", "'A,empty,C'", typed("A,empty,C", T::VARCHAR),
                   "NULL replacement"),
            });
    });
    m.add("array_position_function", [] {
        Fn fn("ARRAY_POSITION");
        // BigQuery's offsets start at 0, hence the + 1; ordering by offset before LIMIT 1 is what
        // makes the hit the first one, and a subquery without rows yields NULL for a missing
        // element. On Trino, looking for NULL in [1, NULL, 3] builds the mask [false, true,
        // false], finds true at 2 and returns 2. Both Trino branches need NULLIF(..., 0), since
        // either search may come up empty.
        fn.category(C::ARRAY__SEARCH_AND_LOOKUP)
            .sql("ARRAY_POSITION(" + kA + ", " + kElement + ")")
            .duckdb("LIST_POSITION(" + kA + ", " + kElement + ")")
            .bigquery("(SELECT __vl_o + 1 FROM UNNEST(" + kA + ") AS __vl_x WITH OFFSET AS __vl_o WHERE __vl_x IS NOT DISTINCT FROM " +
                      kElement + " ORDER BY __vl_o LIMIT 1)")
            // Trino answers 0 for an element it does not find, and looks for
            // NULL through a mask of the NULL elements.
            .trino("CASE WHEN " + kElement + " IS NULL THEN NULLIF(array_position(transform(" + kA +
                   ", __vl_x -> __vl_x IS NULL), true), 0) ELSE NULLIF(array_position(" + kA + ", " + kElement +
                   "), 0) END")
            .datafusion("CAST(ARRAY_POSITION(" + kA + ", " + kElement + ") AS BIGINT)")
            .positions({"array", "element"})
            .inference(I::STATIC);
        // The result of per_member is dropped here, so the signatures have to end up in fn itself;
        // that is why the definition is a named variable rather than one unbroken chain. The
        // pattern lists its arguments in the order of positions, the array first and the element
        // second.
        per_member(fn, "scalar", "L, E -> BIGINT");
        return fn
            .doc(function_doc("Returns the 1-based position of the first occurrence of an element in an array.", 300,
                              {param("array", "ARRAY<T>", "The array to search in"),
                               param("element", "T", "The element to find in the array")},
                              returns("BIGINT", "The 1-based position of the first occurrence, or NULL if not found"),
                              {"Positions count from 1", "Only the first occurrence is reported",
                               "Returns NULL when the element is not in the array",
                               "The comparison is exact (case-sensitive for strings)", "A NULL element can be found"}))
            .examples({
                ex("ARRAY_POSITION(ARRAY[1, 2, 3, 4], 3)", "3", typed("3", T::BIGINT), "Find element at position 3"),
                ex("ARRAY_POSITION(ARRAY['A', 'B', 'C'], 'B')", "2", typed("2", T::BIGINT), "Find string element"),
                ex("ARRAY_POSITION(ARRAY['apple', 'banana', 'apple'], 'apple')", "1", typed("1", T::BIGINT),
                   "First occurrence only"),
                ex("ARRAY_POSITION(ARRAY[1, 2, 3], 5)", "NULL::BIGINT", typed("null", T::BIGINT), "Element not found"),
                ex("ARRAY_POSITION(ARRAY[1, NULL::BIGINT, 3], NULL::BIGINT)", "2", typed("2", T::BIGINT), "Find NULL element"),
                ex("ARRAY_POSITION(ARRAY[]::BIGINT[], 1)", "NULL::BIGINT", typed("null", T::BIGINT), "Empty array"),
                ex("ARRAY_POSITION(ARRAY[1, 2, 2, 3], 2)", "2", typed("2", T::BIGINT), "First occurrence of duplicate"),
            });
    });
    m.add("contains_function", [] {
        Fn fn("CONTAINS");
        // The NULL test has to stand outside the coalesce. Coalesce alone would turn the NULL of a
        // NULL array or a NULL element into false, while the entry promises NULL when NULL is
        // looked for. Inside it, looking for 5 in [1, NULL] gives NULL on Trino and BigQuery,
        // which coalesce makes false; looking for 1 gives true and passes through unchanged.
        fn.category(C::ARRAY__SEARCH_AND_LOOKUP)
            .duckdb("LIST_CONTAINS(" + kA + ", " + kElement + ")")
            // Trino's CONTAINS and BigQuery's IN answer NULL for an element
            // missing from an array that holds a NULL, where DuckDB and
            // DataFusion answer false; IN UNNEST of a NULL array is false.
            .trino("IF(" + kA + " IS NULL OR " + kElement + " IS NULL, NULL, coalesce(CONTAINS(" + kA + ", " + kElement +
                   "), false))")
            .bigquery("IF(" + kA + " IS NULL OR " + kElement + " IS NULL, NULL, coalesce(" + kElement + " IN UNNEST(" + kA +
                      "), false))")
            .datafusion("ARRAY_CONTAINS(" + kA + ", " + kElement + ")")
            .positions({"array", "element"})
            .inference(I::STATIC);
        // The element types are listed by hand here instead of through per_member, so a further
        // type has to be added to this list. Every turn adds one signature, the first being
        // "ARRAYBIGINT, BIGINT -> BOOLEAN", which ties the element's type to that of the array.
        for (const char* element : {"BIGINT", "VARCHAR", "DATE", "TIMESTAMP"}) {
            // A std::string is needed for the concatenation below: "ARRAY" + element would add two
            // character pointers, which does not compile.
            const std::string e = element;
            fn.signatures("ARRAY" + e + ", " + e + " -> BOOLEAN");
        }
        return fn
            .doc(function_doc("Returns TRUE if the array contains the specified element.", 100,
                              {param("array", "ARRAY<T>", "The array to search in"),
                               param("element", "T", "The element to check for existence")},
                              returns("BOOLEAN", "TRUE if the element exists in the array, FALSE otherwise"),
                              {"Tells whether the element is present in the array",
                               "The comparison is exact (case-sensitive for strings)", "Looking for NULL returns NULL",
                               "An empty array always returns FALSE"}))
            .examples({
                ex("CONTAINS(ARRAY[1, 2, 3, 4], 3)", "true", typed("true", T::BOOLEAN), "Element exists"),
                ex("CONTAINS(ARRAY['A', 'B', 'C'], 'B')", "true", typed("true", T::BOOLEAN), "String element exists"),
                ex("CONTAINS(ARRAY[1, 2, 3], 5)", "false", typed("false", T::BOOLEAN), "Element does not exist"),
                ex("CONTAINS(ARRAY['apple', 'banana'], 'cherry')", "false", typed("false", T::BOOLEAN), "String not found"),
                ex("CONTAINS(ARRAY[1, 2, 2, 3], 2)", "true", typed("true", T::BOOLEAN), "Duplicate element found"),
                ex("CONTAINS(ARRAY[1, NULL::BIGINT, 3], NULL::BIGINT)", "NULL::BOOLEAN", typed("null", T::BOOLEAN),
                   "NULL element is NULL"),
                ex("CONTAINS(ARRAY[]::BIGINT[], 1)", "false", typed("false", T::BOOLEAN), "Empty array"),
                ex("CONTAINS(ARRAY['Hello', 'World'], 'hello')", "false", typed("false", T::BOOLEAN),
                   "Case-sensitive comparison"),
            });
    });
    m.add("contains_sequence_function", [] {
        // Every window of the sequence's length is compared with it; list
        // equality takes two NULL elements for equal, as IS NOT DISTINCT
        // FROM does on BigQuery.
        const std::string windows = "[list_slice(" + kA + ", __vl_i, __vl_i + len(" + kSequence + ") - 1) = " + kSequence +
                                    " for __vl_i in range(1, len(" + kA + ") - len(" + kSequence + ") + 2)]";
        // The windows start at 1 and list_slice includes its end, hence the - 1; range leaves its
        // end out, hence the + 2. For [1, 2, 3, 4] and [2, 3] the range is range(1, 4), the slices
        // are [1, 2], [2, 3] and [3, 4], and the second one matches. For a sequence longer than
        // the array, such as [1] and [1, 2], range(1, 1) is empty, list_bool_or has nothing to
        // combine and gives NULL, and the coalesce in the DuckDB form makes it false.
        Fn fn("CONTAINS_SEQUENCE");
        // BigQuery counts starts from 0, and GENERATE_ARRAY includes its end: lengths 4 and 2 give
        // the starts 0, 1 and 2, while lengths 1 and 2 give an end of -1 and no starts, so EXISTS
        // is false. The inner NOT EXISTS accepts a start when no element of the sequence differs
        // from its counterpart. As the last start plus the last offset is the array's last offset,
        // OFFSET stays within bounds. The NULL test comes before the length test, so a NULL array
        // with an empty sequence gives NULL.
        fn.category(C::ARRAY__SEARCH_AND_LOOKUP)
            .duckdb("CASE WHEN " + kA + " IS NULL OR " + kSequence + " IS NULL THEN NULL WHEN len(" + kSequence +
                    ") = 0 THEN TRUE ELSE coalesce(list_bool_or(" + windows + "), false) END")
            .trino("CONTAINS_SEQUENCE(" + kA + ", " + kSequence + ")")
            .bigquery("CASE WHEN " + kA + " IS NULL OR " + kSequence + " IS NULL THEN NULL WHEN ARRAY_LENGTH(" + kSequence +
                      ") = 0 THEN TRUE ELSE EXISTS(SELECT 1 FROM UNNEST(GENERATE_ARRAY(0, ARRAY_LENGTH(" + kA +
                      ") - ARRAY_LENGTH(" + kSequence + "))) AS __vl_i WHERE NOT EXISTS(SELECT 1 FROM UNNEST(" + kSequence +
                      ") AS __vl_y WITH OFFSET AS __vl_j WHERE (" + kA +
                      ")[OFFSET(__vl_i + __vl_j)] IS DISTINCT FROM __vl_y)) END")
            .datafusion(not_supported)
            .positions({"array", "sequence"})
            .inference(I::STATIC);
        // With the group "list" both arguments are whole arrays of the same type, unlike the
        // "scalar" pattern of ARRAY_POSITION, which pairs an array with an element.
        per_member(fn, "list", "E, E -> BOOLEAN");
        return fn.doc(function_doc(
            "Returns TRUE if the array contains the specified sequence as a contiguous subsequence.", 200,
            {param("array", "ARRAY<T>", "The array to search within"),
             param("sequence", "ARRAY<T>", "The contiguous sequence to find")},
            returns("BOOLEAN", "TRUE if sequence appears contiguously in array, FALSE otherwise"),
            {"The elements of the sequence must appear in order and without gaps",
             "Returns FALSE if the sequence is not found", "Returns TRUE for an empty sequence",
             "Elements are compared by equality"}));
    });
    m.add("arrays_overlap_function", [] {
        Fn fn("ARRAYS_OVERLAP");
        // On Trino [1, NULL] and [NULL, 2] are first cut down to [1] and [2], so the answer is a
        // plain false; array_compact does the same on DataFusion. BigQuery needs no filter,
        // because a join on "=" does not pair NULLs. It does need the CASE: UNNEST of a NULL array
        // has no rows, so EXISTS alone would answer false where NULL is wanted.
        fn.category(C::ARRAY__SET_OPERATIONS)
            .sql("ARRAYS_OVERLAP(" + kA1 + ", " + kA2 + ")")
            // DuckDB has no ARRAYS_OVERLAP. NULL elements match nothing:
            // Trino would answer NULL for arrays that hold them, DataFusion
            // would match two of them.
            .duckdb("list_has_any(" + kA1 + ", " + kA2 + ")")
            .trino("arrays_overlap(filter(" + kA1 + ", __vl_x -> __vl_x IS NOT NULL), filter(" + kA2 +
                   ", __vl_x -> __vl_x IS NOT NULL))")
            .bigquery("CASE WHEN " + kA1 + " IS NULL OR " + kA2 + " IS NULL THEN NULL ELSE EXISTS(SELECT 1 FROM UNNEST(" +
                      kA1 + ") AS __vl_x JOIN UNNEST(" + kA2 + ") AS __vl_y ON __vl_x = __vl_y) END")
            .datafusion("arrays_overlap(array_compact(" + kA1 + "), array_compact(" + kA2 + "))")
            .positions({"array1", "array2"})
            .inference(I::STATIC);
        per_member(fn, "list", "E, E -> BOOLEAN");
        return fn.doc(function_doc("Returns TRUE if any elements are common between the two arrays.", 400,
                                   {param("array1", "ARRAY<T>", "First array to check"),
                                    param("array2", "ARRAY<T>", "Second array to check")},
                                   returns("BOOLEAN", "TRUE if arrays share at least one element, FALSE otherwise"),
                                   {"Returns TRUE when the arrays have an element in common",
                                    "Returns FALSE when they have none", "Empty arrays return false",
                                    "Elements are compared by equality"}));
    });
}

}  // namespace velmora::catalogue::arrays
