"""`method_rewrite(local_features)`: every TRANSFORM feature becomes the
function of its "method" (`METHOD_TO_FUNCTION`; TRANSFORM_U when the method is
empty) and loses that parameter. Another method is the user error
"TRANSFORM-METHOD-NOT-FOUND"."""

from velmora._engine import _core

_r = _core.translator.rewrites

METHOD_TO_FUNCTION = _r.METHOD_TO_FUNCTION
method_rewrite = _r.method_rewrite
