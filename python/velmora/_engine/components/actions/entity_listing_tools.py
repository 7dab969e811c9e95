"""The forms in which SHOW DOCS returns a page's text.

`convert_content(entity, target)` converts a result row in place and returns
it: "MD" gives standard Markdown (diagram blocks as fenced mermaid code,
every "@olx-playground(<sample id>)" as a fenced SQL block of that code
sample), "SVELTE" the page-component form (directives kept, front matter
tidied, a script block importing the components the page uses) and adds the
row's route under "SVELTE_PATH", "HTML" and "MDWS" wrap the unchanged text
in a pair of tags; "RAW" and any other target leave the row unchanged, as
does a row without "CONTENT".
"""

from velmora._engine import _core

_tools = _core.components.actions.entity_listing_tools

convert_to_md_format = _tools.convert_to_md_format
convert_to_svelte_format = _tools.convert_to_svelte_format
convert_mermaid_blocks_for_non_svelte = _tools.convert_mermaid_blocks_for_non_svelte
expand_olx_examples_with_code = _tools.expand_olx_examples_with_code
clean_frontmatter_for_svelte = _tools.clean_frontmatter_for_svelte
add_svelte_script_imports = _tools.add_svelte_script_imports
generate_svelte_path = _tools.generate_svelte_path


def _replace_olx_example(match):
    """The fenced block for one playground directive; the match's first group
    is the code sample's id."""
    return _tools.replace_olx_example(match.group(1))


def convert_content(entity, target):
    if "CONTENT" not in entity:
        return entity
    if target == "MD":
        entity["CONTENT"] = convert_to_md_format(entity)["CONTENT"]
    elif target in ("HTML", "MDWS"):
        content = entity["CONTENT"]
        if not isinstance(content, str):
            raise TypeError(f"the CONTENT of a documentation row must be a str, not {type(content).__name__}")
        tag = target.lower()
        entity["CONTENT"] = f"<{tag}>\n{content}\n</{tag}>"
    elif target == "SVELTE":
        entity.update(convert_to_svelte_format(entity))
    return entity


__all__ = [
    "add_svelte_script_imports",
    "clean_frontmatter_for_svelte",
    "convert_content",
    "convert_mermaid_blocks_for_non_svelte",
    "convert_to_md_format",
    "convert_to_svelte_format",
    "expand_olx_examples_with_code",
    "generate_svelte_path",
]
