// The fetch driver as `_core.translator.fetch`, re-exported by the host
// module velmora._engine.components.translator.fetch.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "translator/fetch.hpp"

namespace velmora::bindings {
namespace {

using Record = FetchSqlQueryOutput;

std::optional<std::vector<std::string>> optional_names(const Value& v, std::string_view label) {
    if (v.is_none()) return std::nullopt;
    return arg<ListOf<std::string>>(v, label).items;
}

}  // namespace

void bind_fetch(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ m = submodule(translator, "fetch");

    py::class_<Record, Object, std::shared_ptr<Record>> record(m, "FetchSqlQueryOutput");
    bind_members(record, Record::member_table());
    record.def(py::init([](const py::kwargs& kwargs) { return Record::from_fields(keyword_values(kwargs)); }))
        .def("__eq__", [](const Record& r, py::handle other) {
            auto o = object_as<Record>(to_value(other));
            return o && r.model_dump() == o->model_dump();
        });
    m.attr("FetchSqlQueryOutput").attr("model_fields") = py::cast(Record::field_names());
    m.attr("MAX_REFERENCE_RECURSION") = MAX_REFERENCE_RECURSION;

    m.def(
        "fetch_sql_query",
        [](const Value& query_attributes, const Value& lf, const Value& features_non_affected, const Value& language,
           const Value& options, bool debug_mode, const Value& reference) {
            FetchSqlQueryArgs a;
            a.query_attributes = arg<Required<QueryAttributes>>(query_attributes, "query_attributes").ptr;
            a.local_features_specific = arg<Required<LocalFeatures>>(lf, "local_features_specific").ptr;
            a.features_non_affected = optional_names(features_non_affected, "features_non_affected");
            if (!language.is_none()) a.language = arg<LanguageEnum>(language, "language");
            a.options = optional_names(options, "options");
            a.debug_mode = debug_mode;
            if (!reference.is_none()) {
                if (!reference.is_str()) throw TypeError("reference must be a str or None, not " + reference.type_name());
                a.reference = reference.as_str();
            }
            return fetch_sql_query(a);
        },
        py::arg("query_attributes"), py::arg("local_features_specific"), py::arg("features_non_affected") = py::none(),
        py::arg("language") = py::none(), py::arg("options") = py::none(), py::arg("debug_mode") = false,
        py::arg("reference") = py::none());
    m.def(
        "compute_sql_query_inputs_and_outputs",
        [](const Value& query_attributes, const Value& lf) {
            return compute_sql_query_inputs_and_outputs(
                *arg<Required<QueryAttributes>>(query_attributes, "query_attributes").ptr,
                *arg<Required<LocalFeatures>>(lf, "local_features").ptr);
        },
        py::arg("query_attributes"), py::arg("local_features"));
    m.def("fetch_rewrite_names", [] { return fetch_rewrite_names(); });
}

}  // namespace velmora::bindings
