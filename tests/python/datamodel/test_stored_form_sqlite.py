import contextvars
import json
import threading
import uuid

import pytest
import structlog
from sqlalchemy import inspect
from sqlmodel import Session, SQLModel, create_engine, select

from velmora._engine.datamodel.expr_and_features.classes import (
    ArrayExpr,
    Expression,
    Feature,
    LocalFeatures,
    create_feature_or_raise,
)
from velmora._engine.datamodel.features import converters
from velmora._engine.datamodel.features.converters import (
    Feature_to_SQLMFeature,
    Feature_to_SQLMFeatureComputed,
    SQLMFeature_to_Feature,
    dict_to_expr,
    expr_to_dict,
    params_dict_to_params_expr,
    params_expr_to_params_dict,
)
from velmora._engine.datamodel.features.models import SQLMFeature, SQLMFeatureComputed
from velmora._engine.datamodel.types.Type import ScalarType, deserialize_type
from velmora._engine.shared.enums import FeatureStatusEnum
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.identity_scope import IdentityScope
from velmora._engine.shared.user_context_state import cv_user_context


def in_fresh_context(fn):
    return contextvars.Context().run(fn)


def with_identity(project_id, fn):
    def body():
        cv_user_context.set(IdentityScope(id="u1", project_id=project_id))
        return fn()

    return in_fresh_context(body)


def sample_feature():
    inner = create_feature_or_raise(
        name="UNNAMED_1", function="MULTIPLY", params={"a": Expression.Identifier("VL.S.PRICE")}
    )
    inner.feature_type = ScalarType(name="DOUBLE")
    return Feature(
        name="VL.S.TAX",
        function="ADD",
        params={
            "a": Expression.Identifier("VL.S.PRICE"),
            "b": Expression.Literal(value=0.2, type_="DOUBLE"),
            "flag": Expression.Literal(value=False, type_="BOOLEAN"),
            "fields": Expression.LiteralFieldList(["x", "y"]),
            "empty_list": ArrayExpr(value=[]),
            "where": Expression.Empty(),
            "as": Expression.LiteralType(deserialize_type("DECIMAL(10,2)")),
        },
        feature_type=deserialize_type("DECIMAL(10,2)"),
        status=FeatureStatusEnum.BETA,
        description="tax",
        unnamed_dependencies={"UNNAMED_1": inner},
        computed_properties={"is_impure": False},
        dependencies={"VL.S.PRICE": 1, "UNNAMED_1": 1},
    )


def container(f):
    return LocalFeatures({f.name: f, "VL.S.PRICE": create_feature_or_raise(name="VL.S.PRICE", function="INPUT", params={})})


@pytest.fixture
def engine(tmp_path):
    eng = create_engine(f"sqlite:///{tmp_path / 'registry.db'}")
    SQLModel.metadata.create_all(eng)
    yield eng
    eng.dispose()


def test_tables_have_the_fixed_columns(engine):
    columns = {t: [c["name"] for c in inspect(engine).get_columns(t)] for t in ("features", "features_computed")}
    assert columns["features"] == [
        "id", "project_id", "name", "function", "params", "meta", "status", "description",
        "unnamed_dependencies", "position", "created_at", "created_by", "updated_at", "updated_by",
    ]
    assert columns["features_computed"] == [
        "id", "project_id", "datatype", "signature", "dependencies", "restrictions", "properties", "inputs", "formula",
    ]


def test_a_feature_persists_and_reads_back_equal(engine):
    f = sample_feature()
    rows = with_identity("proj-1", lambda: (Feature_to_SQLMFeature(f), Feature_to_SQLMFeatureComputed(f, container(f))))
    with Session(engine) as session:
        session.add_all(rows)
        session.commit()
    with Session(engine) as session:
        stored = session.exec(select(SQLMFeature).where(SQLMFeature.name == "VL.S.TAX")).one()
        computed = session.exec(select(SQLMFeatureComputed).where(SQLMFeatureComputed.id == stored.id)).one()
        assert (stored.project_id, computed.project_id) == ("proj-1", "proj-1")
        assert stored.id == f.id and isinstance(stored.id, uuid.UUID)
        assert stored.status == "BETA"
        assert stored.params["b"] == {"kind": "LITERAL", "type": "DOUBLE", "value": 0.2}
        assert stored.params["flag"] == {"kind": "LITERAL", "type": "BOOLEAN", "value": False}
        assert stored.params["empty_list"] == {"kind": "ARRAY", "value": []}
        assert stored.params["as"] == {"kind": "LITERAL", "type": "TYPE", "value": "DECIMAL(10,2)"}
        assert stored.unnamed_dependencies["UNNAMED_1"]["feature_type"] == "DOUBLE"
        assert computed.datatype == "DECIMAL(10,2)"
        assert computed.inputs == ["VL.S.PRICE"]
        back = SQLMFeature_to_Feature(stored, computed)
    assert back == f
    assert back.unnamed_dependencies["UNNAMED_1"] == f.unnamed_dependencies["UNNAMED_1"]
    # Rows whose JSON columns arrive as text read the same.
    stored.params, computed.dependencies = json.dumps(stored.params), json.dumps(computed.dependencies)
    assert SQLMFeature_to_Feature(stored, computed) == f
    # The JSON columns hold standard JSON that other readers can parse.
    with engine.connect() as conn:
        raw = conn.exec_driver_sql("SELECT params, unnamed_dependencies FROM features").one()
    assert json.loads(raw[0])["a"] == {"kind": "IDENTIFIER", "value": "VL.S.PRICE"}
    assert json.loads(raw[1])["UNNAMED_1"]["status"] == "DEV"


def test_without_an_identity_the_project_is_empty():
    f = sample_feature()
    row, computed = in_fresh_context(
        lambda: (Feature_to_SQLMFeature(f), Feature_to_SQLMFeatureComputed(f, local_features=None))
    )
    assert (row.project_id, computed.project_id) == ("", "")
    assert computed.inputs == []


def test_concurrent_requests_store_their_own_projects():
    f = sample_feature()
    results = {}
    barrier = threading.Barrier(2)

    def request(project):
        def body():
            barrier.wait()
            results[project] = Feature_to_SQLMFeature(f).project_id

        with_identity(project, body)

    threads = [threading.Thread(target=request, args=(p,)) for p in ("p-a", "p-b")]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == {"p-a": "p-a", "p-b": "p-b"}


def test_expression_conversions_and_their_errors():
    entry = expr_to_dict(Expression.LiteralType(ScalarType(name="BIGINT")))
    assert entry == {"kind": "LITERAL", "type": "TYPE", "value": "BIGINT"}
    assert list(entry) == ["kind", "type", "value"]
    assert dict_to_expr(entry).get_value_type() == ScalarType(name="BIGINT")
    params = {"a": Expression.Identifier("X"), "b": Expression.Empty()}
    assert params_dict_to_params_expr(params_expr_to_params_dict(params)) == params
    assert params_expr_to_params_dict(None) == {} == params_dict_to_params_expr(None)
    with pytest.raises(ApplicationException) as err:
        expr_to_dict("X")
    assert (err.value.code, err.value.message) == ("EXPR-MUST-BE-AN-EXPR", "X must be an Expr, not <class 'str'>.")
    with pytest.raises(ApplicationException) as err:
        dict_to_expr({"kind": "ROW", "value": []})
    assert err.value.code == "TYPE-NOT-SUPPORTED"
    with pytest.raises(KeyError):
        dict_to_expr({"kind": "LITERAL", "value": 1})
    with pytest.raises(TypeError):
        dict_to_expr([("kind", "EMPTY")])


def test_reading_requires_a_datatype_and_warning_names_a_type_that_reads_back_differently():
    f = sample_feature()
    row = Feature_to_SQLMFeature(f)
    computed = Feature_to_SQLMFeatureComputed(f, None)
    computed.datatype = None
    with pytest.raises(ApplicationException) as err:
        SQLMFeature_to_Feature(row, computed)
    assert err.value.message == "sqlm_feature_computed.datatype is None for sqlm_feature.name='VL.S.TAX'"

    f.feature_type = ScalarType(name="INTEGER")
    with structlog.testing.capture_logs() as logs:
        computed = Feature_to_SQLMFeatureComputed(f, None)
    assert computed.datatype == "INTEGER"
    assert [(entry["log_level"], entry["event"]) for entry in logs] == [
        (
            "warning",
            "Feature VL.S.TAX has feature_type_deserialized=ScalarType(name='INT') different from "
            "feature_type=ScalarType(name='INTEGER'). feature_type_serialized='INTEGER'",
        )
    ]
    assert converters.logger is not None
