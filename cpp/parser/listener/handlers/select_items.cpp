// The items of a select list: what they select (SELECT_FEATURE, read by the
// SELECT action), their comments, and the names their AS gives.
//
// A star selects by a name that the feature builder expands through a SHOW
// query: "*(IN t1, t2)" over the FROM tables, "*(IN ns)" over a namespace,
// "*(<filters>)" as written for a select-some item.
#include <algorithm>

#include "parser/listener/diagnostics.hpp"
#include "parser/listener/handler_families.hpp"
#include "parser/listener/statement_seam.hpp"
#include "parser/listener/statement_support.hpp"
#include "parser/model/record_texts.hpp"
#include "shared/sql_text.hpp"
#include "shared/text.hpp"

namespace velmora {

namespace {

void exit_select_single(CustomOlvexListener& l, const ParseNode& ctx) {
    ParseNode expression = ctx.get("expression");
    const std::string expression_hash = l.get_hash(expression);
    ParseNode asname = ctx.get("asname");
    const std::string alias = l.text_of(asname);
    GlobalListenerState& state = l.global_state();
    // A definition is there to be read, and every use of such a name reads the
    // constant; a select item only names an output column.
    if (asname && holds(l, AntlrSetValue::NAMED_QUERY_DETAILS) && is_built_in_constant(remove_quotes(alias)))
        raise_user_exception(asname, "FEATURE-NAME-IS-CONSTANT",
                             remove_quotes(alias) + " is a built-in constant and cannot name a feature");
    if (asname) {
        // The store gives the record its kind inside or outside a nested query.
        // Made in place: its keys are distinct.
        static const Value kFeatureOrField = Value::interned("FEATURE_OR_FIELD_IDENTIFIER");
        static const Value kAsNameContext = Value::interned("AS_NAME");
        auto record = FeatureRecord::make(6 + kPositionEntries + kListingRoom);
        record->append_new(RecordKey::function, kFeatureOrField);
        record->append_new(RecordKey::as_name, true);
        record->append_new(RecordKey::feature_used, Value(l.raise_if_feature_used_still_id(Value(alias))));
        record->append_new(RecordKey::context, kAsNameContext);
        record->append_new(RecordKey::namespace_, current_namespace_value(l));
        record->append_new(RecordKey::expression, Value(expression_hash));
        add_positions(*record, asname);
        state.set_value(AntlrSetValue::REGISTER_TOKEN, Value(std::move(record)), l.get_hash(asname));
    }
    if (has_nodes(ctx, "comment")) {
        std::optional<std::string> comment = l.get_text(ctx.get("comment"));
        state.set_value(AntlrSetValue::FEATURE_COMMENTS, text_value(comment), expression_hash);
    }
    // Items of WITH definitions, named queries and FOR clauses define; they do not select.
    if (holds(l, AntlrSetValue::NAMED_QUERY_DETAILS)) return;
    state.set_value(AntlrSetValue::SELECT_FEATURE, Value(alias.empty() ? expression_hash : alias), expression_hash);
}

void select_name(CustomOlvexListener& l, const std::string& name) {
    l.global_state().set_value(AntlrSetValue::SELECT_FEATURE, Value(name), l.log_text(name, "QueryLiteral"));
}

void exit_select_all(CustomOlvexListener& l, const ParseNode& ctx) {
    std::string name = "*";
    if (has_nodes(ctx, "namespaceIdentifier")) {
        name = "*(IN " + l.text_of(ctx.get("namespaceIdentifier")) + ")";
    } else {
        Value tables = list_entry(stored(l, AntlrSetValue::QUERY_PROPERTIES_SUBQUERY), "tables");
        if (!tables.items().empty()) {
            std::string joined;
            for (const Value& t : tables.items()) joined += (joined.empty() ? "" : ", ") + (t.is_text() ? t.as_str() : std::string());
            name = "*(IN " + joined + ")";
        }
    }
    select_name(l, name);
}

// The filters of a select-some item are the SHOW query it stands for; none
// of their records belong to the statement.
void enter_select_some(CustomOlvexListener& l, const ParseNode&) { enter_unkept_region(l, "select_some"); }

void exit_select_some(CustomOlvexListener& l, const ParseNode& ctx) {
    leave_unkept_region(l);
    const std::string source = ctx.input_stream();
    const std::string name(strip_unicode_space(source));
    const size_t open = name.find('(');
    const size_t close = name.rfind(')');
    const bool empty = open == std::string::npos || close == std::string::npos || close <= open ||
                       strip_unicode_space(std::string_view(name).substr(open + 1, close - open - 1)).empty();
    if (empty) {
        raise_user_exception(ctx, "SELECT-SOME-ERROR",
                             "SELECT *() is allowed only if you mention feature filters between the parentheses");
    }
    select_name(l, name);
}

}  // namespace

void add_select_item_handlers(ListenerHandlerTable& table) {
    table.add_exit("SelectSingle", &exit_select_single);
    table.add_exit("SelectAll", &exit_select_all);
    table.add_enter("SelectSome", &enter_select_some);
    table.add_exit("SelectSome", &exit_select_some);
}

}  // namespace velmora
