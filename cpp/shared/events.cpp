#include "shared/events.hpp"

#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

struct KindInfo {
    const char* class_name;
    const char* own_field;  // null: no field of its own
    const char* message;
};

const KindInfo& info(QueryEventKind kind) {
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

void require_text(const char* field, const Value& v) {
    if (!v.is_text()) throw TypeError(std::string(field) + " must be a str, not " + v.type_name());
}

// The number of parsed statements an AntlrActions holds.
int64_t action_count(const Value& actions) {
    Value records;
    if (!actions.as_object()->get_attr("actions", records))
        throw AttributeError("'" + actions.type_name() + "' object has no attribute 'actions'");
    if (!records.is_sequence()) throw TypeError("actions must be a list, not " + records.type_name());
    return static_cast<int64_t>(records.items().size());
}

}  // namespace

const char* query_event_class_name(QueryEventKind kind) { return info(kind).class_name; }
const char* query_event_own_field(QueryEventKind kind) { return info(kind).own_field; }

QueryEvent::QueryEvent(QueryEventKind kind, Value user_id, Value project_id, Value query, Value language, Value own)
    : kind_(kind),
      user_id_(std::move(user_id)),
      project_id_(std::move(project_id)),
      query_(std::move(query)),
      language_(std::move(language)),
      own_(std::move(own)) {
    require_text("user_id", user_id_);
    require_text("project_id", project_id_);
    require_text("query", query_);
    if (!language_.is_enum() || language_.as_enum().info != &enum_info<LanguageEnum>())
        throw TypeError("language must be a LanguageEnum, not " + language_.type_name());
    switch (kind_) {
        case QueryEventKind::QueryParsed:
            if (!own_.is_object() || own_.type_name() != "AntlrActions")
                throw TypeError("actions must be an AntlrActions, not " + own_.type_name());
            break;
        case QueryEventKind::FeaturesPersisted:
            if (!own_.is_list()) throw TypeError("feature_names must be a list, not " + own_.type_name());
            break;
        case QueryEventKind::QueryEvent:
        case QueryEventKind::EchoQueryDetected:
            own_ = Value();
            break;
        default:
            require_text(info(kind_).own_field, own_);
    }
}

std::string QueryEvent::repr() const {
    std::string out = std::string(type_name()) + "(user_id=" + py_repr(user_id_) + ", project_id=" +
                      py_repr(project_id_) + ", query=" + py_repr(query_) + ", language=" + py_repr(language_);
    if (const char* field = info(kind_).own_field) out += std::string(", ") + field + "=" + py_repr(own_);
    return out + ")";
}

bool QueryEvent::get_attr(std::string_view name, Value& out) const {
    if (name == "user_id") out = user_id_;
    else if (name == "project_id") out = project_id_;
    else if (name == "query") out = query_;
    else if (name == "language") out = language_;
    else if (info(kind_).own_field && name == info(kind_).own_field) out = own_;
    else return false;
    return true;
}

bool QueryEvent::equals(const Object& other) const {
    auto* o = dynamic_cast<const QueryEvent*>(&other);
    return o && o->kind_ == kind_ && o->user_id_ == user_id_ && o->project_id_ == project_id_ &&
           o->query_ == query_ && o->language_ == language_ && o->own_ == own_;
}

size_t QueryEvent::hash() const {
    return Value::tuple({Value(static_cast<int>(kind_)), user_id_, project_id_, query_, language_, own_}).hash();
}

std::string sanitize_sql_for_logging(std::string_view sql) {
    std::string out;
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
    Value fields = make_dict({{"user_id", event.user_id()},
                              {"project_id", event.project_id()},
                              {"query", event.query()},
                              {"language", Value(event.language().as_str())}});
    Dict& f = fields.as_dict();
    LogLevel level = LogLevel::INFO;
    switch (event.kind()) {
        case QueryEventKind::QueryReceived: f.set(Value("user_agent"), event.own()); break;
        case QueryEventKind::QueryParsed: f.set(Value("action_count"), Value(action_count(event.own()))); break;
        case QueryEventKind::EchoQueryDetected: break;
        case QueryEventKind::FeaturesPersisted:
            f.set(Value("feature_names"), event.own());
            f.set(Value("feature_count"), Value(static_cast<int64_t>(event.own().items().size())));
            break;
        case QueryEventKind::QueryTranspiled:
        case QueryEventKind::HybridQueryTranspiled:
        case QueryEventKind::JDBCQueryTranspiled:
            f.set(Value("transpiled_sql"), Value(sanitize_sql_for_logging(event.own().as_str())));
            break;
        case QueryEventKind::SQLPassedThrough:
            f.set(Value("sql"), Value(sanitize_sql_for_logging(event.own().as_str())));
            break;
        case QueryEventKind::QueryEvent:
            level = LogLevel::WARNING;
            f.set(Value("event_type"), Value(event.type_name()));
            break;
    }
    log(EVENTS_LOGGER, level, info(event.kind()).message, fields);
}

}  // namespace velmora
