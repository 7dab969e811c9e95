// Live views of engine lists and dicts for the interpreter. Plain values are
// copied when they cross into the interpreter, which would make
// `feature.params["x"] = e` or `expr.get_inner_exprs().append(e)` change a
// copy; an engine object hands out these views of its own containers
// instead. Views behave as the interpreter's list and dict (they register as
// MutableSequence / MutableMapping and compare equal to plain lists and
// dicts), turn back into the viewed container when passed to the engine,
// and give their plain data through model_dump (what the JSON encoder asks).
#pragma once

#include <pybind11/pybind11.h>

#include <optional>

#include "shared/value.hpp"

namespace velmora::bindings {

namespace py = pybind11;

struct ListView {
    Value list;  // a list Value; shares the engine's sequence
};

struct DictView {
    Value dict;  // a dict Value; shares the engine's dict
};

// A host key of a mapping view, refused as the host's dict refuses an
// unhashable one.
Value key_value(py::handle key);

// A view of a list or dict value, or the plain conversion of any other value.
py::object view_of(const Value& v);

// The viewed container when `h` is a view.
std::optional<Value> viewed_container(py::handle h);

void bind_container_views(py::module_& m);

}  // namespace velmora::bindings
