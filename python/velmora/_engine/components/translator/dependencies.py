"""Which features a feature reads: from its expressions, by the kind of its
function, upstream (loading every feature met into the container), recursively
among chosen features, and downstream.

`follow_feature_literals` says whether a literal that names a feature depends
on it; the operations that leave it unset refuse that state with the engine
error "FOLLOW-FEATURE-LITERALS-NOT-SET". A non-empty `additional_dependencies`
dict is the caller's own: the entry written for a function the global registry
does not know lands in it.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_dependencies = _core.translator.dependencies

extract_dependencies_from_expr = _dependencies.extract_dependencies_from_expr
compute_direct_dependencies_generic = _dependencies.compute_direct_dependencies_generic
compute_direct_dependencies = _dependencies.compute_direct_dependencies
get_upstream_dependencies = _dependencies.get_upstream_dependencies
compute_recursive_dependencies = _dependencies.compute_recursive_dependencies
get_downstream_features = _dependencies.get_downstream_features

__all__ = [
    "compute_direct_dependencies",
    "compute_direct_dependencies_generic",
    "compute_recursive_dependencies",
    "extract_dependencies_from_expr",
    "get_downstream_features",
    "get_upstream_dependencies",
]
