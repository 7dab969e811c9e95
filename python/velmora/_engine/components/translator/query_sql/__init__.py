"""The CTE writers of the query kinds that nest translations."""
