#include <gtest/gtest.h>

#include <string>

#include "shared/errors.hpp"
#include "shared/jinja.hpp"
#include "translator/query/stage_params.hpp"

namespace velmora {
namespace {

Dict entries(std::initializer_list<std::pair<const char*, Value>> items) {
    Dict d;
    for (const auto& [k, v] : items) d.set(Value(k), v);
    return d;
}

// A host's map: its entries of the record's names are read as the fields,
// the others as they are, a name it lacks is undefined, and the writer's own
// values stand in front of all of them.
TEST(StageParams, AHostsMapReadsAsItsEntries) {
    const auto params = StageParams::from_dict(entries({{"layer", Value(2)}, {"cte_prefix", Value("P_")}, {"custom", Value("x")}}));
    const TemplateCompiled tpl("{{ cte_prefix }}{{ layer }}|{{ custom }}|{{ last_layer }}");
    EXPECT_EQ(params->render(tpl), "P_2|x|");
    const Dict in_front = entries({{"layer", Value(9)}, {"custom", Value("y")}});
    EXPECT_EQ(params->render(tpl, &in_front), "P_9|y|");
    EXPECT_TRUE(params->holds("custom"));
    EXPECT_FALSE(params->holds("last_layer"));
    EXPECT_THROW(params->require(StageParam::LAST_LAYER), KeyError);
    try {
        StageParams::from_dict(entries({{"layer", Value("2")}}));
        ADD_FAILURE() << "a text was taken for the layer";
    } catch (const TypeError& e) {
        EXPECT_NE(std::string(e.what()).find("jinja_params['layer']"), std::string::npos) << e.what();
    }
}

// The record the query assembly fills holds the stage's entries only once a
// stage is set: what is rendered before (the plan display) does not see them.
TEST(StageParams, TheStagesEntriesAreHeldFromTheFirstStageOn) {
    StageParams params;
    params.cte_prefix = "CTE_";
    const TemplateCompiled tpl("{{ cte_prefix }}{{ layer }}{{ identifiers }}");
    EXPECT_EQ(params.render(tpl), "CTE_");
    EXPECT_THROW(params.require(StageParam::LAYER), KeyError);
    params.set_stage(3, {"A", "B"}, nullptr, CteTypeEnum::STANDARD);
    EXPECT_EQ(params.render(tpl), "CTE_3['A', 'B']");
}

}  // namespace
}  // namespace velmora
