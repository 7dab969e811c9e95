"""The registry: stored feature definitions and the stores that keep them."""
