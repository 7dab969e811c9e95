// Tells the core which interpreter errors ask to interrupt or end the process:
// those that are not ordinary exceptions (KeyboardInterrupt, SystemExit, ...).
#include "bindings/binding_registry.hpp"
#include "shared/host_interrupt.hpp"

namespace velmora::bindings {
namespace {

bool is_interrupt(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (py::error_already_set& e) {
        py::gil_scoped_acquire gil;
        return !e.matches(PyExc_Exception);
    } catch (...) {
        return false;
    }
}

void bind(py::module_&) { set_host_interrupt_test(&is_interrupt); }

}  // namespace

void bind_host_interrupt(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
