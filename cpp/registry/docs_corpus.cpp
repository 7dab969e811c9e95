/*
 * Holds the documentation entries as one immutable corpus behind a mutex-guarded pointer: a load
 * builds a new corpus aside and swaps it in whole, while readers copy the pointer and keep their
 * snapshot. Initialization tries a JSON cache file, then a gzip archive of the same JSON, then a
 * scan of the documentation folder, and the archive path must be set before the load that should
 * use it. Display orders come from the numbers that lead path segments, or else from a table
 * derived from the function registry and rebuilt when the registry's lists change.
 */
#include "registry/docs_corpus.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "datamodel/display_order.hpp"
#include "datamodel/function_docs.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "shared/log.hpp"
#include "shared/text.hpp"
#include "shared/value_codec.hpp"

namespace velmora::docs {
namespace fs = std::filesystem;
namespace {

// What one archive may hold once decompressed: far above any manual, far
// below what would exhaust the process.
constexpr size_t kMaxArchiveBytes = size_t{512} << 20;

// The process-wide state. `corpus` starts as an empty corpus and is only ever replaced by another
// one, so readers may use it without a null test. The mutex guards `corpus` and `archive`; the two
// atomics are read without it.
struct Published {
    std::mutex mutex;
    CorpusPtr corpus = std::make_shared<const Corpus>();
    std::atomic<uint64_t> generation{0};
    std::atomic<bool> initialized{false};
    std::optional<fs::path> archive;
};

Published& published() {
    static Published state;
    return state;
}

// The corpus is finished and counted before the lock is taken, so readers wait only for a pointer
// swap. The count is read first because `next` is empty once moved.
int64_t publish(Corpus corpus) {
    auto next = std::make_shared<const Corpus>(std::move(corpus));
    const int64_t count = static_cast<int64_t>(next->size());
    Published& state = published();
    // Declared outside the locked block so that the old corpus, if no reader shares it any more,
    // is destroyed after the mutex is released.
    CorpusPtr replaced;
    {
        std::lock_guard lock(state.mutex);
        replaced = std::move(state.corpus);
        state.corpus = std::move(next);
        ++state.generation;
    }
    state.initialized = true;
    return count;
}

Value fields(std::initializer_list<std::pair<const char*, std::string>> items) {
    Value out = Value::dict();
    for (const auto& [key, value] : items) out.as_dict().set(Value(key), Value(value));
    return out;
}

// Binary mode keeps the bytes of a gzip file unchanged. An empty file gives an empty string,
// because inserting nothing sets a fail bit on `bytes` only, which is not tested.
std::string read_whole_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return std::move(bytes).str();
}

// The row of a stored member, or the reason it is refused.
DocEntry checked_row(const std::string& id, const nlohmann::ordered_json& row) {
    // Every refusal here is an exception, which corpus_from_json turns into a warning and a
    // skipped row.
    if (!is_valid_doc_id(id)) throw std::runtime_error("the id is not a relative documentation path");
    if (!row.is_object()) throw std::runtime_error("the row is not an object");
    auto text = [&](const char* key) {
        auto it = row.find(key);
        if (it == row.end() || !it->is_string()) throw std::runtime_error(std::string("the row's ") + key + " is not a text");
        return it->get<std::string>();
    };
    DocEntry entry{text("NAME"), text("CATEGORY"), text("CONTENT"), {}};
    // The corpus files entries under their name, but only the id went through is_valid_doc_id;
    // requiring both to be equal extends that check to the name.
    if (entry.name != id) throw std::runtime_error("the row's NAME differs from its id");
    auto order = row.find("DISPLAY_ORDER");
    if (order == row.end() || !order->is_array()) throw std::runtime_error("the row's DISPLAY_ORDER is not a list");
    for (const auto& item : *order) {
        // A float such as 3.0 is refused too. Non-negative integers are parsed as unsigned, so the
        // next test is needed to keep 9223372036854775808 from wrapping to a negative number,
        // while 9223372036854775807 still passes.
        if (!item.is_number_integer()) throw std::runtime_error("the row's DISPLAY_ORDER holds a value that is no integer");
        if (item.is_number_unsigned() && item.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            throw std::runtime_error("the row's DISPLAY_ORDER holds an integer out of range");
        entry.display_order.push_back(item.get<int64_t>());
    }
    return entry;
}

// ---------------------------------------------------------------- the registry order

struct RegistryOrder {
    // The two lists the table was built from. get_registry_display_order compares them with the
    // registry's present lists to tell whether the table still holds.
    std::vector<ConstFunctionConfigPtr> functions;
    std::vector<ConstOperatorConfigPtr> operators;
    // Lower-cased name to the pair of category order and order within the category.
    std::unordered_map<std::string, std::pair<int64_t, int64_t>> table;
};

// An entry without a doc is ordered as item 0 of its category. The exceptions are caught for each
// entry in build_registry_order, so one of them costs only that entry's place.
template <class Config>
std::pair<int64_t, int64_t> registry_pair(const Config& config) {
    if (!config.category) throw std::runtime_error("the entry " + config.name + " has no category");
    int64_t item = 0;
    if (!config.doc.is_none()) {
        if (auto f = object_as<FunctionDoc>(config.doc)) item = f->display_order();
        else if (auto o = object_as<OperatorDoc>(config.doc)) item = o->display_order();
        else throw std::runtime_error("the doc of " + config.name + " is no documentation record");
    }
    return {get_member_display_order(*config.category), item};
}

std::shared_ptr<const RegistryOrder> build_registry_order(std::vector<ConstFunctionConfigPtr> functions,
                                                          std::vector<ConstOperatorConfigPtr> operators) {
    auto order = std::make_shared<RegistryOrder>();
    // An entry that cannot be ordered (no category, a doc of another kind)
    // is left out alone: the rest of the reference keeps its order.
    size_t left_out = 0;
    std::string first_error;
    auto add = [&](const auto& config, auto&& store) {
        try {
            store(registry_pair(config));
        } catch (const std::exception& e) {
            // Only the first reason is kept; the others are just counted, so a catalogue with many
            // such entries gives one warning instead of one for each.
            if (left_out++ == 0) first_error = e.what();
        }
    };
    try {
        for (const ConstFunctionConfigPtr& config : functions)
            add(*config, [&](auto pair) { order->table[to_lower(config->name)] = pair; });
        for (const ConstOperatorConfigPtr& config : operators)
            add(*config, [&](auto pair) {
                // An operator is found under its own name and under its display name: one named
                // "plus" and shown as "+" gets two keys with the same pair. Operators are stored
                // after functions, so on an equal key the operator's pair replaces the function's.
                const std::string own = to_lower(config->name);
                const std::string shown = to_lower(
                    config->display_name && !config->display_name->empty() ? *config->display_name : config->name);
                order->table[own] = pair;
                if (shown != own) order->table[shown] = pair;
            });
    } catch (const std::exception& e) {
        log(kDocsLogger, LogLevel::WARNING, "Could not build registry display order cache", fields({{"error", e.what()}}));
        // An empty table is still a usable result that answers no name. It is returned with its
        // lists as usual, so the failed build is not repeated for each lookup of the same
        // catalogue.
        order->table.clear();
        left_out = 0;
    }
    if (left_out)
        log(kDocsLogger, LogLevel::WARNING, "Registry display order leaves out entries",
            fields({{"left_out", std::to_string(left_out)}, {"error", first_error}}));
    order->functions = std::move(functions);
    order->operators = std::move(operators);
    return order;
}

}  // namespace

// ---------------------------------------------------------------- entries and the corpus

Value DocEntry::to_dict() const {
    // The row has the same four keys and value types that checked_row asks for.
    Value order = Value::list();
    for (int64_t n : display_order) order.items().push_back(Value(n));
    Value row = Value::dict();
    Dict& r = row.as_dict();
    r.set(Value("NAME"), Value(name));
    r.set(Value("CATEGORY"), Value(category));
    r.set(Value("CONTENT"), Value(content));
    r.set(Value("DISPLAY_ORDER"), std::move(order));
    return row;
}

void Corpus::put(DocEntry entry) {
    // The size before insertion is the place a new entry will take. For a known name emplace
    // changes nothing and the entry is overwritten where it stands: putting a, b and then a again
    // leaves the order a, b with the newer a.
    auto [place, added] = places_.emplace(entry.name, entries_.size());
    if (added) entries_.push_back(std::move(entry));
    else entries_[place->second] = std::move(entry);
}

const DocEntry* Corpus::find(const std::string& id) const {
    auto it = places_.find(id);
    return it == places_.end() ? nullptr : &entries_[it->second];
}

CorpusPtr current_corpus() {
    Published& state = published();
    std::lock_guard lock(state.mutex);
    return state.corpus;
}

uint64_t corpus_generation() { return published().generation; }
// True from the start of initialize_docs_dict or after any publish, so it does not tell that
// entries were loaded.
bool corpus_initialized() { return published().initialized; }

void set_bundled_archive_path(fs::path path) {
    Published& state = published();
    std::lock_guard lock(state.mutex);
    state.archive = std::move(path);
}

std::optional<fs::path> bundled_archive_path() {
    Published& state = published();
    std::lock_guard lock(state.mutex);
    return state.archive;
}

bool is_valid_doc_id(std::string_view id) {
    if (id.empty()) return false;
    // Control characters, DEL and the backslash are refused; bytes from 0x80 up pass, so UTF-8
    // names are allowed.
    for (char c : id)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '\\') return false;
    // The bound includes id.size() so that a trailing slash yields one last empty segment: "a/" is
    // refused there, as "/a" and "a//b" are for their empty segments.
    for (size_t start = 0; start <= id.size();) {
        size_t end = id.find('/', start);
        if (end == std::string_view::npos) end = id.size();
        const std::string_view segment = id.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// ---------------------------------------------------------------- sources

Corpus corpus_from_json(std::string_view text, const std::string& source) {
    // Text that is not JSON, or not an object, throws and fails the whole source; a bad row below
    // costs only itself. The ordered type keeps the document's order, which becomes the corpus
    // order.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text);
    if (!document.is_object()) throw std::runtime_error("the documentation data is not a JSON object");
    Corpus corpus;
    for (const auto& [id, row] : document.items()) {
        try {
            corpus.put(checked_row(id, row));
        } catch (const std::exception& e) {
            log(kDocsLogger, LogLevel::WARNING, "Skipping malformed documentation entry",
                fields({{"source", source}, {"id", id}, {"error", e.what()}}));
        }
    }
    return corpus;
}

std::string read_gzip_file(const fs::path& path) {
    const std::string packed = read_whole_file(path);
    z_stream stream{};
    // 16 + the largest window: a gzip stream, nothing else.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw std::runtime_error("zlib cannot start");
    std::string out;
    char buffer[1 << 16];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        // The whole buffer is offered on each round, so what inflate produced is the buffer size
        // less avail_out.
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // An empty file ends up here: inflate can make no progress and sets no message, hence the
        // default reason. Each throw in the loop first calls inflateEnd, as z_stream does not free
        // its state by itself.
        if (status != Z_OK && status != Z_STREAM_END) {
            const std::string reason = stream.msg ? stream.msg : "truncated stream";
            inflateEnd(&stream);
            throw std::runtime_error(path.string() + " is no valid gzip file: " + reason);
        }
        out.append(buffer, sizeof buffer - stream.avail_out);
        // Tested after every chunk of at most 64 KiB, so an oversized archive is stopped soon
        // after the limit and not after it has been unpacked in full.
        if (out.size() > kMaxArchiveBytes) {
            inflateEnd(&stream);
            throw std::runtime_error(path.string() + " holds more than the archive limit");
        }
        // With the input used up and room left in the buffer, inflate has nothing more to give, so
        // the stream broke off before its end. A full buffer proves nothing, as more output may be
        // waiting, and the loop goes on.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            throw std::runtime_error(path.string() + " is no valid gzip file: truncated stream");
        }
    }
    inflateEnd(&stream);
    return out;
}

int64_t load_bundled_docs() {
    const std::optional<fs::path> archive = bundled_archive_path();
    std::error_code error;
    // Without an archive nothing is published and the present corpus stays. Unlike
    // initialize_docs_dict, errors in reading it go to the caller, and an archive without entries
    // does publish an empty corpus.
    if (!archive || !fs::exists(*archive, error)) return 0;
    const int64_t count = publish(corpus_from_json(read_gzip_file(*archive), archive->string()));
    log(kDocsLogger, LogLevel::INFO, "Loaded " + std::to_string(count) + " docs from bundled data");
    return count;
}

int64_t load_documentation_to_dict(const fs::path& root, const std::vector<std::string>& skip) {
    const std::set<std::string> patterns(skip.begin(), skip.end());
    Corpus corpus;
    // Examples go in before the pages, so a page with the same name replaces an example. All is
    // gathered in a local corpus: an exception before publish leaves the present one in place.
    collect_slt_examples(root, patterns, [&](DocEntry entry) { corpus.put(std::move(entry)); });
    // Pages complete in any order; they are stored in page-list order, so a
    // page of "generated" always replaces its namesake of "authored".
    std::vector<std::pair<size_t, DocEntry>> pages;
    collect_markdown_docs(root, patterns, [&](size_t index, DocEntry entry) { pages.emplace_back(index, std::move(entry)); });
    std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [index, entry] : pages) corpus.put(std::move(entry));
    return publish(std::move(corpus));
}

int64_t initialize_docs_dict() {
    // Set before any source is tried, so a failed attempt counts as initialized too.
    published().initialized = true;
    try {
        std::error_code error;
        const fs::path cache(kDocsCacheFile);
        if (fs::exists(cache, error)) {
            try {
                // A cache that parses ends the search even when it holds no rows; one that throws
                // is logged and the archive is tried next.
                return publish(corpus_from_json(read_whole_file(cache), cache.string()));
            } catch (const std::exception& e) {
                log(kDocsLogger, LogLevel::WARNING, "Could not read the documentation cache",
                    fields({{"path", cache.string()}, {"error", e.what()}}));
            }
        }
        // Remembers an archive that was read well but held no entries. If the folder is missing as
        // well, an empty corpus is published below; after an unreadable archive the present corpus
        // stays instead.
        bool archive_empty = false;
        if (const std::optional<fs::path> archive = bundled_archive_path(); archive && fs::exists(*archive, error)) {
            try {
                Corpus corpus = corpus_from_json(read_gzip_file(*archive), archive->string());
                if (corpus.size() > 0) {
                    const int64_t count = publish(std::move(corpus));
                    log(kDocsLogger, LogLevel::INFO, "Loaded " + std::to_string(count) + " docs from bundled data");
                    return count;
                }
                archive_empty = true;
            } catch (const std::exception& e) {
                log(kDocsLogger, LogLevel::WARNING, "Could not read the documentation archive",
                    fields({{"path", archive->string()}, {"error", e.what()}}));
            }
        }
        const fs::path folder(kDocsFolder);
        if (!fs::is_directory(folder, error)) {
            log(kDocsLogger, LogLevel::WARNING, "Documentation directory " + folder.string() + " does not exist");
            if (archive_empty) publish(Corpus());
            return 0;
        }
        return load_documentation_to_dict(folder);
    } catch (const std::exception& e) {
        log(kDocsLogger, LogLevel::ERROR, std::string("Error initializing docs dictionary: ") + e.what());
        return 0;
    }
}

// ---------------------------------------------------------------- accessors

std::string extract_id_from_name(const std::string& name, const std::string& category) {
    // Only code samples are shortened: everything through '#', the digits after it and one dot go,
    // so "abs.test#12.basic" gives "basic". A name that ends after the digits gives an empty id.
    if (category != kCodeSample) return name;
    const size_t hash = name.find('#');
    if (hash == std::string::npos) return name;
    size_t at = hash + 1;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9') ++at;
    if (at < name.size() && name[at] == '.') ++at;
    return name.substr(at);
}

Value get_docs_dict() {
    const CorpusPtr corpus = current_corpus();
    Value out = Value::dict();
    // Samples of different files can share a shortened id: "a#1.x" and "b#1.x" both get the key
    // "x". The NAME in each row stays complete, and get_docs_as_list gives a row for every entry.
    for (const DocEntry& entry : corpus->entries())
        out.as_dict().set(Value(extract_id_from_name(entry.name, entry.category)), entry.to_dict());
    return out;
}

Value get_docs_as_list() {
    const CorpusPtr corpus = current_corpus();
    Value out = Value::list();
    for (const DocEntry& entry : corpus->entries()) out.items().push_back(entry.to_dict());
    return out;
}

// ---------------------------------------------------------------- display order

std::string strip_source_prefix(std::string_view relative_path) {
    // At most one prefix is removed: "authored/generated/a.md" gives "generated/a.md".
    for (std::string_view prefix : {std::string_view("authored/"), std::string_view("generated/")})
        if (relative_path.substr(0, prefix.size()) == prefix) return std::string(relative_path.substr(prefix.size()));
    return std::string(relative_path);
}

namespace {
// Drops empty and "." segments but keeps "..". The views point into `path`, which must outlive
// them.
std::vector<std::string_view> path_segments(std::string_view path) {
    std::vector<std::string_view> out;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (!segment.empty() && segment != ".") out.push_back(segment);
        start = end + 1;
    }
    return out;
}
}  // namespace

// "10-sql/intro/02-select.md" gives {10, 2}: a segment counts only if its stem starts with digits
// followed directly by '-', and others add nothing. So "2024.md" has no order.
std::vector<int64_t> extract_display_order(std::string_view relative_path) {
    std::vector<int64_t> out;
    for (std::string_view segment : path_segments(relative_path)) {
        const size_t dot = segment.rfind('.');
        const std::string_view stem = dot == std::string_view::npos ? segment : segment.substr(0, dot);
        size_t digits = 0;
        while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
        if (digits == 0 || digits >= stem.size() || stem[digits] != '-') continue;
        // A number too large for the order is no order at all.
        int64_t value = 0;
        bool fits = true;
        for (size_t i = 0; i < digits && fits; ++i) {
            const int d = stem[i] - '0';
            // Tested before multiplying, since signed overflow is undefined. With
            // 922337203685477580 so far, a 7 still fits and an 8 does not.
            if (value > (INT64_MAX - d) / 10) fits = false;
            else value = value * 10 + d;
        }
        if (fits) out.push_back(value);
    }
    return out;
}

std::vector<int64_t> resolve_display_order_for_all_functions(std::string_view clean_path,
                                                             const std::vector<int64_t>& display_order) {
    // Numbers found in the path take precedence; the registry is asked only for a path without
    // any.
    if (!display_order.empty()) return display_order;
    if (clean_path.find(kGeneratedKeepSubtree) == std::string_view::npos) return display_order;
    const std::vector<std::string_view> segments = path_segments(clean_path);
    const auto at = std::find(segments.begin(), segments.end(), std::string_view("all_functions"));
    // The name is the second segment after "all_functions", so three must remain, itself included:
    // "all_functions/math/abs/usage.md" looks up "abs". The segment is passed unchanged, and the
    // table's keys are lower-cased.
    if (at == segments.end() || segments.end() - at < 3) return display_order;
    if (auto pair = get_registry_display_order(std::string(*(at + 2)))) return {pair->first, pair->second};
    return display_order;
}

std::optional<std::pair<int64_t, int64_t>> get_registry_display_order(const std::string& name_lower) {
    static std::mutex mutex;
    static std::shared_ptr<const RegistryOrder> kept;
    const auto& registry = global_function_registry();
    // Fetched on every call, so a change in the registry is noticed at the next lookup.
    std::vector<ConstFunctionConfigPtr> functions = registry->all_functions();
    std::vector<ConstOperatorConfigPtr> operators = registry->operators();
    std::shared_ptr<const RegistryOrder> order;
    {
        std::lock_guard lock(mutex);
        if (kept && kept->functions == functions && kept->operators == operators) order = kept;
    }
    if (!order) {
        // Built outside the lock (a failed build logs); a build of the same
        // catalogue gives the same table, so the last one kept is as good.
        order = build_registry_order(std::move(functions), std::move(operators));
        // The table replaced is let go after the lock: its entries may hold
        // host objects, whose release waits for the host.
        std::shared_ptr<const RegistryOrder> replaced = order;
        // Locals are destroyed in reverse order, so the lock has to be declared after `replaced`
        // to be released before it.
        std::lock_guard lock(mutex);
        std::swap(kept, replaced);
    }
    auto it = order->table.find(name_lower);
    if (it == order->table.end()) return std::nullopt;
    return it->second;
}

}  // namespace velmora::docs
