import subprocess
import sys

import pytest
from pydantic import ValidationError

from velmora._engine.datamodel.permissions.Permission import Permission
from velmora._engine.shared.base_model import iBaseModel

REQUIRED = {
    "permission_id": "p1",
    "email": "ann@example.com",
    "privilege": "READ",
    "namespace": "sales",
    "allow_deny": "allow",
}


def test_datamodel_package_defines_nothing():
    code = "import velmora._engine.datamodel as d; print([n for n in vars(d) if not n.startswith('__')])"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "[]"


def test_permission_is_a_base_record_with_declared_fields():
    assert issubclass(Permission, iBaseModel)
    assert list(Permission.model_fields) == [
        "permission_id", "email", "user_group", "privilege", "role", "namespace", "namespace_group", "allow_deny"]


def test_required_fields_only_leave_optional_ones_none():
    p = Permission(**REQUIRED)
    assert (p.user_group, p.role, p.namespace_group) == (None, None, None)
    assert p.model_dump() == {**REQUIRED, "user_group": None, "role": None, "namespace_group": None}
    # No rule restricts allow_deny or relates the fields.
    assert Permission(**{**REQUIRED, "allow_deny": "maybe", "user_group": "admins"}).allow_deny == "maybe"


def test_copy_with_update_leaves_the_original():
    p = Permission(**REQUIRED)
    q = p.model_copy(update={"role": "analyst"})
    assert q.role == "analyst" and p.role is None and q.email == p.email


@pytest.mark.parametrize("missing", sorted(REQUIRED))
def test_each_required_field_must_be_given(missing):
    with pytest.raises(ValidationError):
        Permission(**{k: v for k, v in REQUIRED.items() if k != missing})


def test_fields_are_validated():
    with pytest.raises(ValidationError):
        Permission(**{**REQUIRED, "email": 5})
    with pytest.raises(TypeError):
        Permission("p1", "a", "READ", "sales", "allow")  # keyword construction only


def test_base_record_holds_engine_objects():
    class EngineThing:
        pass

    class Holder(iBaseModel):
        thing: EngineThing
        items: list[int] = []

    marker = EngineThing()
    h = Holder(thing=marker)
    assert h.thing is marker and h.model_dump()["items"] == []
    assert h.model_copy(update={"items": [1]}).items == [1]
    with pytest.raises(ValidationError):
        Holder(thing="not the engine's")
