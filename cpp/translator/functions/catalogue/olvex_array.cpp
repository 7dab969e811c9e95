// The language's array literal and the indexes over arrays of rows: a map
// from the values of one field to the 1-based position of the row (unique:
// the last one) or to all positions (multi), and the lookups that read the
// rows back through such an index.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {
namespace {

// Writes the array's elements separated by commas, with none after the last: the expressions 1, 2
// and 3 become "1, 2, 3", and an empty list becomes nothing, which leaves the brackets around it
// empty. It holds no brackets itself because the ARRAY[...] and make_array(...) forms share it.
constexpr const char* kElements =
    "{% for expr in gie(p('expressions')) %}{{ jexpr(expr) }}{{ ', ' if not loop.last }}{% endfor %}";

// Chooses the array's form when the template is rendered, not when this string is built. With an
// unspecified inner type, 1 and 2 give ARRAY[1, 2]; otherwise the literal is wrapped in a CAST to
// the call's own type, so that an empty or all-NULL list still carries its element type.
std::string array_constructor_sql() {
    // The chain has to begin with a std::string: kElements is a plain character pointer, and C++
    // cannot add a literal to a pointer. The element loop is pasted into both branches, so a
    // change to kElements reaches the two forms at once.
    return std::string("\n        {% if gto(identifier).get_array_inner_type().is_unspecified() %}\n            ARRAY[") +
           kElements + "]\n        {% else %}\n            CAST(ARRAY[" + kElements +
           "] AS {{ gt(identifier) }})\n        {% endif %}\n        ";
}

// Keeps the name and type of the array parameter the same in the documentation of both indexes and
// both lookups; only the description differs. The name has to stay equal to the "base" given in
// their positions.
DocParamPtr base_param(const char* description) { return param("base", "ARRAY<ROW<T>>", description); }

}  // namespace

// The entries work in pairs, and the shape of the index binds them: INDEX_UNIQUE stores one number
// per key, which ELEMENT_AT_KEY uses as a position, while INDEX_MULTI stores a list per key, which
// ELEMENTS_AT_KEY walks. An index holds positions and no rows, so a lookup must be given the same
// array, in the same order, that the index was built from. Positions count from 1 throughout
// because the element functions of the three dialects do.
void declare_olvex_array(CatalogueModule& m) {
    m.add("array_constructor_function", [] {
        // One parameter, "expressions", gathers all the elements, and the templates loop over it.
        // DataFusion gets its own form, make_array(1, 2), which has no branch on the inner type
        // and no cast. The result type depends on the elements, hence the dynamic inference in
        // place of a signature.
        return Fn("ARRAY_CONSTRUCTOR")
            .category(FunctionCategoryEnum::INTERNAL)
            .operator_form("format_array_constructor")
            .sql(array_constructor_sql())
            .datafusion(std::string("make_array(") + kElements + ")")
            .positions({"expressions"}, EvaluationModeEnum::DYNAMIC_ARRAY)
            .inference(InferenceModeEnum::DYNAMIC);
    });
    m.add("index_unique_function", [] {
        // Numbers the rows from 1 to the array's length, reads the key field of each, and keeps
        // the highest position per key. Rows with the keys b, a, b give b the positions 1 and 3,
        // so MAX leaves 3, and the result is {b: 3, a: 2}. The GROUP BY is also what makes the
        // keys distinct, which a map needs. Each template writes the base expression twice, once
        // to read a row and once for the length, so both copies must yield the same array. For
        // DataFusion the field name is lower-cased and its quotes are doubled, since it stands
        // inside a text literal.
        return Fn("INDEX_UNIQUE")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS__INDEXING)
            .operator_form_factory("format_index_function", {Value("INDEX_UNIQUE")})
            .duckdb(R"SQL(
            (
                SELECT map(array_agg(key), array_agg(val))
                FROM (
                    SELECT key, MAX(idx) AS val
                    FROM (
                        SELECT (list_element({{ jexpr(p('base')) }}, idx)).{{ jexpr(p('key')) }} AS key, idx
                        FROM generate_series(1, len({{ jexpr(p('base')) }})) AS g(idx)
                    )
                    WHERE key IS NOT NULL
                    GROUP BY key
                )
            )
        )SQL")
            .trino(R"SQL(
            (
                SELECT MAP(ARRAY_AGG(key), ARRAY_AGG(val))
                FROM (
                    SELECT key, MAX(idx) AS val
                    FROM (
                        SELECT ELEMENT_AT({{ jexpr(p('base')) }}, idx).{{ jexpr(p('key')) }} AS key, idx
                        FROM UNNEST(SEQUENCE(1, CARDINALITY({{ jexpr(p('base')) }}))) AS t(idx)
                    )
                    GROUP BY key
                )
            )
        )SQL")
            .bigquery(no_template)
            // The key is a field literal, which SQL writes as a quoted
            // identifier; get_field takes the field's name as a text.
            .datafusion(R"SQL(
            (
                SELECT map(array_agg(key), array_agg(val))
                FROM (
                    SELECT key, MAX(val) AS val
                    FROM (
                        SELECT get_field(array_element({{ jexpr(p('base')) }}, idx), '{{ p('key').get_value_feature_name() | lower | replace("'", "''") }}') AS key, idx AS val
                        FROM unnest(generate_series(1, CAST(array_length({{ jexpr(p('base')) }}) AS INT))) AS t(idx)
                    )
                    WHERE key IS NOT NULL
                    GROUP BY key
                )
            )
            )SQL")
            .positions({"base", "key"})
            .signatures("ARRAYROW, FIELD -> INDEX")
            .doc(FunctionDoc::create({
                .description = "Returns an index unique computed from the given array and key.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {base_param("Array of rows to index"), param("key", "FIELD", "Field name to use as lookup key")},
                    returns("INDEX", "Map from key values to array positions (1-based)"))},
                .notes = bullets({
                    "Maps each key value to the position of its row",
                    "At most one position per key",
                    "When keys repeat, the last occurrence wins",
                    "Positions are 1-based",
                    "NULL keys are excluded from the index",
                    "Made for lookups with ELEMENT_AT_KEY",
                    "Use INDEX_MULTI when keys repeat and every row matters",
                }),
            }));
    });
    m.add("index_multi_function", [] {
        // Groups as INDEX_UNIQUE does but collects the positions instead of taking their maximum:
        // the keys b, a, b give {a: [2], b: [1, 3]}. The inner ORDER BY keeps each list ascending,
        // and ELEMENTS_AT_KEY relies on that to return rows in their original order. The outer
        // aggregates build keys and lists separately, and the map pairs them by place, so both
        // must sort by key; sorting only one could attach a list to the wrong key. The formatter
        // is the one INDEX_UNIQUE names, told apart by the Value passed to it.
        return Fn("INDEX_MULTI")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS__INDEXING)
            .operator_form_factory("format_index_function", {Value("INDEX_MULTI")})
            .duckdb(R"SQL(
            (
              SELECT map(array_agg(key ORDER BY key), array_agg(val ORDER BY key))
              FROM (
                  SELECT key, array_agg(idx ORDER BY idx) AS val
                  FROM (
                      SELECT (list_element({{ jexpr(p('base')) }}, idx).{{ jexpr(p('key')) }}) AS key, idx
                      FROM generate_series(1, len({{ jexpr(p('base')) }})) AS g(idx)
                  )
                  WHERE key IS NOT NULL
                  GROUP BY key
              )
            )
            )SQL")
            .trino(R"SQL(
            (
                SELECT MAP(ARRAY_AGG(key ORDER BY key), ARRAY_AGG(val ORDER BY key))
                FROM (
                    SELECT key, array_agg(idx ORDER BY idx) AS val
                    FROM (
                        SELECT ELEMENT_AT({{ jexpr(p('base')) }}, idx).{{ jexpr(p('key')) }} AS key, idx
                        FROM UNNEST(SEQUENCE(1, CARDINALITY({{ jexpr(p('base')) }}))) AS t(idx)
                    )
                    GROUP BY key
                )
            )
            )SQL")
            .bigquery(not_supported)
            // The key is read by its name as INDEX_UNIQUE reads it.
            .datafusion(R"SQL(
(
    SELECT map(array_agg(key ORDER BY key), array_agg(val ORDER BY key))
    FROM (
        SELECT key, array_agg(val ORDER BY val) AS val
        FROM (
            SELECT get_field(array_element({{ jexpr(p('base')) }}, idx), '{{ p('key').get_value_feature_name() | lower | replace("'", "''") }}') AS key, idx AS val
            FROM unnest(generate_series(1, CAST(array_length({{ jexpr(p('base')) }}) AS INT))) AS t(idx)
        )
        WHERE key IS NOT NULL
        GROUP BY key
    )
)
)SQL")
            .positions({"base", "key"})
            .signatures("ARRAYROW, FIELD -> INDEX")
            .doc(FunctionDoc::create({
                .description = "Returns an index multi computed from the given array and key.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {base_param("Array of rows to index"), param("key", "FIELD", "Field name to use as lookup key")},
                    returns("INDEX", "Map from key values to arrays of positions (1-based)"))},
                .notes = bullets({
                    "Maps each key value to the positions of all its rows",
                    "Every position of a key is kept",
                    "Returns 1-based array indices sorted by position",
                    "NULL keys are excluded from the index",
                    "Made for lookups with ELEMENTS_AT_KEY",
                    "Keeps every duplicate key",
                    "Use INDEX_UNIQUE when a single value per key is enough",
                }),
            }));
    });
    m.add("element_at_key_function", [] {
        // Goes from key to position to row: with the index {b: 3, a: 2}, key b gives 3 and so the
        // third row of the base. In Trino, subscripting a map with a missing key raises an error,
        // and TRY turns it into the documented NULL; without it one unmatched key would fail the
        // whole query. TRY has to enclose the subscript, not just the result. In DataFusion
        // map_extract returns a list, so [1] takes the position out of it before array_element
        // uses it.
        return Fn("ELEMENT_AT_KEY")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS__INDEXING)
            .trino("TRY(element_at({{ jexpr(p('base')) }}, {{ jexpr(p('index')) }}[{{ jexpr(p('key')) }}]))")
            .duckdb("list_element({{ jexpr(p('base')) }}, {{ jexpr(p('index')) }}[{{ jexpr(p('key')) }}])")
            .bigquery(not_supported)
            // A map subscript refuses a text key when the map's keys are
            // string views (DataFusion's VARCHAR); map_extract coerces them.
            .datafusion("array_element({{ jexpr(p('base')) }}, map_extract({{ jexpr(p('index')) }}, {{ "
                        "jexpr(p('key')) }})[1])")
            .positions({"index", "key", "base"})
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(FunctionDoc::create({
                .description =
                    "Returns one element at the given key from the given index, array or array of rows.",
                .display_order = 300,
                .signatures = {doc_signature(
                    {param("index", "INDEX", "Index to look up position from"),
                     param("key", "T", "Key to look up in the index"),
                     base_param("Array or array of rows to extract element from")},
                    returns("ROW<T>", "Single element at the position indicated by index[key]"))},
                .notes = bullets({
                    "Looks the key up in the index to find a position",
                    "Returns the element of the base at that position",
                    "Returns NULL if key not found in index",
                    "The index must be an INDEX_UNIQUE",
                    "Fast lookups through a precomputed index",
                }),
            }));
    });
    m.add("elements_at_key_function", [] {
        // Maps the key's list of positions to rows, keeping their order: with {a: [2], b: [1, 3]},
        // key b gives the first and third rows. For a missing key z, Trino's element_at returns
        // NULL where a subscript would raise an error; the transform passes the NULL on and
        // COALESCE makes it an empty array. A NULL index would take the same path, so it is tested
        // first, outside the COALESCE. The index values must be lists, since the transform cannot
        // walk the single number that INDEX_UNIQUE stores.
        return Fn("ELEMENTS_AT_KEY")
            .category(FunctionCategoryEnum::ARRAY_OF_ROWS__INDEXING)
            // A key the index does not hold gives no positions, so no
            // elements: an empty array, as documented; a NULL index stays NULL.
            .trino("IF({{ jexpr(p('index')) }} IS NULL, NULL, COALESCE(TRY(TRANSFORM(element_at({{ jexpr(p('index')) "
                   "}}, {{ jexpr(p('key')) }}), x->element_at({{ jexpr(p('base')) }}, x))), ARRAY[]))")
            .duckdb(R"SQL(
            CASE WHEN {{ jexpr(p('index')) }} IS NULL THEN NULL ELSE COALESCE(list_transform(
                {{ jexpr(p('index')) }}[{{ jexpr(p('key')) }}],
                x -> list_element({{ jexpr(p('base')) }}, x)
            ), []) END
            )SQL")
            .bigquery(not_supported)
            .datafusion(not_supported)
            .positions({"index", "key", "base"})
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(FunctionDoc::create({
                .description =
                    "Returns multiple elements at the given key from the given index, array or array of rows.",
                .display_order = 400,
                .signatures = {doc_signature(
                    {param("index", "INDEX", "Index to look up positions from"),
                     param("key", "T", "Key to look up in the index"),
                     base_param("Array or array of rows to extract elements from")},
                    returns("ARRAY<ROW<T>>", "Multiple elements at the positions indicated by index[key]"))},
                .notes = bullets({
                    "Looks the key up in the index to find several positions",
                    "Returns the elements of the base at those positions, in order",
                    "Returns empty array if key not found in index",
                    "The index must be an INDEX_MULTI",
                    "Made for one-to-many lookups",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
