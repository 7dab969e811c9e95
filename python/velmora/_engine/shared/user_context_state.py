"""The caller's identity for the running request."""

from velmora._engine import _core

cv_user_context = _core.shared.user_context_state.cv_user_context
