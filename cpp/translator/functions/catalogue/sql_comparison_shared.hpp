// What the files of the sql.comparison module share. The module's declare
// function (sql_comparison.cpp) calls the families of the other files in
// source order.
#pragma once

#include <string>

#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue::comparison {

using C = FunctionCategoryEnum;
using D = DataTypeEnum;
using E = EvaluationModeEnum;
using I = InferenceModeEnum;

inline const std::string kOperatorsLink = "[Operators](/docs/olvex/syntax_reference/all_operators)";

inline Value out(std::string value, DataTypeEnum type) {
    return Value::tuple({Value(std::move(value)), enum_value(type)});
}

// DISPLAYS_AS and its negation, GREATEST and LEAST.
void declare_distinctness_and_extremes(CatalogueModule& m);
// LIKE, IN_LIST and their negations.
void declare_patterns_and_membership(CatalogueModule& m);

}  // namespace velmora::catalogue::comparison
