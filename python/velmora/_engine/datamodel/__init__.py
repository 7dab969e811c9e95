"""The engine's data model: types, features, expressions and their records."""
