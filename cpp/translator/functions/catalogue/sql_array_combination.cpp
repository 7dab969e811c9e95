// Arrays built from others: ARRAY_CONCAT(a, b, ... [DEDUPLICATE ON f, ...])
// and ZIP(a [AS name], b [AS name], ...), each an operator entry and the
// function entry that takes the arrays (and the names) as one array
// argument; arrays of a repeated value and of a numeric range.
//
// A NULL array concatenates as an empty one and zips as one without
// elements, on every dialect (DuckDB's flatten and DataFusion's
// ARRAY_CONCAT skip it, Trino's and BigQuery's functions would answer NULL).
// DEDUPLICATE ON keeps, for each combination of the named fields, the
// element that comes last at the place where the combination came first;
// nothing to keep gives an empty array. DataFusion has no lambdas nor
// correlated subqueries to write these with: its texts call ZIP_MERGE,
// ARRAY_TO_STRUCTS and ARRAY_DEDUPE, which the executing engine provides.
#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue::arrays {

namespace {

// The arrays of ARRAY_CONCAT_FN, each written between `before` and
// `after`, separated by commas.
std::string concat_arrays(const std::string& before = "", const std::string& after = "") {
    return "{% for expr in gie(p('list_of_exprs')) %}" + before + "{{ jexpr(expr) }}" + after +
           "{{ ', ' if not loop.last }}{% endfor %}";
}

// The fields of DEDUPLICATE ON as the grouping keys of the element `e`.
std::string dedup_keys(const std::string& e) {
    return "{% for dedup in gie(p('deduplicated_on')) %}" + e + ".{{ jexpr(dedup) }}{{ ', ' if not loop.last }}{% endfor %}";
}

std::string deduplicated_or_not(const std::string& deduplicated, const std::string& plain) {
    return "{% if p('deduplicated_on').is_not_empty() %}" + deduplicated + "{% else %}" + plain + "{% endif %}";
}

std::string duckdb_concat() {
    const std::string all = "flatten([" + concat_arrays() + "])";
    const std::string kept =
        "COALESCE((SELECT list(__vl_last ORDER BY __vl_first) FROM (SELECT arg_max(__vl_e, __vl_i) AS __vl_last, "
        "min(__vl_i) AS __vl_first FROM (SELECT unnest(__vl_all) AS __vl_e, generate_subscripts(__vl_all, 1) AS __vl_i "
        "FROM (SELECT " + all + " AS __vl_all)) GROUP BY " + dedup_keys("__vl_e") + ")), " + kEmptyDuckdb + ")";
    return deduplicated_or_not(kept, all);
}

std::string trino_concat() {
    const std::string parts = concat_arrays("coalesce(", ", " + kEmptyTrino + ")");
    const std::string all = "{% if gie(p('list_of_exprs'))|length > 1 %}concat(" + parts + "){% else %}" + parts + "{% endif %}";
    // Trino unnests an array of rows into their fields: the elements are read
    // by position instead, and sequence(1, 0) would count down.
    const std::string kept =
        "COALESCE((SELECT array_agg(__vl_last ORDER BY __vl_first) FROM (SELECT max_by(__vl_e, __vl_i) AS __vl_last, "
        "min(__vl_i) AS __vl_first FROM (SELECT element_at(__vl_all, __vl_i) AS __vl_e, __vl_i FROM (SELECT " + all +
        " AS __vl_all) CROSS JOIN UNNEST(sequence(1, GREATEST(cardinality(__vl_all), 1))) AS __vl_t(__vl_i) "
        "WHERE __vl_i <= cardinality(__vl_all)) GROUP BY " + dedup_keys("__vl_e") + ")), " + kEmptyTrino + ")";
    return deduplicated_or_not(kept, all);
}

std::string bigquery_concat() {
    const std::string all = "ARRAY_CONCAT(" + concat_arrays("COALESCE(", ", " + kEmptyBigquery + ")") + ")";
    const std::string kept =
        "ARRAY(SELECT __vl_last FROM (SELECT ARRAY_AGG(__vl_e ORDER BY __vl_i DESC LIMIT 1)[OFFSET(0)] AS __vl_last, "
        "MIN(__vl_i) AS __vl_first FROM UNNEST(" + all + ") AS __vl_e WITH OFFSET AS __vl_i GROUP BY " +
        dedup_keys("__vl_e") + ") ORDER BY __vl_first)";
    return deduplicated_or_not(kept, all);
}

std::string datafusion_concat() {
    const std::string all = "ARRAY_CONCAT(" + concat_arrays() + ")";
    const std::string names = "[{% for dedup in gie(p('deduplicated_on')) %}'{{ dedup.get_value_feature_name() | lower | "
                              "replace(\"'\", \"''\") }}'{{ ', ' if not loop.last }}{% endfor %}]";
    return deduplicated_or_not(
        "COALESCE(CAST(ARRAY_DEDUPE(" + all + ", " + names + ") AS {{ gt(identifier) }}), " + kEmptyDatafusion + ")", all);
}

// ZIP: each argument by its type, in the order the type checker reads them
// (a scalar, a row, an array of rows, any other array), adds the length it
// counts for (arrays only) and the parts of the row at position __vl_i.
// `length`, `rows_part` and `part` are Jinja expressions of `array` and, for
// the fields, `f`; BigQuery's parts read `alias`, the joined element.
struct ZipParts {
    std::string length;
    std::string row_part;
    std::string rows_part;
    std::string part;
};

std::string zip_collect(const ZipParts& z) {
    return "{%- set parts = [] -%}{%- set lengths = [] -%}"
           "{%- for array in gie(p('arrays')) -%}{%- set t = gto(array) -%}{%- set alias = '__vl_a' ~ loop.index -%}"
           "{%- if t.is_scalar() -%}{%- set _ = parts.append(jexpr(array)) -%}"
           "{%- elif t.is_row() -%}{%- for f in t.get_row_inner_type() -%}{%- set _ = parts.append(" +
           z.row_part + ") -%}{%- endfor -%}"
           "{%- elif t.is_array_of_rows() -%}{%- set _ = lengths.append(" + z.length +
           ") -%}{%- for f in t.get_array_inner_type().get_row_inner_type() -%}{%- set _ = parts.append(" + z.rows_part +
           ") -%}{%- endfor -%}"
           "{%- elif t.is_array() -%}{%- set _ = lengths.append(" + z.length + ") -%}{%- set _ = parts.append(" + z.part +
           ") -%}"
           "{%- endif -%}{%- endfor -%}"
           "{%- set longest = 'GREATEST(' ~ (lengths|join(', ') if lengths else '0') ~ ')' -%}";
}

std::string duckdb_zip() {
    return zip_collect({"'coalesce(len(' ~ jexpr(array) ~ '), 0)'", "'(' ~ jexpr(array) ~ ').' ~ wi(f.name)",
                        "'list_element(' ~ jexpr(array) ~ ', __vl_i).' ~ wi(f.name)",
                        "'list_element(' ~ jexpr(array) ~ ', __vl_i)'"}) +
           "CAST(list_transform(generate_series(1, {{ longest }}), __vl_i -> ROW({{ parts|join(', ') }})) AS {{ "
           "gt(identifier) }})";
}

std::string trino_zip() {
    return zip_collect({"'coalesce(cardinality(' ~ jexpr(array) ~ '), 0)'", "'(' ~ jexpr(array) ~ ').' ~ wi(f.name)",
                        "'IF(element_at(' ~ jexpr(array) ~ ', __vl_i) IS NULL, NULL, element_at(' ~ jexpr(array) ~ "
                        "', __vl_i).' ~ wi(f.name) ~ ')'",
                        "'element_at(' ~ jexpr(array) ~ ', __vl_i)'"}) +
           "CAST(IF({{ longest }} = 0, ARRAY[], transform(sequence(1, {{ longest }}), __vl_i -> ROW({{ parts|join(', ') "
           "}}))) AS {{ gt(identifier) }})";
}

std::string bigquery_zip() {
    return zip_collect({"'IFNULL(ARRAY_LENGTH(' ~ jexpr(array) ~ '), 0)'", "'(' ~ jexpr(array) ~ ').' ~ wi(f.name)",
                        "alias ~ '.' ~ wi(f.name)", "alias"}) +
           "CAST(ARRAY(SELECT STRUCT({{ parts|join(', ') }}) FROM UNNEST(GENERATE_ARRAY(0, {{ longest }} - 1)) AS __vl_pos"
           "{% for array in gie(p('arrays')) %}{% if gto(array).is_array() %} LEFT JOIN UNNEST({{ jexpr(array) }}) AS "
           "__vl_a{{ loop.index }} WITH OFFSET AS __vl_o{{ loop.index }} ON __vl_pos = __vl_o{{ loop.index }}{% endif %}"
           "{% endfor %} ORDER BY __vl_pos) AS {{ gt(identifier) }})";
}

// The name handed with each argument is that of its first field in the
// call's own row type, so that the rows read back by name; the result is
// cast to that type, as on the other dialects.
std::string datafusion_zip() {
    return "{%- set fields = gto(identifier).get_array_inner_type().get_row_inner_type() -%}"
           "{%- set at = namespace(i=0) -%}"
           "CAST(ZIP_MERGE({% for array in gie(p('arrays')) %}{% set t = gto(array) %}ARRAY_TO_STRUCTS({{ jexpr(array) }}, "
           "'{{ fields[at.i].name | lower | replace(\"'\", \"''\") }}')"
           "{% set at.i = at.i + (t.get_row_inner_type()|length if t.is_row() else "
           "(t.get_array_inner_type().get_row_inner_type()|length if t.is_array_of_rows() else 1)) %}"
           "{{ ', ' if not loop.last }}{% endfor %}) AS {{ gt(identifier) }})";
}

const std::string kConcatRailroad = R"RAIL(
Diagram(
  Sequence(
    Terminal("ARRAY_CONCAT"),
    Terminal("("),
    NonTerminal("array"),
    Terminal(","),
    OneOrMore(NonTerminal("array"), Terminal(",")),
    Choice(0, Skip(),
      Sequence(
        Terminal("DEDUPLICATE ON"),
        NonTerminal("field"),
        Terminal(","),
        OneOrMore(NonTerminal("field"), Terminal(",")),
      )
    ),
    Terminal(")"),
  )
))RAIL";

const std::string kZipRailroad = R"RAIL(
Diagram(
  Sequence(
    Terminal("ZIP"),
    Terminal("("),
    NonTerminal("array"),
    Choice(0, Skip(),
      Sequence(Terminal("AS"), NonTerminal("field_name"))
    ),
    Terminal(","),
    OneOrMore(
      Sequence(
        NonTerminal("array"),
        Choice(0, Skip(),
          Sequence(Terminal("AS"), NonTerminal("field_name"))
        ),
      ),
      Terminal(","),
    ),
    Terminal(")"),
  )
))RAIL";

}  // namespace

void declare_combination(CatalogueModule& m) {
    m.add("array_concat_operator", [] {
        return Op("ARRAY_CONCAT_OP")
            .display_name("ARRAY_CONCAT")
            .category(C::ARRAY__ARRAY_COMBINATION)
            .doc(OperatorDoc::create(OperatorDocSpec{
                .description = "Concatenates multiple arrays into a single combined array with optional deduplication.",
                .railroad_diagram = kConcatRailroad,
                .signatures = {doc_signature({param("array", "ARRAY<T>", "Array to concatenate"),
                                              optional_param("field", "FIELD", "Optional fields to deduplicate on")},
                                             returns("ARRAY<T>", "Combined array with all elements"))},
                .notes = bullets({"Concatenates several arrays into one", "Element order is preserved",
                                  "DEDUPLICATE ON removes duplicates judged by the named fields",
                                  "Empty arrays are accepted"})}));
    });
    m.add("array_concat_function", [] {
        return Fn("ARRAY_CONCAT_FN")
            .operator_form("format_array_concat_fn")
            .category(C::ARRAY__ARRAY_COMBINATION)
            .doc(homepage_skipped())
            .duckdb(duckdb_concat())
            .trino(trino_concat())
            .bigquery(bigquery_concat())
            .datafusion(datafusion_concat())
            .positions({"list_of_exprs", "deduplicated_on"}, E::DYNAMIC_ARRAY)
            .signatures("ARRAYUNSPECIFIED, [ARRAYFIELD | EMPTY] -> UNSPECIFIED");
    });
    m.add("zip_operator", [] {
        return Op("ZIP_OP")
            .display_name("ZIP")
            .category(C::ARRAY_OF_ROWS)
            .doc(OperatorDoc::create(OperatorDocSpec{
                .description = "Combines multiple arrays into a single array of structured rows with named fields.",
                .display_order = 600,
                .railroad_diagram = kZipRailroad,
                .signatures = {doc_signature(
                    {param("array", "ARRAY<T>", "Array to zip"),
                     optional_param("field_name", "FIELD", "Optional field name for the resulting row column")},
                    returns("ARRAY<ROW<...>>", "Array of rows with fields from each input array"))},
                .notes = bullets({"Combines the arrays element by element into rows",
                                  "The longest array sets the length: shorter arrays are padded with NULL",
                                  "Field names can be given with AS",
                                  "Default field names are field_1, field_2, and so on",
                                  "Generic typing: ARRAY<T1>, ARRAY<T2>, ... give ARRAY<ROW(field_1: T1, field_2: T2, ...)>"})}))
            .examples({
                ex("ZIP(ARRAY[1, 2, 3])", "ARRAY[ROW(1), ROW(2), ROW(3)]",
                   typed("[{field_1: 1}, {field_1: 2}, {field_1: 3}]", T::ARRAYROW), "Zip single array into rows"),
                ex("ZIP(ARRAY[1, 2, 3], ARRAY['a', 'b', 'c'])", "ARRAY[ROW(1, 'a'), ROW(2, 'b'), ROW(3, 'c')]",
                   typed("[{field_1: 1, field_2: a}, {field_1: 2, field_2: b}, {field_1: 3, field_2: c}]", T::ARRAYROW),
                   "Zip two arrays into rows"),
                ex("ZIP(ARRAY[1, 2, 3], ARRAY['a', 'b'])", "ARRAY(ROW(1, 'a'), ROW(2, 'b'), ROW(3, NULL::VARCHAR))",
                   typed("[{field_1: 1, field_2: a}, {field_1: 2, field_2: b}, {field_1: 3, field_2: null}]", T::ARRAYROW),
                   "Zip arrays of different lengths"),
            });
    });
    m.add("zip_function", [] {
        return Fn("ZIP_FN")
            .operator_form("format_zip_fn")
            .category(C::ARRAY_OF_ROWS)
            .doc(homepage_skipped())
            .trino(trino_zip())
            .duckdb(duckdb_zip())
            .bigquery(bigquery_zip())
            .datafusion(datafusion_zip())
            .positions({"arrays", "fields"}, E::DYNAMIC_ARRAY)
            .signatures("ARRAYARRAYUNSPECIFIED, [ARRAYFIELD | EMPTY] -> ARRAYROW");
    });
    m.add("repeat_function", [] {
        const std::string element = arg("element"), count = arg("count");
        Fn fn("REPEAT");
        fn.category(C::ARRAY__ARRAY_GENERATION)
            // Trino refuses a negative count where the others give an empty
            // array.
            .trino("REPEAT(" + element + ", CAST(GREATEST(" + count + ", 0) AS INTEGER))")
            .duckdb("repeat([" + element + "], " + count + ")")
            .bigquery("ARRAY(SELECT " + element + " FROM UNNEST(GENERATE_ARRAY(1, " + count + ")))")
            .datafusion("ARRAY_REPEAT(" + element + ", " + count + ")")
            .positions({"element", "count"})
            .inference(I::STATIC);
        per_member(fn, "scalar", "E, BIGINT -> L");
        return fn.doc(function_doc("Creates an array by repeating an element a specified number of times.", 0,
                                   {param("element", "T", "The element to repeat"),
                                    param("count", "BIGINT", "Number of times to repeat the element")},
                                   returns("ARRAY<T>", "Array with the element repeated count times"),
                                   {"Creates an array holding the same element several times",
                                    "The count must not be negative", "A count of 0 returns an empty array",
                                    "Generic typing: (T, BIGINT) gives ARRAY<T>"}));
    });
    m.add("sequence_function", [] {
        const std::string series = "GENERATE_SERIES(" + arg("start") + ", " + arg("stop") +
                                   "{% if ne(p('step')) %}, " + arg("step") + "{% endif %})";
        return Fn("SEQUENCE")
            .category(C::ARRAY__ARRAY_GENERATION)
            .duckdb(series)
            // Trino's SEQUENCE holds at most 10000 elements: the positions
            // are made as a grid of rows of about the square root of their
            // number, flattened. A range that runs against its step is empty.
            .trino(R"SQL(
        {% set start = '(' + jexpr(p('start')) + ')' %}
        {% set stop = '(' + jexpr(p('stop')) + ')' %}
        {% set step = '(' + jexpr(p('step')) + ')' if ne(p('step')) else '1' %}
        {% macro number() %}
            CAST(CEIL(({{ stop }}-{{ start }})*1.0/{{ step }}) AS BIGINT)
        {% endmacro %}
        if ({{ start }}={{ stop }}, ARRAY[{{ start }}],
        if (({{ step }} > 0 AND {{ start }} > {{ stop }}) OR ({{ step }} < 0 AND {{ start }} < {{ stop }}), CAST(ARRAY[] AS {{ gt(identifier) }}),
        FILTER(
            TRANSFORM(
                ARRAY_UNION(
                    FLATTEN(
                        TRANSFORM(
                            SEQUENCE(0, CAST(CEIL({{ number() }}/CEIL(SQRT({{ number() }}))) AS BIGINT)-1),
                            __vl_i -> TRANSFORM(
                                SEQUENCE(0, CAST(CEIL(SQRT({{ number() }})) AS BIGINT)-1),
                                __vl_j -> __vl_i*CAST(CEIL(SQRT({{ number() }})) AS BIGINT) + __vl_j
                            )
                        )
                    ), ARRAY[{{ number() }}]
                )
            , __vl_x -> {{ start }} + __vl_x * {{ step }})
        , __vl_x->CASE WHEN {{ stop }} < {{ start }} THEN __vl_x>={{ stop }} and __vl_x<={{ start }} ELSE __vl_x>={{ start }} and __vl_x<={{ stop }} END)
        ))
        )SQL")
            .bigquery("GENERATE_ARRAY(" + arg("start") + ", " + arg("stop") + "{% if ne(p('step')) %}, " + arg("step") +
                      "{% endif %})")
            .datafusion(series)
            .positions({"start", "stop", "step"})
            .inference(I::DYNAMIC)
            .doc(function_doc("Generates an array containing a sequence of numbers from start to stop with optional step.", 0,
                              {param("start", "BIGINT", "Starting value (inclusive)"),
                               param("stop", "BIGINT", "Ending value (inclusive)"),
                               optional_param("step", "BIGINT", "Optional step value (default: 1)")},
                              returns("ARRAY<BIGINT>", "Array of numbers in the sequence"),
                              {"Runs from start to stop, both included", "The default step is 1",
                               "A negative step gives a descending sequence"}));
    });
}

}  // namespace velmora::catalogue::arrays
