"""The rewrites of a request's feature containers, one module per rewrite."""
