// The slice that cuts an aggregated array down to an OFFSET and a LIMIT: skip
// `slice_offset` elements, then keep at most `slice_limit` (every remaining
// one when it is none). The dialects read the bounds differently:
//
// - DuckDB and DataFusion: ARRAY_SLICE(a, begin, end), begin 1-based, end
//   inclusive, -1 the last element;
// - Trino: SLICE(a, start, length), start 1-based;
// - BigQuery: ARRAY_SLICE(a, start, end), both 0-based and inclusive, a
//   negative offset counted from the end.
//
// An empty slice is written (1, 0) everywhere: a positive start past a
// non-negative end. BigQuery's end for LIMIT 0 at offset 0 would be -1, the
// last element, which is why LIMIT 0 cannot use the general form there.
// DataFusion refuses an index beyond the 32 bits of its list offsets; no list
// holds that many elements, so a larger end is "to the last" and a larger
// begin leaves nothing. Trino's arrays are as bounded, hence the length
// 2147483647 for "every remaining element".
//
// The texts are Jinja: a template renders them with `language`,
// `LanguageEnum`, the integer `slice_offset` (0 without an offset) and
// `slice_limit` (an integer, or none without a limit) in scope; the array's
// SQL goes between the opening and the closing text.
#pragma once

namespace velmora {

inline constexpr const char* kArraySliceOpen =
    "{% if language == LanguageEnum.TRINO %}SLICE({% else %}ARRAY_SLICE({% endif %}";

inline constexpr const char* kArraySliceClose =
    "{% if slice_limit is not none and slice_limit == 0 %}, 1, 0)"
    "{% elif language == LanguageEnum.TRINO %}, {{ slice_offset + 1 }}, "
    "{{ 2147483647 if slice_limit is none else slice_limit }})"
    "{% elif language == LanguageEnum.BIGQUERY %}, {{ slice_offset }}, "
    "{{ -1 if slice_limit is none else slice_offset + slice_limit - 1 }})"
    "{% elif language == LanguageEnum.DATAFUSION and slice_offset >= 2147483647 %}, 1, 0)"
    "{% else %}, {{ slice_offset + 1 }}, "
    "{{ -1 if slice_limit is none or (language == LanguageEnum.DATAFUSION and "
    "slice_offset + slice_limit > 2147483647) else slice_offset + slice_limit }})"
    "{% endif %}";

}  // namespace velmora
