"""What the request benchmarks share: running one call as a request of the
local user against a registry store, and reading the resident set."""
import contextvars
import re
from pathlib import Path


def in_request(store, fn):
    """`fn()` as a request of the local user with `store` as the registry,
    in a context of its own, the request's state reset after it."""
    # Imported here: a benchmark's parent process, which only starts the
    # measured ones, need not load the engine.
    from velmora._engine.shared.context_state import registry_store_scope, reset_context_state
    from velmora._engine.shared.identity_scope import IdentityScope
    from velmora._engine.shared.user_context_state import cv_user_context

    def run():
        cv_user_context.set(IdentityScope.local())
        with registry_store_scope(store):
            try:
                return fn()
            finally:
                reset_context_state()

    return contextvars.copy_context().run(run)


def resident_kib():
    """The resident set now and at its peak since the last reset, in KiB."""
    status = Path("/proc/self/status").read_text()
    return tuple(int(re.search(rf"{key}:\s+(\d+)", status).group(1)) for key in ("VmRSS", "VmHWM"))
