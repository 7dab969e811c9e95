"""The engine's error objects.

`UserException` reports a fault in what the user wrote, `ApplicationException`
a fault of the engine. Errors raised inside the native core arrive here as
instances of these same classes.
"""

from enum import Enum

import structlog

from velmora._engine import _core

logger = structlog.get_logger()


class ErrorCode(str, Enum):
    INVALID_ARGUMENT_COUNT = "INVALID-ARGUMENT-COUNT"


def _check_fields(message, location, extensions):
    if not isinstance(message, str):
        raise TypeError(f"message must be a str, not {type(message).__name__}")
    if location is not None and not isinstance(location, list):
        raise TypeError(f"location must be a list or None, not {type(location).__name__}")
    if extensions is not None and not isinstance(extensions, dict):
        raise TypeError(f"extensions must be a dict or None, not {type(extensions).__name__}")


class UserException(Exception):
    def __init__(self, code, message, location=None, extensions=None):
        if isinstance(code, ErrorCode):
            code = code.value
        elif not isinstance(code, str):
            raise TypeError(f"code must be an ErrorCode or a str, not {type(code).__name__}")
        _check_fields(message, location, extensions)
        super().__init__()
        self.code = str(code)
        self.message = message
        self.location = location
        # The caller's own map is kept, so it sees the added context too.
        self.extensions = extensions
        if extensions is not None and "feature_name" in extensions:
            extensions["context"] = f"This error occurred while defining feature '{extensions['feature_name']}'"

    def __repr__(self):
        return f"UserException(code={self.code!r}, message={self.message!r})"


class ApplicationException(Exception):
    def __init__(self, code, message, location=None, extensions=None):
        if not isinstance(code, str):
            raise TypeError(f"code must be a str, not {type(code).__name__}")
        _check_fields(message, location, extensions)
        super().__init__()
        self.code = code
        self.message = message
        self.location = location
        self.extensions = extensions

    def __repr__(self):
        return f"ApplicationException(code={self.code!r}, message={self.message!r})"


class UnauthorizedError(Exception):
    def __init__(self, message):
        self.message = message
        super().__init__(message)


def invalid_argument_count(function_name, expected, actual, location=None, feature_name=None):
    """The argument-count error of a call, returned for the caller to raise."""
    if not isinstance(function_name, str):
        raise TypeError("function_name must be a str")
    for name, count in (("expected", expected), ("actual", actual)):
        if not isinstance(count, int) or isinstance(count, bool):
            raise TypeError(f"{name} must be an int")
    if location is not None and not isinstance(location, list):
        raise TypeError("location must be a list or None")
    if feature_name is not None and not isinstance(feature_name, str):
        raise TypeError("feature_name must be a str or None")
    return _core.shared.invalid_argument_count(function_name, expected, actual, location, feature_name)
