// The extension, related-feature and external-call rewrites as
// `_core.translator.rewrites`, and the EXTEND writer as
// `_core.translator.query_sql.extend`; re-exported by the host modules of the
// same names under velmora._engine.components.translator.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "translator/query/extend_cte.hpp"
#include "translator/rewrites/external_call_rewrite.hpp"
#include "translator/rewrites/rewrite_features_extend.hpp"
#include "translator/rewrites/rewrite_related.hpp"

namespace velmora::bindings {
namespace {

// Gives the pointer held by the argument and not a copy of the features, so a rewrite that changes
// the container changes the one the host passed in. In the calls below, `*container(lf)` is used
// within a single expression, which keeps the temporary pointer alive until the call returns.
LocalFeaturesPtr container(const Value& v) { return arg<Required<LocalFeatures>>(v, "local_features").ptr; }

// None counts as an empty list. A caller that has to tell "not given" from "given but empty" must
// test for None first, as query_extend does.
std::vector<std::string> names(const Value& v, std::string_view label) {
    if (v.is_none()) return {};
    return arg<ListOf<std::string>>(v, label).items;
}

// Accepts nothing but a str and converts nothing. The label goes into the message, so a wrong
// `step` argument reads "step must be a str, not ..." followed by the name of the type received.
std::string text(const Value& v, std::string_view label) {
    if (!v.is_str()) throw TypeError(std::string(label) + " must be a str, not " + v.type_name());
    return v.as_str();
}

// Wraps the fields in order without copying them. The cast only drops const from the pointer so
// that a Value can hold it; the host list and the engine share the same RowField objects.
Value row_fields_value(const RowFields& fields) {
    Value out = Value::list();
    for (const RowFieldPtr& f : fields) out.items().push_back(Value(std::const_pointer_cast<RowField>(f)));
    return out;
}

// Collects names from any iterable, although the message speaks of a set or a list. Duplicates
// collapse and the original order is lost: ["b", "a", "b"] becomes {"a", "b"}. None gives an empty
// set, and an item that is not a str raises TypeError under the same label.
std::set<std::string> name_set(const py::object& v, std::string_view label) {
    if (v.is_none()) return {};
    if (!py::isinstance<py::iterable>(v)) throw TypeError(std::string(label) + " must be a set or a list of names");
    std::set<std::string> out;
    for (const py::handle item : v) out.insert(text(to_value(item), label));
    return out;
}

}  // namespace

void bind_extension_rewrites(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ r = submodule(translator, "rewrites");

    r.def("rewrite_features_extend", [](const Value& lf) { rewrite_features_extend(*container(lf)); },
          py::arg("local_features"));
    r.def("feature_to_feature_ref", [](const Value& name) { return feature_to_feature_ref(text(name, "feature_name")); },
          py::arg("feature_name"));
    r.def(
        "_get_row_field_details",
        [](const Value& row_field) {
            BaseField f = get_row_field_details(*arg<Required<RowField>>(row_field, "row_field").ptr);
            // The tuple has two items in either case: the field name, then the entity or an empty
            // Value if the field has none.
            return Value::tuple({Value(f.name), f.entity ? Value(*f.entity) : Value()});
        },
        py::arg("row_field"));
    r.def(
        "_pretty_naming_for_fields",
        [](const Value& base_names, const Value& fields_to_add, const Value& exprs) {
            // Both arguments are checked before items() is called on them, so a wrong kind gives
            // one clear message. Afterwards the expressions are converted one by one to ExprPtr,
            // while fields_to_add is passed on as raw values.
            if (!fields_to_add.is_sequence() || !exprs.is_sequence())
                throw TypeError("fields_to_add and features_to_add_exprs must be lists");
            std::vector<ExprPtr> expressions;
            for (const Value& e : exprs.items()) expressions.push_back(require_expr(e, "a feature expression"));
            return pretty_naming_for_fields(names(base_names, "fields_base_names"), fields_to_add.items(), expressions);
        },
        py::arg("fields_base_names"), py::arg("fields_to_add"), py::arg("features_to_add_exprs"));
    // `stop_at` is taken as a raw Python object, unlike its neighbours, because name_set iterates
    // over it with Python's own protocol and so accepts sets as well as lists. Leaving it out
    // gives an empty set of stops.
    r.def(
        "get_upstream_leaf_features",
        [](const Value& start, const Value& lf, const py::object& stop_at) {
            return get_upstream_leaf_features(names(start, "features_to_resolve"), *container(lf),
                                              name_set(stop_at, "stop_at"));
        },
        py::arg("features_to_resolve"), py::arg("local_features"), py::arg("stop_at") = py::none());
    r.def("_get_externally_bound_features", [](const Value& lf) { return get_externally_bound_features(*container(lf)); },
          py::arg("local_features"));
    r.def(
        "_get_compulsory_input_ancestors_from_group_by",
        [](const Value& to_add, const Value& lf) {
            return get_compulsory_input_ancestors_from_group_by(names(to_add, "features_to_add"), *container(lf));
        },
        py::arg("features_to_add"), py::arg("local_features"));
    r.def("external_call_rewrite", [](const Value& lf) { external_call_rewrite(*container(lf)); },
          py::arg("local_features"));
    r.def("rewrite_related", [](const Value& lf) { rewrite_related(*container(lf)); }, py::arg("local_features"));
    r.def(
        "get_input_features",
        [](const Value& name, const Value& lf) { return get_input_features(text(name, "feature_name"), *container(lf)); },
        py::arg("feature_name"), py::arg("local_features"));
    // The explicit Value return type is needed because the lambda has to express both outcomes: a
    // null pointer from the search becomes an empty Value, and a found key is wrapped.
    r.def(
        "find_group_by_in_dependencies",
        [](const Value& name, const Value& lf) -> Value {
            ExprPtr key = find_group_by_in_dependencies(text(name, "feature_name"), *container(lf));
            return key ? Value(key) : Value();
        },
        py::arg("feature_name"), py::arg("local_features"));

    py::module_ query_sql = submodule(translator, "query_sql");
    py::module_ q = submodule(query_sql, "extend");
    q.def(
        "extract_base_fields_from_base_row_feature",
        [](const Value& base, const Value& lf) {
            return row_fields_value(extract_base_fields_from_base_row_feature(text(base, "base"), *container(lf)));
        },
        py::arg("base"), py::arg("local_features"));
    // The engine returns a type pointer, which type_value wraps for the trip to the host.
    q.def(
        "compute_extend_output_type",
        [](const Value& name, const Value& lf) {
            return type_value(compute_extend_output_type(text(name, "feature_final"), *container(lf)));
        },
        py::arg("feature_final"), py::arg("local_features"));
    // An empty dict passes the check on jinja_params but None does not, so the host has to supply
    // a dict. The language is required here, whereas query_extend accepts None for it.
    q.def(
        "get_template_extend",
        [](const Value& step, const Value& mode, const Value& language, const Value& jinja_params) {
            if (!jinja_params.is_dict()) throw TypeError("jinja_params must be a dict, not " + jinja_params.type_name());
            return get_template_extend(text(step, "step"), text(mode, "mode"), arg<LanguageEnum>(language, "language"));
        },
        py::arg("step"), py::arg("mode"), py::arg("language"), py::arg("jinja_params"));
    // Leaving out features_with_internal_bindings is the same as passing an empty list, since
    // names maps None to an empty vector.
    q.def(
        "get_local_features_dependencies_extend",
        [](const Value& name, const Value& lf, const Value& internal) {
            return get_local_features_dependencies_extend(text(name, "feature_name"), *container(lf),
                                                          names(internal, "features_with_internal_bindings"));
        },
        py::arg("feature_name"), py::arg("local_features"), py::arg("features_with_internal_bindings") = py::none());
    q.def(
        "query_extend",
        [](const Value& name, const Value& lf, const Value& jinja_params, const Value& non_affected,
           const Value& language) {
            if (!jinja_params.is_dict()) throw TypeError("jinja_params must be a dict, not " + jinja_params.type_name());
            // Kept optional so that two cases stay apart: None leaves `carried` unset, while []
            // sets it to an empty vector. Calling names directly would merge them.
            std::optional<std::vector<std::string>> carried;
            if (!non_affected.is_none()) carried = names(non_affected, "features_non_affected");
            // An unset dialect reaches query_extend as such, so the choice of a default is made
            // there and not in this binding.
            std::optional<LanguageEnum> dialect;
            if (!language.is_none()) dialect = arg<LanguageEnum>(language, "language");
            // The container goes in as the pointer itself, not dereferenced as in the other
            // bindings. The StageParams object is built from the dict for this one call, and since
            // it is a temporary, its dereferenced form is valid only until query_extend returns.
            return query_extend(text(name, "feature_final"), container(lf), *StageParams::from_dict(jinja_params.as_dict()),
                                carried, dialect);
        },
        py::arg("feature_final"), py::arg("local_features"), py::arg("jinja_params"),
        py::arg("features_non_affected") = py::none(), py::arg("language") = py::none());
}

}  // namespace velmora::bindings
