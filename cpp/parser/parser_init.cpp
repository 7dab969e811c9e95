/*
 * Connects the parser to other parts of the program by handing them functions to call later.
 */
#include "parser/parser_init.hpp"

#include "datamodel/types.hpp"
#include "native_syntax/ast_builder/identifier_text.hpp"

#include "parser/listener/listener_init.hpp"
#include "parser/syntax_policy.hpp"
#include "shared/request_context.hpp"

namespace velmora {

void initialize_parser() {
    // The lambda only returns the reset function; nothing is reset here.
    set_syntax_policy_reset_resolver([] { return std::function<void()>(&reset_syntax_policy_collector); });
    initialize_listener();
    set_query_language_name_reader(&native_syntax::reads_as_identifier);
}

}  // namespace velmora
