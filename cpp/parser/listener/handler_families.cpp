#include "parser/listener/handler_families.hpp"

namespace velmora {

const ListenerHandlerTable& listener_handlers() {
    static const ListenerHandlerTable table = [] {
        ListenerHandlerTable t;
        add_literal_handlers(t);
        add_statement_handlers(t);
        add_utility_statement_handlers(t);
        add_feature_statement_handlers(t);
        add_query_handlers(t);
        add_select_item_handlers(t);
        add_identifier_handlers(t);
        add_constructor_handlers(t);
        add_type_handlers(t);
        add_relation_handlers(t);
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
