"""Namespace and alias resolution: the namespaces a statement declares
(`NamespaceContext`), the feature names it writes (`FeatureSpec`) and the
resolver that makes those names absolute under "VL." or "LOCAL."
(`NamespaceResolver.resolve_features`). Namespace entries are
(namespace, alias) pairs; refusals are `UserException`s with underscore codes.
"""

from velmora._engine import _core

_namespaces = _core.translator.namespaces

FeatureSpec = _namespaces.FeatureSpec
NamespaceContext = _namespaces.NamespaceContext
NamespaceResolver = _namespaces.NamespaceResolver
create_namespace_context_from_antlr = _namespaces.create_namespace_context_from_antlr
create_feature_specs_from_antlr = _namespaces.create_feature_specs_from_antlr

__all__ = [
    "FeatureSpec",
    "NamespaceContext",
    "NamespaceResolver",
    "create_feature_specs_from_antlr",
    "create_namespace_context_from_antlr",
]
