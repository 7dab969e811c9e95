"""Type inference and checking: every feature of a request gets its output
type, the signature text saying how that type was obtained, and its
restrictions; calls the function library does not allow are refused with
located user errors.

`compute_local_features_with_inferred_attributes` is what the container's
attribute inference runs. Each handler of `_INFERENCE_HANDLERS` takes an
`InferenceContext` and answers `(type, signature)` for the functions of its
family, or None.
"""

from velmora._engine import _core

# Members convert into the core only once their classes are linked.
from velmora._engine.shared import enums as _enums  # noqa: F401

_inference = _core.translator.inference

compute_local_features_with_inferred_attributes = _inference.compute_local_features_with_inferred_attributes
_infer_feature_type_and_signature = _inference._infer_feature_type_and_signature
_infer_feature_restrictions = _inference._infer_feature_restrictions
_set_expr_types = _inference._set_expr_types
InferenceContext = _inference.InferenceContext

get_decimal_params_from_xxxint_type = _inference.get_decimal_params_from_xxxint_type
make_xxxint_compatible_with_xxxint_or_decimal = _inference.make_xxxint_compatible_with_xxxint_or_decimal
make_xxxint_compatible_with_xxxint_or_decimal_3 = _inference.make_xxxint_compatible_with_xxxint_or_decimal_3

Signature = str
SOURCE_FUNCTION_TYPES = dict(_inference.SOURCE_FUNCTION_TYPES)
_VARIADIC_EXPECTED_TYPES = dict(_inference._VARIADIC_EXPECTED_TYPES)
_VARIADIC_PARAM_NAMES = dict(_inference._VARIADIC_PARAM_NAMES)
_ANNOTATION_EXEMPT_FUNCTIONS = _inference._ANNOTATION_EXEMPT_FUNCTIONS
_ANNOTATION_PASSTHROUGH_FUNCTIONS = _inference._ANNOTATION_PASSTHROUGH_FUNCTIONS
_GENERIC_FAMILY_TO_SUBSET = dict(_inference._GENERIC_FAMILY_TO_SUBSET)
_CAST_VALID_PAIRS = _inference._cast_valid_pairs()

# The handlers themselves, in the order a call is offered to them.
_INFERENCE_HANDLERS = [getattr(_inference, name) for name in _inference._INFERENCE_HANDLER_NAMES]
globals().update({name: getattr(_inference, name) for name in _inference._INFERENCE_HANDLER_NAMES})

__all__ = ["InferenceContext", "Signature", "compute_local_features_with_inferred_attributes"]
