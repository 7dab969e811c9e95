"""Importing catalogue modules in the tests without touching the global registry.

`recorded_import(monkeypatch, module)` imports a fresh copy of a catalogue
module while `register_function` / `register_operator` record, in order, the
builders handed to them and the declarations those return, instead of
registering them. monkeypatch puts the module's earlier copy (if any) and the
real decorators back after the test. `examples_of(config)` gives an entry's
worked examples, its own and those of its documented call forms.
"""

import importlib
import sys

from velmora._engine.datamodel.functions import function as declaration_module
from velmora._engine.datamodel.functions import registry as registry_module

PACKAGE = "velmora._engine.components.translator.functions"


class Recorder:
    def __init__(self):
        self.builders = []  # (builder name, declaration)

    def decorator_factory(self, kind):
        def factory():
            def decorator(builder):
                config = builder()
                assert isinstance(config, kind), builder.__name__
                self.builders.append((builder.__name__, config))
                return builder

            return decorator

        return factory


def examples_of(config):
    """The entry's examples, its own and those of its documented call forms."""
    records = list(config.examples or [])
    for signature in getattr(config.doc, "signatures", None) or ():
        records += list(signature.examples or [])
    return [record for record in records if type(record).__name__ == "Example"]


def recorded_import(monkeypatch, module, recorder=None):
    recorder = recorder or Recorder()
    # Modules take the decorators from either module.
    for source in (declaration_module, registry_module):
        monkeypatch.setattr(
            source, "register_function", recorder.decorator_factory(declaration_module.FunctionConfig)
        )
        monkeypatch.setattr(
            source, "register_operator", recorder.decorator_factory(declaration_module.OperatorConfig)
        )
    name = f"{PACKAGE}.{module}"
    # Recorded as it was (present or absent), then dropped for a fresh import.
    monkeypatch.setitem(sys.modules, name, sys.modules.get(name))
    del sys.modules[name]
    # The parent package holds the module as an attribute too: put the
    # earlier copy back there as well.
    parent, _, child = name.rpartition(".")
    parent_module = importlib.import_module(parent)
    monkeypatch.setattr(parent_module, child, getattr(parent_module, child, None), raising=False)
    imported = importlib.import_module(name)
    return imported, recorder


def declared_entries(module):
    """(builder, entry name) of every entry the core declares for `module`,
    in registration order, from a real import of the module."""
    from velmora._engine.components.translator.functions._declared import declared_builders

    imported = importlib.import_module(f"{PACKAGE}.{module}")
    return [(builder, getattr(imported, builder)().name) for builder in declared_builders(module)]


# ---------------------------------------------------------------- rendering
#
# A small render context for checking an entry's template on real engines
# before the query writer renders it: each argument is a stand-in that knows
# its SQL text and answers what templates ask of an expression.

from velmora._engine.components.translator.utils import bound_column_identifier, wi_sql_factory  # noqa: E402
from velmora._engine.datamodel.types.Type import deserialize_type  # noqa: E402
from velmora._engine.shared.enums import LanguageEnum  # noqa: E402


class Sql:
    """A stand-in argument. `sql` is what `jexpr` writes for it; `value` what
    `get_value()` gives (a feature's name, a literal's value); `items` the
    inner expressions of an array argument (which `gie` lists); `type` the
    type text `gto` answers for it."""

    def __init__(self, sql="", *, value=None, items=None, type=None, empty=False):
        self.sql = sql
        self.value = value
        self.items = items
        self.type = type
        self.empty = empty

    @classmethod
    def text(cls, value):
        """A text literal."""
        return cls("'" + value.replace("'", "''") + "'", value=value, type="VARCHAR")

    @classmethod
    def feature(cls, name, type=None):
        """An identifier naming a feature; `jexpr` writes its quoted column."""
        return cls('"' + name.replace('"', '""') + '"', value=name, type=type)

    @classmethod
    def array(cls, items, sql="", type=None):
        return cls(sql, items=list(items), type=type)

    def get_value(self):
        return self.value

    def get_value_str(self):
        return self.value

    def get_value_int(self):
        return int(self.value)

    def get_inner_exprs(self, local_features=None):
        return list(self.items or [])

    def is_empty(self):
        return self.empty

    def is_not_empty(self):
        return not self.empty

    def is_array(self):
        return self.items is not None


EMPTY = Sql(empty=True)

_LANGUAGES = {
    "duckdb": LanguageEnum.DUCKDB,
    "trino": LanguageEnum.TRINO,
    "bigquery": LanguageEnum.BIGQUERY,
    "datafusion": LanguageEnum.DATAFUSION,
}


def template_of(config, language):
    """The entry's template for a dialect: its own key, else the SQL key."""
    language = _LANGUAGES.get(language, language)
    templates = config.templates
    return templates[language] if language in templates else templates.get(LanguageEnum.SQL)


def render(config, language, *, feature_types=None, identifier=None, **args):
    """The entry's template for `language` rendered over the stand-in
    arguments (missing ones are empty); `feature_types` gives `gt` the type
    text of a feature name; `identifier` names the feature being rendered."""
    language = _LANGUAGES.get(language, language)
    template = template_of(config, language)
    assert template is not None and not template.is_not_supported, (config.name, language)
    wi = wi_sql_factory(language=language)

    def p(name):
        return args.get(name, EMPTY)

    def jexpr(expr):
        return "" if expr.empty else expr.sql

    def quoted(*names, **options):
        return wi(*[n.value if isinstance(n, Sql) else n for n in names], **options)

    def gt(name):
        return deserialize_type((feature_types or {})[name]).serialize(language)

    def gto(expr):
        return deserialize_type(expr.type)

    def bound_column(query, name):
        return bound_column_identifier(query.sql if isinstance(query, Sql) else query, name, language)

    return template.render(
        p=p,
        ne=lambda expr: not expr.empty,
        jexpr=jexpr,
        gie=lambda expr: [] if expr.empty else list(expr.items or []),
        wi=quoted,
        gt=gt,
        gto=gto,
        bound_column=bound_column,
        zip=zip,
        local_features=None,
        language=language,
        identifier=identifier,
    )
