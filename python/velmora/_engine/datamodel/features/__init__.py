"""The registry's records of features and the conversions to and from them."""
