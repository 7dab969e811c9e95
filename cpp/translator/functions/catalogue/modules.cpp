/*
 * Holds the one table that pairs each catalogue module's name with the function that declares its
 * entries, so a caller can walk the modules and run each declarer on a CatalogueModule.
 */
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

const std::vector<ModuleDeclarer>& module_declarers() {
    // Built on the first call and shared by later ones. The names are views of string literals, so
    // they never dangle. A declare function left out of this list still compiles, but no walk of
    // the table reaches its entries.
    static const std::vector<ModuleDeclarer> declarers{
        {"sql.core", declare_sql_core},
        {"sql.constant", declare_sql_constant},
        {"sql.metaprogramming", declare_sql_metaprogramming},
        {"sql.bind", declare_sql_bind},
        {"metadata.dependency_graph", declare_metadata_dependency_graph},
        {"olvex.source", declare_olvex_source},
        {"sql.comparison", declare_sql_comparison},
        {"sql.conversion", declare_sql_conversion},
        {"sql.conditional", declare_sql_conditional},
        {"sql.logical", declare_sql_logical},
        {"sql.math", declare_sql_math},
        {"sql.bitwise", declare_sql_bitwise},
        {"sql.regexp", declare_sql_regexp},
        {"sql.string", declare_sql_string},
        {"business.activity", declare_business_activity},
        {"business.historical", declare_business_historical},
        {"business.simulations", declare_business_simulations},
        {"olvex.array", declare_olvex_array},
        {"olvex.permission", declare_olvex_permission},
        {"olvex.row", declare_olvex_row},
        {"sql.aggregate", declare_sql_aggregate},
        {"sql.window", declare_sql_window},
        {"sql.dateandtime", declare_sql_dateandtime},
        {"sql.hash", declare_sql_hash},
        {"sql.json", declare_sql_json},
        {"sql.array", declare_sql_array},
    };
    return declarers;
}

}  // namespace velmora::catalogue
