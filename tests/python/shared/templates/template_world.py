"""Stand-ins for the values the engine's templates are rendered with.

Every name a system template reads is given a plausible value: texts, numbers,
lists and maps, and small objects that answer like the engine's expressions,
types, stages and feature containers (attributes and methods). A profile
varies the dialect, which optional arguments are present and the shapes of
the types, so that each template is rendered through its different branches.
"""

import json
from types import SimpleNamespace

from velmora._engine.shared.enums import LanguageEnum

PROFILES = ("duckdb_full", "trino_sparse", "bigquery_rows", "datafusion_scalars")

LANGUAGES = {
    "duckdb_full": LanguageEnum.DUCKDB,
    "trino_sparse": LanguageEnum.TRINO,
    "bigquery_rows": LanguageEnum.BIGQUERY,
    "datafusion_scalars": LanguageEnum.DATAFUSION,
}

# Optional arguments that a profile leaves out (they read as empty expressions).
ABSENT = {
    "duckdb_full": frozenset(),
    "trino_sparse": frozenset(
        {"digits", "step", "length", "bound2", "offset_days", "length_days_previous", "active_before", "where",
         "count", "else", "false_value", "escape", "as_fields", "type", "field", "headers", "body", "timeout",
         "ordinality", "path"}
    ),
    "bigquery_rows": frozenset({"digits", "bound1", "query_params", "method"}),
    "datafusion_scalars": frozenset({"step", "where", "fields", "else"}),
}


class FakeField:
    def __init__(self, name, field_type):
        self.name = name
        self.field_type = field_type

    def __str__(self):
        return f"{self.name} {self.field_type}"

    def __repr__(self):
        return f"Field({self.name!r})"


class FakeType:
    def __init__(self, name, kind="scalar", fields=(), inner=None, scale=None, flags=()):
        self.name = name
        self.kind = kind
        self.fields = list(fields)
        self.inner = inner
        self.scale = scale
        self.flags = set(flags)

    def is_row(self):
        return self.kind == "row"

    def is_array(self):
        return self.kind == "array"

    def is_array_of_rows(self):
        return self.kind == "array" and self.inner is not None and self.inner.kind == "row"

    def is_scalar(self):
        return self.kind == "scalar"

    def is_json(self):
        return "json" in self.flags

    def is_date(self):
        return "date" in self.flags

    def is_decimal(self):
        return "decimal" in self.flags

    def is_unspecified(self):
        return "unspecified" in self.flags

    def is_xxxint(self):
        return "int" in self.flags

    def is_scd(self):
        return "scd" in self.flags

    def is_index_unique(self):
        return "index_unique" in self.flags

    def is_index_multi(self):
        return "index_multi" in self.flags

    def get_array_inner_type(self):
        return self.inner if self.inner is not None else FakeType("UNSPECIFIED", flags={"unspecified"})

    def get_row_inner_type(self):
        return list(self.fields)

    def serialize(self, language=None):
        if self.kind == "array":
            return f"ARRAY<{self.get_array_inner_type().serialize(language)}>"
        if self.kind == "row":
            return "ROW(" + ", ".join(f"{f.name} {f.field_type.serialize(language)}" for f in self.fields) + ")"
        return self.name

    def __str__(self):
        return self.serialize()

    def __repr__(self):
        return f"Type({self.serialize()})"


def _row(prefix, scd_field=False):
    fields = [
        FakeField(f"{prefix}_Id", FakeType("BIGINT", flags={"int"})),
        FakeField(f"{prefix}_Label", FakeType("VARCHAR")),
    ]
    if scd_field:
        fields.append(FakeField(f"{prefix}_History", FakeType("SCD", flags={"scd"})))
    return FakeType("ROW", "row", fields)


class FakeExpr:
    """An argument expression of a function call."""

    def __init__(self, name, world, empty=False, depth=0):
        self.name = name
        self.world = world
        self.empty = empty
        self.depth = depth
        self.value = None if empty else self._literal()

    def _literal(self):
        if self.name in ("position", "start", "end", "offset"):
            return -2
        if self.name in ("digits", "length", "step", "count", "n", "num", "bins", "power", "chunks"):
            return 3
        if self.name in ("source", "source_content"):
            return "registry/source_" + self.name
        if self.name == "source_type":
            return "SQL" if self.world.language in ("DUCKDB", "BIGQUERY") else "TABLE"
        return f"{self.name}_value"

    def get_value(self):
        return self.value

    def get_value_int(self):
        return self.value if isinstance(self.value, int) else len(self.name)

    def get_value_str(self):
        return str(self.value)

    def get_inner_exprs(self, local_features=None):
        if self.empty:
            return []
        if self.depth >= 1:
            return [self]
        return [FakeExpr(f"{self.name}_{i}", self.world, depth=self.depth + 1) for i in range(3)]

    def get_inner_values(self, local_features=None):
        return [0.1, 0.2, 0.3] if not self.empty else []

    def is_empty(self):
        return self.empty

    def is_not_empty(self):
        return not self.empty

    def is_array(self):
        return not self.empty and self.depth == 0 and self.name in ("fields", "as_fields", "expressions", "arrays")

    def __bool__(self):
        return True

    # An array argument indexes and counts its elements.
    def __len__(self):
        return len(self.get_inner_exprs())

    def __getitem__(self, index):
        return self.get_inner_exprs()[index]

    def __iter__(self):
        return iter(self.get_inner_exprs())

    def __str__(self):
        return f"Expr({self.name})"

    __repr__ = __str__


class World:
    """The parameter values of one profile."""

    def __init__(self, profile):
        self.profile = profile
        self.language = LANGUAGES[profile]
        self.absent = ABSENT[profile]
        self.rows = profile in ("bigquery_rows", "duckdb_full")

    # ---------------------------------------------------------- template functions

    def p(self, name):
        return FakeExpr(name, self, empty=name in self.absent)

    def jexpr(self, expr, *args, **kwargs):
        if isinstance(expr, FakeExpr):
            return f"<{expr.name}>"
        return f"<{expr}>"

    def ne(self, expr):
        return expr is not None and not (isinstance(expr, FakeExpr) and expr.is_empty())

    def gto(self, expr):
        name = expr.name if isinstance(expr, FakeExpr) else str(expr)
        if name in ("identifier", self.identifier):
            if self.profile == "duckdb_full":
                return FakeType("DECIMAL", flags={"decimal"}, scale=4)
            if self.profile == "bigquery_rows":
                return FakeType("ARRAY", "array", inner=_row("Out", scd_field=True), fields=_row("Top").fields)
            return FakeType("DOUBLE")
        if name.startswith(("array", "arrays", "base", "accumulation", "expressions", "activity", "scd")):
            if self.rows:
                return FakeType("ARRAY", "array", inner=_row(name.title(), scd_field=name.startswith("accumulation")))
            return FakeType("ARRAY", "array", inner=FakeType("BIGINT", flags={"int"}))
        if name.startswith("expr") and self.rows:
            return _row(name.title())
        if name in ("as_type",) and self.profile == "bigquery_rows":
            return FakeType("JSON", flags={"json"})
        if name in ("position", "start") or name.endswith(("_0", "_2")):
            return FakeType("BIGINT", flags={"int"})
        if name.startswith("expr") and self.profile == "trino_sparse":
            return FakeType("DATE", flags={"date"})
        return FakeType("VARCHAR")

    def gt(self, expr, include_parameters=True):
        text = str(self.gto(expr))
        return text + ("(18, 4)" if include_parameters and "DECIMAL" in text else "")

    def gie(self, expr):
        return expr.get_inner_exprs()

    def wi(self, name, *more, hashed=False, **kwargs):
        if isinstance(name, FakeExpr):
            name = name.get_value()
        parts = [str(name)] + [str(m) for m in more]
        text = ".".join(f'"{p}"' for p in parts)
        return text + ("#h" if hashed else "")

    # ---------------------------------------------------------- values

    @property
    def identifier(self):
        return "ns/result_feature"

    def params(self):
        w = self
        row_type = _row("Item")
        stage = FakeStage(2, ["ns/b", "ns/c"], ["ns/a"])
        local_features = FakeLocalFeatures()
        values = {
            # template functions of the SQL writer and the catalogue
            "p": w.p, "jexpr": w.jexpr, "ne": w.ne, "gto": w.gto, "gt": w.gt, "gtf": w.gt, "gta": w.gt,
            "gie": w.gie, "wi": w.wi, "ks": lambda *a, **k: "KEYS(" + ", ".join(map(str, a)) + ")",
            "qvlh": lambda a, b, **k: "SELECT item FROM t\nLIMIT 10",
            "indent": lambda text, n=1: "\n".join("    " * n + line for line in str(text).split("\n")),
            "zip": zip,
            "is_list": lambda v: isinstance(v, list),
            "sanitize": lambda v, language=None: str(v).replace("'", "''"),
            "generate_new_feature_name": lambda f: f"{f}__new",
            "olvex_identifier_to_flexible_sql": lambda f, language=None: f'"{f}"',
            "pprint": lambda v: json.dumps(v, sort_keys=True, indent=4, default=str),
            "hash01": lambda language, key: f"HASH01[{language}]({key})",
            "generate_sql_uniform": lambda language, key, lo, hi: f"UNIFORM[{language}]({key}, {lo}, {hi})",
            "generate_sql_normal": lambda language, key, mean, stdev, lo, hi: f"NORMAL({key}, {mean}, {stdev}, {lo}, {hi})",
            "GET_DEPENDENCIES_OF": lambda ref: '{"ns/a": [1], "ns/b": [2]}',
            "DEPENDENCIES_AS_MAP": "DEPENDENCIES::JSON::MAP(VARCHAR, INTEGER)",
            "ACTIVITY_BITS_MAX_DAYS": 56,
            "language": w.language,
            "LanguageEnum": LanguageEnum,
            "identifier": w.identifier,
            "function": "ADD",
            "signature": None,
            # the SQL writer's per-layer values
            "cte_prefix": "CTE_1a2b3c4d_",
            "layer": 2,
            "last_layer": 3 if w.profile != "trino_sparse" else 2,
            "identifiers": ["ns/b", "ns/c", "ns/a"],
            "nodes": [FakeExpr("node_0", w), FakeExpr("node_1", w)],
            "cte_type": "CteTypeEnum.STANDARD",
            "features_non_affected": ["ns/x", "ns/y"] if w.profile != "trino_sparse" else [],
            "fields_or_features_to_report": ["ns/a"],
            "fields_or_features_to_compute": ["ns/b", "ns/c"],
            "where_for_this_layer": FakeExpr("where_layer", w, empty=w.profile == "datafusion_scalars"),
            "query_transform_u": "SELECT *\nFROM inner_query",
            "query_plan": [FakeStage(1, ["ns/a"], []), stage],
            "stage": stage,
            "reference": None if w.profile == "trino_sparse" else "ns/report",
            "query_attributes": {"where": None, "limit": 10, "order": ["ns/a"]},
            "local_features": local_features,
            "local_features_specific": local_features,
            # data model texts
            "fields": row_type.fields,
            "element_type": "BIGINT",
            "base": "TIMESTAMP" if w.profile != "bigquery_rows" else "DECIMAL",
            "precision": 3 if w.profile == "duckdb_full" else None,
            "with_time_zone": w.profile in ("duckdb_full", "bigquery_rows"),
            "width": 18 if w.rows else None,
            "scale": 4,
            "name": "ns/item",
            "entity": "customer" if w.rows else None,
            "key_type": "VARCHAR",
            # inference messages
            "feature_name": "ns/amount",
            "type_source": FakeType("VARCHAR"),
            "type_target": FakeType("DATE"),
            "valid_pairs": [(FakeType("VARCHAR"), FakeType("BIGINT")), (FakeType("DATE"), FakeType("TIMESTAMP"))],
            # source rewrites
            "select_prefix": "SELECT DISTINCT",
            "select_items": ["a", "b AS c", "d"],
            "from_clause": "(SELECT 1) AS _source",
            "conditions": ["SELF.a=%ns/a", "SELF.b='x'"],
            "col": "customer_id",
            "alias": "CUSTOMER",
            "item": "amount * 2",
            "content": "SELECT * FROM orders",
            "value": "O'Hara",
            "feat_name": "ns/key",
            "rows": [["1", "'a'"], ["2", "'b'"], ["3", "NULL"]],
            "column_names": ["id", "label"],
            "columns": [("id", "BIGINT"), ("label", "VARCHAR")],
            "col_type": "BIGINT",
            "query": "SELECT 1 AS x",
            # statement rewrites
            "non_affected_features": [],
            "column_aliases": {"src1": {"c1": "a1", "c2": "a2"}, "CONSTANTS": {"k": "K"}},
            "sources": ["src1", "src2", "src3"],
            "preprocessing": {"CONSTANTS": "SELECT 1 AS k", "src1": "SELECT *\nFROM one", "src2": "SELECT 2",
                              "src3": "SELECT 3"},
            "nature": {"src1": "BINDING", "src2": "EXTERNAL"},
            "on_condition": {"src2": "TRUE"},
            "source_prefix": "source_",
            "features_result": {"ns/a": ("CREATED", "ok"), "ns/b's": ("FAILED", "it's broken")},
            "list_replacement": {"ns/r1": "BIGINT", "ns/r2": "VARCHAR"},
            "list_origin": {"ns/o1": "BIGINT", "ns/o2": "VARCHAR"},
            "list_inputs": {"ns/i1": "BIGINT", "ns/i2": "DOUBLE"},
            "feature": SimpleNamespace(name="ns/variant_feature"),
            "feature_input_names_grouped": {0: ["ns/i1", "ns/i2"], 1: ["ns/i3"]},
            "feature_input_names": ["ns/i1", "ns/i2", "ns/i3"],
            # SHOW statements
            "all_keys": ["NAME", "STATUS", "COUNT"],
            "all_types": ["VARCHAR", "VARCHAR", "BIGINT"],
            "data": [{"NAME": "ns/a", "STATUS": "READY", "COUNT": 3}, {"NAME": "it's", "COUNT": None}],
            "registry_db": "registry",
            "final_columns_displayed": [("NAME", None), ("STATUS", "STATE")],
            "final_columns_computed": [("NAME", None), ("LENGTH(NAME)", "LEN")],
            "final_columns_computed_not_displayed": [("ID", None)],
            "where": "NAME LIKE 'ns/%'",
            "order_by": [SimpleNamespace(column="NAME", order="DESC"), SimpleNamespace(column="ID", order="ASC")]
            if w.profile != "trino_sparse" else None,
            "limit": 100,
            "names": ["ns/a", "ns/b"],
            "filters": ["A = 1", "B = 2"],
        }
        # get_data_type_string, which some templates call, is a global of
        # both engines, not a value. The dict is returned as built: one with
        # a deleted entry is copied item by item at every `render(**values)`
        # where a compact one is copied whole, and that copy would weigh on
        # the renderings timed over these values.
        return values


class FakeStage:
    def __init__(self, layer, compute, report):
        self.layer = layer
        self.layer_functions = ["ADD", "SUM"]
        self.cte_type = "CteTypeEnum.STANDARD"
        self.fields_or_features_to_compute = compute
        self.fields_or_features_to_report = report

    def __str__(self):
        return f"QueryPlanStage(layer={self.layer}, compute={self.fields_or_features_to_compute})"


class FakeLocalFeatures:
    final_nodes = ["ns/a", "ns/b"]
    intermediary_nodes = ["ns/c"]
    isolated_features = []

    def get(self, name):
        return SimpleNamespace(function="ADD", params={"expr1": name, "expr2": 1})

    def __str__(self):
        return "LocalFeatures(ns/a, ns/b, ns/c)"


def params_for(profile):
    return World(profile).params()
