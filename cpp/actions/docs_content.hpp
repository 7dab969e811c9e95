// The forms in which SHOW DOCS returns a page's text ("LANGUAGE" option):
//
// - "MD": standard Markdown. Diagram blocks ("@mermaid-block:start" lines up
//   to a line beginning "@end") become fenced mermaid code, and every
//   "@olx-playground(<sample id>)" becomes a fenced SQL block holding that
//   code sample of the corpus (a comment line when the corpus has none).
// - "SVELTE": the page-component form. The directives stay; the front
//   matter loses its category lines (title_sidebar stands for a missing
//   title); a script block imports the components the page uses; the row
//   gains "SVELTE_PATH", the route at which the site serves the page.
// - "HTML", "MDWS": the unchanged text between a pair of tags.
// - "RAW" and anything else: unchanged.
//
// Each conversion is a few forward passes over the text: a page of many
// unclosed directives costs no more than its length.
#pragma once

#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

// Converts the row (a dict) in place and returns it; a row without
// "CONTENT" is returned unchanged.
Value convert_content(const Value& entity, const std::string& target);
// {"CONTENT": the Markdown form}.
Value convert_to_md_format(const Value& entity);
// {"CONTENT": the page-component form, "SVELTE_PATH": the route}.
Value convert_to_svelte_format(const Value& entity);

std::string convert_mermaid_blocks_for_non_svelte(std::string_view content);
std::string expand_olx_examples_with_code(std::string_view content);
// The fenced block of one playground directive's sample id.
std::string replace_olx_example(const std::string& sample_id);
std::string clean_frontmatter_for_svelte(std::string_view content);

struct SvelteImports {
    bool mermaid = false;
    bool olx_playground = false;
    bool olx_preview = false;
    bool railroad = false;
    bool syntax_block = false;
};
std::string add_svelte_script_imports(std::string_view content, const SvelteImports& imports);
// "src/routes/docs/<name without .md>/+page.md". A name that could leave the
// route folder (an absolute path, a "." or ".." segment, a back slash) is
// the ApplicationException "DOCS-INVALID-NAME".
std::string generate_svelte_path(const std::string& entity_name);

}  // namespace velmora
