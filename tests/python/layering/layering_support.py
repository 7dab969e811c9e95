"""What the lookup, dependency and layering tests share: the library entries
their features call, features built from a compact text, and a SQLite
registry store that counts the questions it is asked."""

import re

from velmora._engine.components.registry.local_registry import SQLiteRegistryStore
from velmora._engine.datamodel.expr_and_features.classes import Expression, Feature, LocalFeatures
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.datamodel.types.Type import deserialize_type

# The library entries the test features call. The global registry outlives
# every test, so an entry the process already knows is left as it is.
LIBRARY = ("INPUT", "ADD", "VALUE", "EXTEND", "AGG_SUM", "AGG_CORR", "AGG_APPROX_PERCENTILE", "AGG_MIN_BY",
           "AGG_MAX", "AGG_ARRAY_AGG", "AGGREGATE",
           "TRANSFORM_L", "TRANSFORM_U", "VARIANT", "EXTERNAL_SQL_QUERY", "IS_DOWNSTREAM_OF", "BIND_VALUES",
           "ARRAY_CONSTRUCTOR", "EMPTY", "UDF", "MACRO", "POTENTIAL_MACRO_OR_UDF", "EXTERNAL_REDIS")


def ensure_library():
    registry = get_global_function_registry()
    for name in LIBRARY:
        if registry.get_function(name, none_if_not_found=True) is None:
            registry.register_function(FunctionConfig(name=name))


def feature(name, function="ADD", *reads, type_="BIGINT", params=None):
    """A feature whose parameters p0, p1, ... are identifiers of `reads`
    (or `params` as given), typed `type_` (None: untyped)."""
    if params is None:
        params = {f"p{i}": Expression.Identifier(r) for i, r in enumerate(reads)}
    return Feature(
        name=name,
        function=function,
        params=params,
        feature_type=deserialize_type(type_) if type_ else None,
    )


_DEFINITION = re.compile(r"^\s*([\w.]+)\s*=\s*([\w.]+)\((.*)\)\s*$")


def build(*definitions, type_="BIGINT"):
    """A container from definitions written "c = ADD(a, b)": each argument
    an identifier."""
    features = []
    for text in definitions:
        name, function, args = _DEFINITION.match(text).groups()
        features.append(feature(name, function, *[a.strip() for a in args.split(",") if a.strip()], type_=type_))
    return container(*features)


def container(*features):
    return LocalFeatures({f.name: f for f in features})


class CountingStore(SQLiteRegistryStore):
    """The SQLite store, counting by name the lookups the engine asks of it."""

    def __init__(self, path):
        super().__init__(path)
        self.get_calls = {}
        self.is_calls = {}

    def get_feature(self, name):
        self.get_calls[name] = self.get_calls.get(name, 0) + 1
        return super().get_feature(name)

    def is_feature(self, name):
        self.is_calls[name] = self.is_calls.get(name, 0) + 1
        return super().is_feature(name)

    def store(self, *features):
        """Stores and commits the features, each depending on what its
        parameters name, as a CREATE statement would."""
        for f in features:
            if f.dependencies is None:
                f.dependencies = {p.get_value_identifier(): 1 for p in f.params.values() if p.is_identifier()}
            f.properties = {"mode_overwrite": "NORMAL"}
        results = self.persist_features(container(*features))
        assert all(status == "CREATED" for status, _ in results.values()), results
        self.commit()
