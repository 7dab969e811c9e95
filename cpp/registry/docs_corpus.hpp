// The documentation corpus: the engine's own manual (pages) and its code
// samples, held in memory for the SHOW statements, each entry a row of four
// values (name, category, content, display order) under a text id.
//
// The host fills it once at start-up (initialize_docs_dict) from the first
// source that answers: a JSON cache file, the gzip-compressed JSON archive
// that ships with the package, or a scan of the documentation folder (its
// "authored" and "generated" trees: Markdown pages and ".slt" sample files).
//
// A load builds a whole new corpus aside and publishes it in one step: a
// reader holds the snapshot it took, a failed load leaves the published
// corpus as it was, and a file that cannot be read is skipped with a
// structured warning while the rest loads. Every listing follows the order
// of the corpus, which a scan fixes from the paths alone (samples, then
// pages; authored before generated; paths sorted), so two scans of one
// folder give the same corpus whichever worker finishes first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/value.hpp"

namespace velmora::docs {

inline constexpr const char* kDocsLogger = "velmora._engine.components.registry.docs";
inline constexpr const char* kCodeSample = "CODE_SAMPLE";
inline constexpr const char* kDocPage = "DOC_PAGE";
// A path holding this text lies in the generated function reference.
inline constexpr const char* kGeneratedKeepSubtree = "olvex/syntax_reference/all_functions/";
// Relative to the working directory, as the server runs.
inline constexpr const char* kDocsCacheFile = "build/docs_cache.json";
inline constexpr const char* kDocsFolder = "docs/website";
inline constexpr const char* kArchiveName = "docs_data.json.gz";

struct DocEntry {
    std::string name;
    std::string category;
    std::string content;
    std::vector<int64_t> display_order;

    // The row: "NAME", "CATEGORY", "CONTENT", "DISPLAY_ORDER" (a new list).
    Value to_dict() const;
    friend bool operator==(const DocEntry&, const DocEntry&) = default;
};

// Ids in order, each with its entry; storing an id again replaces its entry
// and keeps its first place.
class Corpus {
public:
    void put(DocEntry entry);
    const std::vector<DocEntry>& entries() const { return entries_; }
    const DocEntry* find(const std::string& id) const;
    size_t size() const { return entries_.size(); }

private:
    std::vector<DocEntry> entries_;
    std::unordered_map<std::string, size_t> places_;
};

using CorpusPtr = std::shared_ptr<const Corpus>;

// The published corpus (empty before any load); never null.
CorpusPtr current_corpus();
// Counts publications: a listing built from an earlier corpus is stale.
uint64_t corpus_generation();
// Whether initialize_docs_dict has run in this process.
bool corpus_initialized();

// Where the packaged archive lies; the host module sets it beside its own file.
void set_bundled_archive_path(std::filesystem::path path);
std::optional<std::filesystem::path> bundled_archive_path();

// ---------------------------------------------------------------- sources

// Cache, then archive, then the folder "docs/website"; returns the number of
// entries published, 0 when no source gave any or on failure (logged). A
// cache or archive that cannot be read is reported and the next source is
// tried.
int64_t initialize_docs_dict();
// Scans `root` and publishes what it finds; the number of entries. A folder
// that cannot be listed fails and publishes nothing.
int64_t load_documentation_to_dict(const std::filesystem::path& root, const std::vector<std::string>& skip = {});
// Publishes the archive's entries: their number, 0 when there is no archive.
// An archive that cannot be read or holds no object fails; a member whose
// name or row is malformed is skipped with a warning.
int64_t load_bundled_docs();
// Reads a cache or archive text (one JSON object, id -> row) into a corpus,
// skipping malformed members with a warning naming `source`.
Corpus corpus_from_json(std::string_view text, const std::string& source);
// Decompresses a gzip file; fails with a message on a damaged stream.
std::string read_gzip_file(const std::filesystem::path& path);

// ---------------------------------------------------------------- accessors

// Display id -> row: a code sample under its bare name (the part after its
// ordinal), every other entry under its id; a later row of the same display
// id replaces the earlier and keeps its place.
Value get_docs_dict();
Value get_docs_as_list();
std::string extract_id_from_name(const std::string& name, const std::string& category);
// Whether a text may be an entry id: a relative path of non-empty segments
// separated by "/", none of them "." or "..", without back slashes or
// control characters.
bool is_valid_doc_id(std::string_view id);

// ---------------------------------------------------------------- the scan

// Whether a found file stays out of the corpus: a part of its path below the
// root begins with "_" or ends with ".skip", a generated file lies outside
// the function reference, or a skip pattern occurs in the path text.
bool should_skip_path(const std::string& relative_path, const std::set<std::string>& skip_patterns);

// The samples of the two trees, file by file (paths sorted), each file's
// snippets in order; a file that cannot be read is skipped with the warning
// "Skipping malformed SLT file".
void collect_slt_examples(const std::filesystem::path& root, const std::set<std::string>& skip_patterns,
                          const std::function<void(DocEntry)>& sink);
// The pages of the two trees, read on `max_workers` threads. `sink` runs on
// the calling thread, in the order the pages complete, with each page's
// place in the page list (authored before generated, paths sorted); a page
// that cannot be read is skipped with the warning "Skipping malformed
// markdown file".
void collect_markdown_docs(const std::filesystem::path& root, const std::set<std::string>& skip_patterns,
                           const std::function<void(size_t, DocEntry)>& sink, int max_workers = 4);
// One page; fails when it cannot be read.
DocEntry process_markdown_file(const std::filesystem::path& path, const std::filesystem::path& root);

// A file's text: valid UTF-8 with "\r\n" and "\r" read as "\n"; refuses a
// link that leads outside `root` and what is no regular file.
std::string read_doc_file(const std::filesystem::path& path, const std::filesystem::path& root);

// ---------------------------------------------------------------- page text

// The value of the front matter's "category:" key, a key of its own at the
// start of a line; "DOC_PAGE" without front matter, key or value.
std::string extract_category(std::string_view content);
// Without script elements, trimmed.
std::string clean_content(std::string_view content);
// Removes every "<script" element closed by "</script>"; linear.
std::string remove_script_tags(std::string_view html);
// The front matter (between an opening line "---" at the very start and the
// first later line beginning "---"), or none.
std::optional<std::string_view> front_matter(std::string_view content);

// Snippets of a sample file: name -> text, in order of first appearance.
std::vector<std::pair<std::string, std::string>> parse_slt_file(std::string_view content);

// ---------------------------------------------------------------- display order

std::string strip_source_prefix(std::string_view relative_path);
std::vector<int64_t> extract_display_order(std::string_view relative_path);
// `display_order` when non-empty; for an entry of the generated function
// reference the registry pair of the function named two segments after
// "all_functions", when the registry knows it.
std::vector<int64_t> resolve_display_order_for_all_functions(std::string_view clean_path,
                                                             const std::vector<int64_t>& display_order);
// (category position, item order) of a lower-cased built-in function or
// operator name. The table is built from the built-in catalogue, never from
// a request's own functions, and again when the catalogue has changed.
std::optional<std::pair<int64_t, int64_t>> get_registry_display_order(const std::string& name_lower);

}  // namespace velmora::docs
