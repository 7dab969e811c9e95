/*
 * Checks and queries the records of a parsed request. An action tests that its data is a dict
 * whenever data is put in, so later reads of the dict need no test; its kind and its "properties"
 * are tested at each read instead. The list-level questions about kinds rest on get_action_type,
 * so a record without a valid kind can end a yes/no query with a TypeError. Filtering and listing
 * hand on the same actions and records, so a write through a result also reaches the source.
 */
#include "parser/model/antlr_actions.hpp"

#include "shared/errors.hpp"

namespace velmora {

namespace {

// The names come from the same macro list as the AntlrSetValue enumerators, so a member's number
// is also the index of its name here; the cast in set_value_member relies on that.
const EnumInfo kAntlrSetValueEnum{"AntlrSetValueEnum", {
#define VELMORA_X(m) #m,
                                                          VELMORA_ANTLR_SET_VALUES(VELMORA_X)
#undef VELMORA_X
                                                      }};

Value require_dict(Value data) {
    if (!data.is_dict()) throw TypeError("data must be a dict, not " + data.type_name());
    return data;
}

// Whether `needle` is in `haystack` as the host's `in` tests it.
bool contains(const Value& haystack, std::string_view needle) {
    // Text is searched for a substring, a sequence for an equal item, a dict for a key: "PARSING"
    // is found in the text "PRE-PARSING" but not in the list ["PRE-PARSING"].
    if (haystack.is_text()) return haystack.as_str().find(needle) != std::string::npos;
    if (haystack.is_sequence()) {
        for (const Value& item : haystack.items())
            if (item == Value(needle)) return true;
        return false;
    }
    if (haystack.is_dict()) return haystack.as_dict().contains(Value(needle));
    throw TypeError("argument of type '" + haystack.type_name() + "' is not iterable");
}

}  // namespace

const EnumInfo& antlr_set_value_info() { return kAntlrSetValueEnum; }

Value set_value_member(AntlrSetValue member) {
    return Value(EnumMember{&kAntlrSetValueEnum, static_cast<int>(member)});
}

// ---------------------------------------------------------------- AntlrAction

AntlrAction::AntlrAction(Value data) : data_(require_dict(std::move(data))) {}

std::shared_ptr<AntlrAction> AntlrAction::from_dict(Value data) { return std::make_shared<AntlrAction>(std::move(data)); }

void AntlrAction::set_data(Value data) { data_ = require_dict(std::move(data)); }

Value AntlrAction::get(const Value& key, const Value& default_value) const {
    return data_.as_dict().get_or(key, default_value);
}

void AntlrAction::set(const Value& key, Value value) { data_.as_dict().set(key, std::move(value)); }

OlvexActionType AntlrAction::get_action_type() const {
    const Value* kind = data_.as_dict().get(Value("action_type"));
    // A missing entry is read as None, so it ends in the same throw as an entry of the wrong type.
    const Value found = kind != nullptr ? *kind : Value();
    // The member table is compared too: a member of another enumeration can have the same index,
    // and the cast would turn it into an unrelated action type.
    if (found.is_enum() && found.as_enum().info == &enum_info<OlvexActionType>())
        return static_cast<OlvexActionType>(found.as_enum().index);
    throw TypeError("action_type must be a member of OlvexActionType, not " + found.type_name());
}

const Dict* AntlrAction::properties() const {
    const Value* props = data_.as_dict().get(Value("properties"));
    if (props == nullptr) return nullptr;
    // Only an absent entry counts as having no properties; one that is present but None throws
    // here like any other non-dict.
    if (!props->is_dict()) throw TypeError("properties must be a dict, not " + props->type_name());
    return &props->as_dict();
}

Value AntlrAction::get_property(const Value& key, const Value& default_value) const {
    const Dict* props = properties();
    return props != nullptr ? props->get_or(key, default_value) : default_value;
}

bool AntlrAction::has_property(const Value& key) const {
    const Dict* props = properties();
    return props != nullptr && props->contains(key);
}

bool AntlrAction::is_temporary_create() const {
    if (get_action_type() != OlvexActionType::CREATE_FEATURES) return false;
    return get_property(Value("mode_temporary")) == Value("TEMPORARY");
}

// ---------------------------------------------------------------- AntlrActions

AntlrActions::AntlrActions(std::vector<AntlrActionPtr> actions, std::optional<std::string> debug_logs,
                           Value comment_tokens)
    : actions(std::move(actions)), debug_logs(std::move(debug_logs)), comment_tokens(std::move(comment_tokens)) {}

AntlrActions AntlrActions::from_dict_list(const Value& data_list, std::optional<std::string> debug_logs,
                                          Value comment_tokens) {
    if (!data_list.is_sequence()) throw TypeError("data_list must be a list, not " + data_list.type_name());
    std::vector<AntlrActionPtr> built;
    built.reserve(data_list.items().size());
    for (const Value& record : data_list.items()) built.push_back(AntlrAction::from_dict(record));
    return AntlrActions(std::move(built), std::move(debug_logs), std::move(comment_tokens));
}

const AntlrActionPtr& AntlrActions::at(int64_t index) const {
    const auto n = static_cast<int64_t>(actions.size());
    // With three actions, -1 becomes 2 and is found, while -4 becomes -1, stays negative and
    // throws.
    if (index < 0) index += n;
    if (index < 0 || index >= n) throw IndexError("list index out of range");
    return actions[static_cast<size_t>(index)];
}

AntlrActions AntlrActions::where_type(OlvexActionType type) const {
    std::vector<AntlrActionPtr> matching;
    for (const auto& action : actions)
        if (action->get_action_type() == type) matching.push_back(action);
    return AntlrActions(std::move(matching));
}

bool AntlrActions::any_of_type(OlvexActionType type) const {
    // The loop stops at the first match, so a record with an invalid kind throws only when it
    // comes before one; where_type reads every record.
    for (const auto& action : actions)
        if (action->get_action_type() == type) return true;
    return false;
}

bool AntlrActions::includes_any(std::span<const OlvexActionType> types) const {
    for (OlvexActionType type : types)
        if (any_of_type(type)) return true;
    return false;
}

bool AntlrActions::is_explain_parsing_only() const {
    if (!is_explain_only()) return false;
    for (const auto& action : where_type(OlvexActionType::EXPLAIN).actions) {
        // A missing "output" is read as an empty list and does not match. One matching EXPLAIN is
        // enough, whatever the other actions are.
        if (contains(action->get(Value("output"), Value::list()), "PARSING")) return true;
    }
    return false;
}

bool AntlrActions::is_multistatement() const {
    using T = OlvexActionType;
    std::vector<const AntlrAction*> counted;
    for (const auto& action : actions) {
        T type = action->get_action_type();
        if (type == T::EXPLAIN || type == T::DESCRIBE || type == T::FORMAT || type == T::USE_GLOBAL_PROPERTIES) continue;
        counted.push_back(action.get());
    }
    // The first action that is not exempt settles the answer by the size of the whole counted
    // list, exempt actions included. SELECT plus a lasting CREATE FEATURES counts 2 and gives
    // true; EXPLAIN plus that CREATE FEATURES counts 1 and gives false; two SELECTs leave the loop
    // and give false.
    for (const AntlrAction* action : counted) {
        T type = action->get_action_type();
        const bool exempt = action->is_temporary_create() || type == T::SELECT_FEATURES ||
                            type == T::PREPARE_PREPARED_STATEMENT;
        if (!exempt) return counted.size() >= 2;
    }
    return false;
}

bool AntlrActions::has_transaction_boundaries() const {
    return any_of_type(OlvexActionType::START_TRANSACTION) && any_of_type(OlvexActionType::COMMIT_TRANSACTION);
}

Value AntlrActions::to_dict_list() const {
    Value out = Value::list();
    for (const auto& action : actions) out.items().push_back(action->data());
    return out;
}

bool AntlrActions::operator==(const AntlrActions& other) const {
    if (actions.size() != other.actions.size() || debug_logs != other.debug_logs ||
        !(comment_tokens == other.comment_tokens))
        return false;
    // The sizes are equal by now, so one index fits both lists. The records are compared, not the
    // pointers: lists built separately from equal records are equal.
    for (size_t i = 0; i < actions.size(); ++i)
        if (!(actions[i]->data() == other.actions[i]->data())) return false;
    return true;
}

}  // namespace velmora
