// The formatting functions of the function catalogue: one per family of
// surface forms. A family with a configuration (the operator's symbol, its
// precedence, a display name) is made by a factory, which binds the
// configuration into a FormattingFunction; the other families are plain
// FormattingFunctions, found by name through formatting_function_named.
//
// Every function reads its call's parameters through `p`, tests optional
// ones with `ne` and renders operands through `recurse`; the renderer
// catches none of their errors.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datamodel/types.hpp"
#include "shared/credentials.hpp"
#include "translator/format/formatting_function.hpp"

namespace velmora::format {

// --- types and plain values written back as the user wrote them

// The type a TYPE literal holds.
Doc render_bare_type(const Value& expr);
// A type in Olvex syntax, keeping the keyword and brackets the user wrote.
Doc build_type_doc(const TypePtr& type);
// A literal's value as text, unquoted.
Doc render_bare_value(const Value& expr);
// A field name as the query language reads it back: bare when it is a plain
// identifier, else in double quotes ("user.id", "a/b").
Doc render_field_name(const Value& expr);
// The hard line and "FROM KIND(content)" that names a source's rows.
Doc render_source_footer(const Value& source_type, const Value& source_content, const FormatCall& call);

// --- factories (the configuration is checked by the host bindings)

FormattingFunctionPtr binary_op(const std::string& symbol, bool has_digits = false, Prec prec = Prec::ATOM);
FormattingFunctionPtr binary_op_named(const std::string& symbol, const std::string& left, const std::string& right,
                                      Prec prec = Prec::ATOM);
FormattingFunctionPtr binary_keyword(const std::string& keyword, const std::string& left = "expr1",
                                     const std::string& right = "expr2", Prec prec = Prec::ATOM);
FormattingFunctionPtr unary_prefix(const std::string& keyword, const std::string& param = "expr1",
                                   Prec prec = Prec::ATOM);
FormattingFunctionPtr postfix_keyword(const std::string& keyword, const std::string& param = "expr",
                                      Prec prec = Prec::ATOM);
FormattingFunctionPtr postfix_keyword_typed(const std::string& keyword, Prec prec = Prec::ATOM);
FormattingFunctionPtr between_like(const std::string& keyword = "BETWEEN", Prec prec = Prec::PREDICATE);
FormattingFunctionPtr like_keyword(const std::string& keyword, Prec prec = Prec::PREDICATE);
FormattingFunctionPtr in_list_like(const std::string& keyword = "IN", Prec prec = Prec::PREDICATE);
FormattingFunctionPtr cast_like(const std::string& name);
FormattingFunctionPtr format_variadic_op(const std::string& display_name, const std::string& param_name);
FormattingFunctionPtr format_index_function(const std::string& name);
FormattingFunctionPtr format_source_with_properties(const std::string& name, const std::string& dsn_param,
                                                    const std::vector<std::string>& property_params);
FormattingFunctionPtr format_aggregation(const std::string& display_name, const std::vector<std::string>& expr_params,
                                         const std::vector<std::string>& optional_params = {});
FormattingFunctionPtr format_window_function(const std::string& display_name);

// --- shared pieces

// The ORDER BY items of a call ("order_by" with "order_by_asc_desc" and
// "order_by_nulls" paired by position); none when "order_by" is empty.
std::vector<Doc> build_order_by_items(const FormatCall& call);
// An extracted field, with " AS " and its name when one is given.
Doc render_extract_item(const Value& field, const std::optional<Value>& as_name);

// --- credentials (shared with the actions and the log)

using velmora::is_credential_property;
using velmora::mask_credentials_in_text;

}  // namespace velmora::format
