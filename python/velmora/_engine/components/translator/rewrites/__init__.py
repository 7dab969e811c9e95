"""The rewrites that turn a request's features into the feature graph the later steps handle."""
