"""The rewrites of a feature container, one module per rewrite."""
