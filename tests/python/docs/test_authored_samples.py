"""Every code sample of the authored documentation runs on the engine as a
reader would run it: each snippet of a sample file is one request, through
the engine's entry for DuckDB, in file order, on a registry of the file's
own (fresh for every file), and its SQL runs on DuckDB. Each sample states
its columns, rows or refusal, and the answer must be that. The pages
show samples that exist, each under a name no other sample takes."""

import contextvars
import datetime
import decimal
import math

import pytest

from doc_samples import AUTHORED, PLAYGROUND, pages, sample_files, samples_of
from velmora._engine.components.actions.duckdb_extensions import connect_in_memory
from velmora._engine.components.orchestrator import query_vl_helper
from velmora._engine.components.registry import docs
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.shared.context_state import registry_sql_session_scope, registry_store_scope, reset_context_state
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context
from velmora.cli import load_catalogue, sql_outputs

load_catalogue()

FILES = sample_files()


def answer(store, text):
    """The SQL texts of one request, run as the command line runs it."""

    def run():
        cv_user_context.set(IdentityScope(id="reader", project_id="docs"))
        with registry_store_scope(store), registry_sql_session_scope(store.session):
            try:
                return sql_outputs(query_vl_helper(text, LanguageEnum.DUCKDB, reference="default"))
            finally:
                reset_context_state()

    return contextvars.copy_context().run(run)


def plain(value, want):
    """A DuckDB value in the form JSON gives the stated one."""
    if isinstance(value, decimal.Decimal):
        return str(value) if isinstance(want, str) else float(value)
    if isinstance(value, (datetime.date, datetime.time, datetime.timedelta)):
        return str(value)
    if isinstance(value, (list, tuple)):
        wants = want if isinstance(want, list) and len(want) == len(value) else [None] * len(value)
        return [plain(v, w) for v, w in zip(value, wants)]
    if isinstance(value, dict):
        wants = want if isinstance(want, dict) else {}
        return {k: plain(v, wants.get(k)) for k, v in value.items()}
    return value


def same(got, want):
    if isinstance(want, float) or (isinstance(got, float) and isinstance(want, int) and not isinstance(want, bool)):
        return isinstance(got, (int, float)) and not isinstance(got, bool) and math.isclose(got, want, rel_tol=1e-9)
    if isinstance(want, list):
        return isinstance(got, list) and len(got) == len(want) and all(map(same, got, want))
    if isinstance(want, dict):
        return isinstance(got, dict) and list(got) == list(want) and all(same(got[k], want[k]) for k in want)
    return type(got) is type(want) and got == want


def check(sample, store, con):
    """None when the sample gives what it states, else what went wrong."""
    stated = sample.stated()
    if not any(value is not None for value in stated.values()):
        return "states no result (columns, rows or error)"
    try:
        sqls = answer(store, sample.text)
    except Exception as error:  # noqa: BLE001 - a refusal is the answer of some samples
        code = getattr(error, "code", type(error).__name__)
        if stated["error"] == code:
            return None
        return f"refused with {code}: {getattr(error, 'message', error)}"
    if stated["error"]:
        return f"answered, though it states the refusal {stated['error']}"
    if not sqls:
        return "the request answered with no SQL"
    for sql in sqls:
        result = con.execute(sql)
    columns = [d[0] for d in result.description]
    rows = [list(row) for row in result.fetchall()]
    if stated["columns"] is not None and columns != stated["columns"]:
        return f"columns {columns}, stated {stated['columns']}"
    if stated["rows"] is not None:
        want = stated["rows"]
        got = [plain(row, w) for row, w in zip(rows, want)] + rows[len(want):]
        if not same(got, want):
            return f"rows {got}, stated {want}"
    return None


@pytest.mark.parametrize("path", FILES, ids=lambda path: path.relative_to(AUTHORED).as_posix())
def test_every_sample_of_a_file_gives_what_it_states(path, tmp_path):
    samples = samples_of(path)
    assert samples, "a sample file without samples"
    store = SQLiteRegistryStore(tmp_path / "registry.db")
    con = connect_in_memory()
    try:
        failures = [f"{sample.id}: {problem}" for sample in samples if (problem := check(sample, store, con))]
    finally:
        con.close()
        store.close()
    assert not failures, "\n".join(failures)


def test_pages_show_samples_that_exist_under_names_of_their_own():
    assert FILES and pages(), "no authored documentation found"
    by_name = {}
    for path in FILES:
        for sample in samples_of(path):
            assert sample.name, f"{sample.id}: a sample without a name"
            assert sample.name not in by_name, f"{sample.id} takes the name of {by_name.get(sample.name)}"
            by_name[sample.name] = sample.id
    shown = set()
    for page in pages():
        text = page.read_text(encoding="utf-8")
        assert text.startswith("---\n") and "\ntitle: " in text.split("\n---", 1)[0], f"{page}: no title"
        for name in PLAYGROUND.findall(text):
            assert name in by_name, f"{page.relative_to(AUTHORED)} shows the unknown sample {name!r}"
            shown.add(name)
    assert not set(by_name) - shown, f"samples no page shows: {sorted(set(by_name) - shown)}"


def test_the_walk_covers_every_code_sample_the_engine_serves():
    # The walk reads the sample files itself; the samples it runs must be
    # those of the corpus SHOW DOCS serves, the same ids and the same texts.
    assert docs.initialize_docs_dict() > 0
    served = {entry["NAME"]: entry["CONTENT"] for entry in docs.get_docs_dict().values()
              if entry["CATEGORY"] == "CODE_SAMPLE"}
    walked = {sample.id: sample.text for path in FILES for sample in samples_of(path)}
    assert served == walked
