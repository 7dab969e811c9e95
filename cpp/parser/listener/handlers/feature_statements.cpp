// CREATE FEATURE, CREATE FEATURES, ALTER FEATURES and DROP FEATURES: one
// action each, with its modes and namespace. ALTER and DROP carry the
// feature listing they act on as the text of a select-some item, which the
// consumer expands; the single-feature ALTER FEATURE and DROP FEATURE are
// refused.
#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/statement_support.hpp"
#include "parser/model/record_texts.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

void enter_create(CustomOlvexListener& l, const ParseNode& ctx) {
    std::optional<std::string> ns = has_nodes(ctx, "namespace_in") ? l.get_text(ctx.get("namespace_in")) : std::nullopt;
    l.global_state().set_value(AntlrSetValue::NAMESPACE_IN, text_value(ns));
}

void enter_create_single(CustomOlvexListener& l, const ParseNode& ctx) {
    enter_create(l, ctx);
    register_tables_and_aliases_in_query_properties_subquery(l, ctx);
}

// Completes `properties` with the modes and namespaces and appends the
// action of `type` with every record of the statement.
void exit_create(CustomOlvexListener& l, const ParseNode& ctx, OlvexActionType type, Value properties) {
    const bool or_replace = has_nodes(ctx, "OR_REPLACE");
    const bool if_not_exists = has_nodes(ctx, "IF_NOT_EXISTS");
    const bool temporary = has_nodes(ctx, "TEMPORARY");
    if (or_replace && if_not_exists) {
        raise_user_exception(ctx, "CREATE-FEATURES-MUST-BE-OR-REPLACE-OR-IF-NOT-EXISTS",
                             "Create features must be either OR_REPLACE or IF_NOT_EXISTS, not both!");
    }
    Dict& props = properties.as_dict();
    // Room for the two modes and the two namespaces.
    props.reserve(props.size() + 4);
    props.set(Value("mode_overwrite"), Value(or_replace ? "OR_REPLACE" : if_not_exists ? "IF_NOT_EXISTS" : "NORMAL"));
    props.set(Value("mode_temporary"), Value(temporary ? "TEMPORARY" : "PERSISTENT"));
    set_if_held(l, properties, record_text::namespace_in, AntlrSetValue::NAMESPACE_IN);
    set_if_held(l, properties, record_text::namespace_used, AntlrSetValue::NAMESPACE_USE);
    Value action = new_record({{"action_type", action_kind(type)}, {"properties", properties}}, 1 + kActionRoom);
    action.as_dict().set(Value("features"), create_features(l, ctx.parent()));
    l.append_action(std::move(action));
    l.global_state().drop_value(AntlrSetValue::NAMESPACE_IN);
}

// A FROM item is named by its table: an alias is not a record of its own
// (the feature identifiers of the statement map each table to its alias).
ParseNode table_part(const ParseNode& relation) {
    ParseNode aliased = relation.get("aliasedRelation");
    ParseNode table = aliased ? aliased.get("table") : ParseNode();
    return table ? table : relation;
}

// The defined name is a record of its own, so that the action lists it.
void exit_create_single(CustomOlvexListener& l, const ParseNode& ctx) {
    ParseNode name = ctx.get("featureName");
    Value record = make_dict({{"function", Value("FEATURE_IDENTIFIER")},
                              {"as_name", Value(true)},
                              {"feature_used", Value(l.raise_if_feature_used_still_id(Value(l.text_of(name))))},
                              {"context", Value("CREATE_SINGLE_FEATURE")},
                              {"expression", Value(l.get_hash(ctx.get("expressionFeature")))}});
    add_positions(record, name);
    l.global_state().set_value(AntlrSetValue::REGISTER_TOKEN, std::move(record), l.get_hash(name));
    Value properties = Value::dict();
    if (has_nodes(ctx, "from")) {
        Value from = Value::list();
        for (const ParseNode& relation : ctx.get_list("from")) from.items().push_back(Value(l.key(table_part(relation))));
        properties.as_dict().set(Value("from"), from);
    }
    exit_create(l, ctx, OlvexActionType::CREATE_FEATURE, std::move(properties));
}

void exit_create_multi(CustomOlvexListener& l, const ParseNode& ctx) {
    Value properties = Value::dict();
    set_if_held(l, properties, record_text::query_properties_qs, AntlrSetValue::QUERY_PROPERTIES_QS);
    set_if_held(l, properties, record_text::query_properties_qnw, AntlrSetValue::QUERY_PROPERTIES_QNW);
    exit_create(l, ctx, OlvexActionType::CREATE_FEATURES, std::move(properties));
}

// IF EXISTS and IF POSSIBLE of the feature listing.
std::pair<bool, bool> if_options(const ParseNode& spec) {
    ParseNode options = has_nodes(spec, "if_options") ? spec.get("if_options") : ParseNode();
    return {options && has_nodes(options, "if_exists_token"), options && has_nodes(options, "if_possible_token")};
}

Value features_expression(const ParseNode& spec) { return Value("*(" + spec.input_stream() + ")"); }

// DROP and ALTER change features: a listing of anything else (functions,
// JDBC catalogs, documentation) names nothing they could change.
void refuse_listing_of_other_entities(const ParseNode& spec, const std::string& statement) {
    if (!has_nodes(spec, "entity")) return;
    const ParseNode entity = spec.get("entity");
    const std::string written = entity.input_stream();
    const std::string upper = to_upper(written);
    if (upper == "FEATURE" || upper == "FEATURES") return;
    raise_user_exception(entity, "FEATURE-STATEMENT-ENTITY-NOT-FEATURES",
                         statement + " changes features only, not " + written);
}

// Property assignments by name (a name given twice keeps its first place and
// its last value), and the position moves in the order written.
void exit_alter_features(CustomOlvexListener& l, const ParseNode& ctx) {
    if (!has_nodes(ctx, "queryShowSpecification")) {
        raise_user_exception(ctx, "ALTER-FEATURES-SPECIFICATIONS-EMPTY",
                             "No feature specifications found in ALTER FEATURES statement");
    }
    Value alterations = Value::dict();
    Value positions = Value::list();
    if (has_nodes(ctx, "propertyAssignments")) {
        NodeList entries = ctx.get("propertyAssignments").get_list("property_");
        for (const ParseNode& entry : entries) {
            if (!has_nodes(entry, "identifier") || !has_nodes(entry, "propertyValue")) continue;
            std::optional<std::string> value = l.get_text(entry.get("propertyValue"));
            std::optional<std::string> name = l.get_text(entry.get("identifier"));
            alterations.as_dict().set(text_value(name), text_value(value));
        }
        for (const ParseNode& entry : entries) {
            Value position = extract_position(l, entry);
            if (!position.is_none()) positions.items().push_back(std::move(position));
        }
    }
    ParseNode spec = ctx.get("queryShowSpecification");
    refuse_listing_of_other_entities(spec, "ALTER");
    std::optional<std::string> feature = l.get_text(ctx.get("featureName"));
    auto [if_exists, if_possible] = if_options(spec);
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::ALTER_FEATURES)},
                                {"feature", text_value(feature)},
                                {"if_exists", Value(if_exists)},
                                {"if_possible", Value(if_possible)},
                                {"alterations", alterations},
                                {"positions", positions},
                                {"features_expression", features_expression(spec)}}, kActionRoom));
}

void exit_drop_features(CustomOlvexListener& l, const ParseNode& ctx) {
    if (!has_nodes(ctx, "queryShowSpecification")) {
        raise_user_exception(ctx, "DROP-FEATURES-SPECIFICATIONS-EMPTY",
                             "No feature specifications found in DROP FEATURES statement");
    }
    ParseNode spec = ctx.get("queryShowSpecification");
    refuse_listing_of_other_entities(spec, "DROP");
    auto [if_exists, if_possible] = if_options(spec);
    l.append_action(new_record({{"action_type", action_kind(OlvexActionType::DROP_FEATURES)},
                                {"features_expression", features_expression(spec)},
                                {"if_exists", Value(if_exists)},
                                {"if_possible", Value(if_possible)}}, kActionRoom));
}

void exit_alter_feature(CustomOlvexListener&, const ParseNode& ctx) {
    raise_user_exception(ctx, "ALTER-FEATURE-SINGLE-NOT-ACTIVE", "It has been overwritten by ALTER FEATURES.");
}

void exit_drop_feature(CustomOlvexListener&, const ParseNode& ctx) {
    raise_user_exception(ctx, "DROP-FEATURE-SINGLE-NOT-ACTIVE", "It has been overwritten by DROP FEATURES.");
}

}  // namespace

void add_feature_statement_handlers(ListenerHandlerTable& table) {
    table.add_enter("CreateSingleFeatureStatement", &enter_create_single);
    table.add_exit("CreateSingleFeatureStatement", &exit_create_single);
    table.add_enter("CreateMultiFeaturesStatement", &enter_create);
    table.add_exit("CreateMultiFeaturesStatement", &exit_create_multi);
    table.add_exit("AlterFeaturesStatement", &exit_alter_features);
    table.add_exit("DropFeaturesStatement", &exit_drop_features);
    table.add_exit("AlterFeatureStatement", &exit_alter_feature);
    table.add_exit("DropFeatureStatement", &exit_drop_feature);
}

}  // namespace velmora
