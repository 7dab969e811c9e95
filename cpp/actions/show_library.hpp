// The listings of the function library: SHOW FUNCTIONS (one row per public
// function and documented operator), SHOW FUNCTION SIGNATURES (one row per
// documented call form, or per declared type signature of a function
// without documented ones) and SHOW FUNCTION TESTS (one row per documented
// example). Each has a row builder, over the function registry in force for
// the request and the built-in operators, and a query builder, whose
// listing query runs over those rows as the table "data_table".
//
// The rows of the built-in catalogue are kept for 300 seconds, process-wide,
// for as long as the registry holds the same entries: a registration shows at
// the next listing. A request whose registry holds functions of its own
// (user-defined functions) gets rows built for it alone and never shares
// them. Calls that find no kept list at the same time all receive the first
// whole list kept; the kept lists are never changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "actions/show_listing.hpp"
#include "datamodel/function_docs.hpp"
#include "datamodel/functions/function_config.hpp"
#include "shared/value.hpp"

namespace velmora {

// Rows (lists of dicts, column name -> value, in column order), ordered and
// renumbered; the kept list itself within its time.
Value generate_dict_for_show_functions();
Value generate_dict_for_show_function_signatures();
Value generate_dict_for_show_function_tests();

ListingQuery generate_sql_for_show_functions(const Value& action);
ListingQuery generate_sql_for_show_function_signatures(const Value& action);
ListingQuery generate_sql_for_show_function_tests(const Value& action);

// Sorts the rows (a list) in place, stably, by DISPLAY_ORDER (a missing one
// counts as [0, 0]) and NAME, then numbers the rows of each category
// position from 1: each DISPLAY_ORDER becomes [position, number]. Returns
// the same list.
Value sequentialize_display_order(const Value& rows);
// [Category] or [Category, Subcategory], each word title-cased.
Value format_category(FunctionCategoryEnum category);
// The operator form of a template: its "{{ x }}" markers written as x,
// trimmed; none when nothing is left.
std::optional<std::string> clean_operator(const std::optional<std::string>& operator_template);
// The Example records among an entry's own examples and those of its
// documented signatures (`doc`: a FunctionDoc, an OperatorDoc or none).
int64_t count_examples(const ValueList& examples, const Value& doc);

// "F(x: DOUBLE, n: BIGINT = 0) -> DOUBLE".
std::string render_signature_string(const std::string& name, const DocSignature& signature);
// The signature rows of one documented entry; signatures with neither
// parameters nor a documented result give none.
Value build_signature_rows(const std::string& display_name, FunctionCategoryEnum default_category,
                           const Value& doc_signatures, const std::optional<std::string>& default_description,
                           int64_t default_display_order, const std::optional<std::string>& default_notes,
                           const std::optional<std::string>& operator_template);
// The signature rows of a function's declared type signatures.
Value fallback_signatures_from_config(const std::string& function_name, const FunctionConfig& config);

}  // namespace velmora
