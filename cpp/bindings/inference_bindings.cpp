// The type inference as `_core.translator.inference`, re-exported by
// velmora._engine.components.translator.inference: the driver, the
// per-feature step, the context and every handler of the chain (callable
// with a context), the integer/decimal compatibility and the tables.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "translator/inference/feature_inference.hpp"
#include "translator/inference/inference_driver.hpp"
#include "translator/inference/inference_tables.hpp"
#include "translator/inference/type_compatibility.hpp"

namespace velmora::bindings {
namespace {

using namespace velmora::inference;

LocalFeaturesPtr container(const Value& v) { return arg<Required<LocalFeatures>>(v, "local_features").ptr; }

// Returns a plain reference and keeps no hold on the context, so it is valid only while v holds
// it. The handler bindings meet this by keeping their argument through the call.
const InferenceContext& context_arg(const Value& v) { return *arg<Required<InferenceContext>>(v, "ctx").ptr; }

// No answer becomes None, and an answer becomes the pair (type, signature). The handlers use this
// form directly, so None from one of them means that it did not settle the type.
py::object answer_value(const MaybeAnswer& answer) {
    if (!answer) return py::none();
    return py::make_tuple(from_value(type_value(answer->type)), py::str(answer->signature));
}

// type_from_value() signals a value that is not a type with a null pointer; turning that into a
// TypeError here lets callers dereference the result at once. The label is the Python argument's
// name.
TypePtr type_arg(const Value& v, const char* label) {
    TypePtr type = type_from_value(v);
    if (!type) throw TypeError(std::string(label) + " must be a Type, not " + v.type_name());
    return type;
}

// Goes through std::string for both sides, so the pairs may hold any text type that converts to
// it. For a repeated key the last pair wins.
template <class Pairs>
py::dict text_map(const Pairs& pairs) {
    py::dict out;
    for (const auto& [k, v] : pairs) out[py::str(std::string(k))] = py::str(std::string(v));
    return out;
}

py::frozenset names_set(const std::vector<std::string>& names) {
    // Collected in a mutable set first, since a frozenset cannot be added to. Repeated names
    // collapse into one.
    py::set out;
    for (const auto& n : names) out.add(py::str(n));
    return py::frozenset(out);
}

void bind(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ m = submodule(translator, "inference");

    // --- the driver and the per-feature step
    m.def(
        "compute_local_features_with_inferred_attributes",
        [](const Value& names, const Value& lf, const Value& follow) {
            std::vector<std::string> feature_names = arg<ListOf<std::string>>(names, "feature_names").items;
            const bool flag = arg<bool>(follow, "follow_feature_literals");
            // Held in a named pointer because it is used twice: the inference works on the
            // container in place, and the same container is then returned, not a copy.
            LocalFeaturesPtr features = container(lf);
            compute_local_features_with_inferred_attributes(feature_names, *features, flag);
            return from_value(Value(features));
        },
        py::arg("feature_names"), py::arg("local_features"), py::arg("follow_feature_literals"));
    m.def(
        "_infer_feature_type_and_signature",
        [](const Value& name, const Value& lf) {
            const std::string text = arg<std::string>(name, "feature_name");
            auto answer = infer_feature_type_and_signature(text, *container(lf));
            // Here a missing answer becomes (None, None) instead of None, so a caller can always
            // unpack two values. The single handlers below differ: they return a bare None.
            return answer ? answer_value(answer) : py::make_tuple(py::none(), py::none());
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "_infer_feature_restrictions",
        [](const Value& name, const Value& lf) {
            py::list out;
            for (RestrictionEnum r : infer_feature_restrictions(feature_name_text(name), *container(lf)))
                out.append(from_value(enum_value(r)));
            return out;
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "_set_expr_types",
        [](const Value& name, const Value& lf) {
            return from_value(Value(set_expr_types(feature_name_text(name), *container(lf))));
        },
        py::arg("feature_name"), py::arg("local_features"));

    // --- the context
    py::class_<InferenceContext, Object, std::shared_ptr<InferenceContext>> ctx(m, "InferenceContext");
    ctx.def(py::init([](const Value& feature_name, const Value& function, const Value& feature, const Value& lf,
                        const Value& language) {
                // The container is given to the context twice, as a reference to work on and as
                // the shared pointer, so that a context made from Python need not depend on the
                // caller keeping the container.
                LocalFeaturesPtr features = container(lf);
                std::optional<LanguageEnum> lang;
                if (!language.is_none()) {
                    lang = enum_from_value<LanguageEnum>(language);
                    // A value that is not None and not a LanguageEnum is refused; leaving lang
                    // empty would make a mistyped language look like an omitted one.
                    if (!lang) throw TypeError("language must be a LanguageEnum or None, not " + language.type_name());
                }
                return std::make_shared<InferenceContext>(
                    arg<std::string>(feature_name, "feature_name"), arg<std::string>(function, "function"),
                    arg<Required<Feature>>(feature, "feature").ptr, *features, lang, features);
            }),
            py::arg("feature_name"), py::arg("function"), py::arg("feature"), py::arg("local_features"),
            py::arg("language") = py::none());
    ctx.def("__repr__", &InferenceContext::repr);
    // The attributes come from the context's own member table, so a new member is exposed by
    // adding it there rather than here.
    bind_members(ctx, InferenceContext::member_table());

    // --- the handlers, in their order
    py::list order;
    // Binds every handler under its own name and records the names in the same pass, so the
    // published order cannot drift from the order in which inference_handlers() lists them.
    for (const InferenceHandler& handler : inference_handlers()) {
        // Copied out so that the lambda holds the function pointer itself and not a reference to
        // the loop's handler.
        InferenceHandlerFn fn = handler.fn;
        const std::string name(handler.name);
        m.def(name.c_str(), [fn](const Value& c) { return answer_value(fn(context_arg(c))); }, py::arg("ctx"));
        order.append(py::str(name));
    }
    m.attr("_INFERENCE_HANDLER_NAMES") = order;

    // --- integer and decimal compatibility
    m.def(
        "get_decimal_params_from_xxxint_type",
        [](const Value& type) {
            // The type made by type_arg() lives until this statement ends, long enough for the
            // call. The result is unpacked into a (width, scale) tuple.
            auto [width, scale] = get_decimal_params_from_xxxint_type(*type_arg(type, "expr_type"));
            return py::make_tuple(width, scale);
        },
        py::arg("expr_type"));
    m.def(
        "make_xxxint_compatible_with_xxxint_or_decimal",
        [](const Value& e1, const Value& e2, const Value& lf) {
            // The two types come back in the order of the operands, the first for expr1 and the
            // second for expr2.
            auto [t1, t2] = make_xxxint_compatible_with_xxxint_or_decimal(
                *arg<Required<Expr>>(e1, "expr1").ptr, *arg<Required<Expr>>(e2, "expr2").ptr, *container(lf));
            return py::make_tuple(from_value(type_value(t1)), from_value(type_value(t2)));
        },
        py::arg("expr1"), py::arg("expr2"), py::arg("local_features"));
    m.def(
        "make_xxxint_compatible_with_xxxint_or_decimal_3",
        [](const Value& e, const Value& lower, const Value& upper, const Value& lf) {
            // The form for three operands: the types stand in argument order, for expr, lower and
            // upper.
            auto types = make_xxxint_compatible_with_xxxint_or_decimal_3(
                *arg<Required<Expr>>(e, "expr").ptr, *arg<Required<Expr>>(lower, "lower").ptr,
                *arg<Required<Expr>>(upper, "upper").ptr, *container(lf));
            return py::make_tuple(from_value(type_value(types[0])), from_value(type_value(types[1])),
                                  from_value(type_value(types[2])));
        },
        py::arg("expr"), py::arg("lower"), py::arg("upper"), py::arg("local_features"));

    // --- the tables
    py::dict sources;
    for (const SourceFunction& s : source_functions_list())
        sources[py::str(s.name)] = from_value(type_value(s.output_type));
    // The tables from here on are copied into Python objects once, when the module is bound.
    // Changing such a dict from Python does not change what the engine's inference reads.
    m.attr("SOURCE_FUNCTION_TYPES") = sources;
    m.attr("_VARIADIC_EXPECTED_TYPES") = text_map(variadic_expected_types_table());
    m.attr("_VARIADIC_PARAM_NAMES") = text_map(variadic_param_names());
    m.attr("_ANNOTATION_EXEMPT_FUNCTIONS") = names_set(annotation_exempt_functions());
    m.attr("_ANNOTATION_PASSTHROUGH_FUNCTIONS") = names_set(annotation_passthrough_functions());
    m.attr("_GENERIC_FAMILY_TO_SUBSET") = text_map(generic_family_to_subset());
    // Exposed as a function, unlike the tables above, so the list of (from, to) enum pairs is
    // built at each call and belongs to the caller.
    m.def("_cast_valid_pairs", [] {
        py::list pairs;
        for (const auto& [from, to] : cast_valid_pairs())
            pairs.append(py::make_tuple(from_value(enum_value(from)), from_value(enum_value(to))));
        return pairs;
    });
}

}  // namespace

void bind_inference(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
