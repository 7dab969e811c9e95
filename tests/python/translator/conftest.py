import contextvars

import pytest

from velmora._engine.components.parser import parser_py, syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import AntlrActions, ParserOpts
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function
from velmora._engine.datamodel.functions.registry import get_global_function_registry
from velmora._engine.shared import context_state

# The small catalogue the tests call: names of their own, so that the real
# catalogue (registered process-wide) never meets them.
CATALOGUE = {
    "FB_SCALE": (["x", "factor", "offset"], ["FB_SC"]),
    "FB_PAIR": (["left", "right"], []),
    "AGG_FB_TOTAL": (["expr", "group_by"], []),
}


@pytest.fixture(scope="session", autouse=True)
def catalogue():
    registry = get_global_function_registry()
    for name, (positions, aliases) in CATALOGUE.items():
        if registry.get_function(name) is None:
            register_function()(lambda: FunctionConfig(name=name, positions=positions, aliases=aliases))()


def native_road(query):
    return sb.parse_actions(query, ParserOpts(debug=False)).unwrap()


def interpreter_road(query):
    actions, _ = parser_py.parse_query(query)
    return AntlrActions(actions=actions)


ROADS = [native_road, interpreter_road]


@pytest.fixture(params=ROADS, ids=["native", "interpreter"])
def parse(request):
    """Parses a query into its actions on one of the two roads."""
    return request.param


@pytest.fixture
def in_request():
    """Runs a body in a context of its own with the output level "default"
    and returns its result and the outputs it wrote there."""

    def run(body):
        def scoped():
            context_state.set_output_data_stack("default")
            result = body()
            return result, dict(context_state.get_output_data().get("default", {}))

        return contextvars.Context().run(scoped)

    return run
