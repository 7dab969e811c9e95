/*
 * Gives the interpreter list and dict methods that work directly on the engine container held in a
 * view. Elements read in place go out through view_of, so a nested list or dict comes back as a
 * further view and a change made at depth still reaches the engine; what the host writes comes in
 * through to_value. Work that is simpler on host objects, such as slicing, printing or listing
 * keys, is done on a plain copy from as_list or as_dict. In the other direction, viewed_container
 * recognises a view and gives back the container it holds.
 */
#include "bindings/container_views.hpp"

#include <pybind11/stl.h>

#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"

namespace velmora::bindings {

namespace {

// Turns a host index into a position, counting negative ones from the end. With three items, -1
// becomes 2, while 3 and -4 (which becomes -1) raise IndexError; on an empty list every index
// does. Callers use the result unchecked.
size_t list_index(const ListView& v, py::ssize_t i) {
    auto n = static_cast<py::ssize_t>(v.list.items().size());
    if (i < 0) i += n;
    if (i < 0 || i >= n) throw py::index_error("list index out of range");
    return static_cast<size_t>(i);
}

// Items go through from_value, not view_of, so nested containers are plain copies too and changing
// them leaves the engine's list alone.
py::list as_list(const ListView& v) {
    py::list out;
    for (const auto& item : v.list.items()) out.append(from_value(item));
    return out;
}

py::dict as_dict(const DictView& v) {
    py::dict out;
    for (const auto& [k, val] : v.dict.as_dict().items()) out[from_value(k)] = from_value(val);
    return out;
}

void bind_list_view(py::module_& m) {
    py::class_<ListView>(m, "ListView")
        .def("__len__", [](const ListView& v) { return v.list.items().size(); })
        .def("__bool__", [](const ListView& v) { return !v.list.items().empty(); })
        .def("__getitem__", [](const ListView& v, py::ssize_t i) { return view_of(v.list.items()[list_index(v, i)]); })
        // The slice is taken of a plain copy, and returned as its own object:
        // an accessor into the copy would outlive it.
        .def("__getitem__", [](const ListView& v, const py::slice& s) { return py::object(as_list(v)[s]); })
        .def("__setitem__",
             [](ListView& v, py::ssize_t i, py::handle item) { v.list.items()[list_index(v, i)] = to_value(item); })
        .def("__delitem__",
             [](ListView& v, py::ssize_t i) {
                 auto& items = v.list.items();
                 items.erase(items.begin() + static_cast<std::ptrdiff_t>(list_index(v, i)));
             })
        .def("__iter__",
             [](const ListView& v) {
                 // The views are collected before the loop starts, so host code may add or remove
                 // items while iterating without invalidating a C++ iterator. Items appended
                 // during the loop are not visited. The elements themselves are still live where
                 // they are containers.
                 py::list items;
                 for (const auto& item : v.list.items()) items.append(view_of(item));
                 return py::iter(items);
             })
        .def("__contains__",
             [](const ListView& v, py::handle item) {
                 // The item is converted once and then compared by the engine's equality, so a
                 // host object's own `__eq__` is not what this loop calls.
                 Value x = to_value(item);
                 for (const auto& e : v.list.items())
                     if (e == x) return true;
                 return false;
             })
        .def("__eq__", [](const ListView& v, py::handle other) { return v.list == to_value(other); })
        .def("__ne__", [](const ListView& v, py::handle other) { return !(v.list == to_value(other)); })
        .def("__repr__", [](const ListView& v) { return py::repr(as_list(v)).cast<std::string>(); })
        .def("__add__", [](const ListView& v, py::handle other) { py::list out = as_list(v);
                 // The sum is a new host list, detached from the engine. Items of `other` go in as
                 // they are, without a trip through Value.
                 for (auto item : other) out.append(item);
                 return out; })
        .def("append", [](ListView& v, py::handle item) { v.list.items().push_back(to_value(item)); })
        .def("extend",
             [](ListView& v, py::iterable items) {
                 // Everything is converted into a separate list first. Iterating runs host code
                 // that may fail or touch this very list, and this way a failure halfway leaves
                 // the list as it was, and the items added are settled before it grows.
                 ValueList add;
                 for (auto item : items) add.push_back(to_value(item));
                 for (auto& x : add) v.list.items().push_back(std::move(x));
             })
        .def("insert",
             [](ListView& v, py::ssize_t i, py::handle item) {
                 auto& items = v.list.items();
                 auto n = static_cast<py::ssize_t>(items.size());
                 // Out-of-range positions are clamped, not refused. With three items, -1 becomes 2
                 // and inserts before the last, -5 becomes 0, and 10 becomes 3, which appends.
                 if (i < 0) i = std::max<py::ssize_t>(0, i + n);
                 i = std::min(i, n);
                 items.insert(items.begin() + i, to_value(item));
             })
        .def(
            "pop",
            [](ListView& v, py::ssize_t i) {
                auto& items = v.list.items();
                // Tested before list_index so that an empty list gets its own message instead of
                // the out-of-range one.
                if (items.empty()) throw py::index_error("pop from empty list");
                size_t at = list_index(v, i);
                // The value is taken out before the erase, which would destroy the element. It is
                // returned as plain data, not as a view, because it no longer belongs to the list.
                Value out = items[at];
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
                return from_value(out);
            },
            py::arg("index") = -1)
        .def("remove",
             [](ListView& v, py::handle item) {
                 Value x = to_value(item);
                 auto& items = v.list.items();
                 for (auto it = items.begin(); it != items.end(); ++it)
                     if (*it == x) {
                         // The erase invalidates `it`, so the loop has to end here; only the first
                         // equal item is removed.
                         items.erase(it);
                         return;
                     }
                 throw py::value_error("list.remove(x): x not in list");
             })
        .def("index",
             [](const ListView& v, py::handle item) {
                 Value x = to_value(item);
                 const auto& items = v.list.items();
                 for (size_t i = 0; i < items.size(); ++i)
                     if (items[i] == x) return i;
                 throw py::value_error(py::repr(item).cast<std::string>() + " is not in list");
             })
        .def("count",
             [](const ListView& v, py::handle item) {
                 Value x = to_value(item);
                 size_t n = 0;
                 for (const auto& e : v.list.items()) n += e == x ? 1 : 0;
                 return n;
             })
        .def("clear", [](ListView& v) { v.list.items().clear(); })
        .def("copy", [](const ListView& v) { return as_list(v); })
        // Plain data for the engine's JSON encoder.
        .def("model_dump", [](const ListView& v) { return from_value(v.list); });
}

void bind_dict_view(py::module_& m) {
    py::class_<DictView>(m, "DictView")
        .def("__len__", [](const DictView& v) { return v.dict.as_dict().size(); })
        .def("__bool__", [](const DictView& v) { return !v.dict.as_dict().empty(); })
        .def("__getitem__",
             [](const DictView& v, py::handle key) {
                 // key_value raises for an unhashable key, so a null result means just that the
                 // key is missing.
                 const Value* found = v.dict.as_dict().get(key_value(key));
                 if (!found) throw py::key_error(py::repr(key).cast<std::string>());
                 return view_of(*found);
             })
        .def("__setitem__",
             [](DictView& v, py::handle key, py::handle item) { v.dict.as_dict().set(key_value(key), to_value(item)); })
        .def("__delitem__",
             [](DictView& v, py::handle key) {
                 if (!v.dict.as_dict().erase(key_value(key))) throw py::key_error(py::repr(key).cast<std::string>());
             })
        .def("__contains__",
             [](const DictView& v, py::handle key) -> bool {
                 // to_value is used instead of key_value so that an unhashable key answers False
                 // here and does not raise.
                 Value k = to_value(key);
                 return k.hashable() && v.dict.as_dict().contains(k);
             })
        .def("__iter__", [](const DictView& v) { return py::iter(as_dict(v).attr("keys")()); })
        .def("__eq__", [](const DictView& v, py::handle other) { return v.dict == to_value(other); })
        .def("__ne__", [](const DictView& v, py::handle other) { return !(v.dict == to_value(other)); })
        .def("__repr__", [](const DictView& v) { return py::repr(as_dict(v)).cast<std::string>(); })
        .def("keys", [](const DictView& v) { return as_dict(v).attr("keys")(); })
        .def("values",
             [](const DictView& v) {
                 // The list is a snapshot, so later additions to the dict do not appear in it, but
                 // its containers are live views.
                 py::list out;
                 for (const auto& [k, val] : v.dict.as_dict().items()) out.append(view_of(val));
                 return out;
             })
        .def("items",
             [](const DictView& v) {
                 py::list out;
                 for (const auto& [k, val] : v.dict.as_dict().items())
                     out.append(py::make_tuple(from_value(k), view_of(val)));
                 return out;
             })
        .def(
            "get",
            [](const DictView& v, py::handle key, py::object fallback) {
                // Like `__contains__`, an unhashable key counts as missing and yields the
                // fallback, which is returned as the caller's own object.
                Value k = to_value(key);
                const Value* found = k.hashable() ? v.dict.as_dict().get(k) : nullptr;
                return found ? view_of(*found) : fallback;
            },
            py::arg("key"), py::arg("default") = py::none())
        .def("pop",
             [](DictView& v, py::handle key, py::args fallback) {
                 Value k = key_value(key);
                 const Value* found = v.dict.as_dict().get(k);
                 if (!found) {
                     // The default is taken through py::args so that pop(key, None) returns None
                     // while pop(key) raises KeyError; a parameter defaulting to None could not
                     // tell the two apart.
                     if (fallback.size() > 0) return py::object(fallback[0]);
                     throw py::key_error(py::repr(key).cast<std::string>());
                 }
                 // Converted before the erase, since `found` points into the dict.
                 py::object out = from_value(*found);
                 v.dict.as_dict().erase(k);
                 return out;
             })
        .def(
            "setdefault",
            [](DictView& v, py::handle key, py::handle fallback) {
                Value k = key_value(key);
                // The fallback is converted only when the key is missing. The value is then looked
                // up again, so that the view shares the stored container: setdefault("a",
                // []).append(1) changes the engine's dict, not the list passed in.
                if (!v.dict.as_dict().contains(k)) v.dict.as_dict().set(k, to_value(fallback));
                return view_of(*v.dict.as_dict().get(k));
            },
            py::arg("key"), py::arg("default") = py::none())
        .def("update",
             [](DictView& v, py::args args, py::kwargs kwargs) {
                 for (auto arg : args) {
                     // The dict constructor accepts a mapping or an iterable of pairs, and it
                     // finishes before the first key of this argument is written. Keywords are
                     // applied last and win: update({"a": 1}, a=2) leaves 2.
                     py::dict d = py::dict(py::reinterpret_borrow<py::object>(arg));
                     for (auto [k, val] : d) v.dict.as_dict().set(key_value(k), to_value(val));
                 }
                 for (auto [k, val] : kwargs) v.dict.as_dict().set(key_value(k), to_value(val));
             })
        .def("clear", [](DictView& v) { v.dict.as_dict() = Dict(); })
        .def("copy", [](const DictView& v) { return as_dict(v); })
        .def("model_dump", [](const DictView& v) { return from_value(v.dict); });
}

}  // namespace

// The gate for keys in writes and in lookups that must raise: hashability is tested before the
// engine's dict sees the key.
Value key_value(py::handle key) {
    Value k = to_value(key);
    if (!k.hashable()) throw TypeError("unhashable type: '" + k.type_name() + "'");
    return k;
}

// Copying the Value into the view shares the container and does not duplicate its contents. Other
// values are converted on the spot, so they do not follow later changes in the engine.
py::object view_of(const Value& v) {
    if (v.is_list()) return py::cast(ListView{v});
    if (v.is_dict()) return py::cast(DictView{v});
    return from_value(v);
}

// The type is tested before the cast, which would throw for any other object. The result shares
// the viewed container, and nullopt leaves an ordinary object to the caller.
std::optional<Value> viewed_container(py::handle h) {
    static PyTypeObject* list_view = nullptr;
    static PyTypeObject* dict_view = nullptr;
    PyTypeObject* type = Py_TYPE(h.ptr());
    if (derives_from_bound(type, typeid(ListView), list_view)) return h.cast<const ListView&>().list;
    if (derives_from_bound(type, typeid(DictView), dict_view)) return h.cast<const DictView&>().dict;
    return std::nullopt;
}

// Both classes have to be bound before they can be read back from `m` and registered. Registering
// makes isinstance succeed but adds no methods, so whatever the host calls on a view has to be
// defined above.
void bind_container_views(py::module_& m) {
    bind_list_view(m);
    bind_dict_view(m);
    py::module_ abc = py::module_::import("collections.abc");
    abc.attr("MutableSequence").attr("register")(m.attr("ListView"));
    abc.attr("MutableMapping").attr("register")(m.attr("DictView"));
}

}  // namespace velmora::bindings
