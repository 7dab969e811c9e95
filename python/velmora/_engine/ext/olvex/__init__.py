"""The Olvex language on the interpreter side."""
