/*
 * Checks that loading a list of function names registers the UDFs among them, passes over names
 * that need no loading and refuses the rest with an exact code and message. The fixture resets the
 * context state and registers two library entries; a test then fills a LocalFeatures container or
 * binds a registry store for the loader to find features in. Results are read back from the
 * function registry, not from a return value, so a function left over from an earlier load could
 * satisfy a later check. That is why resets stand between loads.
 */
#include <gtest/gtest.h>
#include <map>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "registry/store.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/request_context.hpp"
#include "support/test_support.hpp"
#include "translator/local_function_loading.hpp"

namespace velmora {
namespace {

using testing_support::ReadOnlyStore;

// Without a config the params stay empty, which is what the VL.NO_CONFIG case needs to reach the
// "dict_keys([])" message.
FeaturePtr feature(const std::string& name, const std::string& function, ExprPtr config = nullptr) {
    auto f = std::make_shared<Feature>(name, function);
    if (config) f->params->set(Value("config"), Value(config));
    return f;
}

// Positions is JSON text, spliced unquoted into the config: ["x"] becomes {"positions": ["x"]}
// inside a VARCHAR literal. It must therefore be a valid JSON value by itself.
FeaturePtr udf(const std::string& name, const std::string& positions) {
    return feature(name, "UDF", Expression::LiteralVarchar(R"({"positions": )" + positions + "}"));
}

using testing_support::error_of;

class LocalFunctionLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_context_state();
        // UDF stands for the catalogue's own entry, which UDF features call.
        for (const char* name : {"TEST_LOADING_LIB", "UDF"}) {
            FunctionConfig lib;
            lib.name = name;
            // Only this entry gets an alias, so the walk below can meet a name that is known
            // solely as an alias.
            if (lib.name == "TEST_LOADING_LIB") lib.aliases = {"TEST_LOADING_LIB_ALIAS"};
            global_function_registry()->register_function(lib);
        }
    }
    void TearDown() override { reset_context_state(); }
    bool known(const std::string& name) { return is_function_registered_or_alias(name); }

    LocalFeatures container;
};

TEST_F(LocalFunctionLoadingTest, NamesThatNeedNothingDoNotStopTheWalk) {
    container.set("VL.U.F", udf("VL.U.F", R"(["x"])"));
    container.set("VL.U.G", udf("VL.U.G", R"(["y", "z"])"));
    load_functions_in_local_function_registry(
        {Value("FEATURE_IDENTIFIER"), Value("VL.U.F"), Value("TEST_LOADING_LIB_ALIAS"), Value("POTENTIAL_MACRO_OR_UDF"),
         Value("VL.U.G")},
        container);
    EXPECT_TRUE(known("VL.U.F"));
    ASSERT_TRUE(known("VL.U.G"));
    // The stored positions ["y", "z"] must arrive as two entries, which shows that the config was
    // parsed and not just the name registered.
    EXPECT_EQ(function_registry()->find("VL.U.G")->positions.size(), 2u);

    // The container's own method: the functions its features call.
    reset_context_state();
    LocalFeatures callers;
    callers.set("VL.U.F", udf("VL.U.F", R"(["x"])"));
    callers.set("VL.A", feature("VL.A", "TEST_LOADING_LIB"));
    // VL.U.F is wanted here only because VL.B calls it; VL.A calls a library function and needs
    // nothing loaded.
    callers.set("VL.B", feature("VL.B", "VL.U.F"));
    load_functions_in_local_function_registry(callers);
    EXPECT_TRUE(known("VL.U.F"));
}

TEST_F(LocalFunctionLoadingTest, AStoredUdfIsLoadedFromTheRegistryStore) {
    auto store = std::make_shared<ReadOnlyStore>();
    store->features["VL.S.F"] = udf("VL.S.F", R"(["a"])");
    // The binding is scoped, so it has to stay alive across the load. The container is empty in
    // this test, leaving the store as the one place where VL.S.F can be found.
    ContextBinding bound = registry_store_scope(Value(store));
    load_functions_in_local_function_registry({Value("VL.S.F")}, container);
    EXPECT_TRUE(known("VL.S.F"));
}

TEST_F(LocalFunctionLoadingTest, WhatCannotBeCalledIsRefusedNamingIt) {
    container.set("VL.M", feature("VL.M", "MACRO"));
    container.set("VL.ADD", feature("VL.ADD", "ADD"));
    // A config that is present but holds a null literal fails differently from a missing config,
    // hence this feature next to VL.NO_CONFIG.
    container.set("VL.EMPTY_UDF", feature("VL.EMPTY_UDF", "UDF", Expression::Literal(Value(), Value("VARCHAR"))));
    container.set("VL.NO_CONFIG", feature("VL.NO_CONFIG", "UDF"));
    container.set("VL.OK", udf("VL.OK", "[]"));

    using Expected = std::pair<std::string, std::string>;
    const std::vector<std::pair<std::string, Expected>> cases = {
        {"VL.NOWHERE",
         {"FUNCTION-NOT-FOUND",
          "Function VL.NOWHERE is not found in the registry. Please check the spelling or register the feature as "
          "a UDF or a MACRO."}},
        {"VL.M", {"MACRO-NOT-SUPPORTED", "MACRO function='VL.M' is not supported yet."}},
        {"VL.ADD",
         {"FUNCTION-NOT-CALLABLE",
          "Only features of type UDF or MACRO are callable. function='VL.ADD' is not a UDF or a MACRO."}},
        {"VL.EMPTY_UDF",
         {"CAN-T-FIND-UDF-IN-REGISTRY", "Can't find function='VL.EMPTY_UDF' as a UDF in the registry."}},
        {"VL.NO_CONFIG",
         {"PARAM-NOT-FOUND",
          "get_feature_param: param_name='config' of feature_name='VL.NO_CONFIG' not found in "
          "feature.params.keys()=dict_keys([])"}},
    };
    for (const auto& [name, expected] : cases) {
        // A function loaded before the failing name stays loaded.
        reset_context_state();
        auto load = [&] { load_functions_in_local_function_registry({Value("VL.OK"), Value(name)}, container); };
        // The code and the message are compared together as a pair, so a change of wording fails
        // here as well.
        EXPECT_EQ(error_of(load), expected) << name;
        EXPECT_TRUE(known("VL.OK"));
    }
    // Names must be strings; a number is a caller's type error and not a function that was not
    // found.
    EXPECT_THROW(load_functions_in_local_function_registry({Value(3)}, container), TypeError);
}

}  // namespace
}  // namespace velmora
