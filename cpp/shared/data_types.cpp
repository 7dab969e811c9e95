#include "shared/data_types.hpp"

#include <algorithm>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

using T = DataTypeEnum;

struct NamedSubset {
    std::string_view name;
    std::vector<T> members;
};

const std::vector<NamedSubset>& subsets() {
    // UDF and MACRO stand twice in "all_scalars"; whoever lists it shows both.
    static const std::vector<NamedSubset> all{
        {"expr", {T::BIGINT, T::DOUBLE, T::VARCHAR, T::BOOLEAN}},
        {"numeric", {T::TINYINT, T::SMALLINT, T::INT, T::BIGINT, T::FLOAT, T::DOUBLE, T::DECIMAL}},
        {"hashable", {T::BIGINT, T::VARCHAR}},
        {"partial_ordering",
         {T::BIGINT, T::FLOAT, T::DOUBLE, T::DECIMAL, T::VARCHAR, T::TIMESTAMP, T::DATE, T::INTERVAL, T::BOOLEAN,
          T::ROW}},
        {"aggregate", {T::BIGINT, T::VARCHAR, T::BOOLEAN, T::ARRAYBIGINT, T::ARRAYVARCHAR, T::ARRAYBOOLEAN}},
        {"scalar", {T::BIGINT, T::DOUBLE, T::DECIMAL, T::VARCHAR, T::BOOLEAN, T::DATE, T::JSON, T::ROW}},
        {"list",
         {T::ARRAYBIGINT, T::ARRAYDOUBLE, T::ARRAYVARCHAR, T::ARRAYBOOLEAN, T::ARRAYDATE, T::ARRAYJSON, T::ARRAYROW,
          T::ARRAYARRAYGENERIC}},
        {"where", {T::BOOLEAN, T::EMPTY}},
        {"all_scalars",
         {T::TINYINT,     T::SMALLINT,    T::INT,         T::BIGINT,    T::FLOAT,      T::DOUBLE,
          T::DECIMAL,     T::VARCHAR,     T::BOOLEAN,     T::TIMESTAMP, T::DATE,       T::INTERVAL,
          T::JSON,        T::BITSTRING,   T::FEATURE,     T::FIELD,     T::TYPE,       T::QUERY,
          T::UNSPECIFIED, T::TABLE,       T::EMPTY,       T::ENTITY,    T::UDF,        T::MACRO,
          T::SQLSOURCE,   T::REDISSOURCE, T::JDBCSOURCE,  T::VIEWSOURCE, T::HTTPSOURCE, T::MLSOURCE,
          T::SQLCOLUMN,   T::SQLTABLE,    T::KEYWORD,     T::VARIANT,   T::PREPARED_STATEMENT, T::MACRO,
          T::UDF}},
    };
    return all;
}

const std::vector<std::pair<T, T>>& typelist_pairs() {
    static const std::vector<std::pair<T, T>> pairs{
        {T::TINYINT, T::ARRAYTINYINT},     {T::SMALLINT, T::ARRAYSMALLINT},
        {T::INT, T::ARRAYINT},             {T::BIGINT, T::ARRAYBIGINT},
        {T::FLOAT, T::ARRAYFLOAT},         {T::DOUBLE, T::ARRAYDOUBLE},
        {T::DECIMAL, T::ARRAYDECIMAL},     {T::VARCHAR, T::ARRAYVARCHAR},
        {T::BOOLEAN, T::ARRAYBOOLEAN},     {T::TIMESTAMP, T::ARRAYTIMESTAMP},
        {T::DATE, T::ARRAYDATE},           {T::INTERVAL, T::ARRAYINTERVAL},
        {T::JSON, T::ARRAYJSON},           {T::ROW, T::ARRAYROW},
        {T::FEATURE, T::ARRAYFEATURE},     {T::FIELD, T::ARRAYFIELD},
        {T::USER, T::ARRAYUSER},           {T::NAMESPACE, T::ARRAYNAMESPACE},
        {T::PRIVILEGE, T::ARRAYPRIVILEGE}, {T::UNSPECIFIED, T::ARRAYUNSPECIFIED},
        {T::SQLCOLUMN, T::ARRAYSQLCOLUMN}, {T::SQLTABLE, T::ARRAYSQLTABLE},
        {T::TYPE, T::ARRAYTYPE},
    };
    return pairs;
}

std::string debug_form(T type) { return enum_debug_form(enum_value(type).as_enum()); }

}  // namespace

std::string display_name(DataTypeEnum type) {
    std::string_view rest = enum_name(type);
    std::string out;
    size_t depth = 0;
    while (rest.starts_with("ARRAY")) {
        out += "ARRAY<";
        rest.remove_prefix(5);
        ++depth;
    }
    out += rest;
    out.append(depth, '>');
    return out;
}

std::vector<DataTypeEnum> data_type_subset(std::string_view name) {
    for (const NamedSubset& s : subsets())
        if (s.name == name) return s.members;
    throw KeyError(std::string(name));
}

std::vector<std::pair<DataTypeEnum, DataTypeEnum>> all_types_to_typelists() { return typelist_pairs(); }

DataTypeEnum type_to_typelist(DataTypeEnum type) {
    for (const auto& [scalar, list] : typelist_pairs())
        if (scalar == type) return list;
    std::vector<T> lists = data_type_subset("list");
    if (std::find(lists.begin(), lists.end(), type) != lists.end())
        throw ApplicationException("TYPE-ALREADY-LIST-TYPE", "Type type_=" + debug_form(type) + " is already a list type");
    throw ApplicationException("TYPE-NOT-IN-SUBSET-LIST", "Type type_=" + debug_form(type) + " is not in subset('list')");
}

DataTypeEnum typelist_to_type(DataTypeEnum type) {
    for (const auto& [scalar, list] : typelist_pairs())
        if (list == type) return scalar;
    throw ApplicationException("LIST-TYPE-NOT-IN-ALL-TYPES-TO-TYPELISTS",
                               "ListType type_=" + debug_form(type) + " is not in all_types_to_typelists()");
}

}  // namespace velmora
