// The folder scan of the documentation corpus: which files belong to it,
// how a Markdown page and a sample file become entries, and the few text
// scans over a page. Every scan here is one forward pass: a page of many
// unclosed markers costs no more than its length.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <unicode/uchar.h>

#include "registry/docs_corpus.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora::docs {
namespace fs = std::filesystem;
namespace {

// The order here is the order of the corpus: find_files walks this array as it stands, so authored
// entries come before generated ones.
constexpr const char* kSourceTrees[] = {"authored", "generated"};

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// The offset of the first byte that breaks it, or npos.
size_t invalid_utf8_at(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp;
        // C0 and C1 could only begin overlong forms, and bytes above F4 only code points past
        // U+10FFFF, so they fall through to the refusal together with stray continuation bytes.
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return i;
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Some overlong forms show only in the decoded value: E0 80 80 decodes to 0, below 0x800.
        // Two-byte forms need no such test, since the lowest lead byte C2 already gives at least
        // 0x80.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return i;
        i += len;
    }
    return std::string::npos;
}

// A "\r\n" pair becomes one "\n" and a lone "\r" another, so "a\r\n\rb" becomes "a\n\nb". The
// front matter and sample parsers look for "\n" alone and depend on this.
std::string universal_newlines(std::string text) {
    if (text.find('\r') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

// Compares whole path components, so "/docs2/a" is not within "/docs", while a path is within
// itself. Nothing is resolved here: both paths must already be canonical, or a ".." part would be
// compared as plain text.
bool within(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *i != *o) return false;
    return true;
}

// The files of both trees whose names end in `suffix`, with their paths
// relative to the root, authored first, each tree's paths sorted. Folders
// reached through links are not descended into.
std::vector<std::pair<std::string, fs::path>> find_files(const fs::path& root, std::string_view suffix,
                                                         const std::set<std::string>& skip_patterns) {
    std::vector<std::pair<std::string, fs::path>> out;
    for (const char* tree : kSourceTrees) {
        const fs::path folder = root / tree;
        std::error_code error;
        // A tree that is missing is passed over, so a folder holding one of the two still loads.
        if (!fs::is_directory(folder, error)) continue;
        std::vector<std::pair<std::string, fs::path>> found;
        // Unreadable subfolders are skipped, but other listing errors throw out of this function,
        // which makes the whole scan fail instead of yielding a partial corpus.
        for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied);
             it != fs::recursive_directory_iterator(); ++it) {
            const std::string file_name = it->path().filename().string();
            // Only the name is tested, so a folder called "x.md" is listed too; read_doc_file
            // refuses it later and it ends as a warning.
            if (!ends_with(file_name, suffix)) continue;
            std::string relative = it->path().lexically_relative(root).generic_string();
            if (should_skip_path(relative, skip_patterns)) continue;
            found.emplace_back(std::move(relative), it->path());
        }
        // Directory iteration has no fixed order. Sorting by relative path, the first member of
        // the pair, is what makes two scans agree.
        std::sort(found.begin(), found.end());
        for (auto& item : found) out.push_back(std::move(item));
    }
    return out;
}

// Takes the path after strip_source_prefix, as both callers pass it. Samples and pages share this
// one step, so both kinds get their order by the same rule.
std::vector<int64_t> display_order_of(const std::string& clean_path) {
    return resolve_display_order_for_all_functions(clean_path, extract_display_order(clean_path));
}

Value warning_fields(const fs::path& path, const std::string& error) {
    Value fields = Value::dict();
    fields.as_dict().set(Value("path"), Value(path.string()));
    fields.as_dict().set(Value("error"), Value(error));
    return fields;
}

// Turns a caught exception into text, so that a failure on a worker thread can travel to the
// calling thread as data. The pointer must not be null, because rethrowing a null one is
// undefined.
std::string error_text(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

bool is_word_code_point(char32_t cp) { return cp == U'_' || u_isalnum(static_cast<UChar32>(cp)); }

}  // namespace

// ---------------------------------------------------------------- files

std::string read_doc_file(const fs::path& path, const fs::path& root) {
    std::error_code error;
    // symlink_status looks at the link itself; a plain status call would follow it and the
    // containment check below would never run.
    const fs::file_status link = fs::symlink_status(path, error);
    if (error) throw std::runtime_error(error.message());
    if (fs::is_symlink(link)) {
        // A link may point anywhere: only one that stays inside the folder
        // is read, so the listing never serves a file from elsewhere.
        const fs::path target = fs::canonical(path, error);
        if (error) throw std::runtime_error("the link cannot be followed: " + error.message());
        // The root is resolved as well, because it may itself be reached through a link and would
        // then not match the resolved target component by component.
        const fs::path folder = fs::canonical(root, error);
        if (error || !within(target, folder)) throw std::runtime_error("the link leads outside the documentation folder");
    }
    if (fs::is_directory(path, error)) throw std::runtime_error("Is a directory: " + py_repr_string(path.string()));
    // Tested before opening, since opening something like a named pipe could block the scan.
    if (!fs::is_regular_file(path, error)) throw std::runtime_error("not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("the file cannot be opened");
    std::ostringstream bytes;
    // For an empty file this sets the fail bit on the output stream, not on "in", so an empty file
    // comes back as empty text and not as an error.
    bytes << in.rdbuf();
    if (in.bad()) throw std::runtime_error("the file cannot be read");
    std::string text = std::move(bytes).str();
    // Checked before the newlines are converted, so the reported position counts the bytes of the
    // file as stored.
    if (const size_t at = invalid_utf8_at(text); at != std::string::npos)
        throw std::runtime_error("'utf-8' codec can't decode byte at position " + std::to_string(at));
    return universal_newlines(std::move(text));
}

bool should_skip_path(const std::string& relative_path, const std::set<std::string>& skip_patterns) {
    size_t start = 0;
    // The last part has no "/" after it and ends at the size of the text, which then pushes start
    // past the size and ends the loop. For "authored/_x/a.md" the parts "authored" and "_x" are
    // tested, and the second one skips the file.
    while (start <= relative_path.size()) {
        size_t end = relative_path.find('/', start);
        if (end == std::string::npos) end = relative_path.size();
        const std::string_view part(relative_path.data() + start, end - start);
        if (starts_with(part, "_") || ends_with(part, ".skip")) return true;
        start = end + 1;
    }
    if (starts_with(relative_path, "generated/") && relative_path.find(kGeneratedKeepSubtree) == std::string::npos)
        return true;
    // Patterns are plain substrings, not globs, and match anywhere in the path, the tree name
    // included. An empty pattern occurs in any text and would skip every file.
    for (const std::string& pattern : skip_patterns)
        if (relative_path.find(pattern) != std::string::npos) return true;
    return false;
}

// ---------------------------------------------------------------- samples

std::vector<std::pair<std::string, std::string>> parse_slt_file(std::string_view content) {
    std::vector<std::pair<std::string, std::string>> snippets;
    std::unordered_map<std::string, size_t> places;
    std::optional<std::string> current_name;
    std::vector<std::string_view> current_lines;
    bool in_header = false;

    // Needs current_name to be set. A repeated name replaces the earlier text but keeps its first
    // place, so a file yields one snippet per name.
    auto store = [&] {
        std::string joined;
        for (size_t i = 0; i < current_lines.size(); ++i) {
            if (i) joined += '\n';
            joined.append(current_lines[i]);
        }
        std::string text(strip_unicode_space(joined));
        auto [place, added] = places.emplace(*current_name, snippets.size());
        if (added) snippets.emplace_back(*current_name, std::move(text));
        else snippets[place->second].second = std::move(text);
    };
    auto blank = [](std::string_view line) { return strip_unicode_space(line).empty(); };
    auto header_name = [](std::string_view line) { return std::string(strip_unicode_space(line.substr(2))); };

    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        const size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    // One more blank line lets a text that ends in a single newline close its last snippet by the
    // two-blank rule.
    lines.push_back(std::string_view());

    for (std::string_view line : lines) {
        if (starts_with(line, "# ")) {
            if (!current_name) {
                current_name = header_name(line);
                // Drops whatever was gathered while no snippet was open, such as text before the
                // first header.
                current_lines.clear();
                in_header = true;
            } else if (in_header) {
                current_lines.push_back(line);
            } else {
                if (!current_lines.empty()) store();
                current_name = header_name(line);
                current_lines.clear();
                in_header = true;
            }
        } else if (blank(line) && !current_lines.empty() && blank(current_lines.back())) {
            if (current_name && !current_name->empty()) {
                store();
                current_name.reset();
                current_lines.clear();
                in_header = false;
            }
        } else {
            current_lines.push_back(line);
            in_header = false;
        }
    }
    // Stores a last snippet that no pair of blank lines closed, for example when the content ends
    // without a newline.
    if (current_name && !current_name->empty() && !current_lines.empty()) store();
    return snippets;
}

void collect_slt_examples(const fs::path& root, const std::set<std::string>& skip_patterns,
                          const std::function<void(DocEntry)>& sink) {
    for (const auto& [relative, path] : find_files(root, ".slt", skip_patterns)) {
        // Entries are gathered per file and handed on after the try block. A file that fails gives
        // none of its samples, and an exception from the sink reaches the caller instead of being
        // logged as a malformed file.
        std::vector<DocEntry> entries;
        try {
            const std::string clean = strip_source_prefix(relative);
            const std::vector<int64_t> order = display_order_of(clean);
            const std::string text = read_doc_file(path, root);
            size_t ordinal = 0;
            for (auto& [name, snippet] : parse_slt_file(text)) {
                char number[24];
                // Ordinals start at 1 and are padded to three digits, so a first snippet "join" in
                // "guide/a.slt" becomes "guide/a.slt#001.join". Repeated names are already merged,
                // so the numbers run without gaps; past 999 they simply grow wider.
                std::snprintf(number, sizeof number, "%03zu", ++ordinal);
                entries.push_back(DocEntry{clean + "#" + number + "." + name, kCodeSample, std::move(snippet), order});
            }
        } catch (...) {
            log(kDocsLogger, LogLevel::WARNING, "Skipping malformed SLT file",
                warning_fields(path, error_text(std::current_exception())));
            continue;
        }
        for (DocEntry& entry : entries) sink(std::move(entry));
    }
}

// ---------------------------------------------------------------- pages

DocEntry process_markdown_file(const fs::path& path, const fs::path& root) {
    const std::string text = read_doc_file(path, root);
    DocEntry entry;
    entry.name = strip_source_prefix(path.lexically_relative(root).generic_string());
    entry.display_order = display_order_of(entry.name);
    // Read from the untrimmed text, because front matter counts only at the very first byte. The
    // front matter itself stays in the stored content.
    entry.category = extract_category(text);
    entry.content = clean_content(text);
    return entry;
}

void collect_markdown_docs(const fs::path& root, const std::set<std::string>& skip_patterns,
                           const std::function<void(size_t, DocEntry)>& sink, int max_workers) {
    if (max_workers < 1) throw std::invalid_argument("max_workers must be at least 1");
    const std::vector<std::pair<std::string, fs::path>> pages = find_files(root, ".md", skip_patterns);
    if (pages.empty()) return;

    // The outcome of one page: an entry, or the error text when the entry is empty. The index is
    // its place in the page list, which lets the sink restore the order.
    struct Done {
        size_t index;
        std::optional<DocEntry> entry;
        std::string error;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Done> done;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    // Workers claim pages through the shared counter, so no page is read twice. Each claimed page
    // must put exactly one result on the queue, failed or not: the calling thread counts results
    // and would wait forever for a missing one.
    auto work = [&] {
        while (!stop) {
            const size_t i = next++;
            if (i >= pages.size()) break;
            Done result{i, std::nullopt, {}};
            try {
                result.entry = process_markdown_file(pages[i].second, root);
            } catch (...) {
                result.error = error_text(std::current_exception());
            }
            std::lock_guard lock(mutex);
            done.push_back(std::move(result));
            ready.notify_one();
        }
    };
    {
        // The shared state above is declared outside this block, so it outlives the threads, which
        // are joined where the block ends.
        std::vector<std::jthread> workers;
        // A sink that fails stops the pool; the workers finish the page in
        // hand and are joined before the failure goes on.
        struct StopOnExit {
            std::atomic<bool>& stop;
            ~StopOnExit() { stop = true; }
        };
        const size_t count = std::min(pages.size(), static_cast<size_t>(max_workers));
        for (size_t i = 0; i < count; ++i) workers.emplace_back(work);
        // Declared after the workers and therefore destroyed before them: the flag is set first,
        // then the threads are joined. The other way round, a failing sink would have to wait
        // until all remaining pages were read.
        StopOnExit stop_on_exit{stop};
        for (size_t taken = 0; taken < pages.size(); ++taken) {
            std::unique_lock lock(mutex);
            // The predicate covers results queued before the wait began as well as spurious
            // wake-ups.
            ready.wait(lock, [&] { return !done.empty(); });
            Done result = std::move(done.front());
            done.pop_front();
            // Released before the sink or the log runs, so that slow work there does not keep
            // workers from delivering.
            lock.unlock();
            if (result.entry) {
                sink(result.index, std::move(*result.entry));
            } else {
                log(kDocsLogger, LogLevel::WARNING, "Skipping malformed markdown file",
                    warning_fields(root / pages[result.index].first, result.error));
            }
        }
    }
}

// ---------------------------------------------------------------- page text

std::optional<std::string_view> front_matter(std::string_view content) {
    if (!starts_with(content, "---\n")) return std::nullopt;
    const size_t close = content.find("\n---", 4);
    if (close == std::string_view::npos) return std::nullopt;
    return content.substr(4, close - 4);
}

std::string extract_category(std::string_view content) {
    const std::optional<std::string_view> matter = front_matter(content);
    if (!matter) return kDocPage;
    for (size_t start = 0; start <= matter->size();) {
        size_t end = matter->find('\n', start);
        if (end == std::string_view::npos) end = matter->size();
        const std::string_view line = matter->substr(start, end - start);
        start = end + 1;
        // The key must start the line, so an indented "category:" or a "subcategory:" does not
        // match. The first match decides, even if it has no value.
        if (!starts_with(line, "category:")) continue;
        // The value stands on the key's own line; a key without one names
        // no category.
        std::string_view value = strip_unicode_space(line.substr(9), true, false);
        // The value ends at the first space or tab: "category: Guide pages" gives "Guide".
        // Quotation marks are not removed.
        size_t length = 0;
        while (length < value.size() && value[length] != ' ' && value[length] != '\t') ++length;
        value = strip_unicode_space(value.substr(0, length));
        return value.empty() ? std::string(kDocPage) : std::string(value);
    }
    return kDocPage;
}

std::string remove_script_tags(std::string_view html) {
    std::string out;
    // Marks where the text not yet copied begins, while "from" is where the search goes on. They
    // part when an opening is passed over, whose text is then copied later with its surroundings.
    size_t kept = 0;
    for (size_t from = 0;;) {
        const size_t open = html.find("<script", from);
        if (open == std::string_view::npos) break;
        size_t after = open + 7;
        if (after < html.size()) {
            size_t probe = after;
            // A letter, digit or underscore right after "<script" means a longer element name, so
            // "<scripted>" is kept as text.
            if (is_word_code_point(next_code_point(html, probe))) {
                from = open + 1;
                continue;
            }
        }
        // Without a ">" or a "</script>" after this opening, no later
        // opening can be closed either.
        const size_t tag_end = html.find('>', after);
        if (tag_end == std::string_view::npos) break;
        const size_t close = html.find("</script>", tag_end + 1);
        if (close == std::string_view::npos) break;
        out.append(html.substr(kept, open - kept));
        kept = from = close + 9;
    }
    // Copies the rest, including an opening that is never closed. "a<script src=x>b</script>c"
    // comes out as "ac".
    out.append(html.substr(kept));
    return out;
}

std::string clean_content(std::string_view content) {
    // Trimming comes after the removal, so space left at either end by a removed script goes too.
    return std::string(strip_unicode_space(remove_script_tags(content)));
}

}  // namespace velmora::docs
