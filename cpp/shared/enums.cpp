#include "shared/enums.hpp"

namespace velmora {
namespace {

const EnumInfo kFeatureStatusEnum{
    "FeatureStatusEnum",
    {"TMP", "DEV", "BETA", "ACTIVE", "DEPRECATED", "HARD_DEPRECATED"}};
const EnumInfo kOlvexActionType{
    "OlvexActionType",
    {"CREATE_FEATURE", "CREATE_FEATURES", "ALTER_FEATURE", "ALTER_FEATURES", "DROP_FEATURE",
     "DROP_FEATURES", "PREPARE_PREPARED_STATEMENT", "USE_GLOBAL_PROPERTIES", "SELECT_FEATURES",
     "SHOW_ENTITIES", "DESCRIBE", "SHOW_AVAILABLE_FEATURES", "SHOW_CREATE_FEATURES",
     "RUN_ANALYTICS", "SHOW_ANALYTICS", "RUN_INFERENCE", "LOAD_SAMPLE_DATA", "EXPLAIN", "FORMAT",
     "START_TRANSACTION", "COMMIT_TRANSACTION"}};
const EnumInfo kFunctionCategoryEnum{
    "FunctionCategoryEnum",
    {"GROUP_BY", "GROUP_BY__BOOLEAN", "GROUP_BY__COLLECTION", "GROUP_BY__COUNTING",
     "GROUP_BY__NUMERIC", "GROUP_BY__STATISTICAL", "ARRAY__AGGREGATION_AND_STATISTICS",
     "ARRAY__ARRAY_COMBINATION", "ARRAY__ARRAY_GENERATION", "ARRAY__BOOLEAN_OPERATIONS",
     "ARRAY__ELEMENT_ACCESS", "ARRAY__FILTERING_AND_TRANSFORMATION", "ARRAY__SEARCH_AND_LOOKUP",
     "ARRAY__SET_OPERATIONS", "ARRAY__STRING_CONVERSION", "ARRAY__VECTOR_OPERATIONS",
     "ARRAY_OF_ROWS__INDEXING", "BITWISE", "ARRAY_OF_ROWS", "BUSINESS__EXPERIMENTATION",
     "BUSINESS__GROWTH_ACCOUNTING", "BUSINESS__SIMULATIONS", "BUSINESS__TIME_TRAVEL",
     "COMPARISON__EQUALITY", "COMPARISON__ORDERING", "COMPARISON__PATTERN_MATCHING",
     "COMPARISON__SET_OPERATIONS", "CONDITIONAL", "CORE__BIND", "CORE__FUNCTIONS",
     "CORE__SEMANTICS", "CORE__STRUCTURAL", "CORE__TYPES", "DATE_AND_TIME__ARITHMETIC_DATE",
     "DATE_AND_TIME__CONVERSION_DATE", "DATE_AND_TIME__DURATION", "DATE_AND_TIME__EXTRACTION_DATE",
     "DATE_AND_TIME__FORMATTING_DATE", "DATE_AND_TIME__PARSING_DATE", "INTERNAL", "JSON", "LOGICAL",
     "MATH__ANGLE_CONVERSION", "MATH__ARITHMETIC", "MATH__BASE_CONVERSION", "MATH__BUCKETING",
     "MATH__CONSTANT", "MATH__EXPONENTIAL", "MATH__HYPERBOLIC", "MATH__ROUNDING",
     "MATH__SIGN_AND_ABSOLUTE", "MATH__TRIGONOMETRIC", "MATH__VALIDATION_MATH",
     "METADATA__EXPLORATION", "METADATA", "METAPROGRAMMING__NON_DETERMINISTIC", "METAPROGRAMMING",
     "PERMISSION", "ROW", "SOURCE__CONNECTION", "SOURCE__MAPPING", "STRING__CASE_CONVERSION",
     "STRING__CHARACTER", "STRING__CONCATENATION", "STRING__DISTANCE", "STRING__EXTRACTION_STRING",
     "STRING__PADDING_AND_TRIMMING", "STRING__PHONETIC", "STRING__SEARCH_STRING",
     "STRING__TRANSFORMATION_STRING", "STRING__HASH", "STRING__REGEX", "STRING__VALIDATION_STRING",
     "WINDOW_FUNCTION", "WINDOW_FUNCTION__COLLECTION", "WINDOW_FUNCTION__COUNTING",
     "WINDOW_FUNCTION__OFFSET", "WINDOW_FUNCTION__NUMBERING", "WINDOW_FUNCTION__BOOLEAN",
     "WINDOW_FUNCTION__NUMERIC", "WINDOW_FUNCTION__STATISTICAL", "UDF"}};
const EnumInfo kFunctionSubcategoryEnum{"FunctionSubcategoryEnum", {"DEFAULT"}};
const EnumInfo kInferenceModeEnum{"InferenceModeEnum", {"STATIC", "DYNAMIC", "PARTIAL", "UNSPECIFIED"}};
const EnumInfo kCteTypeEnum{
    "CteTypeEnum",
    {"KEYS_AND_INPUTS", "SOURCE", "EXTEND_ROW", "EXTEND_ARRAY_OF_ROWS", "AGGREGATE",
     "AGGREGATE_ARRAY", "UNNEST", "TRANSFORM_L", "TRANSFORM_U", "TRANSFORM_UO", "STANDARD",
     "STANDARD_ARRAY", "EMPTY", "SOURCE_ARRAY", "GENERIC", "FINAL", "FINAL_ARRAY",
     "ARRAY_MERGE_JOIN"}};
const EnumInfo kLiteralStatusEnum{"LiteralStatusEnum", {"LITERAL", "LITERAL_COMPUTED", "NOT_LITERAL"}};
const EnumInfo kExpressionTypeEnum{
    "ExpressionTypeEnum",
    {"IDENTIFIER", "LITERAL", "EMPTY", "CATALOG", "ARRAY", "ROW"}};
const EnumInfo kQueryModeEnum{"QueryModeEnum", {"OLVEX", "SQL", "JDBC", "HYBRID"}};
const EnumInfo kEvaluationModeEnum{"EvaluationModeEnum", {"LITERAL", "DYNAMIC_ARRAY", "DYNAMIC_FULL"}};
const EnumInfo kDataTypeEnum{
    "DataTypeEnum",
    {"EXCEPTION", "EMPTY", "ENTITY", "UNSPECIFIED", "ARRAYUNSPECIFIED", "ARRAYARRAYUNSPECIFIED",
     "UNKNOWN", "SQLSOURCE", "REDISSOURCE", "HTTPSOURCE", "MLSOURCE", "JDBCSOURCE", "VIEWSOURCE",
     "SQLCOLUMN", "ARRAYSQLCOLUMN", "SQLTABLE", "ARRAYSQLTABLE", "STREAMCOLUMN", "MLCOLUMN", "TYPE",
     "ARRAYTYPE", "KEYWORD", "FEATURE", "ARRAYFEATURE", "FIELD", "ARRAYFIELD", "TABLE", "QUERY",
     "SCD", "ARRAY", "INDEX", "PROJECT", "USER", "ARRAYUSER", "NAMESPACE", "ARRAYNAMESPACE",
     "PRIVILEGE", "ARRAYPRIVILEGE", "PERMISSION", "ARRAYPERMISSION", "TINYINT", "ARRAYTINYINT",
     "SMALLINT", "ARRAYSMALLINT", "INT", "ARRAYINT", "BIGINT", "ARRAYBIGINT", "FLOAT", "ARRAYFLOAT",
     "DOUBLE", "ARRAYDOUBLE", "DECIMAL", "ARRAYDECIMAL", "VARCHAR", "ARRAYVARCHAR", "BOOLEAN",
     "ARRAYBOOLEAN", "TIMESTAMP", "ARRAYTIMESTAMP", "DATE", "ARRAYDATE", "INTERVAL",
     "ARRAYINTERVAL", "JSON", "ARRAYJSON", "ROW", "ARRAYROW", "BITSTRING", "ARRAYBITSTRING",
     "GENERIC", "ARRAYGENERIC", "ARRAYARRAYGENERIC", "VARIANT", "PREPARED_STATEMENT", "MACRO",
     "UDF", "GUESS"}};
const EnumInfo kRestrictionEnum{
    "RestrictionEnum",
    {"OFFLINE", "DUCKDB", "TRINO", "BIGQUERY", "DATAFUSION", "ONLINE", "METADATA_FEATURES"}};
const EnumInfo kLanguageEnum{
    "LanguageEnum",
    {"OLVEX", "SQL", "DUCKDB", "TRINO", "BIGQUERY", "SNOWFLAKE", "DATAFUSION", "DATAFUSION_ARROW",
     "QUERYPLAN"}};
const EnumInfo kAddOutputMode{"AddOutputMode", {"OVERWRITE", "APPEND", "CREATE"}};
const EnumInfo kStylisticFormEnum{
    "StylisticFormEnum",
    {"OPERATOR", "FUNCTION", "CHAINED_OPERATOR", "CHAINED_FUNCTION", "KEYWORD", "SPECIAL",
     "LITERAL", "IDENTIFIER"}};
const EnumInfo kChainingOperatorEnum{"ChainingOperatorEnum", {"DOT", "ARROW", "PIPE"}};
const EnumInfo kQueryClauseEnum{
    "QueryClauseEnum",
    {"CONST", "WITH", "SELECT", "FROM", "FOR", "WHERE", "ORDER_BY", "LIMIT", "OFFSET"}};
const EnumInfo kQuoteStyleEnum{"QuoteStyleEnum", {"DOUBLE_QUOTE", "BACKTICK"}};
const EnumInfo kTokenTypeEnum{"TokenTypeEnum", {"USER_TOKEN", "USER_PROJECT_TOKEN", "SERVICE_ACCOUNT_TOKEN"}};
}  // namespace

template <>
const EnumInfo& enum_info<FeatureStatusEnum>() {
    return kFeatureStatusEnum;
}

template <>
const EnumInfo& enum_info<OlvexActionType>() {
    return kOlvexActionType;
}

template <>
const EnumInfo& enum_info<FunctionCategoryEnum>() {
    return kFunctionCategoryEnum;
}

template <>
const EnumInfo& enum_info<FunctionSubcategoryEnum>() {
    return kFunctionSubcategoryEnum;
}

template <>
const EnumInfo& enum_info<InferenceModeEnum>() {
    return kInferenceModeEnum;
}

template <>
const EnumInfo& enum_info<CteTypeEnum>() {
    return kCteTypeEnum;
}

template <>
const EnumInfo& enum_info<LiteralStatusEnum>() {
    return kLiteralStatusEnum;
}

template <>
const EnumInfo& enum_info<ExpressionTypeEnum>() {
    return kExpressionTypeEnum;
}

template <>
const EnumInfo& enum_info<QueryModeEnum>() {
    return kQueryModeEnum;
}

template <>
const EnumInfo& enum_info<EvaluationModeEnum>() {
    return kEvaluationModeEnum;
}

template <>
const EnumInfo& enum_info<DataTypeEnum>() {
    return kDataTypeEnum;
}

template <>
const EnumInfo& enum_info<RestrictionEnum>() {
    return kRestrictionEnum;
}

template <>
const EnumInfo& enum_info<LanguageEnum>() {
    return kLanguageEnum;
}

template <>
const EnumInfo& enum_info<AddOutputMode>() {
    return kAddOutputMode;
}

template <>
const EnumInfo& enum_info<StylisticFormEnum>() {
    return kStylisticFormEnum;
}

template <>
const EnumInfo& enum_info<ChainingOperatorEnum>() {
    return kChainingOperatorEnum;
}

template <>
const EnumInfo& enum_info<QueryClauseEnum>() {
    return kQueryClauseEnum;
}

template <>
const EnumInfo& enum_info<QuoteStyleEnum>() {
    return kQuoteStyleEnum;
}

template <>
const EnumInfo& enum_info<TokenTypeEnum>() {
    return kTokenTypeEnum;
}

const std::vector<const EnumInfo*>& all_enum_infos() {
    static const std::vector<const EnumInfo*> all{&kFeatureStatusEnum, &kOlvexActionType, &kFunctionCategoryEnum, &kFunctionSubcategoryEnum, &kInferenceModeEnum, &kCteTypeEnum, &kLiteralStatusEnum, &kExpressionTypeEnum, &kQueryModeEnum, &kEvaluationModeEnum, &kDataTypeEnum, &kRestrictionEnum, &kLanguageEnum, &kAddOutputMode, &kStylisticFormEnum, &kChainingOperatorEnum, &kQueryClauseEnum, &kQuoteStyleEnum, &kTokenTypeEnum};
    return all;
}

const EnumInfo* find_enum_info(std::string_view name) {
    for (const EnumInfo* info : all_enum_infos())
        if (info->name == name) return info;
    return nullptr;
}

}  // namespace velmora
