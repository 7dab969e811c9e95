#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

const std::vector<ModuleDeclarer>& module_declarers() {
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
    };
    return declarers;
}

}  // namespace velmora::catalogue
