"""The access interface of the interpreter-side runtime's parse contexts.

Importing this module gives every `ParserRuleContext` of the runtime the
methods `safe_get`, `hasattr` and `getInputStream` that the native tree's
nodes offer, and defines the text, hash, class-name and identifier functions
of the interpreter-side parse-context strategy.
"""

from antlr4 import ParserRuleContext
from antlr4.Token import CommonToken
from antlr4.tree.Tree import TerminalNode

from velmora._engine.components.parser.utils import remove_quotes
from velmora._engine.shared.exceptions import ApplicationException
from velmora._engine.shared.utils import alphanum_hash


def _split(attr_expr):
    if attr_expr.endswith("()"):
        return attr_expr[:-2], True
    return attr_expr, False


def ctx_safe_get(self, *attr_exprs, default=None):
    current = self
    for attr_expr in attr_exprs:
        name, call = _split(attr_expr)
        current = getattr(current, name, None)
        if current is None:
            return default
        if call:
            current = current()
    return current


def ctx_hasattr(self, attr_expr):
    try:
        name, call = _split(attr_expr)
        if not hasattr(self, name):
            return False
        value = getattr(self, name)
        if not call and callable(value):
            raise ApplicationException(
                "ATTRIBUTE-IS-METHOD",
                f"Attribute {name} is a method, but it was not checked as a method. "
                "You need to add the () at the end of the attribute name.",
            )
        if call:
            return value() is not None
        return value is not None
    except Exception as _exc:
        raise ApplicationException(
            "ERROR-IN-CTX-HASATTR", f"ctx_hasattr(attr_expr={attr_expr!r}) raised an exception: _exc={_exc!r}"
        ) from _exc


def ctx_get_input_stream(self):
    return self.parser.getInputStream().getText(self.start, self.stop)


ParserRuleContext.safe_get = ctx_safe_get
ParserRuleContext.hasattr = ctx_hasattr
ParserRuleContext.getInputStream = ctx_get_input_stream


def get_class_name_py(ctx):
    name = type(ctx).__name__
    at = name.find("Context")
    return name if at < 0 else name[:at]


def _position_text(ctx):
    if ctx is None:
        return "NONE"
    if isinstance(ctx, str):
        return ctx
    if isinstance(ctx, bool):
        return "True" if ctx else "False"
    if isinstance(ctx, TerminalNode):
        return f"terminal-{ctx.symbol.line}-{ctx.symbol.column}"
    if isinstance(ctx, CommonToken):
        return f"token-{ctx.line}-{ctx.column}"
    return f"rule-{ctx.start.line}-{ctx.start.column}-{ctx.stop.line}-{ctx.stop.column}"


def get_hash_py(ctx):
    try:
        return "ID_" + alphanum_hash(_position_text(ctx))
    except Exception as _exc:
        raise ApplicationException(
            "ERROR-IN-GET-HASH", f"A problem happened in get_hash(ctx={ctx!r}): _exc={_exc!r}"
        ) from _exc


def get_text_py(ctx, escaped=False):
    if ctx is None:
        return None
    try:
        output = ctx.text if hasattr(ctx, "text") else ctx.getText()
        output = remove_quotes(output)
        if escaped:
            output = output.replace('"', "&quot;").replace("<EOF>", "(EOF)")
        return output
    except Exception as _exc:
        raise ApplicationException(
            "ERROR-WHILE-GETTING-TEXT-FROM-CTX", f"Error while getting text from ctx: ctx={ctx!r}. _exc={_exc!r}."
        ) from _exc


def raise_if_feature_used_still_id_py(value):
    if not isinstance(value, str):
        raise ApplicationException(
            "VALUE-MUST-BE-STR", f"value={value!r} must be a str, not type(value)={type(value)!r}"
        )
    if value.startswith("ID_"):
        raise ApplicationException("FEATURE-USED-STILL-AS-ID", f"Feature used still as id: {value}.")
    return value
