// sql.array: the array functions. Set operations, reordering and
// filtering, slices, length, joining and search, element access and the
// unwrapping of single-field rows, concatenation and zipping, generation,
// vector arithmetic and reductions, boolean quantifiers and flattening.
// Each variadic surface form (ARRAY_CONCAT, ZIP, ALL, ANY, NONE, FLATTEN) is
// an operator entry, registered just before the function entry that types,
// writes and prints it.
#include "translator/functions/catalogue/sql_array_shared.hpp"

namespace velmora::catalogue {

void declare_sql_array(CatalogueModule& m) {
    using namespace arrays;
    declare_set_operations(m);
    declare_slices(m);
    declare_search(m);
    declare_element_access(m);
    declare_combination(m);
    declare_vector_functions(m);
    declare_boolean_functions(m);
}

}  // namespace velmora::catalogue
