"""`rewrite_external_ml(local_features)`: accepts a container and leaves it
as it is."""

from velmora._engine import _core

rewrite_external_ml = _core.translator.rewrites.rewrite_external_ml.rewrite_external_ml
