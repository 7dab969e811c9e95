// The documentation corpus as `_core.registry.docs`, re-exported by the host
// module velmora._engine.components.registry.docs. A load runs without the
// interpreter lock: its page workers never need it, and its warnings take
// it as they are written.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/value_caster.hpp"
#include "registry/docs_corpus.hpp"

namespace velmora::bindings {
namespace {

namespace fs = std::filesystem;
using docs::DocEntry;

// os.fspath takes a text or any path-like object and raises TypeError for anything else. It is a
// host call, so paths have to be converted before the lock is released.
fs::path path_arg(const py::handle& value) {
    return fs::path(py::module_::import("os").attr("fspath")(value).cast<std::string>());
}

// None means no patterns. The set drops duplicates and sorts the rest. The argument must be a
// collection: a bare text is walked by character, so "tmp" would give the three patterns "m", "p"
// and "t".
std::set<std::string> pattern_set(const py::handle& patterns) {
    std::set<std::string> out;
    if (patterns.is_none()) return out;
    for (const py::handle item : patterns) out.insert(item.cast<std::string>());
    return out;
}

// A tuple and not a list, because __hash__ of DocEntry includes the order and lists cannot be
// hashed. An empty order gives ().
py::tuple order_tuple(const std::vector<int64_t>& order) {
    py::tuple out(order.size());
    for (size_t i = 0; i < order.size(); ++i) out[i] = py::int_(order[i]);
    return out;
}

// Accepts any iterable of integers, so both lists and tuples work; an item that is not an integer
// makes the cast throw.
std::vector<int64_t> order_arg(const py::handle& order) {
    std::vector<int64_t> out;
    for (const py::handle item : order) out.push_back(item.cast<int64_t>());
    return out;
}

// Takes the entries by value so that each one's texts can be moved into its host object and not
// copied. It creates host objects, so the caller must hold the lock.
py::list entry_list(std::vector<DocEntry> entries) {
    py::list out;
    for (DocEntry& entry : entries) out.append(py::cast(std::move(entry)));
    return out;
}

}  // namespace

void bind_docs_corpus(py::module_& core) {
    py::module_ registry = submodule(core, "registry");
    py::module_ m = submodule(registry, "docs");

    // All properties are read-only and hand out converted copies, so the host cannot change an
    // entry that already sits in a set or serves as a key.
    py::class_<DocEntry>(m, "DocEntry")
        .def(py::init([](std::string name, std::string category, std::string content, const py::handle& order) {
                 return DocEntry{std::move(name), std::move(category), std::move(content), order_arg(order)};
             }),
             py::arg("name"), py::arg("category"), py::arg("content"), py::arg("display_order") = py::tuple())
        .def_property_readonly("name", [](const DocEntry& e) { return e.name; })
        .def_property_readonly("category", [](const DocEntry& e) { return e.category; })
        .def_property_readonly("content", [](const DocEntry& e) { return e.content; })
        .def_property_readonly("display_order", [](const DocEntry& e) { return order_tuple(e.display_order); })
        .def("to_dict", [](const DocEntry& e) { return e.to_dict(); })
        .def("__eq__", [](const DocEntry& a, const py::object& b) -> py::object {
            if (!py::isinstance<DocEntry>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::bool_(a == b.cast<const DocEntry&>());
        })
        .def("__hash__", [](const DocEntry& e) {
            // The hash covers these four fields, so it must stay in step with ==: hashing a field
            // that == ignored would give equal entries different hashes.
            return py::hash(py::make_tuple(e.name, e.category, e.content, order_tuple(e.display_order)));
        })
        .def("__repr__", [](const DocEntry& e) {
            // The interpreter's own repr does the quoting and escaping. An order holding only 2 is
            // shown as display_order=(2,), with the tuple's comma.
            return "DocEntry(name=" + py::repr(py::str(e.name)).cast<std::string>() +
                   ", category=" + py::repr(py::str(e.category)).cast<std::string>() +
                   ", content=" + py::repr(py::str(e.content)).cast<std::string>() +
                   ", display_order=" + py::repr(order_tuple(e.display_order)).cast<std::string>() + ")";
        });

    m.attr("DOCS_CACHE_FILE") = docs::kDocsCacheFile;
    m.attr("DOCS_FOLDER") = docs::kDocsFolder;
    m.attr("ARCHIVE_NAME") = docs::kArchiveName;
    m.attr("_GENERATED_KEEP_SUBTREE") = docs::kGeneratedKeepSubtree;

    m.def("_set_bundled_archive_path", [](const py::handle& path) { docs::set_bundled_archive_path(path_arg(path)); });
    m.def("initialize_docs_dict", [] {
        // The lock is taken back when the lambda ends, and only then does pybind11 convert the
        // result. What is returned from under the release must therefore be engine data, not a
        // host object.
        py::gil_scoped_release release;
        return docs::initialize_docs_dict();
    });
    m.def(
        "load_documentation_to_dict",
        [](const py::handle& root, const py::handle& skip) {
            // The folder and the patterns are turned into C++ values while the lock is held; after
            // the release neither root nor skip may be touched.
            const fs::path folder = path_arg(root);
            std::vector<std::string> patterns;
            // Going through pattern_set treats None as no patterns and leaves the vector sorted
            // and without duplicates.
            for (const std::string& pattern : pattern_set(skip)) patterns.push_back(pattern);
            py::gil_scoped_release release;
            return docs::load_documentation_to_dict(folder, patterns);
        },
        py::arg("root_dir"), py::arg("skip") = py::none());
    m.def("_load_bundled_docs", [] {
        py::gil_scoped_release release;
        return docs::load_bundled_docs();
    });
    m.def("get_docs_dict", [] { return docs::get_docs_dict(); });
    m.def("get_docs_as_list", [] { return docs::get_docs_as_list(); });
    m.def("corpus_generation", [] { return docs::corpus_generation(); });
    m.def("corpus_initialized", [] { return docs::corpus_initialized(); });

    // The live dictionary of full ids, read through the host's mapping.
    m.def("_ids", [] {
        py::list out;
        for (const DocEntry& entry : docs::current_corpus()->entries()) out.append(entry.name);
        return out;
    });
    m.def("_row", [](const std::string& id) -> py::object {
        // The corpus is kept in a local because entry points into it; the pointer has to outlive
        // the to_dict call below.
        const docs::CorpusPtr corpus = docs::current_corpus();
        const DocEntry* entry = corpus->find(id);
        // An unknown id gives None and no error, so the host side decides what a missing key
        // means.
        return entry ? from_value(entry->to_dict()) : py::none();
    });
    // _ids, _row and _size each ask for the current corpus at their own call, so results from
    // separate calls need not describe the same load.
    m.def("_size", [] { return docs::current_corpus()->size(); });

    m.def(
        "_collect_markdown_docs",
        [](const py::handle& root, const py::handle& skip, int max_workers) {
            const fs::path folder = path_arg(root);
            const std::set<std::string> patterns = pattern_set(skip);
            // Declared outside the inner block, so the entries outlive the release and can be
            // turned into host objects once the lock is back.
            std::vector<DocEntry> entries;
            {
                py::gil_scoped_release release;
                // The callback runs without the interpreter lock and may only handle C++ data. Its
                // push_back has no guard of its own, so it relies on being called by one thread at
                // a time, whatever max_workers is. The position argument is ignored: the list
                // follows the order of the calls.
                docs::collect_markdown_docs(
                    folder, patterns, [&](size_t, DocEntry entry) { entries.push_back(std::move(entry)); }, max_workers);
            }
            return entry_list(std::move(entries));
        },
        py::arg("root"), py::arg("skip_patterns"), py::arg("max_workers") = 4);
    m.def(
        "_collect_slt_examples",
        [](const py::handle& root, const py::handle& skip) {
            const fs::path folder = path_arg(root);
            const std::set<std::string> patterns = pattern_set(skip);
            std::vector<DocEntry> entries;
            {
                // The same division as above: arguments are read before the release, entries are
                // gathered during it, and host objects are made after it.
                py::gil_scoped_release release;
                docs::collect_slt_examples(folder, patterns, [&](DocEntry entry) { entries.push_back(std::move(entry)); });
            }
            return entry_list(std::move(entries));
        },
        py::arg("root"), py::arg("skip_patterns"));
    m.def(
        "_should_skip_path",
        [](const py::handle& path, const py::handle& root, const py::handle& skip) {
            // The comparison is purely textual: no disk access and no following of links. With
            // root /docs, the path /docs/a/b.md gives "a/b.md", and a path outside root starts
            // with "..". generic_string uses forward slashes on every platform, so patterns need
            // only one form.
            const std::string relative = path_arg(path).lexically_relative(path_arg(root)).generic_string();
            return docs::should_skip_path(relative, pattern_set(skip));
        },
        py::arg("path"), py::arg("root"), py::arg("skip_patterns"));
    m.def(
        "_process_markdown_file",
        [](const py::handle& path, const py::handle& root) {
            const fs::path file = path_arg(path), folder = path_arg(root);
            // Both paths are already C++ values by now, so reading and processing the page can go
            // on while other interpreter threads run.
            py::gil_scoped_release release;
            return docs::process_markdown_file(file, folder);
        },
        py::arg("path"), py::arg("root"));
    m.def("_extract_category", [](const std::string& content) { return docs::extract_category(content); },
          py::arg("content"));
    m.def("_clean_content", [](const std::string& content) { return docs::clean_content(content); }, py::arg("content"));
    m.def("_remove_script_tags", [](const std::string& html) { return docs::remove_script_tags(html); }, py::arg("html"));
    m.def(
        "_parse_slt_file",
        [](const std::string& content) {
            // Should a name come up twice, the later text replaces the earlier one, while the key
            // keeps its first place in the dictionary.
            py::dict out;
            for (const auto& [name, text] : docs::parse_slt_file(content)) out[py::str(name)] = py::str(text);
            return out;
        },
        py::arg("content"));
    m.def("_strip_source_prefix", [](const std::string& path) { return docs::strip_source_prefix(path); },
          py::arg("rel_path"));
    m.def(
        "_extract_display_order",
        [](const std::string& path) {
            // The host gets a list here, while _resolve_display_order_for_all_functions returns a
            // tuple; the two do not compare equal even with the same numbers.
            py::list out;
            for (int64_t n : docs::extract_display_order(path)) out.append(n);
            return out;
        },
        py::arg("rel_path"));
    m.def(
        "_resolve_display_order_for_all_functions",
        [](const std::string& clean_path, const py::handle& order) {
            // The order is copied out of the host object first, because iterating it needs the
            // lock that the block below gives up.
            const std::vector<int64_t> given = order_arg(order);
            std::vector<int64_t> resolved;
            {
                py::gil_scoped_release release;
                resolved = docs::resolve_display_order_for_all_functions(clean_path, given);
            }
            // Runs after the block has taken the lock back, as building a tuple requires it.
            return order_tuple(resolved);
        },
        py::arg("clean_path"), py::arg("display_order"));
    m.def(
        "_get_registry_display_order",
        [](const std::string& name) -> py::object {
            // Filled inside the release and read after it. The optional tells "no order known",
            // returned as None, from a real pair such as (0, 0), which comes back as a tuple.
            std::optional<std::pair<int64_t, int64_t>> pair;
            {
                py::gil_scoped_release release;
                pair = docs::get_registry_display_order(name);
            }
            if (!pair) return py::none();
            return py::make_tuple(pair->first, pair->second);
        },
        py::arg("name_lower"));
}

}  // namespace velmora::bindings
