"""Positions in the query text and the clauses of a SELECT."""
