"""Random type texts with the types they stand for, and the check every text must pass.

`random_case(rng)` builds a random type and one of the many ways of writing it
(aliases, any letter case, DuckDB and query-language brackets, array suffixes,
quoted and keyword-like field names, entities, blanks, an enclosing pair of
parentheses); `mutated(rng, text)` damages a text a little, which may or may
not leave it readable. `check_text` holds the reader to its contract: a text
either reads as a type that writes itself back as a text reading as the same
type, or fails with "INVALID-TYPE-TEXT"; nothing else, and never a crash.

The suite runs a few thousand cases with fixed seeds; `tests/fuzz/fuzz.py types`
runs as many as asked for.
"""

import random

from velmora._engine.datamodel.types.Type import (
    ArrayType,
    EmptyType,
    IndexType,
    RowField,
    RowType,
    ScalarType,
    UnknownType,
    deserialize_type,
)
from velmora._engine.shared.exceptions import ApplicationException

# Scalar names with the other spellings the reader takes for them.
SPELLINGS = {
    "TINYINT": ["TINYINT", "INT8"],
    "SMALLINT": ["SMALLINT", "INT16"],
    "INT": ["INT", "INTEGER", "INT32"],
    "BIGINT": ["BIGINT", "INT64"],
    "FLOAT": ["FLOAT", "FLOAT32"],
    "DOUBLE": ["DOUBLE", "FLOAT64"],
    "VARCHAR": ["VARCHAR", "STRING"],
    "BOOLEAN": ["BOOLEAN", "BOOL"],
    "DATE": ["DATE"],
    "INTERVAL": ["INTERVAL"],
    "JSON": ["JSON"],
    "BITSTRING": ["BITSTRING"],
    "FEATURE": ["FEATURE"],
    "USER": ["USER"],
    "UNSPECIFIED": ["UNSPECIFIED"],
}

# Field names: plain, keyword-like (type names, aliases, the type syntax's own
# words), and names that need quotes.
FIELD_NAMES = [
    "a", "amount", "Label", "x_1", "int", "date", "row", "array", "index", "struct", "list", "with",
    "without", "time", "zone", "timestamp", "decimal", "string", "int64", "unknown", "empty", "user",
    "my col", 'say "hi"', "été", "1st", "a.b", "",
]
ENTITIES = ["USER", "vl.customer", "X_1", "odd entity", 'q"uote']


def _case(rng, word):
    return rng.choice([word, word.lower(), word.capitalize()])


def _blank(rng):
    return rng.choice(["", "", " ", "  ", "\n"])


def _quoted(text):
    return '"' + text.replace('"', '""') + '"'


def _entity(rng):
    if rng.random() < 0.7:
        return None, ""
    entity = rng.choice(ENTITIES)
    bare = all(c.isascii() and (c.isalnum() or c in "_.") for c in entity)
    return entity, "#" + (entity if bare else _quoted(entity))


def _scalar(rng):
    kind = rng.random()
    if kind < 0.15:
        precision = rng.choice([None, 0, 3, 6])
        tz = rng.random() < 0.5
        entity, entity_text = _entity(rng)
        text = _case(rng, "TIMESTAMP")
        if precision is not None:
            text += f"({_blank(rng)}{precision}{_blank(rng)})"
        if tz:
            text += " " + " ".join(_case(rng, w) for w in ("WITH", "TIME", "ZONE"))
        elif rng.random() < 0.3:
            text += " " + " ".join(_case(rng, w) for w in ("WITHOUT", "TIME", "ZONE"))
        t = ScalarType(name="TIMESTAMP", precision=precision, with_time_zone=tz, entity=entity)
        return t, text + entity_text
    if kind < 0.3:
        entity, entity_text = _entity(rng)
        text = _case(rng, "DECIMAL")
        if rng.random() < 0.6:
            width, scale = rng.randint(1, 38), rng.randint(0, 10)
            text += f"({width},{_blank(rng)}{scale})"
            return ScalarType(name="DECIMAL", width=width, scale=scale, entity=entity), text + entity_text
        return ScalarType(name="DECIMAL", entity=entity), text + entity_text
    if kind < 0.36:
        return rng.choice([(UnknownType(), "UNKNOWN"), (EmptyType(), "empty")])
    name = rng.choice(list(SPELLINGS))
    entity, entity_text = _entity(rng)
    return ScalarType(name=name, entity=entity), _case(rng, rng.choice(SPELLINGS[name])) + entity_text


def _field(rng, depth):
    t, text = _type(rng, depth + 1)
    name = rng.choice(FIELD_NAMES)
    if name == "":
        return RowField(name="", field_type=t), text
    plain = name[0].isascii() and (name[0].isalpha() or name[0] == "_") and name.replace("_", "a").isalnum()
    written = name if plain and rng.random() < 0.7 else _quoted(name)
    return RowField(name=name, field_type=t), written + " " + text


def _type(rng, depth):
    roll = rng.random() if depth < 6 else 1.0
    if roll < 0.2:
        element, text = _type(rng, depth + 1)
        keyword = _case(rng, rng.choice(["ARRAY", "LIST"]))
        opener, closer = rng.choice([("<", ">"), ("(", ")")])
        t, text = ArrayType(element_type=element), f"{keyword}{opener}{_blank(rng)}{text}{_blank(rng)}{closer}"
    elif roll < 0.35:
        fields = [_field(rng, depth) for _ in range(rng.randint(0, 3))]
        keyword = _case(rng, rng.choice(["ROW", "STRUCT"]))
        opener, closer = rng.choice([("<", ">"), ("(", ")")])
        inner = ("," + _blank(rng)).join(text for _, text in fields)
        t, text = RowType(fields=[f for f, _ in fields]), f"{keyword}{opener}{inner}{closer}"
    elif roll < 0.42:
        key, key_text = _type(rng, depth + 1)
        if rng.random() < 0.5:
            t, text = IndexType(key_type=key, element_type=UnknownType()), f"INDEX({key_text})"
        else:
            element, element_text = _type(rng, depth + 1)
            t, text = IndexType(key_type=key, element_type=element), f"INDEX({key_text},{_blank(rng)}{element_text})"
    else:
        t, text = _scalar(rng)
    while rng.random() < 0.15:
        t, text = ArrayType(element_type=t), text + _blank(rng) + "[]"
    return t, text


def random_case(rng):
    """A random type and a text that reads as it."""
    if rng.random() < 0.01:
        levels = rng.randint(900, 1100)
        scalar, text = _scalar(rng)
        suffixes = "[]" * rng.choice([0, 0, 1, 200])
        if rng.random() < 0.5:
            return None, "ARRAY<" * levels + text + ">" * levels + suffixes
        return None, "ROW<f " * levels + text + ">" * levels + suffixes
    t, text = _type(rng, 0)
    if rng.random() < 0.1:
        text = "(" + _blank(rng) + text + _blank(rng) + ")"
    return t, _blank(rng) + text + _blank(rng)


PIECES = ["<", ">", "(", ")", ",", "[]", "[", "]", "#", '"', " ", "ROW", "ARRAY", "INT", "WITH", "x", "é", "9"]


def mutated(rng, text):
    """The text with one to three small edits."""
    for _ in range(rng.randint(1, 3)):
        at = rng.randint(0, len(text))
        edit = rng.random()
        if edit < 0.4 and text:
            text = text[: min(at, len(text) - 1)] + text[min(at, len(text) - 1) + 1 :]
        elif edit < 0.8:
            text = text[:at] + rng.choice(PIECES) + text[at:]
        else:
            text = text[:at]
    return text


def check_text(text, expected=None):
    """Reads `text`; a type read must round-trip and equal `expected` when given.
    Returns the type read, or None when the text was refused as unreadable."""
    try:
        t = deserialize_type(text)
    except ApplicationException as e:
        assert expected is None, f"{text!r} should read as {expected!r}: {e.code} {e.message}"
        assert e.code == "INVALID-TYPE-TEXT", (text, e.code, e.message)
        return None
    if expected is not None:
        assert t == expected, (text, t, expected)
    written = str(t)
    back = deserialize_type(written)
    assert back == t and hash(back) == hash(t), (text, written, back)
    assert str(back) == written, (text, written)
    return t


def run(seed, count):
    """Checks `count` texts from `seed`: each generated text, then a damaged copy."""
    rng = random.Random(seed)
    read = refused = 0
    for _ in range(count):
        t, text = random_case(rng)
        check_text(text, t)
        for candidate in (mutated(rng, text),):
            if check_text(candidate) is None:
                refused += 1
            else:
                read += 1
    return read, refused
