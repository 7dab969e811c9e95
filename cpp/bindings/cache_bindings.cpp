// velmora._engine.shared.cache: the call path of memoised host functions.
#include "bindings/binding_registry.hpp"
#include "bindings/context_backend.hpp"
#include "bindings/value_caster.hpp"
#include "shared/ttl_memo.hpp"

namespace velmora::bindings {
namespace {

py::object wrapper_impl(py::object func, int64_t ttl_seconds, const py::args& args, const py::kwargs& kwargs) {
    py::list pairs;
    for (auto [name, value] : kwargs) pairs.append(py::make_tuple(name, value));
    pairs.attr("sort")(py::arg("key") = py::module_::import("operator").attr("itemgetter")(0));
    std::string printed = py::repr(args).cast<std::string>() + py::repr(pairs).cast<std::string>();
    std::string key = memo_key(func.attr("__name__").cast<std::string>(), printed);
    // Results are kept as the host's own objects: a hit returns the very
    // object stored.
    Value result = call_memoised(key, ttl_seconds, [&] { return host_object(func(*args, **kwargs)); });
    return from_value(result);
}

void bind(py::module_& core) {
    py::module_ shared = submodule(core, "shared");
    py::module_ m = submodule(shared, "cache");
    m.def("_cached_function_wrapper_impl", &wrapper_impl, py::arg("func"), py::arg("ttl_seconds"));
}

}  // namespace

void bind_cache(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
