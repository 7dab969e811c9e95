// The statement actions as `_core.components.actions`, re-exported by the host modules
// under velmora._engine.components.actions (one module per action).
#include <pybind11/stl.h>

#include "actions/describe.hpp"
#include "actions/format_features.hpp"
#include "actions/prepare_prepared_statement.hpp"
#include "actions/show_create_features.hpp"
#include "actions/static_data.hpp"
#include "actions/use_global_properties.hpp"
#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {
namespace {

using Details = GetFeatureDetailsFromAntlrActionsOutput;

// Returns a reference to the details object owned by the argument. It is valid while v is held,
// which covers the action call it is used in.
const Details& details_in(const Value& v) {
    return *arg<Required<Details>>(v, "feature_details_from_antlr_actions").ptr;
}

// Checks the outer type and passes the same Value on. Keys and values inside the dict are not
// looked at here.
Value properties_in(const Value& v) {
    if (!v.is_dict()) throw TypeError("used_global_properties must be a dict, not " + v.type_name());
    return v;
}

// Bindings take flags as Value and convert them here, so the error can carry the argument's label
// instead of pybind11's general signature message.
bool flag_in(const Value& v, const char* label) { return arg<bool>(v, label); }

// None and an empty list both become an empty vector, so the formatter cannot tell omitted options
// from none chosen.
std::vector<std::string> options_in(const Value& v) {
    if (v.is_none()) return {};
    return arg<ListOf<std::string>>(v, "options").items;
}

// The statement actions that take the request's statements, its USE
// properties, the EXPLAIN flag, its language and the feature details.
template <void (*Action)(const AntlrActions&, const Value&, bool, LanguageEnum, const Details&)>
void bind_statement_action(py::module_& m, const char* name) {
    // The action is a template argument, so the lambda captures nothing and each instantiation
    // calls its own action directly. The name pointer is used while registering and is not
    // captured.
    m.def(
        name,
        [](const AntlrActions& actions, const Value& used_global_properties, const Value& is_explain_only,
           const Value& language, const Value& details) {
            // The checks are arguments of the call, so all of them pass before the action starts,
            // though their order among themselves is not fixed by C++. The action returns void, so
            // Python receives None.
            Action(actions, properties_in(used_global_properties), flag_in(is_explain_only, "is_explain_only"),
                   arg<LanguageEnum>(language, "language"), details_in(details));
        },
        py::arg("actions"), py::arg("used_global_properties"), py::arg("is_explain_only"), py::arg("language"),
        py::arg("feature_details_from_antlr_actions"));
}

// Goes through a Python list, which is what pybind11 makes of a vector, to a tuple, so Python code
// cannot change the published names in place.
py::tuple texts_tuple(const std::vector<std::string>& texts) { return py::tuple(py::cast(texts)); }

}  // namespace

void bind_statement_actions(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ m = submodule(components, "actions");

    m.def("use_global_properties", [](const AntlrActions& actions) { return use_global_properties(actions); },
          py::arg("actions"));
    // The template accepts just functions with its exact signature. An action with other
    // parameters needs its own m.def, as format_features has below.
    bind_statement_action<&prepare_prepared_statement>(m, "prepare_prepared_statement");
    bind_statement_action<&describe>(m, "describe");
    bind_statement_action<&show_create_features>(m, "show_create_features");

    // These three tuples are taken once, when the module is bound. Assigning a new value to the
    // attribute in Python changes what Python reads, not the lists the C++ functions return.
    m.attr("_BIND_FUNCTIONS") = texts_tuple(format_bind_functions());
    m.attr("_UNNAMED_PREFIXES") = texts_tuple(format_unnamed_prefixes());
    m.attr("_RESOLVED_FUNCTIONS") = texts_tuple(format_resolved_functions());
    m.def(
        "format_features",
        [](const AntlrActions& actions, const Value& language, const Value& details, const Value& query,
           const Value& options, const Value& debug_mode, const Value& reference, const Value& features_non_affected,
           const Value& transform_funcs) {
            // Accepted for the pipeline's uniform call; formatting reads none of them.
            (void)flag_in(debug_mode, "debug_mode");
            (void)arg<std::optional<std::string>>(reference, "reference");
            // The type is still checked although the list is dropped, so a wrong argument fails
            // here instead of passing unnoticed. None skips the check; a list holding a non-string
            // does not pass as a list of strings.
            if (!features_non_affected.is_none()) (void)arg<ListOf<std::string>>(features_non_affected, "features_non_affected");
            // Accepts None or a dict of any content, since the functions inside are not called.
            if (!transform_funcs.is_none() && !transform_funcs.is_dict())
                throw TypeError("transform_funcs must be a dict or None, not " + transform_funcs.type_name());
            // With the defaults this receives an empty query string and no options. Its result is
            // not returned, so Python gets None.
            format_features(actions, arg<LanguageEnum>(language, "language"), details_in(details),
                            arg<std::string>(query, "query"), options_in(options));
        },
        py::arg("actions"), py::arg("language"), py::arg("feature_details_from_antlr_actions"), py::arg("query") = "",
        py::arg("options") = py::none(), py::arg("debug_mode") = false, py::arg("reference") = py::none(),
        py::arg("features_non_affected") = py::none(), py::arg("transform_funcs") = py::none());
    m.def(
        "get_formatted_query",
        [](const AntlrActions& actions, const Value& details, const Value& width, const Value& escaped,
           const Value& options, const Value& fix_strict) {
            // Unlike format_features, this one returns its result to the caller. The width is 80
            // unless given, and it is converted to a 64-bit integer with no range check here.
            return get_formatted_query(actions, details_in(details), arg<int64_t>(width, "width"),
                                       flag_in(escaped, "escaped"), options_in(options),
                                       flag_in(fix_strict, "fix_strict"));
        },
        py::arg("actions"), py::arg("feature_details_from_antlr_actions"), py::arg("width") = 80,
        py::arg("escaped") = false, py::arg("options") = py::none(), py::arg("fix_strict") = false);
    m.def("_formatting_unsupported_reason",
          [](const AntlrActions& actions) { return formatting_unsupported_reason(actions); }, py::arg("actions"));
    m.def(
        "_build_clause_lists",
        [](const Value& local_features) {
            auto lists = build_clause_lists(*arg<Required<LocalFeatures>>(local_features, "local_features").ptr);
            // The three lists come back as a tuple in fixed positions, so Python unpacks them by
            // order. Reordering them in build_clause_lists would swap their meaning for the caller
            // without an error.
            return py::make_tuple(py::cast(lists[0]), py::cast(lists[1]), py::cast(lists[2]));
        },
        py::arg("local_features"));
    m.def(
        "_build_query_attributes_for_action",
        [](py::handle action, const Value& ids_to_feature_names, const Value& ids_to_exprs) {
            // Accepts either a bound AntlrAction, whose data() is used, or another Python object,
            // which to_value converts. Both paths give a Value, so the builder below does not need
            // to know which one it was given.
            const Value record = py::isinstance<AntlrAction>(action) ? action.cast<const AntlrAction&>().data()
                                                                      : to_value(action);
            // Both mappings are checked before the builder runs, for their outer type alone; the
            // ids and their entries are left to the builder.
            if (!ids_to_feature_names.is_dict())
                throw TypeError("ids_to_feature_names must be a dict, not " + ids_to_feature_names.type_name());
            if (!ids_to_exprs.is_dict()) throw TypeError("ids_to_exprs must be a dict, not " + ids_to_exprs.type_name());
            return build_query_attributes_for_action(record, ids_to_feature_names, ids_to_exprs);
        },
        py::arg("action"), py::arg("ids_to_feature_names"), py::arg("ids_to_exprs"));

    m.def(
        "generate_query_sql_to_return_static_data",
        [](const Value& data, const Value& fixed_columns, const Value& language) {
            // The data is passed on untouched, while the fixed columns are first converted from
            // their Python form by static_columns_from_value.
            return generate_query_sql_to_return_static_data(data, static_columns_from_value(fixed_columns),
                                                            arg<LanguageEnum>(language, "language"));
        },
        py::arg("data"), py::arg("fixed_columns"), py::arg("language"));
}

}  // namespace velmora::bindings
