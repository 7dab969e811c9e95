// What the files of the sql.dateandtime module share. The module's declare
// function (sql_dateandtime.cpp) calls the families of the other files in
// source order.
#pragma once

#include <string>

#include "translator/functions/catalogue/modules.hpp"
#include "translator/functions/date_units.hpp"

namespace velmora::catalogue::dateandtime {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;
using L = LanguageEnum;
using T = DataTypeEnum;

// An example's result: (value, type).
inline Value result(Value value, T type) { return Value::tuple({std::move(value), enum_value(type)}); }

// One documented example (the catalogue's form, not the record factory
// that argument-dependent lookup would also find).
inline Value ex(std::string call, std::string olx, Value out, std::string note) {
    return catalogue::example(std::move(call), std::move(olx), std::move(out), std::move(note));
}

// The SQL of an argument.
inline std::string arg(std::string_view position) { return "{{ jexpr(p('" + std::string(position) + "')) }}"; }

// A template that first sets `unit` to what `language` writes for the call's
// unit argument, then writes `text`.
inline std::string with_unit(std::string_view function, L language, const std::string& text) {
    return date_unit_setter(function, language) + text;
}

// DATE_TRUNC, DATE_ADD, DATE_DIFF and PARSE_DURATION.
void declare_arithmetic(CatalogueModule& m);
// DATE_FORMAT, DATE_PARSE and EXTRACT_FROM_DATE.
void declare_formatting(CatalogueModule& m);

}  // namespace velmora::catalogue::dateandtime
