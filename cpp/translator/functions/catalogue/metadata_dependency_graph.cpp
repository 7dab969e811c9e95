// metadata.dependency_graph: where a stored feature stands in the dependency
// graph relative to a target feature, in the condition of a feature listing.
// The listing query runs on DuckDB over one row per stored feature, with the
// columns NAME and DEPENDENCIES (its dependency map as JSON); the templates
// read those columns, so the entries exist for DuckDB metadata queries only.
//
// The target's map is fetched while the SQL is written (GET_DEPENDENCIES_OF,
// a template global the host module adds) and embedded as a JSON literal;
// its quotes are doubled so that no stored name can end the literal.
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue {

namespace {

Fn dependency_entry(std::string name, std::string duckdb) {
    Fn fn(std::move(name));
    fn.category(FunctionCategoryEnum::METADATA__EXPLORATION)
        .positions({"feature_ref"})
        .restrictions({RestrictionEnum::METADATA_FEATURES})
        .duckdb(std::move(duckdb))
        .trino(not_supported)
        .bigquery(not_supported)
        .datafusion(not_supported);
    return fn;
}

FunctionDocPtr dependency_doc(std::string description, int64_t display_order, std::string param_description,
                              std::string result, std::string result_description,
                              std::initializer_list<std::string_view> notes) {
    return FunctionDoc::create({
        .description = std::move(description),
        .display_order = display_order,
        .signatures = {doc_signature({param("feature_ref", "VARCHAR", std::move(param_description))},
                                     returns(std::move(result), std::move(result_description)))},
        .notes = bullets(notes),
    });
}

}  // namespace

void declare_metadata_dependency_graph(CatalogueModule& m) {
    m.add("is_upstream_of_function", [] {
        return dependency_entry("IS_UPSTREAM_OF", R"(
        LENGTH(ELEMENT_AT(JSON '{{ GET_DEPENDENCIES_OF(jexpr(p('feature_ref')))|replace("'", "''") }}'::MAP(VARCHAR, INTEGER), NAME))>0 AND NAME!={{ jexpr(p('feature_ref')) }}
        )")
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(dependency_doc(
                "Returns TRUE if the current feature is a dependency of the given feature in the dependency DAG",
                200, "Name of the feature to check dependency relationship", "BOOLEAN",
                "TRUE if current feature is upstream of (depended on by) the given feature",
                {
                    "TRUE when the given feature depends on the current feature.",
                    "The dependency may be direct or indirect.",
                    "FALSE when the two are the same feature: self-references are excluded.",
                    "FALSE when the given feature does not depend on the current one.",
                    "Serves to filter the features of a listing.",
                    "The given feature must be stored in the registry.",
                    "Available only in metadata feature queries.",
                }));
    });

    m.add("is_downstream_of_function", [] {
        return dependency_entry("IS_DOWNSTREAM_OF", R"(
        {{ jexpr(p('feature_ref')) }} IN MAP_KEYS({{ DEPENDENCIES_AS_MAP }}) AND NAME!={{ jexpr(p('feature_ref')) }}
        )")
            .inference(InferenceModeEnum::DYNAMIC)
            .doc(dependency_doc(
                "Returns TRUE if the current feature is dependent of the given feature in the dependency DAG", 100,
                "Name of the feature to check dependency relationship", "BOOLEAN",
                "TRUE if current feature is downstream of (depends on) the given feature",
                {
                    "TRUE when the current feature depends on the given feature.",
                    "The dependency may be direct or indirect.",
                    "FALSE when the two are the same feature: self-references are excluded.",
                    "FALSE when the current feature does not depend on the given one.",
                    "Serves to filter the features of a listing.",
                    "Reads the current feature's own dependency map.",
                    "Available only in metadata feature queries.",
                }));
    });

    m.add("depth_relative_to_function", [] {
        // The line break after the SQL comment ends it: the downstream branch
        // stands on the next line.
        return dependency_entry("DEPTH_RELATIVE_TO", R"(
        COALESCE(
            ELEMENT_AT(JSON '{{ GET_DEPENDENCIES_OF(jexpr(p('feature_ref')))|replace("'", "''") }}'::MAP(VARCHAR, INTEGER), NAME)[1] - LIST_MAX(MAP_VALUES(JSON '{{ GET_DEPENDENCIES_OF(jexpr(p('feature_ref')))|replace("'", "''") }}'::MAP(VARCHAR, INTEGER))),
            -- FOR DOWNSTREAM
            LIST_MAX(MAP_VALUES({{ DEPENDENCIES_AS_MAP }})) - ELEMENT_AT({{ DEPENDENCIES_AS_MAP }}, {{ jexpr(p('feature_ref')) }})[1]
        )
        )")
            .inference(InferenceModeEnum::STATIC)
            .signatures("VARCHAR -> BIGINT")
            .doc(dependency_doc(
                "Returns the depth of the current feature relative to the given feature in the dependency DAG", 300,
                "Name of the feature to measure depth relative to", "BIGINT",
                "Depth/distance in the dependency DAG relative to the target feature",
                {
                    "The signed distance between the current feature and the given one.",
                    "Positive values: the current feature is downstream of the given one.",
                    "Negative values: the current feature is upstream of the given one.",
                    "Zero for the given feature itself.",
                    "NULL when the two features are not related.",
                    "Serves to order features by depth.",
                    "The given feature must be stored in the registry.",
                    "Available only in metadata feature queries.",
                }));
    });
}

}  // namespace velmora::catalogue
