"""The template environment that every SQL and Olvex template shares.

`jinja_env` holds the global names, `template_cache` the per-context map of
compiled templates (keyed by the SHA-256 of their text), and
`TemplateCompiled` compiles a text at most once per cache and renders it.
The template engine itself lives in the native core.
"""

from collections.abc import MutableMapping

from velmora._engine._core import jinja as _impl


class TemplateError(Exception):
    """Base of the template engine's own errors."""


class TemplateSyntaxError(TemplateError):
    """A template text that does not compile."""

    def __init__(self, message, lineno):
        super().__init__(f"{message} (line {lineno})")
        self.message = message
        self.lineno = lineno


class TemplateRuntimeError(TemplateError):
    """A failure of the template language while rendering."""


class UndefinedError(TemplateRuntimeError):
    """A use of an undefined value other than printing, testing or iterating it."""


class SecurityError(TemplateRuntimeError):
    """A template asked for a member whose name begins with an underscore."""


class TemplateNotFound(TemplateError, LookupError):
    """A template named by include, import or extends: none can be loaded by name."""


class _Globals(MutableMapping):
    """The environment's global names. Entries added here reach every template;
    none is ever removed."""

    def __getitem__(self, name):
        return _impl.get_global(name)

    def __setitem__(self, name, value):
        if not isinstance(name, str):
            raise TypeError(f"global names must be str, not {type(name).__name__}")
        _impl.set_global(name, value)

    def __delitem__(self, name):
        raise TypeError("template globals cannot be removed")

    def __iter__(self):
        return iter(_impl.global_names())

    def __len__(self):
        return len(_impl.global_names())

    def __contains__(self, name):
        return isinstance(name, str) and name in _impl.global_names()


class _NoLoader:
    """Supplies no template by name: every template is compiled from text."""

    def get_source(self, environment, template):
        raise TemplateNotFound(template)


class TemplateEnvironment:
    def __init__(self):
        self.loader = _NoLoader()
        self.auto_reload = False
        self.globals = _Globals()

    def from_string(self, source):
        """The compiled form of a template text (not cached)."""
        return _impl.compile(source)


jinja_env = TemplateEnvironment()

TemplateCache = _impl.TemplateCache
# The context variable holding the map of compiled templates; a host may set
# a map of its own (a TemplateCache or any mapping) for a context.
template_cache = _impl.template_cache


class TemplateCompiled:
    def __init__(self, template):
        if not isinstance(template, str):
            raise TypeError(f"template must be a str, not {type(template).__name__}")
        self.source = template
        self._template = _impl.compiled_for(template)
        # render(**params): a native callable of its own, which receives the
        # caller's keyword dict itself instead of a copy built item by item.
        self.render = _impl.renderer(self._template, template)


get_data_type_string = _impl.get_data_type_string
