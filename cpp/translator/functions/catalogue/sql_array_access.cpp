// Element access: one element by position (list[position]), several
// (list[p1, p2, ...]), the single field of the rows of an array (UNWRAP,
// UNWRAP_ONE) and the value paired with a key in a parallel array.
//
// A position counts from 1 and a negative one from the end; 0 and a
// position outside the array give NULL on every dialect. Trino's ELEMENT_AT
// refuses the position 0 and its ARRAY_POSITION answers 0 for a key it does
// not find, so both pass through NULLIF(..., 0); BigQuery reads a 0-based
// SAFE_OFFSET. DataFusion writes each position of a literal list of
// positions apart and is refused positions computed by a feature.
#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue::arrays {

namespace {

// Template texts for the two arguments that several entries share. They are pasted into larger
// texts, which is why many uses below wrap them in parentheses: a subscript or a field access
// would otherwise bind to the last part of a compound expression.
const std::string kList = arg("list");
const std::string kExpr = arg("expr");

// The positions of ELEMENTS_AT_POS as an array in the dialect: those of a
// list written in place one by one, any other expression once.
std::string positions_array(const std::string& open, const std::string& close) {
    // With the brackets [ and ], the positions 1 and -1 written in place give [1, -1]; the
    // loop.last test keeps a comma from following the last one. In the other branch the expression
    // must already be an array, so the brackets are not added.
    return "{% if p('positions').is_array() %}" + open +
           "{% for pos in gie(p('positions')) %}{{ jexpr(pos) }}{{ ', ' if not loop.last }}{% endfor %}" + close +
           "{% else %}{{ jexpr(p('positions')) }}{% endif %}";
}

// The field of a single-field row: of the element rows of an array of
// rows, or of the row itself.
const std::string kRowsField = "gto(p('expr')).get_array_inner_type().get_row_inner_type()[0].name";
// One step shorter than kRowsField, as there is no array to open first. It fits only where expr is
// itself a row, so it belongs in the second argument of by_row_kind().
const std::string kRowField = "gto(p('expr')).get_row_inner_type()[0].name";

// For the place after a dot, where the field is an identifier. DataFusion's get_field takes the
// name as a string instead and uses text_of_field().
std::string quoted_field(const std::string& name) { return "{{ wi(" + name + ") }}"; }
// DataFusion's field names are written in lower case (its unquoted names
// fold to it).
std::string text_of_field(const std::string& name) {
    // Doubling the single quotes keeps a quote in the name from ending the literal: a field It's
    // is written 'it''s'.
    return "'{{ " + name + " | lower | replace(\"'\", \"''\") }}'";
}

// A text by the argument's type: an array of rows, then a row.
std::string by_row_kind(const std::string& rows, const std::string& row) {
    // The choice is made when the template is rendered, from the type of expr, so one entry serves
    // both shapes. There is no else branch: an expr that is neither an array of rows nor a row
    // renders as empty text.
    return "{% if gto(p('expr')).is_array_of_rows() %}" + rows + "{% elif gto(p('expr')).is_row() %}" + row +
           "{% endif %}";
}

DocParamPtr rows_param() { return param("array", "ARRAY<ROW<T>>", "Array of single-field rows"); }

}  // namespace

// Registers the entries one by one, each under its own key with a function that builds it. The
// names given to positions() have to match those the templates read through arg() and p(), and
// they stand in the order of the call.
void declare_element_access(CatalogueModule& m) {
    m.add("element_at_pos_function", [] {
        // BigQuery's CASE turns a position into a 0-based offset. In an array of 4, position 1
        // gives offset 0 and -1 gives 4 + -1 = 3, the last element. Position 0 gives -1, and so
        // does -5, and SAFE_OFFSET answers NULL to both. The position is pasted into that text
        // three times and the list twice, so a long expression is repeated there.
        return Fn("ELEMENT_AT_POS")
            .operator_form("format_element_at_pos")
            .category(C::ARRAY__ELEMENT_ACCESS)
            .duckdb("LIST_ELEMENT(" + kList + ", " + arg("position") + ")")
            .trino("ELEMENT_AT(" + kList + ", NULLIF(" + arg("position") + ", 0))")
            .bigquery(kList + "[SAFE_OFFSET(CASE WHEN " + arg("position") + " < 0 THEN ARRAY_LENGTH(" + kList + ") + " +
                      arg("position") + " ELSE " + arg("position") + " - 1 END)]")
            .datafusion("ARRAY_ELEMENT(" + kList + ", " + arg("position") + ")")
            .positions({"list", "position"})
            .inference(I::DYNAMIC)
            .doc(function_doc("Returns the element at the specified position in an array.", 100,
                              {param("array", "ARRAY<T>", "The array to access"),
                               param("position", "BIGINT", "1-based position (negative values count from end)")},
                              returns("T", "The element at the specified position"),
                              {"Positions count from 1: the first element is at position 1",
                               "A negative position counts from the end: -1 is the last element",
                               "Returns NULL if the position is out of bounds", "Returns NULL for a NULL array"}));
    });
    m.add("elements_at_pos_function", [] {
        // Each dialect runs over the positions, not over the list, so the result has one element
        // per position, repeats included. For the list 10, 20, 30 and the positions 3, -1, 9 the
        // answer is 30, 30, NULL. BigQuery's UNNEST promises no order, so the offset __vl_o is
        // carried along and sorted on to keep the order of the positions. DataFusion gets one
        // array_element call per position: 1 and 3 become make_array(array_element(list, 1),
        // array_element(list, 3)).
        return Fn("ELEMENTS_AT_POS")
            .operator_form("format_elements_at_pos")
            .category(C::ARRAY__ELEMENT_ACCESS)
            .duckdb("[list_extract(" + kList + ", __vl_i) for __vl_i in " + positions_array("[", "]") + "]")
            .trino("transform(" + positions_array("ARRAY[", "]") + ", __vl_i -> element_at(" + kList +
                   ", NULLIF(__vl_i, 0)))")
            .bigquery("ARRAY(SELECT (" + kList + ")[SAFE_OFFSET(CASE WHEN __vl_p < 0 THEN ARRAY_LENGTH(" + kList +
                      ") + __vl_p ELSE __vl_p - 1 END)] FROM UNNEST(" + positions_array("[", "]") +
                      ") AS __vl_p WITH OFFSET AS __vl_o ORDER BY __vl_o)")
            // The type checker refuses positions that are no list written
            // in place here.
            .datafusion("make_array({% for pos in gie(p('positions')) %}array_element(" + kList +
                        ", {{ jexpr(pos) }}){{ ', ' if not loop.last }}{% endfor %})")
            .positions({"list", "positions"})
            .inference(I::DYNAMIC)
            .doc(function_doc("Returns the elements at multiple specified positions in an array.", 200,
                              {param("array", "ARRAY<T>", "The array to access"),
                               param("positions", "ARRAY<BIGINT>", "Array of 1-based positions to extract")},
                              returns("ARRAY<T>", "Array containing elements at the specified positions"),
                              {"Positions count from 1", "Negative positions count from the end",
                               "A position out of bounds gives NULL in its place",
                               "The result keeps the order of the positions"}));
    });
    m.add("one_function", [] {
        // DuckDB has no text of its own here and is left with the one given to sql(): its
        // subscript gives NULL for an empty list, and a field of NULL is NULL. Trino's element_at
        // and BigQuery's SAFE_ORDINAL bring the same answer. The DataFusion text does not use
        // by_row_kind(): whatever is not an array of rows goes to its else branch and is read as a
        // row. An array of rows loses its first level before the field is read, hence the two
        // different field names.
        return Fn("UNWRAP_ONE")
            .category(C::ARRAY_OF_ROWS)
            .sql(by_row_kind("(" + kExpr + ")[1]." + quoted_field(kRowsField), "(" + kExpr + ")." + quoted_field(kRowField)))
            // Trino's subscript and BigQuery's ORDINAL refuse an empty array.
            .trino(by_row_kind("element_at(" + kExpr + ", 1)." + quoted_field(kRowsField),
                               "(" + kExpr + ")." + quoted_field(kRowField)))
            .bigquery(by_row_kind("(" + kExpr + ")[SAFE_ORDINAL(1)]." + quoted_field(kRowsField),
                                  "(" + kExpr + ")." + quoted_field(kRowField)))
            .datafusion("{% if gto(p('expr')).is_array_of_rows() %}get_field(array_element(" + kExpr + ", 1), " +
                        text_of_field(kRowsField) + "){% else %}get_field(" + kExpr + ", " + text_of_field(kRowField) +
                        "){% endif %}")
            .positions({"expr"})
            .inference(I::DYNAMIC)
            .doc(function_doc("Returns the value of the first field of the first element in an array of single-field rows.",
                              400, {rows_param()}, returns("T", "Value of the first field from the first element"),
                              {"Returns the first field of the first row",
                               "Meant for arrays of rows with exactly one field: a row with several fields is an error"}))
            .examples({
                ex("UNWRAP_ONE(ARRAY(ROW(1), ROW(2), ROW(3)))", "1", typed("1", T::BIGINT), "Extract first field from first row"),
                ex("UNWRAP_ONE(ARRAY(ROW('a'), ROW('b')))", "'a'", typed("a", T::VARCHAR), "Extract string from first row"),
                ex("UNWRAP_ONE(ARRAY(ROW(ARRAY(1, 2, 3))))", "ARRAY(1, 2, 3)", typed("[1, 2, 3]", T::ARRAYBIGINT),
                   "Extract array from first row"),
                ex("ARRAY(ROW('a')).UNWRAP_ONE()", "'a'", typed("a", T::VARCHAR), "Method syntax for unwrapping"),
            });
    });
    m.add("col_function", [] {
        // For a plain row the answer is the bare field and not an array of one, the same text in
        // the three dialects that support UNWRAP.
        const std::string row = "(" + kExpr + ")." + quoted_field(kRowField);
        // For an array of rows the field is read from each element: the rows 1, 2, 3 become the
        // array 1, 2, 3. DuckDB and Trino do it with a lambda. BigQuery rebuilds the array in a
        // subquery, where the sort on the offset keeps the elements in their places. DataFusion is
        // marked as not supported here, although UNWRAP_ONE works there, since that needs one
        // element and no mapping.
        return Fn("UNWRAP")
            .category(C::ARRAY_OF_ROWS)
            .duckdb(by_row_kind("list_transform(" + kExpr + ", __vl_x -> __vl_x." + quoted_field(kRowsField) + ")", row))
            .trino(by_row_kind("transform(" + kExpr + ", __vl_x -> __vl_x." + quoted_field(kRowsField) + ")", row))
            .bigquery(by_row_kind("ARRAY(SELECT __vl_e." + quoted_field(kRowsField) + " FROM UNNEST(" + kExpr +
                                      ") AS __vl_e WITH OFFSET AS __vl_o ORDER BY __vl_o)",
                                  row))
            .datafusion(not_supported)
            .positions({"expr"})
            .inference(I::DYNAMIC)
            .doc(function_doc("Returns the first field values from an array of single-field rows as a simple array.", 300,
                              {rows_param()}, returns("ARRAY<T>", "Simple array of field values"),
                              {"Takes the first field of each row",
                               "Meant for arrays of rows with exactly one field: rows with several fields are an error"}))
            .examples({
                ex("UNWRAP(ARRAY(ROW(1), ROW(2), ROW(3)))", "ARRAY(1, 2, 3)", typed("[1, 2, 3]", T::ARRAYBIGINT),
                   "Extract field values from array of rows"),
                ex("UNWRAP(ARRAY(ROW(ARRAY(1, 2, 3))))", "ARRAY(ARRAY(1, 2, 3))", typed("[[1, 2, 3]]", T::ARRAYARRAYGENERIC),
                   "Extract array field values"),
                ex("ARRAY(ROW('a'), ROW('b')).UNWRAP()", "ARRAY('a', 'b')", typed("[a, b]", T::ARRAYVARCHAR),
                   "Method syntax for unwrapping"),
                ex("ARRAY(ROW('a')).UNWRAP()", "ARRAY('a')", typed("[a]", T::ARRAYVARCHAR), "Single element unwrap"),
            });
    });
    m.add("array_lookup_function", [] {
        // These names must agree with positions() below, where the key comes first although the
        // texts mostly begin with the values.
        const std::string values = arg("values"), keys = arg("keys"), key = arg("lookup_key");
        // Kept in a variable because the signatures are added in a loop before the documentation
        // and the examples complete the entry.
        Fn fn("ARRAY_LOOKUP");
        // The key is looked up in keys and the place found is read from values: 'b' in a, b, c is
        // at 2, which gives 20 from 10, 20, 30. In Trino a missing key goes from 0 to NULL through
        // NULLIF, and element_at passes the NULL on. BigQuery's offset is 0-based on both sides,
        // so nothing is subtracted; the sort with LIMIT 1 picks the first match, and a subquery
        // without rows is NULL. DataFusion's array_position answers an unsigned integer, which the
        // cast turns into a signed one for array_element.
        fn.category(C::ARRAY__SEARCH_AND_LOOKUP)
            .duckdb("LIST_ELEMENT(" + values + ", LIST_POSITION(" + keys + ", " + key + "))")
            .trino("element_at(" + values + ", NULLIF(array_position(" + keys + ", " + key + "), 0))")
            .bigquery("(SELECT (" + values + ")[SAFE_OFFSET(__vl_o)] FROM UNNEST(" + keys +
                      ") AS __vl_k WITH OFFSET AS __vl_o WHERE __vl_k = " + key + " ORDER BY __vl_o LIMIT 1)")
            .datafusion("array_element(" + values + ", CAST(array_position(" + keys + ", " + key + ") AS INT))")
            .positions({"lookup_key", "keys", "values"})
            .inference(I::STATIC);
        // One signature per pair of key type and value type, so n scalar types give n times n
        // signatures. The key type fixes the type of keys, while the value type is free and is
        // also the result: a text key with whole-number values reads VARCHAR, ARRAYVARCHAR,
        // ARRAYBIGINT -> BIGINT. Static inference has these signatures to go by, whereas the
        // entries above infer dynamically and list none.
        for (T key_type : data_type_subset("scalar"))
            for (T value_type : data_type_subset("scalar"))
                fn.signatures(enum_name(key_type) + ", " + enum_name(type_to_typelist(key_type)) + ", " +
                              enum_name(type_to_typelist(value_type)) + " -> " + enum_name(value_type));
        // The example of a missing key expects a pair, an empty value and the type BIGINT, so that
        // the NULL still carries the element type of the values.
        return fn
            .doc(function_doc("Returns the value corresponding to a lookup key using parallel key-value arrays.", 400,
                              {param("lookup_key", "T", "The key to search for"), param("keys", "ARRAY<T>", "Array of keys"),
                               param("values", "ARRAY<U>", "Array of values (parallel to keys)")},
                              returns("U", "The value at the same position as the key"),
                              {"Keys and values are two parallel arrays",
                               "Returns the value at the index where the key is found",
                               "Returns NULL when the key is not found",
                               "Only the first match counts when the key appears several times",
                               "The two arrays must have the same length"}))
            .examples({
                ex("ARRAY_LOOKUP('b', ARRAY('a', 'b', 'c'), ARRAY(10, 20, 30))", "20", typed("20", T::BIGINT),
                   "Find value by key in parallel arrays"),
                ex("ARRAY_LOOKUP('x', ARRAY('a', 'b', 'c'), ARRAY(10, 20, 30))", "NULL::BIGINT",
                   Value::tuple({Value(), enum_value(T::BIGINT)}),
                   "Returns NULL when key is not found"),
                ex("ARRAY_LOOKUP(2, ARRAY(1, 2, 3), ARRAY('first', 'second', 'third'))", "'second'",
                   typed("second", T::VARCHAR), "Numeric keys with string values"),
                ex("ARRAY_LOOKUP('a', ARRAY('a', 'a', 'b'), ARRAY(1, 2, 3))", "1", typed("1", T::BIGINT),
                   "Returns first match when key appears multiple times"),
            });
    });
}

}  // namespace velmora::catalogue::arrays
