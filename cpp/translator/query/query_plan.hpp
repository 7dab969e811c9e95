// The plan of a query: one stage per layer of the layering, each saying which
// names the layer computes first and which it carries, and which kind of CTE
// writes it; and the features that the layering must give a column of their
// own (intermediary) or a layer of their own (isolated).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <unordered_set>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/functions/function_template.hpp"

namespace velmora {

class QueryPlanStage : public Object {
public:
    int64_t layer = 0;
    std::vector<std::string> layer_functions;
    CteTypeEnum cte_type = CteTypeEnum::STANDARD;
    std::vector<std::string> fields_or_features_to_compute;
    std::vector<std::string> fields_or_features_to_report;

    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "QueryPlanStage"; }
    // The record's fields as name=value pairs, as the host's records print.
    std::string str() const override;
    std::string repr() const override { return "QueryPlanStage(" + str() + ")"; }
};
using QueryPlanStagePtr = std::shared_ptr<QueryPlanStage>;

// The stage of `layer`: `identifiers` split by their first layer, the kind of
// CTE decided from the functions the layer computes and the options (only
// "transform_a" counts).
QueryPlanStagePtr compute_query_plan_stage(int64_t layer, const std::vector<std::string>& identifiers,
                                           const std::vector<std::string>& options,
                                           const Dict& layer_for_feature_min, const LocalFeatures& local_features);

// The names the container holds, first occurrence kept, in order.
std::vector<std::string> sanitize_nodes(const std::vector<std::string>& feature_names,
                                        const LocalFeatures& local_features);

// The intermediary nodes and the isolated features of the container (every
// isolated feature is also intermediary); "transform_a" among the options
// makes every feature intermediary. The features named in `left_out` are
// walked past as if the container did not hold them.
std::pair<std::vector<std::string>, std::vector<std::string>> compute_intermediary_and_isolated_features(
    const LocalFeatures& local_features, const std::vector<std::string>& options,
    const std::unordered_set<std::string>* left_out = nullptr);

// The function-template getter of a dialect: the template of a library
// function in that dialect, or null. Plan displays read the Trino templates.
using FunctionTemplateGetter = std::function<FunctionTemplatePtr(const std::string& function)>;
// Null for a dialect the query writer does not implement (SQL, SNOWFLAKE,
// DATAFUSION_ARROW).
std::optional<FunctionTemplateGetter> matching_function_template(LanguageEnum language);

// The text form of a CTE kind, "CteTypeEnum." + its name.
std::string cte_type_text(CteTypeEnum kind);

// A list of texts as a value.
Value names_value(const std::vector<std::string>& names);
// The texts of a list value; TypeError naming `what` for anything else.
std::vector<std::string> names_of(const Value& list, std::string_view what);

}  // namespace velmora
