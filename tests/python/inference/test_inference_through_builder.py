"""Inference over features built from small Olvex queries against the real
function catalogue: the type and signature text each call gets, and each
refusal's code, message and location in the query text. The inputs the
queries read are added typed."""

import pytest

import velmora._engine.components.translator.functions.olvex.array  # noqa: F401
import velmora._engine.components.translator.functions.olvex.row  # noqa: F401
import velmora._engine.components.translator.functions.sql.bitwise  # noqa: F401
import velmora._engine.components.translator.functions.sql.comparison  # noqa: F401
import velmora._engine.components.translator.functions.sql.conditional  # noqa: F401
import velmora._engine.components.translator.functions.sql.conversion  # noqa: F401
import velmora._engine.components.translator.functions.sql.core  # noqa: F401
import velmora._engine.components.translator.functions.sql.logical  # noqa: F401
import velmora._engine.components.translator.functions.sql.math  # noqa: F401
from velmora._engine.components.parser import syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import ParserOpts
from velmora._engine.components.translator import antlr
from velmora._engine.components.translator.inference import compute_local_features_with_inferred_attributes
from velmora._engine.datamodel.expr_and_features.classes import Feature
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.context_state import reset_context_state
from velmora._engine.shared.exceptions import UserException

INPUTS = {
    "A": "BIGINT", "I": "INT", "SM": "SMALLINT", "T": "TINYINT", "D": "DOUBLE", "S": "VARCHAR", "FLAG": "BOOLEAN",
    "DT": "DATE", "M": "DECIMAL(10,2)", "N": "DECIMAL(5,4)", "BIG": "DECIMAL(38,10)",
    "AR": "ARRAY<BIGINT>", "R": "ROW<p BIGINT, q VARCHAR>",
}


@pytest.fixture(autouse=True)
def fresh_state():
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


def rows(family, *cases):
    return [pytest.param(*case, id=f"{family}: {case[0][len('SELECT '):-len(' AS X')]}") for case in cases]


# Query, type text, signature text. A handler's answer is signed "custom";
# a call that only the declared signatures type is signed with the matched
# families.
TYPED = [
    *rows("arithmetic",
         # two integers: the wider one, whichever side it stands on
         ("SELECT A + I AS X", "BIGINT", "ADD.custom.BIGINT"),
         ("SELECT I + T AS X", "INT", "ADD.custom.INT"),
         ("SELECT SM * T AS X", "SMALLINT", "MULTIPLY.custom.SMALLINT"),
         ("SELECT A % I AS X", "BIGINT", "MODULO.custom.BIGINT"),
         # decimals: width and scale per operation
         ("SELECT M + N AS X", "DECIMAL(13,4)", "ADD.custom.DECIMAL(13,4)"),
         ("SELECT M - N AS X", "DECIMAL(13,4)", "SUBTRACT.custom.DECIMAL(13,4)"),
         ("SELECT M * N AS X", "DECIMAL(15,6)", "MULTIPLY.custom.DECIMAL(15,6)"),
         ("SELECT M % N AS X", "DECIMAL(5,4)", "MODULO.custom.DECIMAL(5,4)"),
         ("SELECT BIG * BIG AS X", "DECIMAL(38,20)", "MULTIPLY.custom.DECIMAL(38,20)"),
         ("SELECT BIG + BIG AS X", "DECIMAL(38,10)", "ADD.custom.DECIMAL(38,10)"),
         # a BIGINT beside a decimal counts as DECIMAL(20,0)
         ("SELECT A + M AS X", "DECIMAL(23,2)", "ADD.custom.DECIMAL(23,2)"),
         # plain division is always DOUBLE; doubles go to the declared signatures
         ("SELECT M / N AS X", "DOUBLE", "DIVIDE.custom.DOUBLE"),
         ("SELECT A / I AS X", "DOUBLE", "DIVIDE.custom.DOUBLE"),
         ("SELECT D + D AS X", "DOUBLE", "ADD.DOUBLE.DOUBLE.DOUBLE")),
    *rows("function",
         ("SELECT ABS(I) AS X", "INT", "ABS.INT.INT"),
         ("SELECT FLOOR(D) AS X", "BIGINT", "FLOOR.DOUBLE.BIGINT"),
         ("SELECT ROUND(D, 2) AS X", "DOUBLE", "ROUND.DOUBLE.BIGINT.DOUBLE"),
         # the declared signatures know only the result's family: a decimal
         # result takes the family's own width and scale
         ("SELECT ABS(M) AS X", "DECIMAL(18,3)", "ABS.DECIMAL.DECIMAL")),
    *rows("comparison",
         ("SELECT A = I AS X", "BOOLEAN", "EQUALS.custom.BOOLEAN"),
         ("SELECT A <> I AS X", "BOOLEAN", "NOT_EQUALS.custom.BOOLEAN"),
         ("SELECT I < M AS X", "BOOLEAN", "LESS_THAN.custom.BOOLEAN"),
         ("SELECT M >= N AS X", "BOOLEAN", "GREATER_THAN_OR_EQUALS.custom.BOOLEAN"),
         # floating point only in the rounded forms, 0 to 15 digits
         ("SELECT D =.0 D AS X", "BOOLEAN", "EQUALS.custom.BOOLEAN"),
         ("SELECT D <.2 D AS X", "BOOLEAN", "LESS_THAN.custom.BOOLEAN"),
         ("SELECT D >=.15 D AS X", "BOOLEAN", "GREATER_THAN_OR_EQUALS.custom.BOOLEAN"),
         ("SELECT A BETWEEN I AND M AS X", "BOOLEAN", "BETWEEN.custom.BOOLEAN"),
         ("SELECT A NOT BETWEEN T AND I AS X", "BOOLEAN", "NOT_BETWEEN.custom.BOOLEAN"),
         ("SELECT D BETWEEN.2 D AND D AS X", "BOOLEAN", "BETWEEN.custom.BOOLEAN"),
         ("SELECT A IS NULL::BIGINT AS X", "BOOLEAN", "IS_NULL.custom.BOOLEAN"),
         ("SELECT S IS NOT DISTINCT FROM S AS X", "BOOLEAN", "DISPLAYS_AS.custom.BOOLEAN"),
         ("SELECT GREATEST(A, A) AS X", "BIGINT", "GREATEST_FN.custom.BIGINT"),
         ("SELECT LEAST(M, M, M) AS X", "DECIMAL(10,2)", "LEAST_FN.custom.DECIMAL(10,2)")),
    *rows("conditional",
         ("SELECT CASE WHEN FLAG THEN I ELSE A END AS X", "BIGINT", "CASE_WHEN.custom.BIGINT"),
         ("SELECT CASE WHEN FLAG THEN M ELSE N END AS X", "DECIMAL(10,4)", "CASE_WHEN.custom.DECIMAL(10,4)"),
         ("SELECT CASE WHEN FLAG THEN S END AS X", "VARCHAR", "CASE_WHEN.custom.VARCHAR"),
         ("SELECT CASE A WHEN 1 THEN S WHEN 2 THEN S END AS X", "VARCHAR", "CASE_WHEN_VALUE.custom.VARCHAR"),
         ("SELECT IF(FLAG, I, A) AS X", "BIGINT", "IF.custom.BIGINT"),
         ("SELECT COALESCE(A, A) AS X", "BIGINT", "COALESCE_FN.ARRAYBIGINT.BIGINT")),
    *rows("cast",
         # an integer to a decimal: the decimal that holds the integer
         ("SELECT CAST(I AS DECIMAL(5,1)) AS X", "DECIMAL(10,0)", "CAST.custom.DECIMAL(10,0)"),
         ("SELECT CAST(A AS DECIMAL(5,1)) AS X", "DECIMAL(20,0)", "CAST.custom.DECIMAL(20,0)"),
         ("SELECT CAST(M AS DECIMAL(5,1)) AS X", "DECIMAL(5,1)", "CAST.custom.DECIMAL(5,1)"),
         ("SELECT CAST(A AS INT) AS X", "INT", "CAST.custom.INT"),
         ("SELECT CAST(S AS DATE) AS X", "DATE", "CAST.custom.DATE"),
         ("SELECT CAST(AR AS JSON) AS X", "JSON", "CAST.custom.JSON"),
         ("SELECT CAST(R AS ROW<z INT>) AS X", "ROW<z INT>", "CAST.custom.ROW<z INT>"),
         ("SELECT CAST(NULL AS ARRAY<INT>) AS X", "ARRAY<INT>", "CAST.custom.ARRAY<INT>"),
         ("SELECT D::DECIMAL(5,2) AS X", "DECIMAL(5,2)", "CAST_PG.custom.DECIMAL(5,2)"),
         ("SELECT TRY_CAST(S AS BIGINT) AS X", "BIGINT", "TRY_CAST.custom.BIGINT"),
         ("SELECT UNSAFE_CAST(S AS BIGINT) AS X", "BIGINT", "UNSAFE_CAST.custom.BIGINT")),
    *rows("constructor",
         ("SELECT ROW(A AS p, S AS q) AS X", "ROW<p BIGINT, q VARCHAR>",
          "ROW_CONSTRUCTOR.custom.ROW<p BIGINT, q VARCHAR>"),
         ("SELECT ROW(A, S) AS X", "ROW<a BIGINT, s VARCHAR>", "ROW_CONSTRUCTOR.custom.ROW<a BIGINT, s VARCHAR>"),
         ("SELECT ROW(A AS p, ROW(S AS q) AS r) AS X", "ROW<p BIGINT, r ROW<q VARCHAR>>",
          "ROW_CONSTRUCTOR.custom.ROW<p BIGINT, r ROW<q VARCHAR>>"),
         # elements are widened to one type
         ("SELECT ARRAY[I, A] AS X", "ARRAY<BIGINT>", "ARRAY_CONSTRUCTOR.custom.ARRAY<BIGINT>"),
         ("SELECT ARRAY[M, N] AS X", "ARRAY<DECIMAL(10,4)>", "ARRAY_CONSTRUCTOR.custom.ARRAY<DECIMAL(10,4)>"),
         ("SELECT ARRAY[R, R] AS X", "ARRAY<ROW<p BIGINT, q VARCHAR>>",
          "ARRAY_CONSTRUCTOR.custom.ARRAY<ROW<p BIGINT, q VARCHAR>>"),
         ("SELECT ARRAY[] AS X", "ARRAY<UNSPECIFIED>", "ARRAY_CONSTRUCTOR.custom.ARRAY<UNSPECIFIED>")),
]


@pytest.mark.parametrize("query, type_text, signature", TYPED)
def test_each_feature_gets_its_type_and_signature(query, type_text, signature):
    x = typed_query(query)["X"]
    assert (str(x.feature_type), x.signature) == (type_text, signature)


CAST_PAIRS = ("BIGINT -> DOUBLE, BIGINT -> VARCHAR, DECIMAL -> BIGINT, DECIMAL -> DOUBLE, DECIMAL -> VARCHAR, "
              "DOUBLE -> BIGINT, DOUBLE -> DECIMAL, VARCHAR -> BIGINT, VARCHAR -> DECIMAL, VARCHAR -> DOUBLE, "
              "VARCHAR -> DATE, VARCHAR -> TIMESTAMP, DATE -> TIMESTAMP, TIMESTAMP -> DATE, DATE -> VARCHAR, "
              "TIMESTAMP -> VARCHAR, VARCHAR -> BITSTRING, BITSTRING -> VARCHAR")


def signature_unknown(call, feature, expected):
    return f"Unexpected parameter types in {call} when defining feature {feature}. Expected: {expected}."


def not_same(function, left, right):
    return (f"Comparison {function}() types must be strictly the same, got left_type=ScalarType(name='{left}') "
            f"and right_type=ScalarType(name='{right}')")


# The query, the refusal's code and message, and the texts its locations
# point at: the blamed argument, or else the first and last token of the
# whole call.
REFUSED = [
    *rows("signature",
         ("SELECT ABS(S) AS X", "FUNCTION-SIGNATURE-UNKNOWN", signature_unknown("ABS(VARCHAR)", "X", "ABS(T) -> T"),
          ["S)"]),
         ("SELECT ROUND(S, 2) AS X", "FUNCTION-SIGNATURE-UNKNOWN",
          signature_unknown("ROUND(VARCHAR, BIGINT)", "X", "ROUND(T, BIGINT?) -> DOUBLE"), ["S, 2"]),
         # operators are shown as operators, with every accepted form
         ("SELECT A + S AS X", "FUNCTION-SIGNATURE-UNKNOWN",
          signature_unknown("BIGINT + VARCHAR", "X", "T + T -> T with T in [TINYINT, SMALLINT, INT, BIGINT, FLOAT, "
                                                     "DOUBLE, DECIMAL] or TIMESTAMP + INTERVAL -> TIMESTAMP"), ["S AS"]),
         # each operand fits some form, none fits both: nothing is blamed
         ("SELECT D + A AS X", "FUNCTION-SIGNATURE-UNKNOWN",
          signature_unknown("DOUBLE + BIGINT", "X", "T + T -> T with T in [TINYINT, SMALLINT, INT, BIGINT, FLOAT, "
                                                    "DOUBLE, DECIMAL] or TIMESTAMP + INTERVAL -> TIMESTAMP"),
          ["D +", "A AS"]),
         # keyword forms record no argument positions: the whole call is shown
         ("SELECT FLAG AND A AS X", "FUNCTION-SIGNATURE-UNKNOWN",
          signature_unknown("BOOLEAN AND BIGINT", "X", "BOOLEAN AND BOOLEAN -> BOOLEAN"), ["FLAG", "A AS"]),
         ("SELECT NOT A AS X", "FUNCTION-SIGNATURE-UNKNOWN",
          signature_unknown("NOT BIGINT", "X", "NOT BOOLEAN -> BOOLEAN"), ["NOT", "A AS"]),
         ("SELECT ABS(1, 2) AS X", "INVALID-ARGUMENT-COUNT", "Function ABS() expects 1 argument but 2 were provided",
          ["ABS", ")"])),
    # Functions whose type does not depend on their operands' types: a
    # left-out operand is refused here, not written into the SQL as a hole.
    *rows("missing operand",
         ("SELECT DIVIDE(A) AS X", "INVALID-ARGUMENT-COUNT",
          "Function DIVIDE() expects 2 arguments but 1 was provided", ["DIVIDE", ")"]),
         ("SELECT TRY_DIVIDE() AS X", "INVALID-ARGUMENT-COUNT",
          "Function TRY_DIVIDE() expects 2 arguments but 0 were provided", ["TRY_DIVIDE", ")"]),
         ("SELECT TO_BASE(A) AS X", "INVALID-ARGUMENT-COUNT",
          "Function TO_BASE() expects 2 arguments but 1 was provided", ["TO_BASE", ")"]),
         ("SELECT SQLTYPEOF() AS X", "INVALID-ARGUMENT-COUNT",
          "Function SQLTYPEOF() expects 1 argument but 0 were provided", ["SQLTYPEOF", ")"]),
         ("SELECT TYPEOF() AS X", "INVALID-ARGUMENT-COUNT",
          "Function TYPEOF() expects 1 argument but 0 were provided", ["TYPEOF", ")"]),
         ("SELECT PARENTHESIZED() AS X", "INVALID-ARGUMENT-COUNT",
          "Function PARENTHESIZED() expects 1 argument but 0 were provided", ["PARENTHESIZED", ")"]),
         # two left-out operands agree on their (empty) type
         ("SELECT EQUALS() AS X", "INVALID-ARGUMENT-COUNT",
          "Function EQUALS() expects 2 arguments but 0 were provided", ["EQUALS", ")"]),
         ("SELECT BETWEEN() AS X", "INVALID-ARGUMENT-COUNT",
          "Function BETWEEN() expects 3 arguments but 0 were provided", ["BETWEEN", ")"]),
         ("SELECT DISPLAYS_AS() AS X", "INVALID-ARGUMENT-COUNT",
          "Function DISPLAYS_AS() expects 2 arguments but 0 were provided", ["DISPLAYS_AS", ")"])),
    *rows("comparison",
         ("SELECT A = S AS X", "COMPARISON-TYPES-NOT-SAME", not_same("EQUALS", "BIGINT", "VARCHAR"), ["A =", "S AS"]),
         ("SELECT A = D AS X", "COMPARISON-TYPES-NOT-SAME", not_same("EQUALS", "BIGINT", "DOUBLE"), ["A =", "D AS"]),
         ("SELECT D <.2 A AS X", "COMPARISON-TYPES-NOT-SAME", not_same("LESS_THAN", "DOUBLE", "BIGINT"),
          ["D <", "A AS"]),
         ("SELECT M BETWEEN A AND D AS X", "COMPARISON-TYPES-NOT-SAME",
          "Comparison BETWEEN() types must be strictly the same, got expr=DECIMAL(10,2), lower=DECIMAL(20,0), "
          "upper=DOUBLE", ["M BETWEEN", "D AS"]),
         ("SELECT D = D AS X", "COMPARISON-DIGITS-EMPTY",
          "Digits parameter must be provided for floating point comparisons", ["D =", "D AS"]),
         ("SELECT D BETWEEN D AND D AS X", "COMPARISON-DIGITS-EMPTY",
          "Digits parameter must be provided for floating point comparisons", ["D BETWEEN", "D AS"]),
         ("SELECT D <=.16 D AS X", "COMPARISON-DIGITS-OUT-OF-RANGE",
          "Digits parameter must be a positive BIGINT between 0 and 15, got 16", ["D <=", "D AS"]),
         ("SELECT A =.2 A AS X", "COMPARISON-DIGITS-NOT-EMPTY",
          "Digits parameter must be empty for non-floating point comparisons", ["A =", "A AS"]),
         ("SELECT A IS NULL AS X", "COMPARISON-TYPE-EMPTY",
          "Comparison IS_NULL() type parameter must be provided, got EmptyExpr(type=None)", ["A IS", "NULL AS"]),
         ("SELECT A IS NOT NULL::VARCHAR AS X", "COMPARISON-TYPE-MISMATCH",
          "Comparison IS_NOT_NULL() type parameter must be the same as the expression type, got BIGINT and VARCHAR",
          ["A IS", "VARCHAR"]),
         ("SELECT S IS DISTINCT FROM A AS X", "COMPARISON-TYPE-MISMATCH",
          "Comparison NOT_DISPLAYS_AS() types must be the same, got VARCHAR and BIGINT", ["S IS", "A AS"]),
         ("SELECT GREATEST(A, S) AS X", "OPERATOR-SIGNATURE-UNKNOWN",
          "Unexpected parameter types in GREATEST(BIGINT, VARCHAR) when defining feature X. "
          "Expected: GREATEST(T, T...) where all parameters have the same type.", ["GREATEST", ")"])),
    *rows("conditional",
         ("SELECT CASE WHEN FLAG THEN S ELSE A END AS X", "CASE_WHEN-MIXED-TYPES",
          "CASE WHEN branches must all have the same type: ['VARCHAR', 'BIGINT']", ["CASE", "END"]),
         ("SELECT CASE I WHEN 1 THEN S END AS X", "CASE_WHEN_VALUE-WHEN_BASE-VALUES_TO_MATCH-TYPE-MISMATCH",
          "CASE_WHEN_VALUE() when_base and values_to_match must have the same type, got INT and ARRAY<BIGINT>",
          ["CASE", "END"]),
         ("SELECT IF(A, I, A) AS X", "IF-CONDITION-NOT-BOOLEAN", "IF() condition must be a BOOLEAN", ["IF", ")"]),
         ("SELECT IF(FLAG, S, A) AS X", "IF-MIXED-TYPES",
          "IF() true_value and false_value must have the same type: ['VARCHAR', 'BIGINT']", ["IF", ")"]),
         ("SELECT COALESCE(I, A) AS X", "OPERATOR-SIGNATURE-UNKNOWN",
          "Unexpected parameter types in COALESCE(INT, BIGINT) when defining feature X. "
          "Expected: COALESCE(T, T...) where all parameters have the same type.", ["COALESCE", ")"])),
    *rows("cast",
         ("SELECT CAST(DT AS BIGINT) AS X", "CAST-INVALID-PAIR-OTHER",
          f"Invalid conversion when using CAST for feature X: DATE -> BIGINT. Valid conversions are: {CAST_PAIRS}.",
          ["CAST", ")"]),
         ("SELECT CAST(AR AS VARCHAR) AS X", "CAST-INVALID-PAIR-ARRAY",
          "Invalid conversion when using CAST for feature X: Arrays can only be cast as arrays.", ["CAST", ")"]),
         ("SELECT CAST(R AS VARCHAR) AS X", "CAST-INVALID-PAIR-ROW",
          "Invalid conversion when using CAST for feature X: Rows can only be cast as rows.", ["CAST", ")"])),
    *rows("constructor",
         ("SELECT ARRAY[S, A] AS X", "ARRAY-CONSTRUCTOR-MIXED-TYPES",
          "Array elements must all have the same type family: ['VARCHAR', 'BIGINT']", ["ARRAY", "]"]),
         # an untyped NULL is a family of its own
         ("SELECT ARRAY[NULL, A] AS X", "ARRAY-CONSTRUCTOR-MIXED-TYPES",
          "Array elements must all have the same type family: ['UNSPECIFIED', 'BIGINT']", ["ARRAY", "]"])),
]


@pytest.mark.parametrize("query, code, message, points_at", REFUSED)
def test_each_refusal_has_its_code_message_and_location(query, code, message, points_at):
    with pytest.raises(UserException) as err:
        typed_query(query)
    assert (err.value.code, err.value.message) == (code, message)
    assert err.value.extensions["feature_name"] == "X"
    after_select = len("SELECT ")
    assert [(loc.line, loc.column) for loc in err.value.location] == [
        (1, query.index(text, after_select)) for text in points_at]
