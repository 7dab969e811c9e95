"""The query-text utilities transcribed step by step with the interpreter's `re`:
the slow, obviously faithful form that the native scanners must agree with.

One departure from a literal transcription, shared with the engine: a call of the
preserved function found inside a call already set aside is skipped, since the
running offset would place it somewhere else in the text.
"""

import random
import re


def find_matching_paren(s, open_pos):
    depth, pos = 1, open_pos + 1
    while pos < len(s) and depth > 0:
        if s[pos] == "(":
            depth += 1
        elif s[pos] == ")":
            depth -= 1
        pos += 1
    return pos if depth == 0 else -1


def strip_sql_comments(s):
    s = re.sub(r"--.*?(\n|$)", "\n", s)
    s = re.sub(r"/\*[\s\S]*?\*/", "", s)
    s = re.sub(r"\n\s*\n", "\n", s)
    return s.strip()


def remove_enclosing_parentheses(s):
    while len(s) >= 2 and s[0] == "(" and s[-1] == ")" and find_matching_paren(s, 0) == len(s):
        s = s[1:-1]
    return s


def preceded_by_keyword(s, paren_index, keywords):
    i = paren_index - 1
    while i >= 0 and s[i] == " ":
        i -= 1
    if i < 0:
        return False
    for keyword in keywords:
        start = i - len(keyword) + 1
        if start >= 0 and s[start : i + 1].upper() == keyword and (start == 0 or not s[start - 1].isalnum()):
            return True
    return False


def remove_unnecessary_parentheses(s):
    while True:
        while "()" in s:
            # OVER () keeps its pair: the window's whole clause.
            reduced = re.sub(r'(?<![\w")\]])\(\)', lambda m: m.group(0) if preceded_by_keyword(s, m.start(), {"OVER"})
                             else "", s)
            if reduced == s:
                break
            s = reduced
        stack, changed = [], False
        for i, c in enumerate(s):
            if c == "(":
                stack.append(i)
            elif c == ")" and stack:
                o = stack.pop()
                if o == 0 or s[o - 1] != "(" or i + 1 >= len(s) or s[i + 1] != ")":
                    continue
                if o > 1 and (s[o - 2].isalnum() or s[o - 2] == '"'):
                    continue
                if preceded_by_keyword(s, o - 1, {"OVER"}):
                    continue
                s, changed = s[:o] + s[o + 1 : i] + s[i + 1 :], True
                break
        if not changed:
            return s


def placeholder(index):
    return f"__PRESERVED__{index}__"


def preserve_function_content(query, func_name, preserved):
    text, offset, covered = query, 0, 0
    for m in list(re.finditer(re.escape(func_name) + r"\s*\(", query, re.IGNORECASE)):
        if m.start() < covered:
            continue
        start, open_pos = m.start() + offset, m.end() + offset - 1
        end = find_matching_paren(text, open_pos)
        if end == -1:
            continue
        piece = text[start:end]
        preserved.append(piece)
        text = text[:start] + placeholder(len(preserved) - 1) + text[end:]
        offset += len(placeholder(len(preserved) - 1)) - len(piece)
        covered = m.start() + len(piece)
    return text


STRETCH = re.compile(r"""(--[^\r\n]*|/\*[\s\S]*?\*/|"[^"]*(?:""[^"]*)*")|(`[^`]*(?:``[^`]*)*`|'[^']*(?:''[^']*)*')""")


def clean_query(query):
    preserved = []

    def keep(match):
        preserved.append(match.group(0))
        return placeholder(len(preserved) - 1)

    # One left-to-right pass over the quoted texts and comments: only string
    # literals and backquoted texts are kept; a quote inside a comment or a
    # double-quoted name, or of the other kind inside a literal, opens nothing.
    q = STRETCH.sub(lambda m: keep(m) if m.group(2) else m.group(0), query)
    q = preserve_function_content(q, "CSV", preserved)
    q = preserve_function_content(q, "JSON", preserved)
    q = q.upper()
    q = re.sub(r'(?<!")\b([0-9A-Z]+/[A-Z]+[0-9A-Z_]*)\b(?!")', lambda m: '"' + m.group(1) + '"', q)
    # Parentheses are reduced while the pieces are set aside, so what was
    # quoted keeps the parentheses it was written with.
    q = remove_unnecessary_parentheses(q)
    for i in reversed(range(len(preserved))):
        q = q.replace(placeholder(i), preserved[i])
    return q.strip()


# Pieces that exercise every step: quotes of the three kinds, doubled and
# single, the raw-data calls, feature names, parentheses around calls, OVER
# and subscripts, comment markers, blanks and line breaks, and characters
# whose case mapping or class is not ASCII.
TOKENS = [
    "(", ")", "()", "((", "))", "'", "''", "`", "``", '"', "csv(", "CSV (", "json(", "To_Json(",
    "ns/a", "a/b1_c", "10/x", " ", "  ", "\n", "\r", "\t", "--", "/*", "*/", "over", " OVER ", "f", "x",
    "é", "ß", "_", "[1]", "]", ",", "Abc", "1", "+", "\u00a0", "\u0661", "\u01c5",
]


def random_texts(seed, count, max_tokens=24):
    rng = random.Random(seed)
    for _ in range(count):
        yield "".join(rng.choice(TOKENS) for _ in range(rng.randint(0, max_tokens)))
