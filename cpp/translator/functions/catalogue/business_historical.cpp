// Time travel over slowly changing dimensions (arrays of (update time,
// value) rows) and accumulations (arrays of rows alive from time_create to
// time_delete). Their result types come from type inference, not from
// signatures.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {
namespace {

// The value of the latest record of the SCD array (Trino reads its fields by
// position: the update time, then the value) not updated after the point in
// time. The fold starts from one o'clock on 1 January 1970, so a record
// updated at or before it is never taken; among records of the same update
// time the first in array order wins. Inside ACCUMULATION_AT_TIME the step's
// x is the SCD record and shadows the accumulation's.
std::string trino_scd_fold(std::string_view scd) {
    return std::string("reduce(\n                ") + std::string(scd) + R"SQL(,
                ROW(TIMESTAMP '1970-01-01 01:00:00', NULL),
                (s, x) -> CASE
                    WHEN {{ jexpr(p('point_in_time')) }} >= x[1]
                    AND x[1] > s[1]
                    THEN ROW(x[1], x[2])
                    ELSE ROW(s[1], s[2])
                END,
                s -> s[2]
            ))SQL";
}

}  // namespace

void declare_business_historical(CatalogueModule& m) {
    m.add("scd_at_time_function", [] {
        return Fn("SCD_AT_TIME")
            .category(FunctionCategoryEnum::BUSINESS__TIME_TRAVEL)
            .sql("[*** NOT IMPLEMENTED YET ***]")
            .trino("\n            CAST(" + trino_scd_fold("{{ jexpr(p('scd')) }}") + " AS {{ gt(identifier) }})\n        ")
            .duckdb(R"SQL(
            (
                SELECT row['value']
                FROM UNNEST({{ jexpr(p('scd')) }}) AS t(row)
                WHERE {{ jexpr(p('point_in_time')) }} >= row['time_update']
                ORDER BY row['time_update'] DESC
                LIMIT 1
            )
        )SQL")
            .positions({"scd", "point_in_time"})
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(FunctionDoc::create({
                .description =
                    "Returns the state of an SCD (slowly changing dimension) value at the given point in time.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("scd", "ARRAY<ROW(time_update: TIMESTAMP, value: T)>",
                           "Array of SCD records with time_update and value fields"),
                     param("point_in_time", "TIMESTAMP", "Timestamp to query the SCD state at")},
                    returns("T", "Value as it was at the specified point in time"))},
                .notes = bullets({
                    "SCD (Slowly Changing Dimension) tracks values that change over time",
                    "Each record has a time_update timestamp and a value",
                    "Returns the most recent value whose time_update is not after point_in_time",
                    "Returns NULL if no record exists before point_in_time",
                    "Useful for historical analysis and time travel queries",
                    "Common for customer attributes, prices or configurations over time",
                }),
            }));
    });
    m.add("accumulation_at_time_function", [] {
        // One text for every dialect. DuckDB has no four-argument reduce, so
        // its SCD fields fold with list_reduce from an initial record, reading
        // the SCD row's first field as the time and its second as the value,
        // as the positional Trino fold does.
        return Fn("ACCUMULATION_AT_TIME")
            .category(FunctionCategoryEnum::BUSINESS__TIME_TRAVEL)
            .sql(R"SQL(
        -- {% for row_field in gto(p('accumulation')).get_array_inner_type().get_row_inner_type() %}{{ row_field }} => {{ row_field.field_type.is_scd() }}, {% endfor %}
        CAST({% if language == LanguageEnum.DUCKDB %}LIST_TRANSFORM{% elif language == LanguageEnum.TRINO %}TRANSFORM{% else %}*** LANGUAGE_{{ language }}_NOT_IMPLEMENTED ***{% endif %}(
            filter(
                {{ jexpr(p('accumulation')) }},
                x -> {{ jexpr(p('point_in_time')) }} BETWEEN x.time_create AND COALESCE(x.time_delete, TIMESTAMP '2999-12-31 23:59:59')
            ),
            x -> ROW(
                {% for row_field in gto(p('accumulation')).get_array_inner_type().get_row_inner_type() %}
                {% if row_field.field_type.is_scd() %}
                {% if language == LanguageEnum.DUCKDB %}
                {% set scd_row = row_field.field_type.get_array_inner_type().get_row_inner_type() %}
                list_reduce(
                    x.{{ row_field.name }},
                    (s, r) -> CASE
                        WHEN {{ jexpr(p('point_in_time')) }} >= r.{{ scd_row[0].name }}
                        AND r.{{ scd_row[0].name }} > s.{{ scd_row[0].name }}
                        THEN r
                        ELSE s
                    END,
                    {'{{ scd_row[0].name }}': TIMESTAMP '1970-01-01 01:00:00', '{{ scd_row[1].name }}': NULL}
                ).{{ scd_row[1].name }}{{ ', ' if not loop.last }}
                {% else %}
                )SQL" + trino_scd_fold("x.{{ row_field.name }}") + R"SQL({{ ', ' if not loop.last }}
                {% endif %}
                {% else %}
                x.{{ row_field.name }}{{ ', ' if not loop.last }}
                {% endif %}
                {% endfor %}
            )
        ) AS {{ gt(identifier) }})
        )SQL")
            .positions({"accumulation", "point_in_time"})
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(FunctionDoc::create({
                .description = "Returns the state of an accumulation of events at the given point in time.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("accumulation", "ARRAY<ROW(time_create: TIMESTAMP, time_delete: TIMESTAMP, ...)>",
                           "Array of temporal records with time_create and time_delete fields"),
                     param("point_in_time", "TIMESTAMP", "Timestamp to query the accumulation state at")},
                    returns("ARRAY<ROW>", "Records that were active at the specified point in time"))},
                .notes = bullets({
                    "Accumulations hold records that exist during a time range",
                    "Each record has time_create and time_delete (NULL while still active)",
                    "Returns every record with point_in_time between time_create and time_delete",
                    "SCD fields inside the records are resolved to their values at point_in_time",
                    "Useful for temporal tables, event logs and entity states",
                    "Nested SCD values are supported",
                    "Returns an empty array when no record was active",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
