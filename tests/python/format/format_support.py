"""Hand-built features for the formatter tests: each call becomes an inline
feature whose catalogue entry (in the request's local function registry,
dropped after each test) names the formatting function under test."""

from velmora._engine.components.translator.format.doc import pretty_print
from velmora._engine.components.translator.format.jexpr_format import jexpr_format_factory
from velmora._engine.datamodel.expr_and_features.classes import ArrayExpr, Expression, Feature, LocalFeatures
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_local_function_registry
from velmora._engine.shared.enums import DataTypeEnum, StylisticFormEnum


def I(name):  # noqa: E743 - an identifier, as the tables read best
    return Expression.Identifier(name)


def S(text):
    return Expression.LiteralVarchar(text)


def N(number):
    return Expression.LiteralBigint(number)


def K(word):
    return Expression.Literal(word, DataTypeEnum.KEYWORD)


def Q(text):
    """A query literal: its text prints bare."""
    return Expression.Literal(text, DataTypeEnum.QUERY)


def F(name):
    return Expression.LiteralField(name)


def T(type_obj):
    return Expression.LiteralType(type_obj)


E = Expression.Empty


def expr(value):
    """A parameter as an expression: names are identifiers, numbers BIGINT
    literals, lists arrays and None the empty expression."""
    if value is None:
        return E()
    if isinstance(value, str):
        return I(value)
    if isinstance(value, bool):
        raise TypeError("say what a boolean stands for")
    if isinstance(value, int):
        return N(value)
    if isinstance(value, list):
        return ArrayExpr(value=[expr(v) for v in value])
    return value


class Features:
    """A container of features and the entries that print them."""

    def __init__(self):
        self.lf = LocalFeatures()
        self._count = 0

    def entry(self, function, formatter=None, positions=()):
        get_local_function_registry().add_function(
            FunctionConfig(
                name=function,
                formatting_function=formatter,
                has_operator_form=formatter is not None,
                positions=list(positions),
            )
        )

    def feature(self, name, function, params, **fields):
        self.lf[name] = Feature(name=name, function=function, params={k: expr(v) for k, v in params.items()}, **fields)
        return I(name)

    def call(self, formatter, *, entry=None, form=StylisticFormEnum.OPERATOR, details=None, chaining=None, **params):
        """An inline call of the entry `entry` (a fresh name by default) whose
        formatting function is `formatter`; returns the identifier that
        stands for the call."""
        self._count += 1
        function = entry or f"FORMAT_TEST_FN_{self._count}"
        self.entry(function, formatter, params)
        return self.feature(
            f"UNNAMED_FEATURE_T{self._count}",
            function,
            params,
            stylistic_form=form,
            stylistic_details=details or {},
            chaining_operator=chaining,
        )

    def text(self, node, width=80, **options):
        return pretty_print(jexpr_format_factory(self.lf, **options)(node), width)
