"""The `velmora` command: Olvex text in, SQL (and, on request, rows) out.

One invocation is one request: its text is translated against one registry
for one dialect, the answers' SQL texts are printed in statement order, and
`--execute` runs them on an in-memory DuckDB database of the user's, with
the files and folders the user can reach (unlike the sealed connections the
engine runs its own queries on).
"""

import argparse
import contextvars
import os
import sys

DIALECTS = ("duckdb", "trino", "bigquery", "datafusion")
MAX_CELL_WIDTH = 60


def build_parser():
    parser = argparse.ArgumentParser(
        prog="velmora",
        description="Translate Olvex into SQL for one dialect; optionally run it on DuckDB.",
    )
    source = parser.add_mutually_exclusive_group()
    source.add_argument("file", nargs="?", help="file holding the Olvex text ('-' or nothing: standard input)")
    source.add_argument("-e", "--expression", metavar="TEXT", help="the Olvex text itself")
    parser.add_argument("--dialect", choices=DIALECTS, default="duckdb", help="target SQL dialect (default: duckdb)")
    parser.add_argument(
        "--registry",
        metavar="PATH_OR_URL",
        help="the registry: a SQLite file path (default: ~/.velmora/registry.db) or a SQLAlchemy URL "
        "such as postgresql://user@host/db",
    )
    parser.add_argument("--execute", action="store_true", help="run the SQL on DuckDB and print the rows")
    parser.add_argument("--debug", action="store_true", help="translate in debug mode")
    return parser


class NotUtf8(Exception):
    """The Olvex text given is not UTF-8; the message says where."""


def decoded(data, newlines=True):
    """`data` (bytes) as text; with `newlines`, line breaks are read as a text
    file reads them."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        before = data[: error.start].decode("utf-8", "replace")
        line = before.count("\n") + 1
        column = len(before) - (before.rfind("\n") + 1)
        raise NotUtf8(f"byte 0x{data[error.start]:02x} at line {line}, column {column} is not UTF-8") from None
    return text.replace("\r\n", "\n").replace("\r", "\n") if newlines else text


def checked(text):
    """A text that came in as a str, unchanged, or NotUtf8. The host keeps
    bytes that were not UTF-8 (in arguments, on standard input) as lone
    surrogates, which no UTF-8 text holds."""
    try:
        data = text.encode("utf-8", "surrogateescape")
    except UnicodeEncodeError:
        data = text.encode("utf-8", "surrogatepass")
    return decoded(data, newlines=False)


def read_text(args, stdin):
    if args.expression is not None:
        return checked(args.expression)
    if args.file in (None, "-"):
        if stdin is None:
            # Started with standard input closed (`<&-`): the host has no stream.
            raise OSError("standard input is closed")
        buffer = getattr(stdin, "buffer", None)
        return decoded(buffer.read()) if buffer is not None else checked(stdin.read())
    with open(args.file, "rb") as handle:
        return decoded(handle.read())


def open_store(registry):
    """The registry store the request reads and writes; the caller closes it."""
    from velmora._engine.components.registry.alchemy_registry import DatabaseRegistryStore
    from velmora._engine.components.registry.local_registry import DEFAULT_DB_PATH, SQLiteRegistryStore

    if registry and "://" in registry:
        return DatabaseRegistryStore.connect(registry)
    return SQLiteRegistryStore(registry or DEFAULT_DB_PATH)


def sql_outputs(response):
    """The SQL texts the request answered with, in the order they were written."""
    level = response["data"].get(response["reference"], {})
    return [value for name, value in level.items() if name.startswith("query_sql") and isinstance(value, str)]


def _cell(value):
    text = "NULL" if value is None else str(value)
    text = text.replace("\n", "\\n")
    return text if len(text) <= MAX_CELL_WIDTH else text[: MAX_CELL_WIDTH - 3] + "..."


def format_table(columns, rows):
    cells = [[_cell(v) for v in row] for row in rows]
    widths = [max([len(c)] + [len(r[i]) for r in cells]) for i, c in enumerate(columns)]
    line = "+" + "+".join("-" * (w + 2) for w in widths) + "+"

    def render(values):
        return "| " + " | ".join(v.ljust(w) for v, w in zip(values, widths)) + " |"

    out = [line, render(list(columns)), line] + [render(r) for r in cells] + [line]
    out.append(f"({len(rows)} row{'s' if len(rows) != 1 else ''})")
    return "\n".join(out)


def _escaped(text):
    """`text` with every character that is not printable written as its escape:
    line and paragraph separators, the C1 controls and DEL included."""
    if text.isprintable():
        return text
    return "".join(c if c.isprintable() else c.encode("unicode_escape").decode("ascii") for c in text)


def describe_error(error):
    """One line: code, message and the first position when the error has one."""
    from velmora._engine.shared.exceptions import ApplicationException, UserException

    # Only the engine's errors carry one of its codes; the `code` of another
    # library's error (a documentation key, or None) would pass for one.
    engine_error = isinstance(error, (ApplicationException, UserException))
    code = getattr(error, "code", None) if engine_error else type(error).__name__
    message = getattr(error, "message", str(error)) if engine_error else str(error)
    where = ""
    for location in getattr(error, "location", None) or []:
        where = f" (at line {location.line}, column {location.column})"
        break
    # A message may quote the user's text: keep the report on one line per
    # error so control characters cannot pose as further output.
    return f"error {code}: {_escaped(str(message))}{where}"


def quiet_logs(debug):
    """The engine's log lines go to standard error, and only warnings and
    errors unless --debug: standard output carries the SQL and rows alone."""
    import logging

    import structlog

    # With standard error closed the logger would fall back on standard output.
    stream = sys.stderr if sys.stderr is not None else open(os.devnull, "w")
    structlog.configure(
        logger_factory=structlog.PrintLoggerFactory(file=stream),
        wrapper_class=structlog.make_filtering_bound_logger(logging.DEBUG if debug else logging.WARNING),
    )


def load_catalogue():
    """Imports every module of the function catalogue: each registers its
    entries on first import, and the engine itself imports none of them."""
    import importlib

    from velmora._engine.components.translator import functions
    from velmora._engine.components.translator.functions._declared import catalogue_modules

    for module in catalogue_modules():
        importlib.import_module(f"{functions.__name__}.{module}")


def _run(args, text, out, entry):
    from velmora._engine.components.actions.duckdb_extensions import connect_in_memory
    from velmora._engine.shared.context_state import (
        registry_sql_session_scope,
        registry_store_scope,
        reset_context_state,
    )
    from velmora._engine.shared.enums import LanguageEnum
    from velmora._engine.shared.identity_scope import IdentityScope
    from velmora._engine.shared.user_context_state import cv_user_context

    store = open_store(args.registry)
    user_connection = None
    try:
        cv_user_context.set(IdentityScope.local())
        with registry_store_scope(store), registry_sql_session_scope(store.session):
            try:
                response = entry(text, LanguageEnum[args.dialect.upper()], debug_mode=args.debug, reference="default")
                sqls = sql_outputs(response)
                for sql in sqls:
                    print(sql.rstrip() + ";", file=out)
                    if args.execute:
                        # One database for every statement of the request.
                        user_connection = user_connection or connect_in_memory()
                        result = user_connection.execute(sql)
                        columns = [d[0] for d in result.description]
                        print(format_table(columns, result.fetchall()), file=out)
            finally:
                reset_context_state()
    finally:
        if user_connection is not None:
            user_connection.close()
        store.close()


def main(argv=None, *, stdin=None, out=None, err=None, entry=None):
    """Runs the command; returns the exit status. `entry` replaces the request
    entry (tests)."""
    stdin = sys.stdin if stdin is None else stdin
    out = sys.stdout if out is None else out
    err = sys.stderr if err is None else err
    if err is None:
        # Standard error closed: the messages are dropped, never mixed into
        # the SQL on standard output.
        err = open(os.devnull, "w")
    args = build_parser().parse_args(argv)
    if out is None:
        print("error: standard output is closed", file=err)
        return 2
    # Refused before the request runs: it may store features.
    if args.execute and args.dialect != "duckdb":
        print("error: --execute runs DuckDB SQL only; use --dialect duckdb", file=err)
        return 2
    try:
        text = read_text(args, stdin)
    except OSError as error:
        print(f"error FILE-NOT-READABLE: {error}", file=err)
        return 2
    except NotUtf8 as error:
        print(f"error INPUT-NOT-UTF8: {error}", file=err)
        return 2
    if entry is None:
        from velmora._engine.components.orchestrator import query_vl_helper as entry

        load_catalogue()
    try:
        # A fresh context: the request's state never leaks into the caller's.
        contextvars.copy_context().run(_run, args, text, out, entry)
    except SystemExit as stop:
        print(f"error: {stop.code}", file=err)
        return 2
    except BrokenPipeError:
        raise
    except Exception as error:  # noqa: BLE001 - every failure is reported, none is a traceback
        print(describe_error(error), file=err)
        return 1
    return 0


def main_entry():
    """The console command: the engine's logging is set for a terminal, then
    the command runs."""
    try:
        quiet_logs("--debug" in sys.argv[1:])
        status = main()
        if sys.stdout is not None:
            sys.stdout.flush()
    except BrokenPipeError:
        # The reader stopped reading (| head): nothing is left to report to it.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        status = 1
    except KeyboardInterrupt:
        # Ctrl-C: the store was closed on the way out; the user asked for the
        # stop and needs no trace of where it happened.
        if sys.stderr is not None:
            print("error: interrupted", file=sys.stderr)
        status = 130
    sys.exit(status)
