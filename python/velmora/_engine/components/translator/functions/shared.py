"""What several catalogue modules share."""

from velmora._engine import _core

# The railroad-diagram description of a call of `function_name` with two or
# more arguments, each shown as `value_name`; both must be texts.
generate_unbounded_railroad = _core.catalogue.generate_unbounded_railroad

__all__ = ["generate_unbounded_railroad"]
