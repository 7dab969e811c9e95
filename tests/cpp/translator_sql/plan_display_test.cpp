#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/types.hpp"
#include "translator/query/plan_display.hpp"

namespace velmora {
namespace {

// Displays keep the texts of the types they wrote for the displays that
// follow. A type made after another was dropped often takes the dropped
// one's place in memory: each display must still write its own type.
TEST(PlanDisplay, ATypeMadeWhereADroppedOneWasIsWrittenAsItself) {
    const std::string elements[] = {"BIGINT", "VARCHAR", "DATE"};
    for (int i = 0; i < 12; ++i) {
        const std::string& element = elements[i % 3];
        auto feature = std::make_shared<Feature>("F", "ADD");
        feature->feature_type = array_type(scalar_type(element));
        const std::string shown = plan_display_json(Value(feature));
        EXPECT_NE(shown.find("\"feature_type\": \"ARRAY<" + element + ">\""), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace velmora
