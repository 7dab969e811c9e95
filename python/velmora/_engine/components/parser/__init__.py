"""Parser support."""
