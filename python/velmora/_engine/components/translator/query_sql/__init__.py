"""Writers of the query kinds that nest translations."""
