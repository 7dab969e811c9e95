/*
 * Runs the four layer initializers in sequence under one std::call_once; if one throws, a later
 * call starts again from the first.
 */
#include "engine/engine.hpp"

#include <mutex>

#include "actions/actions_init.hpp"
#include "datamodel/datamodel_init.hpp"
#include "parser/parser_init.hpp"
#include "translator/translator_init.hpp"

namespace velmora {

void initialize_engine() {
    static std::once_flag once;
    std::call_once(once, [] {
        initialize_datamodel();
        initialize_parser();
        initialize_translator();
        initialize_actions();
    });
}

}  // namespace velmora
