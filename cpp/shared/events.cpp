/*
 * Builds checked query events and turns them into structured log records. One table, indexed by
 * kind, supplies the class names, own-field names and messages that the constructor, the member
 * tables and emit_event share. The constructor settles the type of the kind's own value, so
 * emit_event reads it as a text or a list without testing again. Only the statement list inside an
 * actions object is left to be checked at emission.
 */
#include "shared/events.hpp"

#include "shared/credentials.hpp"
#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"

namespace velmora {

namespace {

struct KindInfo {
    const char* class_name;
    const char* own_field;  // null: no field of its own
    const char* message;
};

const KindInfo& info(QueryEventKind kind) {
    // The enumerator is the index, with no bounds check, so the rows must keep the declaration
    // order of QueryEventKind: QueryParsed is 2 and takes the third row. A new kind needs its row
    // at the same position.
    static const KindInfo table[] = {
        {"QueryEvent", nullptr, "Unknown event"},
        {"QueryReceived", "user_agent", "Query received"},
        {"QueryParsed", "actions", "Query parsed"},
        {"EchoQueryDetected", nullptr, "Echo query detected"},
        {"FeaturesPersisted", "feature_names", "Features persisted"},
        {"QueryTranspiled", "transpiled_sql", "Query transpiled"},
        {"HybridQueryTranspiled", "transpiled_sql", "Hybrid query transpiled"},
        {"JDBCQueryTranspiled", "transpiled_sql", "JDBC query transpiled"},
        {"SQLPassedThrough", "sql", "SQL passed through"},
    };
    return table[static_cast<int>(kind)];
}

std::string require_text(const char* field, const Value& v) { return Codec<std::string>::from(v, ArgSite{field}); }

// The number of parsed statements an AntlrActions holds.
int64_t action_count(const Value& actions) {
    // The value is used as an object without a test: the caller passes the own value of a
    // QueryParsed event, which the constructor has already checked.
    Value records;
    if (!actions.as_object()->get_attr("actions", records))
        throw AttributeError("'" + actions.type_name() + "' object has no attribute 'actions'");
    if (!records.is_sequence()) throw TypeError("actions must be a list, not " + records.type_name());
    return static_cast<int64_t>(records.items().size());
}

}  // namespace

const char* query_event_class_name(QueryEventKind kind) { return info(kind).class_name; }
const char* query_event_own_field(QueryEventKind kind) { return info(kind).own_field; }

// Members are initialised in declaration order, so of several wrong arguments the first among
// user_id, project_id, query and language is reported; the own value is checked last, in the body.
QueryEvent::QueryEvent(QueryEventKind kind, Value user_id, Value project_id, Value query, Value language, Value own)
    : kind_(kind),
      user_id_(require_text("user_id", user_id)),
      project_id_(require_text("project_id", project_id)),
      query_(require_text("query", query)),
      language_(Codec<ExactMember<LanguageEnum>>::from(language, ArgSite{"language"})),
      own_(std::move(own)) {
    switch (kind_) {
        case QueryEventKind::QueryParsed:
            // The class is recognised by its type name. Whether the object really holds a list of
            // statements is not examined here but in action_count.
            if (!own_.is_object() || own_.type_name() != "AntlrActions")
                throw TypeError("actions must be an AntlrActions, not " + own_.type_name());
            break;
        case QueryEventKind::FeaturesPersisted:
            if (!own_.is_list()) throw TypeError("feature_names must be a list, not " + own_.type_name());
            break;
        case QueryEventKind::QueryEvent:
        case QueryEventKind::EchoQueryDetected:
            // Whatever was passed for a kind without an own field is dropped, so it cannot affect
            // equality, the hash or the printed form.
            own_ = Value();
            break;
        default:
            // This branch needs a non-null own_field in the kind's table row. A kind without one
            // has to be listed in the case above, or a null name would reach require_text.
            own_ = Value(require_text(info(kind_).own_field, own_));
    }
}

const MemberTable& QueryEvent::member_table(QueryEventKind kind) {
    // Built on the first call and kept from then on, which lets members() hand out plain pointers
    // to the tables.
    static const auto tables = [] {
        std::vector<std::unique_ptr<MemberTable>> out;
        const auto common = [](const char* class_name) {
            return MemberTableBuilder<QueryEvent>(class_name)
                .attribute("user_id", &QueryEvent::user_id)
                .attribute("project_id", &QueryEvent::project_id)
                .attribute("query", &QueryEvent::query)
                .attribute("language", &QueryEvent::language);
        };
        // The loop ends at the last enumerator. A kind declared after SQLPassedThrough would get
        // no table, and the lookup below would index past the end, unless this bound moves with
        // it.
        for (int k = 0; k <= static_cast<int>(QueryEventKind::SQLPassedThrough); ++k) {
            const KindInfo& kind_info = info(static_cast<QueryEventKind>(k));
            auto builder = common(kind_info.class_name);
            if (kind_info.own_field) builder.attribute(kind_info.own_field, &QueryEvent::own);
            out.push_back(std::make_unique<MemberTable>(builder));
        }
        return out;
    }();
    return *tables[static_cast<size_t>(kind)];
}

std::string QueryEvent::repr() const {
    std::string out = std::string(type_name()) + "(";
    bool first = true;
    // The fields come from the kind's member table, so an EchoQueryDetected prints the four common
    // ones and a QueryReceived adds user_agent as a fifth.
    for (const Member* m : members()->fields()) {
        if (!first) out += ", ";
        first = false;
        out += m->name() + "=" + py_repr(m->get(*this));
    }
    return out + ")";
}

bool QueryEvent::equals(const Object& other) const {
    // The cast goes to the base class and the kind is compared as data, so a plain QueryEvent
    // built with a kind can equal the QueryEventOf record of that kind.
    auto* o = dynamic_cast<const QueryEvent*>(&other);
    return o && o->kind_ == kind_ && o->user_id_ == user_id_ && o->project_id_ == project_id_ &&
           o->query_ == query_ && o->language_ == language_ && o->own_ == own_;
}

size_t QueryEvent::hash() const {
    // Covers the same six fields as equals, so that equal events hash alike; a field added to one
    // must be added to the other.
    return Value::tuple({Value(static_cast<int>(kind_)), Value(user_id_), Value(project_id_), Value(query_),
                         enum_value(language_), own_})
        .hash();
}

std::string sanitize_sql_for_logging(std::string_view sql) {
    std::string out;
    // A lower bound, since each escape adds one character. A backslash already in the text is
    // copied unchanged.
    out.reserve(sql.size());
    for (char c : sql) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

void emit_event(const QueryEvent& event) {
    // The event is its log line: when the events logger drops the line's
    // level, the fields (the masked query text above all) are not gathered.
    // The statement count is read first all the same, so that an actions
    // object without statements is refused whatever the level.
    const QueryEventKind kind = event.kind();
    const LogLevel level = kind == QueryEventKind::QueryEvent ? LogLevel::WARNING : LogLevel::INFO;
    const int64_t statements = kind == QueryEventKind::QueryParsed ? action_count(event.own()) : 0;
    if (!log_enabled(EVENTS_LOGGER, level)) return;
    // A log line outlives the request: the credentials a CREATE of a source
    // connection writes in its text stay out of it.
    Value fields = make_dict({{"user_id", Value(event.user_id())},
                              {"project_id", Value(event.project_id())},
                              {"query", Value(mask_credentials_in_text(event.query()))},
                              {"language", Value(enum_name(event.language()))}});
    // A reference into the dict held by fields, so the entries set below are part of what log
    // receives.
    Dict& f = fields.as_dict();
    switch (kind) {
        case QueryEventKind::QueryReceived: f.set(Value("user_agent"), event.own()); break;
        // Just the number goes into the record, not the actions object: a query parsed into three
        // statements logs 3.
        case QueryEventKind::QueryParsed: f.set(Value("action_count"), Value(statements)); break;
        case QueryEventKind::EchoQueryDetected: break;
        case QueryEventKind::FeaturesPersisted:
            f.set(Value("feature_names"), event.own());
            f.set(Value("feature_count"), Value(static_cast<int64_t>(event.own().items().size())));
            break;
        case QueryEventKind::QueryTranspiled:
        case QueryEventKind::HybridQueryTranspiled:
        case QueryEventKind::JDBCQueryTranspiled:
            // Masking runs first, on the text with its real line breaks, and escaping then works
            // on the masked result. as_str() relies on the constructor having stored a text for
            // these kinds.
            f.set(Value("transpiled_sql"),
                  Value(sanitize_sql_for_logging(mask_credentials_in_text(event.own().as_str()))));
            break;
        case QueryEventKind::SQLPassedThrough:
            f.set(Value("sql"), Value(sanitize_sql_for_logging(mask_credentials_in_text(event.own().as_str()))));
            break;
        case QueryEventKind::QueryEvent:
            f.set(Value("event_type"), Value(event.type_name()));
            break;
    }
    log(EVENTS_LOGGER, level, info(kind).message, fields);
}

}  // namespace velmora
