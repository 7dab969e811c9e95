"""A short, fixed-seed slice of the whole-request fuzzer (tests/fuzz/fuzz_requests.py
runs it long and in parallel): every request answers, or is refused with an
engine code, and writes nothing on standard output."""

import os
import sys
import tempfile

import pytest
import structlog
import structlog.testing

import request_fuzz
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore


@pytest.fixture
def spill():
    """Standard output pointed at a file, so that a write to it shows; the
    request texts' own refusals are not logged."""
    sys.stdout.flush()
    saved = os.dup(1)
    with tempfile.TemporaryFile() as file, structlog.testing.capture_logs():
        os.dup2(file.fileno(), 1)
        try:
            yield
        finally:
            sys.stdout.flush()
            os.dup2(saved, 1)
            os.close(saved)


def run(cases, store):
    failures = []
    for case in cases:
        outcome = request_fuzz.run_case(case, store)
        if outcome.kind not in ("ok", "coded"):
            failures.append(f"{case.seed}:{case.index} [{case.dialect}] {outcome.kind} {outcome.detail} "
                            f"@ {outcome.where}\n    {case.text[:300]!r}")
    return failures


def test_generated_and_mutated_requests_answer_or_are_refused_with_a_code(tmp_path, spill):
    store = SQLiteRegistryStore(tmp_path / "registry.db")
    cases = [request_fuzz.make_case(7, index) for index in range(600)]
    try:
        assert run(cases, store) == []
    finally:
        store.close()
    # The slice reaches every source of texts and every dialect.
    assert {case.kind for case in cases} == {"grammar", "call", "corpus", "mutated"}
    assert {case.dialect for case in cases} == set(request_fuzz.DIALECTS)


def test_saved_findings_translate_or_are_refused_with_their_code_on_every_dialect(tmp_path, spill):
    findings = request_fuzz.saved_findings()
    assert findings, "tests/fuzz/findings.jsonl holds the texts the fuzzer once failed on"
    store = SQLiteRegistryStore(tmp_path / "registry.db")
    got, expected = [], []
    try:
        for text, code in findings:
            for dialect in request_fuzz.DIALECTS:
                outcome = request_fuzz.run_case(request_fuzz.Case(0, 0, "saved", dialect, text), store)
                got.append((text, dialect, outcome.kind, outcome.detail))
                expected.append((text, dialect, "coded" if code else "ok", code or ""))
    finally:
        store.close()
    assert got == expected
