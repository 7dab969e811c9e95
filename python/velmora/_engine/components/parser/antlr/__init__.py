"""The action model, the listener state and the listeners of the parse."""
