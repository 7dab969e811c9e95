// Numbers computed from arrays: the distance, dot product and cosine
// similarity of two vectors, the normalisation of one, its largest,
// smallest, total and mean element, and the histogram of its values.
//
// NULL elements are passed over by the reductions, as DuckDB's list
// functions pass them over: Trino's ARRAY_MAX and REDUCE would answer NULL
// (and 0 for the sum of an empty array), so their texts drop the NULL
// elements first and answer NULL where nothing is left. A vector without
// length has no direction: its cosine similarity is NULL on every dialect
// (DuckDB answered -1, Trino NaN, BigQuery failed on the division).
#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue::arrays {

namespace {

// Every SQL text below is put together by joining strings around these argument texts, and the
// helpers take further fragments to place between them. The names have to match those given to
// positions(): "array" for the functions of one array, "array1" and "array2" for the vector pairs.
// The constants are filled in the order they are written here, so this one has to stay above
// kTrinoKept, which copies its text; placed below, it would still be empty at that moment.
const std::string kA = arg("array");
const std::string kA1 = arg("array1");
const std::string kA2 = arg("array2");

// BigQuery pairs the elements of the two vectors by offset.
std::string bigquery_pairs(const std::string& select) {
    // The select text has to be an aggregate, since the subquery stands where a single value is
    // expected and would otherwise return one row for each pair. The join is an inner one, so an
    // element without a partner drops out: [1, 2, 3] with [4, 5] leaves the pairs (1, 4) and (2,
    // 5), whose products add up to 14. Where no pair is left, SUM answers NULL.
    return "(SELECT " + select + " FROM UNNEST(" + kA1 + ") AS __vl_a1 WITH OFFSET AS __vl_o1 JOIN UNNEST(" + kA2 +
           ") AS __vl_a2 WITH OFFSET AS __vl_o2 ON __vl_o1 = __vl_o2)";
}

// Trino: the sum of f(x) over the pairs x of the two vectors, or over the
// elements of one.
std::string trino_pair_sum(const std::string& term) {
    // The term reads a pair by position, __vl_x[1] from the first vector and __vl_x[2] from the
    // second, and has to use the name __vl_x because the lambda around it binds that name. The
    // reducing lambda binds __vl_x again, there for the finished term. For [1, 2] and [3, 4] with
    // the product as term, TRANSFORM gives [3, 8] and REDUCE 11.0. ZIP fills up the shorter array
    // with NULL, and one NULL term makes the whole sum NULL. Two empty arrays give the starting
    // 0.0.
    return "REDUCE(TRANSFORM(ZIP(" + kA1 + ", " + kA2 + "), __vl_x -> " + term +
           "), DOUBLE '0.0', (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s)";
}
// Takes the array text as a parameter because the cosine needs it once for each vector. The result
// is the squared length, so the caller still has to take the root: [3, 4] gives 9 + 16 = 25.0, a
// length of 5. An empty array gives 0.0, and a NULL element makes the sum NULL.
std::string trino_square_sum(const std::string& array) {
    return "REDUCE(TRANSFORM(" + array +
           ", __vl_x -> POWER(__vl_x, 2)), DOUBLE '0.0', (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s)";
}

// The elements of the array that are not NULL, on Trino.
const std::string kTrinoKept = "filter(" + kA + ", __vl_x -> __vl_x IS NOT NULL)";

std::vector<DocParamPtr> vector_params() {
    return {param("array1", "ARRAY<DOUBLE>", "First vector (array of doubles)"),
            param("array2", "ARRAY<DOUBLE>", "Second vector (array of doubles)")};
}

// Sets what the three vector functions have in common and leaves out the dialect texts, which the
// caller chains onto the returned Fn. The signature is fixed to arrays of DOUBLE, unlike that of
// reduction(), which per_member() derives from a group of types. The notes only refer to the
// caller's list, so they have to be used before this returns, as they are here.
Fn vector_measure(std::string name, int64_t order, std::string description, std::string result,
                  std::initializer_list<std::string_view> notes) {
    Fn fn(std::move(name));
    fn.category(C::ARRAY__VECTOR_OPERATIONS);
    fn.positions({"array1", "array2"}).inference(I::STATIC).signatures("ARRAYDOUBLE, ARRAYDOUBLE -> DOUBLE");
    fn.doc(function_doc(std::move(description), order, vector_params(), returns("DOUBLE", std::move(result)), notes));
    return fn;
}

// The counterpart of vector_measure() for functions of one array. The subset names the element
// types that are accepted and the shape is the pattern of the signatures made for them.
// Documentation and dialect texts are left to the caller. NORMALIZE is built on it too, although
// it returns an array and not a single value.
Fn reduction(std::string name, C category, std::string_view subset, std::string_view shape) {
    Fn fn(std::move(name));
    fn.category(category).positions({"array"}).inference(I::STATIC);
    per_member(fn, subset, shape);
    return fn;
}

// ARRAY_MAX and ARRAY_MIN.
Fn extreme(bool largest) {
    // This one word is spliced into every function name below, so it has to be valid after ARRAY_
    // and LIST_ as well as alone, as BigQuery's aggregate. On Trino the NULL elements are filtered
    // out first: [3, NULL, 5] becomes [3, 5] and its maximum 5, while [NULL] becomes an empty
    // array, for which ARRAY_MAX and ARRAY_MIN answer NULL.
    const std::string x = largest ? "MAX" : "MIN";
    Fn fn = reduction("ARRAY_" + x, C::ARRAY__AGGREGATION_AND_STATISTICS, "partial_ordering", "L -> E");
    return fn.sql("ARRAY_" + x + "(" + kA + ")")
        .trino("ARRAY_" + x + "(" + kTrinoKept + ")")
        .duckdb("LIST_" + x + "(" + kA + ")")
        .bigquery("(SELECT " + x + "(__vl_x) FROM UNNEST(" + kA + ") AS __vl_x)")
        .doc(function_doc(std::string("Returns the ") + (largest ? "largest" : "smallest") +
                              " value in an array using natural ordering.",
                          largest ? 500 : 400,
                          {param("array", "ARRAY<T>",
                                 std::string("The array to find the ") + (largest ? "maximum" : "minimum") +
                                     " value from")},
                          returns("T", std::string("The ") + (largest ? "largest" : "smallest") +
                                           " value in the array, or NULL for empty arrays"),
                          {largest ? "Returns the greatest element by natural ordering (strings lexicographically)"
                                   : "Returns the least element by natural ordering (strings lexicographically)",
                           "NULL elements are ignored", "Returns NULL for an empty array or one holding only NULL values",
                           "Works with any comparable element type"}));
}

}  // namespace

// Besides the vector functions this also declares the reductions and the histogram. The lambdas
// capture nothing: they read the constants of this file and return their Fn by value, so no entry
// depends on another or on the order of the calls.
void declare_vector_functions(CatalogueModule& m) {
    // Trino squares the difference of each pair, adds the squares and takes the root once, outside
    // the sum: [0, 0] and [3, 4] give 9 + 16 = 25 and then 5. BigQuery does the same inside its
    // aggregate, while DuckDB and DataFusion have a function for it.
    m.add("euclidean_distance_function", [] {
        return vector_measure("EUCLIDEAN_DISTANCE", 300, "Calculates the Euclidean distance between two arrays.",
                              "Euclidean distance between the two vectors",
                              {"The L2 distance: the square root of the sum of the squared element differences",
                               "Both arrays must have the same length"})
            .duckdb("LIST_DISTANCE(" + kA1 + ", " + kA2 + ")")
            .trino("SQRT(" + trino_pair_sum("POWER(__vl_x[1] - __vl_x[2], 2)") + ")")
            .bigquery(bigquery_pairs("SQRT(SUM(POWER(__vl_a1 - __vl_a2, 2)))"))
            .datafusion("ARRAY_DISTANCE(" + kA1 + ", " + kA2 + ")");
    });
    // Uses the same pairing as the distance, with the product as term and no root around the sum.
    // DataFusion is declared as not supported here, although the distance has a text for it.
    m.add("dot_product_function", [] {
        return vector_measure("DOT_PRODUCT", 200, "Calculates the dot product of two arrays.",
                              "Dot product of the two vectors",
                              {"The sum of the element-wise products", "Both arrays must have the same length"})
            .duckdb("LIST_DOT_PRODUCT(" + kA1 + ", " + kA2 + ")")
            .trino(trino_pair_sum("__vl_x[1] * __vl_x[2]"))
            .bigquery(bigquery_pairs("SUM(__vl_a1 * __vl_a2)"))
            .datafusion(not_supported)
            .examples({
                ex("DOT_PRODUCT(ARRAY(1.0e0, 2.0e0, 3.0e0), ARRAY(4.0e0, 5.0e0, 6.0e0))", "32.0e0", dbl("32.0"),
                   "Basic dot product: 1*4 + 2*5 + 3*6"),
                ex("DOT_PRODUCT(ARRAY(1.0e0, 0.0e0, 0.0e0), ARRAY(0.0e0, 1.0e0, 0.0e0))", "0.0e0", dbl("0.0"),
                   "Orthogonal vectors yield zero"),
                ex("DOT_PRODUCT(ARRAY(2.0e0, 3.0e0), ARRAY(2.0e0, 3.0e0))", "13.0e0", dbl("13.0"),
                   "Dot product with itself equals squared magnitude"),
            });
    });
    // Each dialect guards against a vector of zero length in its own way. DuckDB tests the product
    // of each vector with itself, which is its squared length, before it calls the similarity
    // function. Trino turns a zero product of the norms into NULL with NULLIF, which covers either
    // vector being zero, and BigQuery relies on SAFE_DIVIDE. For [3, 4] and [4, 3] the result is
    // 24 / (5 * 5) = 0.96.
    m.add("cosine_similarity_function", [] {
        return vector_measure("COSINE_SIMILARITY", 100, "Calculates the cosine similarity between two arrays.",
                              "Cosine similarity between -1 and 1",
                              {"The dot product divided by the product of the two norms",
                               "Ranges from -1 (opposite directions) to 1 (same direction)",
                               "Both arrays must have the same length"})
            .duckdb("CASE WHEN LIST_DOT_PRODUCT(" + kA1 + ", " + kA1 + ") = 0 OR LIST_DOT_PRODUCT(" + kA2 + ", " + kA2 +
                    ") = 0 THEN NULL ELSE list_cosine_similarity(" + kA1 + ", " + kA2 + ") END")
            .trino("(" + trino_pair_sum("__vl_x[1] * __vl_x[2]") + " / NULLIF(SQRT(" + trino_square_sum(kA1) +
                   ") * SQRT(" + trino_square_sum(kA2) + "), 0))")
            .bigquery(bigquery_pairs(
                "SAFE_DIVIDE(SUM(__vl_a1 * __vl_a2), SQRT(SUM(POWER(__vl_a1, 2))) * SQRT(SUM(POWER(__vl_a2, 2))))"))
            .datafusion(not_supported)
            .examples({
                ex("COSINE_SIMILARITY(ARRAY(1.0e0, 0.0e0), ARRAY(1.0e0, 0.0e0))", "1.0e0", dbl("1.0"),
                   "Identical vectors have similarity 1"),
                ex("COSINE_SIMILARITY(ARRAY(1.0e0, 0.0e0), ARRAY(0.0e0, 1.0e0))", "0.0e0", dbl("0.0"),
                   "Orthogonal vectors have similarity 0"),
                ex("COSINE_SIMILARITY(ARRAY(1.0e0, 0.0e0), ARRAY(-1.0e0, 0.0e0))", "-1.0e0", dbl("-1.0"),
                   "Opposite vectors have similarity -1"),
            });
    });
    // The divisor is the plain sum of the elements and not the length of the vector: [1, 3]
    // becomes [0.25, 0.75]. NULL elements add nothing to the sum, for which Trino's reduce needs
    // the coalesce, since one NULL would otherwise make every quotient NULL. On Trino [1, NULL, 3]
    // thus gives [0.25, NULL, 0.75]. BigQuery has to order by the offset, because a subquery read
    // into an array promises no order of its own.
    m.add("normalize_function", [] {
        Fn fn = reduction("NORMALIZE", C::ARRAY__VECTOR_OPERATIONS, "numeric", "L -> ARRAYDOUBLE");
        return fn
            .duckdb("list_transform(" + kA + ", __vl_x -> __vl_x::DOUBLE / list_sum(" + kA + "))")
            .trino("transform(" + kA + ", __vl_x -> CAST(__vl_x AS DOUBLE) / reduce(" + kA +
                   ", DOUBLE '0.0', (__vl_s, __vl_y) -> __vl_s + coalesce(__vl_y, 0), __vl_s -> __vl_s))")
            .bigquery("ARRAY(SELECT CAST(__vl_x AS FLOAT64) / (SELECT SUM(__vl_e) FROM UNNEST(" + kA +
                      ") AS __vl_e) FROM UNNEST(" + kA + ") AS __vl_x WITH OFFSET AS __vl_o ORDER BY __vl_o)")
            .datafusion(not_supported)
            .doc(function_doc("Normalizes a numeric array by dividing each element by the sum of all elements.", 400,
                              {param("array", "ARRAY<DOUBLE>", "Array of numeric values to normalize")},
                              returns("ARRAY<DOUBLE>", "Normalized array where elements sum to 1"),
                              {"Divides each element by the sum of all elements",
                               "The elements of the result sum to 1.0", "The result is an array of doubles"}));
    });
    m.add("array_max_function", [] { return extreme(true); });
    m.add("array_min_function", [] { return extreme(false); });
    // On Trino the cardinality test comes first because reduce over nothing would return its
    // starting zero: [NULL, NULL] is filtered to an empty array and answers NULL, while [1, NULL,
    // 2] gives 3. DuckDB's sum of integers comes back in a wider type, so the cast returns it to
    // the type of the call.
    m.add("array_sum_function", [] {
        Fn fn = reduction("ARRAY_SUM", C::ARRAY__AGGREGATION_AND_STATISTICS, "numeric", "L -> E");
        return fn.sql("ARRAY_SUM(" + kA + ")")
            // The sum starts from a zero of the element type: REDUCE from
            // the integer 0 would keep an integer through a DOUBLE array.
            .trino("IF(cardinality(" + kTrinoKept + ") = 0, NULL, reduce(" + kTrinoKept +
                   ", CAST(0 AS {{ gt(identifier) }}), (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s))")
            .duckdb("CAST(LIST_SUM(" + kA + ") AS {{ gt(identifier) }})")
            .bigquery("(SELECT SUM(__vl_x) FROM UNNEST(" + kA + ") AS __vl_x)")
            // DataFusion sums in DOUBLE whatever the elements.
            .datafusion("CAST(ARRAY_SUM(" + kA + ") AS {{ gt(identifier) }})")
            .doc(function_doc("Returns the sum of all numeric elements in an array.", 200,
                              {param("array", "ARRAY<T>", "The numeric array to sum")},
                              returns("T", "The sum of all numeric elements in the array"),
                              {"Adds the numeric elements, NULL elements counting as 0",
                               "Returns NULL for an empty array", "Negative values are handled",
                               "A very large sum may overflow", "Only numeric arrays are supported"}));
    });
    // The Trino text uses the filtered array three times: for the test, the sum and the divisor.
    // The divisor has to count the same elements that were added: [2, NULL, 4] gives 6 / 2 = 3,
    // where the full length would give 2. Starting from a DOUBLE zero keeps the division out of
    // integers, so [1, 2] gives 1.5. The test for an empty array also keeps 0.0 from being divided
    // by 0.
    m.add("array_avg_function", [] {
        Fn fn = reduction("ARRAY_AVG", C::ARRAY__AGGREGATION_AND_STATISTICS, "numeric", "L -> DOUBLE");
        return fn.sql("ARRAY_AVG(" + kA + ")")
            .trino("IF(cardinality(" + kTrinoKept + ") = 0, NULL, reduce(" + kTrinoKept +
                   ", DOUBLE '0.0', (__vl_s, __vl_x) -> __vl_s + __vl_x, __vl_s -> __vl_s) / cardinality(" + kTrinoKept +
                   "))")
            .duckdb("LIST_AVG(" + kA + ")")
            .bigquery("(SELECT AVG(__vl_x) FROM UNNEST(" + kA + ") AS __vl_x)")
            .doc(function_doc("Returns the arithmetic mean (average) of all numeric elements in an array.", 300,
                              {param("array", "ARRAY<T>", "The numeric array to calculate the average of")},
                              returns("DOUBLE", "The arithmetic mean as a DOUBLE value"),
                              {"The sum divided by the count of the non-NULL elements, in floating point",
                               "Always returns a DOUBLE",
                               "Returns NULL for an empty array or one holding only NULL values"}));
    });
    // For [2, 1, NULL, 2] the rows are (1, 1), (2, 2) and (NULL, 1). Trino takes the distinct
    // values, sorts them with NULL last and scans the whole array again for each; IS NOT DISTINCT
    // FROM is needed there because an equality with NULL is never true and would count 0. In
    // DuckDB list() over no rows is NULL, which the coalesce turns into an empty list. The cast
    // gives such an empty list its row type, and on Trino it also names the two fields, which ROW
    // leaves unnamed.
    m.add("array_histogram_function", [] {
        // NULL elements are counted as a value of their own, after the
        // others; an array without elements has an empty histogram.
        return Fn("ARRAY_HISTOGRAM")
            .category(C::ARRAY__AGGREGATION_AND_STATISTICS)
            .duckdb("CAST((SELECT coalesce(list(struct_pack(\"value\" := __vl_v, \"count\" := __vl_c) ORDER BY __vl_v "
                    "NULLS LAST), []) FROM (SELECT __vl_v, count(*) AS __vl_c FROM (SELECT unnest(" +
                    kA + ") AS __vl_v) GROUP BY __vl_v)) AS {{ gt(identifier) }})")
            .trino("CAST(transform(array_sort(array_distinct(" + kA + ")), __vl_v -> ROW(__vl_v, cardinality(filter(" + kA +
                   ", __vl_x -> __vl_x IS NOT DISTINCT FROM __vl_v)))) AS {{ gt(identifier) }})")
            .bigquery("ARRAY(SELECT STRUCT(__vl_v AS value, COUNT(*) AS `count`) FROM UNNEST(" + kA +
                      ") AS __vl_v GROUP BY __vl_v ORDER BY __vl_v ASC NULLS LAST)")
            .datafusion(not_supported)
            .positions({"array"})
            .inference(I::DYNAMIC)
            .doc(function_doc(
                "Returns a **frequency histogram** of values in an array as an array of value-count pairs.", 600,
                {param("array", "ARRAY<T>", "The array to create histogram from")},
                returns("ARRAY<ROW(value: T, count: BIGINT)>", "Array of value-count pairs sorted by value"),
                {"Counts the occurrences of each distinct value",
                 "Returns an array of rows with the fields value and count, in ascending order of value",
                 "NULL values are counted as a group of their own", "An empty array returns an empty result"}));
    });
}

}  // namespace velmora::catalogue::arrays
