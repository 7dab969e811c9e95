"""The layering's audit ("ast_layering_audit") and the query writer's copy of
the layers ("compute features per layer (create)") are written only when
something reads them, from the layout as it was laid out. Read late, on every
case file, they are the outputs a request would have stored at once."""

import pytest

from velmora._engine import _core

from outputs_read_late import CASES, respond, store, stored_outputs  # noqa: F401 (store: the fixture)

OUTPUTS = {"ast_layering_audit": _core.shared.DeferredText,
           "compute features per layer (create)": _core.shared.DeferredValue}


def read(response, name):
    return [(ns, repr(response["data"][ns][key])) for ns, key, _ in stored_outputs(response, name)]


@pytest.mark.parametrize("case", CASES, ids=[case.name for case in CASES])
def test_layering_outputs_read_late_are_the_ones_written_at_once(store, case):
    late, eager = respond(store, case.text), respond(store, case.text, deferred=False)
    for name, deferred in OUTPUTS.items():
        held = stored_outputs(late, name)
        assert held and all(type(value) is deferred for _, _, value in held)
        # The request's own wait for a reader; a nested request's may be read by the request.
        assert all(not value.written for ns, _, value in held if ns == "default.default")
        assert read(late, name) == read(eager, name)
