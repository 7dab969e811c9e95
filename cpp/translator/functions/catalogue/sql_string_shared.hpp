// What the files of the sql.string module share, and the sql.regexp module
// uses too: the module's declare function (sql_string.cpp) calls the
// families of the other files in source order.
#pragma once

#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue::strings {

using C = FunctionCategoryEnum;
using I = InferenceModeEnum;
using T = DataTypeEnum;
using R = RestrictionEnum;

// Expected values of the examples: (text, type).
inline Value typed(std::string value, T type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }

// One documented example (the catalogue's form, not the record factory
// that argument-dependent lookup would also find).
inline Value ex(std::string call, std::string olx, Value out, std::string note,
                std::initializer_list<RestrictionEnum> restrictions = {}) {
    return catalogue::example(std::move(call), std::move(olx), std::move(out), std::move(note), restrictions);
}
inline Value text(std::string value) { return typed(std::move(value), T::VARCHAR); }
inline Value big(std::string value) { return typed(std::move(value), T::BIGINT); }
inline Value boolean(bool value) { return typed(value ? "true" : "false", T::BOOLEAN); }

// Notes as a block that begins and ends with a line break.
inline std::string notes(std::initializer_list<std::string_view> lines) { return "\n" + bullets(lines) + "\n"; }

// A function's documentation with its one documented call form.
inline FunctionDocPtr doc(std::string description, int64_t order, std::vector<DocParamPtr> params,
                          DocReturnPtr result, std::initializer_list<std::string_view> lines) {
    FunctionDocSpec spec;
    spec.description = std::move(description);
    spec.display_order = order;
    spec.signatures = {doc_signature(std::move(params), std::move(result))};
    spec.notes = notes(lines);
    return FunctionDoc::create(std::move(spec));
}

inline FunctionDocPtr skip_homepage_doc() { return FunctionDoc::create({.tags = {Tag::SKIP_HOMEPAGE}}); }

inline std::string with(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto part : parts) out += part;
    return out;
}

// One call of `function` on the named positions, in order.
inline std::string call(std::string_view function, std::initializer_list<std::string_view> positions) {
    std::string out(function);
    out += '(';
    bool first = true;
    for (std::string_view position : positions) {
        if (!first) out += ", ";
        first = false;
        out += "{{ jexpr(p('";
        out += position;
        out += "')) }}";
    }
    return out + ')';
}

inline DocParamPtr string_param(std::string description) {
    return param("string", "VARCHAR", std::move(description));
}

// An entry of one argument, `expr`, written by `sql` in every dialect.
inline Fn one_string(std::string name, C category, std::string sql, std::string signature = "VARCHAR -> VARCHAR") {
    Fn fn(std::move(name));
    fn.category(category).sql(std::move(sql)).positions({"expr"}).inference(I::STATIC).signatures(signature);
    return fn;
}

// The families, in the module's source order.
void declare_lengths_case_and_trimming(CatalogueModule& m);
void declare_search_and_replacement(CatalogueModule& m);

}  // namespace velmora::catalogue::strings
