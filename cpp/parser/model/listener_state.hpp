// What the statement listener learns during one walk: the strategy that
// reads nodes, the action records, and the value store keyed by value
// context (AntlrSetValue) and, within a context, by node hash.
//
// The store enforces the nesting rules at every write, so listener code need
// not repeat them: nothing is stored or dropped while INSIDE_SQL_QUERY holds a
// value (except INSIDE_SQL_QUERY itself); SELECT_FEATURE stores nothing inside
// a nested query (NESTED_QUERY_NAME); a map stored inside a nested query gains
// "nested_query_name", and its "FEATURE_OR_FIELD_*" kind becomes the field
// kind inside a nested query and the feature kind outside.
//
// Listener code typically does:
//   std::string h = state.get_hash_and_log(node, "IntegerLiteral");
//   state.set_value(AntlrSetValue::REGISTER_FEATURE, record, h);
//   params.push_back(state.display_feature(child));
//   state.add_action(action_record, query_num);
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/contexts/context_functions.hpp"
#include "parser/contexts/parse_scopes.hpp"
#include "parser/model/antlr_actions.hpp"
#include "parser/tree/parse_tree.hpp"
#include "shared/value.hpp"

namespace velmora {

// A map of the given entries, whose keys the caller knows to be distinct:
// appended in order without looking for them. `room`: entries the map is
// to gain later (an action record gains its "query_num" when the state
// takes it).
Value new_record(std::initializer_list<std::pair<std::string_view, Value>> entries, size_t room = 0);

// Entries a token or feature record gains when its statement lists it: its
// name (a comment, which few have, grows the record).
inline constexpr size_t kListingRoom = 1;

// The entry an action record gains when the state takes it: its
// "query_num".
inline constexpr size_t kActionRoom = 1;

// The position entries (start and stop line and column) of a record.
inline constexpr size_t kPositionEntries = 4;

class GlobalListenerState {
public:
    // `actions`: a list Value to append to when it is a non-empty list,
    // otherwise a new list is started.
    explicit GlobalListenerState(std::shared_ptr<const ParseScopes> scopes = default_parse_scopes(),
                                 Value actions = Value());

    const std::shared_ptr<const ParseScopes>& parser_rule_contexts() const { return scopes_; }
    const ParseScopes& scopes() const { return *scopes_; }

    // The strategy's reads, for node values and tree nodes.
    std::optional<std::string> get_class_name(const Value& ctx) const { return scopes_->get_class_name(ctx); }
    std::optional<std::string> get_class_name(const ParseNode& node) const { return scopes_->get_class_name(node); }
    std::string get_hash(const Value& ctx) const { return scopes_->get_hash(ctx); }
    // A walk asks for the hash of many nodes more than once: a host's
    // strategy is asked once per node and state.
    std::string get_hash(const ParseNode& node) const;
    std::optional<std::string> get_text(const Value& ctx, bool escaped = false) const {
        return scopes_->get_text(ctx, escaped);
    }
    std::optional<std::string> get_text(const ParseNode& node, bool escaped = false) const {
        return scopes_->get_text(node, escaped);
    }
    std::string raise_if_feature_used_still_id(const Value& value) const {
        return scopes_->raise_if_feature_used_still_id(value);
    }

    // Empties the value store (marks included); the actions stay.
    void init_values();
    // Appends a new dict: the action's entries, then "query_num".
    void add_action(const Value& action, int64_t query_num = 0);
    // The same, taking over a dict that only the caller held instead of
    // copying it.
    void add_action(Value&& action, int64_t query_num = 0);
    // The action list itself (a list Value shared with the state).
    const Value& get_actions() const { return actions_; }

    void set_value(AntlrSetValue context, Value feature_value, const std::optional<std::string>& feature_hash = {});
    void set_value(AntlrSetValue context, Value feature_value, const std::string& feature_hash);
    Value drop_value(AntlrSetValue context, const std::optional<std::string>& feature_hash = {});
    Value get_value(AntlrSetValue context, const std::optional<std::string>& feature_hash = {},
                    const Value& default_value = Value()) const;
    Value get_values(AntlrSetValue context, const Value& default_value = Value()) const;
    // The value a context holds, read in place without a copy (null when it
    // holds None or nothing): valid until the store next changes.
    const Value* peek_value(AntlrSetValue context) const {
        if (is_listing_context(context)) as_maps();
        const Value* held = entry(context);
        return held != nullptr && !held->is_none() ? held : nullptr;
    }
    // Calls visit(hash, value) for each value a list context (REGISTER_TOKEN,
    // REGISTER_FEATURE, SELECT_FEATURE) holds, hashes in the order they were
    // first stored; leaves the store as it is.
    template <class Visit>
    void for_each_listed(AntlrSetValue context, Visit&& visit) const {
        if (typed_) {
            for (const ListedByHash::Entry& e : listed_[listing_of(context)].entries()) {
                visit(e.hash, e.first);
                for (const Value& v : e.more) visit(e.hash, v);
            }
            return;
        }
        const Value* by_hash = entry(context);
        if (by_hash == nullptr || !by_hash->is_dict()) return;
        for (const auto& [hash, values] : by_hash->as_dict().items()) {
            if (!values.is_sequence()) continue;
            for (const Value& v : values.items()) visit(hash, v);
        }
    }

    // The key of a child among its parent's parameters: its name, its
    // feature hash, its token's text or hash, or an "UNKNOWN! " text.
    std::optional<std::string> display_feature(const Value& node, bool none_if_not_exist = false,
                                               bool value_if_possible = false) const;
    std::optional<std::string> display_feature(const ParseNode& node, bool none_if_not_exist = false,
                                               bool value_if_possible = false) const;

    // Registers the literal or token of `node` (a node or a text) under
    // REGISTER_TOKEN and returns the node's hash.
    std::string get_hash_and_log(const Value& node, std::string_view type_, bool can_be_none = false);
    std::string get_hash_and_log(const ParseNode& node, std::string_view type_, bool can_be_none = false);

    // The store itself: a dict from AntlrSetValueEnum members to entries.
    // Seen this way, the list contexts are held as maps until the store is
    // next emptied (init_values), so that the host may change them in place.
    const Value& values() const {
        as_maps();
        return values_;
    }
    void set_values(Value values);

    // Whether no one reads a top-level statement's token and feature records
    // once the statement has listed them: true of a state the engine makes
    // for one walk of its own listener, never of one a host made and may
    // read after the walk. The listing may then complete and hand over the
    // records themselves instead of copies.
    bool records_end_with_listing() const { return records_end_with_listing_; }
    void set_records_end_with_listing() { records_end_with_listing_ = true; }

    // The values one list context holds by node hash, while the store holds
    // them itself: a list per hash costs two allocations and a map entry, and
    // a walk stores thousands of hashes that nothing but the statement's
    // listing and display_feature reads. Entries keep the order in which
    // their hashes were first stored, and each its values in order.
    class ListedByHash {
    public:
        struct Entry {
            Value hash;
            uint64_t digest;
            Value first;              // most hashes hold one value
            std::vector<Value> more;  // the others, in order
        };
        static uint64_t digest_of(std::string_view hash);
        bool empty() const { return entries_.empty(); }
        const std::vector<Entry>& entries() const { return entries_; }
        const Entry* find(std::string_view hash, uint64_t digest) const;
        // Adds `value` under the hash unless an equal value is there.
        void add(const std::string& hash, uint64_t digest, Value value);
        // The map by hash of lists the host sees; the entries are emptied.
        Value take_map();
        void clear();

    private:
        struct Slot {
            uint32_t at = 0;  // 1 + the entry's place, 0 while free
            uint32_t tag = 0;
        };
        std::vector<Entry> entries_;
        std::vector<Slot> slots_;  // open addressing, at most half full
        void grow();
    };
    static bool is_listing_context(AntlrSetValue c) {
        return c == AntlrSetValue::REGISTER_TOKEN || c == AntlrSetValue::REGISTER_FEATURE ||
               c == AntlrSetValue::SELECT_FEATURE;
    }
    static size_t listing_of(AntlrSetValue c) {
        return c == AntlrSetValue::REGISTER_TOKEN ? 0 : c == AntlrSetValue::REGISTER_FEATURE ? 1 : 2;
    }

private:
    template <class Node>
    std::optional<std::string> display(const Node& node, bool none_if_not_exist, bool value_if_possible) const;
    template <class Node>
    std::string hash_and_log(const Node& node, std::string_view type_, bool can_be_none);

    const Value* entry(AntlrSetValue context) const;
    const Value* placed(AntlrSetValue context) const;
    // The checks and changes of every write, before it is stored; false
    // when the value is not to be stored.
    bool prepare_write(AntlrSetValue context, Value& value);
    bool holds(AntlrSetValue context) const;
    bool holds_under(AntlrSetValue context, const std::string& hash) const;
    bool holds_listed(AntlrSetValue context, const std::string& hash, uint64_t digest) const;
    // Moves the list contexts' values into the store as the maps by hash
    // of lists it holds for the host, and keeps them there until the store
    // is emptied; nothing while they are there already.
    void as_maps() const;
    // Where each context's key was added to the store, in the order of
    // addition, for as_maps() to put the list contexts among the others.
    void note_added(AntlrSetValue context) { added_at_[static_cast<size_t>(context)] = next_added_++; }

    std::shared_ptr<const ParseScopes> scopes_;
    Value actions_;
    Value values_;
    bool records_end_with_listing_ = false;
    // Emptied maps of earlier statements' stores, for the maps by hash of
    // the next ones (init_values).
    std::vector<Value> spare_maps_;
    // Empties the store for the next statement, keeping what it made that
    // no one else holds; false when the store is not the state's alone.
    bool recycle_store();
    Value take_map();
    // The list contexts' values, while `typed_`; otherwise the store holds
    // them as maps (a host has seen or replaced the store).
    mutable std::array<ListedByHash, 3> listed_;
    mutable bool typed_ = true;
    static constexpr size_t kContextCount = static_cast<size_t>(AntlrSetValue::INSIDE_SQL_QUERY) + 1;
    std::array<uint64_t, kContextCount> added_at_{};
    uint64_t next_added_ = 0;
    // The reading of the engine's own strategies (none for a host's).
    std::optional<NodeReading> reading_;
    // Their node hashes, none shared by two positions.
    mutable DistinctNodeHashes node_hashes_of_walk_;
    // The hashes a host's strategy made so far, per tree; the tree is held
    // so that no other tree takes its address. The last tree asked about is
    // last.
    struct TreeHashes {
        std::shared_ptr<const ParseTree> tree;
        std::vector<uint32_t> slots;  // per node and view: 1 + the entry of `hashes`, 0 while not made
        std::vector<std::string> hashes;
    };
    mutable std::vector<TreeHashes> node_hashes_;
    // Where each context sits in the store, for the store and key set seen
    // last: every record a walk writes asks about several contexts.
    struct ContextPlaces {
        static constexpr size_t kCount = static_cast<size_t>(AntlrSetValue::INSIDE_SQL_QUERY) + 1;
        const Dict* store = nullptr;
        uint64_t stamp = 0;
        std::array<int32_t, kCount> place{};
    };
    mutable ContextPlaces places_;
};

}  // namespace velmora
