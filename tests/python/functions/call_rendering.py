"""Rendering one catalogue entry's template for one call, in the tests.

A small stand-in for the query writer's render context: the call's
parameters are expression nodes, identifiers name the columns of a one-row
fixture whose values and types the test gives, and `jexpr` writes literals
through the engine's own literal rendering. `select_sql` wraps the rendered
expression in a query over that fixture, ready to run on DuckDB or
DataFusion or to parse with SQLGlot.
"""

from __future__ import annotations

from velmora._engine.components.translator.literals import display_literal_token
from velmora._engine.components.translator.utils import wi_sql_factory
from velmora._engine.datamodel.expr_and_features.classes import (
    ArrayExpr,
    EmptyExpr,
    IdentifierExpr,
    LiteralExpr,
)
from velmora._engine.datamodel.functions.registry import get_function_config
from velmora._engine.datamodel.types.Type import ArrayType, RowField, RowType, ScalarType, deserialize_type
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.jinja import TemplateCompiled

L = LanguageEnum


def lit(value, type_text):
    """A literal node of the type that `type_text` names."""
    return LiteralExpr(value=value, type=deserialize_type(type_text))


def type_lit(type_text):
    """A type literal, as the listener passes the target of a cast."""
    return LiteralExpr(value=deserialize_type(type_text), type=ScalarType(name="TYPE"))


def array(*items):
    return ArrayExpr(value=list(items))


def row(**fields):
    """A row literal with the given field values (literal nodes)."""
    return LiteralExpr(
        value=list(fields.values()),
        type=RowType(fields=[RowField(name=n, field_type=f.type) for n, f in fields.items()]),
    )


def rows(*items):
    """An array-of-rows literal of row literals of one type."""
    return LiteralExpr(value=list(items), type=ArrayType(element_type=items[0].type))


def col(name):
    """An identifier node: a column of the fixture row."""
    return IdentifierExpr(value=name)


EMPTY = EmptyExpr()


class CallRendering:
    """The render context of one call of `function` with `params` (name ->
    node; positions left out are empty), in `language`. `columns` gives the
    fixture row: column name -> (value node, type text). `output_type` is
    the type text that inference gave the call (for `gt(identifier)`)."""

    def __init__(self, function, language, params, columns=None, output_type=None, identifier="F"):
        self.config = get_function_config(function)
        self.language = language
        self.params = {name: params.get(name, EMPTY) for name in self.config.positions}
        self.params.update(params)
        self.columns = columns or {}
        self.identifier = identifier
        self.output_type = output_type
        self.wi = wi_sql_factory(language)

    # -- the names a template can use
    def p(self, name):
        return self.params[name]

    def ne(self, node):
        return not node.is_empty()

    def jexpr(self, node, **_):
        if isinstance(node, list):
            raise TypeError("jexpr of a list")
        if isinstance(node, LiteralExpr) and node.get_value() is None:
            # A typed NULL, as the NULL entry writes it.
            return f"CAST(NULL AS {node.type.serialize(self.language)})"
        if node.is_empty():
            return ""
        if isinstance(node, ArrayExpr):
            return "ARRAY[" + ",".join(self.jexpr(item) for item in node.get_inner_exprs()) + "]"
        if isinstance(node, IdentifierExpr):
            return self.wi(node.get_value())
        return display_literal_token(node, self.language)

    def gto(self, node):
        if isinstance(node, str):
            if node == self.identifier:
                return deserialize_type(self.output_type)
            node = col(node)
        if isinstance(node, IdentifierExpr):
            return deserialize_type(self.columns[node.get_value()][1])
        # As in the engine, a type literal answers with its own type (TYPE),
        # not with the type it denotes.
        return node.type

    def gt(self, node, include_parameters=True):
        return self.gto(node).serialize(self.language, include_parameters)

    def gtf(self, node):
        return self.gto(node).serialize(L.OLVEX)

    def gie(self, node):
        return list(node.get_inner_exprs())

    def names(self):
        return {
            "p": self.p, "ne": self.ne, "jexpr": self.jexpr, "gto": self.gto, "gt": self.gt,
            "gtf": self.gtf, "gie": self.gie, "zip": zip, "is_list": lambda v: isinstance(v, list),
            "identifier": self.identifier, "function": self.config.name,
            "language": self.language, "LanguageEnum": LanguageEnum, "wi": self.wi,
        }

    def template_text(self):
        templates = self.config.templates
        chosen = templates[self.language] if self.language in templates else templates.get(L.SQL)
        if chosen is None or chosen.is_not_supported:
            raise LookupError(f"{self.config.name} has no template for {self.language}")
        return chosen.source

    def render(self):
        return TemplateCompiled(self.template_text()).render(**self.names())

    def fixture_value(self, value, type_text):
        type_ = deserialize_type(type_text)
        if type_.is_row() or type_.is_array_of_rows():
            # Row literals are unnamed: the cast names their fields.
            return f"CAST({self.jexpr(value)} AS {type_.serialize(self.language)})"
        return self.jexpr(value)

    def select_sql(self):
        """SELECT of the rendered call AS v over the fixture row."""
        sql = f"SELECT {self.render()}\n AS v"
        if self.columns:
            items = ", ".join(f"{self.fixture_value(value, type_text)} AS {self.wi(name)}"
                              for name, (value, type_text) in self.columns.items())
            sql += f" FROM (SELECT {items}) AS fixture"
        return sql
