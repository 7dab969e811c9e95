"""The engine: native core plus the host modules that expose it."""
