// The SQL writer's entry: a rewritten, typed feature container and the
// clauses of its SELECT become one query text, a WITH clause of one CTE per
// layer of the layering and a final SELECT, framed by the START_OF_QUERY and
// END_OF_QUERY reference comments (or, for QUERYPLAN, a display of the plan).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "translator/layering.hpp"
#include "translator/query/query_plan.hpp"

namespace velmora {

struct CreateQueryArgs {
    std::shared_ptr<QueryAttributes> query_attributes;  // required
    LocalFeaturesPtr local_features_specific;           // required
    std::vector<std::string> features_non_affected;
    LanguageEnum language = LanguageEnum::OLVEX;
    std::optional<std::vector<std::string>> options;
    bool debug_mode = false;
    Value reference;  // a text or None
    // Set by a caller that lays out the whole returned text itself: the body
    // is then not laid out first, since laying out the framed body gives the
    // same text whether or not the body was laid out before. A TRANSFORM_C
    // query's body is laid out all the same: its wrapper reads the laid-out
    // lines.
    bool caller_lays_out = false;
};

// A query is written in three steps, each taking what the one before gave:
// the graph is checked (the select's unreturnable features warned about, the
// container refused where it is not valid, the dialect's templates looked
// up), then laid out in layers, and the query is written from that layering.
void check_graph_for_query(const CreateQueryArgs& args);
// Gives the container's layering in place of its own prepare_query(): a
// caller that already holds the layering of an unchanged container answers
// from it, and then sets `left_alone` (nothing of the container was loaded,
// typed or changed).
using QueryLayering = std::function<Value(bool& left_alone)>;
// Records the container's nodes, refreshes it and lays it out (through
// `layering`, or its own prepare_query() when that is empty).
ComputeFeaturesPerLayerOutputPtr layering_for_query(LocalFeatures& local_features, const QueryLayering& layering);
// `args` as check_graph_for_query() passed them.
std::string create_query(const CreateQueryArgs& args, const ComputeFeaturesPerLayerOutput& layering);
// The three steps in turn, the container laying itself out.
std::string create_query(const CreateQueryArgs& args);

// layer -> the WHERE expression of that layer: the empty expression but for
// the layer that first computes the WHERE feature, which holds it in a
// one-element boolean array.
Value get_where_by_layer(const Value& layer_for_feature_min, const Value& where, const LocalFeatures& local_features);

// name -> the feature's definition in the query language, laid out 200 wide;
// a feature that cannot be written gets "ERROR_COMPUTING_FORMULA : " + the error.
Value create_formula(const std::vector<std::string>& feature_names, const LocalFeaturesPtr& local_features_specific);

// The container's own validity tests that the writer asks before writing.
bool is_valid(const LocalFeatures& local_features);
bool is_valid_for_transform(const LocalFeatures& local_features);
bool is_valid_for_query_writing(const LocalFeatures& local_features);
bool is_valid_for_query_evaluation(const LocalFeatures& local_features);

// Installs the container's refresh (intermediary and isolated features).
void install_query_plan_steps();

}  // namespace velmora
