"""Random templates of the language subset the engine implements, with random
parameters, rendered by the engine and by Jinja2 (the oracle).

The maps' keys(), values() and items() give lists in the engine, views in
Jinja2: they are only iterated, joined, counted or summed here, where the two
agree.

Each case is built from a seed alone, so a failing seed reproduces anywhere.
Outputs must be equal; where Jinja2 fails, the engine must fail with an error
of the same kind. Used by the quick fuzz test of the suite and by the longer
run in tests/fuzz/fuzz_templates.py.
"""

import copy
import random

import jinja2

from velmora._engine.shared import jinja as engine

# Parameter names by the kind of value they hold. `u` is never given.
INTS = ["n", "m"]
TEXTS = ["s", "t", "e"]
LISTS = ["xs", "ws", "mixed"]
WORDS = ["a", "b", "ab", "x", "é", "日本", "a,b", " pad ", "'q'", '"dq"', "\\", "{{", "%}", "-", "0"]


def make_params(rng):
    return {
        "n": rng.choice([0, 1, 2, 3, 7, -1, -5, 10]),
        "m": rng.choice([0, 1, 2, -2, 4]),
        "s": rng.choice(["héllo wörld", "a,b,c", "  spaced  ", "UPPER lower", "x", "😀é"]),
        "t": rng.choice(["", "-", "abc", "ÄÖÜ", "a b"]),
        "e": "",
        "f": rng.choice([0.5, -1.25, 2.0, 1e20, 0.1]),
        "b": rng.choice([True, False]),
        "none": None,
        "xs": [rng.randint(-3, 9) for _ in range(rng.randint(0, 5))],
        "ws": [rng.choice(WORDS) for _ in range(rng.randint(0, 4))],
        "mixed": [rng.choice([1, "a", None, True, 2.5, [1, 2], ("t", 1)]) for _ in range(rng.randint(0, 4))],
        "d": {rng.choice(["k", "j", "items", "x"]): rng.randint(0, 5) for _ in range(rng.randint(0, 3))},
        "pairs": [(rng.choice(WORDS), rng.randint(0, 3)) for _ in range(rng.randint(0, 3))],
    }


class TemplateMaker:
    """Builds one template text; `budget` bounds its size."""

    def __init__(self, rng, size):
        self.rng = rng
        self.budget = rng.randint(size // 4, size)
        self.locals = []  # names set or bound so far (loop targets, sets)
        self.macros = []  # (name, parameter count)
        self.in_loop = 0
        self.has_ns = False
        self.has_acc = False

    # ------------------------------------------------------------ helpers

    def pick(self, *options):
        return self.rng.choice(options)

    def spend(self):
        self.budget -= 1
        return self.budget > 0

    def slice(self):
        # Only parameters are sliced: Jinja2 folds constant operands at
        # compile time, where slicing what cannot be sliced gives an undefined
        # value instead of the TypeError it raises at render time.
        a, b, c = (self.pick("", str(self.rng.randint(-6, 8))) for _ in range(3))
        return f"[{a}:{b}{self.pick('', ':' + c if c not in ('', '0') else '')}]"

    def literal_text(self):
        word = self.rng.choice(WORDS)
        if "'" in word:
            return '"' + word.replace("\\", "\\\\").replace('"', '\\"') + '"'
        return "'" + word.replace("\\", "\\\\") + "'"

    # ------------------------------------------------------------ expressions

    def int_expr(self, depth=0):
        r = self.rng.random()
        if depth > 3 or r < 0.3:
            return self.pick(str(self.rng.randint(-3, 12)), *INTS, "(xs|length)", "(s|length)", "(ws|length)")
        if r < 0.45:
            op = self.pick("+", "-", "*", "//", "%")
            return f"({self.int_expr(depth + 1)} {op} {self.int_expr(depth + 1)})"
        if r < 0.5:
            return f"{self.int_expr(depth + 1)} ** {self.rng.randint(0, 3)}"
        if r < 0.55:
            return f"-{self.int_expr(depth + 1)}"
        if r < 0.6 and self.in_loop:
            return self.pick("loop.index", "loop.index0", "loop.revindex", "loop.length")
        if r < 0.7:
            return self.pick("(xs|sum)", "([1, 2, 3]|sum)", "(range(n)|sum)", "abs(n - 5)", "(d|length)",
                             "(d.values()|sum)", "(d.keys()|length)")
        if r < 0.8:
            return f"xs[{self.int_expr(depth + 1)}]"
        if r < 0.9:
            return f"({self.int_expr(depth + 1)} if {self.bool_expr(depth + 1)} else {self.int_expr(depth + 1)})"
        return self.pick("d.k", "d['j']", "d.get('x', 0)", "ws.index('a')", "xs.count(1)", "f // 1")

    def text_expr(self, depth=0):
        r = self.rng.random()
        if depth > 3 or r < 0.3:
            return self.pick(self.literal_text(), *TEXTS, "'%s'" % self.rng.choice("abc"), "(d.keys()|join(','))")
        if r < 0.4:
            # Parenthesised: a method called on a range (which the right side
            # may be) fails with AttributeError here, UndefinedError in Jinja2.
            return f"({self.text_expr(depth + 1)} ~ {self.any_expr(depth + 1)})"
        if r < 0.5:
            return f"({self.text_expr(depth + 1)}|{self.pick('lower', 'trim', 'string')})"
        if r < 0.55:
            return f"({self.text_expr(depth + 1)}|replace({self.literal_text()}, {self.literal_text()}))"
        if r < 0.65:
            return f"{self.pick(*TEXTS, '(s ~ t)', '(t ~ s)')}{self.slice()}"
        if r < 0.7:
            return f"{self.text_expr(depth + 1)}[{self.int_expr(depth + 1)}]"
        if r < 0.8:
            method = self.pick("upper()", "lower()", "strip()", "lstrip('a ')", "rstrip()",
                               f"replace({self.literal_text()}, 'Z')", "split(',')|join('+')",
                               "split()|join('.')")
            return f"{self.text_expr(depth + 1)}.{method}"
        if r < 0.9:
            return f"({self.list_expr(depth + 1)}|join({self.literal_text()}))"
        return f"({self.text_expr(depth + 1)} if {self.bool_expr(depth + 1)})"

    def list_expr(self, depth=0):
        r = self.rng.random()
        if depth > 3 or r < 0.4:
            return self.pick(*LISTS, "[]", "range(n)", "s.split(',')", "[1, 'a', none]")
        if r < 0.6:
            items = ", ".join(self.any_expr(depth + 1) for _ in range(self.rng.randint(0, 3)))
            return f"[{items}]"
        if r < 0.7:
            return f"{self.list_expr(depth + 1)} + {self.list_expr(depth + 1)}"
        if r < 0.8:
            return f"{self.pick(*LISTS, '(xs + ws)', 'range(n)')}{self.slice()}"
        if r < 0.9:
            return f"{self.list_expr(depth + 1)} * {self.rng.randint(0, 2)}"
        return self.pick("pairs", "[[1, 2], [3, 4]]", "ws + [s]")

    def bool_expr(self, depth=0):
        r = self.rng.random()
        if depth > 3 or r < 0.2:
            return self.pick("true", "false", "b", "none", "u")
        if r < 0.45:
            op = self.pick("==", "!=", "<", "<=", ">", ">=")
            kind = self.pick(self.int_expr, self.text_expr, self.any_expr)
            return f"{kind(depth + 1)} {op} {kind(depth + 1)}"
        if r < 0.55:
            return f"{self.any_expr(depth + 1)} {self.pick('in', 'not in')} {self.pick(self.list_expr, self.text_expr)(depth + 1)}"
        if r < 0.65:
            return f"not {self.bool_expr(depth + 1)}"
        if r < 0.7:
            return f"{self.text_expr(depth + 1)}.{self.pick('startswith', 'endswith')}({self.literal_text()})"
        if r < 0.8:
            return f"({self.bool_expr(depth + 1)} {self.pick('and', 'or')} {self.any_expr(depth + 1)})"
        test = self.pick("none", "defined", "undefined", "true", "false")
        return f"({self.any_expr(depth + 1)} is {self.pick('', 'not ')}{test})"

    def any_expr(self, depth=0):
        options = [self.int_expr, self.text_expr, self.list_expr, self.bool_expr]
        r = self.rng.random()
        if r < 0.08:
            return self.pick("u", "u.x", "d.missing", "xs[99]", "none", "f", "mixed", "d", "ns" if self.has_ns else "n")
        if r < 0.2 and self.locals:
            return self.rng.choice(self.locals)
        if r < 0.25 and self.macros:
            name, count = self.rng.choice(self.macros)
            return f"{name}({', '.join(self.any_expr(depth + 1) for _ in range(self.rng.randint(0, count + 1)))})"
        if r < 0.28 and self.has_ns:
            return self.pick("ns.count", "ns.items", "ns.missing")
        return self.rng.choice(options)(depth)

    # ------------------------------------------------------------ statements

    def tag(self, body):
        left = self.pick("{%", "{%", "{%-")
        right = self.pick("%}", "%}", "-%}")
        return f"{left} {body} {right}"

    def output(self, expr):
        return f"{self.pick('{{', '{{', '{{-')} {expr} {self.pick('}}', '}}', '-}}')}"

    def data(self):
        return self.pick("a", " ", "\n", ", ", "x y", "  \n  ", "|", "é")

    def block(self, depth=0):
        parts = []
        for _ in range(self.rng.randint(1, 4)):
            if not self.spend():
                break
            parts.append(self.statement(depth))
        return "".join(parts)

    def statement(self, depth):
        r = self.rng.random()
        if depth > 2 or r < 0.2:
            return self.data()
        if r < 0.45:
            return self.output(self.any_expr())
        if r < 0.55:
            text = self.tag(f"if {self.bool_expr()}") + self.block(depth + 1)
            if self.rng.random() < 0.4:
                text += self.tag(f"elif {self.bool_expr()}") + self.block(depth + 1)
            if self.rng.random() < 0.5:
                text += self.tag("else") + self.block(depth + 1)
            return text + self.tag("endif")
        if r < 0.67:
            target, iterable = self.pick(
                ("x", self.list_expr()), ("x", self.text_expr()), ("k, v", "d.items()"), ("x", "d.values()"),
                ("k, v", "pairs"), ("i", "range(m, n)"), ("x", f"{self.list_expr()} if x"),
            )
            self.in_loop += 1
            names = [name.strip() for name in target.split(",")]
            self.locals.extend(names)
            body = self.block(depth + 1)
            self.in_loop -= 1
            text = self.tag(f"for {target} in {iterable}") + body
            if self.rng.random() < 0.3:
                text += self.tag("else") + self.block(depth + 1)
            return text + self.tag("endfor")
        if r < 0.75:
            # Never a parameter's name: Jinja2 reads a name that the top
            # level assigns later as undefined in nested scopes, even where a
            # parameter of that name exists; the engine reads the parameter.
            name = self.pick("v1", "v2")
            text = self.tag(f"set {name} = {self.any_expr()}")
            self.locals.append(name)
            return text
        if r < 0.8:
            self.has_ns = True
            return self.tag("set ns = namespace(count=0, items=[])")
        if r < 0.85 and self.has_ns:
            return self.tag(f"set ns.{self.pick('count', 'items', 'other')} = {self.any_expr()}")
        if r < 0.9:
            self.has_acc = True
            text = self.tag("set acc = []") if "acc" not in self.locals else ""
            self.locals.append("acc")
            return text + self.output(f"acc.append({self.any_expr()})") + self.output("acc")
        if r < 0.95 and len(self.macros) < 2:
            name = f"mac{len(self.macros)}"
            count = self.rng.randint(0, 2)
            params = ["p0", "p1"][:count]
            if count and self.rng.random() < 0.5:
                params[-1] += f"={self.any_expr()}"
            saved = self.locals
            self.locals = saved + ["p0", "p1"][:count]
            body = self.block(depth + 1)
            self.locals = saved
            self.macros.append((name, count))
            return self.tag(f"macro {name}({', '.join(params)})") + body + self.tag("endmacro")
        name = self.pick("cap", "v1")
        self.locals.append(name)
        return self.tag(f"set {name}") + self.block(depth + 1) + self.tag("endset")

    def template(self):
        return self.block()


def make_case(seed, size=40):
    """(template text, parameters) of one seed; `size` bounds the statements."""
    rng = random.Random(seed)
    return TemplateMaker(rng, size).template(), make_params(rng)


ORACLE = jinja2.Environment(loader=jinja2.BaseLoader(), auto_reload=False)
ORACLE.globals.update(abs=abs)


def outcome(render):
    try:
        return render()
    except Exception as error:  # noqa: BLE001 - compared by kind
        return error


def error_kind(error):
    return type(error).__name__


def check_seed(seed, size=40):
    """None when both engines agree on the seed's case, else a description."""
    text, params = make_case(seed, size)
    expected = outcome(lambda: ORACLE.from_string(text).render(**copy.deepcopy(params)))
    actual = outcome(lambda: engine.TemplateCompiled(text).render(**copy.deepcopy(params)))
    if isinstance(expected, Exception) or isinstance(actual, Exception):
        if isinstance(expected, Exception) and isinstance(actual, Exception):
            if error_kind(expected) == error_kind(actual):
                return None
        return f"seed {seed}: {text!r}\n  Jinja2: {expected!r}\n  engine: {actual!r}"
    if expected != actual:
        return f"seed {seed}: {text!r}\n  Jinja2: {expected!r}\n  engine: {actual!r}"
    return None
