"""Positions in the query text, and where a feature or a parameter was defined."""

from velmora._engine._core.datamodel.misc import (
    Location,
    feature_name_to_location,
    param_name_to_location,
    position_info_to_locations,
)

__all__ = ["Location", "feature_name_to_location", "param_name_to_location", "position_info_to_locations"]
