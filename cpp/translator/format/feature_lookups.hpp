// What the formatter asks of the request's features and of the registry,
// and how it writes a literal back in Olvex.
//
// These answer as the feature lookup of the engine does: the request's
// container first, then the registry store bound to the request. They live
// here, behind one small interface, until the engine's feature lookup and
// literal writer exist; the formatter calls nothing else for these
// questions, so switching to those is a change of this file alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "datamodel/expr_and_features/local_features.hpp"

namespace velmora::format {

// The lookups of one formatting run over one container. Answers of the
// registry store are kept for the run, so a name is asked for once.
class FeatureLookup {
public:
    explicit FeatureLookup(LocalFeaturesPtr local_features);

    const LocalFeaturesPtr& local_features() const { return local_features_; }

    // A key of the container, or a stored feature.
    bool is_feature(const std::string& name) const;
    // The container's own feature, else the stored one; UserException
    // "FEATURE-NOT-FOUND" for neither.
    FeaturePtr get_feature(const std::string& name) const;
    // The feature's parameter; ApplicationException "PARAM-NOT-FOUND".
    ExprPtr get_feature_param(const std::string& feature_name, const std::string& param_name) const;
    // The item expressions of an array-shaped value (see inner_exprs below).
    ValueList get_inner_exprs_universal(const Value& expr) const;

private:
    LocalFeaturesPtr local_features_;
    // The store's answers, kept for the run (null: no complete feature).
    mutable std::unordered_map<std::string, bool> stored_names_;
    mutable std::unordered_map<std::string, FeaturePtr> stored_;
};

// The parameter of a feature already at hand; "PARAM-NOT-FOUND" when absent.
ExprPtr feature_param(const Feature& feature, const std::string& param_name);

// The item expressions, in order, of an array-shaped expression: an
// identifier of an ARRAY_CONSTRUCTOR feature gives the items of its
// "expressions"; an array its own items; the empty expression, or one whose
// type is unknown, none. Refusals (ApplicationException): "ITEM-NOT-EXPR"
// (a value or an item that is no expression),
// "GET-INNER-EXPRS-IDENTIFIER-FUNCTION" (an identifier of another
// feature), "GET-INNER-EXPRS-NOT-ARRAY-OR-IDENTIFIER" (anything else).
// `local_features` may be None (an empty container is used) or a container.
ValueList inner_exprs(const Value& expr, const Value& local_features);

// The Olvex text of a literal expression (the empty expression is "NULL",
// a value that is no expression its text form). ApplicationException
// "DISPLAY-LITERAL-TOKEN-NOT-LITERAL", "...-NOT-SCALAR-LITERAL",
// "...-NOT-BOOLEAN-LITERAL", and "DISPLAY-LITERAL-TOKEN-TOO-DEEP" for
// literal arrays and rows nested deeper than the type model allows.
std::string olvex_literal_text(const Value& node);
std::string olvex_literal_text(const Expr& node);

}  // namespace velmora::format
