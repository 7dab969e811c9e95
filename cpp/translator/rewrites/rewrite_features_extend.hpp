// EXTEND adds computed fields to a base row (or array of rows). The rewrite
// gathers the EXTEND features of a query by their base: each group becomes
// one combined EXTEND feature, "EXTEND_" + the hash of the base, computing the
// union of the group's added features once with one set of bindings and
// carrying the query's feature definitions for its nested translation; each
// EXTEND feature keeps its name as an EXTRACT reader of the combined feature.
// Before a combined feature is made, its bindings (which base field stands
// for which feature) are checked, or inferred from entity annotations, and
// the added features are checked to be computable from them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/types.hpp"

namespace velmora {

// Rewrites the container in place.
void rewrite_features_extend(LocalFeatures& local_features);

// Whether a feature of this function binds features an EXTEND's nested
// query can read its values from.
bool binds_extended_features(const std::string& function);

// "FEATURE_OR_FIELD_" + the hash of the name: how an added feature is carried
// as a field of the combined feature.
std::string feature_to_feature_ref(const std::string& feature_name);

// A field of the base row: its name and the entity its type carries.
struct BaseField {
    std::string name;
    std::optional<std::string> entity;
};
BaseField get_row_field_details(const RowField& row_field);

// The final field names of one reader: the base field names, then for each
// added feature its given name, or the name derived from its position and
// expression when the query gave none.
std::vector<std::string> pretty_naming_for_fields(const std::vector<std::string>& fields_base_names,
                                                  const std::vector<Value>& fields_to_add,
                                                  const std::vector<ExprPtr>& features_to_add_exprs);

// The features without dependencies reached from `features_to_resolve`
// without entering `stop_at`, distinct and sorted.
std::vector<std::string> get_upstream_leaf_features(const std::vector<std::string>& features_to_resolve,
                                                    LocalFeatures& local_features,
                                                    const std::set<std::string>& stop_at = {});
// The features that BIND_VALUES, BIND_VALUE, BIND_SQL or BIND_SQL_OR features
// of the container bind.
std::set<std::string> get_externally_bound_features(LocalFeatures& local_features);
// The INPUT features among the group-by features of the aggregations to add
// and everything upstream of them.
std::set<std::string> get_compulsory_input_ancestors_from_group_by(const std::vector<std::string>& features_to_add,
                                                                   LocalFeatures& local_features);

struct ExtendBindings {
    std::vector<std::string> fields;    // base field names, upper case
    std::vector<std::string> features;  // the feature each field stands for
};
// The bindings of one extension group: the given ones once checked, or the
// inferred ones when none are given. Raises when the added features cannot
// be computed from them.
ExtendBindings resolve_extend_bindings(LocalFeatures& local_features, const std::vector<BaseField>& base_fields,
                                       const std::vector<std::string>& features_to_add,
                                       const ExtendBindings& given);

}  // namespace velmora
