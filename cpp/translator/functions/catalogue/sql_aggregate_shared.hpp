// What the files of the sql.aggregate module share: the text pieces of the
// templates, the shape of an aggregate pair and the builders of its two
// entries. The module's declare function (sql_aggregate.cpp) calls the
// statistical family (sql_aggregate_statistics.cpp) at its place.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "translator/functions/catalogue/aggregate_templates.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue::aggregate {

using C = FunctionCategoryEnum;
using D = DataTypeEnum;
using E = EvaluationModeEnum;

inline std::string jexpr_of(std::string_view param) { return "{{ jexpr(p('" + std::string(param) + "')) }}"; }

// DataFusion has neither a FILTER clause nor IF: a CASE without ELSE gives
// NULL on the rows that fail the condition.
inline std::string filtered(std::string_view param) {
    return "CASE WHEN {{ jexpr(p('where')) }} THEN " + jexpr_of(param) + " END";
}

// The argument as an engine without a FILTER clause reads it: filtered
// under a condition, as it is without one.
inline std::string kept_by_filter(std::string_view param) {
    return "{% if ne(p('where')) %}" + filtered(param) + "{% else %}" + jexpr_of(param) + "{% endif %}";
}

// The condition, and the call's own FILTER condition when it has one.
inline std::string and_where(const std::string& condition) {
    return condition + "{% if ne(p('where')) %} AND {{ jexpr(p('where')) }}{% endif %}";
}

// The rows whose key is there and that the call's FILTER, if any, keeps.
inline std::string filter_of_keyed_rows(const std::string& key) {
    return " FILTER (WHERE " + and_where(key + " IS NOT NULL") + ")";
}

inline std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

inline constexpr const char* kCast = " AS {{ gt(identifier) }})";

// The shape every aggregate pair shares; a member fills in its own values.
struct Member {
    std::string x;
    C category;
    int64_t display_order;
    std::string description;
    std::vector<DocSignaturePtr> signatures;
    std::vector<std::string> notes;
    ValueList examples;
};

// A documented call form ending in the filter and the grouping.
DocSignaturePtr grouped(std::vector<DocParamPtr> own, DocReturnPtr result,
                        std::vector<DocGenericTypePtr> generics = {});
std::string notes_of(const std::vector<std::string>& lines);
// AGG_X_OP, the documented operator entry of a member.
Declaration operator_entry(const Member& m);
Value texts(std::initializer_list<std::string> items);
// AGG_X with the generated templates; `expr_params` are printed always,
// `optional` only when given.
// `own` replaces the generated text of a dialect.
Fn function_entry(const std::string& x, C category, std::initializer_list<std::string> expr_params,
                  std::initializer_list<std::string> optional = {},
                  std::vector<std::pair<LanguageEnum, std::string>> own = {});
// Dynamic inference and the documentation that keeps AGG_X out of the pages.
Fn& finish(Fn& fn);
// expr, group_by, where: the positions of the one-argument members.
Declaration single(const std::string& x, C category, std::vector<std::pair<LanguageEnum, std::string>> own = {});

// The dispersions, correlations, regressions and the percentile.
void declare_statistics(CatalogueModule& m);

}  // namespace velmora::catalogue::aggregate
