"""The external call rewrite: every EXTERNAL_SQL or EXTERNAL_VIEW feature N
becomes a query feature (N + "_query", upper-cased) whose SQL adds the
column "final_row" to the declared query, and an extract feature, under N,
that reads that column as a row of the fields the request uses.

`external_call_rewrite(local_features)` rewrites the container in place.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

external_call_rewrite = _core.translator.rewrites.external_call_rewrite
