#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"
#include "translator/query/template_functions.hpp"

namespace velmora {
namespace {

Value call(const Value& fn, const std::string& reference) {
    return fn.as_object()->call({Value(), Value(reference)}, Dict());
}

// The SQL a nested request handed back for the feature it typed is what the
// feature's template embeds, with nothing of it in the output levels; it
// survives the copies the request makes of its containers.
TEST(NestedQuerySql, AFeatureKeepsTheSqlOfTheQueryThatTypedIt) {
    reset_context_state();
    auto lf = std::make_shared<LocalFeatures>();
    auto typed = std::make_shared<Feature>("T", "TRANSFORM_C");
    typed->nested_query_sql = "SELECT 1 AS x";
    lf->set("T", typed);
    lf->set("U", std::make_shared<Feature>("U", "TRANSFORM_C"));
    for (const LocalFeaturesPtr& container : {lf, lf->clone(), lf->share_features()}) {
        const Value qvlh = query_vl_helper_factory(LanguageEnum::DUCKDB, false, container);
        EXPECT_EQ(call(qvlh, "T"), Value("SELECT 1 AS x"));
        // A feature without one is looked for in the output levels.
        try {
            call(qvlh, "U");
            ADD_FAILURE() << "U has no nested SQL anywhere";
        } catch (const ApplicationException& e) {
            EXPECT_EQ(e.code(), "REFERENCE-NOT-FOUND");
            EXPECT_EQ(e.message(), "Reference default.U not found in list(response.keys())=[]");
        }
    }
    EXPECT_EQ(typed->model_copy(Dict())->nested_query_sql, typed->nested_query_sql);
}

}  // namespace
}  // namespace velmora
