"""Deterministic draws: a hashing key hashed to [0, 1) in the target
database, shaped into uniform, normal, weighted, yes/no and rollout values.

`hash01`, `generate_sql_uniform` and `generate_sql_normal` write that SQL
(in the engine core) and are globals of the shared template environment, so
that any template can call them.
"""

from velmora._engine import _core
from velmora._engine.components.translator.functions._declared import define_builders
from velmora._engine.components.translator.utils import generate_signatures  # noqa: F401
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function  # noqa: F401
from velmora._engine.datamodel.functions.metadata import DocParam, DocReturn, DocSignature, FunctionDoc  # noqa: F401
from velmora._engine.shared.enums import (  # noqa: F401
    DataTypeEnum,
    EvaluationModeEnum,
    FunctionCategoryEnum,
    InferenceModeEnum,
    LanguageEnum,
)
from velmora._engine.shared.jinja import jinja_env

# hash01(language, hashing_key): the SQL of the key's hash in [0, 1).
# generate_sql_uniform(language, hashing_key, lower, upper): spread over [lower, upper).
# generate_sql_normal(language, hashing_key, mean, stdev, lower, upper): one
# Box-Muller draw clamped to [lower, upper].
generate_sql_uniform = _core.simulation_sql.template_global("generate_sql_uniform")
generate_sql_normal = _core.simulation_sql.template_global("generate_sql_normal")
hash01 = _core.simulation_sql.template_global("hash01")

jinja_env.globals["generate_sql_uniform"] = generate_sql_uniform
jinja_env.globals["generate_sql_normal"] = generate_sql_normal
jinja_env.globals["hash01"] = hash01


define_builders(__name__)
