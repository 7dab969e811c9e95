"""Inference over features built from small Olvex queries: the type and
signature text each call gets, and each refusal's code, message and
location in the query text. The inputs the queries read are added typed."""

import pytest

from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.translator import antlr
from velmora._engine.components.translator.inference import compute_local_features_with_inferred_attributes
from velmora._engine.datamodel.expr_and_features.classes import Feature
from velmora._engine.datamodel.functions.function import FunctionConfig
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.enums import DataTypeEnum as T
from velmora._engine.shared.exceptions import UserException

# Entries of names of their own, so that the catalogue never meets them; the
# handled families are reached through their library names, declared here
# only where the process has not declared them yet.
OWN = {
    "INF_PLUS": dict(positions=["expr1", "expr2"],
                     signatures={(T.BIGINT, T.BIGINT, T.BIGINT): {}, (T.DOUBLE, T.DOUBLE, T.DOUBLE): {}}),
}
LIBRARY = {
    "IF": ["condition", "true_value", "false_value"],
    "CAST": ["expr", "as_type"],
    "INPUT": ["type"],
    "EQUALS": ["expr1", "expr2", "digits"],
    "ROW_CONSTRUCTOR": ["expressions", "fields"],
}

INPUTS = {"A": "BIGINT", "D": "DOUBLE", "S": "VARCHAR", "FLAG": "BOOLEAN", "I": "INT"}


@pytest.fixture(autouse=True)
def library():
    registry = get_global_function_registry()
    for name, keywords in OWN.items():
        if registry.get_function(name, none_if_not_found=True) is None:
            registry.register_function(FunctionConfig(name=name, **keywords))
    for name, positions in LIBRARY.items():
        if registry.get_function(name, none_if_not_found=True) is None:
            registry.register_function(FunctionConfig(name=name, positions=positions))
    reset_context_state()
    yield
    reset_context_state()


def typed_query(query):
    """The query's features, typed, with the inputs it reads."""
    lf = antlr.get_feature_details_from_antlr_actions(sb.parse_actions(query, ParserOpts(debug=False)).unwrap(),
                                                      {}).local_features
    for name, type_text in INPUTS.items():
        lf[name] = Feature(name=name, function="INPUT", params={}, feature_type=deserialize_type(type_text))
    compute_local_features_with_inferred_attributes(list(lf.available_features_named()), lf, True)
    return lf


TYPED = [
    ("SELECT INF_PLUS(A, A) AS X", "BIGINT", "INF_PLUS.BIGINT.BIGINT.BIGINT"),
    ("SELECT INF_PLUS(D, INF_PLUS(D, D)) AS X", "DOUBLE", "INF_PLUS.DOUBLE.DOUBLE.DOUBLE"),
    ("SELECT IF(FLAG, I, A) AS X", "BIGINT", "IF.custom.BIGINT"),
    ("SELECT CAST(I AS DECIMAL(5,1)) AS X", "DECIMAL(10,0)", "CAST.custom.DECIMAL(10,0)"),
    ("SELECT ROW(A AS p, S AS q) AS X", "ROW<p BIGINT, q VARCHAR>", "ROW_CONSTRUCTOR.custom.ROW<p BIGINT, q VARCHAR>"),
]


@pytest.mark.parametrize("query, type_text, signature", TYPED, ids=[q for q, _, _ in TYPED])
def test_each_feature_gets_its_type_and_signature(query, type_text, signature):
    x = typed_query(query)["X"]
    assert (str(x.feature_type), x.signature) == (type_text, signature)


# The query, the refusal's code and message, and where its location points:
# the blamed argument, or else the whole call.
REFUSED = [
    ("SELECT INF_PLUS(A, S) AS X", "FUNCTION-SIGNATURE-UNKNOWN",
     "Unexpected parameter types in INF_PLUS(BIGINT, VARCHAR) when defining feature X. "
     "Expected: INF_PLUS(BIGINT, BIGINT) -> BIGINT or INF_PLUS(DOUBLE, DOUBLE) -> DOUBLE.", "S)"),
    ("SELECT IF(A, I, A) AS X", "IF-CONDITION-NOT-BOOLEAN", "IF() condition must be a BOOLEAN", "IF("),
    ("SELECT IF(FLAG, S, A) AS X", "IF-MIXED-TYPES",
     "IF() true_value and false_value must have the same type: ['VARCHAR', 'BIGINT']", "IF("),
    ("SELECT A = S AS X", "COMPARISON-TYPES-NOT-SAME",
     "Comparison EQUALS() types must be strictly the same, got left_type=ScalarType(name='BIGINT') and "
     "right_type=ScalarType(name='VARCHAR')", "A = S"),
    ("SELECT D = D AS X", "COMPARISON-DIGITS-EMPTY", "Digits parameter must be provided for floating point comparisons",
     "D = D"),
]


@pytest.mark.parametrize("query, code, message, where", REFUSED, ids=[c for _, c, _, _ in REFUSED])
def test_each_refusal_has_its_code_message_and_location(query, code, message, where):
    with pytest.raises(UserException) as err:
        typed_query(query)
    assert (err.value.code, err.value.message) == (code, message)
    assert err.value.extensions["feature_name"] == "X"
    assert [(loc.line, loc.column) for loc in err.value.location][0] == (1, query.index(where, len("SELECT ")))
