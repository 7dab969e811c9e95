// Builds only against the parser layer: a data-model file may not include it.
#include "parser/syntax_policy.hpp"
