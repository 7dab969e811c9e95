// The feature builder's entry: from the parsed statements of one query to
// the features of the request.
//
//   1. the records of the CREATE_FEATURE statements, then of the
//      CREATE_FEATURES statements (a SELECT's temporary one included), each a
//      shallow copy with its statement's applicable properties, number and
//      whether the query asks for it ("to_select");
//   2. unless skipped, the absolute names of their identifiers;
//   3. expressions and features in a new LocalFeatures container.
//
// The result record is what the orchestrator, the SELECT and FORMAT actions,
// the fetch driver and the feature statements read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "datamodel/expr_and_features/local_features.hpp"
#include "parser/model/antlr_actions.hpp"

namespace velmora {

class GetFeatureDetailsFromAntlrActionsOutput : public Object {
public:
    static const std::vector<std::string>& field_names();

    // The prepared records (dicts), as name resolution left them.
    Value antlr_features = Value::list();
    // node id -> feature name.
    Value ids_to_feature_names = Value::dict();
    // node id -> the Expr built for it.
    Value ids_to_exprs = Value::dict();
    LocalFeaturesPtr local_features = std::make_shared<LocalFeatures>();

    // Keyword construction: the four fields, all required; a field of the
    // wrong kind or an unknown one is a TypeError.
    static std::shared_ptr<GetFeatureDetailsFromAntlrActionsOutput> from_fields(const Dict& fields);
    // The fields themselves, in declaration order.
    Value model_dump() const;

    static constexpr std::string_view arg_label = "a GetFeatureDetailsFromAntlrActionsOutput";
    static const MemberTable& member_table();
    const MemberTable* members() const override { return &member_table(); }
    std::string type_name() const override { return "GetFeatureDetailsFromAntlrActionsOutput"; }
    std::string repr() const override;
};
using GetFeatureDetailsFromAntlrActionsOutputPtr = std::shared_ptr<GetFeatureDetailsFromAntlrActionsOutput>;

// Steps 1 to 3 above; stores the four results under the output
// "get_feature_details_from_antlr_actions". Errors of name resolution and of
// feature building pass unchanged, and then nothing is stored.
GetFeatureDetailsFromAntlrActionsOutputPtr get_feature_details_from_antlr_actions(
    const AntlrActions& antlr_actions, const Dict& used_global_properties, bool skip_namespace_resolution = false);

// Step 1: the prepared records, in order.
Value get_antlr_features_from_antlr_actions(const std::vector<AntlrActionPtr>& antlr_actions,
                                            const Dict& used_global_properties);

// "namespace_used", "namespace_in", "mode_overwrite" and "mode_temporary", in
// this order, each from the statement's properties unless null there, else
// from the global ones unless null there.
Value get_applicable_properties(const Dict& used_local_properties, const Dict& used_global_properties);
// None, or the pair (None, None).
bool property_is_null(const Value& property_value);

}  // namespace velmora
