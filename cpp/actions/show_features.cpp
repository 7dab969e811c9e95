/*
 * Builds the listing query for the stored features of one project, and the name filter for
 * namespaces. The project is read from the request's identity and turned into a hexadecimal SQL
 * expression in two quotings, then handed with the registry prefix to the translation of a fixed
 * Olvex template. The listing's specification and its template are built once and kept for the
 * life of the process, so anything that differs between requests has to travel through the
 * parameters. The namespace filter is plain text building and touches none of this.
 */
#include "actions/show_features.hpp"

#include "actions/host_calls.hpp"
#include "shared/errors.hpp"
#include "shared/request_context.hpp"

namespace velmora {
namespace {

// Several projects may share one registry, and a feature's id is derived
// from its name alone: both the rows and the join keep to the project.
const std::string& features_listing_template() {
    // The last line binds ID to the project's feature ids, and the query at the top fetches the
    // joined row of an id. That query stands in a quoted text while the BIND_SQL block does not,
    // which is why the project has two placeholders.
    static const std::string text = with_listing_tail("final_columns_displayed", template_lines({
        {0, ""},
        {8, "WITH"},
        {12, "ID := INPUT(VARCHAR),"},
        {0, ""},
        {12, "SOURCE_FEATURES := EXTERNAL_SQL_QUERY('"},
        {16, "SELECT"},
        {20, "f.project_id,"},
        {20, "f.name,"},
        {20, "f.function,"},
        {20, "f.params,"},
        {20, "f.status,"},
        {20, "f.position,"},
        {20, "f.description,"},
        {20, "f.meta,"},
        {20, "f.created_at,"},
        {20, "f.created_by,"},
        {20, "f.updated_at,"},
        {20, "f.updated_by,"},
        {20, "f.unnamed_dependencies,"},
        {20, "fc.datatype,"},
        {20, "fc.signature,"},
        {20, "fc.dependencies,"},
        {20, "fc.restrictions,"},
        {20, "fc.properties,"},
        {20, "fc.inputs,"},
        {20, "fc.formula"},
        {16, "FROM {{ registry_db }}.features f"},
        {16, "JOIN {{ registry_db }}.features_computed fc ON f.id = fc.id AND f.project_id = fc.project_id"},
        {16, "WHERE f.id=%ID AND f.project_id = {{ project_in_text }}"},
        {12, "'),"},
        {0, ""},
        {12, "PROJECT_ID := EXTERNAL_SQL_EXTRACT(project_id FROM SOURCE_FEATURES AS VARCHAR),"},
        {12, "NAME := EXTERNAL_SQL_EXTRACT(name FROM SOURCE_FEATURES AS VARCHAR),"},
        {12, "FUNCTION := EXTERNAL_SQL_EXTRACT(function FROM SOURCE_FEATURES AS VARCHAR),"},
        {0, ""},
        {12, "PARAMS := EXTERNAL_SQL_EXTRACT(params FROM SOURCE_FEATURES AS JSON),"},
        {12, "STATUS := EXTERNAL_SQL_EXTRACT(status FROM SOURCE_FEATURES AS VARCHAR),"},
        {12, "POSITION := EXTERNAL_SQL_EXTRACT(position FROM SOURCE_FEATURES AS BIGINT),"},
        {12, "DESCRIPTION := EXTERNAL_SQL_EXTRACT(description FROM SOURCE_FEATURES AS VARCHAR),"},
        {12, "META := EXTERNAL_SQL_EXTRACT(meta FROM SOURCE_FEATURES AS JSON),"},
        {0, ""},
        {12, "CREATED_AT := EXTERNAL_SQL_EXTRACT(created_at FROM SOURCE_FEATURES AS TIMESTAMP),"},
        {12, "CREATED_BY := EXTERNAL_SQL_EXTRACT(created_by FROM SOURCE_FEATURES AS VARCHAR),"},
        {12, "UPDATED_AT := EXTERNAL_SQL_EXTRACT(updated_at FROM SOURCE_FEATURES AS TIMESTAMP),"},
        {12, "UPDATED_BY := EXTERNAL_SQL_EXTRACT(updated_by FROM SOURCE_FEATURES AS VARCHAR),"},
        {0, ""},
        {12, "UNNAMED_DEPENDENCIES := EXTERNAL_SQL_EXTRACT(unnamed_dependencies FROM SOURCE_FEATURES AS JSON),"},
        {0, ""},
        {12, "DATATYPE := EXTERNAL_SQL_EXTRACT(datatype FROM SOURCE_FEATURES AS VARCHAR),"},
        {12, "SIGNATURE := EXTERNAL_SQL_EXTRACT(signature FROM SOURCE_FEATURES AS VARCHAR),"},
        {12, "DEPENDENCIES := EXTERNAL_SQL_EXTRACT(dependencies FROM SOURCE_FEATURES AS JSON),"},
        {12, "RESTRICTIONS := EXTERNAL_SQL_EXTRACT(restrictions FROM SOURCE_FEATURES AS JSON),"},
        {12, "PROPERTIES := EXTERNAL_SQL_EXTRACT(properties FROM SOURCE_FEATURES AS JSON),"},
        {12, "INPUTS := EXTERNAL_SQL_EXTRACT(inputs FROM SOURCE_FEATURES AS JSON),"},
        {12, "FORMULA := EXTERNAL_SQL_EXTRACT(formula FROM SOURCE_FEATURES AS VARCHAR),"},
        {0, ""},
        {12, "ID := BIND_SQL(SELECT id FROM {{ registry_db }}.features WHERE project_id = {{ project_in_sql }})"},
    }));
    return text;
}

// The project as a SQL expression made of hexadecimal digits only: it
// stands inside an Olvex text literal and inside an unparsed SQL block, and
// no project name can end either, nor pass for a placeholder there.
std::string project_sql(const std::string& project, bool inside_text_literal) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The bytes are read as unsigned: a signed byte above 127 would be negative and index outside
    // the digits. "ab" gives 6162, and so DECODE(UNHEX('6162')), with each quote doubled when the
    // expression stands inside a text literal.
    for (unsigned char c : project) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    const std::string quote = inside_text_literal ? "''" : "'";
    return "DECODE(UNHEX(" + quote + hex + quote + "))";
}

// Only a missing identity reads as the empty project. An identity whose project_id is absent or
// not a text throws, so a malformed identity never falls back to another project's rows.
std::string current_project() {
    const Value identity = get_current_identity_from_context();
    if (identity.is_none()) return "";
    Value project;
    if (!identity.is_object() || !identity.as_object()->get_attr("project_id", project))
        throw TypeError("the identity has no project_id");
    if (!project.is_str()) throw TypeError("an identity's project_id must be a str, not " + project.type_name());
    return project.as_str();
}

// Each name in the column lists must be one the template defines in its WITH block. The base
// columns leave out PROJECT_ID, PARAMS, DESCRIPTION, UNNAMED_DEPENDENCIES and PROPERTIES. The
// field selects_displayed goes with the "final_columns_displayed" tail of the template; the
// library listings use the other tail and leave the field out.
const ListingSpec& features_listing() {
    static const ListingSpec spec{
        .reference = "show_features",
        .query_template = &features_listing_template(),
        .columns = {"PROJECT_ID", "NAME", "FUNCTION", "PARAMS", "STATUS", "POSITION", "DESCRIPTION", "META",
                    "CREATED_AT", "CREATED_BY", "UPDATED_AT", "UPDATED_BY", "UNNAMED_DEPENDENCIES", "DATATYPE",
                    "SIGNATURE", "DEPENDENCIES", "RESTRICTIONS", "PROPERTIES", "INPUTS", "FORMULA"},
        .base_columns = {"NAME", "DATATYPE", "FUNCTION", "INPUTS", "FORMULA", "RESTRICTIONS", "STATUS", "META",
                         "SIGNATURE", "POSITION", "DEPENDENCIES", "CREATED_AT", "CREATED_BY", "UPDATED_AT",
                         "UPDATED_BY"},
        .dependency_columns = {"NAME", "DATATYPE", "FUNCTION", "PARAMS"},
        .selects_displayed = true,
        .default_order = {{"POSITION", "DESC"}, {"CREATED_AT", "DESC"}},
        .default_limit = 1000,
    };
    return spec;
}

bool needs_like_escape(const std::string& text) {
    return text.find_first_of("%_\\") != std::string::npos;
}

// The backslash is escaped along with the wildcards because the filter names it as the ESCAPE
// character: A_B becomes A\_B, and a single backslash becomes two.
std::string like_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

ListingQuery generate_sql_for_show_features(const Value& action) {
    const std::string project = current_project();
    const Value prefix = call_host_function(kActionUtilsModule, "get_registry_db_prefix", {});
    if (!prefix.is_str()) throw TypeError("the registry prefix must be a str, not " + prefix.type_name());
    Dict params;
    // The three keys must match the placeholders written in the template.
    params.set(Value("registry_db"), prefix);
    params.set(Value("project_in_text"), Value(project_sql(project, true)));
    params.set(Value("project_in_sql"), Value(project_sql(project, false)));
    return translate_listing(features_listing(), action, params);
}

std::string generate_sql_filter_for_namespaces(const std::vector<std::string>& namespaces, int64_t level) {
    std::string out = "\n        ";
    for (size_t i = 0; i < namespaces.size(); ++i) {
        const std::string& ns = namespaces[i];
        const bool escaped = needs_like_escape(ns);
        const std::string prefix = escaped ? like_escaped(ns) : ns;
        const std::string escape = escaped ? " ESCAPE '\\'" : "";
        // The second pattern shuts out names that lie too deep. For the namespace VL.A and level 1
        // the patterns are VL.A.% and VL.A.%.%, so VL.A.X stays and VL.A.X.Y goes. Level 0 would
        // make both patterns equal and keep nothing.
        std::string deeper = prefix + ".%";
        for (int64_t l = 0; l < level; ++l) deeper += ".%";
        out += "\n            ((NAME LIKE " + olvex_text_literal(prefix + ".%") + escape + " AND NAME NOT LIKE " +
               olvex_text_literal(deeper) + escape + " ))";
        // OR goes between conditions only; an empty list of namespaces yields white space and no
        // condition.
        if (i + 1 < namespaces.size()) out += " OR ";
        out += "\n        ";
    }
    return out + "\n    ";
}

}  // namespace velmora
