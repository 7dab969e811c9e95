// What the files of the sql.array module share: the module's declare
// function (sql_array.cpp) calls the families of the other files in source
// order.
//
// Conventions of the templates of this module:
// - Lambda, comprehension and subquery variables are named __vl_*, so that
//   an argument written inside their scope (a column "X", a feature "I")
//   is never taken for one of them.
// - A field name that reaches the SQL goes through `wi` (the dialect's
//   quoted identifier), or, on DataFusion, into a quoted text with its
//   quotes doubled: never bare.
// - Set operations treat a NULL array as an empty one, leave NULL elements
//   out and sort their result the same way on every dialect.
#pragma once

#include <cctype>

#include "shared/data_types.hpp"
#include "translator/functions/catalogue/modules.hpp"

namespace velmora::catalogue::arrays {

using C = FunctionCategoryEnum;
using E = EvaluationModeEnum;
using I = InferenceModeEnum;
using T = DataTypeEnum;

// The SQL of the argument bound to a position.
inline std::string arg(std::string_view position) { return "{{ jexpr(p('" + std::string(position) + "')) }}"; }

// An empty array of the call's own type, per dialect.
inline const std::string kEmptyDuckdb = "CAST([] AS {{ gt(identifier) }})";
inline const std::string kEmptyTrino = "CAST(ARRAY[] AS {{ gt(identifier) }})";
inline const std::string kEmptyBigquery = "CAST([] AS {{ gt(identifier) }})";
inline const std::string kEmptyDatafusion = "CAST(make_array() AS {{ gt(identifier) }})";

// One signature per member t of a DataTypeEnum subset, in the subset's
// order: `shape` in the signature notation, with "E" standing for t and "L"
// for t's list type ("L, E -> L").
inline Fn& per_member(Fn& fn, std::string_view subset, std::string_view shape) {
    auto word_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (T member : data_type_subset(subset)) {
        std::string notation;
        for (size_t i = 0; i < shape.size();) {
            size_t end = i;
            while (end < shape.size() && word_char(shape[end])) ++end;
            if (end == i) {
                notation += shape[i++];
                continue;
            }
            std::string_view word = shape.substr(i, end - i);
            if (word == "E") notation += enum_name(member);
            else if (word == "L") notation += enum_name(type_to_typelist(member));
            else notation += word;
            i = end;
        }
        fn.signatures(notation);
    }
    return fn;
}

// Expected values of the examples: (text, type).
inline Value typed(std::string value, T type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }
// A floating-point value: (text, type, 5).
inline Value dbl(std::string value) {
    return Value::tuple({Value(std::move(value)), enum_value(T::DOUBLE), Value(5)});
}

// One documented example (the catalogue's form, not the record factory
// that argument-dependent lookup would also find).
inline Value ex(std::string call, std::string olx, Value out, std::string note) {
    return catalogue::example(std::move(call), std::move(olx), std::move(out), std::move(note));
}

// A function documentation with one documented call form.
inline FunctionDocPtr function_doc(std::string description, int64_t display_order, std::vector<DocParamPtr> params,
                                   DocReturnPtr result, std::initializer_list<std::string_view> notes) {
    FunctionDocSpec fields{.description = std::move(description),
                           .display_order = display_order,
                           .signatures = {doc_signature(std::move(params), std::move(result))},
                           .notes = bullets(notes)};
    return FunctionDoc::create(std::move(fields));
}

// The documentation of the function entry of a variadic pair: one tag.
inline FunctionDocPtr homepage_skipped() { return FunctionDoc::create(FunctionDocSpec{.tags = {Tag::SKIP_HOMEPAGE}}); }

// The families, in the module's source order.
void declare_set_operations(CatalogueModule& m);
void declare_slices(CatalogueModule& m);
void declare_search(CatalogueModule& m);
void declare_element_access(CatalogueModule& m);
void declare_combination(CatalogueModule& m);
void declare_vector_functions(CatalogueModule& m);
void declare_boolean_functions(CatalogueModule& m);

}  // namespace velmora::catalogue::arrays
