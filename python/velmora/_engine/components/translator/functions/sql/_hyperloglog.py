"""Declares no entries."""
