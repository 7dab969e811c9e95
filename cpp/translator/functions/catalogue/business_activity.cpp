// Activity bit fields: a user's daily activity over a sliding window of
// ACTIVITY_BITS_MAX_DAYS days kept in one BIGINT, bit k meaning "active k
// days before the reference date" and bit ACTIVITY_BITS_MAX_DAYS meaning
// "active before the window". The readers are shifts, masks and bit counts
// so that a query never unnests dates to answer them.
//
// DuckDB's &, |, << and >> bind less tightly than + and -, so
// "X & CAST(POWER(2, N) AS BIGINT) - 1" keeps the low N bits of X; the Trino
// texts spell the same with the BITWISE_* functions.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {
namespace {

// The generic sql text of the entries that have real texts for DuckDB and Trino only.
// BINARY_REPRESENTATION is the one entry below with a working generic text.
constexpr const char* kNotImplemented = "[*** NOT IMPLEMENTED YET ***]";

// The length of the previous period: the current one when left out.
constexpr const char* ACTIVITY_STATUS_STR1 =
    "\n    {% macro length_days_previous() %}\n        {% if ne(p('length_days_previous')) %}{{ "
    "jexpr(p('length_days_previous')) }}{% else %}{{ jexpr(p('length_days_current')) }}{% endif %}\n    {% "
    "endmacro %}\n";

// The cohort decision over the three period macros of each dialect.
constexpr const char* ACTIVITY_STATUS_STR2 = R"SQL(
        CASE
            WHEN {{ current_period() }} AND NOT {{ previous_period() }} AND NOT {{ before_period() }} THEN 'new'
            ELSE
                CASE
                    WHEN {{ current_period() }} THEN
                        CASE
                            WHEN {{ previous_period() }} THEN 'retained'
                            ELSE 'resurrected'
                        END
                    ELSE
                        CASE
                            WHEN {{ previous_period() }} THEN 'churned'
                            ELSE 'stale'
                        END
                END
        END
)SQL";

// The conditions ACTIVITY_STATUS_STR2 asks for. current_period masks the low length_days_current
// bits. previous_period shifts those out first and then masks length_days_previous bits, so the
// two ranges adjoin and never overlap. before_period tests what is left above the day bits. With
// both lengths 7, bits 129 (days 0 and 7) give 129 & 127 = 1 and (129 >> 7) & 127 = 1, so both
// periods are active; bits 128 give 0 and 1, so only the previous one is.
constexpr const char* kStatusPeriodsDuckdb = R"SQL(
    {% macro current_period() %}
        (({{ jexpr(p('activity_bits')) }} >> 0) & CAST(POWER(2, {{ jexpr(p('length_days_current')) }}) AS BIGINT) - 1) > 0
    {% endmacro %}
    {% macro previous_period() %}
        (({{ jexpr(p('activity_bits')) }} >> {{ jexpr(p('length_days_current')) }}) & CAST(POWER(2, {{ length_days_previous() }}) AS BIGINT) - 1) > 0
    {% endmacro %}
    {% macro before_period() %}
        ({{ jexpr(p('activity_bits')) }} >> {{ ACTIVITY_BITS_MAX_DAYS }}) > 0
    {% endmacro %}
        )SQL";

// The macro names must match those of the DuckDB text, because ACTIVITY_STATUS_STR2 is shared by
// both dialects. Each macro expands to a bare comparison. That works after NOT, since NOT binds
// less tightly than > and so negates the whole test; a body joined with AND or OR would need
// parentheses of its own.
constexpr const char* kStatusPeriodsTrino = R"SQL(
    {% macro current_period() %}
        BITWISE_AND(BITWISE_RIGHT_SHIFT({{ jexpr(p('activity_bits')) }}, 0), CAST(POWER(2, {{ jexpr(p('length_days_current')) }}) AS BIGINT) - 1) > 0
    {% endmacro %}
    {% macro previous_period() %}
        BITWISE_AND(BITWISE_RIGHT_SHIFT({{ jexpr(p('activity_bits')) }}, {{ jexpr(p('length_days_current')) }}), CAST(POWER(2, {{ length_days_previous() }}) AS BIGINT) - 1) > 0
    {% endmacro %}
    {% macro before_period() %}
        BITWISE_RIGHT_SHIFT({{ jexpr(p('activity_bits')) }}, {{ ACTIVITY_BITS_MAX_DAYS }}) > 0
    {% endmacro %}
        )SQL";

// The offset of the period: 0, the most recent days, when left out.
constexpr const char* COUNT_IS_ACTIVE_STR =
    "\n    {% macro offset_days() %}\n        {% if ne(p('offset_days')) %}{{ jexpr(p('offset_days')) }}{% else "
    "%}0{% endif %}\n    {% endmacro %}\n";

// Keeps the order given, which matters to its callers: the pieces that define macros have to stand
// before the piece that calls them. The result is a new string, so the views need to last only for
// the call.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto part : parts) out += part;
    return out;
}

// Documents the bits argument for the entries that only read the bits and need no special wording;
// FROM_ACTIVITY_BITS and UPDATE_ACTIVITY_BIT write theirs out. The type given here is separate
// from the entry's own signatures text, so a change to one has to be made in the other.
DocParamPtr bits_param(std::string description = "Bit-packed activity representation") {
    return param("activity_bits", "BIGINT", std::move(description));
}

}  // namespace

// Registers the entries without building them: each lambda runs only when its declaration is asked
// for, and makes a new one every time. The first argument of add is the key that find compares, so
// renaming it breaks the lookup. The order of the add calls is separate from display_order:
// BINARY_REPRESENTATION is added last but has 250, between FROM_ACTIVITY_BITS (200) and
// UPDATE_ACTIVITY_BIT (300).
void declare_business_activity(CatalogueModule& m) {
    // The DuckDB text adds up one power of two per active day: activity on the reference date, the
    // day before and three days before gives 1 + 2 + 8 = 11. DISTINCT is what makes addition work
    // as a bitwise OR. A day listed twice would otherwise add 2 + 2 = 4 and read as two days
    // before. SUM over no rows is NULL, and NULL would wipe out the whole result through |, so
    // COALESCE turns it into 0.
    m.add("to_activity_bits_function", [] {
        // The before-window test needs only the oldest date, since if any date lies beyond the
        // window the oldest one does. DATEDIFF counts from the reference date, so past dates are
        // negative: with a 56-day window, an oldest date 60 days back gives -60 < -56. The
        // active_before condition is written into the text only when the argument is given. In the
        // Trino text REDUCE combines days with OR, so repeated dates do no harm, and FILTER drops
        // later dates first because they would give a negative shift.
        return Fn("TO_ACTIVITY_BITS")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql(kNotImplemented)
            .duckdb(R"SQL((
            (CASE WHEN DATEDIFF('day', {{ jexpr(p('date_ref')) }}, list_min({{ jexpr(p('activity')) }})) < -{{ ACTIVITY_BITS_MAX_DAYS }}{% if ne(p('active_before')) %} or {{ jexpr(p('active_before')) }}{% endif %}
            THEN 1::BIGINT ELSE 0::BIGINT END << {{ ACTIVITY_BITS_MAX_DAYS }})  |
            COALESCE((
                SELECT SUM(DISTINCT POWER(2, DATEDIFF('day', date, {{ jexpr(p('date_ref')) }}))::BIGINT)
                FROM UNNEST({{ jexpr(p('activity')) }}) AS t(date)
                WHERE date between {{ jexpr(p('date_ref')) }} - INTERVAL {{ ACTIVITY_BITS_MAX_DAYS }} DAY and {{ jexpr(p('date_ref')) }}
            ), 0)
        )::BIGINT
        )SQL")
            .trino(R"SQL(
        CAST(BITWISE_OR(
            bitwise_left_shift(CASE WHEN date_diff('day', {{ jexpr(p('date_ref')) }}, ARRAY_MIN({{ jexpr(p('activity')) }})) < -{{ ACTIVITY_BITS_MAX_DAYS }}{% if ne(p('active_before')) %} or {{ jexpr(p('active_before')) }}{% endif %} THEN 1 ELSE 0 END, {{ ACTIVITY_BITS_MAX_DAYS }}),
            BITWISE_AND(
                REDUCE(
                    FILTER({{ jexpr(p('activity')) }}, d -> d <= {{ jexpr(p('date_ref')) }}),
                    CAST(0 AS BIGINT),
                    (acc, date) -> BITWISE_OR(acc, BITWISE_LEFT_SHIFT(CAST(1 AS BIGINT), CAST(-date_diff('day', {{ jexpr(p('date_ref')) }}, date) AS INTEGER))),
                    acc -> acc
                ),
                CAST(POWER(2, {{ ACTIVITY_BITS_MAX_DAYS }}) AS BIGINT) - 1
            )
        ) AS BIGINT)
        )SQL")
            .positions({"activity", "date_ref", "active_before"}, EvaluationModeEnum::DYNAMIC_FULL)
            .inference(InferenceModeEnum::STATIC)
            .signatures("ARRAYDATE, DATE, [EMPTY | BOOLEAN] -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the activity bits for the given array of activity dates and date reference.",
                .display_order = 100,
                .signatures = {doc_signature(
                    {param("activity", "ARRAY<DATE>", "Array of dates when user was active"),
                     param("date_ref", "DATE", "Reference date to encode activity relative to"),
                     optional_param("active_before", "BOOLEAN",
                                    "Optional flag if user was active before tracking period")},
                    returns("BIGINT", "Bit-packed representation of activity over last 56 days"))},
                .notes = bullets({
                    "Encodes up to 56 days of activity in a single 64-bit integer",
                    "Each bit represents one day: 1 if active, 0 if not",
                    "Bit 0 is the reference date, bit 1 the day before, and so on",
                    "Bit 56 flags activity before the 56-day window",
                    "Dates after the reference date are ignored",
                    "Use with IS_ACTIVE, COUNT_ACTIVE and ACTIVITY_STATUS",
                    "FROM_ACTIVITY_BITS is the inverse operation",
                }),
            }));
    });
    // The DuckDB text tests each position from 0 up to a bound and keeps those whose bit is set.
    // The bound may overshoot but must not fall short: the cast rounds LOG2, and the added 1 makes
    // up for rounding down. For 11, LOG2 is about 3.46, which becomes 3 and then 4, so positions 0
    // to 4 are tested and 0, 1 and 3 match. The CASE keeps 0 away from LOG2, and LEAST stops below
    // the before-window flag, which stands for no single date.
    m.add("from_activity_bits_function", [] {
        // The Trino text reads the bits as base-2 digits. Reversing the digits puts bit 0 first,
        // and SUBSTR counts from 1, hence p + 1. For 11 the digits are '1011', reversed '1101', so
        // p = 0, 1 and 3 yield dates that many days before the reference date. The other positions
        // yield NULL, which the outer FILTER removes.
        return Fn("FROM_ACTIVITY_BITS")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql(kNotImplemented)
            .duckdb(R"SQL(
        (
            SELECT ARRAY_AGG({{ jexpr(p('date_ref')) }} - (position || ' days')::INTERVAL)::DATE[] AS activity_date
            FROM (SELECT UNNEST(GENERATE_SERIES(0, LEAST({{ ACTIVITY_BITS_MAX_DAYS }}-1, CASE WHEN {{ jexpr(p('activity_bits')) }}=0 THEN 1 ELSE 1+LOG2({{ jexpr(p('activity_bits')) }})::BIGINT END))) as position)
            WHERE ({{ jexpr(p('activity_bits')) }} & (1::BIGINT << position)) != 0
        )
        )SQL")
            .trino(R"SQL(
        FILTER(
            TRANSFORM(
                SEQUENCE(0, LEAST({{ ACTIVITY_BITS_MAX_DAYS }}-1, LENGTH(to_base({{ jexpr(p('activity_bits')) }}, 2)) - 1)),
                p -> CASE
                    WHEN SUBSTR(REVERSE(to_base({{ jexpr(p('activity_bits')) }}, 2)), p + 1, 1) = '1'
                    THEN DATE_ADD('day', -p, {{ jexpr(p('date_ref')) }})
                    ELSE NULL
                END
            ),
            d -> d IS NOT NULL
        )
        )SQL")
            .positions({"activity_bits", "date_ref"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("BIGINT, DATE -> ARRAYDATE")
            .doc(FunctionDoc::create({
                .description = "Returns the activity dates for the given activity bits and date reference.",
                .display_order = 200,
                .signatures = {doc_signature(
                    {param("activity_bits", "BIGINT", "Bit-packed activity representation"),
                     param("date_ref", "DATE", "Reference date to decode activity relative to")},
                    returns("ARRAY<DATE>", "Array of dates when user was active"))},
                .notes = bullets({
                    "Decodes the bit-packed activity back into dates",
                    "Each set bit becomes one date",
                    "Bit 0 is the reference date, bit k the date k days before it",
                    "Covers up to 56 days",
                    "The before-window flag (bit 56) yields no date",
                    "Useful for debugging or exporting activity",
                    "TO_ACTIVITY_BITS is the inverse operation",
                }),
            }));
    });
    // The key of this entry and the function it declares have different names: build_declaration
    // finds it under add_activity_bit_function, while the declaration is called
    // UPDATE_ACTIVITY_BIT. A search for one name does not turn up the other.
    m.add("add_activity_bit_function", [] {
        // Shifting left by one makes every day a day older and frees bit 0 for today. Bits 5 (days
        // 0 and 2) become 10, and with is_active true 10 | 1 = 11 (days 0, 1 and 3). The mask then
        // cuts off whatever left the day range. In the DuckDB text the flag is therefore worked
        // out separately from the old value: shifted right by one less than the window, it is
        // above 0 if either the oldest day or the flag was set. A NULL is_active takes the ELSE
        // branch and counts as inactive.
        return Fn("UPDATE_ACTIVITY_BIT")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql(kNotImplemented)
            .duckdb(R"SQL(
        ((CASE WHEN ({{ jexpr(p('activity_bits')) }} >> {{ ACTIVITY_BITS_MAX_DAYS }}-1) > 0 THEN 1::BIGINT ELSE 0::BIGINT END << {{ ACTIVITY_BITS_MAX_DAYS }}) |
        ((({{ jexpr(p('activity_bits')) }} << 1) | CASE WHEN {{ jexpr(p('is_active')) }} THEN 1::BIGINT ELSE 0::BIGINT END) &
        CAST(POWER(2, {{ ACTIVITY_BITS_MAX_DAYS }}) AS BIGINT) - 1))
        )SQL")
            .trino(R"SQL(
        BITWISE_OR(
            bitwise_left_shift(CASE WHEN BITWISE_RIGHT_SHIFT({{ jexpr(p('activity_bits')) }}, {{ ACTIVITY_BITS_MAX_DAYS }}-1) > 0 THEN 1 ELSE 0 END, {{ ACTIVITY_BITS_MAX_DAYS }}),
            bitwise_and(
                bitwise_or(BITWISE_LEFT_SHIFT({{ jexpr(p('activity_bits')) }}, 1), CASE WHEN {{ jexpr(p('is_active')) }} THEN 1 ELSE 0 END),
                CAST(POWER(2, {{ ACTIVITY_BITS_MAX_DAYS }}) AS BIGINT) - 1
            )
        )
        )SQL")
            .positions({"activity_bits", "is_active"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("BIGINT, BOOLEAN -> BIGINT")
            .doc(FunctionDoc::create({
                .description =
                    "Returns the activity bits for the given activity bits and whether the current day is active.",
                .display_order = 300,
                .signatures = {doc_signature(
                    {param("activity_bits", "BIGINT", "Current bit-packed activity representation"),
                     param("is_active", "BOOLEAN", "Whether user was active today")},
                    returns("BIGINT", "Updated activity bits with today's activity"))},
                .notes = bullets({
                    "Ages the activity bits by one day",
                    "Shifts every day bit left by one position",
                    "Sets bit 0 when the user is active today",
                    "The oldest day moves into the before-window flag (bit 56)",
                    "A set before-window flag is preserved",
                    "Keeps a sliding 56-day window up to date",
                    "No need to rebuild the bits from dates every day",
                }),
            }));
    });
    // The status follows from the three period tests. With both lengths 7, bits 1 are 'new', 129
    // 'retained', 128 'churned' and 0 'stale'; bits 1 with the before-window flag also set are
    // 'resurrected'. The outer CASE has to settle 'new' first, because the inner one reads current
    // activity without previous activity as 'resurrected'. NULL bits satisfy none of the tests and
    // fall through to 'stale'.
    m.add("activity_status_function", [] {
        // The pieces go from definition to use: the length_days_previous macro with its fallback,
        // then the dialect's period macros, of which previous_period calls it, and last the CASE
        // that calls those three. Only the middle piece differs between the dialects, so a change
        // to the decision itself is made once, in ACTIVITY_STATUS_STR2.
        return Fn("ACTIVITY_STATUS")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql(kNotImplemented)
            .duckdb(joined({ACTIVITY_STATUS_STR1, kStatusPeriodsDuckdb, ACTIVITY_STATUS_STR2}))
            .trino(joined({ACTIVITY_STATUS_STR1, kStatusPeriodsTrino, ACTIVITY_STATUS_STR2}))
            .positions({"activity_bits", "length_days_current", "length_days_previous"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("BIGINT, BIGINT, [EMPTY | BIGINT] -> VARCHAR")
            .doc(FunctionDoc::create({
                .description = "Returns the activity status between two time periods for the given activity bits",
                .display_order = 500,
                .signatures = {doc_signature(
                    {bits_param(), param("length_days_current", "BIGINT", "Length of current period in days"),
                     optional_param("length_days_previous", "BIGINT",
                                    "Optional length of previous period (defaults to current)")},
                    returns("VARCHAR", "Activity status: 'new', 'retained', 'resurrected', 'churned', or 'stale'"))},
                .notes = bullets({
                    "'new': active in the current period, not in the previous one, never before",
                    "'retained': active in both the current and the previous period",
                    "'resurrected': active in the current period, not in the previous one, but before it",
                    "'churned': active in the previous period, not in the current one",
                    "'stale': active in neither period",
                    "The previous period defaults to the length of the current one",
                    "Useful for cohort and retention analysis",
                    "Common period lengths: 1 (daily), 7 (weekly), 28 (monthly)",
                }),
            }));
    });
    // Shifting right by offset_days brings the first day of the period to bit 0, and the mask then
    // keeps length_days bits. For bits 128 (day 7) and length 7, no offset gives 128 & 127 = 0 and
    // FALSE, while offset 7 gives (128 >> 7) & 127 = 1 and TRUE. A length of 0 makes the mask 0
    // and the answer FALSE.
    m.add("is_active_function", [] {
        // COUNT_IS_ACTIVE_STR comes first because it defines the offset_days macro the expression
        // calls. The mask is worked out as a BIGINT, and 2 to the power 63 no longer fits one, so
        // length_days can be at most 62. NULL bits give NULL, not FALSE.
        return Fn("IS_ACTIVE")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql(kNotImplemented)
            .duckdb(joined({COUNT_IS_ACTIVE_STR,
                            "\n        (({{ jexpr(p('activity_bits')) }} >> {{ offset_days() }}) & CAST(POWER(2, {{ "
                            "jexpr(p('length_days')) }}) AS BIGINT) - 1) > 0\n        "}))
            .trino(joined({COUNT_IS_ACTIVE_STR,
                           "\n        BITWISE_AND(BITWISE_RIGHT_SHIFT({{ jexpr(p('activity_bits')) }}, {{ "
                           "offset_days() }}), CAST(POWER(2, {{ jexpr(p('length_days')) }}) AS BIGINT) - 1) > 0\n  "
                           "      "}))
            .positions({"activity_bits", "length_days", "offset_days"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("BIGINT, BIGINT, [EMPTY | BIGINT] -> BOOLEAN")
            .doc(FunctionDoc::create({
                .description = "Returns whether the given activity bits is active for the given time period",
                .display_order = 400,
                .signatures = {doc_signature(
                    {bits_param(), param("length_days", "BIGINT", "Length of time period to count"),
                     optional_param("offset_days", "BIGINT", "Optional offset from reference date (default 0)")},
                    returns("BOOLEAN", "TRUE if the user was active on any day of the period"))},
                .notes = bullets({
                    "TRUE when any day of the period is active",
                    "The period covers length_days days starting offset_days days before the reference date",
                    "offset_days 0 is the most recent period",
                    "offset_days 7 is the week starting 7 days ago",
                    "Works on the bits directly, without date conversion",
                    "A period reaching bit 56 counts the before-window flag",
                    "Use COUNT_ACTIVE to count the active days instead",
                }),
            }));
    });
    // Uses the same shift and mask as IS_ACTIVE but counts the bits that remain, so the two must
    // agree on which days a period covers: the count is above 0 exactly when IS_ACTIVE is TRUE.
    // For bits 83 (days 0, 1, 4 and 6), length 7 gives 4, length 4 gives 83 & 15 = 3 and so 2, and
    // length 3 with offset 4 gives (83 >> 4) & 7 = 5 and so 2.
    m.add("count_active_function", [] {
        // Trino's BIT_COUNT takes the width of the number as a second argument, 64 for a BIGINT;
        // DuckDB's takes the value alone.
        return Fn("COUNT_ACTIVE")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql(kNotImplemented)
            .duckdb(joined({COUNT_IS_ACTIVE_STR,
                            "\n        BIT_COUNT(({{ jexpr(p('activity_bits')) }} >> {{ offset_days() }}) & "
                            "CAST(POWER(2, {{ jexpr(p('length_days')) }}) AS BIGINT) - 1)\n        "}))
            .trino(joined({COUNT_IS_ACTIVE_STR,
                           "\n        BIT_COUNT(BITWISE_AND(BITWISE_RIGHT_SHIFT({{ jexpr(p('activity_bits')) }}, {{ "
                           "offset_days() }}), CAST(POWER(2, {{ jexpr(p('length_days')) }}) AS BIGINT) - 1), 64)\n  "
                           "      "}))
            .positions({"activity_bits", "length_days", "offset_days"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("BIGINT, BIGINT, [EMPTY | BIGINT] -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the number of active days for the given activity bits and time period",
                .display_order = 600,
                .signatures = {doc_signature(
                    {bits_param(), param("length_days", "BIGINT", "Length of time period to count"),
                     optional_param("offset_days", "BIGINT", "Optional offset from reference date (default 0)")},
                    returns("BIGINT", "Number of active days in the specified period"))},
                .notes = bullets({
                    "Counts the active days of the period",
                    "The period covers length_days days starting offset_days days before the reference date",
                    "offset_days 0 is the most recent period",
                    "Returns an integer from 0 to length_days",
                    "A bit count on the activity bits, without date conversion",
                    "A period reaching bit 56 counts the before-window flag as one day",
                    "Finer than IS_ACTIVE, which only tells whether any day is active",
                }),
            }));
    });
    // In two's complement, x & -x leaves only the lowest set bit, which is the most recent active
    // day. Bits 12 (days 2 and 3) give 12 & -12 = 4, and log2(4) = 2 days. The operand is always a
    // power of two, so the logarithm is a whole number and the cast only changes its type.
    m.add("recency_function", [] {
        // The CASE has to catch 0 before the logarithm, which has no value there. When the
        // before-window flag is the only bit set, the result is that flag's position.
        return Fn("RECENCY")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql(kNotImplemented)
            .duckdb("\n        CASE WHEN {{ jexpr(p('activity_bits')) }}=0 THEN NULL ELSE log2({{ "
                    "jexpr(p('activity_bits')) }} & -({{ jexpr(p('activity_bits')) }}))::BIGINT END\n        ")
            .trino("\n        CASE WHEN {{ jexpr(p('activity_bits')) }}=0 THEN NULL ELSE CAST(log2(BITWISE_AND({{ "
                   "jexpr(p('activity_bits')) }}, -({{ jexpr(p('activity_bits')) }}))) AS BIGINT) END\n        ")
            .positions({"activity_bits"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("BIGINT -> BIGINT")
            .doc(FunctionDoc::create({
                .description = "Returns the number of days since the last active day for the given activity bits",
                .display_order = 700,
                .signatures = {doc_signature(
                    {bits_param()},
                    returns("BIGINT",
                            "Number of days since last activity (0 = today, 1 = yesterday, etc.), NULL if never "
                            "active"))},
                .notes = bullets({
                    "Days since the most recent active day",
                    "0 when the user is active on the reference date",
                    "1 when the user was last active the day before",
                    "NULL when the activity bits are 0",
                    "The position of the lowest set bit",
                    "Isolates the lowest set bit with x & -x and takes its base-2 logarithm",
                    "No iteration over the bits",
                }),
            }));
    });
    // The DataFusion text is unrolled by the template: the loop writes one term for each bit from
    // 62 down to 0, joined by ||, so the highest bit comes first as in ordinary binary notation.
    // It stops at 62 because bit 63 is the sign of a BIGINT. Bits 5 produce 60 zeros followed by
    // 101, and ltrim leaves '101'.
    m.add("binary_representation_function", [] {
        // Zero needs its own branch in the DataFusion text: its digits are all zeros, so ltrim
        // would leave an empty text where to_base gives '0'.
        return Fn("BINARY_REPRESENTATION")
            .category(FunctionCategoryEnum::BUSINESS__GROWTH_ACCOUNTING)
            .sql("\n        to_base({{ jexpr(p('activity_bits')) }}, 2)\n        ")
            // DataFusion has no to_base: the digits are written one bit at a
            // time, leading zeros trimmed.
            .datafusion(R"SQL(
        CASE WHEN {{ jexpr(p('activity_bits')) }} = 0 THEN '0' ELSE ltrim({% for bit in range(62, -1, -1) %}CAST(({{ jexpr(p('activity_bits')) }} >> {{ bit }}) & 1 AS VARCHAR){{ ' || ' if not loop.last }}{% endfor %}, '0') END
        )SQL")
            .positions({"activity_bits"})
            .inference(InferenceModeEnum::STATIC)
            .signatures("BIGINT -> VARCHAR")
            .doc(FunctionDoc::create({
                .description = "Returns the binary representation as a string of the given activity bits",
                .display_order = 250,
                .signatures = {doc_signature({bits_param()},
                                             returns("VARCHAR", "Binary string representation of activity bits"))},
                .notes = bullets({
                    "Writes the activity bits in base 2",
                    "One character per day: '1' active, '0' inactive",
                    "The rightmost character is bit 0, the reference date",
                    "No leading zeros are added",
                    "Example: '1010011' for activity on days 0, 1, 4 and 6",
                    "Useful for debugging and visual inspection",
                    "Not meant for performance-critical queries",
                }),
            }));
    });
}

}  // namespace velmora::catalogue
