// velmora._engine.shared.query_mode: request routing and the hybrid SQL
// rewriter.
#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/hybrid_rewriter.hpp"
#include "shared/query_mode.hpp"

namespace velmora::bindings {
namespace {

// The explicit test is needed because pybind11's cast to std::string accepts bytes too. A callback
// that returns None gives "the callback must return a str, not NoneType". Instances of str
// subclasses pass.
std::string text_result(const py::object& result, const char* who) {
    if (!PyUnicode_Check(result.ptr()))
        throw TypeError(std::string(who) + " must return a str, not " +
                        py::type::handle_of(result).attr("__name__").cast<std::string>());
    return result.cast<std::string>();
}

// Adapts a Python callable of one argument to the engine's callback type. The lambda holds its own
// reference to fn, so the callable lives as long as the callback. Copying or destroying that
// callback changes a Python reference count and therefore needs the GIL.
HybridSQLRewriter::Callback callback_of(py::object fn) {
    return [fn](const std::string& olvex_query) { return text_result(fn(olvex_query), "the callback"); };
}

// The rewriter as the host holds it: the translator stays the host's own
// callable.
class PyHybridSQLRewriter : public HybridSQLRewriter {
public:
    // Stores the callable before the rewrite starts, so _translator can be read during the run and
    // still afterwards, even when the rewrite throws. The lambda holds a second reference, so it
    // does not depend on the member. The translator is called with two arguments, the number and
    // the query text, whereas a plain callback gets the text alone.
    std::string rewrite_with(const std::string& query, py::object t) {
        translator_object = t;
        return rewrite(query, [t](int64_t number, const std::string& olvex_query) {
            return text_result(t(number, olvex_query), "the translator");
        });
    }
    // Starts out as a null handle, not as None, which is how the _translator property recognises
    // that rewrite_with has not run yet. Each further rewrite replaces it.
    py::object translator_object;
};

void bind(py::module_& core) {
    py::module_ shared = submodule(core, "shared");
    py::module_ m = submodule(shared, "query_mode");
    // Arguments come in as bare handles and are converted by arg under their Python names, so a
    // wrong type is reported by the engine's conversion and not by a failed overload match. The
    // other functions below do the same.
    m.def("infer_query_mode", [](py::handle q) { return enum_value(infer_query_mode(arg<std::string>(q, "query"))); },
          py::arg("query"));
    m.def(
        "check_keyword_in_comments",
        [](py::handle q, py::handle k) { return check_keyword_in_comments(arg<std::string>(q, "query"), arg<std::string>(k, "keyword")); },
        py::arg("query"), py::arg("keyword"));
    m.def("_parse_metadata_command", [](py::handle q) { return parse_metadata_command(arg<std::string>(q, "query")); },
          py::arg("query"));
    m.def("_remove_all_whitespace", [](py::handle s) { return remove_all_whitespace(arg<std::string>(s, "input_string")); },
          py::arg("input_string"));
    m.def("_includes_jdbc_references", [](py::handle q) { return includes_jdbc_references(arg<std::string>(q, "query")); },
          py::arg("query"));
    m.def(
        "_includes_information_schema_references",
        [](py::handle q) { return includes_information_schema_references(arg<std::string>(q, "query")); }, py::arg("query"));
    m.def("_uses_vl_catalog", [](py::handle q) { return uses_vl_catalog(arg<std::string>(q, "query")); }, py::arg("query"));

    // Registered without a base, so Python sees this one class, and the engine's methods are
    // reached through lambdas that take the derived type. An instance carries state between calls:
    // the count, which Python may also write, and the translator.
    py::class_<PyHybridSQLRewriter>(m, "HybridSQLRewriter")
        .def(py::init<>())
        .def("is_hybrid", [](PyHybridSQLRewriter& r, py::handle q) { return r.is_hybrid(arg<std::string>(q, "query")); },
             py::arg("query"))
        .def(
            "rewrite",
            [](PyHybridSQLRewriter& r, py::handle q, py::object translator) {
                // The callable is moved along, since this wrapper has no further use for it.
                return r.rewrite_with(arg<std::string>(q, "query"), std::move(translator));
            },
            py::arg("query"), py::arg("translator"))
        .def("_counting_callback",
             [](PyHybridSQLRewriter& r, py::handle q) { return r.counting_callback(arg<std::string>(q, "olvex_query")); },
             py::arg("olvex_query"))
        .def("_translating_callback",
             [](PyHybridSQLRewriter& r, py::handle q) {
                 // Tests the translator member of the engine's class, not the Python object kept
                 // beside it. Calling an empty one would fail with an error that means little in
                 // Python, so an unset translator is reported like an attribute never assigned.
                 if (!r.translator) throw AttributeError("'HybridSQLRewriter' object has no attribute '_translator'");
                 return r.translating_callback(arg<std::string>(q, "olvex_query"));
             },
             py::arg("olvex_query"))
        .def(
            "_replace_parenthesised",
            [](PyHybridSQLRewriter& r, py::handle q, py::object callback) {
                // The wrapped callback exists for this call alone. An exception raised by the
                // Python callable passes through the engine code as a C++ exception, so a
                // replacement can end halfway.
                return r.replace_parenthesised(arg<std::string>(q, "query"), callback_of(std::move(callback)));
            },
            py::arg("query"), py::arg("callback"))
        .def(
            "_apply",
            [](PyHybridSQLRewriter& r, py::handle q, py::object callback) {
                return r.apply(arg<std::string>(q, "query"), callback_of(std::move(callback)));
            },
            py::arg("query"), py::arg("callback"))
        .def_readwrite("_count", &PyHybridSQLRewriter::count)
        .def_property_readonly("_translator", [](const PyHybridSQLRewriter& r) {
            // A null handle must not be returned to Python as a value, hence the test. Once
            // rewrite has been called, the property gives back the very object passed as
            // translator.
            if (!r.translator_object) throw AttributeError("'HybridSQLRewriter' object has no attribute '_translator'");
            return r.translator_object;
        });
}

}  // namespace

void bind_query_mode(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
