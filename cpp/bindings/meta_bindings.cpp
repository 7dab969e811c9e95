// The metaprogramming step as `_core.components.meta.meta`, re-exported by
// velmora._engine.components.meta.meta. Positions cross as code-point
// indexes of the texts, as the host's strings count them.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/errors_bindings.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "meta/bind_keyset.hpp"
#include "meta/const_tokens.hpp"
#include "meta/evaluation.hpp"
#include "meta/feature_lists.hpp"
#include "meta/meta.hpp"
#include "meta/meta_scan.hpp"
#include "shared/errors.hpp"
#include "shared/value_codec.hpp"

namespace velmora::bindings {
namespace {

// Checks the type before converting, so a wrong argument fails with its own parameter name:
// text_arg(5, "query") throws "query must be a str, not int". host_callable also runs a callable's
// result through it.
std::string text_arg(const py::object& v, const char* name) {
    if (!py::isinstance<py::str>(v))
        throw TypeError(std::string(name) + " must be a str, not " +
                        py::str(py::type::of(v).attr("__name__")).cast<std::string>());
    return host_utf8(v);
}

// The dialect bind-keyset values are written for; DuckDB when none is given.
LanguageEnum language_arg(const py::object& v) {
    if (v.is_none()) return LanguageEnum::DUCKDB;
    return arg<ExactMember<LanguageEnum>>(to_value(v), "language").value;
}

// A host callable of one text as the engine calls it: the host's engine
// errors arrive as the engine's own.
template <class Result>
std::function<Result(const std::string&)> host_callable(const py::object& fn, const char* name) {
    // Refused when the wrapper is made, before the engine runs, so a non-callable fails even for a
    // text that would never cause a call.
    if (!PyCallable_Check(fn.ptr()))
        throw TypeError(std::string(name) + " must be callable, not " +
                        py::str(py::type::of(fn).attr("__name__")).cast<std::string>());
    // The wrapper keeps its own reference to the host callable, so copying or destroying it
    // touches a reference count and needs the GIL. It keeps name as a bare pointer, which must
    // outlive the wrapper; the callers here pass string literals.
    return [fn, name](const std::string& text) -> Result {
        // Works whether or not the calling thread already holds the GIL, and must come before any
        // host object is made below.
        py::gil_scoped_acquire gil;
        try {
            py::object result = fn(py::str(text));
            // The result type picks the check at compile time. A string result must be a str, and
            // the message carries the callable's parameter name: a transform_func that returns
            // None gives "transform_func must be a str, not NoneType". Any other result type goes
            // through host_binding.
            if constexpr (std::is_same_v<Result, std::string>) {
                return text_arg(result, name);
            } else {
                return host_binding(result);
            }
        } catch (py::error_already_set& e) {
            // Has to leave by throwing, since the lambda has no value to return on this path.
            rethrow_as_engine_error(e);
        }
    };
}

// Offsets into the UTF-8 text become code-point indexes here. In "é @x" the @ stands at byte 3 but
// at index 2, because é takes two bytes. points must be built from the same text the token was
// found in.
py::tuple at_token_tuple(const CodePoints& points, const AtTokenRecord& t) {
    return py::make_tuple(points.index(t.start), points.index(t.end), t.content, t.mode);
}

}  // namespace

// Text parameters are declared as py::object so that text_arg words the refusal, instead of
// pybind11 reporting a signature mismatch. submodule returns a module that already exists, so
// "components" is shared with the other binders whichever of them runs first.
void bind_meta(py::module_& core) {
    py::module_ components = submodule(core, "components");
    py::module_ meta = submodule(components, "meta");
    py::module_ m = submodule(meta, "meta");

    // ---- the entry
    m.def(
        "replace_metaprogramming_instructions",
        [](const py::object& original_query, const py::object& language) {
            // C++ leaves the order in which these two arguments are evaluated open, so when both
            // are wrong, either error may be the one raised.
            return replace_metaprogramming_instructions(text_arg(original_query, "original_query"),
                                                        language_arg(language));
        },
        py::arg("original_query"), py::kw_only(), py::arg("language") = py::none());
    m.def(
        "query_has_metaprogramming", [](const py::object& query) { return query_has_metaprogramming(text_arg(query, "query")); },
        py::arg("query"));
    m.def(
        "query_contains_echo", [](const py::object& query) { return query_contains_echo(text_arg(query, "query")); },
        py::arg("query"));

    // ---- scanning
    m.def(
        "find_matching_parentheses",
        [](const py::object& text, int64_t start_pos) {
            // No CodePoints conversion happens here, unlike in the extractors below: start_pos and
            // the result cross just as the engine function counts them.
            return find_matching_parentheses(text_arg(text, "text"), start_pos);
        },
        py::arg("text"), py::arg("start_pos"));
    m.def(
        "blank_sql_comments", [](const py::object& text) { return blank_sql_comments(text_arg(text, "text")); },
        py::arg("text"));

    // ---- CONST blocks, tokens and the evaluation query
    m.def(
        "extract_const_blocks",
        [](const py::object& text) {
            // One converted copy feeds both the scan and the index table, so an offset found by
            // the first means the same place in the second. A text without blocks gives an empty
            // list.
            const std::string s = text_arg(text, "text");
            const MetaScan scan(s);
            const CodePoints points(s);
            py::list out;
            for (const ConstBlockRecord& b : extract_const_blocks(scan))
                out.append(py::make_tuple(points.index(b.start), points.index(b.end), b.content));
            return out;
        },
        py::arg("text"));
    m.def(
        "extract_at_tokens",
        [](const py::object& text) {
            const std::string s = text_arg(text, "text");
            const MetaScan scan(s);
            const CodePoints points(s);
            py::list out;
            for (const AtTokenRecord& t : extract_at_tokens(scan)) out.append(at_token_tuple(points, t));
            return out;
        },
        py::arg("text"));
    m.def(
        "process_const_blocks_and_tokens",
        [](const py::object& text) {
            const std::string s = text_arg(text, "text");
            // No evaluator is passed, so this road ends at the plan. The text is given as its own
            // origin because a direct call has no earlier form of it to point back to.
            const EvaluationPlan plan = process_const_blocks_and_tokens(MetaScan(s), TextOrigin(s, s));
            // The host unpacks this by position: the rewritten text, the query to evaluate, then
            // its select variables.
            return py::make_tuple(plan.processed_text, plan.query, plan.select_variables);
        },
        py::arg("text"));

    // ---- evaluation and substitution
    m.def(
        "evaluate_query", [](const py::object& query) { return evaluate_query(text_arg(query, "query")); },
        py::arg("query"));
    m.def(
        "process_text_with_evaluation_and_store_constants",
        [](const py::object& text, const py::object& evaluate_query_func) {
            const std::string s = text_arg(text, "text");
            // The final true is what sets this engine call apart from the one in
            // process_text_with_evaluation, which passes false and drops the constants. The
            // evaluator's answer comes back as a Value.
            ConstEvaluation result = evaluate_const_blocks_and_tokens(
                MetaScan(s), host_callable<Value>(evaluate_query_func, "evaluate_query_func"), TextOrigin(s, s), true);
            return py::make_tuple(result.text, from_value(result.const_values));
        },
        py::arg("text"), py::arg("evaluate_query_func"));
    m.def(
        "process_text_with_evaluation",
        [](const py::object& text, const py::object& evaluate_query_func) {
            const std::string s = text_arg(text, "text");
            // Only the text is taken from the evaluation, so the host gets a plain string here and
            // not a tuple.
            return evaluate_const_blocks_and_tokens(
                       MetaScan(s), host_callable<Value>(evaluate_query_func, "evaluate_query_func"), TextOrigin(s, s),
                       false)
                .text;
        },
        py::arg("text"), py::arg("evaluate_query_func"));
    m.def(
        "replace_at_tokens_with_results",
        [](const py::object& text, const Value& evaluation_results) {
            // evaluation_results is declared as a Value, so the caster converts it before this
            // body runs; a failure there comes ahead of the check on text.
            return replace_at_tokens_with_results(text_arg(text, "text"), evaluation_results);
        },
        py::arg("text"), py::arg("evaluation_results"));

    // ---- bind-keyset tokens
    m.def(
        "extract_bind_keyset_tokens",
        [](const py::object& text) {
            const std::string s = text_arg(text, "text");
            const CodePoints points(s);
            py::list out;
            // The MetaScan is a temporary that need not live past the loop's setup, so the tokens
            // must not point into it. s and points are named locals and last through the loop.
            for (const BindKeysetToken& t : bind_keyset_tokens(MetaScan(s)))
                out.append(py::make_tuple(points.index(t.start), points.index(t.end), t.keyset_name, t.entity_name,
                                          t.extra_args));
            return out;
        },
        py::arg("text"));
    m.def(
        "_parse_bind_keyset_args",
        [](const py::object& content) { return parse_bind_keyset_args(text_arg(content, "content")); },
        py::arg("content"));
    m.def(
        "_get_bind_keyset_arg_values",
        [](const py::object& extra_args, const Value& const_values) {
            // extra_args is checked as a list of strings before any value is looked up, and the
            // values found are wrapped into one list Value for the caster to hand over.
            return Value::list(get_bind_keyset_arg_values(
                arg<ListOf<std::string>>(to_value(extra_args), "extra_args").items, const_values));
        },
        py::arg("extra_args"), py::arg("const_values"));
    m.def(
        "_substitute_placeholders",
        [](const py::object& query, const Value& evaluated_args, const py::object& keyset_name,
           const py::object& entity_name, const py::object& language) {
            // items() below relies on this check, so it has to stay ahead of the call.
            if (!evaluated_args.is_sequence()) throw TypeError("evaluated_args must be a list, not " + evaluated_args.type_name());
            return substitute_placeholders(text_arg(query, "query"), evaluated_args.items(),
                                           text_arg(keyset_name, "keyset_name"), text_arg(entity_name, "entity_name"),
                                           language_arg(language));
        },
        py::arg("query"), py::arg("evaluated_args"), py::arg("keyset_name"), py::arg("entity_name"), py::kw_only(),
        py::arg("language") = py::none());
    m.def(
        "replace_bind_keyset_tokens",
        [](const py::object& text, const Value& const_values, const py::object& language) {
            return replace_bind_keyset_tokens(text_arg(text, "text"), const_values,
                                              language_arg(language));
        },
        py::arg("text"), py::arg("const_values") = py::none(), py::kw_only(), py::arg("language") = py::none());
    m.def(
        "lookup_all_keysets_from_registry",
        [](const py::object& keyset_name, const py::object& entity_name) {
            py::list out;
            // Each match becomes a (query, tables) pair in the order the registry lookup gives
            // them; no match gives an empty list, not None.
            for (const KeysetMatch& match : lookup_all_keysets_from_registry(text_arg(keyset_name, "keyset_name"),
                                                                              text_arg(entity_name, "entity_name")))
                out.append(py::make_tuple(match.query, match.tables));
            return out;
        },
        py::arg("keyset_name"), py::arg("entity_name"));
    m.def(
        "_extract_string_value_from_param",
        [](const Value& param, const Value& unnamed_dependencies) {
            // Both parameters are already Values when they arrive, so no argument check is made
            // here.
            return extract_string_value_from_param(param, unnamed_dependencies);
        },
        py::arg("param"), py::arg("unnamed_dependencies"));

    // ---- feature lists
    m.def(
        "replace_asterisk_pattern",
        [](const py::object& text, const py::object& transform_func) {
            // The string form of host_callable is used, so the host's transform must return a str
            // for each text it is given.
            return replace_asterisk_pattern(text_arg(text, "text"),
                                            host_callable<std::string>(transform_func, "transform_func"));
        },
        py::arg("text"), py::arg("transform_func"));
    m.def(
        "get_features_str_from_show_specification",
        [](const py::object& show_specification) {
            return get_features_str_from_show_specification(text_arg(show_specification, "show_specification"));
        },
        py::arg("show_specification"));
}

}  // namespace velmora::bindings
