// The feature lookup, typing and suggestions as `_core.registry.features`,
// re-exported by velmora._engine.components.registry.features.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "registry/function_suggestions.hpp"

namespace velmora::bindings {
namespace {

using LF = LocalFeatures;

// The wrapper made by arg ends with this function, so the reference relies on `v` still holding
// the container. Use it only while that argument is alive, as the lambdas below do, and do not
// store it.
const LF& container(const Value& v) { return *arg<Required<LF>>(v, "local_features"); }

// Maps a null feature pointer to None, so a failed lookup reaches the host as a value and not as
// an exception.
py::object feature_or_none(const FeaturePtr& f) { return f ? from_value(Value(f)) : py::none(); }

void bind(py::module_& core) {
    py::module_ registry = submodule(core, "registry");
    py::module_ m = submodule(registry, "features");

    // --- lookup
    m.def(
        "get_feature_or_none",
        [](const Value& name, const Value& lf) {
            // The name is read in a statement of its own so that a bad name is reported before a
            // bad container. C++ leaves the order of argument evaluation open; with both
            // conversions inside one call, the error the host sees could vary between compilers.
            std::string text = feature_name_text(name);
            return feature_or_none(get_feature_or_none(text, container(lf)));
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "get_feature",
        [](const Value& name, const Value& lf) {
            std::string text = feature_name_text(name);
            // The result is wrapped without a null test, unlike in get_feature_or_none, so this
            // binding relies on get_feature returning a real feature whenever it returns.
            return from_value(Value(get_feature(text, container(lf))));
        },
        py::arg("feature_name"), py::arg("local_features"));
    // The name is converted as a plain string here, not through feature_name_text as in the
    // lookups around it, so the two paths may differ in the input they accept.
    m.def(
        "is_feature",
        [](const Value& name, const Value& lf) {
            return is_feature(arg<std::string>(name, "feature_name"), container(lf));
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "get_feature_from_local_features",
        [](const Value& name, const Value& lf) {
            std::string text = feature_name_text(name);
            return feature_or_none(get_feature_from_local_features(text, container(lf)));
        },
        py::arg("feature_name"), py::arg("local_features"));
    // Takes no container: the lookup goes to the registry alone, and a null result becomes None.
    m.def(
        "get_feature_from_registry",
        [](const Value& name) { return feature_or_none(get_feature_from_registry(feature_name_text(name))); },
        py::arg("feature_name"));

    // --- function, parameters, types
    m.def(
        "get_feature_function",
        [](const Value& name, const Value& lf) { return get_feature_function(feature_name_text(name), container(lf)); },
        py::arg("feature_name"), py::arg("local_features"));
    // The feature name is read first, on its own line. The parameter name and the container are
    // then converted inside the call, so no order is fixed between those two.
    m.def(
        "get_feature_param",
        [](const Value& name, const Value& param, const Value& lf) {
            std::string text = feature_name_text(name);
            return from_value(Value(get_feature_param(text, arg<std::string>(param, "param_name"), container(lf))));
        },
        py::arg("feature_name"), py::arg("param_name"), py::arg("local_features"));
    m.def(
        "get_feature_param_type",
        [](const Value& name, const Value& param, const Value& lf) {
            std::string text = feature_name_text(name);
            return from_value(
                type_value(get_feature_param_type(text, arg<std::string>(param, "param_name"), container(lf))));
        },
        py::arg("feature_name"), py::arg("param_name"), py::arg("local_features"));
    m.def(
        "get_feature_type",
        [](const Value& name, const Value& lf) {
            std::string text = feature_name_text(name);
            // The host is handed its own object, never the one the feature holds.
            TypePtr type = get_feature_type(text, container(lf));
            // A feature without a type gives a null pointer, which must not be cloned; the null is
            // passed to type_value instead. The clone matters because a type changed by the host
            // would otherwise change the type stored in the feature.
            return from_value(type_value(type ? type->clone() : nullptr));
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "get_expr_type",
        [](const Value& expr, const Value& lf) {
            return from_value(type_value(get_expr_type(*arg<Required<Expr>>(expr, "expr"), container(lf))));
        },
        py::arg("expr"), py::arg("local_features"));

    // --- shapes
    m.def(
        "get_inner_exprs_universal",
        [](const Value& expr, const Value& lf) {
            // The callee takes a pointer to the container, so the argument is converted as LF* and
            // not through container(), which insists on Required. The expression is passed as a
            // raw Value, leaving its shape for the callee to sort out.
            return view_of(get_inner_exprs_universal(expr, arg<LF*>(lf, "local_features")));
        },
        py::arg("expr"), py::arg("local_features"));
    m.def(
        "is_empty_expr_universal",
        [](const Value& expr, const Value& lf) {
            return is_empty_expr_universal(*arg<Required<Expr>>(expr, "expr"), container(lf));
        },
        py::arg("expr"), py::arg("local_features"));
    // The expression is passed on as a raw Value, so values that are not an Expr reach the engine
    // function too. is_empty_expr_universal above differs: it insists on an Expr before the call.
    m.def(
        "expr_has_array_shape_or_empty",
        [](const Value& expr, const Value& lf) { return expr_has_array_shape_or_empty(expr, container(lf)); },
        py::arg("expr"), py::arg("local_features"));

    // --- suggestions
    m.attr("MIN_SIMILARITY_THRESHOLD") = MIN_SIMILARITY_THRESHOLD;
    // Both thresholds are copied into Python numbers when the module is built. Assigning to the
    // module attribute later does not change the constant the engine uses.
    m.attr("BACKUP_THRESHOLD") = BACKUP_THRESHOLD;
    m.def(
        "get_all_available_function_names",
        [](const Value& lf) { return get_all_available_function_names(container(lf)); }, py::arg("local_features"));
    m.def(
        "calculate_function_similarity_score",
        [](const Value& attempted, const Value& candidate) {
            return calculate_function_similarity_score(arg<std::string>(attempted, "attempted_name"),
                                                       arg<std::string>(candidate, "candidate_name"));
        },
        py::arg("attempted_name"), py::arg("candidate_name"));
    // max_suggestions defaults to 5 and arrives as a Value, so the default passes through the same
    // int64_t conversion as a number given by the host.
    m.def(
        "suggest_similar_function_names",
        [](const Value& attempted, const Value& lf, const Value& max_suggestions) {
            return suggest_similar_function_names(arg<std::string>(attempted, "attempted_name"), container(lf),
                                                  arg<int64_t>(max_suggestions, "max_suggestions"));
        },
        py::arg("attempted_name"), py::arg("local_features"), py::arg("max_suggestions") = 5);
    m.def(
        "is_potential_function_call_error",
        [](const Value& name, const Value& lf) {
            auto [found, function_name] =
                is_potential_function_call_error(arg<std::string>(name, "feature_name"), container(lf));
            // The host gets a pair: the flag, then the function name or None. The flag and the
            // name are reported separately, so a caller should test the name for None itself. The
            // py::object cast gives both branches of the conditional one common type.
            return py::make_tuple(found, function_name ? py::object(py::str(*function_name)) : py::none());
        },
        py::arg("feature_name"), py::arg("local_features"));
    // The argument is passed on unconverted, so what counts as an invalid type, and whether it has
    // to be a string, is decided in the engine function.
    m.def(
        "suggest_similar_types", [](const Value& invalid_type) { return suggest_similar_types(invalid_type); },
        py::arg("invalid_type"));
}

}  // namespace

// Entry point for the feature module; the bind it calls is the one in this source's unnamed
// namespace.
void bind_feature_lookup(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
