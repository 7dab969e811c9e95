"""Small normalising passes of the base container.

- `rewrite_element_at_key_or_keys(local_features)`: every ELEMENT_AT_KEY /
  ELEMENTS_AT_KEY feature gets a "base" naming the array its index was built on.
- `rewrite_bind_value(local_features)`: every BIND_VALUE becomes a BIND_VALUES
  over a generated one-element array feature "UNNAMED_FEATURE_" + hash.
- `rewrite_bound_feature_definitions(local_features, strict_mode=False)`: a
  BIND_VALUES over an array feature that binds a feature defined by a formula
  is refused in strict mode ("BOUND-FEATURE-NOT-INPUT", naming the INPUT
  definition to write); otherwise that feature becomes such an INPUT.
"""

from velmora._engine import _core

_r = _core.translator.rewrites

rewrite_element_at_key_or_keys = _r.rewrite_element_at_key_or_keys
rewrite_bind_value = _r.rewrite_bind_value
rewrite_bound_feature_definitions = _r.rewrite_bound_feature_definitions
