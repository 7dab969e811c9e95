// The registry store interface as the interpreter sees it:
// _core.registry.store.current_registry_store() gives the store bound to the
// request as the core reaches it, so the host can drive the core's view of
// its own store (and the tests can check what crosses the boundary).
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "registry/store.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {
namespace {

Dict details_arg(py::handle h) {
    Value v = to_value(h);
    if (!v.is_dict()) throw TypeError("features must be a dict, not " + v.type_name());
    return v.as_dict();
}

py::object outcomes_object(const FeatureOutcomes& outcomes) { return from_value(outcomes_to_value(outcomes)); }

void bind(py::module_& core) {
    py::module_ registry = submodule(core, "registry");
    py::module_ m = submodule(registry, "store");
    py::class_<RegistryStore, Object, std::shared_ptr<RegistryStore>>(m, "RegistryStore")
        .def("get_feature",
             [](RegistryStore& s, const std::string& name) -> py::object {
                 FeaturePtr f = s.get_feature(name);
                 return f ? from_value(Value(f)) : py::none();
             },
             py::arg("name"))
        .def("is_feature", &RegistryStore::is_feature, py::arg("name"))
        .def("persist_features",
             [](RegistryStore& s, py::handle features) {
                 return outcomes_object(s.persist_features(arg<Required<LocalFeatures>>(features, "features")));
             },
             py::arg("features"))
        .def("drop_features",
             [](RegistryStore& s, py::handle features) { return outcomes_object(s.drop_features(details_arg(features))); },
             py::arg("features"))
        .def("alter_features",
             [](RegistryStore& s, py::handle features) { return outcomes_object(s.alter_features(details_arg(features))); },
             py::arg("features"))
        .def("get_downstream_of", &RegistryStore::get_downstream_of, py::arg("name"),
             py::arg("max_depth") = kDefaultDownstreamDepth)
        .def("flush", &RegistryStore::flush)
        .def("commit", &RegistryStore::commit)
        .def("rollback", &RegistryStore::rollback);
    // For host code that reads a store directly: opens the read snapshot the
    // request still has to open, if any.
    m.def("open_pending_read_snapshot", &open_pending_read_snapshot);
    m.def("current_registry_store", []() -> py::object {
        RegistryStorePtr store = current_registry_store();
        return store ? py::cast(store) : py::none();
    });
}

}  // namespace

void bind_registry_store(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
