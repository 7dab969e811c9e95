/*
 * Rewrites documentation pages between their stored form and the form a reader asked for.
 * convert_content picks the conversion by target and edits the row, while the Markdown and Svelte
 * converters build a new dict and leave their input alone. Text passes through directive or front
 * matter rewriting first and through tidy last. The scanners share one pattern: copy the untouched
 * stretch, append the replacement, move on, and append the rest at the end.
 */
#include "actions/docs_content.hpp"

#include <unordered_map>

#include "registry/docs_corpus.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"

namespace velmora {
namespace {

// substr clamps to the text's length, so a text shorter than the start compares unequal instead of
// throwing.
bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The result refers into the given Value and lives no longer than it does.
const std::string& content_text(const Value& content) {
    if (!content.is_str()) throw TypeError("the CONTENT of a documentation row must be a str, not " + content.type_name());
    return content.as_str();
}

// Three or more line feeds become two; white space goes at both ends; one
// line feed ends the text.
std::string tidy(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '\n') {
            out += text[i++];
            continue;
        }
        // The whole run is consumed before deciding, so "a", four line feeds and "b" keep two,
        // while a run of one or two stays as it is.
        size_t run = 0;
        while (i < text.size() && text[i] == '\n') ++run, ++i;
        out.append(run >= 3 ? 2 : run, '\n');
    }
    // Stripping precedes the final line feed, so an empty or all-blank text comes out as exactly
    // one line feed.
    std::string stripped(strip_unicode_space(out));
    stripped += '\n';
    return stripped;
}

// The sample ids of the published corpus, each with its code: a code sample
// under its bare name, every other entry under its id (the later of two
// namesakes wins, as in the listing of the corpus).
class SampleIndex {
public:
    // The corpus is fetched and indexed on the first lookup, so a page without playground
    // directives never asks for it. Null means that no entry has this id.
    const std::string* find(const std::string& id) {
        if (!corpus_) {
            corpus_ = docs::current_corpus();
            for (const docs::DocEntry& entry : corpus_->entries())
                by_id_[docs::extract_id_from_name(entry.name, entry.category)] = &entry.content;
        }
        auto it = by_id_.find(id);
        return it == by_id_.end() ? nullptr : it->second;
    }

private:
    // Held next to the map because by_id_ stores pointers to the entries' contents, not copies.
    // Both must come from the same corpus.
    docs::CorpusPtr corpus_;
    std::unordered_map<std::string, const std::string*> by_id_;
};

std::string fenced_sample(const std::string& id, const std::string* code) {
    if (code) return "```sql\n" + *code + "\n```";
    return "```sql\n-- Code sample '" + id + "' not found\n```";
}

// `kept` is the first character not yet copied and `from` is where the next search starts. They
// part only at a directive with an empty id.
std::string expand_with(std::string_view content, SampleIndex& samples) {
    static constexpr std::string_view kOpen = "@olx-playground(";
    std::string out;
    size_t kept = 0;
    for (size_t from = 0;;) {
        const size_t open = content.find(kOpen, from);
        if (open == std::string_view::npos) break;
        const size_t id_start = open + kOpen.size();
        const size_t close = content.find(')', id_start);
        // Without a ")" after this directive no later one closes either.
        if (close == std::string_view::npos) break;
        // An empty id is no directive. For "a@olx-playground()b", open is 1 and both id_start and
        // close are 17, so the search resumes at 2 with `kept` still 0, and the text is later
        // copied as written.
        if (close == id_start) {
            from = open + 1;
            continue;
        }
        // The id is everything up to the first ")", taken without trimming.
        const std::string id(content.substr(id_start, close - id_start));
        out.append(content.substr(kept, open - kept));
        out += fenced_sample(id, samples.find(id));
        kept = from = close + 1;
    }
    out.append(content.substr(kept));
    return out;
}

}  // namespace

// For a start line, the line "A" and "@end", body is 21 and end is 22. The fence gets "A", and
// copying resumes at 27, past the five characters of the line feed and "@end". An unclosed block
// is copied through unchanged.
std::string convert_mermaid_blocks_for_non_svelte(std::string_view content) {
    static constexpr std::string_view kStart = "@mermaid-block:start\n";
    std::string out;
    size_t kept = 0;
    for (size_t from = 0;;) {
        const size_t start = content.find(kStart, from);
        if (start == std::string_view::npos) break;
        const size_t body = start + kStart.size();
        // The closing line must follow the start line; without one after
        // this block no later block closes either.
        const size_t end = content.find("\n@end", body);
        if (end == std::string_view::npos) break;
        out.append(content.substr(kept, start - kept));
        out += "```mermaid\n";
        out.append(content.substr(body, end - body));
        out += "\n```";
        kept = from = end + 5;
    }
    out.append(content.substr(kept));
    return out;
}

// One index serves the whole text, so the corpus is indexed at most once however many directives
// the page has.
std::string expand_olx_examples_with_code(std::string_view content) {
    SampleIndex samples;
    return expand_with(content, samples);
}

std::string replace_olx_example(const std::string& sample_id) {
    SampleIndex samples;
    return fenced_sample(sample_id, samples.find(sample_id));
}

// Text without an opening or a closing "---" line comes back unchanged. Otherwise the matter is
// what lies between the two, starting at offset 4, after the opening line and its line feed.
std::string clean_frontmatter_for_svelte(std::string_view content) {
    if (!starts_with(content, "---\n")) return std::string(content);
    const size_t close = content.find("\n---", 4);
    if (close == std::string_view::npos) return std::string(content);
    const std::string_view matter = content.substr(4, close - 4);
    std::string_view body = content.substr(close + 4);
    if (starts_with(body, "\n")) body.remove_prefix(1);

    // The category lines go: every later line beginning "category:" with the
    // line feed before it, then a first line beginning so, with its own.
    std::string kept;
    // The bound is inclusive so that a matter ending in a line feed yields its last, empty line
    // too, and an empty matter still makes one pass.
    for (size_t start = 0; start <= matter.size();) {
        size_t end = matter.find('\n', start);
        if (end == std::string_view::npos) end = matter.size();
        const std::string_view line = matter.substr(start, end - start);
        const bool first = start == 0;
        start = end + 1;
        // The first line is kept here even when it is a category line, since it has no line feed
        // before it to drop. The step after the loop removes it with the one that follows.
        if (!first && starts_with(line, "category:")) continue;
        if (!first) kept += '\n';
        kept.append(line);
    }
    if (starts_with(kept, "category:")) {
        const size_t end = kept.find('\n');
        kept.erase(0, end == std::string::npos ? kept.size() : end + 1);
    }
    // "title_sidebar:" does not itself contain "title:", so the second search is not satisfied by
    // the key being renamed. The 14 below is that key's length.
    if (kept.find("title_sidebar:") != std::string::npos && kept.find("title:") == std::string::npos) {
        std::string renamed;
        for (size_t at = 0;;) {
            const size_t found = kept.find("title_sidebar:", at);
            if (found == std::string::npos) {
                renamed.append(kept, at);
                break;
            }
            renamed.append(kept, at, found - at);
            renamed += "title:";
            at = found + 14;
        }
        kept = std::move(renamed);
    }
    const std::string_view trimmed = strip_unicode_space(kept);
    // When only category lines or blanks were there, the delimiters go as well and the body stands
    // alone.
    if (trimmed.empty()) return std::string(body);
    return "---\n" + std::string(trimmed) + "\n---\n\n" + std::string(body);
}

std::string add_svelte_script_imports(std::string_view content, const SvelteImports& imports) {
    // The order of this table is the order of the import lines.
    const std::pair<bool, const char*> components[] = {{imports.mermaid, "Mermaid"},
                                                       {imports.olx_playground, "OLXPlayGround"},
                                                       {imports.olx_preview, "OLXPreview"},
                                                       {imports.railroad, "RailroadDiagram"},
                                                       {imports.syntax_block, "SyntaxBlock"}};
    std::string lines;
    for (const auto& [wanted, name] : components) {
        if (!wanted) continue;
        if (!lines.empty()) lines += '\n';
        lines += std::string("    import ") + name + " from \"$lib/components/" + name + ".svelte\";";
    }
    if (lines.empty()) return std::string(content);
    const std::string block = "<script>\n" + lines + "\n</script>\n\n";
    // Front matter has to stay at the very top, so the script goes right after its closing line.
    // With "title: T" as the only matter line, close is 12 and the block is inserted at 17.
    // Without closed front matter it leads the page.
    if (starts_with(content, "---\n")) {
        const size_t close = content.find("\n---\n", 4);
        if (close != std::string_view::npos) {
            const size_t end = close + 5;
            return std::string(content.substr(0, end)) + block + std::string(content.substr(end));
        }
    }
    return block + std::string(content);
}

// The name is checked as given, before ".md" is cut off. "guide/intro.md" gives
// "src/routes/docs/guide/intro/+page.md".
std::string generate_svelte_path(const std::string& entity_name) {
    // The route is a path of the site's tree: a name must stay inside it.
    if (!docs::is_valid_doc_id(entity_name))
        throw ApplicationException("DOCS-INVALID-NAME",
                                   "The documentation name " + py_repr_string(entity_name) +
                                       " is not a relative path inside the documentation.");
    std::string name = entity_name;
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, ".md") == 0) name.resize(name.size() - 3);
    return "src/routes/docs/" + name + "/+page.md";
}

Value convert_to_md_format(const Value& entity) {
    if (!entity.is_dict()) throw TypeError("entity must be a dict, not " + entity.type_name());
    const Value* content = entity.as_dict().get_text("CONTENT");
    std::string text = content ? content_text(*content) : std::string();
    // Diagrams are converted before samples are pasted in, so sample code is not searched for
    // diagram blocks. tidy runs over the result, samples included.
    text = convert_mermaid_blocks_for_non_svelte(text);
    text = expand_olx_examples_with_code(text);
    return make_dict({{"CONTENT", Value(tidy(text))}});
}

Value convert_to_svelte_format(const Value& entity) {
    if (!entity.is_dict()) throw TypeError("entity must be a dict, not " + entity.type_name());
    const Dict& row = entity.as_dict();
    const Value* content = row.get_text("CONTENT");
    std::string text = clean_frontmatter_for_svelte(content ? content_text(*content) : std::string());
    SvelteImports imports;
    // The flags are read from the cleaned text, before the script block is added, so front matter
    // lines already removed cannot cause an import.
    imports.mermaid = text.find("@mermaid-block") != std::string::npos;
    imports.olx_playground = text.find("@olx-playground(") != std::string::npos;
    imports.olx_preview = text.find("@olx-preview(") != std::string::npos;
    imports.railroad = text.find("@railroad-block") != std::string::npos;
    imports.syntax_block = text.find("@syntax-block") != std::string::npos;
    text = tidy(add_svelte_script_imports(text, imports));
    const Value* name = row.get_text("NAME");
    // A missing NAME is an error, unlike a missing CONTENT, which counts as empty text, because
    // the route cannot be built without it.
    if (!name) throw KeyError("'NAME'");
    if (!name->is_str()) throw TypeError("the NAME of a documentation row must be a str, not " + name->type_name());
    return make_dict({{"CONTENT", Value(std::move(text))}, {"SVELTE_PATH", Value(generate_svelte_path(name->as_str()))}});
}

Value convert_content(const Value& entity, const std::string& target) {
    if (!entity.is_dict()) throw TypeError("entity must be a dict, not " + entity.type_name());
    // The row is the entity's own dict, so the changes below are visible to the caller through the
    // value passed in.
    Dict& row = entity.as_dict();
    Value* content = row.get_text("CONTENT");
    if (!content) return entity;
    if (target == "MD") {
        *content = convert_to_md_format(entity).as_dict().get_or(Value("CONTENT"));
    } else if (target == "HTML") {
        *content = Value("<html>\n" + content_text(*content) + "\n</html>");
    } else if (target == "MDWS") {
        *content = Value("<mdws>\n" + content_text(*content) + "\n</mdws>");
    } else if (target == "SVELTE") {
        // The conversion is complete before the row is touched. A bad NAME therefore throws with
        // CONTENT still in its old form.
        const Value converted = convert_to_svelte_format(entity);
        for (const auto& [key, value] : converted.as_dict().items()) row.set(key, value);
    }
    return entity;
}

}  // namespace velmora
