// From the prepared parsed records of a query to expressions and features.
//
// Every record gets a feature name: its alias, the absolute name of what it
// names, or a generated one. Identifiers and literals become expressions;
// calls become definitions (name, properties, positions, formatting hints
// and the extracted call) and then features; the calls inside a nested query
// become feature literals of the nested query's "fields"; selected literals
// and aliases of identifiers and literals become features of their own.
// User-defined functions defined in the query are added to the request's
// local function registry, and the definitions are stored as the output
// "local_feature_definition_dicts".
#pragma once

#include <memory>

#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/types.hpp"
#include "translator/feature_builder/record_view.hpp"

namespace velmora {

struct FeaturesFromRecords {
    Value ids_to_feature_names = Value::dict();  // node id -> feature name
    Value ids_to_exprs = Value::dict();          // node id -> Expr
    LocalFeaturesPtr local_features;
};

// `antlr_feature_ids_selected`: node ids to be named as anonymous selections.
FeaturesFromRecords get_features_from_antlr_features(const ValueList& antlr_features,
                                                     const ValueList& antlr_feature_ids_selected);
// The same over views already taken of the records (one per record, in order).
FeaturesFromRecords get_features_from_antlr_features(const ValueList& antlr_features,
                                                     const ValueList& antlr_feature_ids_selected,
                                                     std::vector<RecordView> views);

// The type with every entity that `entity_mapping` (upper-cased written name
// -> absolute name) knows replaced by its absolute name, inside arrays and
// row fields too. Types are immutable: an unchanged type is returned itself.
TypePtr update_type_entities_with_resolved_names(const TypePtr& type, const Dict& entity_mapping);

// {"meta": {"position_info": (start line, start column, stop line, stop
// column), ["param_positions": one such tuple or None per parameter]}}, or {}
// for a record without a start line.
Value get_position_info_for_feature(const Dict& antlr_feature);
// The record's formatting hints that are set: "stylistic_form",
// "chaining_operator", "declaration_order", "query_clause",
// "stylistic_details" (shared with the record).
Value get_formatting_info_for_feature(const Dict& antlr_feature);

// None: an empty expression; a text: its expression, else an identifier.
// Anything else: "PARAM-MUST-BE-STR-OR-NONE".
ExprPtr replace_id_by_feature_in_params_scalar(const Value& param, const Dict& ids_to_exprs);
// As the scalar form for None and texts; a list of texts gives the list of
// their expressions (an empty list an empty expression). Anything else:
// "PARAM-MUST-BE-STR-OR-LIST-OR-NONE".
Value replace_id_by_feature_in_params(const Value& param, const Dict& ids_to_exprs);

}  // namespace velmora
