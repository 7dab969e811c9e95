"""The identity selection takes the local module's names and, when the managed
module imports, the managed module's names over them."""

import importlib
import importlib.abc
import importlib.util
import sys
import textwrap

import pytest

from velmora._engine.shared import identity_scope_local

SELECTION = "velmora._engine.shared.identity_scope"
MANAGED = "velmora._engine.shared.identity_scope_managed"

MANAGED_SOURCE = """
from velmora._engine.shared.identity_scope_local import IdentityScope as _Base

__all__ = ["IdentityScope", "RestrictedIdentityScope", "web_guest", "pip_guest", "_server_only"]


class IdentityScope(_Base):
    def allow_persistence(self):
        return self.project_id != "guests"


class RestrictedIdentityScope(IdentityScope):
    def allow_persistence(self):
        return False


def web_guest():
    return RestrictedIdentityScope(id="web", project_id="guests")


def pip_guest():
    return RestrictedIdentityScope(id="pip", project_id="guests")


_server_only = True
not_exported = True
"""

# Binds names, then fails while loading: none of them may be taken.
MISSING_DEPENDENCY = """
def web_guest():
    return None

import velmora_identity_service_that_is_not_installed
"""

BROKEN = """
raise RuntimeError("managed identity misconfigured")
"""


class _SourceFinder(importlib.abc.MetaPathFinder, importlib.abc.Loader):
    """Serves the managed module from a text, as if it were installed."""

    def __init__(self, source):
        self.source = textwrap.dedent(source)

    def find_spec(self, fullname, path=None, target=None):
        if fullname == MANAGED:
            return importlib.util.spec_from_loader(fullname, self)
        return None

    def create_module(self, spec):
        return None

    def exec_module(self, module):
        exec(compile(self.source, "<identity_scope_managed>", "exec"), module.__dict__)


@pytest.fixture
def fresh_selection():
    """Imports the selection module anew, with or without a managed module."""
    saved = {name: sys.modules.get(name) for name in (SELECTION, MANAGED)}
    package = sys.modules["velmora._engine.shared"]
    saved_attrs = {name: getattr(package, name, None) for name in ("identity_scope", "identity_scope_managed")}
    finders = []

    def load(managed_source=None):
        for name in (SELECTION, MANAGED):
            sys.modules.pop(name, None)
        if managed_source is not None:
            finder = _SourceFinder(managed_source)
            sys.meta_path.insert(0, finder)
            finders.append(finder)
        return importlib.import_module(SELECTION)

    yield load
    for finder in finders:
        sys.meta_path.remove(finder)
    for name, module in saved.items():
        if module is None:
            sys.modules.pop(name, None)
        else:
            sys.modules[name] = module
    for name, value in saved_attrs.items():
        if value is None:
            if hasattr(package, name):
                delattr(package, name)
        else:
            setattr(package, name, value)


MANAGED_NAMES = ("RestrictedIdentityScope", "web_guest", "pip_guest")


@pytest.mark.parametrize("source", [None, MISSING_DEPENDENCY], ids=["absent", "missing dependency"])
def test_without_a_managed_module_the_local_names_stand(fresh_selection, source):
    selection = fresh_selection(source)
    assert selection.IdentityScope is identity_scope_local.IdentityScope
    for name in MANAGED_NAMES:
        assert not hasattr(selection, name)


def test_managed_names_replace_the_local_ones(fresh_selection):
    selection = fresh_selection(MANAGED_SOURCE)
    managed = sys.modules[MANAGED]
    assert selection.IdentityScope is managed.IdentityScope
    assert selection.IdentityScope is not identity_scope_local.IdentityScope
    for name in (*MANAGED_NAMES, "_server_only"):
        assert getattr(selection, name) is getattr(managed, name)
    assert not hasattr(selection, "not_exported")
    assert selection.web_guest().allow_persistence() is False


def test_a_managed_module_failing_otherwise_fails_the_selection(fresh_selection):
    with pytest.raises(RuntimeError, match="managed identity misconfigured"):
        fresh_selection(BROKEN)


def test_local_identity():
    identity = identity_scope_local.IdentityScope.local()
    assert isinstance(identity.id, str) and isinstance(identity.project_id, str)
    assert identity.allow_persistence() is True
    assert identity.to_json() == {"id": identity.id, "project_id": identity.project_id}
    # The encoder must reach `to_json`, so the identity offers neither of the
    # methods it tries first.
    assert not hasattr(identity, "to_dict") and not hasattr(identity, "model_dump")
