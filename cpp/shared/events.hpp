// Life-cycle events of a query: immutable records that say who ran which
// query in which language and what happened to it; each is written to the
// log as one structured record.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "shared/enums.hpp"
#include "shared/members.hpp"
#include "shared/value.hpp"

namespace velmora {

// The closed family: the bare base record and the eight kinds.
enum class QueryEventKind {
    QueryEvent,
    QueryReceived,
    QueryParsed,
    EchoQueryDetected,
    FeaturesPersisted,
    QueryTranspiled,
    HybridQueryTranspiled,
    JDBCQueryTranspiled,
    SQLPassedThrough,
};

// The class name of a kind.
const char* query_event_class_name(QueryEventKind kind);
// The name of the kind's own field ("user_agent", "actions", ...), or null.
const char* query_event_own_field(QueryEventKind kind);

inline constexpr const char* EVENTS_LOGGER = "velmora._engine.shared.events";

class QueryEvent : public Object {
public:
    // Checks every field: texts for the texts, a LanguageEnum member for
    // `language`, an AntlrActions for `actions` and a list for
    // `feature_names`; anything else is a TypeError. `own` is the kind's own
    // field, None for kinds without one.
    QueryEvent(QueryEventKind kind, Value user_id, Value project_id, Value query, Value language, Value own = Value());

    QueryEventKind kind() const { return kind_; }
    const std::string& user_id() const { return user_id_; }
    const std::string& project_id() const { return project_id_; }
    const std::string& query() const { return query_; }
    LanguageEnum language() const { return language_; }
    // The kind's own field: a text, the AntlrActions of QueryParsed, the
    // list of FeaturesPersisted; None for kinds without one.
    const Value& own() const { return own_; }

    static constexpr std::string_view arg_label = "a QueryEvent";
    // The table of a kind: the common fields, then the kind's own.
    static const MemberTable& member_table(QueryEventKind kind);
    const MemberTable* members() const override { return &member_table(kind_); }
    std::string type_name() const override { return query_event_class_name(kind_); }
    std::string repr() const override;
    bool equals(const Object& other) const override;
    size_t hash() const override;

private:
    QueryEventKind kind_;
    std::string user_id_, project_id_, query_;
    LanguageEnum language_;
    Value own_;
};

// One kind of the family as its own type, so that a record keeps its class
// wherever it goes.
template <QueryEventKind K>
class QueryEventOf final : public QueryEvent {
public:
    QueryEventOf(Value user_id, Value project_id, Value query, Value language, Value own = Value())
        : QueryEvent(K, std::move(user_id), std::move(project_id), std::move(query), std::move(language),
                     std::move(own)) {}
};

using QueryReceived = QueryEventOf<QueryEventKind::QueryReceived>;
using QueryParsed = QueryEventOf<QueryEventKind::QueryParsed>;
using EchoQueryDetected = QueryEventOf<QueryEventKind::EchoQueryDetected>;
using FeaturesPersisted = QueryEventOf<QueryEventKind::FeaturesPersisted>;
using QueryTranspiled = QueryEventOf<QueryEventKind::QueryTranspiled>;
using HybridQueryTranspiled = QueryEventOf<QueryEventKind::HybridQueryTranspiled>;
using JDBCQueryTranspiled = QueryEventOf<QueryEventKind::JDBCQueryTranspiled>;
using SQLPassedThrough = QueryEventOf<QueryEventKind::SQLPassedThrough>;

// Line feeds, tabs and carriage returns written as the escapes \n, \t and \r.
std::string sanitize_sql_for_logging(std::string_view sql);

// Writes one record at the kind's level with its message and fields.
void emit_event(const QueryEvent& event);

}  // namespace velmora
