"""Whole requests for fuzzing the engine's entry: texts generated from the
grammar files, calls of every catalogue entry with arguments of every kind,
and mutated copies of the request corpus (the case files, the examples, the
catalogue's worked examples and the texts under tests/fuzz/corpus), each for
one of the four dialects.

`make_case(seed, index)` gives one case, the same wherever it is made;
`run_case(case, store)` sends it through `query_vl_helper` the way the host
does and sorts what happens: "ok", "coded" (an engine error with a code),
"uncoded" (any other exception) or "stdout" (the request wrote on standard
output, which carries SQL and rows only). tests/fuzz/fuzz_requests.py runs
many of them in parallel processes and adds crashes, hangs and memory peaks.
"""

import contextvars
import json
import os
import random
import re
import traceback
from dataclasses import dataclass
from functools import lru_cache
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]
GRAMMAR = ROOT / "cpp" / "native_syntax" / "grammar"
# Texts the fuzzer once failed on, one JSON object a line: {"text": ..., "code":
# the code it is refused with (null: it translates), "was": what happened before}.
FINDINGS = ROOT / "tests" / "fuzz" / "findings.jsonl"
DIALECTS = ("DUCKDB", "TRINO", "BIGQUERY", "DATAFUSION")

# ------------------------------------------------------------ the grammar

_G4_TOKEN = re.compile(r"""
    (?P<ws>\s+|//[^\n]*|/\*.*?\*/)
  | (?P<lit>'(?:\\.|[^'\\])*')
  | (?P<set>\[(?:\\.|[^\]\\])*\])
  | (?P<label>[A-Za-z_][A-Za-z0-9_]*\s*\+?=)
  | (?P<name>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<alt>\#[A-Za-z_0-9]+)
  | (?P<arrow>->[^;]*)
  | (?P<op>\.\.|[():;|?*+~.])
""", re.X | re.S)


def _g4_tokens(text):
    out, pos = [], 0
    while pos < len(text):
        m = _G4_TOKEN.match(text, pos)
        if m is None:
            raise ValueError(f"grammar text not understood at {text[pos:pos + 40]!r}")
        pos = m.end()
        kind = m.lastgroup
        if kind in ("ws", "label", "alt", "arrow"):
            continue  # labels, alternative names and lexer commands change no text
        out.append((kind, m.group()))
    return out


def _read_rules(path):
    """{rule: tree} of a grammar file. A tree is ("alt", [seq...]), ("seq",
    [items]), ("ref", name), ("lit", text), ("set", text), ("not", tree),
    ("any",) or (suffix, tree) with suffix ?, * or +."""
    text = path.read_text()
    text = re.sub(r"^(parser|lexer) grammar \w+;|options\s*\{[^}]*\}|tokens\s*\{[^}]*\}", "", text, flags=re.M)
    tokens = _g4_tokens(text)
    rules, i = {}, 0

    def alternatives():
        nonlocal i
        alts = [sequence()]
        while i < len(tokens) and tokens[i] == ("op", "|"):
            i += 1
            alts.append(sequence())
        return ("alt", alts)

    def sequence():
        nonlocal i
        items = []
        while i < len(tokens) and tokens[i] not in (("op", "|"), ("op", ")"), ("op", ";")):
            items.append(suffixed(atom()))
        return ("seq", items)

    def suffixed(node):
        nonlocal i
        while i < len(tokens) and tokens[i] in (("op", "?"), ("op", "*"), ("op", "+")):
            node = (tokens[i][1], node)
            i += 1
            if i < len(tokens) and tokens[i] == ("op", "?"):
                i += 1  # a non-greedy marker
        return node

    def atom():
        nonlocal i
        kind, value = tokens[i]
        i += 1
        if value == "(":
            inner = alternatives()
            assert tokens[i] == ("op", ")"), tokens[i]
            i += 1
            return inner
        if value == "~":
            return ("not", atom())
        if value == ".":
            return ("any",)
        if kind == "lit":
            return ("lit", value[1:-1].encode().decode("unicode_escape"))
        if kind == "set":
            return ("set", value[1:-1])
        if kind == "lit" or kind == "name":
            if i < len(tokens) and tokens[i] == ("op", ".."):
                i += 2
                return ("any",)
            return ("ref", value)
        raise ValueError(f"unexpected {value!r} in {path.name}")

    while i < len(tokens):
        if tokens[i] == ("name", "fragment"):
            i += 1
        name = tokens[i][1]
        assert tokens[i + 1] == ("op", ":"), (name, tokens[i + 1])
        i += 2
        rules[name] = alternatives()
        assert tokens[i] == ("op", ";"), (name, tokens[i])
        i += 1
    return rules


# Texts for the tokens whose text varies: a few ordinary ones and the odd
# ones that have broken engines before (quotes, NULs, non-ASCII letters,
# numbers past every width).
TOKEN_TEXTS = {
    "STRING": ["'x'", "''", "'BIGINT'", "'a''b'", "'SELECT 1'", "'1 DAY'", "'2024-01-31'", "'é中'", "'ROW(a BIGINT)'",
               "'2024-01-01 12:00:00'", "'a\x00b'", "'{\"a\": 1}'", "'%'", "'\\'", "'ARRAY<VARCHAR>'", "'nonsense('",
               "'" + "z" * 300 + "'"],
    "BACKTICK_STRING": ["`x`", "`SELECT 1 AS a`", "``", "`a``b`"],
    "UNICODE_STRING": ["U&'\\00e9'", "U&'x'", "U&'\\d800'", "U&'\\'"],
    "QUOTED_IDENTIFIER": ['"a"', '"é中"', '"a.b"', '"order"', '"a""b"', '""', '"a\x00b"', '"Mixed Case"', '" "'],
    "BINARY_LITERAL": ["X'ff'", "X''", "X'zz'", "X'0'"],
    "INTEGER_VALUE": ["0", "1", "2", "3", "10", "255", "2147483648", "9223372036854775807", "9223372036854775808",
                      "99999999999999999999999999999999999999999", "007"],
    "DECIMAL_VALUE": ["1.5", "0.", "0.000001", "12345678901234567890.123456789", "1.10"],
    "DOUBLE_VALUE": ["1E3", "1.5E-7", "1E400", "2E-400", "0E0"],
    "IDENTIFIER": ["A", "B", "C", "X", "Y", "T", "F", "G", "K", "USERS", "VL", "LOCAL", "SHOP", "_", "A@B", "ID"],
    "DIGIT_IDENTIFIER": ["1A", "2_B"],
    "UNRECOGNIZED": ["!", "{", "}", "é", "\x00", "\u2028", "\\", "@", "&&"],
}


@lru_cache(maxsize=None)
def grammar():
    return Grammar()


class Grammar:
    def __init__(self):
        self.rules = _read_rules(GRAMMAR / "OlvexParser.g4")
        lexer = _read_rules(GRAMMAR / "OlvexLexer.g4")
        self.token_texts = {}
        for name, tree in lexer.items():
            if name in TOKEN_TEXTS:
                self.token_texts[name] = TOKEN_TEXTS[name]
                continue
            texts = [self._literal(alt, lexer) for alt in tree[1]]
            texts = [t for t in texts if t is not None]
            if texts:
                self.token_texts[name] = texts
        self.token_names = sorted(self.token_texts)
        self.depth, self._depths = {}, {}
        self._shortest_depths()

    def _literal(self, seq, lexer):
        """The text of a lexer alternative made of literals, fragment digits
        and other literal tokens only; None for any other."""
        out = ""
        for item in seq[1]:
            if item[0] == "lit":
                out += item[1]
            elif item[0] == "ref" and item[1] == "DIGIT":
                out += "5"
            elif item[0] == "+" and item[1] == ("ref", "DIGIT"):
                out += "15"
            elif item[0] == "ref" and item[1] in lexer and item[1] not in ("DIGIT", "LETTER"):
                alts = [self._literal(a, lexer) for a in lexer[item[1]][1]]
                if not alts or alts[0] is None:
                    return None
                out += alts[0]
            else:
                return None
        return out

    def _shortest_depths(self):
        # How deep the shortest expansion of each rule goes, so that a
        # generated text can be closed off once its budget is spent.
        inf = float("inf")
        self.depth = {name: inf for name in self.rules}
        changed = True
        while changed:
            changed = False
            for name, tree in self.rules.items():
                d = 1 + self._tree_depth_of(tree)
                if d < self.depth[name]:
                    self.depth[name], changed = d, True
        self._depths = {}  # of the trees, once the rules' depths are known

    def _tree_depth(self, tree):
        key = id(tree)
        if key not in self._depths:
            self._depths[key] = self._tree_depth_of(tree)
        return self._depths[key]

    def _tree_depth_of(self, tree):
        kind = tree[0]
        if kind == "alt":
            return min(self._tree_depth_of(a) for a in tree[1])
        if kind == "seq":
            return max([0] + [self._tree_depth_of(t) for t in tree[1]])
        if kind in ("?", "*"):
            return 0
        if kind == "+":
            return self._tree_depth_of(tree[1])
        if kind == "ref":
            return self.depth.get(tree[1], 0)
        return 0

    def generate(self, rng, rule="multiStatement", budget=14):
        out = []
        self._expand(("ref", rule), rng, budget, out)
        return " ".join(t for t in out if t)

    def _expand(self, tree, rng, budget, out):
        kind = tree[0]
        if kind == "alt":
            alts = tree[1]
            if budget <= 0:
                best = min(self._tree_depth(a) for a in alts)
                alts = [a for a in alts if self._tree_depth(a) == best]
            self._expand(rng.choice(alts), rng, budget, out)
        elif kind == "seq":
            for item in tree[1]:
                self._expand(item, rng, budget, out)
        elif kind == "?":
            if budget > 0 and rng.random() < 0.4:
                self._expand(tree[1], rng, budget, out)
        elif kind in ("*", "+"):
            count = 1 if kind == "+" else 0
            while budget > 0 and count < 4 and rng.random() < 0.35:
                count += 1
            for _ in range(count):
                self._expand(tree[1], rng, budget, out)
        elif kind == "ref":
            name = tree[1]
            if name in self.rules:
                self._expand(self.rules[name], rng, budget - 1, out)
            elif name == "EOF":
                pass
            else:
                out.append(rng.choice(self.token_texts.get(name, [name])))
        elif kind == "lit":
            out.append(tree[1])
        elif kind in ("not", "any"):
            name = rng.choice(self.token_names)
            while name in ("LEFT_PAREN", "RIGHT_PAREN"):
                name = rng.choice(self.token_names)
            out.append(rng.choice(self.token_texts[name]))


# ------------------------------------------------------- catalogue calls

ARGUMENTS = [
    "1", "-1", "0", "2.5", "1E400", "9223372036854775807", "'x'", "''", "'2024-01-31'", "TRUE", "NULL",
    "DATE '2024-01-31'", "TIMESTAMP '2024-01-31 10:00:00'", "INTERVAL '1 DAY'", "ARRAY[1, 2, 3]", "ARRAY[]",
    "ARRAY['a', NULL]", "ROW(1 AS a, 'z' AS b)", "ARRAY[ROW(1 AS a)]", "JSON '{\"a\": [1, 2]}'", "TYPE 'BIGINT'",
    "CAST(NULL AS BIGINT)", "n", "s", "d", "arr", "r", "b", "ts", "x", "k",
]
INPUTS = ("WITH n := INPUT(BIGINT), s := INPUT(VARCHAR), d := INPUT(DOUBLE), arr := INPUT(ARRAY<BIGINT>), "
          "r := INPUT(ROW(a BIGINT, b VARCHAR)), b := INPUT(BOOLEAN), ts := INPUT(TIMESTAMP), x := n + 1, k := INPUT(BIGINT)")
BINDINGS = [
    "", " FOR n := BIND_VALUE(1)", " FOR (n, s) := BIND_VALUES(ARRAY[ROW(1, 'a'), ROW(2, NULL)])",
    " FOR k := BIND_VALUES(ARRAY[1, 2])",
]


@lru_cache(maxsize=None)
def catalogue():
    """The catalogue's entry names and operators, and its worked example calls."""
    from velmora._engine.datamodel.functions.registry import get_global_function_registry

    registry = get_global_function_registry()
    entries = list(registry.get_all_functions().items()) + list(registry.operators.items())
    names, examples = sorted({name for name, _ in entries if re.fullmatch(r"[A-Z_][A-Z0-9_]*", name)}), []
    for _, config in entries:
        records = list(config.examples or [])
        for signature in getattr(config.doc, "signatures", None) or ():
            records += list(signature.examples or [])
        examples += [record.call for record in records if getattr(record, "call", None)]
    return names, sorted(set(examples))


def catalogue_call(rng):
    names, _ = catalogue()
    name = rng.choice(names)
    args = ", ".join(rng.choice(ARGUMENTS) for _ in range(rng.choice([0, 1, 1, 2, 2, 3, 4])))
    call = f"{name}({args})"
    if rng.random() < 0.2:
        call = f"{call} GROUP BY k" if rng.random() < 0.5 else f"{rng.choice(ARGUMENTS)}.{call}"
    return f"{INPUTS} SELECT {call} AS out{rng.choice(BINDINGS)}"


# ----------------------------------------------------------- the corpus

def saved_findings():
    """[(text, the code it is refused with now, or None where it translates)]."""
    if not FINDINGS.exists():
        return []
    records = [json.loads(line) for line in FINDINGS.read_text(encoding="utf-8").splitlines() if line.strip()]
    return [(record["text"], record.get("code")) for record in records]


@lru_cache(maxsize=None)
def corpus():
    """Request texts to start from: the case files (without their directive
    lines), the examples, the saved findings and the catalogue's worked examples."""
    texts = [text for text, _ in saved_findings()]
    for folder, pattern in ((ROOT / "tests" / "cases", "*.olvex"), (ROOT / "examples", "*.olvex")):
        for path in sorted(folder.glob(pattern)):
            lines = path.read_text(encoding="utf-8").splitlines()
            text = "\n".join(line for line in lines if not line.startswith("-- ")).strip()
            if text:
                texts.append(text)
    texts += [f"SELECT {call} AS x" for call in catalogue()[1]]
    return texts


_PIECE = re.compile(r"""'(?:[^']|'')*'|"(?:[^"]|"")*"|`[^`]*`|\d+(?:\.\d*)?(?:E[+-]?\d+)?|\w+|:=|::|<>|!=|<=|>=|\|\||\S""")
ODD = ["\x00", "\u2028", "é", "中", "\ud800", "'", '"', "(", ")", "[", "]", ",", ";", "@", "$", "#", "--", "/*", "\n"]


def mutate(rng, text):
    pieces = _PIECE.findall(text)
    g = grammar()
    for _ in range(rng.choice([1, 1, 1, 2, 3, 5])):
        if not pieces:
            pieces = ["SELECT"]
        op = rng.random()
        i = rng.randrange(len(pieces))
        if op < 0.2:
            del pieces[i]
        elif op < 0.35:
            pieces.insert(i, pieces[rng.randrange(len(pieces))])
        elif op < 0.5:
            j = rng.randrange(len(pieces))
            pieces[i], pieces[j] = pieces[j], pieces[i]
        elif op < 0.65:
            pieces[i] = rng.choice(g.token_texts[rng.choice(g.token_names)])
        elif op < 0.75:
            pieces.insert(i, rng.choice(ODD))
        elif op < 0.85:
            if re.fullmatch(r"\d.*", pieces[i]):
                pieces[i] = rng.choice(TOKEN_TEXTS["INTEGER_VALUE"] + TOKEN_TEXTS["DOUBLE_VALUE"])
            else:
                pieces.insert(i, rng.choice(ARGUMENTS))
        elif op < 0.93:
            other = _PIECE.findall(rng.choice(corpus()))
            if other:
                a = rng.randrange(len(other))
                pieces[i:i] = other[a:a + rng.randint(1, 12)]
        else:
            j = min(len(pieces), i + rng.randint(1, 6))
            depth = rng.choice([2, 30, 300, 1999, 2001])
            pieces[i:j] = ["(" * depth] + pieces[i:j] + [")" * depth]
    return " ".join(pieces)


# ---------------------------------------------------------------- cases

@dataclass(frozen=True)
class Case:
    seed: int
    index: int
    kind: str
    dialect: str
    text: str
    debug: bool = False


def make_case(seed, index):
    rng = random.Random(f"{seed}:{index}")
    dialect = DIALECTS[index % len(DIALECTS)]
    pick = rng.random()
    if pick < 0.15:
        kind = "grammar"
        rule = rng.choice(["multiStatement", "multiStatement", "statement", "query"])
        text = grammar().generate(rng, rule, budget=rng.choice([6, 10, 14, 18]))
    elif pick < 0.4:
        kind, text = "call", catalogue_call(rng)
    elif pick < 0.5:
        kind, text = "corpus", rng.choice(corpus())
    else:
        kind, text = "mutated", mutate(rng, rng.choice(corpus()))
    return Case(seed, index, kind, dialect, text, debug=rng.random() < 0.03)


# ------------------------------------------------------------ one request

@dataclass
class Outcome:
    kind: str          # ok, coded, uncoded, stdout
    detail: str = ""   # code, or exception type and message
    where: str = ""    # the innermost frames of an uncoded error


def run_case(case, store):
    """Runs one case as a host request on `store` and sorts what happens.
    Standard output must be a file (the caller points descriptor 1 at one)
    for writes to it to be seen."""
    from velmora._engine.components.orchestrator import query_vl_helper
    from velmora._engine.shared.context_state import registry_store_scope, reset_context_state
    from velmora._engine.shared.enums import LanguageEnum
    from velmora._engine.shared.identity_scope import IdentityScope
    from velmora._engine.shared.user_context_state import cv_user_context

    def request():
        cv_user_context.set(IdentityScope.local())
        with registry_store_scope(store):
            try:
                return query_vl_helper(case.text, LanguageEnum[case.dialect], debug_mode=case.debug,
                                       reference="default")
            finally:
                reset_context_state()

    before = _stdout_size()
    try:
        contextvars.Context().run(request)
        outcome = Outcome("ok")
    except (KeyboardInterrupt, SystemExit):
        raise
    except BaseException as error:  # noqa: BLE001 - sorting whatever escapes is the point
        code = getattr(error, "code", None)
        if isinstance(code, str) and code:
            outcome = Outcome("coded", code)
        else:
            frames = traceback.extract_tb(error.__traceback__)[-3:]
            where = " < ".join(f"{Path(f.filename).name}:{f.lineno} {f.name}" for f in reversed(frames))
            outcome = Outcome("uncoded", f"{type(error).__name__}: {str(error)[:300]}", where)
        try:
            store.rollback()
        except Exception:  # noqa: BLE001 - a store that cannot roll back is replaced by the caller
            pass
    if _stdout_size() != before:
        outcome = Outcome("stdout", f"wrote {_stdout_size() - before} bytes on standard output; was {outcome.kind} "
                                    f"{outcome.detail}".strip())
    return outcome


def _stdout_size():
    import sys

    sys.stdout.flush()
    try:
        return os.fstat(1).st_size
    except OSError:
        return 0


def signature(outcome):
    """What groups uncoded errors of one cause: the type, the message without
    its names and numbers, and the place."""
    message = re.sub(r"'[^']*'|\"[^\"]*\"|\d+", "#", outcome.detail)[:120]
    return f"{message} @ {outcome.where}"
