import contextlib
import os
import sqlite3
import subprocess
import sys
import time
from pathlib import Path

import pytest
from sqlalchemy import inspect, text

from registry_support import container, create, feature
from velmora._engine.components.registry.local_registry import SQLiteRegistryStore

WRITER = Path(__file__).with_name("registry_writer.py")


def journal_mode(store):
    return store._db.execute(text("PRAGMA journal_mode")).scalar()


def integrity(path):
    with contextlib.closing(sqlite3.connect(path)) as plain:
        return plain.execute("PRAGMA integrity_check").fetchone()[0]


def test_the_default_file_is_made_in_the_home_folder(tmp_path, monkeypatch):
    monkeypatch.setenv("HOME", str(tmp_path))
    with contextlib.closing(SQLiteRegistryStore()) as store:
        assert store.db_path == str(tmp_path / ".velmora" / "registry.db")
        assert Path(store.db_path).is_file()
        assert journal_mode(store) == "wal"
        assert sorted(inspect(store._engine).get_table_names()) == ["features", "features_computed"]


def test_a_relative_path_is_made_absolute_and_an_existing_file_keeps_its_rows(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    store = SQLiteRegistryStore("nested/reg.db")
    assert store.db_path == str(tmp_path / "nested" / "reg.db")
    create(store, feature("VL.S.A"))
    store.close()

    with contextlib.closing(SQLiteRegistryStore(tmp_path / "nested" / "reg.db")) as again:
        assert again.get_feature("VL.S.A").name == "VL.S.A"


@pytest.mark.parametrize("name", ["reg?mode=ro.db", "reg#1.db", "reg%20x.db"])
def test_characters_that_urls_read_specially_stay_part_of_the_file_name(tmp_path, name):
    # The file written must be the one at `db_path`, which DuckDB attaches.
    with contextlib.closing(SQLiteRegistryStore(tmp_path / name)) as store:
        create(store, feature("VL.S.A"))
        assert store.db_path == str(tmp_path / name)
    assert [p.name for p in tmp_path.iterdir() if not p.name.endswith(("-wal", "-shm"))] == [name]
    with contextlib.closing(sqlite3.connect(tmp_path / name)) as plain:
        assert plain.execute("SELECT name FROM features").fetchall() == [("VL.S.A",)]


def writer(*args):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(WRITER.parent), *sys.path]))
    proc = subprocess.Popen([sys.executable, str(WRITER), *map(str, args)], stdout=subprocess.PIPE, text=True, env=env)
    assert proc.stdout.readline().strip() == "ready"
    return proc


def test_two_processes_writing_different_features_both_succeed(tmp_path):
    path, go = tmp_path / "registry.db", tmp_path / "go"
    SQLiteRegistryStore(path).close()
    procs = [writer(path, prefix, 20, go) for prefix in ("LEFT", "RIGHT")]
    go.touch()
    for proc in procs:
        proc.communicate(timeout=120)
        assert proc.returncode == 0
    with contextlib.closing(SQLiteRegistryStore(path)) as store:
        for prefix in ("LEFT", "RIGHT"):
            assert all(store.get_feature(f"VL.{prefix}.F{n}") is not None for n in range(20))
        assert journal_mode(store) == "wal"
    assert integrity(path) == "ok"


def test_a_conflicting_write_fails_cleanly(tmp_path):
    path = tmp_path / "registry.db"
    with contextlib.closing(SQLiteRegistryStore(path)) as store:
        # This process holds the file's write lock with VL.S.X written, not committed.
        store.persist_features(container(feature("VL.S.X")))
        other = writer(path, "VL.S.X")
        time.sleep(0.5)
        store.commit()
        out, _ = other.communicate(timeout=120)
        assert other.returncode == 0
        assert out.splitlines()[-1] == "CREATE-FEATURES-ERRORS"  # after the writer's log lines
        rows = store._db.execute(text("SELECT name, project_id FROM features")).all()
        assert rows == [("VL.S.X", "")]
    assert integrity(path) == "ok"


@pytest.mark.parametrize("args, code", [
    (["VL.S.Y"], "FEATURE-PERSIST-FAILED"),
    (["drop", "VL.S.A"], "FEATURE-DROP-FAILED"),
    (["alter", "VL.S.A"], "FEATURE-ALTER-FAILED"),
])
def test_a_writer_kept_waiting_past_the_busy_timeout_fails_coded_and_leaves_nothing(tmp_path, args, code):
    path = tmp_path / "registry.db"
    with contextlib.closing(SQLiteRegistryStore(path)) as store:
        create(store, feature("VL.S.A"))
        before = store._db.execute(text("SELECT * FROM features")).all()
        # This process holds the file's write lock longer than the other
        # waits for it; a reader still sees what was committed, and only that.
        store.persist_features(container(feature("VL.S.X")))
        other = writer(path, *args)
        with contextlib.closing(SQLiteRegistryStore(path)) as reader:
            assert reader.is_feature("VL.S.A") and not reader.is_feature("VL.S.X")
        out, _ = other.communicate(timeout=120)
        assert other.returncode == 0
        assert out.splitlines()[-1] == code
        store.rollback()
        assert store._db.execute(text("SELECT * FROM features")).all() == before
        assert store._db.execute(text("SELECT count(*) FROM features_computed")).scalar() == 1
    assert integrity(path) == "ok"


def test_every_new_connection_puts_the_file_in_wal_mode(tmp_path):
    path = tmp_path / "registry.db"
    with contextlib.closing(SQLiteRegistryStore(path)) as store:
        store._engine.dispose()  # no open connection left
        with contextlib.closing(sqlite3.connect(path)) as plain:
            assert plain.execute("PRAGMA journal_mode=DELETE").fetchone() == ("delete",)
        assert journal_mode(store) == "wal"


def test_a_read_snapshot_opens_only_on_a_file_in_wal_mode(tmp_path):
    from velmora._engine.components.registry.alchemy_registry import DatabaseRegistryStore

    wal = SQLiteRegistryStore(tmp_path / "wal.db")
    journal = DatabaseRegistryStore.connect(f"sqlite:///{tmp_path / 'journal.db'}")
    try:
        assert journal_mode(journal) == "delete"
        journal.rollback()
        for store, opened in ((wal, True), (journal, False)):
            assert store.begin_read_snapshot() is opened
            driver = store.session.connection().connection.driver_connection
            assert driver.in_transaction is opened
            store.end_read_snapshot()
            assert not store.session.in_transaction()
    finally:
        wal.close()
        journal.close()


def test_a_statement_the_snapshot_runs_on_the_driver_fails_as_through_the_session(tmp_path):
    from sqlalchemy.exc import OperationalError

    from velmora._engine.components.registry.alchemy_registry import _first_value_on_driver

    store = SQLiteRegistryStore(tmp_path / "registry.db")
    try:
        failures = []
        for run in (lambda c, s: c.exec_driver_sql(s), _first_value_on_driver):
            with pytest.raises(OperationalError) as failed:
                run(store.session.connection(), "PRAGMA journal_mode(")
            failures.append(str(failed.value))
            store.rollback()
        assert failures[0] == failures[1]
        assert "[SQL: PRAGMA journal_mode(]" in failures[1]
    finally:
        store.close()
