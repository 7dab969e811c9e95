// The query-text utilities, as the interpreter-side parser utilities module
// offers them.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/errors_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "parser/query_text.hpp"

namespace velmora::bindings {
namespace {

// Copies the list into strings, with str() applied to each item, so entries that are not strings
// are taken too. Order is kept: item i of the list is piece i of the vector, which
// append_new_pieces relies on. The Python list itself is left as it was.
std::vector<std::string> pieces_of(const py::list& preserved) {
    std::vector<std::string> pieces;
    pieces.reserve(preserved.size());
    for (auto item : preserved) pieces.push_back(py::str(item).cast<std::string>());
    return pieces;
}

// Writes back just the pieces from index `before` on, so entries already in the list keep their
// own Python objects. A change made to a piece below `before` would not reach the caller, and
// nothing is appended when the vector has not grown.
void append_new_pieces(py::list& preserved, const std::vector<std::string>& pieces, size_t before) {
    for (size_t i = before; i < pieces.size(); ++i) preserved.append(py::str(pieces[i]));
}

void bind(py::module_& core) {
    py::module_ m = submodule(core, "parser_utils");
    m.def("clean_query", [](const std::string& query) { return clean_query(query); }, py::arg("query"));
    m.def(
        "remove_quotes",
        [](const py::object& input_string) {
            // The parameter is a plain object so that a wrong type gets this far and raises the
            // application's exception; with a std::string parameter pybind11 would refuse the call
            // with its own TypeError. Instances of str subclasses pass the test.
            if (!py::isinstance<py::str>(input_string))
                throw ApplicationException(
                    "IDENTIFIER-TYPE-NOT-VALID",
                    "Input must be a string, not " + py::str(py::type::of(input_string)).cast<std::string>());
            return remove_quotes(input_string.cast<std::string>());
        },
        py::arg("input_string"));
    m.def("strip_sql_comments", [](const std::string& sql) { return strip_sql_comments(sql); },
          py::arg("sql_query"));
    m.def("find_matching_paren", [](const std::string& s, int64_t open_pos) { return find_matching_paren(s, open_pos); },
          py::arg("s"), py::arg("open_pos"));
    m.def("xml_encode", [](const Value& input) { return xml_encode(input); }, py::arg("input_string"));
    m.def("remove_enclosing_parentheses", [](const std::string& s) { return remove_enclosing_parentheses(s); },
          py::arg("s"));
    m.def("remove_unnecessary_parentheses", [](const std::string& s) { return remove_unnecessary_parentheses(s); },
          py::arg("s"));
    m.def(
        "_preceded_by_keyword",
        [](const std::string& s, int64_t paren_index, const py::iterable& keywords) {
            // Drains the iterable once, and each item must cast to a string. A bare str is
            // iterable as well and falls apart into characters: "AS" would give the words "A" and
            // "S".
            std::vector<std::string> words;
            for (auto k : keywords) words.push_back(k.cast<std::string>());
            return preceded_by_keyword(s, paren_index, words);
        },
        py::arg("s"), py::arg("paren_index"), py::arg("keywords"));
    m.def(
        "_preserve_function_content",
        [](const std::string& query, const std::string& func_name, py::list preserved) {
            // The engine works on a vector, so the caller's list is copied in and the growth
            // copied out. The size has to be read before the call: with 2 pieces in the list and 1
            // added by the call, the vector holds 3 and the loop appends just index 2. The list is
            // changed in place, and the returned text goes with its new state.
            std::vector<std::string> pieces = pieces_of(preserved);
            size_t before = pieces.size();
            std::string out = preserve_function_content(query, func_name, pieces);
            append_new_pieces(preserved, pieces, before);
            return out;
        },
        py::arg("query"), py::arg("func_name"), py::arg("preserved"));
    m.def(
        "_preserve_content",
        [](const py::object& match, py::list preserved) {
            // Append comes first, so that size() - 1 is the index of the piece just stored: an
            // empty list gives index 0, a list of three gives 3. The whole match is stored as it
            // is, without str().
            preserved.append(match.attr("group")(0));
            return preserved_placeholder(preserved.size() - 1);
        },
        py::arg("match"), py::arg("preserved"));
    // Needs a match whose pattern has a group 1 that took part: an unmatched group is None in
    // Python, and casting that to std::string throws.
    m.def(
        "_feature_name_enclose",
        [](const py::object& match) { return feature_name_enclose(match.attr("group")(1).cast<std::string>()); },
        py::arg("match"));
}

}  // namespace

void bind_parser_utils(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
