"""Layout documents and their layout within a line width.

A document is a tree of immutable nodes: `Text`, `Line` (a space when its
group is flat, else a line break), `SoftLine` (nothing when flat),
`HardLine` (always a break; its groups never go flat), `Concat`, `Group` (laid
out wholly flat or broken) and `Indent`. Build them with the functions below;
`pretty_print(doc, width=80)` lays a document out.
"""

from velmora._engine import _core

_format = _core.format

Doc = _format.Doc
Text = _format.Text
Line = _format.Line
SoftLine = _format.SoftLine
HardLine = _format.HardLine
Concat = _format.Concat
Group = _format.Group
Indent = _format.Indent

EMPTY = _format.EMPTY
SPACE = _format.SPACE
COMMA = _format.COMMA
LPAREN = _format.LPAREN
RPAREN = _format.RPAREN
_INDENT_SIZE = _format._INDENT_SIZE

text = _format.text
line = _format.line
softline = _format.softline
hardline = _format.hardline
concat = _format.concat
group = _format.group
indent = _format.indent
intersperse = _format.intersperse
join_with_comma_line = _format.join_with_comma_line
pretty_print = _format.pretty_print
_measure_flat = _format._measure_flat

__all__ = [
    "COMMA",
    "EMPTY",
    "LPAREN",
    "RPAREN",
    "SPACE",
    "Concat",
    "Doc",
    "Group",
    "HardLine",
    "Indent",
    "Line",
    "SoftLine",
    "Text",
    "concat",
    "group",
    "hardline",
    "indent",
    "intersperse",
    "join_with_comma_line",
    "line",
    "pretty_print",
    "softline",
    "text",
]
