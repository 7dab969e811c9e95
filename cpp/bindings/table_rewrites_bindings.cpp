// The table rewrites as `_core.translator.table_rewrites` and the transforms
// of arrays of rows as `_core.translator.transform_{l,u,a,c}`, re-exported by
// the host modules of velmora._engine.components.translator.rewrites and
// .query_sql.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "translator/query/transform_a.hpp"
#include "translator/query/transform_c.hpp"
#include "translator/query/transform_l.hpp"
#include "translator/query/transform_u.hpp"
#include "translator/rewrites/table_rewrites.hpp"

namespace velmora::bindings {
namespace {

// Gives the rewrites direct access to the caller's container, so their changes show in the Python
// object. The reference must not be kept beyond the call, because v is what holds the container.
LocalFeatures& container(const Value& v) { return *arg<Required<LocalFeatures>>(v, "local_features").ptr; }

// Accepts a str and nothing else, with no conversion: a name given as the number 5 raises an error
// that states the argument's label and the type received.
std::string text_arg(const Value& v, const char* label) {
    if (!v.is_str()) throw TypeError(std::string(label) + " must be a str, not " + v.type_name());
    return v.as_str();
}

}  // namespace

// Registers one module for the table rewrites and four for the transforms. Lambdas that take
// several arguments convert them inside the call expression, so when two are wrong C++ does not
// fix which one is reported.
void bind_table_rewrites(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ m = submodule(translator, "table_rewrites");

    m.def("feature_to_feature_ref", [](const Value& name) { return feature_to_feature_ref(text_arg(name, "feature_name")); },
          py::arg("feature_name"));
    m.def(
        "_group_by_to_group_by_ref",
        [](const Value& group_by, const Value& lf) {
            // The expression is passed as the held pointer and the container as a reference,
            // following what the function takes. Both must be present, so None is not a way to say
            // there is no grouping.
            return group_by_to_group_by_ref(arg<Required<Expr>>(group_by, "group_by").ptr, container(lf));
        },
        py::arg("group_by"), py::arg("local_features"));
    // Changes the container in place and returns None. transform_u_rewrite and merge_join_rewrite
    // below follow the same pattern.
    m.def("full_table_rewrite", [](const Value& lf) { full_table_rewrite(container(lf)); }, py::arg("local_features"));

    m.def(
        "agg_transform_rewrite",
        [](const Value& lf, const Value& qa) {
            // Unlike the in-place rewrites around it, this one returns a result to Python. The
            // query attributes are passed by reference and must be a real object, not None.
            return agg_transform_rewrite(container(lf), *arg<Required<QueryAttributes>>(qa, "query_attributes").ptr);
        },
        py::arg("local_features"), py::arg("query_attributes"));
    // The list is converted to strings as a whole before the call, so one entry of another type
    // fails the call.
    m.def("_sanitize_nodes", [](const Value& names) { return sanitize_nodes(arg<ListOf<std::string>>(names, "feature_names").items); },
          py::arg("feature_names"));

    m.def(
        "get_input_features_from_dependencies",
        [](const Value& name, const Value& lf) {
            return get_input_features_from_dependencies(text_arg(name, "feature_name"), container(lf));
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "is_constant_context",
        [](const Value& name, const Value& lf) { return is_constant_context(text_arg(name, "feature_name"), container(lf)); },
        py::arg("feature_name"), py::arg("local_features"));
    m.def("transform_u_rewrite", [](const Value& lf) { transform_u_rewrite(container(lf)); }, py::arg("local_features"));
    m.def("merge_join_rewrite", [](const Value& lf) { merge_join_rewrite(container(lf)); }, py::arg("local_features"));

    m.def(
        "rewrite_features_tables",
        [](const Value& lf, const Value& language) {
            // A separate check ahead of the conversion, so that a value which is no enum, such as
            // a plain string, is refused with its type name.
            if (!language.is_enum()) throw TypeError("language must be a LanguageEnum, not " + language.type_name());
            // Converted in its own statement before the rewrite, so a bad language leaves the
            // container untouched.
            const LanguageEnum lang = arg<LanguageEnum>(language, "language");
            rewrite_features_tables(container(lf), lang);
            // Hands back the argument it was given, so Python can chain on the result, though the
            // container it already holds has been changed as well.
            return lf;
        },
        py::arg("local_features"), py::arg("language"));
    m.def(
        "get_local_input_features_from_feature_names",
        [](const Value& table, const Value& names, const Value& lf, const Value& overwrite) {
            // The pointer is null for None and also for a wrong type, and the next line tells
            // these apart. An empty dict gives a pointer to an empty Dict, which the callee can
            // distinguish from null. The pointer borrows from overwrite and is good for this call.
            const Dict* overrides = overwrite.is_dict() ? &overwrite.as_dict() : nullptr;
            // Lets None through as no overrides and rejects what is neither None nor a dict.
            // Without it, a list passed by mistake would be treated as if nothing had been given.
            if (!overwrite.is_none() && !overrides) throw TypeError("overwrite_params must be a dict or None");
            return get_local_input_features_from_feature_names(
                text_arg(table, "feature_table_name"), arg<ListOf<std::string>>(names, "feature_names").items,
                container(lf), overrides);
        },
        py::arg("feature_table_name"), py::arg("feature_names"), py::arg("local_features"),
        py::arg("overwrite_params") = py::none());
    // The expression is passed on as it came, with no check here, so jexpr_for_bind_columns has to
    // handle each kind of value it may be given.
    m.def("_jexpr_for_bind_columns_template", [](const Value& expr) { return jexpr_for_bind_columns(expr); },
          py::arg("expr"));

    py::module_ l = submodule(translator, "transform_l");
    l.def(
        "compute_local_fields_with_inferred_attributes_transform_l",
        [](const Value& name, const Value& lf) {
            return compute_local_fields_with_inferred_attributes_transform_l(text_arg(name, "feature_final"), container(lf));
        },
        py::arg("feature_final"), py::arg("local_features"));
    l.def(
        "compute_explicit_fields_transform_l",
        [](const Value& name, const Value& lf) {
            // The function returns a bare Dict, which is moved into a shared_ptr because that is
            // the form a Value takes for a dict.
            return Value(std::make_shared<Dict>(
                compute_explicit_fields_transform_l(text_arg(name, "feature_final"), container(lf))));
        },
        py::arg("feature_final"), py::arg("local_features"));
    l.def(
        "query_transform_l",
        [](const Value& name, const Value& jp, const Value& lf, const Value& carried, const Value& language) {
            // Must come before as_dict() is used further down in the call.
            if (!jp.is_dict()) throw TypeError("jinja_params must be a dict, not " + jp.type_name());
            // The optional keeps two cases apart: None stays nullopt, meaning no list was given,
            // while [] becomes a present but empty vector. Collapsing them would hide from
            // query_transform_l which one the caller meant.
            std::optional<std::vector<std::string>> names;
            if (!carried.is_none()) names = arg<ListOf<std::string>>(carried, "features_non_affected").items;
            // Left empty for None, with no default language chosen here, so query_transform_l sees
            // that none was given.
            std::optional<LanguageEnum> lang;
            if (!language.is_none()) lang = arg<LanguageEnum>(language, "language");
            // The stage parameters are built from the dict for this call and destroyed when the
            // statement ends, so the result must not refer to them. The container is passed as a
            // pointer, unlike the sibling functions that take a reference.
            return query_transform_l(text_arg(name, "feature_final"), *StageParams::from_dict(jp.as_dict()),
                                     arg<Required<LocalFeatures>>(lf, "local_features").ptr, names, lang);
        },
        py::arg("feature_final"), py::arg("jinja_params"), py::arg("local_features"),
        py::arg("features_non_affected") = py::none(), py::arg("language") = py::none());
    // Takes a list of names and returns what new_name_list_param makes of it. No container is
    // involved, so this works without a translation in progress.
    l.def("_new_param", [](const Value& names) { return new_name_list_param(arg<ListOf<std::string>>(names, "list_feature_names").items); },
          py::arg("list_feature_names"));
    l.def(
        "_has_aggregate_dependencies",
        [](const Value& name, const Value& lf) { return has_aggregate_dependencies(text_arg(name, "field_name"), container(lf)); },
        py::arg("field_name"), py::arg("local_features"));
    l.def(
        "_get_direct_dependencies",
        [](const Value& names, const Value& lf) {
            // Takes a list of field names, whereas _has_aggregate_dependencies above takes a
            // single one. Passing a bare string here does not match the expected list.
            return get_direct_dependencies(arg<ListOf<std::string>>(names, "fields_names").items, container(lf));
        },
        py::arg("fields_names"), py::arg("local_features"));
    py::module_ u = submodule(translator, "transform_u");
    u.def(
        "query_transform_u_return_output_type",
        [](const Value& name, const Value& lf) {
            return query_transform_u_return_output_type(text_arg(name, "feature_name"), container(lf));
        },
        py::arg("feature_name"), py::arg("local_features"));
    // The language is converted just to check it and then dropped; the inference call below does
    // not receive it. A wrong language still raises, so callers must pass a valid one.
    u.def(
        "transform_function_for_transform_u_inference",
        [](const Value& name, const Value& language, const Value& lf) {
            (void)arg<LanguageEnum>(language, "language");
            // Only the features of the resulting object go back to Python, wrapped in a Value; the
            // object around them is not exposed.
            return Value(transform_function_for_transform_u_inference(text_arg(name, "feature_name"), container(lf))
                             ->features());
        },
        py::arg("feature_name"), py::arg("language"), py::arg("local_features"));
    u.def(
        "determine_imports_and_their_dependencies",
        [](const Value& imports, const Value& lf) {
            // As in the inference function above, the caller gets the features of the result and
            // not the object that carries them. An empty import list is passed through without a
            // special case here.
            return Value(determine_imports_and_their_dependencies(arg<ListOf<std::string>>(imports, "imports").items,
                                                                  container(lf))
                             ->features());
        },
        py::arg("imports"), py::arg("local_features"));
    u.def(
        "_check_import_purity",
        [](const Value& name, const Value& deps, const Value& lf) {
            // Nothing is returned, so Python gets None when the check passes, and a problem can
            // reach the caller only as an exception.
            check_import_purity(text_arg(name, "feature_name"), arg<ListOf<std::string>>(deps, "dependencies").items,
                                container(lf));
        },
        py::arg("feature_name"), py::arg("dependencies"), py::arg("local_features"));
    u.def(
        "additional_dependencies_transform_u",
        [](const Value& name, const Value& lf) {
            return additional_dependencies_transform_u(text_arg(name, "feature_name"), container(lf));
        },
        py::arg("feature_name"), py::arg("local_features"));
    u.def(
        "query_transform_u",
        [](const Value& name, const Value& report, const Value& jp, const Value& reference, const Value& lf) {
            // Guards the as_dict() call below, as in query_transform_l.
            if (!jp.is_dict()) throw TypeError("jinja_params must be a dict, not " + jp.type_name());
            // The reference must be a str here, in contrast to query_final_wrapper_transform_c,
            // which takes its reference as an unchecked Value. The stage parameters again live
            // just until the call ends.
            return query_transform_u(text_arg(name, "feature_to_compute"),
                                     arg<ListOf<std::string>>(report, "features_to_report").items,
                                     *StageParams::from_dict(jp.as_dict()),
                                     text_arg(reference, "reference"),
                                     arg<Required<LocalFeatures>>(lf, "local_features").ptr);
        },
        py::arg("feature_to_compute"), py::arg("features_to_report"), py::arg("jinja_params"), py::arg("reference"),
        py::arg("local_features"));
    py::module_ a = submodule(translator, "transform_a");
    a.def(
        "query_transform_a_return_output_type",
        [](const Value& name, const Value& lf) {
            return query_transform_a_return_output_type(text_arg(name, "feature_name"), container(lf));
        },
        py::arg("feature_name"), py::arg("local_features"));
    a.def(
        "compute_transform_a_olvex_mapping_part_in_with",
        [](const Value& name, const Value& language, const Value& lf) {
            // Here the language is both converted and used, unlike in the inference function of
            // transform_u, where it is checked and dropped. The container is passed by reference
            // after it.
            return compute_transform_a_olvex_mapping_part_in_with(text_arg(name, "feature_name"),
                                                                  arg<LanguageEnum>(language, "language"), container(lf));
        },
        py::arg("feature_name"), py::arg("language"), py::arg("local_features"));
    // This module repeats the output type and mapping functions of transform_a for its own
    // transform and adds a final wrapper that has no counterpart there.
    py::module_ c = submodule(translator, "transform_c");
    c.def(
        "query_transform_c_return_output_type",
        [](const Value& name, const Value& lf) {
            return query_transform_c_return_output_type(text_arg(name, "feature_name"), container(lf));
        },
        py::arg("feature_name"), py::arg("local_features"));
    c.def(
        "compute_transform_c_olvex_mapping_part_in_with",
        [](const Value& name, const Value& language, const Value& lf) {
            // Has the same argument order as the transform_a function, name, then language, then
            // container, so Python callers can switch between the two by module.
            return compute_transform_c_olvex_mapping_part_in_with(text_arg(name, "feature_name"),
                                                                  arg<LanguageEnum>(language, "language"), container(lf));
        },
        py::arg("feature_name"), py::arg("language"), py::arg("local_features"));
    c.def(
        "query_final_wrapper_transform_c",
        [](const Value& jp, const Value& final_query, const Value& reference) {
            // The check has to stay ahead of the next line, where as_dict() is evaluated as part
            // of the call.
            if (!jp.is_dict()) throw TypeError("jinja_params must be a dict, not " + jp.type_name());
            // Works from the stage parameters and the finished query text alone, with no
            // container. The query must be a str, while the reference is passed on as it came, so
            // None or another type gets through to the wrapper.
            return query_final_wrapper_transform_c(*StageParams::from_dict(jp.as_dict()), text_arg(final_query, "final_query"),
                                                   reference);
        },
        py::arg("jinja_params"), py::arg("final_query"), py::arg("reference"));
}

}  // namespace velmora::bindings
