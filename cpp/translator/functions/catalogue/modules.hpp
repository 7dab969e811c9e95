// The catalogue modules that declare entries, one declare function each,
// defined in the source file of the same name in this folder. A new module
// adds its line here and to module_declarers() (modules.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translator/functions/catalogue.hpp"

// Documentation records are written with designated initialisers that name
// only the fields an entry has; the others keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace velmora::catalogue {

void declare_sql_core(CatalogueModule& m);
void declare_sql_constant(CatalogueModule& m);
void declare_sql_metaprogramming(CatalogueModule& m);
void declare_sql_bind(CatalogueModule& m);
void declare_metadata_dependency_graph(CatalogueModule& m);
void declare_olvex_source(CatalogueModule& m);
void declare_sql_comparison(CatalogueModule& m);
void declare_sql_conversion(CatalogueModule& m);
void declare_sql_conditional(CatalogueModule& m);
void declare_sql_logical(CatalogueModule& m);
void declare_sql_math(CatalogueModule& m);
void declare_sql_bitwise(CatalogueModule& m);
void declare_sql_regexp(CatalogueModule& m);
void declare_sql_string(CatalogueModule& m);
void declare_business_activity(CatalogueModule& m);
void declare_business_historical(CatalogueModule& m);
void declare_business_simulations(CatalogueModule& m);
void declare_olvex_array(CatalogueModule& m);
void declare_olvex_permission(CatalogueModule& m);
void declare_olvex_row(CatalogueModule& m);
void declare_sql_aggregate(CatalogueModule& m);
void declare_sql_window(CatalogueModule& m);
void declare_sql_dateandtime(CatalogueModule& m);
void declare_sql_hash(CatalogueModule& m);
void declare_sql_json(CatalogueModule& m);
void declare_sql_array(CatalogueModule& m);

// The template of a source entry: one json_object call holding the entry's
// name and a name/value pair per given position, in declared order.
std::string display_source_sql(std::string_view function, const std::vector<std::string>& params);

struct ModuleDeclarer {
    std::string_view name;  // under the catalogue package, "sql.core"
    void (*declare)(CatalogueModule&);
};

// In the order the modules are listed in the catalogue's documentation.
const std::vector<ModuleDeclarer>& module_declarers();

}  // namespace velmora::catalogue
