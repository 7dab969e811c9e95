// The engine's closed vocabularies. Each enumeration is a C++ scoped enum
// whose enumerators follow the declaration order, plus the member table
// (EnumInfo) through which members become text-valued engine values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/value.hpp"

namespace velmora {

enum class FeatureStatusEnum : int {
    TMP,
    DEV,
    BETA,
    ACTIVE,
    DEPRECATED,
    HARD_DEPRECATED
};

enum class OlvexActionType : int {
    CREATE_FEATURE,
    CREATE_FEATURES,
    ALTER_FEATURE,
    ALTER_FEATURES,
    DROP_FEATURE,
    DROP_FEATURES,
    PREPARE_PREPARED_STATEMENT,
    USE_GLOBAL_PROPERTIES,
    SELECT_FEATURES,
    SHOW_ENTITIES,
    DESCRIBE,
    SHOW_AVAILABLE_FEATURES,
    SHOW_CREATE_FEATURES,
    RUN_ANALYTICS,
    SHOW_ANALYTICS,
    RUN_INFERENCE,
    LOAD_SAMPLE_DATA,
    EXPLAIN,
    FORMAT,
    START_TRANSACTION,
    COMMIT_TRANSACTION
};

enum class FunctionCategoryEnum : int {
    GROUP_BY,
    GROUP_BY__BOOLEAN,
    GROUP_BY__COLLECTION,
    GROUP_BY__COUNTING,
    GROUP_BY__NUMERIC,
    GROUP_BY__STATISTICAL,
    ARRAY__AGGREGATION_AND_STATISTICS,
    ARRAY__ARRAY_COMBINATION,
    ARRAY__ARRAY_GENERATION,
    ARRAY__BOOLEAN_OPERATIONS,
    ARRAY__ELEMENT_ACCESS,
    ARRAY__FILTERING_AND_TRANSFORMATION,
    ARRAY__SEARCH_AND_LOOKUP,
    ARRAY__SET_OPERATIONS,
    ARRAY__STRING_CONVERSION,
    ARRAY__VECTOR_OPERATIONS,
    ARRAY_OF_ROWS__INDEXING,
    BITWISE,
    ARRAY_OF_ROWS,
    BUSINESS__EXPERIMENTATION,
    BUSINESS__GROWTH_ACCOUNTING,
    BUSINESS__SIMULATIONS,
    BUSINESS__TIME_TRAVEL,
    COMPARISON__EQUALITY,
    COMPARISON__ORDERING,
    COMPARISON__PATTERN_MATCHING,
    COMPARISON__SET_OPERATIONS,
    CONDITIONAL,
    CORE__BIND,
    CORE__FUNCTIONS,
    CORE__SEMANTICS,
    CORE__STRUCTURAL,
    CORE__TYPES,
    DATE_AND_TIME__ARITHMETIC_DATE,
    DATE_AND_TIME__CONVERSION_DATE,
    DATE_AND_TIME__DURATION,
    DATE_AND_TIME__EXTRACTION_DATE,
    DATE_AND_TIME__FORMATTING_DATE,
    DATE_AND_TIME__PARSING_DATE,
    INTERNAL,
    JSON,
    LOGICAL,
    MATH__ANGLE_CONVERSION,
    MATH__ARITHMETIC,
    MATH__BASE_CONVERSION,
    MATH__BUCKETING,
    MATH__CONSTANT,
    MATH__EXPONENTIAL,
    MATH__HYPERBOLIC,
    MATH__ROUNDING,
    MATH__SIGN_AND_ABSOLUTE,
    MATH__TRIGONOMETRIC,
    MATH__VALIDATION_MATH,
    METADATA__EXPLORATION,
    METADATA,
    METAPROGRAMMING__NON_DETERMINISTIC,
    METAPROGRAMMING,
    PERMISSION,
    ROW,
    SOURCE__CONNECTION,
    SOURCE__MAPPING,
    STRING__CASE_CONVERSION,
    STRING__CHARACTER,
    STRING__CONCATENATION,
    STRING__DISTANCE,
    STRING__EXTRACTION_STRING,
    STRING__PADDING_AND_TRIMMING,
    STRING__PHONETIC,
    STRING__SEARCH_STRING,
    STRING__TRANSFORMATION_STRING,
    STRING__HASH,
    STRING__REGEX,
    STRING__VALIDATION_STRING,
    WINDOW_FUNCTION,
    WINDOW_FUNCTION__COLLECTION,
    WINDOW_FUNCTION__COUNTING,
    WINDOW_FUNCTION__OFFSET,
    WINDOW_FUNCTION__NUMBERING,
    WINDOW_FUNCTION__BOOLEAN,
    WINDOW_FUNCTION__NUMERIC,
    WINDOW_FUNCTION__STATISTICAL,
    UDF
};

enum class FunctionSubcategoryEnum : int {
    DEFAULT
};

enum class InferenceModeEnum : int {
    STATIC,
    DYNAMIC,
    PARTIAL,
    UNSPECIFIED
};

enum class CteTypeEnum : int {
    KEYS_AND_INPUTS,
    SOURCE,
    EXTEND_ROW,
    EXTEND_ARRAY_OF_ROWS,
    AGGREGATE,
    AGGREGATE_ARRAY,
    UNNEST,
    TRANSFORM_L,
    TRANSFORM_U,
    TRANSFORM_UO,
    STANDARD,
    STANDARD_ARRAY,
    EMPTY,
    SOURCE_ARRAY,
    GENERIC,
    FINAL,
    FINAL_ARRAY,
    ARRAY_MERGE_JOIN
};

enum class LiteralStatusEnum : int {
    LITERAL,
    LITERAL_COMPUTED,
    NOT_LITERAL
};

enum class ExpressionTypeEnum : int {
    IDENTIFIER,
    LITERAL,
    EMPTY,
    CATALOG,
    ARRAY,
    ROW
};

enum class QueryModeEnum : int {
    OLVEX,
    SQL,
    JDBC,
    HYBRID
};

enum class EvaluationModeEnum : int {
    LITERAL,
    DYNAMIC_ARRAY,
    DYNAMIC_FULL
};

enum class DataTypeEnum : int {
    EXCEPTION,
    EMPTY,
    ENTITY,
    UNSPECIFIED,
    ARRAYUNSPECIFIED,
    ARRAYARRAYUNSPECIFIED,
    UNKNOWN,
    SQLSOURCE,
    REDISSOURCE,
    HTTPSOURCE,
    MLSOURCE,
    JDBCSOURCE,
    VIEWSOURCE,
    SQLCOLUMN,
    ARRAYSQLCOLUMN,
    SQLTABLE,
    ARRAYSQLTABLE,
    STREAMCOLUMN,
    MLCOLUMN,
    TYPE,
    ARRAYTYPE,
    KEYWORD,
    FEATURE,
    ARRAYFEATURE,
    FIELD,
    ARRAYFIELD,
    TABLE,
    QUERY,
    SCD,
    ARRAY,
    INDEX,
    PROJECT,
    USER,
    ARRAYUSER,
    NAMESPACE,
    ARRAYNAMESPACE,
    PRIVILEGE,
    ARRAYPRIVILEGE,
    PERMISSION,
    ARRAYPERMISSION,
    TINYINT,
    ARRAYTINYINT,
    SMALLINT,
    ARRAYSMALLINT,
    INT,
    ARRAYINT,
    BIGINT,
    ARRAYBIGINT,
    FLOAT,
    ARRAYFLOAT,
    DOUBLE,
    ARRAYDOUBLE,
    DECIMAL,
    ARRAYDECIMAL,
    VARCHAR,
    ARRAYVARCHAR,
    BOOLEAN,
    ARRAYBOOLEAN,
    TIMESTAMP,
    ARRAYTIMESTAMP,
    DATE,
    ARRAYDATE,
    INTERVAL,
    ARRAYINTERVAL,
    JSON,
    ARRAYJSON,
    ROW,
    ARRAYROW,
    BITSTRING,
    ARRAYBITSTRING,
    GENERIC,
    ARRAYGENERIC,
    ARRAYARRAYGENERIC,
    VARIANT,
    PREPARED_STATEMENT,
    MACRO,
    UDF,
    GUESS
};

enum class RestrictionEnum : int {
    OFFLINE,
    DUCKDB,
    TRINO,
    BIGQUERY,
    DATAFUSION,
    ONLINE,
    METADATA_FEATURES
};

enum class LanguageEnum : int {
    OLVEX,
    SQL,
    DUCKDB,
    TRINO,
    BIGQUERY,
    SNOWFLAKE,
    DATAFUSION,
    DATAFUSION_ARROW,
    QUERYPLAN
};

enum class AddOutputMode : int {
    OVERWRITE,
    APPEND,
    CREATE
};

enum class StylisticFormEnum : int {
    OPERATOR,
    FUNCTION,
    CHAINED_OPERATOR,
    CHAINED_FUNCTION,
    KEYWORD,
    SPECIAL,
    LITERAL,
    IDENTIFIER
};

enum class ChainingOperatorEnum : int {
    DOT,
    ARROW,
    PIPE
};

enum class QueryClauseEnum : int {
    CONST,
    WITH,
    SELECT,
    FROM,
    FOR,
    WHERE,
    ORDER_BY,
    LIMIT,
    OFFSET
};

enum class QuoteStyleEnum : int {
    DOUBLE_QUOTE,
    BACKTICK
};

enum class TokenTypeEnum : int {
    USER_TOKEN,
    USER_PROJECT_TOKEN,
    SERVICE_ACCOUNT_TOKEN
};


template <class E>
const EnumInfo& enum_info();

template <>
const EnumInfo& enum_info<FeatureStatusEnum>();

template <>
const EnumInfo& enum_info<OlvexActionType>();

template <>
const EnumInfo& enum_info<FunctionCategoryEnum>();

template <>
const EnumInfo& enum_info<FunctionSubcategoryEnum>();

template <>
const EnumInfo& enum_info<InferenceModeEnum>();

template <>
const EnumInfo& enum_info<CteTypeEnum>();

template <>
const EnumInfo& enum_info<LiteralStatusEnum>();

template <>
const EnumInfo& enum_info<ExpressionTypeEnum>();

template <>
const EnumInfo& enum_info<QueryModeEnum>();

template <>
const EnumInfo& enum_info<EvaluationModeEnum>();

template <>
const EnumInfo& enum_info<DataTypeEnum>();

template <>
const EnumInfo& enum_info<RestrictionEnum>();

template <>
const EnumInfo& enum_info<LanguageEnum>();

template <>
const EnumInfo& enum_info<AddOutputMode>();

template <>
const EnumInfo& enum_info<StylisticFormEnum>();

template <>
const EnumInfo& enum_info<ChainingOperatorEnum>();

template <>
const EnumInfo& enum_info<QueryClauseEnum>();

template <>
const EnumInfo& enum_info<QuoteStyleEnum>();

template <>
const EnumInfo& enum_info<TokenTypeEnum>();


// All enumeration tables of the vocabulary, in definition order.
const std::vector<const EnumInfo*>& all_enum_infos();
// The table of the enumeration called `name`, or null.
const EnumInfo* find_enum_info(std::string_view name);

template <class E>
Value enum_value(E e) {
    return Value(EnumMember{&enum_info<E>(), static_cast<int>(e)});
}

template <class E>
const std::string& enum_name(E e) {
    return enum_info<E>().members[static_cast<size_t>(e)];
}

template <class E>
std::optional<E> enum_from_name(std::string_view name) {
    int i = enum_info<E>().index_of(name);
    if (i < 0) return std::nullopt;
    return static_cast<E>(i);
}

// The enumerator of a value that is a member of E, or a text naming one.
template <class E>
std::optional<E> enum_from_value(const Value& v) {
    if (v.is_enum()) {
        if (v.as_enum().info != &enum_info<E>()) return std::nullopt;
        return static_cast<E>(v.as_enum().index);
    }
    if (v.is_str()) return enum_from_name<E>(v.as_str());
    return std::nullopt;
}

}  // namespace velmora
