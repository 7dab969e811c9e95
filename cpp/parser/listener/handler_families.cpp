#include "parser/listener/handler_families.hpp"

namespace velmora {

const ListenerHandlerTable& listener_handlers() {
    static const ListenerHandlerTable table = [] {
        ListenerHandlerTable t;
        add_literal_handlers(t);
        add_statement_seam_handlers(t);
        return t;
    }();
    return table;
}

}  // namespace velmora
