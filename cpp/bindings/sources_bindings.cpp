// The external-source rewrites as `_core.translator.rewrites` and the source
// query builder as `_core.translator.sources`, re-exported by the host
// modules of the same names.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "translator/rewrites/external_table.hpp"
#include "translator/sources/source_query.hpp"

namespace velmora::bindings {
namespace {

// Unwraps the argument to a plain reference. The Required wrapper is a temporary that ends with
// this statement, so the reference depends on v, which the calling lambda holds, to keep the
// container alive for the rest of the call.
LocalFeatures& container(const Value& v) { return *arg<Required<LocalFeatures>>(v, "local_features").ptr; }

// The label names the argument in the converter's error, so callers pass the Python keyword under
// which the list arrived.
std::vector<std::string> texts(const Value& v, std::string_view label) { return arg<ListOf<std::string>>(v, label).items; }

std::vector<TypePtr> types(const Value& v) { return arg<ListOf<TypePtr>>(v, "column_types").items; }

// Turns None into DUCKDB, so leaving the language out and passing None give the same result. The
// functions below that convert with arg<LanguageEnum> directly do not get this fallback.
LanguageEnum language_arg(const Value& v) {
    return v.is_none() ? LanguageEnum::DUCKDB : arg<LanguageEnum>(v, "language");
}

// Packs a parser's result as a Python tuple of the text and a list. For example, the pair "q" and
// {"a", "b"} becomes ("q", ["a", "b"]), and an empty vector becomes an empty list, not None.
Value source_pair(const std::pair<std::string, std::vector<std::string>>& p) {
    Value items = Value::list();
    for (const auto& s : p.second) items.items().push_back(Value(s));
    return Value::tuple({Value(p.first), items});
}

Value text_list(const std::vector<std::string>& items) {
    Value out = Value::list();
    for (const auto& s : items) out.items().push_back(Value(s));
    return out;
}

}  // namespace

// Must run after the LocalFeatures class has been registered with pybind11, because py::type::of
// below throws for an unregistered type.
void bind_sources(py::module_& core) {
    py::module_ translator = submodule(core, "translator");
    py::module_ rewrites = submodule(translator, "rewrites");
    py::module_ m = submodule(rewrites, "rewrite_external_table");

    // Works on the caller's container in place and hands back None, so Python sees the outcome by
    // reading the same container again.
    m.def("rewrite_external_table", [](const Value& lf) { rewrite_external_table(container(lf)); },
          py::arg("local_features"));
    m.def("rewrite_bind_columns", [](const Value& lf) { rewrite_bind_columns(container(lf)); },
          py::arg("local_features"));
    // The value is passed on as a Value without a type check here, so escape_sql_value decides how
    // each kind of value is written.
    m.def(
        "_escape_sql_string", [](const Value& value, const Value& language) {
            return escape_sql_value(value, language_arg(language));
        },
        py::arg("value"), py::arg("language") = py::none());
    // Builds the Python-facing wrapper for a parser function. The CSV and JSON parsers are called
    // with the same argument list, so one generic lambda serves both; the function pointer is
    // captured by value and stays valid after bind_sources returns.
    auto reader = [](auto parse) {
        return [parse](const Value& content, const Value& columns, const Value& column_types,
                       const Value& feature_name, const Value& location, const Value& language) {
            // Runs before as_str() reads the content. The remaining arguments are converted inside
            // the parse call, where C++ leaves the evaluation order open, so with two bad
            // arguments it is not fixed which one is reported.
            if (!content.is_str()) throw TypeError("content must be a str, not " + content.type_name());
            return source_pair(parse(content.as_str(), texts(columns, "source_columns"), types(column_types),
                                     arg<std::string>(feature_name, "feature_name"), location,
                                     language_arg(language)));
        };
    };
    // A missing location reaches the parser as a None Value, while a missing language has already
    // become DUCKDB by then.
    m.def("_parse_csv_to_source", reader(&parse_csv_to_source), py::arg("csv_content"), py::arg("source_columns"),
          py::arg("column_types"), py::arg("feature_name"), py::arg("location") = py::none(),
          py::arg("language") = py::none());
    m.def("_parse_json_to_source", reader(&parse_json_to_source), py::arg("json_content"),
          py::arg("source_columns"), py::arg("column_types"), py::arg("feature_name"),
          py::arg("location") = py::none(), py::arg("language") = py::none());
    m.def(
        "_build_select_items_with_aliases",
        [](const Value& columns, const Value& aliases) {
            return text_list(build_select_items_with_aliases(texts(columns, "source_columns"), texts(aliases, "aliases")));
        },
        py::arg("source_columns"), py::arg("aliases"));
    // The language has no default here, so Python must pass it, but an explicit None still ends up
    // as DUCKDB through language_arg.
    m.def(
        "_apply_aliases_to_select_items",
        [](const Value& items, const Value& aliases, const Value& column_types, const Value& language) {
            return text_list(apply_aliases_to_select_items(texts(items, "base_select_items"), texts(aliases, "aliases"),
                                                           types(column_types), language_arg(language)));
        },
        py::arg("base_select_items"), py::arg("aliases"), py::arg("column_types"), py::arg("language"));
    m.def(
        "_render_literal_on_condition",
        [](const Value& col, const Value& value, const Value& language) {
            // The column name must convert to a string, while the literal stays a Value so that
            // its original type is still known when it is rendered.
            return render_literal_on_condition(arg<std::string>(col, "bound_col"), value, language_arg(language));
        },
        py::arg("bound_col"), py::arg("literal_value"), py::arg("language") = py::none());
    m.def(
        "_build_on_conditions",
        [](const Value& bound_columns, const Value& exprs, const Value& feature_name, const Value& lf) {
            std::vector<ExprPtr> bound;
            // Has to come before the loop, which reads items(). An empty sequence passes and gives
            // an empty vector.
            if (!exprs.is_sequence()) throw TypeError("bound_feature_exprs must be a list");
            // require_expr is applied to each element before build_on_conditions is called, so a
            // bad element stops the call before any condition is built.
            for (const auto& e : exprs.items()) bound.push_back(require_expr(e, "a bound feature expression"));
            LocalFeatures& c = container(lf);
            // The language comes from the container itself, with DUCKDB when it has none set,
            // which is why this function has no language argument.
            return text_list(build_on_conditions(texts(bound_columns, "bound_columns"), bound,
                                                 arg<std::string>(feature_name, "feature_name"), c,
                                                 c.language().value_or(LanguageEnum::DUCKDB)));
        },
        py::arg("bound_columns"), py::arg("bound_feature_exprs"), py::arg("feature_name"), py::arg("local_features"));

    py::module_ ml = submodule(rewrites, "rewrite_external_ml");
    // Checks that the argument is a container and then does nothing more. The container comes back
    // unchanged and the result is None.
    ml.def("rewrite_external_ml", [](const Value& lf) { container(lf); }, py::arg("local_features"));

    // The container runs each rewrite on itself under the rewrite's name.
    py::object container_class = py::type::of<LocalFeatures>();
    // Adds a rewrite to the existing Python class as a method. is_method makes Python pass the
    // instance as self, and the None default of getattr lets the lookup succeed when the class has
    // no attribute of that name yet. The rewrite is a plain function pointer, so a lambda given
    // here must not capture.
    auto method = [&](const char* name, void (*rewrite)(LocalFeatures&)) {
        container_class.attr(name) = py::cpp_function(
            [rewrite](py::handle self) { rewrite(container(to_value(self))); }, py::name(name),
            py::is_method(container_class), py::sibling(py::getattr(container_class, name, py::none())));
    };
    method("rewrite_external_table", &rewrite_external_table);
    method("rewrite_bind_columns", &rewrite_bind_columns);
    // An empty lambda, so calling the method leaves the container as it is, in line with the
    // module-level function of the same name.
    method("rewrite_external_ml", [](LocalFeatures&) {});

    py::module_ s = submodule(translator, "sources");
    s.def(
        "create_source_query",
        [](const Value& jinja_params, const Value& lf) {
            // Checked ahead of as_dict() on the next line, so a wrong type is reported with its
            // name.
            if (!jinja_params.is_dict()) throw TypeError("jinja_params must be a dict, not " + jinja_params.type_name());
            // Passes the pointer held by the wrapper, not a reference as container() would give,
            // because create_source_query takes the container in that form.
            return create_source_query(jinja_params.as_dict(), arg<Required<LocalFeatures>>(lf, "local_features").ptr);
        },
        py::arg("jinja_params"), py::arg("local_features"));
    s.def(
        "create_source_query_adapt",
        [](const Value& bws, const Value& source_base, const Value& lf, const Value& language) {
            // The language goes straight to the converter, without the step from None to DUCKDB
            // that language_arg makes.
            return create_source_query_adapt(arg<std::string>(bws, "bws_feature_name"),
                                             arg<std::string>(source_base, "source_base"), container(lf),
                                             arg<LanguageEnum>(language, "language"));
        },
        py::arg("bws_feature_name"), py::arg("source_base"), py::arg("local_features"), py::arg("language"));
    s.def(
        "create_source_query_generate",
        [](const Value& sources, const Value& preprocessing, const Value& on_condition, const Value& column_aliases,
           const Value& nature, const Value& language) {
            // Five of the six arguments pass through as Values unchecked; the language is the one
            // converted here.
            return create_source_query_generate(sources, preprocessing, on_condition, column_aliases, nature,
                                                arg<LanguageEnum>(language, "language"));
        },
        py::arg("sources"), py::arg("preprocessing"), py::arg("on_condition"), py::arg("column_aliases"),
        py::arg("nature"), py::arg("language"));
    // Takes std::string directly, so pybind11 converts the argument and raises its own error for a
    // wrong type, unlike the functions above that take a Value and name the argument themselves.
    s.def("replace_dots_in_double_quotes", [](const std::string& text) { return replace_dots_in_double_quotes(text); },
          py::arg("text"));
}

}  // namespace velmora::bindings
