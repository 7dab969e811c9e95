"""Business functions: activity bit fields, time travel and deterministic simulations."""
