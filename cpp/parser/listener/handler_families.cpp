#include "parser/listener/handler_families.hpp"

namespace velmora {

const ListenerHandlerTable& listener_handlers() {
    static const ListenerHandlerTable table = [] {
        ListenerHandlerTable t;
        add_literal_handlers(t);
        add_statement_seam_handlers(t);
        add_operator_handlers(t);
        add_predicate_handlers(t);
        add_logical_handlers(t);
        add_call_handlers(t);
        add_conditional_handlers(t);
        add_feature_graph_handlers(t);
        add_access_handlers(t);
        add_date_position_handlers(t);
        add_combinator_handlers(t);
        add_cast_handlers(t);
        add_aggregate_handlers(t);
        add_transform_handlers(t);
        add_external_handlers(t);
        return t;
    }();
    return table;
}

}  // namespace velmora
