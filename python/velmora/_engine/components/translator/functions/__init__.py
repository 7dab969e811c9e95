"""The function catalogue: one module per group of entries.

The entries' declarations live in the engine core; each catalogue module
holds one builder per entry and registers its entries when the host first
imports it. Nothing in the engine imports these modules: the host does.
"""
