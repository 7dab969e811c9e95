// Slices: SLICE(array, start[, length][, step]) and the range form
// SLICE_END(array, start, end[, step]), which array[start:end] and
// array[start:end:step] are written as.
//
// Positions count from 1 and a negative one from the end (-1 is the last
// element), on every dialect. The positions are computed once, in SQL, and
// handed to each engine's own slice, which reads its bounds in a way of its
// own: DuckDB's and DataFusion's list_slice take a negative bound as counted
// from the end and DataFusion reads 0 as 1, so a computed bound never goes
// below 0 there; Trino's slice takes a start and a length, and its
// sequence() refuses a range that runs against its step, so an empty slice
// is answered before it; BigQuery reads the elements by a 0-based OFFSET.
//
// SLICE: a start beyond either end of the array gives an empty array, except
// that with a positive step a start before the first element starts at the
// first; the length counts from there (a negative length drops that many
// elements from the end), and with a negative step the slice runs backwards
// from the start over at most `length` positions.
// SLICE_END: start and end are both included; they are clamped to the array,
// and a start past the end (before it with a negative step) gives an empty
// array.
#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue::arrays {

namespace {

// How one dialect reads an array and cuts it.
struct Slicing {
    std::string length;  // the number of elements of {{ a }}, a Jinja text
    std::string empty;   // an empty array of the call's type, a Jinja expression
    // The elements from `from` to `to` by `step` (a positive step, from <= to
    // or empty; a negative step, from >= to), as Jinja expressions.
    std::string (*forward)(const std::string& from, const std::string& to, bool unit_step);
    std::string (*backward)(const std::string& from, const std::string& to, bool unit_step);
    // The elements of a NULL array come out as an empty array: the array is
    // tested for NULL first.
    bool null_guard = false;
};

std::string list_slice_forward(const std::string& from, const std::string& to, bool) {
    return "'list_slice(' + a + ', ' + " + from + " + ', GREATEST(0, ' + " + to + " + '), ' + k + ')'";
}
std::string list_slice_backward(const std::string& from, const std::string& to, bool) {
    return "'list_slice(' + a + ', ' + " + from + " + ', ' + " + to + " + ', ' + k + ')'";
}

std::string trino_elements(const std::string& from, const std::string& to) {
    return "'transform(sequence(' + " + from + " + ', ' + " + to + " + ', ' + k + '), __vl_i -> element_at(' + a + ', __vl_i))'";
}
std::string trino_forward(const std::string& from, const std::string& to, bool unit_step) {
    std::string slice = "'slice(' + a + ', ' + " + from + " + ', ' + " + to + " + ' - ' + " + from + " + ' + 1)'";
    std::string cut = unit_step ? slice : "'CASE WHEN ' + k + ' = 1 THEN ' + " + slice + " + ' ELSE ' + " +
                                              trino_elements(from, to) + " + ' END'";
    return "'CASE WHEN ' + " + from + " + ' > ' + " + to + " + ' THEN ' + empty + ' ELSE ' + " + cut + " + ' END'";
}
std::string trino_backward(const std::string& from, const std::string& to, bool) {
    return "'CASE WHEN ' + k + ' = -1 THEN reverse(slice(' + a + ', ' + " + to + " + ', ' + " + from + " + ' - ' + " +
           to + " + ' + 1)) ELSE ' + " + trino_elements(from, to) + " + ' END'";
}

std::string bigquery_elements(const std::string& from, const std::string& to, bool) {
    return "'ARRAY(SELECT (' + a + ')[OFFSET(__vl_i - 1)] FROM UNNEST(GENERATE_ARRAY(' + " + from + " + ', ' + " + to +
           " + ', ' + k + ')) AS __vl_i WITH OFFSET AS __vl_o ORDER BY __vl_o)'";
}

Slicing duckdb_slicing() {
    return {"'len(' + a + ')'", "'list_slice(' + a + ', 1, 0)'", list_slice_forward, list_slice_backward};
}
Slicing datafusion_slicing() {
    // array_length is unsigned: mixed with a negative start it would turn
    // the bounds into decimals, which array_slice refuses.
    Slicing s = duckdb_slicing();
    s.length = "'CAST(array_length(' + a + ') AS BIGINT)'";
    return s;
}
Slicing trino_slicing() {
    return {"'cardinality(' + a + ')'", "'CAST(ARRAY[] AS ' + gt(identifier) + ')'", trino_forward, trino_backward};
}
Slicing bigquery_slicing() {
    return {"'ARRAY_LENGTH(' + a + ')'", "'CAST([] AS ' + gt(identifier) + ')'", bigquery_elements, bigquery_elements,
            true};
}

// The start position: a positive start as it is, any other counted from
// the end; it may lie outside the array.
const std::string kPositions =
    "{% set a = jexpr(p('array')) %}"
    "{% set n = LENGTH %}"
    "{% set s = '(' + jexpr(p('start')) + ')' %}"
    "{% set ps = '(CASE WHEN ' + s + ' > 0 THEN ' + s + ' ELSE ' + n + ' + ' + s + ' + 1 END)' %}"
    "{% set k = '(' + jexpr(p('step')) + ')' if ne(p('step')) else '1' %}"
    "{% set empty = EMPTY %}";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// `bounds` sets first, last, top and low; the text then picks the direction.
std::string slice_text(const Slicing& d, const std::string& bounds, const std::string& backward_guard) {
    std::string text = replace_all(replace_all(kPositions, "LENGTH", d.length), "EMPTY", d.empty) + bounds;
    text += "{% set up = " + d.forward("first", "last", false) + " %}";
    text += "{% set up1 = " + d.forward("first", "last", true) + " %}";
    text += "{% set down = 'CASE WHEN ' + " + backward_guard + " + ' THEN ' + empty + ' ELSE ' + " +
            d.backward("top", "low", false) + " + ' END' %}";
    std::string chosen = "{% if ne(p('step')) %}CASE WHEN {{ k }} > 0 THEN {{ up }} WHEN {{ k }} < 0 THEN {{ down }} "
                         "WHEN {{ k }} = 0 THEN {{ empty }} END{% else %}{{ up1 }}{% endif %}";
    if (d.null_guard) chosen = "CASE WHEN {{ a }} IS NULL THEN NULL ELSE " + chosen + " END";
    return text + chosen;
}

// SLICE: the forward slice from the start (the first element at the
// earliest) over `length` elements; the backward one from the start down
// over `length` positions.
const std::string kSliceBounds =
    "{% set first = 'GREATEST(1, ' + ps + ')' %}{% set top = ps %}"
    "{% if ne(p('length')) %}{% set l = '(' + jexpr(p('length')) + ')' %}"
    "{% set last = 'LEAST(' + n + ', CASE WHEN ' + l + ' > 0 THEN ' + first + ' + ' + l + ' - 1 ELSE ' + n + ' + ' + l + ' END)' %}"
    "{% set low = '(CASE WHEN ' + l + ' > 0 THEN GREATEST(1, ' + ps + ' - ' + l + ' + 1) ELSE 1 - ' + l + ' END)' %}"
    "{% else %}{% set last = n %}{% set low = '1' %}{% endif %}";
const std::string kSliceBackwardGuard = "ps + ' > ' + n + ' OR ' + ps + ' < ' + low";

// SLICE_END: both bounds clamped to the array.
const std::string kSliceEndBounds =
    "{% set e = '(' + jexpr(p('end')) + ')' %}"
    "{% set pe = '(CASE WHEN ' + e + ' > 0 THEN ' + e + ' ELSE ' + n + ' + ' + e + ' + 1 END)' %}"
    "{% set first = 'GREATEST(1, ' + ps + ')' %}{% set last = 'LEAST(' + n + ', ' + pe + ')' %}"
    "{% set top = 'LEAST(' + n + ', ' + ps + ')' %}{% set low = 'GREATEST(1, ' + pe + ')' %}";
const std::string kSliceEndBackwardGuard = "top + ' < ' + low";

Fn& slice_templates(Fn& fn, const std::string& bounds, const std::string& guard) {
    return fn.duckdb(slice_text(duckdb_slicing(), bounds, guard))
        .trino(slice_text(trino_slicing(), bounds, guard))
        .bigquery(slice_text(bigquery_slicing(), bounds, guard))
        .datafusion(slice_text(datafusion_slicing(), bounds, guard));
}

Value big_array(std::string shown) { return typed(std::move(shown), T::ARRAYBIGINT); }

}  // namespace

void declare_slices(CatalogueModule& m) {
    m.add("slice_function", [] {
        Fn fn("SLICE");
        fn.category(C::ARRAY__ELEMENT_ACCESS);
        slice_templates(fn, kSliceBounds, kSliceBackwardGuard);
        fn.positions({"array", "start", "length", "step"}).inference(I::DYNAMIC);
        for (T list : data_type_subset("list")) {
            const std::string a = enum_name(list);
            fn.signatures(a + ", BIGINT, [BIGINT | EMPTY], [BIGINT | EMPTY] -> GUESS");
        }
        DocParamPtr step = DocParam::make(Value("step"), Value("BIGINT"), Value("Step size for element selection"),
                                          Value(true), Value("1"));
        return fn
            .doc(function_doc("Returns a slice of an array using start:length:step semantics.", 300,
                              {param("array", "ARRAY<T>", "The input array to slice"),
                               param("start", "BIGINT", "Starting position (1-based indexing, negative for end-relative)"),
                               optional_param("length", "BIGINT", "Number of elements to extract"), step},
                              returns("ARRAY<T>", "A new array containing the specified slice of elements"),
                              {"Uses 1-based indexing (SQL standard)", "Negative start values count from the end of the array",
                               "Optional length parameter specifies how many elements to extract",
                               "Optional step parameter allows extracting every nth element",
                               "Step can be negative for reverse traversal", "Returns empty array if start is out of bounds"}))
            .examples({
                examples_label("Basic Slicing"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 4)", "ARRAY[4,5,6]", big_array("[4, 5, 6]"),
                   "Basic positive start, no length (slice to end)"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 2, 3)", "ARRAY[2,3,4]", big_array("[2, 3, 4]"), "Basic positive start and length"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 1, 4)", "ARRAY[1,2,3,4]", big_array("[1, 2, 3, 4]"),
                   "Start from beginning, positive length"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 4, 5)", "ARRAY[4,5,6]", big_array("[4, 5, 6]"),
                   "Positive start, length extends past end"),
                examples_label("Negative Indices"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], -3)", "ARRAY[4,5,6]", big_array("[4, 5, 6]"),
                   "Negative start, no length (slice to end)"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], -4, 2)", "ARRAY[3,4]", big_array("[3, 4]"), "Negative start, positive length"),
                examples_label("Step Parameter"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 3, 3, 1)", "ARRAY[3,4,5]", big_array("[3, 4, 5]"), "Step of 1 (same as no step)"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 1, 6, 2)", "ARRAY[1,3,5]", big_array("[1, 3, 5]"),
                   "Step of 2, every other element"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 2, 4, 2)", "ARRAY[2,4]", big_array("[2, 4]"),
                   "Step of 2, starting from position 2"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 1, 6, 3)", "ARRAY[1,4]", big_array("[1, 4]"), "Step of 3, every third element"),
                examples_label("Negative Step"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 6, 3, -1)", "ARRAY[6,5,4]", big_array("[6, 5, 4]"),
                   "Negative step=-1, length=3 from position 6"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 4, 4, -1)", "ARRAY[4,3,2,1]", big_array("[4, 3, 2, 1]"),
                   "Negative step=-1, length=4 from position 4"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], -1, 3, -1)", "ARRAY[6,5,4]", big_array("[6, 5, 4]"),
                   "Negative start with negative step"),
                ex("SLICE(ARRAY[1,2,3,4,5,6], 6, 6, -1)", "ARRAY[6,5,4,3,2,1]", big_array("[6, 5, 4, 3, 2, 1]"),
                   "Full reverse with negative step"),
            })
            .aliases({"ARRAY_SLICE", "LIST_SLICE"});
    });
    m.add("slice_end_function", [] {
        Fn fn("SLICE_END");
        fn.operator_form("format_slice_end").category(C::ARRAY__ELEMENT_ACCESS);
        slice_templates(fn, kSliceEndBounds, kSliceEndBackwardGuard);
        fn.positions({"array", "start", "end", "step"}).inference(I::DYNAMIC);
        for (T list : data_type_subset("list")) fn.signatures(enum_name(list) + ", BIGINT, BIGINT, [BIGINT | EMPTY] -> GUESS");
        return fn
            .doc(function_doc("Returns the elements at multiple specified positions in an array.", 400,
                              {param("array", "ARRAY<T>", "The array to slice"),
                               // The positions count from 1, as the examples show.
                               param("start", "BIGINT", "Starting index (1-based, negative counts from end)"),
                               param("end", "BIGINT", "Ending index (inclusive, negative counts from end)"),
                               optional_param("step", "BIGINT", "Optional step value (default: 1, can be negative)")},
                              returns("ARRAY<T>", "Sliced portion of the array"),
                              {"Uses Python-like slicing with inclusive end index",
                               "Supports negative indices for counting from the end",
                               "Optional step parameter for skipping elements", "Negative step creates reversed slices",
                               "Returns empty array if indices are out of range"}))
            .examples({
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], 1, 3)", "ARRAY[1,2,3]", big_array("[1, 2, 3]"), "SQL-like [1:3] (inclusive)"),
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], 2, 4)", "ARRAY[2,3,4]", big_array("[2, 3, 4]"), "SQL-like [2:4] (inclusive)"),
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], 3, 6)", "ARRAY[3,4,5,6]", big_array("[3, 4, 5, 6]"),
                   "SQL-like [3:6] (inclusive)"),
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], 1, 6)", "ARRAY[1,2,3,4,5,6]", big_array("[1, 2, 3, 4, 5, 6]"),
                   "Entire array [1:6]"),
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], -2, 6)", "ARRAY[5,6]", big_array("[5, 6]"), "Negative start [-2:6]"),
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], 1, -1)", "ARRAY[1,2,3,4,5,6]", big_array("[1, 2, 3, 4, 5, 6]"),
                   "Negative end [1:-1] (inclusive)"),
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], -3, -1)", "ARRAY[4,5,6]", big_array("[4, 5, 6]"),
                   "Both negative [-3:-1] (inclusive)"),
                ex("SLICE_END(ARRAY[1,2,3,4,5,6], 3, 3)", "ARRAY[3]", big_array("[3]"), "Same start and end (single element)"),
            });
    });
}

}  // namespace velmora::catalogue::arrays
