"""Rendering catalogue templates in the tests, before the query assembly.

`render(template, language, args, output_type=None, **names)` renders one
entry's template (or a template text) with the engine's own template engine in a small
namespace of the names the templates use: each argument is an `Arg` (its SQL
text, its element arguments when it is an array written in place, its type
and, for literal arrays, the values of its elements); `p`, `jexpr`, `ne`,
`gie`, `gto` and `gt` read them, `identifier` names the feature being
written, whose type is `output_type`; `wi` is the dialect's identifier writer.
"""

from __future__ import annotations

from dataclasses import dataclass, field

from velmora._engine.components.translator.utils import wi_sql_factory
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.jinja import TemplateCompiled

IDENTIFIER = "VL.TEST.OUT"


@dataclass
class Arg:
    sql: str | None = None  # None: the argument was left out
    type: str | None = None
    elements: list[Arg] = field(default_factory=list)
    values: list = field(default_factory=list)
    name: str | None = None  # the name a feature or field literal holds

    def is_array(self):
        return bool(self.elements)

    def get_value(self):
        return None if self.sql is None else (self.name if self.name is not None else self.sql)

    def get_value_feature_name(self):
        if self.name is None:
            raise ValueError(f"{self.sql!r} names no feature or field")
        return self.name

    def get_inner_values(self, local_features=None):
        return list(self.values)

    def get_inner_exprs(self, local_features=None):
        return list(self.elements)


def array_arg(*elements: Arg, type: str | None = None) -> Arg:
    return Arg(sql="[" + ", ".join(e.sql for e in elements) + "]", type=type, elements=list(elements))


def field_arg(name: str, language: LanguageEnum) -> Arg:
    """A field literal, written as the engine writes one in the dialect: the
    name as a quoted identifier."""
    return Arg(sql=wi_sql_factory(language)(name), name=name)


def render(template: str, language: LanguageEnum, args: dict[str, Arg], output_type: str | None = None, **names):
    types = {IDENTIFIER: deserialize_type(output_type)} if output_type else {}

    def p(name):
        return args.get(name, Arg())

    def gto(what):
        if isinstance(what, Arg):
            return deserialize_type(what.type)
        return types[what]

    def gt(what, include_parameters=True):
        return gto(what).serialize(language, include_parameters=include_parameters)

    namespace = dict(
        p=p,
        jexpr=lambda arg: arg.sql,
        ne=lambda arg: arg.sql is not None,
        gie=lambda arg: list(arg.elements),
        gto=gto,
        gt=gt,
        zip=zip,
        wi=wi_sql_factory(language),
        identifier=IDENTIFIER,
        language=language,
        LanguageEnum=LanguageEnum,
        local_features=None,
    )
    namespace.update(names)
    if isinstance(template, str):
        template = TemplateCompiled(template)
    return template.render(**namespace)
