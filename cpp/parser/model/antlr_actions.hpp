// The parsed form of one request: one action record per statement action, in
// the listener's order, with the parse's debug log and the query's comments.
//
// A record is a dict Value ("action_type" an OlvexActionType member,
// "properties", "query_num" and entries of its kind). Records are shared,
// never copied: every query hands out the same action objects and dicts, so
// an entry written through one holder is seen through all.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/enums.hpp"
#include "shared/value.hpp"

namespace velmora {

// The contexts of the listener's value store.
#define VELMORA_ANTLR_SET_VALUES(X)                                                                              \
    X(FEATURE_NAME) X(REGISTER_FEATURE) X(REGISTER_TOKEN) X(REGISTER_NAMESPACE) X(SELECT_FEATURE) X(WHEN_CLAUSE) \
    X(ALIASES) X(TAGS) X(FEATURE_COMMENTS) X(RELATION_DEFAULT) X(SINGLE_GROUPING_SET) X(COMPLEX_TYPE)            \
    X(QUERY_PROPERTIES_QNW) X(QUERY_PROPERTIES_QS) X(NAMESPACE_USE) X(NAMESPACE_IN) X(NAMESPACE_FROM)            \
    X(QUERY_PROPERTIES_SUBQUERY) X(NESTED_QUERY_NAME) X(NAMED_QUERY_DETAILS) X(NAMED_QUERY_DETAILS_PLUS)         \
    X(REGISTER_QUERY) X(CONTEXT) X(KEYS_ANALYTICS) X(KEYS_INFERENCE) X(NOTIFICATION_EMAIL) X(OWNER)              \
    X(CURRENT_TYPE) X(SELECT_SINGLE_TABLE) X(INSIDE_SQL_QUERY)

enum class AntlrSetValue : int {
#define VELMORA_X(m) m,
    VELMORA_ANTLR_SET_VALUES(VELMORA_X)
#undef VELMORA_X
};

// The member table of AntlrSetValueEnum (not one of the shared vocabulary's).
const EnumInfo& antlr_set_value_info();
Value set_value_member(AntlrSetValue member);

struct ParserOpts {
    bool debug = false;
    bool operator==(const ParserOpts&) const = default;
};

class AntlrAction {
public:
    // `data` must be a dict; it is held, not copied.
    explicit AntlrAction(Value data);
    static std::shared_ptr<AntlrAction> from_dict(Value data);

    const Value& data() const { return data_; }
    void set_data(Value data);
    Value get(const Value& key, const Value& default_value = Value()) const;
    void set(const Value& key, Value value);
    // The "action_type" entry; a TypeError naming OlvexActionType when it is
    // missing or not a member of that enumeration.
    OlvexActionType get_action_type() const;
    Value get_property(const Value& key, const Value& default_value = Value()) const;
    bool has_property(const Value& key) const;
    bool is_temporary_create() const;

private:
    const Dict* properties() const;
    Value data_;
};

using AntlrActionPtr = std::shared_ptr<AntlrAction>;

class AntlrActions {
public:
    AntlrActions() = default;
    AntlrActions(std::vector<AntlrActionPtr> actions, std::optional<std::string> debug_logs = std::nullopt,
                 Value comment_tokens = Value());
    // One action per record, each holding its record; a record that is not a
    // dict is a TypeError and nothing is built.
    static AntlrActions from_dict_list(const Value& data_list, std::optional<std::string> debug_logs = std::nullopt,
                                       Value comment_tokens = Value());

    std::vector<AntlrActionPtr> actions;
    std::optional<std::string> debug_logs;
    Value comment_tokens;  // a list of comment-token dicts, or None

    size_t size() const { return actions.size(); }
    // Negative indexes count from the end; outside either end an IndexError.
    const AntlrActionPtr& at(int64_t index) const;

    // The same action objects, without debug logs and comment tokens.
    AntlrActions where_type(OlvexActionType type) const;
    bool any_of_type(OlvexActionType type) const;
    bool includes_any(std::span<const OlvexActionType> types) const;
    bool includes_any(std::initializer_list<OlvexActionType> types) const {
        return includes_any(std::span<const OlvexActionType>(types.begin(), types.size()));
    }
    bool is_explain_only() const { return any_of_type(OlvexActionType::EXPLAIN); }
    bool is_format_only() const { return any_of_type(OlvexActionType::FORMAT); }
    bool is_prepared_statement() const { return any_of_type(OlvexActionType::PREPARE_PREPARED_STATEMENT); }
    // An EXPLAIN whose "output" holds "PARSING".
    bool is_explain_parsing_only() const;
    // At least two counted actions (EXPLAIN, DESCRIBE, FORMAT and USE never
    // count) of which one is not exempt (a temporary CREATE FEATURES, a
    // SELECT or a prepared statement).
    bool is_multistatement() const;
    bool has_transaction_boundaries() const;
    // The records themselves, in order.
    Value to_dict_list() const;

    bool operator==(const AntlrActions& other) const;
};

}  // namespace velmora
