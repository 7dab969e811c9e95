"""Engine objects answer templates and the host from one member table: the
same members, the same results and the same refusals either way."""

import pytest

from velmora._engine.datamodel.expr_and_features.classes import Expression, LocalFeatures, create_feature_or_raise
from velmora._engine.datamodel.types.Type import deserialize_type
from velmora._engine.shared.enums import LanguageEnum
from velmora._engine.shared.jinja import TemplateCompiled

ROW = deserialize_type("ROW<a DECIMAL(10,2), b ARRAY<DATE>>")
IDENT = Expression.Identifier("F")
FEATURE = create_feature_or_raise(name="F", function="ADD", params={"a": Expression.LiteralBigint(1)})
FEATURE.feature_type = ROW
CONTAINER = LocalFeatures({"F": FEATURE})


def through_template(obj, method, args, kwargs):
    return TemplateCompiled("{{ o." + method + "(*a, **k) }}").render(o=obj, a=args, k=kwargs)


@pytest.mark.parametrize(
    "obj, method, args, kwargs",
    [
        (ROW, "serialize", (LanguageEnum.TRINO,), {"include_parameters": False}),
        (ROW.fields[0].field_type, "serialize", ("OLVEX",), {}),
        (ROW, "is_row", (), {}),
        (IDENT, "get_type", (), {"local_features": CONTAINER}),
        (IDENT, "get_value_feature_name", (), {}),
        (FEATURE, "is_empty", (), {}),
        (CONTAINER, "get", ("F",), {}),
        (CONTAINER, "get", ("Z", "fallback"), {}),
        (CONTAINER, "available_features_named", (), {}),
    ],
)
def test_results_agree(obj, method, args, kwargs):
    assert through_template(obj, method, args, kwargs) == str(getattr(obj, method)(*args, **kwargs))


@pytest.mark.parametrize(
    "obj, method, args, kwargs, message",
    [
        (ROW, "serialize", ("KLINGON",), {}, "serialize() language must be a LanguageEnum member, not str: 'KLINGON'"),
        (ROW, "serialize", (LanguageEnum.OLVEX,), {"depth": "1"}, "serialize() depth must be an int or None, not str: '1'"),
        (ROW, "is_row", (1,), {}, "is_row() takes 0 positional arguments but 1 were given"),
        (IDENT, "get_type", (), {"local_features": 1}, "get_type() local_features must be a LocalFeatures or None, not int"),
        (IDENT, "set_type", (), {}, "set_type() missing 1 required positional argument: 'type'"),
        (CONTAINER, "get", ("F",), {"name": "F"}, "get() got multiple values for argument 'name'"),
        (CONTAINER, "subset", (), {"names": ["F"]}, "subset() got an unexpected keyword argument 'names'"),
        (FEATURE, "model_copy", ({},), {}, "model_copy() takes 0 positional arguments but 1 were given"),
    ],
)
def test_refusals_agree(obj, method, args, kwargs, message):
    with pytest.raises(TypeError) as host:
        getattr(obj, method)(*args, **kwargs)
    with pytest.raises(TypeError) as template:
        through_template(obj, method, args, kwargs)
    assert str(template.value) == message
    # model_copy takes the host's UUID objects in its update and is bound with
    # the interpreter's own argument handling.
    if method != "model_copy":
        assert str(host.value) == message


def test_attributes_agree():
    text = "{{ t.fields[0].name }} {{ t.fields[1].field_type.element_type }} {{ f.feature_type }} {{ f.params['a'].kind }}"
    assert TemplateCompiled(text).render(t=ROW, f=FEATURE) == (
        f"{ROW.fields[0].name} {ROW.fields[1].field_type.element_type} {FEATURE.feature_type} {FEATURE.params['a'].kind}"
    )
