"""Expressions, features and the request's feature container."""
