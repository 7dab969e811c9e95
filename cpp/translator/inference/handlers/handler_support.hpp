// What the handler families share: name tests, text joins and the printed
// forms their messages embed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/inference/handlers/handlers.hpp"

namespace velmora::inference {

inline bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (n == name) return true;
    return false;
}

inline std::string join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// Refuses a call that leaves out one of `required` (the operands its SQL
// cannot do without) as an argument-count error. The call extraction fills
// a missing trailing argument with an empty expression and only the static
// signatures would notice it; a handler that answers whatever the operand
// types would otherwise let the call through to SQL with a hole in it.
inline void require_arguments(const InferenceContext& ctx, std::initializer_list<std::string_view> required) {
    int64_t given = 0;
    int64_t position = 0;
    bool missing = false;
    for (std::string_view name : required) {
        ++position;
        if (ctx.is_empty_arg(*ctx.param(name)))
            missing = true;
        else
            given = position;
    }
    if (!missing) return;
    const UserException refused =
        invalid_argument_count(ctx.function, static_cast<int64_t>(required.size()), given);
    ctx.raise_user_exception(refused.code(), refused.message());
}

// ['a', 'b']: the names as the host prints a list of texts.
inline std::string names_repr(const std::vector<std::string>& names) {
    Value list = Value::list();
    for (const auto& n : names) list.items().emplace_back(n);
    return py_repr(list);
}

// The fields of a row, or of the element row of an array of rows.
inline const RowFields& row_fields_of(const Type& type) {
    return type.is_array() ? type.get_array_inner_type()->get_row_inner_type() : type.get_row_inner_type();
}

// The value a feature literal or name entry gives as a field name: a text,
// or none.
inline Value name_value(const Expr& expr) { return expr.is_empty() ? Value() : expr.get_value(); }

// create_field_name of a field name the call gives, its refusal located on
// the call's `param` argument.
inline std::string given_field_name(const InferenceContext& ctx, const Value& name, int64_t position,
                                    const Value& source, std::string_view param) {
    try {
        return create_field_name(name, position, source);
    } catch (const UserException& refused) {
        ctx.raise_user_exception(refused.code(), refused.message(), param);
    }
}

}  // namespace velmora::inference
