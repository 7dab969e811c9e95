"""The rewrites of a request's feature container, one module per rewrite."""
