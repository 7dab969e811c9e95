// The layering of the features a query delivers: which features get a
// column of their own in which layer of the generated query (one CTE per
// layer), and which a layer only passes on. The query assembly writes the
// SQL from the record returned here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora {

class ComputeFeaturesPerLayerOutput : public Object {
public:
    // The fields in declaration order.
    static const std::vector<std::string>& field_names();

    // Every node: the explicit nodes, then the rest of the upstream closure.
    Value feature_names = Value::list();
    // The features with a column of their own.
    Value explicit_nodes = Value::list();
    // explicit name -> the explicit names it reaches through explicit names.
    Value dependencies_recursive_explicit_nodes = Value::dict();
    // explicit name -> the explicit names it reads once the others are seen through.
    Value dependencies_direct_explicit_nodes = Value::dict();
    // every reached name -> its direct dependencies, breadth first from the explicit nodes.
    Value dependencies_direct_all_nodes = Value::dict();
    // explicit name -> its earliest layer.
    Value layer_for_feature_min = Value::dict();
    // layer -> the names whose earliest (latest, with finals raised) layer it is, sorted.
    Value features_per_layer_min = Value::dict();
    Value features_per_layer_max = Value::dict();
    // layer -> its computed names, then its reported names.
    Value features_per_layer_with_report = Value::dict();
    // The audit stored as "ast_layering_audit" (no field: kept so that a
    // caller answering again from this record can store it again).
    Value audit;

    // Keyword construction: all nine fields, lists and dicts as declared; a
    // missing, unknown or mistyped field is a TypeError.
    static std::shared_ptr<ComputeFeaturesPerLayerOutput> from_fields(const Dict& fields);
    // The fields as a map, in declaration order.
    Value model_dump() const;

    static constexpr std::string_view arg_label = "a ComputeFeaturesPerLayerOutput";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "ComputeFeaturesPerLayerOutput"; }
    std::string repr() const override;
};
using ComputeFeaturesPerLayerOutputPtr = std::shared_ptr<ComputeFeaturesPerLayerOutput>;

// Lays out the features of `final_nodes` with their upstream closure:
// loads and types every feature met, chooses the explicit nodes (the final
// nodes, the sources, the intermediary and isolated features, and the
// bindings of explicit nodes), reduces the dependency graph to them, places
// them in layers (isolated ones alone in theirs), plans each layer, checks
// the plan (the ApplicationException "LAYERING_ERROR") and stores its audit
// as the output "ast_layering_audit". No final node is the
// ApplicationException "NO-FEATURES-TO-DISPLAY"; a cycle among the explicit
// nodes the UserException "CYCLE-DETECTED".
ComputeFeaturesPerLayerOutputPtr compute_features_per_layer(const std::vector<std::string>& final_nodes,
                                                            LocalFeatures& local_features,
                                                            const std::vector<std::string>& intermediary_nodes,
                                                            const std::vector<std::string>& isolated_features,
                                                            Dict* additional_dependencies,
                                                            std::optional<bool> follow_feature_literals);

// name -> layer, as layer -> the names at that layer: layers ascending,
// names sorted.
Value node_positions_to_layers(const Value& node_positions);
// layer -> {"computed", "reported"}, as layer -> computed names then
// reported names, in the plan's order.
Value plan_to_layers_with_report(const Value& plan);

}  // namespace velmora
