// Builds only against the data model: a shared-layer file may not include it.
#include "datamodel/types.hpp"
