"""The documentation corpus: what a folder scan takes in and leaves out, how
pages and sample files become entries, the three sources and how they fall
back on one another, and the display order of entries."""

import gzip
import json
import os

import pytest
import structlog

from velmora._engine.components.registry import docs
from velmora.cli import load_catalogue

load_catalogue()

OPERATORS_PAGE = "---\ntitle: Operators\ncategory: tutorial\n---\n# Operators\n<script>\nlet x = 1;\n</script>\nBody.\n"
SAMPLES = """\
lines before the first header are dropped
# first
SELECT 1 AS a


dropped after two blank lines
# second
# still the second's text
SELECT 2 AS b

SELECT 3 AS c
"""


def write(path, text, mode="w"):
    path.parent.mkdir(parents=True, exist_ok=True)
    if mode == "wb":
        path.write_bytes(text)
    else:
        path.write_text(text, encoding="utf-8")


@pytest.fixture
def site(tmp_path):
    """A documentation folder with a page, a sample file and one of each kind
    of file the scan leaves out or cannot read."""
    root = tmp_path / "website"
    write(root / "authored/3-olvex/1-foundations/4-operators.md", OPERATORS_PAGE)
    write(root / "authored/3-olvex/2-samples.slt", SAMPLES)
    write(root / "authored/intro.md", "No front matter here.\n")
    write(root / "generated/olvex/syntax_reference/all_functions/math/abs/+page.md", "---\ntitle: ABS\n---\nABS(x)\n")
    for left_out in ("authored/_partials/header.md", "authored/guides/_index.md", "authored/legacy.skip/page.md",
                     "generated/overview.md", "intro.md", "other/page.md"):
        write(root / left_out, "left out\n")
    write(root / "authored/broken.md", b"caf\xe9\n", mode="wb")
    write(root / "authored/broken.slt", b"# x\n\xff\n", mode="wb")
    (root / "authored/notes.md").mkdir()
    write(root / "authored/notes.md/inside.md", "inside\n")
    secret = tmp_path / "secret.txt"
    secret.write_text("password=hunter2\n")
    os.symlink(secret, root / "authored/leak.md")
    os.symlink(root / "authored/intro.md", root / "authored/alias.md")
    return root


def test_a_scan_keeps_its_files_in_a_fixed_order_and_skips_each_unreadable_one(site):
    with structlog.testing.capture_logs() as logs:
        count = docs.load_documentation_to_dict(site)
    assert list(docs.docs_dict) == [
        "3-olvex/2-samples.slt#001.first",
        "3-olvex/2-samples.slt#002.second",
        "3-olvex/1-foundations/4-operators.md",
        "alias.md",
        "intro.md",
        "notes.md/inside.md",
        "olvex/syntax_reference/all_functions/math/abs/+page.md",
    ]
    assert count == len(docs.docs_dict) == 7
    skipped = sorted((log["event"], os.path.basename(log["path"])) for log in logs if log["event"].startswith("Skipping"))
    assert skipped == [
        ("Skipping malformed SLT file", "broken.slt"),
        ("Skipping malformed markdown file", "broken.md"),
        ("Skipping malformed markdown file", "leak.md"),
        ("Skipping malformed markdown file", "notes.md"),
    ]
    leak = next(log for log in logs if log.get("path", "").endswith("leak.md"))
    assert "outside the documentation folder" in leak["error"]
    assert not any("hunter2" in row["CONTENT"] for row in docs.get_docs_as_list())


def test_a_page_becomes_its_row(site):
    docs.load_documentation_to_dict(site)
    assert docs.docs_dict["3-olvex/1-foundations/4-operators.md"] == {
        "NAME": "3-olvex/1-foundations/4-operators.md",
        "CATEGORY": "tutorial",
        "CONTENT": "---\ntitle: Operators\ncategory: tutorial\n---\n# Operators\n\nBody.",
        "DISPLAY_ORDER": [3, 1, 4],
    }
    assert docs.docs_dict["intro.md"]["CATEGORY"] == "DOC_PAGE"
    assert docs.docs_dict["intro.md"]["DISPLAY_ORDER"] == []


def test_samples_are_shown_under_their_bare_names_and_come_before_pages(site):
    docs.load_documentation_to_dict(site)
    shown = docs.get_docs_dict()
    assert list(shown)[:2] == ["first", "second"]
    assert shown["first"] == {"NAME": "3-olvex/2-samples.slt#001.first", "CATEGORY": "CODE_SAMPLE",
                              "CONTENT": "SELECT 1 AS a", "DISPLAY_ORDER": [3, 2]}
    assert shown["second"]["CONTENT"] == "# still the second's text\nSELECT 2 AS b\n\nSELECT 3 AS c"
    assert [row["NAME"] for row in docs.get_docs_as_list()] == list(docs.docs_dict)


def test_skip_patterns_are_plain_texts_of_the_path(site):
    docs.load_documentation_to_dict(site, ["olvex"])
    assert list(docs.docs_dict) == ["alias.md", "intro.md", "notes.md/inside.md"]
    assert docs.load_documentation_to_dict(site, [""]) == 0


def test_a_page_of_generated_replaces_its_namesake_of_authored_whichever_is_read_last(tmp_path):
    root = tmp_path / "website"
    name = "olvex/syntax_reference/all_functions/math/abs/+page.md"
    for tree in ("authored", "generated"):
        write(root / tree / name, f"from {tree}\n")
    # Enough pages that the four readers finish in varying order.
    for i in range(40):
        write(root / f"authored/pages/{i:02d}.md", "x" * (i * 997 % 5000))
    for _ in range(5):
        docs.load_documentation_to_dict(root)
        assert docs.docs_dict[name]["CONTENT"] == "from generated"
        assert list(docs.docs_dict)[0] == name


@pytest.mark.parametrize("text, category", [
    ("---\ntitle: Start\ncategory: tutorial\n---\nbody", "tutorial"),
    ("---\ncategory: \"quoted\"\n---\n", "\"quoted\""),
    ("\n---\ncategory: late\n---\n", "DOC_PAGE"),
    ("---\ntitle: x\n---\ncategory: body\n", "DOC_PAGE"),
    # A key of its own line: a longer key ending in "category:" is another key.
    ("---\nsubcategory: advanced\ncategory: basics\n---\n", "basics"),
    ("---\nsubcategory: advanced\n---\n", "DOC_PAGE"),
    # A key without a value names no category; the next line is not its value.
    ("---\ncategory:\n  next\n---\n", "DOC_PAGE"),
    ("no front matter", "DOC_PAGE"),
])
def test_the_category_of_a_page(text, category):
    assert docs._extract_category(text) == category


@pytest.mark.parametrize("html, cleaned", [
    ("a<script src='x'>\nlet y;\n</script>b", "ab"),
    ("a<SCRIPT>x</SCRIPT>b", "a<SCRIPT>x</SCRIPT>b"),
    ("a<scripts>x</script>b", "a<scripts>x</script>b"),
    ("a<script>unclosed", "a<script>unclosed"),
    ("<script>1</script>-<script>2</script>", "-"),
])
def test_script_elements_are_removed(html, cleaned):
    assert docs._remove_script_tags(html) == cleaned


def test_markers_that_never_close_cost_no_more_than_their_length():
    # Each of these took seconds with a backtracking pattern.
    text = "<script" * 20000 + ">" + "<script " * 20000
    assert docs._remove_script_tags(text) == text
    assert docs._extract_category("---\n" + "category:\n" * 20000) == "DOC_PAGE"


@pytest.mark.parametrize("text, snippets", [
    ("no header\nat all\n", {}),
    ("# a\n\n\n", {"a": ""}),
    ("# a\n  indented\n\n  kept\n   \n", {"a": "indented\n\n  kept"}),
    ("# a\n## not a header\n#word\nx", {"a": "## not a header\n#word\nx"}),
    ("# \nx\n# b\ny", {"": "x", "b": "y"}),
    ("# \nx\n\n\ny", {}),
    ("# a\n1\n# b\n2\n# a\n3", {"a": "3", "b": "2"}),
])
def test_sample_files_split_into_named_snippets(text, snippets):
    assert docs._parse_slt_file(text) == snippets
    assert docs._parse_slt_file(text.rstrip("\n")) == snippets


@pytest.mark.parametrize("path, order", [
    ("3-olvex/1-foundations/4-operators.md", [3, 1, 4]),
    ("olvex/syntax_reference/all_functions/math/add/+page.md", []),
    ("007-intro", [7]),
    ("12.5-x.md", []),
    ("3-archive.tar.gz", [3]),
    ("3", []),
    (".hidden", []),
    ("99999999999999999999-huge/2-x.md", [2]),
])
def test_numbered_segments_give_the_display_order(path, order):
    assert docs._extract_display_order(path) == order


@pytest.mark.parametrize("path, clean", [
    ("authored/x.md", "x.md"),
    ("generated/authored/x.md", "authored/x.md"),
    ("authoredx/x.md", "authoredx/x.md"),
    ("Authored/x.md", "Authored/x.md"),
    ("a/authored/x.md", "a/authored/x.md"),
])
def test_the_source_prefix_goes_once_and_only_at_the_start(path, clean):
    assert docs._strip_source_prefix(path) == clean


def test_function_reference_pages_take_their_order_from_the_catalogue():
    from velmora._engine.datamodel.functions.ordering import get_member_display_order
    from velmora._engine.datamodel.functions.registry import get_global_function_registry

    config = get_global_function_registry().get_all_functions()["ABS"]
    pair = (get_member_display_order(config.category), config.doc.display_order if config.doc else 0)
    resolve = docs._resolve_display_order_for_all_functions
    assert resolve("olvex/syntax_reference/all_functions/math/abs/+page.md", ()) == pair
    assert resolve("olvex/syntax_reference/all_functions/math/abs/samples.slt#001.x", ()) == pair
    assert resolve("olvex/syntax_reference/all_functions/math/abs/+page.md", (5,)) == (5,)
    # Outside the subtree, at the category folder, in upper case, or a file
    # directly in the category folder: no order.
    for path in ("guides/abs/+page.md", "olvex/syntax_reference/all_functions/math",
                 "olvex/syntax_reference/all_functions/math/ABS/+page.md",
                 "olvex/syntax_reference/all_functions/math/abs.md"):
        assert resolve(path, ()) == ()


# ------------------------------------------------------------------ the sources


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """A working directory with a documentation folder of one page, and no
    packaged archive unless a test writes one."""
    monkeypatch.chdir(tmp_path)
    write(tmp_path / "docs/website/authored/1-page.md", "from the folder\n")
    archive = tmp_path / "package/data/docs_data.json.gz"
    archive.parent.mkdir(parents=True)
    docs._docs._set_bundled_archive_path(str(archive))
    yield tmp_path
    docs._docs._set_bundled_archive_path(docs.BUNDLED_ARCHIVE)


def row(name, content="text", category="DOC_PAGE", order=()):
    return {"NAME": name, "CATEGORY": category, "CONTENT": content, "DISPLAY_ORDER": list(order)}


def write_archive(workdir, data, raw=None):
    path = workdir / "package/data/docs_data.json.gz"
    path.write_bytes(raw if raw is not None else gzip.compress(json.dumps(data).encode()))


def write_cache(workdir, data, raw=None):
    path = workdir / "build/docs_cache.json"
    path.parent.mkdir(exist_ok=True)
    path.write_text(raw if raw is not None else json.dumps(data))


def test_an_existing_cache_is_used_alone_even_when_empty(workdir):
    write_archive(workdir, {"a.md": row("a.md")})
    write_cache(workdir, {})
    assert docs.initialize_docs_dict() == 0
    assert len(docs.docs_dict) == 0
    write_cache(workdir, {"z.md": row("z.md"), "b.md": row("b.md", order=[2])})
    assert docs.initialize_docs_dict() == 2
    assert list(docs.docs_dict) == ["z.md", "b.md"]


def test_the_archive_is_used_before_the_folder_and_keeps_its_order(workdir):
    write_archive(workdir, {"z.md": row("z.md"), "a.md": row("a.md", order=[1, 2])})
    with structlog.testing.capture_logs() as logs:
        assert docs.initialize_docs_dict() == 2
    assert [r["NAME"] for r in docs.get_docs_as_list()] == ["z.md", "a.md"]
    assert [log["event"] for log in logs] == ["Loaded 2 docs from bundled data"]


def test_an_empty_archive_falls_back_on_the_folder(workdir):
    write_archive(workdir, {})
    assert docs.initialize_docs_dict() == 1
    assert list(docs.docs_dict) == ["1-page.md"]


@pytest.mark.parametrize("damage", ["cache", "archive", "both"])
def test_a_damaged_source_is_reported_and_the_next_one_serves(workdir, damage):
    if damage in ("cache", "both"):
        write_cache(workdir, None, raw='{"a.md": {"NAME": ')
    if damage in ("archive", "both"):
        write_archive(workdir, None, raw=b"not gzip at all")
    else:
        write_archive(workdir, {"a.md": row("a.md")})
    with structlog.testing.capture_logs() as logs:
        count = docs.initialize_docs_dict()
    assert list(docs.docs_dict) == (["1-page.md"] if damage != "cache" else ["a.md"])
    assert count == len(docs.docs_dict)
    warned = [log["event"] for log in logs if log["log_level"] == "warning"]
    assert ("Could not read the documentation cache" in warned) == (damage != "archive")
    assert ("Could not read the documentation archive" in warned) == (damage != "cache")


def test_without_any_source_the_corpus_is_kept(workdir):
    docs.load_documentation_to_dict(workdir / "docs/website")
    (workdir / "docs/website/authored/1-page.md").unlink()
    os.rename(workdir / "docs", workdir / "elsewhere")
    with structlog.testing.capture_logs() as logs:
        assert docs.initialize_docs_dict() == 0
    assert [log["event"] for log in logs] == ["Documentation directory docs/website does not exist"]
    assert list(docs.docs_dict) == ["1-page.md"]


def test_stored_rows_with_unsafe_or_malformed_members_are_skipped(workdir):
    write_archive(workdir, {
        "../../etc/x.md": row("../../etc/x.md"),
        "/abs.md": row("/abs.md"),
        "a.md": row("other.md"),
        "b.md": {**row("b.md"), "DISPLAY_ORDER": ["1"]},
        "c.md": {**row("c.md"), "CONTENT": None},
        "ok.md": row("ok.md", order=[1]),
    })
    with structlog.testing.capture_logs() as logs:
        assert docs.initialize_docs_dict() == 1
    assert list(docs.docs_dict) == ["ok.md"]
    assert sorted(log["id"] for log in logs if log["event"] == "Skipping malformed documentation entry") == [
        "../../etc/x.md", "/abs.md", "a.md", "b.md", "c.md"]


def test_folder_archive_and_cache_give_the_same_corpus(site, workdir):
    docs.load_documentation_to_dict(site)
    scanned = dict(docs.docs_dict)
    data = json.dumps(scanned)
    write_archive(workdir, json.loads(data))
    docs.initialize_docs_dict()
    from_archive = dict(docs.docs_dict)
    write_cache(workdir, json.loads(data))
    docs.initialize_docs_dict()
    from_cache = dict(docs.docs_dict)
    assert list(scanned) == list(from_archive) == list(from_cache)
    assert scanned == from_archive == from_cache
