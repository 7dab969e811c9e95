#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

FeaturePtr make_feature(const std::string& name, const std::string& function, const Value& params) {
    return create_feature_or_raise(
        make_dict({{"name", Value(name)}, {"function", Value(function)}, {"params", params}}).as_dict());
}

ExprPtr feature_identifier(const std::string& name) {
    return std::make_shared<IdentifierExpr>(name, scalar_type("FEATURE"));
}

ExprPtr feature_array(ValueList items) {
    return std::make_shared<ArrayExpr>(Value::list(std::move(items)), array_type(scalar_type("FEATURE")));
}

}  // namespace velmora
