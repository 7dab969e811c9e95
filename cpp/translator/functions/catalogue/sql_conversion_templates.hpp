// The cast and extraction templates of sql.conversion, which the host
// module also hands out through its helper functions.
#pragma once

#include <string>
#include <string_view>

namespace velmora::catalogue::conversion {

// The cast format strings, with the named placeholders %(fn)s and
// %(fallback)s and %% for one percent sign.
extern const std::string_view kDuckdbRowArrayCast;
extern const std::string_view kSimpleCast;
extern const std::string_view kBigqueryJsonCast;
extern const std::string_view kDatafusionJsonCast;

// `format` with each %(fn)s replaced by `fn`, each %(fallback)s by
// `fallback` and each %% by %.
std::string fill_cast_format(std::string_view format, std::string_view fn, std::string_view fallback);

// fn(expr AS type)
std::string simple_cast(std::string_view fn);
// Rows and arrays of rows converted field by field on DuckDB, else fn.
std::string duckdb_cast(std::string_view fallback_fn);
// A JSON target written as the value's JSON text on BigQuery, else fallback_fn.
std::string bigquery_cast(std::string_view fallback_fn);
// A JSON target written as a VARCHAR cast on DataFusion, else fallback_fn.
std::string datafusion_json_or(std::string_view fallback_fn);
// The DataFusion cast by `fn`: a row whose fields take other names rebuilt
// field by field, any other value by `fallback` (a template text).
std::string datafusion_cast(std::string_view fn, const std::string& fallback);

// The extraction template of DuckDB, Trino and BigQuery.
const std::string& extract_template();
// The DataFusion extraction by positions and get_field, registered for no
// dialect.
const std::string& extract_template_datafusion();

}  // namespace velmora::catalogue::conversion
