/*
 * Holds the template text for each type form as key and text pairs, in Jinja-style syntax. The row
 * entries are put together from one of two shared field-list texts and differ only in the keyword
 * and brackets around it, so a change to a field list reaches each dialect that uses it.
 */
#include "datamodel/type_templates.hpp"

namespace velmora {

namespace {

// Fields A of BIGINT and b of INT render as a BIGINT, b INT. The separator is left out after the
// last field, and zero fields render nothing, so RowType then gives ROW<>.
constexpr const char* kRowFields =
    "{% for field in fields %}{{field.name | lower}} {{field.field_type}}{{', ' if not loop.last}}{% endfor %}";
// Used by the DuckDB row entry alone, which renders as ROW("a" BIGINT).
constexpr const char* kRowFieldsQuoted =
    "{% for field in fields %}\"{{field.name | lower}}\" {{field.field_type}}{{', ' if not loop.last}}{% endfor %}";

}  // namespace

const std::vector<std::pair<std::string, std::string>>& type_templates() {
    // Built on the first call and shared by reference afterwards; the language makes this first
    // construction safe across threads.
    static const std::vector<std::pair<std::string, std::string>> templates{
        {"RowType", std::string("ROW<") + kRowFields + ">"},
        {"RowTypeDUCKDB", std::string("ROW(") + kRowFieldsQuoted + ")"},
        {"RowTypeTRINO", std::string("ROW(") + kRowFields + ")"},
        {"RowTypeBIGQUERY", std::string("STRUCT<") + kRowFields + ">"},
        {"RowTypeDATAFUSION", std::string("STRUCT<") + kRowFields + ">"},
        {"RowTypeDATAFUSION_ARROW", std::string("Struct(") + kRowFields + ")"},
        {"ArrayType", "ARRAY<{{element_type}}>"},
        {"ArrayTypeDUCKDB", "{{element_type}}[]"},
        {"ArrayTypeTRINO", "ARRAY({{element_type}})"},
        {"ArrayTypeBIGQUERY", "ARRAY<{{element_type}}>"},
        {"ArrayTypeDATAFUSION", "ARRAY<{{element_type}}>"},
        {"ArrayTypeDATAFUSION_ARROW", "List({{element_type}})"},
        {"TimestampType",
         "{{base}}{% if precision is not none %}({{precision}}){% endif %}{% if with_time_zone %} WITH TIME ZONE{% "
         "endif %}"},
        {"DecimalType",
         "{{base}}({% if width is not none %}{{width}}{% endif %},{% if scale is not none %}{{scale}}{% endif %})"},
        {"ScalarTypeOLVEX", "{{name}}{% if entity is not none %}#{{entity}}{% endif %}"},
        {"ScalarType", "{{name}}"},
        {"IndexType", "INDEX({{key_type}})"},
    };
    return templates;
}

}  // namespace velmora
