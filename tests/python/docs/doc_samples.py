"""The authored documentation as the engine's corpus reads it: the Markdown
pages and the code samples of the ".slt" files under docs/website/authored.

A sample file is a run of named snippets: a line "# name" opens one, and its
text runs up to the next such line, two blank lines in a row or the end of
the file. A snippet states what it gives in comment lines of its own,
which a reader of the page sees under the code:

    -- columns: ["X", "Y"]      the DuckDB column names
    -- rows: [[1, 2]]           the rows, as JSON, in the order returned
    -- error: CODE              the request is refused with that code

Where such comments would change the answer (FORMAT lays out the comments
of the text it formats), the sample states its result in the same lines
after the two blank lines that close it: the loader drops what follows
them, so the lines are no part of the sample.

A page shows a sample with the directive "@olx-playground(name)", which
names the sample by its bare name.
"""

import json
import re
from dataclasses import dataclass
from pathlib import Path

REPO = Path(__file__).resolve().parents[3]
DOCS_ROOT = REPO / "docs" / "website"
AUTHORED = DOCS_ROOT / "authored"

PLAYGROUND = re.compile(r"@olx-playground\(([^)]+)\)")
STATED = re.compile(r"^--\s*(columns|rows|error):\s*(.*?)\s*$")


def parse_slt(content):
    """The snippet table of one sample file, by the loader's rules."""
    snippets = {}
    current_name = None
    current_lines = []
    in_header = False

    def store():
        snippets[current_name] = "\n".join(current_lines).strip()

    for line in content.split("\n") + [""]:
        if line.startswith("# "):
            if current_name is None:
                current_name, current_lines, in_header = line[2:].strip(), [], True
            elif in_header:
                current_lines.append(line)
            else:
                if current_lines:
                    store()
                current_name, current_lines, in_header = line[2:].strip(), [], True
        elif not line.strip() and current_lines and not current_lines[-1].strip():
            if current_name:
                store()
                current_name, current_lines, in_header = None, [], False
        else:
            current_lines.append(line)
            in_header = False
    if current_name and current_lines:
        store()
    return snippets


def trailers(content):
    """The stated lines that follow each snippet after its closing two blank
    lines, by snippet name."""
    found = {}
    name, blanks, closed = None, 0, False
    for line in content.split("\n"):
        if line.startswith("# "):
            name, blanks, closed = line[2:].strip(), 0, False
        elif not line.strip():
            blanks += 1
            closed = closed or blanks >= 2
        else:
            blanks = 0
            if closed and name is not None and STATED.match(line.strip()):
                found.setdefault(name, []).append(line.strip())
    return found


@dataclass
class Sample:
    file: Path
    ordinal: int
    name: str
    text: str
    trailer: list

    @property
    def clean_path(self):
        return self.file.relative_to(AUTHORED).as_posix()

    @property
    def id(self):
        return f"{self.clean_path}#{self.ordinal:03d}.{self.name}"

    def stated(self):
        """What the sample says it gives: a dict with "columns", "rows" and
        "error" (each None when not stated)."""
        found = {"columns": None, "rows": None, "error": None}
        for line in self.text.split("\n") + self.trailer:
            match = STATED.match(line.strip())
            if match:
                key, value = match.groups()
                if key in found and found[key] is not None:
                    raise ValueError(f"{self.id}: '{key}' stated twice")
                found[key] = value if key == "error" else json.loads(value)
        return found


def sample_files():
    return sorted(AUTHORED.rglob("*.slt"))


def samples_of(path):
    content = path.read_text(encoding="utf-8").replace("\r\n", "\n").replace("\r", "\n")
    after = trailers(content)
    return [Sample(path, n, name, text, after.get(name, []))
            for n, (name, text) in enumerate(parse_slt(content).items(), start=1)]


def pages():
    return sorted(AUTHORED.rglob("*.md"))
