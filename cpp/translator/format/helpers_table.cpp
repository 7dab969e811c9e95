// The plain formatting functions, made once, in the order the host module
// lists them.
#include "translator/format/helpers.hpp"

namespace velmora::format {

// One list drives both the declarations and the table below, so the two cannot drift apart. A name
// added here needs a matching make_ function defined in this namespace, or the program does not
// link. The order of the entries is the order of the returned vector, so moving one changes its
// index.
#define VELMORA_PLAIN_FORMATTERS(X)                                                                               \
    X(format_case_when) X(format_case_when_value) X(format_parenthesized) X(format_backtick_constructor)          \
    X(format_extract) X(format_external_sql) X(format_input) X(format_eval_const) X(format_related)               \
    X(format_variant) X(format_macro) X(format_extend) X(format_carry) X(format_row_constructor)                  \
    X(format_array_constructor) X(format_element_at_pos) X(format_elements_at_pos) X(format_slice_end)            \
    X(format_concat_fn) X(format_concat_ws_fn) X(format_array_concat_fn) X(format_zip_fn)                         \
    X(format_array_merge_join_fn) X(format_bind_values) X(format_bind_value) X(format_transform)                  \
    X(format_potential_macro) X(format_external_columns) X(format_external_sql_query)                             \
    X(format_external_sql_extract) X(format_external_view) X(format_external_view_query)                          \
    X(format_external_view_extract) X(format_bind_columns) X(format_bind_sql) X(format_bind_sql_or)               \
    X(format_null) X(format_empty) X(format_udf) X(format_prepared_statement) X(format_position)                  \
    X(format_at_literal) X(format_const_definition) X(format_bind_keyset) X(format_aggregation_array_agg)         \
    X(format_external_redis) X(format_external_http)

// Pastes make_ before each name: X(format_null) becomes a declaration of make_format_null().
#define VELMORA_DECLARE_MAKER(name) FormattingFunctionPtr make_##name();
VELMORA_PLAIN_FORMATTERS(VELMORA_DECLARE_MAKER)
#undef VELMORA_DECLARE_MAKER

const std::vector<FormattingFunctionPtr>& plain_formatting_functions() {
    // Leaked on purpose: catalogue entries hold these for the life of the
    // process, also while it shuts down.
    static const auto* table = new std::vector<FormattingFunctionPtr>{
#define VELMORA_MAKE(name) make_##name(),
        VELMORA_PLAIN_FORMATTERS(VELMORA_MAKE)
#undef VELMORA_MAKE
    };
    // The makers run once, on the first call, because the table is a function-local static. Later
    // calls return the same vector and therefore the same function objects, so entries can be
    // compared by pointer.
    return *table;
}

}  // namespace velmora::format
