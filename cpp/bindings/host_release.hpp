// What the host lets go of, freed off its thread where that is safe.
//
// Dropping a response frees its outputs' engine values inside the host's
// deallocation of the objects that view them, on the host's thread and
// holding its lock. The classes named here free the graph an object held
// last on the releasing thread instead (shared/release.hpp). Host objects
// reached there are not let go on that thread: an engine value holding one
// hands it to defer_host_release(), and the host's thread lets go of it at
// its next pending call, holding the lock.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::bindings {

namespace py = pybind11;

// Lets go of `object` (a reference the caller owns) on the host's thread.
// Called without the interpreter's lock, from the releasing thread.
void defer_host_release(PyObject* object);

// Lets go of the host objects deferred so far. Under the interpreter's lock.
void run_host_releases();

// Makes instances of the bound classes free what they held last on the
// releasing thread when the host drops them: the engine classes whose
// instances hold a response's large graphs (feature containers, records and
// the live views of engine lists and maps). Called once, after every class
// is bound.
void release_dropped_outputs_elsewhere();

void bind_release(py::module_& core);

}  // namespace velmora::bindings
