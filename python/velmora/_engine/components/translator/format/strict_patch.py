"""Rewrites that put a parsed query into the canonical strict syntax before
it is formatted: `apply_strict_patches(local_features)` edits the features'
stylistic details in place; `fix_bind_positions(const_features,
with_features, select_features, for_features, local_features)` moves binding
features from WITH to FOR and orders FOR by declaration order, returning the
four lists (CONST and SELECT as given)."""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_format = _core.format

_BIND_FUNCTIONS = _format._BIND_FUNCTIONS
apply_strict_patches = _format.apply_strict_patches
fix_bind_positions = _format.fix_bind_positions
_get_decl_order = _format._get_decl_order

__all__ = ["apply_strict_patches", "fix_bind_positions"]
