// The request road as `_core.components.orchestrator` (the entry, the
// pipeline, nested requests, the format comparison log) and
// `_core.components.actions` (the SELECT action and the feature-name
// services), re-exported by the host modules of the same names.
#include <pybind11/stl.h>

#include <cstdio>

#include "actions/feature_names.hpp"
#include "actions/orchestrator.hpp"
#include "actions/select_features.hpp"
#include "bindings/binding_registry.hpp"
#include "bindings/errors_bindings.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/misc/location.hpp"
#include "shared/exceptions.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {
namespace {

// Local to this file through the unnamed namespace: the helper of the same name in
// meta_bindings.cpp is a separate function, and a change to one does not reach the other.
std::string text_arg(const py::object& v, const char* name) {
    if (!py::isinstance<py::str>(v))
        throw TypeError(std::string(name) + " must be a str, not " + py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    return host_utf8(v);
}

// None becomes an absent value while an empty str stays a present one, so the engine can tell the
// two apart.
std::optional<std::string> optional_text_arg(const py::object& v, const char* name) {
    if (v.is_none()) return std::nullopt;
    return text_arg(v, name);
}

// The request's text. A str may hold code points no UTF-8 text can (lone
// surrogates, as the host keeps undecodable bytes): that is the caller's
// text at fault, refused where it stands rather than as the codec's error.
std::string query_text_arg(const py::object& v) {
    // text_arg makes the same type check and throws, so a non-str never gets to the encoding steps
    // below.
    if (!py::isinstance<py::str>(v)) return text_arg(v, "query");
    Py_ssize_t size = 0;
    // The usual case ends here. CPython returns null with an exception set when the str cannot be
    // encoded, and only then is the text walked to find the place.
    if (PyUnicode_AsUTF8AndSize(v.ptr(), &size) != nullptr) return host_utf8(v);
    // The pending encoding error must go before more C API calls are made and before a different
    // exception is thrown.
    PyErr_Clear();
    const Py_ssize_t length = PyUnicode_GetLength(v.ptr());
    int64_t line = 1, column = 0;
    for (Py_ssize_t i = 0; i < length; ++i) {
        const Py_UCS4 c = PyUnicode_ReadChar(v.ptr(), i);
        // This is the whole surrogate range. A Python str stores full code points, so a character
        // beyond U+FFFF is read as one value above the range and is never taken for a surrogate.
        if (c >= 0xD800 && c <= 0xDFFF) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            // The exception takes its places as a list, so the single Location is wrapped in one.
            Value location = Value::list();
            location.items().push_back(Value(std::make_shared<Location>(line, column)));
            throw UserException("INPUT-NOT-UTF8",
                                std::string("The query text holds the lone surrogate ") + code + " at line " +
                                    std::to_string(line) + ", column " + std::to_string(column) +
                                    ", which no UTF-8 text holds",
                                location);
        }
        // Only a line feed starts a new line; a carriage return counts as one more column.
        if (c == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    // Reached when encoding failed but no surrogate was found, for instance for lack of memory.
    // The conversion is tried once more and any error is then its own.
    return host_utf8(v);
}

// Truthiness is not enough: 1, 0 and None are refused, only True and False pass.
bool bool_arg(const py::object& v, const char* name) {
    if (!py::isinstance<py::bool_>(v))
        throw TypeError(std::string(name) + " must be a bool, not " + py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    return v.cast<bool>();
}

// None means no list was given, which stays distinct from an empty list.
std::optional<std::vector<std::string>> optional_names(const py::object& v, const char* name) {
    if (v.is_none()) return std::nullopt;
    return arg<ListOf<std::string>>(to_value(v), name).items;
}

// None stays absent here and the engine decides what that means, unlike language_arg in
// meta_bindings.cpp, which fills in DuckDB.
std::optional<LanguageEnum> optional_language(const py::object& v) {
    if (v.is_none()) return std::nullopt;
    return arg<ExactMember<LanguageEnum>>(to_value(v), "language").value;
}

// Only the outer dict is checked here, not its keys or entries. None becomes an empty Value, which
// callers can test with is_none; select_features below does so.
Value hooks_arg(const py::object& v) {
    if (v.is_none()) return Value();
    if (!py::isinstance<py::dict>(v))
        throw TypeError("transform_funcs must be a dict, not " + py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    return to_value(v);
}

// Follows hooks_arg, with const_values named in the error. None gives an empty Value, whereas an
// empty dict is converted as a dict.
Value constants_arg(const py::object& v) {
    if (v.is_none()) return Value();
    if (!py::isinstance<py::dict>(v))
        throw TypeError("const_values must be a dict, not " + py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    return to_value(v);
}

// The reference points into the object the host owns, so it is valid only while the caller keeps v
// alive. The lambdas below do that through their own parameter for the length of the call.
const AntlrActions& actions_arg(const py::object& v) {
    if (!py::isinstance<AntlrActions>(v))
        throw TypeError("antlr_actions must be an AntlrActions, not " + py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    return v.cast<const AntlrActions&>();
}

void bind_entry(py::module_& components) {
    py::module_ m = submodule(components, "orchestrator");
    // The host gets a copy of the constant, so rebinding the attribute there does not change the
    // directory the engine uses.
    m.attr("_FORMAT_COMPARE_DIR") = FORMAT_COMPARE_DIR;

    m.def(
        "query_vl_helper",
        [](const py::object& query, const py::object& language, const py::object& debug_mode, const py::object& options,
           const py::object& reference, const py::object& features_non_affected, const py::object& transform_funcs) {
            // The fields are filled one statement at a time, in parameter order, so with several
            // bad arguments the first one is reported: a non-str query is named before a non-bool
            // debug_mode.
            QueryRequest request;
            // Uses the check that locates lone surrogates, since this is the text as the user sent
            // it; exec_query below takes its query through the plain text_arg.
            request.query = query_text_arg(query);
            request.language = optional_language(language);
            request.debug_mode = bool_arg(debug_mode, "debug_mode");
            request.options = optional_names(options, "options");
            request.reference = optional_text_arg(reference, "reference");
            request.features_non_affected = optional_names(features_non_affected, "features_non_affected");
            request.transform_funcs = hooks_arg(transform_funcs);
            return query_vl_helper(request);
        },
        py::arg("query"), py::arg("language"), py::arg("debug_mode") = false, py::arg("options") = py::none(),
        py::arg("reference") = py::none(), py::arg("features_non_affected") = py::none(),
        py::arg("transform_funcs") = py::none());

    m.def(
        "exec_query",
        [](const py::object& antlr_actions, const py::object& language, const py::object& query,
           const py::object& options, const py::object& debug_mode, const py::object& reference,
           const py::object& features_non_affected, const py::object& const_values, const py::object& transform_funcs,
           const py::object& original_query) {
            const AntlrActions& actions = actions_arg(antlr_actions);
            ExecQueryArgs args;
            // Has no None branch, unlike query_vl_helper: the language goes straight to the member
            // check.
            args.language = arg<ExactMember<LanguageEnum>>(to_value(language), "language").value;
            args.query = text_arg(query, "query");
            args.options = optional_names(options, "options");
            args.debug_mode = bool_arg(debug_mode, "debug_mode");
            args.reference = optional_text_arg(reference, "reference");
            args.features_non_affected = optional_names(features_non_affected, "features_non_affected");
            args.const_values = constants_arg(const_values);
            args.transform_funcs = hooks_arg(transform_funcs);
            args.original_query = optional_text_arg(original_query, "original_query");
            // Nothing is returned, so the host call gives None.
            exec_query(actions, args);
        },
        py::arg("antlr_actions"), py::arg("language"), py::arg("query"), py::arg("options") = py::none(),
        py::arg("debug_mode") = false, py::arg("reference") = py::none(), py::arg("features_non_affected") = py::none(),
        py::arg("const_values") = py::none(), py::arg("transform_funcs") = py::none(),
        py::arg("original_query") = py::none());

    m.def(
        "get_details_from_response",
        [](const py::object& response, const py::object& reference) {
            // The type is checked ahead of host_binding so that the error names response and the
            // type that was passed.
            if (!py::isinstance<py::dict>(response))
                throw TypeError("response must be a dict, not " +
                                py::str(py::type::of(response).attr("__name__")).cast<std::string>());
            return get_details_from_response(host_binding(response), optional_text_arg(reference, "reference"));
        },
        py::arg("response"), py::arg("reference") = py::none());

    // The error a failed nested request becomes (its log line written), for
    // the host-side wrapper of any callable.
    m.def(
        "_nested_query_failure",
        [](const Value& reference, const Value& query, const std::string& error) {
            // The exception object is returned, not thrown, which leaves the raising to the
            // host-side wrapper.
            return to_py_exception(nested_query_failure(reference, query, error));
        },
        py::arg("reference"), py::arg("query"), py::arg("error"));

    m.def(
        "_log_format_compare",
        [](const py::object& original, const py::object& formatted) {
            log_format_compare(text_arg(original, "original"), text_arg(formatted, "formatted"));
        },
        py::arg("original"), py::arg("formatted"));
}

// Fills two modules under "actions", select_features and feature_names. As submodule reuses what
// exists, other binders can add to "actions" before or after this one.
void bind_select_features(py::module_& components) {
    py::module_ actions = submodule(components, "actions");
    py::module_ m = submodule(actions, "select_features");
    m.def(
        "select_features",
        [](const py::object& antlr_actions, const py::object& language, const Value& details, const py::object& options,
           const py::object& debug_mode, const py::object& reference, const py::object& features_non_affected,
           const py::object& transform_funcs) {
            // Read ahead of the call, so a bad transform_funcs is reported before any other
            // argument; the rest are checked in an order C++ leaves open.
            const Value hooks = hooks_arg(transform_funcs);
            // Missing hooks are replaced by an empty dict in the last argument, so the action
            // receives a dict either way. The details are dereferenced on the spot, which relies
            // on Required refusing an absent record first.
            select_features(actions_arg(antlr_actions), arg<ExactMember<LanguageEnum>>(to_value(language), "language"),
                            *arg<Required<GetFeatureDetailsFromAntlrActionsOutput>>(details, "feature_details_from_antlr_actions"),
                            optional_names(options, "options"), bool_arg(debug_mode, "debug_mode"),
                            optional_text_arg(reference, "reference"),
                            optional_names(features_non_affected, "features_non_affected"),
                            hooks.is_none() ? Value::dict() : hooks);
        },
        py::arg("actions"), py::arg("language"), py::arg("feature_details_from_antlr_actions"),
        py::arg("options") = py::none(), py::arg("debug_mode") = false, py::arg("reference") = py::none(),
        py::arg("features_non_affected") = py::none(), py::arg("transform_funcs") = py::none());
    m.def(
        "_expand_trace_features",
        [](const py::object& features, const Value& local_features) {
            // As above, Required has to guarantee an object behind the dereference; the feature
            // names must form a list of strings.
            return expand_trace_features(arg<ListOf<std::string>>(to_value(features), "features_to_select").items,
                                         *arg<Required<LocalFeatures>>(local_features, "local_features"));
        },
        py::arg("features_to_select"), py::arg("local_features"));

    py::module_ names = submodule(actions, "feature_names");
    names.def(
        "feature_expressions_to_feature_names",
        [](const py::object& expressions) {
            // The expressions must arrive as a list of strings; a single str is not split or
            // wrapped here.
            return feature_expressions_to_feature_names(
                arg<ListOf<std::string>>(to_value(expressions), "feature_expressions").items);
        },
        py::arg("feature_expressions"));
    names.def(
        "feature_names_from_query",
        [](const py::object& query) { return feature_names_from_query(text_arg(query, "query")); }, py::arg("query"));
}

}  // namespace

// Both helpers receive the same "components" module, found or created here, so neither depends on
// the other having run.
void bind_orchestrator(py::module_& core) {
    py::module_ components = submodule(core, "components");
    bind_entry(components);
    bind_select_features(components);
}

}  // namespace velmora::bindings
