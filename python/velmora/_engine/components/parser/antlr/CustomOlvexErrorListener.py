"""The error listener of the interpreter-side parser: every problem the
runtime reports becomes a record in one of two lists."""

from antlr4.error.ErrorListener import ErrorListener

from velmora._engine.datamodel.misc.models import Location


def _require(kind, **values):
    for name, value in values.items():
        if not isinstance(value, kind) or (kind is int and isinstance(value, bool)):
            raise TypeError(f"{name} must be a {kind.__name__}, not {type(value).__name__}")


class CustomOlvexErrorListener(ErrorListener):
    def __init__(self):
        super().__init__()
        self.warnings = []
        self.errors = []

    def syntaxError(self, recognizer, offendingSymbol, line, column, msg, e):
        _require(int, line=line, column=column)
        _require(str, msg=msg)
        self.errors.append({
            "code": "SYNTAX-ERROR-IN-PARSING",
            "message": msg,
            "location": Location(line=line, column=column),
            "extensions": {"offendingSymbol": offendingSymbol},
        })

    def _warn(self, code, operation, start_index, stop_index, key, value):
        _require(int, startIndex=start_index, stopIndex=stop_index)
        self.warnings.append({
            "code": code,
            "message": f"{operation} at {start_index}-{stop_index}: {value}",
            "location": Location(line=start_index, column=stop_index),
            "extensions": {key: value},
        })

    def reportAmbiguity(self, recognizer, dfa, startIndex, stopIndex, exact, ambigAlts, configs):
        self._warn("AMBIGUITY-DETECTED", "reportAmbiguity", startIndex, stopIndex, "ambigAlts", ambigAlts)

    def reportAttemptingFullContext(self, recognizer, dfa, startIndex, stopIndex, conflictingAlts, configs):
        self._warn("FULL-CONTEXT-ATTEMPT", "reportAttemptingFullContext", startIndex, stopIndex,
                   "conflictingAlts", conflictingAlts)

    def reportContextSensitivity(self, recognizer, dfa, startIndex, stopIndex, prediction, configs):
        self._warn("CONTEXT-SENSITIVITY", "reportContextSensitivity", startIndex, stopIndex,
                   "prediction", prediction)

    def get_errors(self):
        return self.errors

    def get_warnings(self):
        return self.warnings
