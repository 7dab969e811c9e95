// The shared utilities as `_core.utils`, and the host's JSON encoder as the
// hook of the engine's JSON writer.
#include <pybind11/stl.h>

#include <unordered_map>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/json_writer.hpp"
#include "shared/list_utils.hpp"
#include "shared/nesting.hpp"
#include "shared/name_hash.hpp"
#include "shared/string_utils.hpp"

namespace velmora::bindings {
namespace {

// Objects the JSON writer meets are written as the host's encoder writes them:
// its `default` decides, and integers wider than 64 bits stay numbers.
class HostJsonHook : public JsonObjectHook {
public:
    std::optional<std::string> integer_text(const Object& obj) const override {
        if (auto digits = JsonObjectHook::integer_text(obj)) return digits;
        auto* held = dynamic_cast<const PyObjectValue*>(&obj);
        if (!held) return std::nullopt;
        py::gil_scoped_acquire gil;
        if (!PyLong_Check(held->object().ptr())) return std::nullopt;
        // int's own repr, whatever a subclass prints.
        return py::reinterpret_steal<py::str>(PyLong_Type.tp_repr(held->object().ptr())).cast<std::string>();
    }

    const void* identity(const Object& obj) const override {
        if (auto* held = dynamic_cast<const PyObjectValue*>(&obj)) return held->object().ptr();
        return &obj;
    }

    Value convert(const Value& obj) const override {
        // An engine object with a `to_dict` of its own: the encoder would call
        // just that, so it is called here without the round trip of the whole
        // map through the host (a request's container holds thousands of features).
        if (!dynamic_cast<const PyObjectValue*>(obj.as_object().get())) {
            Object& o = *obj.as_object();
            Value method;
            if (o.get_attr("to_dict", method)) {
                try {
                    return o.call_method("to_dict", {}, Dict());
                } catch (const TypeError&) {
                    // Left to the encoder, whose fallback names the host's type.
                }
            }
        }
        py::gil_scoped_acquire gil;
        py::object encoder = py::module_::import("velmora._engine.shared.utils").attr("MyJSONEncoder")();
        return to_value(encoder.attr("default")(from_value(obj)));
    }
};

std::string type_name_of(py::handle h) { return py::type::handle_of(h).attr("__name__").cast<std::string>(); }

// Lists cross by reference to their elements: everything but immutable
// scalars travels as the caller's own object, so what comes back is the same
// object, not a copy. With `into_lists`, nested lists are opened too.
using ListMemo = std::unordered_map<PyObject*, Value>;

Value by_reference(py::handle h, bool into_lists, ListMemo& memo) {
    PyObject* p = h.ptr();
    if (h.is_none() || PyBool_Check(p) || PyLong_Check(p) || PyFloat_Check(p) || PyUnicode_Check(p) ||
        py::isinstance<Object>(h))
        return to_value(h);
    if (into_lists && PyList_Check(p)) {
        auto seen = memo.find(p);
        if (seen != memo.end()) {
            note_cycle_candidate(seen->second);
            return seen->second;
        }
        NestingGuard guard("while converting a value");
        Value out = Value::list();
        memo.emplace(p, out);
        for (auto item : h) out.items().push_back(by_reference(item, into_lists, memo));
        return out;
    }
    return Value(std::make_shared<PyObjectValue>(py::reinterpret_borrow<py::object>(h)));
}

Value element(py::handle h) {
    ListMemo memo;
    return by_reference(h, false, memo);
}

// A list argument: its elements by reference. Anything else is handed over
// as it converts, for the engine to refuse.
Value list_arg(py::handle h, bool nested_lists = false) {
    if (!PyList_Check(h.ptr())) return to_value(h);
    ListMemo memo;
    if (nested_lists) return by_reference(h, true, memo);
    Value out = Value::list();
    for (auto item : h) out.items().push_back(by_reference(item, false, memo));
    return out;
}

// A list of maps, each map's keys and values by reference.
Value dict_list_arg(py::handle h) {
    if (!PyList_Check(h.ptr())) return to_value(h);
    Value out = Value::list();
    for (auto item : h) {
        if (!PyDict_Check(item.ptr())) {
            out.items().push_back(element(item));
            continue;
        }
        Value d = Value::dict();
        for (auto [k, v] : item.cast<py::dict>()) d.as_dict().set(element(k), element(v));
        out.items().push_back(d);
    }
    return out;
}

py::object optional_text(const std::optional<std::string>& s) {
    if (!s) return py::none();
    return py::str(*s);
}

void bind(py::module_& core) {
    install_json_object_hook(std::make_unique<HostJsonHook>());
    py::module_ m = submodule(core, "utils");

    // JSON and the name hash.
    m.def("sorted_pretty_json", [](const Value& value) { return sorted_pretty_json(value); }, py::arg("value"),
          "The value as JSON with sorted keys, four-space indentation and ASCII-only escapes.");
    // pprint as the engine hands it to the plan display template: a native
    // callable, for the template benchmark.
    m.def("_pprint_template_function", [] {
        return Value(std::static_pointer_cast<Object>(std::make_shared<Callable>(
            "pprint", [](const ValueList& args, const Dict&) { return Value(pprint(args.at(0), true).value_or("")); },
            [](const ValueList& args, const Dict&, std::string& out) { append_sorted_pretty_json(out, args.at(0)); })));
    });
    m.def(
        "custom_base_encode",
        [](py::object num, py::object alphabet) {
            if (!PyLong_Check(num.ptr())) throw TypeError("num must be an int, not " + type_name_of(num));
            std::string symbols = arg<std::string>(alphabet, "alphabet");
            if (num < py::int_(0)) throw ValueError("num must not be negative");
            size_t bits = num.attr("bit_length")().cast<size_t>();
            std::string bytes = num.attr("to_bytes")(bits / 8 + 1, "big").cast<std::string>();
            return custom_base_encode(bytes, symbols);
        },
        py::arg("num"), py::arg("alphabet"));
    m.def("alphanum_hash", &alphanum_hash, py::arg("input_string"), py::arg("length") = 8,
          py::arg("case_sensitive") = false);

    // Names and texts.
    m.attr("VALID_NAME_PATTERN") = std::string(kValidNamePattern);
    m.def("is_valid_name", [](py::object value) { return is_valid_name(arg<std::string>(value, "value")); },
          py::arg("value"));
    m.def(
        "is_like",
        [](py::object pattern, py::object content) {
            return is_like(arg<std::string>(pattern, "pattern"), arg<std::string>(content, "content"));
        },
        py::arg("pattern"), py::arg("content"));
    m.def(
        "replace_at_start",
        [](py::object original_str, py::object string_to_replace, py::object replacement) {
            return replace_at_start(arg<std::string>(original_str, "original_str"),
                                    arg<std::string>(string_to_replace, "string_to_replace"),
                                    arg<std::string>(replacement, "replacement"));
        },
        py::arg("original_str"), py::arg("string_to_replace"), py::arg("replacement"));
    m.def(
        "replace_multiple",
        [](py::object original_str, py::object strings_to_replace, py::object replace_by) {
            return replace_multiple(arg<std::string>(original_str, "original_str"),
                                    arg<ListOf<std::string>>(strings_to_replace, "strings_to_replace"),
                                    arg<std::string>(replace_by, "replace_by"));
        },
        py::arg("original_str"), py::arg("strings_to_replace"), py::arg("replace_by"));
    m.def(
        "replace_multiple_at_start",
        [](py::object original_str, py::object strings_to_replace, py::object replace_by) {
            return replace_multiple_at_start(arg<std::string>(original_str, "original_str"),
                                             arg<ListOf<std::string>>(strings_to_replace, "strings_to_replace"),
                                             arg<std::string>(replace_by, "replace_by"));
        },
        py::arg("original_str"), py::arg("strings_to_replace"), py::arg("replace_by"));
    m.def(
        "get_namespace",
        [](py::object feature_name) {
            auto [ns, name] = get_namespace(arg<std::string>(feature_name, "feature_name"));
            return py::make_tuple(optional_text(ns), py::str(name));
        },
        py::arg("feature_name"));
    m.def(
        "transform_outside_quotes",
        [](py::object text, const Value& transform_function) {
            return transform_outside_quotes(arg<std::string>(text, "text"), transform_function);
        },
        py::arg("text"), py::arg("transform_function"));
    m.def(
        "parse_duration", [](py::object s) { return parse_duration(arg<std::string>(s, "s")); }, py::arg("s"));

    // Lists and maps.
    m.def(
        "empty_dict_if_none",
        [](py::object key, py::object value) { return empty_dict_if_none(element(key), element(value)); },
        py::arg("key"), py::arg("value"));
    m.def(
        "get_item_at_idx",
        [](py::object arr, int64_t idx, py::object fallback) {
            return get_item_at_idx(list_arg(arr), idx, element(fallback));
        },
        py::arg("arr"), py::arg("idx"), py::arg("default") = py::none());
    m.def(
        "deduplicate_preserve_order", [](py::object arr) { return deduplicate_preserve_order(list_arg(arr)); },
        py::arg("arr"));
    m.def(
        "deduplicate_identifier_expr_preserve_order",
        [](py::object arr) { return deduplicate_identifier_expr_preserve_order(list_arg(arr)); }, py::arg("arr"));
    m.def(
        "remove_nones", [](py::object arr) { return remove_nones(list_arg(arr)); }, py::arg("arr"));
    m.def(
        "flatten_nested_array",
        [](py::object arr) {
            // A list that contains itself fails, and its engine copy is a cycle to free.
            CycleScope cycles;
            return flatten_nested_array(list_arg(arr, true));
        },
        py::arg("arr"));
    m.def(
        "flatten_dicts", [](py::object dict_list) { return flatten_dicts(dict_list_arg(dict_list)); },
        py::arg("dict_list"));
    m.def(
        "replace_item_by_items",
        [](py::object lst, py::object item_to_replace, py::object replacements) {
            return replace_item_by_items(list_arg(lst), to_value(item_to_replace), list_arg(replacements));
        },
        py::arg("lst"), py::arg("item_to_replace"), py::arg("replacements"));
    m.def(
        "subtract_arrays_ordered",
        [](py::object main, py::object to_remove) {
            return subtract_arrays_ordered(list_arg(main), list_arg(to_remove));
        },
        py::arg("main"), py::arg("to_remove"));
    m.def(
        "subtract_arrays_all",
        [](py::object main, py::object to_remove) {
            return subtract_arrays_all(list_arg(main), list_arg(to_remove));
        },
        py::arg("main"), py::arg("to_remove"));
}

}  // namespace

void bind_utils(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
