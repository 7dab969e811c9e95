// velmora._engine.shared.events: the event records and `emit_event`.
#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/events.hpp"

namespace velmora::bindings {
namespace {

using EventClass = py::class_<QueryEvent, Object, std::shared_ptr<QueryEvent>>;

// Binds what the event kinds share. They inherit it through the QueryEvent base, so it is bound
// once. Python expects equal objects to have equal hashes, so QueryEvent::equals and
// QueryEvent::hash must change together.
void common_members(EventClass& cls) {
    bind_members(cls, QueryEvent::member_table(QueryEventKind::QueryEvent));
    cls.def("__repr__", &QueryEvent::repr)
        .def("__eq__",
             [](const QueryEvent& a, py::object b) -> py::object {
                 // For a foreign type NotImplemented is returned, not raised. Python then tries
                 // the other operand and finally falls back to identity, so comparing an event
                 // with 3 gives False. The singleton is borrowed because this code does not own a
                 // reference to it.
                 if (!py::isinstance<QueryEvent>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                 return py::bool_(a.equals(*b.cast<std::shared_ptr<QueryEvent>>()));
             })
        .def("__hash__", &QueryEvent::hash);
}

// Creates the host class for one kind; K selects the C++ type, class name, member table and own
// field. The class is final, so Python code cannot subclass it.
template <QueryEventKind K>
void bind_kind(py::module_& m) {
    using Kind = QueryEventOf<K>;
    py::class_<Kind, QueryEvent, std::shared_ptr<Kind>> cls(m, query_event_class_name(K), py::is_final());
    bind_members(cls, QueryEvent::member_table(K));
    const char* own = query_event_own_field(K);
    // A kind without a field of its own takes four constructor arguments. One with such a field
    // takes five, the last named by `own`. The test runs at run time, so both init forms are
    // compiled for every K, and each QueryEventOf<K> must accept four and five values.
    if (!own) {
        cls.def(py::init<Value, Value, Value, Value>(), py::arg("user_id"), py::arg("project_id"), py::arg("query"),
                py::arg("language"));
        return;
    }
    cls.def(py::init<Value, Value, Value, Value, Value>(), py::arg("user_id"), py::arg("project_id"),
            py::arg("query"), py::arg("language"), py::arg(own));
}

void bind(py::module_& core) {
    py::module_ shared = submodule(core, "shared");
    py::module_ m = submodule(shared, "events");
    EventClass base(m, "QueryEvent");
    // The host passes four values and the lambda adds the kind, so an instance made through the
    // base class always has the kind QueryEvent.
    base.def(py::init([](Value user_id, Value project_id, Value query, Value language) {
                 return std::make_shared<QueryEvent>(QueryEventKind::QueryEvent, std::move(user_id),
                                                     std::move(project_id), std::move(query), std::move(language));
             }),
             py::arg("user_id"), py::arg("project_id"), py::arg("query"), py::arg("language"));
    common_members(base);
    // These calls must follow the creation of `base` above, since each class names QueryEvent as
    // its parent.
    bind_kind<QueryEventKind::QueryReceived>(m);
    bind_kind<QueryEventKind::QueryParsed>(m);
    bind_kind<QueryEventKind::EchoQueryDetected>(m);
    bind_kind<QueryEventKind::FeaturesPersisted>(m);
    bind_kind<QueryEventKind::QueryTranspiled>(m);
    bind_kind<QueryEventKind::HybridQueryTranspiled>(m);
    bind_kind<QueryEventKind::JDBCQueryTranspiled>(m);
    bind_kind<QueryEventKind::SQLPassedThrough>(m);

    m.def(
        "sanitize_sql_for_logging",
        [](const Value& sql) { return sanitize_sql_for_logging(arg<std::string>(sql, "sql")); },
        py::arg("sql"));
    // The event is passed by reference to the object the host handed over, and no copy is made
    // here.
    m.def(
        "emit_event",
        [](const Value& event) { emit_event(*arg<Required<QueryEvent>>(event, "event")); },
        py::arg("event"));
}

}  // namespace

void bind_events(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
