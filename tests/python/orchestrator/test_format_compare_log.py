"""The format comparison files that format-before-execution appends to."""

import hashlib

import pytest

from velmora._engine.components.orchestrator import _FORMAT_COMPARE_DIR, _log_format_compare
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.layout_settings import FORMAT_BEFORE_EXEC

from orchestrator_support import request
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context


def read(tmp_path, name):
    return (tmp_path / _FORMAT_COMPARE_DIR / name).read_text()


def test_each_call_appends_one_entry_to_each_file(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)  # the folder and its parents are made under the working directory
    original = "SELECT  1 AS x \n\n\n"
    _log_format_compare(original, "SELECT 1 AS x;\n")
    _log_format_compare(original, "SELECT 1 AS x;")
    header = f"--* QUERY {hashlib.md5(original.encode()).hexdigest()[:16]} *--\n"
    assert read(tmp_path, "original.txt") == 2 * (header + "SELECT  1 AS x \n\n")
    assert read(tmp_path, "formatted.txt") == 2 * (header + "SELECT 1 AS x;\n\n")
    assert read(tmp_path, "original_formatted.txt") == 2 * (
        header + "\n--- ORIGINAL ---\nSELECT  1 AS x \n\n--- FORMATTED ---\nSELECT 1 AS x;\n\n")


def test_the_texts_must_be_text():
    with pytest.raises(TypeError):
        _log_format_compare(b"SELECT 1", "SELECT 1")


def test_switched_on_it_needs_the_formatter_and_leaves_other_references_alone():
    FORMAT_BEFORE_EXEC.enabled = True
    try:
        level = request("SELECT 1 AS x")["data"]["default"]
        assert level["format_before_exec_original"] == "SELECT 1 AS x"
        assert level["format_before_exec_formatted"].endswith(";") and "query_sql" in level
        # Only the host's own request ("default") is formatted first.
        other = request("SELECT 1 AS x", reference="other")["data"]["other"]
        assert "query_sql" in other and "format_before_exec_original" not in other
    finally:
        FORMAT_BEFORE_EXEC.enabled = False
