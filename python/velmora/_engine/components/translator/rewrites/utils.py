"""`merge_feature_rewrites(local_features, local_features_overwrite)`: a new
`LocalFeatures` holding the first container's features with the overwrite's
put over them (same name replaced, new names added); a name whose resulting
feature is empty (function EMPTY) is left out. Neither argument changes."""

from velmora._engine import _core

merge_feature_rewrites = _core.translator.rewrites.merge_feature_rewrites
