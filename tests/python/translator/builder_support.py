"""What the feature builder's tests share: a small catalogue of their own
and the two parse roads."""

from velmora._engine.components.parser import parser_py, syntax_bridge as sb
from velmora._engine.components.parser.antlr.models import AntlrActions, ParserOpts
from velmora._engine.datamodel.functions.function import FunctionConfig, register_function
from velmora._engine.datamodel.functions.registry import get_global_function_registry

# The small catalogue the tests call: names of their own, so that the real
# catalogue (registered process-wide) never meets them.
CATALOGUE = {
    "FB_SCALE": (["x", "factor", "offset"], ["FB_SC"]),
    "FB_PAIR": (["left", "right"], []),
    "AGG_FB_TOTAL": (["expr", "group_by"], []),
}


def register_catalogue():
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
