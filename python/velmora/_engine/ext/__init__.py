"""Host modules that extend the engine from outside its core."""
