// The query plan, the SQL assembly and the CTE writers as
// `_core.translator.query`, re-exported by the host module
// velmora._engine.components.translator.query.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "translator/query/cte_writers.hpp"
#include "translator/query/query_assembly.hpp"
#include "translator/query/template_functions.hpp"

namespace velmora::bindings {
namespace {

using LF = LocalFeatures;

// Unwraps the argument to its shared pointer. Errors are labelled "local_features" even for the
// functions whose Python parameter is called local_features_specific.
LocalFeaturesPtr container(const Value& v) { return arg<Required<LF>>(v, "local_features").ptr; }

// None counts as an empty list, which lets the optional list parameters below default to None. A
// function that has to tell None from an empty list must test for it before calling this.
std::vector<std::string> names(const Value& v, std::string_view label) {
    if (v.is_none()) return {};
    return arg<ListOf<std::string>>(v, label).items;
}

// The host's map of stage parameters, as the writers read them.
std::shared_ptr<StageParams> params_arg(const Value& v) {
    // The type is tested first because as_dict() is meant for a value that holds a dict, and so
    // that the message can name the type that was passed.
    if (!v.is_dict()) throw TypeError("jinja_params must be a dict, not " + v.type_name());
    return StageParams::from_dict(v.as_dict());
}

LanguageEnum language_arg(const Value& v) { return arg<LanguageEnum>(v, "language"); }

}  // namespace

// Most functions here take Value and convert by hand through arg, names, container and
// language_arg, so that None handling and error labels are decided in this file and not by
// pybind11's overload matching. Results that are engine values go back through from_value.
void bind_query(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ m = submodule(translator, "query");

    // The shared_ptr holder matches the make_shared in the constructor below, and lets
    // query_keys_and_inputs take the same stage object by pointer. pybind11 must already know the
    // base class Object when this line runs, or the registration fails.
    py::class_<QueryPlanStage, Object, std::shared_ptr<QueryPlanStage>> stage(m, "QueryPlanStage");
    bind_members(stage, QueryPlanStage::member_table());
    // A factory and not a plain constructor, since each field is converted under its own label.
    // All five arguments are keyword-only and required, yet None is accepted for the three name
    // lists and leaves them empty.
    stage.def(py::init([](const Value& layer, const Value& layer_functions, const Value& cte_type,
                          const Value& to_compute, const Value& to_report) {
                  auto s = std::make_shared<QueryPlanStage>();
                  s->layer = arg<int64_t>(layer, "layer");
                  s->layer_functions = names(layer_functions, "layer_functions");
                  s->cte_type = arg<CteTypeEnum>(cte_type, "cte_type");
                  s->fields_or_features_to_compute = names(to_compute, "fields_or_features_to_compute");
                  s->fields_or_features_to_report = names(to_report, "fields_or_features_to_report");
                  return s;
              }),
              py::kw_only(), py::arg("layer"), py::arg("layer_functions"), py::arg("cte_type"),
              py::arg("fields_or_features_to_compute"), py::arg("fields_or_features_to_report"))
        .def("__str__", &QueryPlanStage::str);

    m.def(
        "compute_query_plan_stage",
        [](const Value& layer, const Value& identifiers, const Value& options, const Value& first_layers,
           const Value& lf) {
            // Runs before the other conversions, which are arguments of one call and so have no
            // fixed order in C++: with several bad arguments, this is the one error certain to
            // come first. The pointer from container() is a temporary that lives until the full
            // return expression ends, long enough for the reference taken from it.
            if (!first_layers.is_dict()) throw TypeError("layer_for_feature_min must be a dict");
            return compute_query_plan_stage(arg<int64_t>(layer, "layer"), names(identifiers, "identifiers"),
                                            names(options, "options"), first_layers.as_dict(), *container(lf));
        },
        py::arg("layer"), py::arg("identifiers"), py::arg("options"), py::arg("layer_for_feature_min"),
        py::arg("local_features"));
    m.def(
        "_sanitize_nodes",
        [](const Value& feature_names, const Value& lf) {
            return sanitize_nodes(names(feature_names, "feature_names"), *container(lf));
        },
        py::arg("feature_names"), py::arg("local_features"));
    m.def(
        "compute_intermediary_and_isolated_features",
        [](const Value& lf, const Value& options) {
            // names() already copes with None; this test gives other types a message that mentions
            // both accepted forms, before the local features are looked at.
            if (!options.is_none() && !options.is_list()) throw TypeError("options must be a list or None");
            return compute_intermediary_and_isolated_features(*container(lf), names(options, "options"));
        },
        py::arg("local_features"), py::arg("options") = py::none());
    m.def(
        "create_query",
        [](const Value& query_attributes, const Value& lf, const Value& features_non_affected, const Value& language,
           const Value& options, bool debug_mode, const Value& reference) {
            CreateQueryArgs a;
            // None becomes a null pointer and is passed on to create_query in that form, so the
            // attributes are optional while local_features_specific is not.
            a.query_attributes = query_attributes.is_none() ? nullptr : arg<Required<QueryAttributes>>(query_attributes, "query_attributes").ptr;
            a.local_features_specific = container(lf);
            a.features_non_affected = names(features_non_affected, "features_non_affected");
            // The default "OLVEX" is a Python string that takes this same conversion, so text and
            // the default share one path.
            a.language = language_arg(language);
            // Assigned just when given: None leaves the member as CreateQueryArgs initialises it.
            // features_non_affected above differs, as None there sets an empty list.
            if (!options.is_none()) a.options = names(options, "options");
            a.debug_mode = debug_mode;
            // A check only. The Value is handed on unconverted, so None reaches create_query as
            // None.
            if (!reference.is_none() && !reference.is_text()) throw TypeError("reference must be a str or None");
            a.reference = reference;
            return create_query(a);
        },
        py::arg("query_attributes"), py::arg("local_features_specific"), py::arg("features_non_affected") = py::none(),
        py::arg("language") = py::str("OLVEX"), py::arg("options") = py::none(), py::arg("debug_mode") = false,
        py::arg("reference") = py::none());
    m.def(
        "get_where_by_layer",
        [](const Value& first_layers, const Value& where, const Value& lf) {
            const LocalFeatures none;
            return from_value(get_where_by_layer(first_layers, where, lf.is_none() ? none : *container(lf)));
        },
        py::arg("layer_for_feature_min"), py::arg("where"), py::arg("local_features"));
    m.def(
        "create_formula",
        [](const Value& feature_names, const Value& lf) {
            // Without this test names() would turn None into an empty list and the formula would
            // be built from no features; here None is an error.
            if (!feature_names.is_list()) throw TypeError("feature_names must be a list");
            return from_value(create_formula(names(feature_names, "feature_names"), container(lf)));
        },
        py::arg("feature_names"), py::arg("local_features_specific"));
    m.def(
        "jexpr_factory",
        [](const Value& lf, const Value& language, const Value& explicit_nodes, const Value& first_layers,
           const Value& getter_language, const Value& wrapper) {
            // Settings are filled one by one, and an argument left at None keeps the member's
            // initial value. The exceptions are explicit_nodes, which is always set and may be
            // empty, and identifier_wrapper, which receives None itself.
            JexprSettings s;
            s.local_features = container(lf);
            if (!language.is_none()) s.language = language_arg(language);
            s.explicit_nodes = std::make_shared<const ExplicitNames>(names(explicit_nodes, "explicit_nodes"));
            if (!first_layers.is_none()) {
                if (!first_layers.is_dict()) throw TypeError("layer_for_feature_min must be a dict");
                // Builds a Dict object owned by the settings, since they move into a factory whose
                // result is returned and can be in use after this call's argument is gone.
                s.layer_for_feature_min = std::make_shared<const Dict>(first_layers.as_dict());
            }
            // The Python name of this argument is function_templates_of. The lookup may come back
            // empty for a language, so it is tested before being dereferenced, and an unmatched
            // language is a ValueError and not a silent fall back to the initial getter.
            if (!getter_language.is_none()) {
                auto getter = matching_function_template(language_arg(getter_language));
                if (!getter) throw ValueError("no function templates for that language");
                s.get_function_template_func = *getter;
            }
            s.identifier_wrapper = wrapper;
            return from_value(jexpr_factory(std::move(s)));
        },
        py::arg("local_features"), py::arg("language") = py::none(), py::arg("explicit_nodes") = py::none(),
        py::arg("layer_for_feature_min") = py::none(), py::arg("function_templates_of") = py::none(),
        py::arg("identifier_wrapper_factory") = py::none());
    m.def("ne", [](const Value& node) { return ne(node); }, py::arg("node"));
    m.def(
        "get_type_factory",
        [](const Value& language, const std::string& output_format, const Value& lf) {
            return from_value(get_type_factory(language_arg(language), output_format, container(lf)));
        },
        py::arg("language"), py::arg("output_format"), py::arg("local_features"));
    m.def(
        "get_inner_exprs_factory", [](const Value& lf) { return from_value(get_inner_exprs_factory(container(lf))); },
        py::arg("local_features"));
    m.def(
        "get_bind_keys_query_factory",
        [](const Value& language, const Value& lf) {
            // None turns into a null pointer here, not into an empty LocalFeatures as in
            // get_where_by_layer.
            return from_value(get_bind_keys_query_factory(language_arg(language), lf.is_none() ? nullptr : container(lf)));
        },
        py::arg("language"), py::arg("local_features") = py::none());
    m.def(
        "query_vl_helper_factory",
        [](const Value& language, bool debug_mode) {
            return from_value(query_vl_helper_factory(language_arg(language), debug_mode));
        },
        py::arg("language"), py::arg("debug_mode") = false);
    // This function and the next are bound by address, so pybind11's own casters convert the
    // argument and the result, with no labelled errors from arg.
    m.def("set_bind_keys_table", &set_bind_keys_table, py::arg("table"));
    m.def("bind_keys_table", &bind_keys_table);

    // The StageParams are built anew for each call of a writer and held by a temporary, so they
    // last just until the return expression ends. A writer that kept a reference to them would be
    // left with a dangling one.
    m.def(
        "query_standard",
        [](const Value& jp, const Value& lf) { return query_standard(*params_arg(jp), container(lf)); },
        py::arg("jinja_params"), py::arg("local_features"));
    m.def(
        "query_keys_and_inputs",
        [](const Value& jp, const Value& stage, const Value& lf) {
            // The stage goes over as a shared pointer, so the writer shares ownership with the
            // Python object and does not work on a field-by-field copy.
            return query_keys_and_inputs(*params_arg(jp), arg<Required<QueryPlanStage>>(stage, "stage").ptr,
                                         container(lf));
        },
        py::arg("jinja_params"), py::arg("stage"), py::arg("local_features"));
    m.def("query_error", [](const Value& jp) { return query_error(*params_arg(jp)); }, py::arg("jinja_params"));
    m.def(
        "query_source", [](const Value& jp, const Value& lf) { return query_source(*params_arg(jp), container(lf)); },
        py::arg("jinja_params"), py::arg("local_features"));
    // None for options means no options. Unlike in create_query, reference is not type-checked
    // here but passed through as it comes.
    m.def(
        "query_final",
        [](const Value& jp, const Value& options, const Value& reference) {
            return query_final(*params_arg(jp), names(options, "options"), reference);
        },
        py::arg("jinja_params"), py::arg("options") = py::none(), py::arg("reference") = py::none());
    m.def(
        "_is_node_displayed",
        [](const std::string& node_value, const Value& where, const Value& select, const Value& next) {
            // Each of the three lists may be None and then counts as empty; only node_value has to
            // be a string.
            return is_node_displayed(node_value, names(where, "where_values"), names(select, "select_values"),
                                     names(next, "next_layer_to_report_values"));
        },
        py::arg("node_value"), py::arg("where_values"), py::arg("select_values"), py::arg("next_layer_to_report_values"));
    // The native functions the engine hands a catalogue template written for
    // the feature `identifier` (p, ne, jexpr, gt, gto) and its LanguageEnum,
    // so that the template benchmark renders such templates over what the
    // engine gives them.
    m.def(
        "_catalogue_template_functions",
        [](const Value& identifier, const Value& lf, const Value& language) {
            // All three arguments are converted before anything is built, so a bad one raises
            // before a function object exists.
            const std::string name = arg<std::string>(identifier, "identifier");
            LocalFeaturesPtr features = container(lf);
            const LanguageEnum lang = language_arg(language);
            JexprSettings settings;
            settings.local_features = features;
            settings.language = lang;
            // Captures the name and the pointer by value, because the callable is returned inside
            // the dict and runs after this call has ended. The pointer keeps the features alive
            // for as long as p exists.
            auto p = std::make_shared<Callable>("p", [name, features](const ValueList& args, const Dict& kwargs) {
                // The parameter name may come by position 0 or as the keyword param_name; a null
                // result means neither was given. The error then follows Python's own wording for
                // a missing argument.
                const Value* param = call_arg(args, kwargs, 0, "param_name");
                if (!param) throw TypeError("p() missing 1 required positional argument: 'param_name'");
                return Value(std::static_pointer_cast<Object>(get_feature_param(name, feature_name_text(*param), *features)));
            });
            Value functions = Value::dict();
            // A reference into `functions`, not a second dict: what is set through d is what gets
            // returned.
            Dict& d = functions.as_dict();
            d.set(Value("p"), Value(std::static_pointer_cast<Object>(p)));
            d.set(Value("ne"), ne_function());
            // Moves settings away, so nothing below may read it; gt and gto use lang and features
            // for that reason. Those two come from the same factory and differ just in the output
            // format, "str" against "object".
            d.set(Value("jexpr"), jexpr_factory(std::move(settings)));
            d.set(Value("gt"), get_type_factory(lang, "str", features));
            d.set(Value("gto"), get_type_factory(lang, "object", features));
            d.set(Value("LanguageEnum"), language_enum_object());
            return from_value(functions);
        },
        py::arg("identifier"), py::arg("local_features"), py::arg("language"));
}

}  // namespace velmora::bindings
