"""The `velmora` command: where the text comes from, which registry and
dialect the request gets, what is printed, and how failures end."""

import io
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

from velmora._engine.shared.context_state import get_registry_store
from velmora._engine.shared.exceptions import UserException
from velmora.cli import format_table, main

VENV_BIN = Path(sys.executable).parent


class Recorder:
    """Stands in for the request entry: records what it was asked and answers
    with fixed SQL texts, so the command's own handling is what is tested."""

    def __init__(self, *sqls, error=None):
        self.sqls, self.error, self.calls = sqls, error, []

    def __call__(self, query, language, debug_mode=False, reference=None):
        self.calls.append({"query": query, "language": language.name, "reference": reference,
                           "store": type(get_registry_store()).__name__})
        if self.error:
            raise self.error
        outputs = {"user": None}
        for i, sql in enumerate(self.sqls):
            outputs["query_sql" if i == 0 else f"query_sql_{i}"] = sql
        return {"data": {"default": outputs}, "errors": None, "debug_mode": debug_mode, "reference": "default"}


def run(argv, entry, stdin=""):
    out, err = io.StringIO(), io.StringIO()
    status = main(argv, stdin=io.StringIO(stdin), out=out, err=err, entry=entry)
    return status, out.getvalue(), err.getvalue()


@pytest.fixture
def registry(tmp_path):
    return str(tmp_path / "registry.db")


def test_text_sources_dialects_and_registry(tmp_path, registry):
    query_file = tmp_path / "q.olvex"
    query_file.write_text("SELECT 2 AS b")
    entry = Recorder("SELECT 1")
    assert run(["-e", "SELECT 1 AS a", "--registry", registry], entry)[0] == 0
    assert run([str(query_file), "--registry", registry, "--dialect", "trino"], entry)[0] == 0
    assert run(["--registry", registry, "--dialect", "bigquery"], entry, stdin="SELECT 3 AS c")[0] == 0
    assert run(["-", "--registry", registry, "--dialect", "datafusion"], entry, stdin="SELECT 4 AS d")[0] == 0
    assert [(c["query"], c["language"]) for c in entry.calls] == [
        ("SELECT 1 AS a", "DUCKDB"), ("SELECT 2 AS b", "TRINO"), ("SELECT 3 AS c", "BIGQUERY"),
        ("SELECT 4 AS d", "DATAFUSION")]
    assert {c["reference"] for c in entry.calls} == {"default"}
    assert {c["store"] for c in entry.calls} == {"SQLiteRegistryStore"}
    assert Path(registry).exists()


def test_registry_url_opens_a_database_store(postgres_cluster):
    database = postgres_cluster.create_database()
    try:
        url = postgres_cluster.url(database).render_as_string(hide_password=False)
        entry = Recorder("SELECT 1")
        assert run(["-e", "SELECT 1 AS a", "--registry", url], entry)[0] == 0
        assert entry.calls[0]["store"] == "DatabaseRegistryStore"
    finally:
        postgres_cluster.drop_database(database)


@pytest.mark.parametrize("setting", ["sqlite", "managed"])
def test_a_postgresql_registry_stores_a_source_and_executes_whatever_the_setting(postgres_cluster, monkeypatch,
                                                                                 setting):
    # The request's own DuckDB connection (the configuration query of a
    # source feature, --execute) reaches the registry given on the command
    # line, not the one VELMORA_REGISTRY_STORE names.
    from velmora._engine.shared.config import get_settings

    monkeypatch.setenv("VELMORA_REGISTRY_STORE", setting)
    get_settings.cache_clear()
    database = postgres_cluster.create_database()
    try:
        url = postgres_cluster.url(database).render_as_string(hide_password=False)
        status, out, err = run(["-e", "CREATE FEATURES IN VL.SRC AS SELECT API := SOURCE_HTTP('https://api.example' "
                                "WITH (TIMEOUT = 3)), PRICE := 12.5", "--registry", url, "--execute"], entry=None)
        assert status == 0 and out.count("| CREATED |") == 2, err
        status, out, err = run(["-e", "SELECT VL.SRC.PRICE * 2 AS doubled", "--registry", url, "--execute"], entry=None)
        assert status == 0 and "| 25.0    |" in out, err
    finally:
        get_settings.cache_clear()
        postgres_cluster.drop_database(database)


def test_prints_every_statement_and_executes_on_duckdb(registry):
    status, out, _ = run(["-e", "x", "--registry", registry, "--execute"],
                         Recorder("SELECT 1 AS a, 'x' AS b", "SELECT * FROM range(3) AS t(n)"))
    assert status == 0
    assert "SELECT 1 AS a, 'x' AS b;" in out and "SELECT * FROM range(3) AS t(n);" in out
    assert "| a | b |" in out and "| 1 | x |" in out
    assert "(1 row)" in out and "(3 rows)" in out


def test_a_timestamp_with_time_zone_is_printed(registry):
    # DuckDB hands such a value to Python only through pytz.
    status, out, err = run(["-e", "x", "--registry", registry, "--execute"],
                           Recorder("SELECT TIMESTAMPTZ '2024-03-01 12:00:00+00' + INTERVAL 1 DAY AS t"))
    assert status == 0, err
    assert "2024-03-02" in out and "(1 row)" in out


def test_executed_sql_keeps_the_users_access_to_files(tmp_path, registry):
    # The user's own run of the SQL, unlike the engine's sealed queries,
    # reads the user's files; its statements share one database.
    data = tmp_path / "rows.csv"
    data.write_text("n\n4\n5\n")
    status, out, err = run(["-e", "x", "--registry", registry, "--execute"],
                           Recorder(f"CREATE TABLE t AS SELECT * FROM read_csv('{data}')", "SELECT sum(n) AS s FROM t"))
    assert status == 0, err
    assert "| s |" in out and "| 9 |" in out


def test_failures_print_code_message_position_and_exit_non_zero(registry):
    error = UserException("SYNTAX-ERROR/SYNTAX_ERROR", "bad\ninput\x1b[31m", location=[])
    status, out, err = run(["-e", "SELECT", "--registry", registry], Recorder(error=error))
    assert status == 1 and out == ""
    assert err.strip() == "error SYNTAX-ERROR/SYNTAX_ERROR: bad\\ninput\\x1b[31m"
    assert len(err.strip().splitlines()) == 1

    status, _, err = run([str(Path(registry).parent / "missing.olvex"), "--registry", registry], Recorder())
    assert status == 2 and "FILE-NOT-READABLE" in err

    # Refused before the request runs, which could have stored features.
    entry = Recorder("SELECT 1")
    status, out, err = run(["-e", "x", "--registry", registry, "--dialect", "trino", "--execute"], entry)
    assert status == 2 and "--execute" in err and out == "" and entry.calls == []


@pytest.mark.parametrize("message", ["a\u2028error FAKE", "a\u0085error FAKE", "a\x7f\x9b31m", "a\u2029b"])
def test_no_character_of_a_message_breaks_its_line(registry, message):
    status, _, err = run(["-e", "x", "--registry", registry], Recorder(error=UserException("C", message)))
    assert status == 1 and err.startswith("error C: a") and err.count("\n") == 1
    assert len(err.splitlines()) == 1 and err.isascii() and err.rstrip("\n").isprintable(), repr(err)


def test_errors_of_other_libraries_show_their_kind_not_their_code(registry):
    class LibraryError(Exception):
        code = "4xp6"

    status, _, err = run(["-e", "x", "--registry", registry], Recorder(error=LibraryError("file is not a database")))
    assert status == 1 and err.strip() == "error LibraryError: file is not a database"


class BinaryStdin:
    def __init__(self, data):
        self.buffer = io.BytesIO(data)


def test_input_that_is_not_utf8_is_refused_with_its_position(tmp_path, registry):
    bad = tmp_path / "bad.olvex"
    bad.write_bytes(b"SELECT 1 AS a,\r\n  \xff AS b")
    good = tmp_path / "good.olvex"
    good.write_bytes("SELECT 'é' AS a,\r\n1 AS b".encode())
    entry = Recorder("SELECT 1")
    for argv, stdin in [([str(bad)], None), (["-"], BinaryStdin(b"SELECT\n\xc3(")),
                        (["-e", "SELECT \udcff"], None), (["-e", "SELECT '\ud800'"], None)]:
        out, err = io.StringIO(), io.StringIO()
        status = main(argv + ["--registry", registry], stdin=stdin or io.StringIO(""), out=out, err=err, entry=entry)
        assert status == 2 and out.getvalue() == "" and err.getvalue().startswith("error INPUT-NOT-UTF8: "), err.getvalue()
        assert len(err.getvalue().strip().splitlines()) == 1
    assert entry.calls == []
    _, _, err = run([str(bad), "--registry", registry], entry)
    assert "byte 0xff at line 2, column 2" in err
    assert run([str(good), "--registry", registry], entry)[0] == 0
    assert entry.calls[-1]["query"] == "SELECT 'é' AS a,\n1 AS b"
    assert main(["-", "--registry", registry], stdin=BinaryStdin("SELECT 'ü'\r\n".encode()), out=io.StringIO(),
                err=io.StringIO(), entry=entry) == 0
    assert entry.calls[-1]["query"] == "SELECT 'ü'\n"


def test_failed_execution_is_reported(registry):
    status, _, err = run(["-e", "x", "--registry", registry, "--execute"], Recorder("SELECT * FROM no_such_table"))
    assert status == 1 and "no_such_table" in err.lower()


def test_table_layout():
    text = format_table(["n", "s"], [(1, None), (22, "a\nb"), (3, "y" * 100)])
    lines = text.splitlines()
    assert len({len(line) for line in lines[:-1]}) == 1  # every row as wide as the frame
    assert "NULL" in text and "a\\nb" in text and "..." in text and lines[-1] == "(3 rows)"


@pytest.mark.parametrize("command", [[str(VENV_BIN / "velmora"), "--help"],
                                     [sys.executable, "-m", "velmora", "--help"]])
def test_help_from_the_environment(command, tmp_path):
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    result = subprocess.run(command, capture_output=True, text=True, cwd=tmp_path, env=env, timeout=120)
    assert result.returncode == 0, result.stderr
    assert "--dialect" in result.stdout and "--execute" in result.stdout and "--registry" in result.stdout


def test_the_make_run_examples_store_select_and_compute_over_generated_rows(registry):
    examples = Path(__file__).resolve().parents[3] / "examples"
    outputs = []
    for name in ("create_features", "select_features", "generated_rows", "generated_totals"):
        status, out, err = run([str(examples / f"{name}.olvex"), "--registry", registry, "--execute"], entry=None)
        assert status == 0, err
        outputs.append(out)
    assert outputs[0].count("| CREATED |") == 5
    assert "| 50.0             | 5                | 45.0          | True        |" in outputs[1]
    rows = [line for line in outputs[2].splitlines() if line.startswith("| ") and "QTY" not in line]
    assert [row.split("|")[1:4] for row in rows] == [
        [f" {q}   ", f" {q * 12.5:.1f}".ljust(13), f" {size}".ljust(8)]
        for q, size in [(1, "small"), (2, "small"), (3, "medium"), (4, "medium"), (5, "large"), (6, "large")]]
    # Per size: the orders, their quantity and their value at 12.5 a unit.
    totals = [[cell.strip() for cell in line.split("|")[1:5]] for line in outputs[3].splitlines()
              if line.startswith("| ") and "SIZE" not in line]
    assert [[size, orders, quantity, float(value)] for size, orders, quantity, value in totals] == [
        [size, "2", str(qty), qty * 12.5] for size, qty in [("large", 11), ("medium", 7), ("small", 3)]]


def test_a_listing_prints_as_a_table(registry):
    status, out, err = run(["-e", "SHOW FUNCTIONS (COLUMNS(NAME, CATEGORY)) WHERE NAME = 'ABS'", "--registry", registry,
                            "--execute"], entry=None)
    assert status == 0, err
    assert "| NAME | CATEGORY                      |" in out
    assert "| ABS  | ['Math', 'Sign And Absolute'] |" in out and out.rstrip().endswith("(1 row)")


def test_a_translation_leaves_numpy_unloaded(registry):
    # Loading NumPy starts its BLAS thread pool, whose idle threads spin on
    # every core: only the actions that build data frames may load it.
    code = ("import io, sys; from velmora.cli import main; "
            f"status = main(['-e', 'WITH v := 7 SELECT v + 1 AS x', '--registry', {registry!r}], "
            "stdin=io.StringIO(''), out=io.StringIO(), err=sys.stderr); "
            "print(status, 'numpy' in sys.modules, 'pandas' in sys.modules)")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, timeout=120)
    assert result.stdout.splitlines()[-1].split() == ["0", "False", "False"], result.stderr


def command(argv, *, closed=None):
    """The console command in a child process, with the standard stream
    `closed` (0, 1 or 2) closed as `<&-`, `>&-` or `2>&-` close it."""
    code = ("import sys\n"
            f"sys.argv = ['velmora', *{argv!r}]\n"
            "from velmora.cli import main_entry\n"
            "main_entry()\n")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}

    def before_exec():
        # A suite started in the background (`make test &`) ignores Ctrl-C,
        # and a child would inherit that: the command starts as from a terminal.
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        if closed is not None:
            os.close(closed)

    return subprocess.Popen([sys.executable, "-c", code], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env, preexec_fn=before_exec)


def test_standard_output_holds_the_sql_alone_when_a_type_is_written_as_text(registry):
    # The text of a TYPE literal was announced on standard output, among the SQL.
    query = "SELECT EVAL_CONST('1 + 1', TYPE 'BIGINT') AS t"
    status, expected, err = run(["-e", query, "--registry", registry], None)
    assert status == 0 and "SELECT" in expected and expected.endswith(";\n"), err
    child = command(["-e", query, "--registry", registry])
    got_out, got_err = child.communicate(timeout=120)
    assert child.returncode == 0, got_err
    assert got_out == expected


@pytest.mark.parametrize("closed, argv, status, out, err", [
    (0, ["-"], 2, "", "error FILE-NOT-READABLE: standard input is closed\n"),
    (1, ["-e", "SELECT 1 AS a"], 2, None, "error: standard output is closed\n"),
    # The refusal has nowhere to go, and standard output is not the place.
    (2, ["-e", "SELECT"], 1, "", None),
])
def test_a_closed_standard_stream_is_reported_or_left_alone(registry, closed, argv, status, out, err):
    child = command(argv + ["--registry", registry], closed=closed)
    got_out, got_err = child.communicate(timeout=120)
    assert child.returncode == status, got_err
    assert (out is None or got_out == out) and (err is None or got_err == err), (got_out, got_err)


def blocked_reading_standard_input(pid, timeout=120):
    """Waits until the process's main thread is blocked in a read of its
    standard input (`read(0, ...)`, Linux's system call 0)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if Path(f"/proc/{pid}/syscall").read_text().split()[:2] == ["0", "0x0"]:
                return
        except OSError:
            pass
        time.sleep(0.01)
    raise AssertionError("the command never waited for its standard input")


def test_ctrl_c_ends_the_command_with_a_message_not_a_traceback(registry):
    # The signal arrives while the command waits for its text on standard
    # input, sent from outside as a terminal sends it. A thread of the
    # child's own that sent it could take it in the main thread's place, and
    # the interpreter then leaves the main thread blocked in its read.
    child = command(["-", "--registry", registry])
    try:
        blocked_reading_standard_input(child.pid)
        child.send_signal(signal.SIGINT)
        status = child.wait(timeout=120)
    finally:
        child.kill()
    assert status == 130
    assert child.stderr.read() == "error: interrupted\n" and child.stdout.read() == ""


def test_ctrl_c_raised_while_the_engine_imports_a_logging_module_stops_the_request(registry):
    # Ctrl-C is raised in the first host code that runs after it; during a
    # request that may be the first import of a module the engine logs for.
    code = (
        "import io, sys\n"
        "from velmora.cli import load_catalogue, main\n"
        "from velmora._engine.components.orchestrator import query_vl_helper\n"
        "load_catalogue()\n"
        "class CtrlC:\n"
        "    def find_spec(self, name, path=None, target=None):\n"
        "        if name == 'velmora._engine.shared.events':\n"
        "            raise KeyboardInterrupt\n"
        "def entry(*args, **kwargs):\n"
        "    sys.modules.pop('velmora._engine.shared.events', None)\n"
        "    sys.meta_path.insert(0, CtrlC())\n"
        "    return query_vl_helper(*args, **kwargs)\n"
        "try:\n"
        f"    status = main(['-e', 'WITH v := 7 SELECT v AS x', '--registry', {registry!r}],\n"
        "                  out=io.StringIO(), err=sys.stderr, entry=entry)\n"
        "except KeyboardInterrupt:\n"
        "    status = 'interrupted'\n"
        "print(status)\n")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, timeout=120)
    assert result.stdout.splitlines()[-1:] == ["interrupted"], (result.stdout, result.stderr[-2000:])
