"""SHOW DOCS over a small corpus, through the engine's entry and the command
line, and the forms in which a page's content is returned."""

import io

import pytest

from show_support import answer, column
from velmora._engine.components.actions import entity_listing_tools as tools
from velmora._engine.components.registry import docs

GUIDE = """\
---
title: Getting started
subtitle: not the title
category: tutorial
---
# Start

@mermaid-block:start
graph TD
  A --> B
@end

Run it:

@olx-playground(first_query)



@olx-playground(missing one)
@railroad-block(x)
"""


def write(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text, encoding="utf-8")


@pytest.fixture
def corpus(tmp_path):
    root = tmp_path / "website"
    write(root / "authored/1-guide/2-start.md", GUIDE)
    write(root / "authored/1-guide/1-samples.slt", "# first_query\nSELECT 1 AS one\n")
    write(root / "authored/2-notes/1-untitled.md", "---\ntitle:\nsubtitle: nope\n---\nNo title.\n")
    write(root / "authored/2-notes/2-hidden-unref.md", "hidden\n")
    write(root / "authored/2-notes/metadata.md", "hidden\n")
    write(root / "generated/olvex/syntax_reference/all_functions/math/abs/+page.md",
          "---\ntitle: ABS\ncategory: Math\n---\nABS(x)\n")
    docs.load_documentation_to_dict(root)
    return root


def test_the_listing_names_each_visible_entry_in_display_order(corpus):
    level = answer("SHOW DOCS")
    assert [name for name, _ in level["query_outputs"]] == ["NAME", "CATEGORY", "DISPLAY_ORDER", "TITLE"]
    abs_order = list(docs._resolve_display_order_for_all_functions(
        "olvex/syntax_reference/all_functions/math/abs/+page.md", ()))
    rows = {row["NAME"]: {**row, "DISPLAY_ORDER": list(row["DISPLAY_ORDER"])} for row in level["entities"]}
    assert [row["NAME"] for row in level["entities"]] == sorted(rows, key=lambda n: (rows[n]["DISPLAY_ORDER"], n))
    assert set(rows) == {"1-guide/1-samples.slt#001.first_query", "1-guide/2-start.md", "2-notes/1-untitled.md",
                         "olvex/syntax_reference/all_functions/math/abs/+page.md"}
    assert rows["1-guide/2-start.md"] == {"NAME": "1-guide/2-start.md", "CATEGORY": "tutorial",
                                          "DISPLAY_ORDER": [1, 2], "TITLE": "Getting started"}
    # An empty title names none; a longer key ending in "title:" is another key.
    assert rows["2-notes/1-untitled.md"]["TITLE"] in ("", None)
    page = rows["olvex/syntax_reference/all_functions/math/abs/+page.md"]
    assert (page["CATEGORY"], page["DISPLAY_ORDER"], page["TITLE"]) == ("SYNTAX_REFERENCE", abs_order, "ABS")
    assert "SELECT" in level["query_sql"]


def test_a_reload_shows_at_the_next_listing(corpus, tmp_path):
    assert "1-guide/2-start.md" in column(answer("SHOW DOCS"), "NAME")
    other = tmp_path / "other"
    write(other / "authored/9-only.md", "only\n")
    docs.load_documentation_to_dict(other)
    assert column(answer("SHOW DOCS"), "NAME") == ["9-only.md"]


def test_like_and_names_narrow_the_listing(corpus):
    level = answer("SHOW DOCS LIKE '2-notes/%'")
    assert column(level, "NAME") == ["2-notes/1-untitled.md"]
    level = answer("SHOW DOCS WHERE CATEGORY = 'tutorial' ORDER BY NAME DESC LIMIT 5")
    assert column(level, "NAME") == ["1-guide/2-start.md"]


def test_the_content_comes_in_the_chosen_form(corpus):
    md = answer("SHOW DOCS (INCLUDE(CONTENT)) LIKE '%start.md'")
    content = md["entities"][0]["CONTENT"]
    assert "```mermaid\ngraph TD\n  A --> B\n```" in content
    assert "```sql\nSELECT 1 AS one\n```" in content
    assert "```sql\n-- Code sample 'missing one' not found\n```" in content
    assert "\n\n\n" not in content and content.endswith("@railroad-block(x)\n")
    assert content.startswith("---\ntitle: Getting started\n")

    svelte = answer("SHOW DOCS (LANGUAGE SVELTE, INCLUDE(CONTENT)) LIKE '%start.md'")
    assert svelte["query_outputs"][-1] == ("SVELTE_PATH", "VARCHAR") or list(svelte["query_outputs"][-1]) == [
        "SVELTE_PATH", "VARCHAR"]
    row = svelte["entities"][0]
    assert row["SVELTE_PATH"] == "src/routes/docs/1-guide/2-start/+page.md"
    assert row["CONTENT"].startswith(
        "---\ntitle: Getting started\nsubtitle: not the title\n---\n<script>\n"
        '    import Mermaid from "$lib/components/Mermaid.svelte";\n'
        '    import OLXPlayGround from "$lib/components/OLXPlayGround.svelte";\n'
        '    import RailroadDiagram from "$lib/components/RailroadDiagram.svelte";\n'
        "</script>\n\n# Start\n")
    assert "@olx-playground(first_query)" in row["CONTENT"]

    wrapped = answer("SHOW DOCS (LANGUAGE MDWS, INCLUDE(CONTENT)) LIKE '%untitled.md'")
    assert wrapped["entities"][0]["CONTENT"] == "<mdws>\n---\ntitle:\nsubtitle: nope\n---\nNo title.\n</mdws>"


def test_the_command_line_lists_the_pages(corpus):
    from velmora.cli import main

    out, err = io.StringIO(), io.StringIO()
    status = main(["-e", "SHOW DOCS", "--execute", "--registry", str(corpus.parent / "r.db")], out=out, err=err)
    assert status == 0, err.getvalue()
    printed = out.getvalue()
    for name in ("1-guide/2-start.md", "2-notes/1-untitled.md", "Getting started"):
        assert name in printed
    assert "metadata.md" not in printed and "unref" not in printed


# ------------------------------------------------------------------ the conversions


@pytest.mark.parametrize("target, content", [
    ("MD", "# Heading\n"),
    ("HTML", "<html>\n# Heading\n</html>"),
    ("MDWS", "<mdws>\n# Heading\n</mdws>"),
    ("RAW", "# Heading"),
    ("md", "# Heading"),
    ("PDF", "# Heading"),
])
def test_each_target_gives_its_form(target, content):
    entity = {"NAME": "a.md", "CONTENT": "# Heading"}
    assert tools.convert_content(entity, target) is entity
    assert entity["CONTENT"] == content
    assert "SVELTE_PATH" not in entity


def test_a_row_without_content_is_left_alone():
    entity = {"NAME": "a.md"}
    assert tools.convert_content(entity, "SVELTE") == {"NAME": "a.md"}


@pytest.mark.parametrize("text, converted", [
    ("@mermaid-block:start\nA\nB\n@end tail", "```mermaid\nA\nB\n``` tail"),
    ("@mermaid-block:start\n\n@end", "```mermaid\n\n```"),
    # The closing line must follow the start line and begin its own line.
    ("@mermaid-block:start\n@end\nA @end\n@endline", "```mermaid\n@end\nA @end\n```line"),
    ("@mermaid-block:start\nA", "@mermaid-block:start\nA"),
])
def test_diagram_blocks(text, converted):
    assert tools.convert_mermaid_blocks_for_non_svelte(text) == converted


def test_playground_directives_take_their_sample_by_bare_name(corpus):
    expand = tools.expand_olx_examples_with_code
    assert expand("@olx-playground(first_query)") == "```sql\nSELECT 1 AS one\n```"
    assert expand("@olx-playground()") == "@olx-playground()"
    assert expand("@olx-playground(first_query)x)") == "```sql\nSELECT 1 AS one\n```x)"
    assert expand(" @olx-playground( first_query)") == " ```sql\n-- Code sample ' first_query' not found\n```"
    assert expand(None) == ""


def test_unclosed_directives_cost_no_more_than_their_length():
    text = "@olx-playground(" * 20000
    assert tools.expand_olx_examples_with_code(text) == text
    text = "@mermaid-block:start\n" * 20000
    assert tools.convert_mermaid_blocks_for_non_svelte(text) == text


@pytest.mark.parametrize("text, cleaned", [
    ("---\ncategory: x\n---\nbody", "body"),
    ("---\ntitle: T\ncategory: x\nlayout: y\ncategory: z\n---\nbody\ncategory: kept",
     "---\ntitle: T\nlayout: y\n---\n\nbody\ncategory: kept"),
    ("---\ntitle_sidebar: S\n---\nb", "---\ntitle: S\n---\n\nb"),
    ("---\ntitle: T\ntitle_sidebar: S\n---\nb", "---\ntitle: T\ntitle_sidebar: S\n---\n\nb"),
    ("\n---\ncategory: x\n---\nb", "\n---\ncategory: x\n---\nb"),
])
def test_the_front_matter_for_the_page_components(text, cleaned):
    assert tools.clean_frontmatter_for_svelte(text) == cleaned


def test_the_script_block_goes_after_the_front_matter_or_at_the_start():
    add = tools.add_svelte_script_imports
    assert add("---\na: b\n---\nbody", needs_olx_preview=True) == (
        '---\na: b\n---\n<script>\n    import OLXPreview from "$lib/components/OLXPreview.svelte";\n</script>\n\nbody')
    assert add("body", needs_syntax_block=True).startswith("<script>\n    import SyntaxBlock")
    assert add("body") == "body"


@pytest.mark.parametrize("name, path", [
    ("functions/abs.md", "src/routes/docs/functions/abs/+page.md"),
    ("functions/abs", "src/routes/docs/functions/abs/+page.md"),
    ("functions/abs.MD", "src/routes/docs/functions/abs.MD/+page.md"),
])
def test_route_paths(name, path):
    assert tools.generate_svelte_path(name) == path


@pytest.mark.parametrize("name", ["../../x", "a/../b.md", "/etc/passwd", "a\\b.md", ""])
def test_a_name_that_would_leave_the_route_folder_is_refused(name):
    from velmora._engine.shared.exceptions import ApplicationException

    with pytest.raises(ApplicationException) as refused:
        tools.generate_svelte_path(name)
    assert refused.value.code == "DOCS-INVALID-NAME"
