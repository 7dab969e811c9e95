"""The caller's identity, chosen once when this module is first imported.

`velmora._engine.shared.identity_scope_local` is always installed and exports
the base class `IdentityScope` (with `local()` and `allow_persistence()`).
`velmora._engine.shared.identity_scope_managed` is installed only in the
server deployment and also exports `RestrictedIdentityScope`, `web_guest()`
and `pip_guest()`. In the client package the managed module is absent and
only the local identity exists.

The rest of the engine imports `IdentityScope` from here and never names
either module.
"""

from velmora._engine.shared.identity_scope_local import *  # noqa: F403

try:
    # Its names replace same-named local ones. An import that fails halfway
    # binds none of them, since a star import binds only after loading.
    from velmora._engine.shared.identity_scope_managed import *  # noqa: F403
except ImportError:
    pass
