// sql.math: arithmetic (with the temporal sums and differences), sign and
// rounding, powers, roots and logarithms, trigonometry, angle conversion,
// constants and floating-point classification, bucketing and base
// conversion. The target database computes every value; an entry only says
// how a call is typed and written.
//
// Where a database lacks the function a general template names, the entry
// carries that database's own spelling with the same result (DataFusion has
// no MOD, INFINITY(), NAN(), isfinite or isinf; DuckDB no WIDTH_BUCKET or
// FROM_BASE; BigQuery's LOG takes the base second and it has TRUNC, IS_INF),
// and a database with no equivalent at all is NOT_SUPPORTED, so the call is
// refused instead of written as SQL that cannot run.
#include "translator/functions/catalogue/sql_math_shared.hpp"

namespace velmora::catalogue {

namespace {

using namespace math;

// Declares the two ways of bucketing: by an array of boundaries, and by a range cut into equal
// widths. The examples of both are written as WIDTH_BUCKET, with two arguments for the array and
// four for the range. DuckDB is the one database that gets SQL for either; the other three refuse
// the call.
void declare_bucketing(CatalogueModule& m) {
    // ------------------------------------------------------------ bucketing

    m.add("width_bucket_function", [] {
        // For 25 among 10, 20, 30, 40 the filter keeps 10 and 20, so the bucket is 2. A value
        // equal to a boundary counts it: 20 also gives 2. Below the first boundary nothing is kept
        // and the result is 0. The NULL test is needed because a comparison with NULL keeps
        // nothing either, so a NULL value would otherwise come out as bucket 0. The value's SQL is
        // placed inside the lambda, so the parameter has an unusual name that a column is unlikely
        // to share.
        return Fn("WIDTH_BUCKET")
            .category(C::MATH__BUCKETING)
            // DuckDB has no WIDTH_BUCKET: the bucket of a value among
            // ascending boundaries is the number of boundaries at or below it.
            .duckdb("CASE WHEN {{ jexpr(p('expr')) }} IS NULL THEN NULL "
                    "ELSE CAST(len(list_filter({{ jexpr(p('bins')) }}, "
                    "lambda __vl_bound: __vl_bound <= {{ jexpr(p('expr')) }})) AS BIGINT) END")
            .trino(not_supported)
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"expr", "bins"})
            .inference(I::STATIC)
            .signatures("DOUBLE, ARRAYDOUBLE -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the bucket number for a value in a histogram with custom bin boundaries.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("value", "T", "The value to categorize into a bucket"),
                     param("bins_array", "ARRAY(DOUBLE)", "Array of boundary values defining the bins")},
                    returns("BIGINT", "Bucket number (1-based indexing)"))},
                .notes = block({"Returns bucket number based on where value falls in the bins",
                                "Bins are defined by boundary values in ascending order",
                                "Returns 0 if value is less than first boundary",
                                "Returns (array_length + 1) if value is greater than last boundary",
                                "Useful for creating histograms and data categorization",
                                "Returns NULL if value is NULL"}),
            }))
            .examples({
                ex("WIDTH_BUCKET(5e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "0", big("0"), "Value below first bin"),
                ex("WIDTH_BUCKET(15e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "1", big("1"), "Value in first bucket"),
                ex("WIDTH_BUCKET(25e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "2", big("2"), "Value in second bucket"),
                ex("WIDTH_BUCKET(45e0, ARRAY[10e0, 20e0, 30e0, 40e0])", "4", big("4"), "Value above last bin"),
            })
            .restrictions({RestrictionEnum::TRINO});
    });

    // Takes the boundaries as two ends and a count instead of an array. The first bound belongs to
    // bucket 1 and the second lies outside: with bounds 0 and 100 and ten buckets, 0 gives 1 and
    // 100 gives 11. The same holds for a descending range, where 100 is the first bound and 0
    // gives 11.
    m.add("width_bucket_regular_function", [] {
        // The order of the branches matters. NULL is tested first, so a NULL argument gives NULL
        // and not an error; the count and equal bounds are refused next, before the bounds'
        // difference is used as a divisor. For 15 in 0 to 100 with ten buckets, FLOOR(15 * 10 /
        // 100) is 1, plus 1 gives 2; from 100 down to 0 the distance is 85, so FLOOR(8.5) + 1
        // gives 9. The set statements only name rendered text: each use writes the argument's SQL
        // out again.
        return Fn("WIDTH_BUCKET_REGULAR")
            .category(C::MATH__BUCKETING)
            // DuckDB has no WIDTH_BUCKET: the equal-width bucket written out,
            // for an ascending range (bound1 < bound2) and a descending one,
            // refusing an empty range or a count below 1 as the standard
            // function does.
            .duckdb("{% set x = jexpr(p('expr')) %}{% set lo = jexpr(p('bound1')) %}"
                    "{% set hi = jexpr(p('bound2')) %}{% set n = jexpr(p('num')) %}"
                    "CASE WHEN {{ x }} IS NULL OR {{ lo }} IS NULL OR {{ hi }} IS NULL OR {{ n }} IS NULL THEN NULL "
                    "WHEN {{ n }} <= 0 THEN error('WIDTH_BUCKET: the bucket count must be positive') "
                    "WHEN {{ lo }} = {{ hi }} THEN error('WIDTH_BUCKET: the bounds must differ') "
                    "WHEN {{ lo }} < {{ hi }} THEN "
                    "CASE WHEN {{ x }} < {{ lo }} THEN 0 WHEN {{ x }} >= {{ hi }} THEN {{ n }} + 1 "
                    "ELSE CAST(FLOOR(({{ x }} - {{ lo }}) * {{ n }} / ({{ hi }} - {{ lo }})) AS BIGINT) + 1 END "
                    "ELSE CASE WHEN {{ x }} > {{ lo }} THEN 0 WHEN {{ x }} <= {{ hi }} THEN {{ n }} + 1 "
                    "ELSE CAST(FLOOR(({{ lo }} - {{ x }}) * {{ n }} / ({{ lo }} - {{ hi }})) AS BIGINT) + 1 END "
                    "END")
            .trino(not_supported)
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"expr", "bound1", "bound2", "num"})
            .inference(I::STATIC)
            .signatures("DOUBLE, DOUBLE, DOUBLE, BIGINT -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the bucket number for a value in equally-spaced buckets within a range.",
                .display_order = 100,
                .signatures = {doc_signature({param("value", "T", "The value to categorize into a bucket"),
                                              param("min_value", "T", "Minimum value of the range"),
                                              param("max_value", "T", "Maximum value of the range"),
                                              param("num_buckets", "BIGINT", "Number of equal-width buckets to create")},
                                             returns("BIGINT", "Bucket number (1-based indexing)"))},
                .notes = block({"Creates num_buckets equal-width intervals between min_value and max_value",
                                "Returns 0 if value < min_value", "Returns (num_buckets + 1) if value >= max_value",
                                "Bucket width = (max_value - min_value) / num_buckets",
                                "Useful for creating regular histograms", "Returns NULL if value is NULL"}),
            }))
            .examples({
                ex("WIDTH_BUCKET(-5e0, 0e0, 100e0, 10)", "0", big("0"), "Below range"),
                ex("WIDTH_BUCKET(15e0, 0e0, 100e0, 10)", "2", big("2"), "In bucket 2"),
                ex("WIDTH_BUCKET(55e0, 0e0, 100e0, 10)", "6", big("6"), "In bucket 6"),
                ex("WIDTH_BUCKET(105e0, 0e0, 100e0, 10)", "11", big("11"), "Above range"),
            })
            .restrictions({RestrictionEnum::TRINO});
    });
}

// Declares the two constants that take no argument and the three tests that sort floating-point
// values into finite, infinite and NaN. The two halves lean on each other in the examples: the
// tests are tried on INFINITY() and NAN(), and the constants are checked through IS_INFINITE and
// IS_NAN, so their expected results are plain booleans.
void declare_constants_and_classification(CatalogueModule& m) {
    // ------------------------------------- constants and classification

    m.add("infinity_function", [] {
        // With no argument there are no positions, and the signature has nothing before its arrow.
        // Trino has no template of its own and takes the general INFINITY(); the other three build
        // the value by casting a string. The spelling differs, 'infinity' for DuckDB and
        // DataFusion but 'inf' for BigQuery, as does the type name, FLOAT64 in BigQuery.
        return Fn("INFINITY")
            .category(C::MATH__CONSTANT)
            .sql("INFINITY()")
            .duckdb("'infinity'::DOUBLE")
            .bigquery("CAST('inf' AS FLOAT64)")
            // DataFusion has no INFINITY().
            .datafusion("CAST('infinity' AS DOUBLE)")
            .inference(I::STATIC)
            .signatures("-> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the floating-point representation of positive infinity.",
                .display_order = 300,
                .signatures = {doc_signature({}, returns("DOUBLE", "Positive infinity"))},
                .notes = block({"Represents positive infinity in floating-point arithmetic",
                                "Used in mathematical calculations involving limits", "Greater than any finite number",
                                "Infinity + any finite number = Infinity", "Infinity / finite number = Infinity"}),
            }))
            .examples({ex("IS_INFINITE(INFINITY())", "TRUE", typed(Value(true), T::BOOLEAN),
                               "Positive infinity is infinite")});
    });

    // FALSE covers two cases, infinity and NaN, so this is not the plain negation of IS_INFINITE:
    // for NaN both tests give FALSE. A change to either entry should keep that.
    m.add("is_finite_function", [] {
        // On DataFusion 42.5 - 42.5 = 0 is TRUE, while infinity minus itself is NaN, and NaN = 0
        // is FALSE. The casts make integer and decimal arguments go through the same
        // floating-point test. NULL passes through both written-out forms: NULL minus NULL is
        // NULL, and NOT (NULL OR NULL) is NULL as well, so neither needs a separate check.
        return Fn("IS_FINITE")
            .category(C::MATH__VALIDATION_MATH)
            .sql("IS_FINITE({{ jexpr(p('expr')) }})")
            .duckdb("isfinite({{ jexpr(p('expr')) }})")
            // BigQuery and DataFusion have no such function: a value is
            // finite when subtracting it from itself gives 0 (infinity and
            // NaN give NaN).
            .bigquery("NOT (IS_INF({{ jexpr(p('expr')) }}) OR IS_NAN({{ jexpr(p('expr')) }}))")
            .datafusion("(CAST({{ jexpr(p('expr')) }} AS DOUBLE) - CAST({{ jexpr(p('expr')) }} AS DOUBLE) = 0)")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("{numeric} -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns TRUE if a number is finite (not infinite and not NaN).",
                .signatures = {doc_signature({param("number", "T", "The number to check")},
                                             returns("BOOLEAN", "TRUE if finite, FALSE if infinite or NaN"))},
                .notes = block({"Returns TRUE for all regular numbers (positive, negative, zero)",
                                "Returns FALSE for positive infinity, negative infinity, and NaN",
                                "Returns NULL if input is NULL", "Useful for filtering out problematic floating-point values",
                                "Opposite of IS_INFINITE for infinity cases"}),
            }))
            .examples({
                ex("IS_FINITE(42.5)", "TRUE", typed(Value(true), T::BOOLEAN), "Regular number is finite"),
                ex("IS_FINITE(0.0)", "TRUE", typed(Value(true), T::BOOLEAN), "Zero is finite"),
                ex("IS_FINITE(INFINITY())", "FALSE", typed(Value(false), T::BOOLEAN), "Infinity is not finite"),
                ex("IS_FINITE(NAN())", "FALSE", typed(Value(false), T::BOOLEAN), "NaN is not finite"),
            });
    });

    // Covers both signs with one test. BigQuery's IS_INF and DuckDB's isinf do so by themselves;
    // the DataFusion form has to arrange it with abs.
    m.add("is_infinite_function", [] {
        // In the DataFusion form abs turns negative infinity into positive infinity, so a single
        // comparison is enough; without it negative infinity would give FALSE. NaN stays NaN under
        // abs and does not equal infinity, so it gives FALSE, and NULL stays NULL. The outer
        // brackets keep the comparison in one piece when it is placed inside a larger expression.
        return Fn("IS_INFINITE")
            .category(C::MATH__VALIDATION_MATH)
            .sql("IS_INFINITE({{ jexpr(p('expr')) }})")
            .duckdb("isinf({{ jexpr(p('expr')) }})")
            .bigquery("IS_INF({{ jexpr(p('expr')) }})")
            // DataFusion has no isinf.
            .datafusion("(abs(CAST({{ jexpr(p('expr')) }} AS DOUBLE)) = CAST('infinity' AS DOUBLE))")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("{numeric} -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns TRUE if a number is infinite (positive or negative infinity).",
                .signatures = {doc_signature({param("number", "T", "The number to check")},
                                             returns("BOOLEAN", "TRUE if infinite, FALSE otherwise"))},
                .notes = block({"Returns TRUE for both positive and negative infinity",
                                "Returns FALSE for finite numbers, zero, and NaN", "Returns NULL if input is NULL",
                                "Useful for detecting overflow conditions", "Complement to IS_FINITE for infinity cases"}),
            }))
            .examples({
                ex("IS_INFINITE(42.5)", "FALSE", typed(Value(false), T::BOOLEAN), "Regular number is not infinite"),
                ex("IS_INFINITE(INFINITY())", "TRUE", typed(Value(true), T::BOOLEAN), "Positive infinity"),
                ex("IS_INFINITE(NAN())", "FALSE", typed(Value(false), T::BOOLEAN), "NaN is not infinite"),
            });
    });

    // Trino and BigQuery both use the general IS_NAN, while DuckDB and DataFusion name the
    // function isnan. Comparing a value with itself is no substitute for these calls, since DuckDB
    // treats NaN as equal to NaN and the comparison would not find it.
    m.add("is_nan_function", [] {
        // Like the other two tests, this entry sets no display_order and leaves it at its default,
        // whereas the constants carry 300 and 400.
        return Fn("IS_NAN")
            .category(C::MATH__VALIDATION_MATH)
            .sql("IS_NAN({{ jexpr(p('expr')) }})")
            .duckdb("isnan({{ jexpr(p('expr')) }})")
            .datafusion("isnan({{ jexpr(p('expr')) }})")
            .positions({"expr"})
            .inference(I::STATIC)
            .signatures("{numeric} -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns TRUE if a value is NaN (Not a Number).",
                .signatures = {doc_signature({param("number", "T", "The value to check")},
                                             returns("BOOLEAN", "TRUE if NaN, FALSE otherwise"))},
                .notes = block({"Returns TRUE only for NaN values", "Returns FALSE for finite numbers, zero, and infinities",
                                "Returns NULL if input is NULL",
                                "NaN results from invalid operations like SQRT(-1) or 0.0/0.0",
                                "NaN is not equal to anything, including itself",
                                "Useful for detecting invalid calculation results"}),
            }))
            .examples({
                ex("IS_NAN(42.5)", "FALSE", typed(Value(false), T::BOOLEAN), "Regular number is not NaN"),
                ex("IS_NAN(INFINITY())", "FALSE", typed(Value(false), T::BOOLEAN), "Infinity is not NaN"),
                ex("IS_NAN(NAN())", "TRUE", typed(Value(true), T::BOOLEAN), "NaN value"),
                ex("IS_NAN(0.0)", "FALSE", typed(Value(false), T::BOOLEAN), "Zero is not NaN"),
            });
    });

    // The example tests the value through IS_NAN and not by comparing it, because under the usual
    // floating-point rules NaN equals nothing, itself included.
    m.add("nan_function", [] {
        // BigQuery reaches NaN by dividing zero by zero with IEEE_DIVIDE; its ordinary division
        // operator raises an error for a zero divisor, so the function can't be replaced by a
        // slash. DuckDB and DataFusion cast the string 'NaN'. Trino takes the general NAN().
        return Fn("NAN")
            .category(C::MATH__CONSTANT)
            .sql("NAN()")
            .duckdb("'NaN'::DOUBLE")
            .bigquery("CAST(IEEE_DIVIDE(0,0) AS FLOAT64)")
            // DataFusion has no NAN().
            .datafusion("CAST('NaN' AS DOUBLE)")
            .inference(I::STATIC)
            .signatures("-> DOUBLE")
            .doc(FunctionDoc::create({
                .description = "Returns the floating-point representation of NaN (Not a Number).",
                .display_order = 400,
                .signatures = {doc_signature({}, returns("DOUBLE", "NaN (Not a Number)"))},
                .notes = block({"Represents an undefined or unrepresentable value",
                                "Results from invalid operations like SQRT(-1) or 0.0/0.0",
                                "NaN is not equal to any value, including itself",
                                "Any arithmetic operation with NaN results in NaN",
                                "Used to represent missing or invalid numeric data"}),
            }))
            .examples({ex("IS_NAN(NAN())", "TRUE", typed(Value(true), T::BOOLEAN), "NaN value")});
    });
}

// Declares two conversions that undo each other: FROM_BASE('1010', 2) gives 10 and TO_BASE(10, 2)
// gives '1010'. Digits above 9 are letters, accepted in either case on the way in and written in
// upper case on the way out. DataFusion refuses both calls.
void declare_base_conversion(CatalogueModule& m) {
    // ------------------------------------------------------ base conversion

    m.add("from_base_function", [] {
        // position counts from 1, so digit d sits at d + 1 and the test "<= base" means d < base:
        // in base 2, '1' is at 2 and passes, '2' is at 3 and fails. The fold subtracts the 1
        // again: '777' in base 8 runs 7, 7 * 8 + 7 = 63, 63 * 8 + 7 = 511. The pattern demands at
        // least one digit, which keeps '' and '-' from list_reduce, as it has no starting value to
        // fall back on. The CASE has no ELSE, so text that fails a test, or is NULL, gives NULL.
        return Fn("FROM_BASE")
            .category(C::MATH__BASE_CONVERSION)
            .sql("FROM_BASE({{ jexpr(p('expr')) }}, {{ jexpr(p('base')) }})")
            // DuckDB has no FROM_BASE: the digits (0-9, then A-Z in either
            // case, after an optional minus sign) folded from the left;
            // a base outside 2 to 36 or a digit not below the base gives NULL.
            .duckdb("{% set s = jexpr(p('expr')) %}{% set b = jexpr(p('base')) %}"
                    "CASE WHEN {{ b }} BETWEEN 2 AND 36 AND regexp_full_match({{ s }}, '-?[0-9A-Za-z]+') "
                    "AND list_bool_and(list_transform(string_split(upper(ltrim({{ s }}, '-')), ''), "
                    "lambda __vl_digit: position(__vl_digit IN '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ') <= {{ b }})) "
                    "THEN (CASE WHEN starts_with({{ s }}, '-') THEN -1 ELSE 1 END) * "
                    "list_reduce(list_transform(string_split(upper(ltrim({{ s }}, '-')), ''), "
                    "lambda __vl_digit: CAST(position(__vl_digit IN '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ') - 1 AS "
                    "BIGINT)), lambda __vl_value, __vl_digit: __vl_value * {{ b }} + __vl_digit) END")
            // DataFusion has neither the function nor a fold to write it with.
            .datafusion(not_supported)
            .positions({"expr", "base"})
            .inference(I::STATIC)
            .signatures("VARCHAR, BIGINT -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the decimal (base 10) equivalent of a number from a specified base.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("number_string", "VARCHAR", "String representation of the number in the source base"),
                     param("base", "BIGINT", "The base to convert from (2-36)")},
                    returns("BIGINT", "The decimal (base 10) equivalent"))},
                .notes = block({"Supports bases from 2 (binary) to 36", "For bases > 10, uses letters A-Z for digits 10-35",
                                "Case-insensitive for letter digits", "Returns NULL if number_string is NULL or invalid",
                                "Useful for converting binary, octal, hexadecimal numbers"}),
            }))
            .examples({
                ex("FROM_BASE('1010', 2)", "10", typed(Value(10), T::BIGINT), "Binary to decimal"),
                ex("FROM_BASE('777', 8)", "511", typed(Value(511), T::BIGINT), "Octal to decimal"),
                ex("FROM_BASE('FF', 16)", "255", typed(Value(255), T::BIGINT), "Hexadecimal to decimal"),
                ex("FROM_BASE('CAFE', 16)", "51966", typed(Value(51966), T::BIGINT), "Hex word to decimal"),
            })
            .restrictions({RestrictionEnum::TRINO});
    });

    // The sign is handled apart from the digits in DuckDB and BigQuery: -10 in base 2 is '-'
    // followed by the digits of 10, giving '-1010'.
    m.add("to_base_function", [] {
        // In the DuckDB form the brackets in -(...) are needed: a literal -10 would otherwise give
        // --10, which starts an SQL comment, and a sum would be negated only in its first term.
        // Trino writes letter digits in lower case, so UPPER turns ff into the expected FF. For
        // base 2 BigQuery takes one bit per power not above the magnitude: 10 keeps n = 3 to 0 and
        // joins 1, 0, 1, 0 from the highest down. "OR n = 0" keeps one row for zero, which then
        // gives '0' and not NULL.
        return Fn("TO_BASE")
            .category(C::MATH__BASE_CONVERSION)
            .sql("TO_BASE({{ jexpr(p('expr')) }}, {{ jexpr(p('base')) }})")
            // DuckDB takes the base as an INTEGER only, and refuses a BIGINT;
            // it refuses a negative number where the query runs, which Trino
            // writes as its magnitude after a minus sign.
            .duckdb("CASE WHEN {{ jexpr(p('expr')) }} < 0 THEN '-' || TO_BASE(-({{ jexpr(p('expr')) }}), "
                    "CAST({{ jexpr(p('base')) }} AS INTEGER)) ELSE TO_BASE({{ jexpr(p('expr')) }}, "
                    "CAST({{ jexpr(p('base')) }} AS INTEGER)) END")
            .trino("UPPER(TO_BASE({{ jexpr(p('expr')) }}, {{ jexpr(p('base')) }}))")
            // DataFusion has no TO_BASE and nothing to write one with.
            .datafusion(not_supported)
            // BigQuery's FORMAT refuses a negative number in hexadecimal and
            // octal, and the binary digits are those of the magnitude: the
            // sign is written before the magnitude's digits.
            .bigquery("CONCAT(IF({{ jexpr(p('expr')) }} < 0, '-', ''), CASE {{ jexpr(p('base')) }}\n"
                      "            WHEN 16 THEN UPPER(FORMAT('%x', ABS({{ jexpr(p('expr')) }})))\n"
                      "            WHEN 8 THEN FORMAT('%o', ABS({{ jexpr(p('expr')) }}))\n"
                      "            WHEN 2 THEN (SELECT STRING_AGG(CAST(MOD(CAST(FLOOR(ABS({{ jexpr(p('expr')) }}) "
                      "/ POW(2, n)) AS INT64), 2) AS STRING), '' ORDER BY n DESC) FROM UNNEST(GENERATE_ARRAY(0, 63)) "
                      "AS n WHERE "
                      "POW(2, n) <= ABS({{ jexpr(p('expr')) }}) OR n = 0)\n"
                      "            END)")
            .positions({"expr", "base"})
            .inference(I::PARTIAL)
            .signatures("BIGINT, BIGINT -> VARCHAR")
            .doc(FunctionDoc::create({
                .description = "Returns the string representation of a decimal number in a specified base.",
                .display_order = 200,
                .signatures = {doc_signature({param("decimal_number", "BIGINT", "The decimal (base 10) number to convert"),
                                              param("base", "BIGINT", "The target base (2-36)")},
                                             returns("VARCHAR", "String representation in the target base"))},
                .notes = block({"Supports bases from 2 (binary) to 36", "For bases > 10, uses letters A-Z for digits 10-35",
                                "Returns uppercase letters for bases > 10", "Returns NULL if decimal_number is NULL",
                                "Useful for converting to binary, octal, hexadecimal"}),
            }))
            .examples({
                ex("TO_BASE(10, 2)", "'1010'", typed("1010", T::VARCHAR), "Decimal to binary"),
                ex("TO_BASE(255, 16)", "'FF'", typed("FF", T::VARCHAR), "Decimal to hexadecimal"),
                ex("TO_BASE(511, 8)", "'777'", typed("777", T::VARCHAR), "Decimal to octal"),
                ex("TO_BASE(42, 2)", "'101010'", typed("101010", T::VARCHAR), "42 in binary"),
            });
    });
}

}  // namespace

// Fills one catalogue module from six groups. Arithmetic, elementary functions and trigonometry
// come from namespace math, the other three from the unnamed namespace above. A group adds its
// entries only when it is called, so a new declare function also needs a line here.
void declare_sql_math(CatalogueModule& m) {
    math::declare_arithmetic(m);
    math::declare_elementary(m);
    declare_bucketing(m);
    math::declare_trigonometry(m);
    declare_constants_and_classification(m);
    declare_base_conversion(m);
}

}  // namespace velmora::catalogue
