"""The manual that ships with the package: the archive equals a fresh build
of the documentation folder, the function reference equals what the
catalogue's records give, and an engine without the folder serves it."""

import importlib.util
import os

import pytest

from show_support import answer
from velmora._engine.components.registry import docs

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def script(name):
    spec = importlib.util.spec_from_file_location(name, os.path.join(ROOT, "scripts", f"{name}.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@pytest.fixture
def at_root(monkeypatch):
    monkeypatch.chdir(ROOT)


def test_the_packaged_archive_equals_a_fresh_build_of_the_folder(at_root):
    build = script("build_docs_data")
    fresh = build.fresh_corpus()
    packaged = build.packaged_corpus()
    assert list(packaged) == list(fresh), "stale archive: run python scripts/build_docs_data.py"
    assert packaged == fresh, "stale archive: run python scripts/build_docs_data.py"
    assert build.packed(fresh) == build.packed(fresh)


def test_the_function_reference_equals_what_the_catalogue_gives(at_root):
    generate = script("generate_function_docs")
    pages = generate.reference_pages()
    assert generate.written_pages(generate.REFERENCE) == pages, "stale: run python scripts/generate_function_docs.py"
    assert "math/abs/+page.md" in pages
    page = pages["math/abs/+page.md"]
    assert page.startswith("---\ntitle: ABS\ncategory: SYNTAX_REFERENCE\n")
    assert "## Examples" in page


def test_an_engine_without_the_folder_serves_the_packaged_manual(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    packaged = script("build_docs_data").packaged_corpus()
    assert docs.initialize_docs_dict() == len(packaged) > 0
    names = {row["NAME"] for row in answer("SHOW DOCS LIMIT 100000")["entities"]}
    reference = {name for name in packaged if name.startswith("olvex/syntax_reference/all_functions/")}
    assert reference and reference <= names
