// The main of every C++ test program: the engine is wired as the extension
// module wires it before any test runs.
#include <gtest/gtest.h>

#include "engine/engine.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    velmora::initialize_engine();
    return RUN_ALL_TESTS();
}
