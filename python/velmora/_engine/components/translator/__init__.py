"""The translator: from a request's features to SQL."""
