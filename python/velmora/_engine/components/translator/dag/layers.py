"""Layers of a dependency map: the level-by-level order, the reduction of a
graph to its explicit names, the isolation of names computed alone, the
layer bounds, the layer plan, its validation and the audit text."""

from velmora._engine import _core

_layers = _core.translator.dag.layers

get_topological_layers = _layers.get_topological_layers
filter_dag_preserve_dependencies = _layers.filter_dag_preserve_dependencies
_get_explicit_dependencies = _layers._get_explicit_dependencies
compute_total_deps = _layers.compute_total_deps
add_isolation_constraints = _layers.add_isolation_constraints
compute_layer_bounds = _layers.compute_layer_bounds
create_layer_plan = _layers.create_layer_plan
validate_layer_plan = _layers.validate_layer_plan
return_audit_layers = _layers.return_audit_layers

__all__ = [
    "add_isolation_constraints",
    "compute_layer_bounds",
    "compute_total_deps",
    "create_layer_plan",
    "filter_dag_preserve_dependencies",
    "get_topological_layers",
    "return_audit_layers",
    "validate_layer_plan",
]
