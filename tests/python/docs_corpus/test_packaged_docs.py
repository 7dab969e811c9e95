"""The manual that ships with the package: the archive equals a fresh build
of the documentation folder, the function reference equals what the
catalogue's records give, and an engine without the folder serves it.

The two freshness checks run the scripts in an interpreter of their own:
the suite's other tests register functions of their own in the catalogue."""

import gzip
import json
import os
import subprocess
import sys

from show_support import answer
from velmora._engine.components.registry import docs

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
REFERENCE = os.path.join(ROOT, "docs/website/generated/olvex/syntax_reference/all_functions")


def check(script):
    done = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", script), "--check"], cwd=ROOT,
                          capture_output=True, text=True, timeout=600)
    return done.returncode, done.stdout + done.stderr


def packaged():
    with gzip.open(docs.BUNDLED_ARCHIVE, "rb") as archive:
        return json.loads(archive.read().decode("utf-8"))


def test_the_packaged_archive_equals_a_fresh_build_of_the_folder():
    status, said = check("build_docs_data.py")
    assert status == 0, said


def test_the_function_reference_equals_what_the_catalogue_gives():
    status, said = check("generate_function_docs.py")
    assert status == 0, said
    with open(os.path.join(REFERENCE, "math/abs/+page.md"), encoding="utf-8") as page:
        text = page.read()
    assert text.startswith("---\ntitle: ABS\ncategory: SYNTAX_REFERENCE\n")
    assert "## Examples" in text and "| `ABS(-10)` | `10` |" in text
    row = packaged()["olvex/syntax_reference/all_functions/math/abs/+page.md"]
    assert row["CONTENT"] == text.strip() and len(row["DISPLAY_ORDER"]) == 2


def test_an_engine_without_the_folder_serves_the_packaged_manual(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    manual = packaged()
    assert docs.initialize_docs_dict() == len(manual) > 0
    names = {row["NAME"] for row in answer("SHOW DOCS LIMIT 100000")["entities"]}
    reference = {name for name in manual if name.startswith("olvex/syntax_reference/all_functions/")}
    assert reference and reference <= names
