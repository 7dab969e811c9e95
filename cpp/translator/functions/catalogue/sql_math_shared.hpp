// What the files of the sql.math module share: the module's declare
// function (sql_math.cpp) calls the families of the other files in source
// order.
#pragma once

#include "translator/format/precedence.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue::math {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;
using T = DataTypeEnum;
using format::Prec;

// Notes written as a block that begins and ends with a line break.
inline std::string block(std::initializer_list<std::string_view> lines) { return "\n" + bullets(lines) + "\n"; }

// Expected values of the examples: (text, type) or, for a floating-point
// value, (text, type, 5).
inline Value typed(Value value, T type) { return Value::tuple({std::move(value), enum_value(type)}); }
inline Value dbl(std::string text) { return Value::tuple({Value(std::move(text)), enum_value(T::DOUBLE), Value(5)}); }
inline Value big(std::string text) { return typed(Value(std::move(text)), T::BIGINT); }

inline const std::vector<std::string> operators_link{"[Operators](/docs/olvex/syntax_reference/all_operators)"};

// A one-argument function of every numeric type to DOUBLE, written as the
// SQL function of the same name.
inline Fn unary_double(std::string name, C category) {
    std::string text = name + "({{ jexpr(p('expr')) }})";
    return std::move(Fn(std::move(name)).category(category).positions({"expr"}).inference(I::STATIC)
                         .signatures("{numeric} -> DOUBLE")
                         .sql(std::move(text)));
}

// A formatter factory takes a precedence level as its integer.
inline Value level(Prec prec) { return Value(static_cast<int>(prec)); }

// One documented example (the catalogue's form, not the record factory
// that argument-dependent lookup would also find).
inline Value ex(std::string call, std::string olx, Value out, std::string note) {
    return catalogue::example(std::move(call), std::move(olx), std::move(out), std::move(note));
}

// The families, in the module's source order.
void declare_arithmetic(CatalogueModule& m);
void declare_elementary(CatalogueModule& m);
void declare_trigonometry(CatalogueModule& m);

}  // namespace velmora::catalogue::math
