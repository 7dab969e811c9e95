// Every family of listener handlers, one function each; handler_families.cpp
// calls them all to build the listener's table. A new family file declares
// its function here and adds one call there.
#pragma once

#include "parser/listener/handler_table.hpp"

namespace velmora {

void add_literal_handlers(ListenerHandlerTable& table);          // literals
void add_statement_handlers(ListenerHandlerTable& table);         // statement framing, SELECT
void add_utility_statement_handlers(ListenerHandlerTable& table); // transactions, EXPLAIN, FORMAT, DESCRIBE, USE, SHOW
void add_feature_statement_handlers(ListenerHandlerTable& table); // CREATE, ALTER, DROP
void add_query_handlers(ListenerHandlerTable& table);             // query parts, clauses, WITH, CONST, TRANSFORM queries
void add_select_item_handlers(ListenerHandlerTable& table);       // select items
void add_identifier_handlers(ListenerHandlerTable& table);        // identifiers, input parameters
void add_constructor_handlers(ListenerHandlerTable& table);       // typed literals, ARRAY, ROW
void add_type_handlers(ListenerHandlerTable& table);              // written types
void add_relation_handlers(ListenerHandlerTable& table);          // bound tables
void add_operator_handlers(ListenerHandlerTable& table);         // arithmetic, bitwise, brackets
void add_predicate_handlers(ListenerHandlerTable& table);        // comparisons and keyword predicates
void add_logical_handlers(ListenerHandlerTable& table);          // AND, OR, NOT
void add_call_handlers(ListenerHandlerTable& table);             // generic and chained calls
void add_conditional_handlers(ListenerHandlerTable& table);      // CASE WHEN
void add_feature_graph_handlers(ListenerHandlerTable& table);    // EXTEND, CARRY, RELATED, VARIANT, MACRO, PREPARED_STATEMENT
void add_access_handlers(ListenerHandlerTable& table);           // brackets, index functions
void add_date_position_handlers(ListenerHandlerTable& table);    // EXTRACT, POSITION
void add_combinator_handlers(ListenerHandlerTable& table);       // CONCAT, ||, array combinators
void add_cast_handlers(ListenerHandlerTable& table);             // CAST, ::
void add_aggregate_handlers(ListenerHandlerTable& table);        // aggregates and window calls
void add_transform_handlers(ListenerHandlerTable& table);        // TRANSFORM
void add_external_handlers(ListenerHandlerTable& table);         // external calls, sources, inputs, nulls

}  // namespace velmora
