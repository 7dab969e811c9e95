#include <algorithm>
#include <string>
#include <vector>

#include "bindings/binding_registry.hpp"

namespace velmora::bindings {

namespace {
struct Entry {
    int order;
    std::string name;
    BindFn fn;
};
std::vector<Entry>& entries() {
    static std::vector<Entry> all;
    return all;
}
}  // namespace

BindingRegistrar::BindingRegistrar(int order, const char* name, BindFn fn) {
    entries().push_back({order, name, fn});
}

void run_registered_bindings(py::module_& core) {
    auto all = entries();
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    for (const auto& e : all) e.fn(core);
}

py::module_ submodule(py::module_& parent, const char* name) {
    if (py::hasattr(parent, name)) return parent.attr(name).cast<py::module_>();
    return parent.def_submodule(name);
}

}  // namespace velmora::bindings

PYBIND11_MODULE(_core, m) {
    m.doc() = "Velmora engine core";
    velmora::bindings::run_registered_bindings(m);
}
