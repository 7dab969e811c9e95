"""Reading the end-to-end case files of tests/cases.

A case file is Olvex text preceded by directive lines:

    -- dialects: duckdb, datafusion, trino, bigquery
    -- columns: ["X", "Y"]
    -- rows: [[1, 2.5], [2, null]]
    -- expected-sql: SELECT ... (a query written by hand, run on DuckDB)
    -- error: CODE | a part of the message | 1:14

`dialects` is required; `columns` and `rows` (JSON) are what DuckDB returns,
in order; `expected-sql` gives the rows instead, as the rows of a plain
query, compared in any order (for many generated rows); `error` says the
request is refused (message part and position optional). Everything after
the directives is the request's text.
"""

import json
import re
from dataclasses import dataclass, field
from pathlib import Path

CASES_DIR = Path(__file__).resolve().parents[2] / "cases"
SNAPSHOT_DIR = CASES_DIR / "snapshots"
_DIRECTIVE = re.compile(r"--\s*(dialects|columns|rows|expected-sql|error)\s*:\s*(.*)$")


@dataclass
class Case:
    name: str
    text: str
    dialects: list
    columns: list | None = None
    rows: list | None = None
    error: dict | None = field(default=None)
    check_sql: str | None = None
    expected_sql: str | None = None

    def snapshot_path(self, dialect):
        return SNAPSHOT_DIR / f"{self.name}.{dialect}.sql"


def _parse_error(value):
    parts = [p.strip() for p in value.split("|")]
    error = {"code": parts[0], "message": parts[1] if len(parts) > 1 and parts[1] else None, "position": None}
    if len(parts) > 2 and parts[2]:
        line, column = parts[2].split(":")
        error["position"] = (int(line), int(column))
    return error


def read_case(path):
    lines = path.read_text(encoding="utf-8").splitlines()
    directives = {}
    body_start = 0
    for index, line in enumerate(lines):
        match = _DIRECTIVE.match(line.strip())
        if match:
            directives[match.group(1)] = match.group(2)
            body_start = index + 1
        elif line.strip():
            break
    if "dialects" not in directives:
        raise ValueError(f"{path.name}: no '-- dialects:' line")
    if sum(key in directives for key in ("rows", "expected-sql", "error")) != 1:
        raise ValueError(f"{path.name}: give one of '-- rows:', '-- expected-sql:' and '-- error:'")
    check = path.with_suffix(".check.sql")
    return Case(
        check_sql=check.read_text(encoding="utf-8") if check.exists() else None,
        name=path.stem,
        text="\n".join(lines[body_start:]).strip() + "\n",
        dialects=[d.strip() for d in directives["dialects"].split(",") if d.strip()],
        columns=json.loads(directives["columns"]) if "columns" in directives else None,
        rows=json.loads(directives["rows"]) if "rows" in directives else None,
        error=_parse_error(directives["error"]) if "error" in directives else None,
        expected_sql=directives.get("expected-sql"),
    )


def all_cases():
    return [read_case(p) for p in sorted(CASES_DIR.glob("*.olvex"))]
