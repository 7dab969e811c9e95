// The SQL-text helpers and the literal writer as `_core.sql_text`. The host
// modules velmora._engine.components.translator.utils and
// velmora._engine.components.translator.literals re-export these names.
#include <optional>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "translator/sql/feature_patterns.hpp"
#include "translator/sql/literal_rendering.hpp"
#include "translator/sql/sql_layout.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora::bindings {
namespace {

// The label carries both the function and the argument name, so an error can be traced to the
// Python call that caused it.
LanguageEnum language_arg(py::handle language, std::string_view label) { return arg<LanguageEnum>(language, label); }

// Keeps None apart from a real language by returning nullopt. No default is chosen here; indent
// and beautify receive the empty optional and decide for themselves.
std::optional<LanguageEnum> optional_language(py::handle language, std::string_view label) {
    if (language.is_none()) return std::nullopt;
    return language_arg(language, label);
}

// Turns a Python mapping into name and value pairs in the order its items() yields them. A vector
// keeps that order, which a sorted map would lose.
std::vector<std::pair<std::string, std::string>> feature_values_arg(py::handle mapping) {
    // The cheap dict check comes first, so the import of collections.abc and the slower isinstance
    // test run just for other types. A list of pairs is neither and raises the TypeError.
    if (!PyDict_Check(mapping.ptr()) && !py::isinstance(mapping, py::module_::import("collections.abc").attr("Mapping")))
        throw TypeError("replace_feature_patterns_in_sql() feature_values must be a mapping, not " +
                        py::type::handle_of(mapping).attr("__name__").cast<std::string>());
    std::vector<std::pair<std::string, std::string>> out;
    for (auto item : py::reinterpret_borrow<py::object>(mapping).attr("items")()) {
        // The entry has to be a real tuple: pybind11's cast checks the type and does not convert.
        // A custom Mapping whose items() yields lists fails here.
        auto pair = item.cast<py::tuple>();
        // Both halves must be strings. {"A": 1} is refused at the value rather than turned into
        // "1".
        out.emplace_back(arg<std::string>(pair[0], "replace_feature_patterns_in_sql() feature name"),
                         arg<std::string>(pair[1], "replace_feature_patterns_in_sql() feature value"));
    }
    return out;
}

void bind(py::module_& core) {
    py::module_ m = submodule(core, "sql_text");

    m.def(
        "display_literal_token",
        [](py::handle node, py::handle language) {
            // The language is converted in a statement of its own, before the node, so a bad
            // language is reported first. It goes through ExactMember, not through the
            // language_arg helper used by the functions below.
            const auto lang = arg<ExactMember<LanguageEnum>>(language, "display_literal_token() language");
            return display_literal_token(to_value(node), lang);
        },
        py::arg("node"), py::arg("language"));
    // The value is handed over through to_value without a numeric check here, so
    // format_double_olvex sees whatever type Python passed.
    m.def(
        "_format_double_olvex", [](py::handle value) { return format_double_olvex(to_value(value)); },
        py::arg("value"));

    m.def(
        "wi_sql_factory",
        [](py::handle language) { return from_value(wi_sql_factory(language_arg(language, "wi_sql_factory() language"))); },
        py::arg("language"));
    m.def(
        "bound_column_identifier",
        [](py::handle query, py::handle name, py::handle language) {
            return bound_column_identifier(arg<std::string>(query, "bound_column_identifier() query"),
                                           arg<std::string>(name, "bound_column_identifier() name"),
                                           language_arg(language, "bound_column_identifier() language"));
        },
        py::arg("query"), py::arg("name"), py::arg("language"));
    m.def(
        "olvex_identifier_to_flexible_sql",
        [](py::handle name, py::handle language) {
            return olvex_identifier_to_flexible_sql(arg<std::string>(name, "olvex_identifier_to_flexible_sql() name"),
                                                    language_arg(language, "olvex_identifier_to_flexible_sql() language"));
        },
        py::arg("name"), py::arg("language"));
    // The text is not forced to a string at this point. It travels as a Value, and
    // sql_literal_string deals with its type.
    m.def(
        "sql_literal_string",
        [](py::handle text, py::handle language) {
            return sql_literal_string(to_value(text), language_arg(language, "sql_literal_string() language"));
        },
        py::arg("text"), py::arg("language"));
    m.def(
        "sanitize_static_data_in_query",
        [](py::handle value, py::handle language) {
            return sanitize_static_data_in_query(to_value(value),
                                                 language_arg(language, "sanitize_static_data_in_query() language"));
        },
        py::arg("value"), py::arg("language"));

    m.def(
        "indent",
        [](py::handle text, py::handle depth, py::handle language) {
            // The depth is converted to a 64-bit integer but its sign is not checked here. The
            // language is keyword-only, so a third positional argument is an error.
            return indent(arg<std::string>(text, "indent() text"), arg<int64_t>(depth, "indent() depth"),
                          optional_language(language, "indent() language"));
        },
        py::arg("text"), py::arg("depth"), py::kw_only(), py::arg("language") = py::none());
    m.def(
        "beautify",
        [](py::handle sql, py::handle language) {
            // Both arguments are copied into C++ values while the interpreter lock is still held,
            // since the conversion reads Python objects. These two lines must stay above the
            // release.
            const std::string text = arg<std::string>(sql, "beautify() sql");
            const auto lang = optional_language(language, "beautify() language");
            // Lets other Python threads run during the formatting. Code from here to the end of
            // the lambda must not touch Python objects. The lock is taken back when this guard is
            // destroyed on return, before pybind11 turns the result string into a Python str.
            py::gil_scoped_release release;
            return beautify(text, lang);
        },
        py::arg("sql"), py::kw_only(), py::arg("language") = py::none());

    m.def(
        "extract_feature_patterns_in_sql",
        [](py::handle sql) {
            // Gives Python a list of (name, text) tuples in the order found, and an empty list
            // when there is no match.
            py::list out;
            // The SQL string is a temporary inside the range expression, so the patterns must own
            // their name and text and not point into it.
            for (const FeaturePattern& p :
                 extract_feature_patterns_in_sql(arg<std::string>(sql, "extract_feature_patterns_in_sql() sql")))
                out.append(py::make_tuple(p.name, p.text));
            return out;
        },
        py::arg("sql"));
    m.def(
        "replace_feature_patterns_in_sql",
        [](py::handle sql, py::handle feature_values) {
            // The mapping is fully converted before the replacement starts, so a bad entry raises
            // an error and no partly replaced SQL is returned.
            return replace_feature_patterns_in_sql(arg<std::string>(sql, "replace_feature_patterns_in_sql() sql"),
                                                   feature_values_arg(feature_values));
        },
        py::arg("sql"), py::kw_only(), py::arg("feature_values"));
}

}  // namespace

// The one function here with external linkage. The work sits in bind() inside the unnamed
// namespace, so other binding files can use the same helper names without a clash at link time.
void bind_sql_text(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
