// The inference's own knowledge of library functions that the function
// declarations do not carry: the source functions and their types, the
// variadic functions and their array parameter, which functions accept
// entity-annotated arguments, the conversions CAST accepts, what a generic
// type family of a documented signature admits, and the ordered chain of
// per-family inference handlers. Built once, read only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "translator/inference/inference_context.hpp"

namespace velmora::inference {

const std::vector<SourceFunction>& source_functions_list();
// By name; null for a function that is no source.
const SourceFunction* find_source_function(std::string_view function);

// The stylistic forms whose calls print through their formatting function.
bool is_operator_stylistic_form(StylisticFormEnum form);

// The parameter that carries a variadic function's arguments as one array;
// empty when the function is not variadic.
std::string_view variadic_param_name(std::string_view function);
// The expected-types text of a variadic function; empty when it has none.
std::string_view variadic_expected_types(std::string_view function);
const std::vector<std::pair<std::string, std::string>>& variadic_param_names();
const std::vector<std::pair<std::string, std::string>>& variadic_expected_types_table();

// Functions whose parameters are not checked for annotations, and those
// that accept an annotated argument and pass the annotation on.
const std::vector<std::string>& annotation_exempt_functions();
const std::vector<std::string>& annotation_passthrough_functions();
bool is_annotation_exempt(std::string_view function);
bool is_annotation_passthrough(std::string_view function);

// The directed (source, target) family pairs a cast accepts, in order.
const std::vector<std::pair<DataTypeEnum, DataTypeEnum>>& cast_valid_pairs();
bool is_cast_valid_pair(DataTypeEnum source, DataTypeEnum target);

// Generic family value ("numeric", "comparable", "any") -> subset name.
const std::vector<std::pair<std::string, std::string>>& generic_family_to_subset();
// The subset a generic family admits; empty when the family has none.
std::string_view generic_family_subset(std::string_view family);

// One handler of the chain: it answers for the families of functions it
// knows, and declines (no value) for every other function.
using InferenceHandlerFn = MaybeAnswer (*)(const InferenceContext& ctx);
struct InferenceHandler {
    std::string_view name;
    InferenceHandlerFn fn;
    // Every function the handler may answer for; it declines all others
    // without reading the call. Empty for a handler that tells its functions
    // by what the registries say of them: it is offered every call.
    std::vector<std::string_view> functions = {};
};
// The handlers in the order they are offered a call; the first answer wins.
const std::vector<InferenceHandler>& inference_handlers();
// The handlers that may answer for `function`, in the chain's order: those
// that list it and those offered every call. The others would decline it.
const std::vector<const InferenceHandler*>& inference_handlers_for(std::string_view function);

}  // namespace velmora::inference
