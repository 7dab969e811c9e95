// The cast and extraction templates of the conversion module as
// `_core.catalogue.conversion`, for the host module's helper functions.
#include <pybind11/pybind11.h>

#include "bindings/binding_registry.hpp"
#include "translator/functions/catalogue/sql_conversion_templates.hpp"

namespace velmora::bindings {
namespace {

namespace conversion = catalogue::conversion;

// The argument name is fixed because each caller checks its one argument, `fallback_fn`. The
// callers pass names with a leading underscore, so duckdb_cast(None) raises "_duckdb_cast()
// argument 'fallback_fn' must be str, not NoneType".
std::string text_of(const char* function, const py::handle& v) {
    if (!py::isinstance<py::str>(v))
        throw py::type_error(std::string(function) + "() argument 'fallback_fn' must be str, not " +
                             std::string(py::str(py::type::of(v).attr("__name__"))));
    return v.cast<std::string>();
}

}  // namespace

void bind_catalogue_conversion(py::module_& core) {
    // `submodule` creates on first use, so this is the same `catalogue` that bind_catalogue fills,
    // whichever of the two runs first.
    py::module_ catalogue = submodule(core, "catalogue");
    py::module_ m = submodule(catalogue, "conversion");
    // The constants are copied into host strings once, at binding; assigning to the module
    // attribute later does not change what the C++ templates use.
    m.attr("DUCKDB_ROW_ARRAY_CAST") = py::str(std::string(conversion::kDuckdbRowArrayCast));
    m.attr("SIMPLE_CAST") = py::str(std::string(conversion::kSimpleCast));
    m.attr("BIGQUERY_JSON_CAST") = py::str(std::string(conversion::kBigqueryJsonCast));
    m.attr("DATAFUSION_JSON_CAST") = py::str(std::string(conversion::kDatafusionJsonCast));
    // No py::arg is given, so the argument can be passed by position only.
    m.def("duckdb_cast", [](const py::object& fn) { return conversion::duckdb_cast(text_of("_duckdb_cast", fn)); });
    m.def("bigquery_cast", [](const py::object& fn) { return conversion::bigquery_cast(text_of("_bigquery_cast", fn)); });
    m.def("datafusion_json_or",
          [](const py::object& fn) { return conversion::datafusion_json_or(text_of("_datafusion_json_or", fn)); });
    m.def("extract_template", [] { return conversion::extract_template(); });
    m.def("extract_template_datafusion", [] { return conversion::extract_template_datafusion(); });
}

}  // namespace velmora::bindings
