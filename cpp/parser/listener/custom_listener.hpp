// The statement listener: one depth-first walk over a parse tree (either
// road's) turns every expression node into a feature or token record in the
// walk's GlobalListenerState and every statement into an action record.
//
// The listener keeps only a small walk state of its own (statement number,
// declaration counter, current query clause); everything a handler learns
// goes into the state, keyed by node hash. Handlers are free functions kept
// in a ListenerHandlerTable (handler_table.hpp); they reach the walk through
// the public members below:
//
//   void exit_bitwise_not(CustomOlvexListener& l, const ParseNode& ctx) {
//       ParseNode operand = ctx.get("valueExpression");
//       l.register_feature(ctx, {.function = "BIT_NOT",
//                                .params = Value::list({Value(l.key(operand))}),
//                                .stylistic_form = StylisticFormEnum::OPERATOR,
//                                .param_contexts = {operand}});
//   }
//
// Faults in the query are raised with raise_user_exception (diagnostics.hpp);
// they end the walk.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "parser/listener/handler_table.hpp"
#include "parser/listener_seam.hpp"
#include "shared/enums.hpp"

namespace velmora {

// What one feature registration is made of besides its node.
struct FeatureRegistration {
    std::string function{};
    Value params = Value::list();              // positional, stored unchanged
    std::optional<std::string> token_hash{};   // empty or absent: the node's hash
    Value additional_params{};                 // a dict of extra top-level keys, or None
    std::optional<StylisticFormEnum> stylistic_form{};
    std::optional<ChainingOperatorEnum> chaining_operator{};
    Value stylistic_details{};                 // a dict, or None
    NodeList param_contexts{};                 // one per leading parameter, for "param_positions"
};

// The children of a node grouped by class name, in the order of each name's
// first child.
using ChildrenByClass = std::vector<std::pair<std::string, NodeList>>;

class CustomOlvexListener : public ParseTreeListener {
public:
    CustomOlvexListener(GlobalListenerState& state, DebugSink& sink, Value trace,
                        std::shared_ptr<const ParseScopes> scopes,
                        const ListenerHandlerTable& handlers = listener_handlers());

    // Keeps the state and the sink alive with the listener (host-made listeners).
    void hold(std::shared_ptr<GlobalListenerState> state, std::shared_ptr<DebugSink> sink);

    // ---- walk hooks
    void enterEveryRule(const ParseNode& ctx) override {
        // Every rule node asks about its parent: a parent of a class known
        // not to be a query specification is told inline.
        const ParseTree& tree = ctx.tree();
        const uint32_t parent = tree.data(ctx.index()).parent_in(ctx.view());
        if (parent == kNoNode) return;
        if (&tree == spec_tree_) {
            const uint32_t name = tree.data(parent).class_name;
            if (name < spec_classes_.size() && spec_classes_[name] == 0 && !spec_tree_alive_.expired()) return;
        }
        enter_under(ctx, tree.node(parent));
    }
    void exitEveryRule(const ParseNode&) override {}
    void visitTerminal(const ParseNode&) override {}
    void enterRule(const ParseNode& ctx, std::string_view rule) override;
    void exitRule(const ParseNode& ctx, std::string_view rule) override;
    // The handle is the rule's entry in the handler table (null without one).
    RuleHandle rule_handle(std::string_view rule) override { return handlers_.find(rule); }
    void enterRuleByHandle(const ParseNode& ctx, std::string_view, RuleHandle handle) override {
        if (handle == nullptr) return;
        if (RuleHandler h = static_cast<const ListenerHandlerTable::Entry*>(handle)->enter) h(*this, ctx);
    }
    void exitRuleByHandle(const ParseNode& ctx, std::string_view, RuleHandle handle) override {
        if (handle == nullptr) return;
        if (RuleHandler h = static_cast<const ListenerHandlerTable::Entry*>(handle)->exit) h(*this, ctx);
    }

    // ---- what the walk writes to
    GlobalListenerState& global_state() const { return state_; }
    DebugSink& antlr_debugger() const { return sink_; }
    const Value& antlr_trace() const { return trace_; }
    const std::shared_ptr<const ParseScopes>& parser_rule_contexts() const { return scopes_; }

    // ---- the strategy's reads
    std::string get_hash(const ParseNode& node) const {
        return shares_hashes_ ? state_.get_hash(node) : scopes_->get_hash(node);
    }
    std::optional<std::string> get_text(const ParseNode& node) const { return scopes_->get_text(node); }
    std::optional<std::string> get_class_name(const ParseNode& node) const { return scopes_->get_class_name(node); }
    std::string raise_if_feature_used_still_id(const Value& value) const {
        return scopes_->raise_if_feature_used_still_id(value);
    }
    // Whether the strategy is one of the engine's own, whose text of a node
    // is the node's own text with its quotes removed.
    bool reads_node_texts() const { return reads_by_class_; }
    // The text, or "" when the strategy gives none.
    std::string text_of(const ParseNode& node) const { return get_text(node).value_or(""); }
    // Whether the node's class name is `name`.
    bool is_class(const ParseNode& node, std::string_view name) const { return scopes_->class_name_is(node, name); }
    // The class name as a record holds it (None without one). With the
    // engine's own strategies a rule node's name follows from its class
    // alone: one interned text per class name of the tree serves every
    // record, instead of a text made, copied and freed for each.
    Value class_name_value(const ParseNode& node);

    // ---- walk state
    int64_t query_num = 0;
    int64_t declaration_counter = 0;
    std::optional<QueryClauseEnum> current_query_clause;
    std::vector<std::optional<QueryClauseEnum>> query_clause_stack;
    // How deeply the walk is inside regions whose records the state does not
    // keep (a TRANSFORM call's query, a select-some item's filters); the
    // state's INSIDE_SQL_QUERY mark stands while it is above 0.
    int unkept_depth = 0;
    // The types of the standalone type being walked, innermost last; none
    // outside one. Kept here rather than in the state, so that types are
    // built in unkept regions too.
    std::optional<ValueList> type_stack;
    // The statement list (MultiStatement) this walk entered and has not
    // left: its statements are walked one after another.
    ParseNode statement_list;

    // Saves the current clause and makes `clause` current.
    void push_query_clause(QueryClauseEnum clause);
    // Restores the clause saved last (none when nothing is saved).
    void leave_query_clause();
    // Hands a statement's action record to the state, stamped with query_num.
    // A record no one else holds is taken over, not copied.
    void append_action(Value action);

    // ---- records
    void register_feature(const ParseNode& ctx, FeatureRegistration registration);
    void register_literal(const ParseNode& ctx, Value additional_params = Value());

    // The key under which a parent's parameters name the node (display_feature).
    std::string key(const ParseNode& node) const;
    Value keys(const NodeList& nodes) const;
    // Logs a node, or a text, as a token of the literal type and returns its key.
    std::string log_token(const ParseNode& node, std::string_view type, bool can_be_none = false);
    std::string log_text(const std::string& text, std::string_view type);
    // Logs an integer (precision digits, group numbers) as a "CustomIntegerLiteral"
    // token keyed by its decimal text, the same way on both roads.
    std::string log_integer(int64_t value);

    // ---- names and tree utilities
    // The library function of an operator node and the digits of a precision
    // comparison.
    std::pair<std::string, std::optional<int64_t>> get_corresponding_function_new(const ParseNode& ctx) const;
    std::string get_feature_full_name(const ParseNode& ctx, const std::optional<std::string>& ns = {}) const;
    ChildrenByClass get_children_by_classname(const ParseNode& node) const;
    NodeList children_of_class(const ParseNode& node, std::string_view class_name) const;

private:
    GlobalListenerState& state_;
    DebugSink& sink_;
    Value trace_;
    std::shared_ptr<const ParseScopes> scopes_;
    const ListenerHandlerTable& handlers_;
    // Whether the state's strategy hashes as ours: the state then remembers
    // the hashes the walk makes.
    bool shares_hashes_ = false;
    std::shared_ptr<GlobalListenerState> state_owner_;
    std::shared_ptr<DebugSink> sink_owner_;
    // Whether the strategy is one of the engine's own, whose class names
    // follow from a node's kind and class.
    bool reads_by_class_ = false;
    // Per class name of the tree walked last: whether a node of it is a
    // query specification whose WHERE condition enterEveryRule looks for
    // (-1 while not asked), and its class name as a record value (None while
    // not made). Every rule node asks about its parent. The tree is watched
    // so that a later one at the same address is not taken for it.
    const ParseTree* spec_tree_ = nullptr;
    std::weak_ptr<const ParseTree> spec_tree_alive_;
    std::vector<int8_t> spec_classes_;
    std::vector<Value> class_names_;
    bool is_query_specification(const ParseNode& node);
    // enterEveryRule of a node under `parent`.
    void enter_under(const ParseNode& ctx, const ParseNode& parent);
    // Makes `tree` the one the per-class answers are about, forgetting
    // those of another; false when it cannot be watched (no one owns it
    // through a shared pointer) and nothing may be kept about it.
    bool watch_tree(const ParseTree& tree) {
        // Asked for every rule node's parent: the tree watched already is told inline.
        if (&tree == spec_tree_ && !spec_tree_alive_.expired()) return true;
        return watch_new_tree(tree);
    }
    bool watch_new_tree(const ParseTree& tree);
};

// A node "has" a member when it recorded at least one node under the name.
// Both roads answer alike: the native records leave out members without
// nodes, the interpreter-side ones list them empty.
bool has_nodes(const ParseNode& node, std::string_view name);

}  // namespace velmora
