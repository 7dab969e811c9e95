"""The type model: type classes, their text per dialect and unification."""
