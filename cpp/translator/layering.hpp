// The layering of the features a query delivers: which features get a
// column of their own in which layer of the generated query (one CTE per
// layer), and which a layer only passes on. The query assembly writes the
// SQL from the record returned here, which holds the layering on the ids of
// its own table of names; the host reads its fields as lists and dicts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "translator/dag/graph.hpp"

namespace velmora {

class ComputeFeaturesPerLayerOutput : public Object {
public:
    // The fields in declaration order.
    static const std::vector<std::string>& field_names();
    enum class Field : uint8_t {
        FEATURE_NAMES,
        EXPLICIT_NODES,
        DEPENDENCIES_RECURSIVE_EXPLICIT_NODES,
        DEPENDENCIES_DIRECT_EXPLICIT_NODES,
        DEPENDENCIES_DIRECT_ALL_NODES,
        LAYER_FOR_FEATURE_MIN,
        FEATURES_PER_LAYER_MIN,
        FEATURES_PER_LAYER_MAX,
        FEATURES_PER_LAYER_WITH_REPORT,
    };
    static constexpr size_t kFieldCount = 9;

    // The fields on the ids of one table of names.
    struct Layout {
        dag::NameTable names;
        // Every node: the explicit nodes, then the rest of the upstream closure.
        std::vector<dag::NodeId> feature_names;
        // The features with a column of their own.
        std::vector<dag::NodeId> explicit_nodes;
        // explicit name -> the explicit names it reaches through explicit names.
        dag::DepMap dependencies_recursive_explicit_nodes;
        // explicit name -> the explicit names it reads once the others are seen through.
        dag::DepMap dependencies_direct_explicit_nodes;
        // every reached name -> its direct dependencies, breadth first from the explicit nodes.
        dag::DepMap dependencies_direct_all_nodes;
        // explicit name -> its earliest layer.
        dag::LayerMap layer_for_feature_min;
        // layer -> the names whose earliest (latest, with finals raised) layer it is, sorted.
        dag::LayerLists features_per_layer_min;
        dag::LayerLists features_per_layer_max;
        // layer -> its computed names, then its reported names.
        dag::LayerLists features_per_layer_with_report;
    };

    ComputeFeaturesPerLayerOutput() : layout_(std::make_shared<Layout>()) {}
    explicit ComputeFeaturesPerLayerOutput(Layout layout) : layout_(std::make_shared<Layout>(std::move(layout))) {}

    // The fields as they stand: as laid out, or as the host set them or
    // changed in place the lists and dicts it was given of them.
    const Layout& layout() const;
    // The same, for a reader that keeps it (an output written later): a
    // change to the record's fields after this leaves it as it is.
    std::shared_ptr<const Layout> kept_layout() const;
    // A field as plain data: names to lists of names, layer numbers to lists
    // of names and so on. A new list or dict, none of the record's own.
    Value field_value(Field field) const;
    // The same, of a layout.
    static Value field_value(const Layout& layout, Field field);

    // The audit stored as "ast_layering_audit" (no field: kept so that a
    // caller answering again from this record can store it again).
    Value audit;

    // Keyword construction: all nine fields, lists and dicts as declared; a
    // missing, unknown or mistyped field is a TypeError.
    static std::shared_ptr<ComputeFeaturesPerLayerOutput> from_fields(const Dict& fields);
    // The fields as a map, in declaration order: the very lists and dicts
    // the host reads as the fields.
    Value model_dump() const;

    static constexpr std::string_view arg_label = "a ComputeFeaturesPerLayerOutput";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "ComputeFeaturesPerLayerOutput"; }
    std::string repr() const override;

private:
    // The field's list or dict as the host holds it: made at its first
    // read and kept, so that the host changes it in place as it could any
    // field of a record; from then on it is the field.
    const Value& host_view(Field field) const;
    // The host's list or dict as the field (checked first).
    void set_from_host(Field field, const Value& value);

    // The record's own layout, copied first when a reader keeps it and a
    // field changes.
    Layout& own_layout() const;
    mutable std::shared_ptr<Layout> layout_;
    mutable std::array<Value, kFieldCount> views_;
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

// The same, for the container's own final, intermediary and isolated nodes:
// what the container's compute_features_per_layer runs, as the typed plan.
ComputeFeaturesPerLayerOutputPtr compute_container_layers(LocalFeatures& local_features, Dict* additional_dependencies,
                                                          std::optional<bool> follow_feature_literals);

// name -> layer, as layer -> the names at that layer: layers ascending,
// names sorted.
Value node_positions_to_layers(const Value& node_positions);
// layer -> {"computed", "reported"}, as layer -> computed names then
// reported names, in the plan's order.
Value plan_to_layers_with_report(const Value& plan);

}  // namespace velmora
