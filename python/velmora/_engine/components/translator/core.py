"""The per-layer computation: which features of a query are computed as
columns of which layer (one CTE per layer) and which are only passed on, and
the record `ComputeFeaturesPerLayerOutput` that carries it to the query
assembly. The container's `compute_features_per_layer` and `prepare_query`
run it on the container itself.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_core_module = _core.translator.core

ComputeFeaturesPerLayerOutput = _core_module.ComputeFeaturesPerLayerOutput
compute_features_per_layer = _core_module.compute_features_per_layer
_node_positions_to_layers = _core_module._node_positions_to_layers
_plan_to_layers_with_report = _core_module._plan_to_layers_with_report

__all__ = ["ComputeFeaturesPerLayerOutput", "compute_features_per_layer"]
