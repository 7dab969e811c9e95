// Builds only against the parser layer: a shared-layer file may not include it.
#include "parser/query_text.hpp"
