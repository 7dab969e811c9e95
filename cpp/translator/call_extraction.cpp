#include "translator/call_extraction.hpp"

#include <algorithm>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "datamodel/misc/location.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/nesting.hpp"
#include "shared/number_text.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "shared/value_codec.hpp"
#include "translator/feature_builder/record_keys.hpp"
#include "translator/local_function_loading.hpp"

namespace velmora {

namespace {

const Value& required(const Dict& record, const char* key) {
    const Value* v = record.get_text(key);
    if (!v) throw KeyError(py_repr_string(key));
    return *v;
}

ValueList& arguments_of(const Value& params) {
    if (!params.is_sequence()) throw TypeError("a call's params must be a list, not " + params.type_name());
    return params.items();
}

ExprPtr param_at(const Value& param, const Dict& ids_to_exprs, int depth) {
    if (param.is_none()) return Expression::Empty();
    if (param.is_text()) {
        if (const Value* e = ids_to_exprs.get(param)) {
            // The label of the refusal is written only when there is one.
            if (ExprPtr expr = expr_of_value(*e)) return expr;
            return require_expr(*e, "ids_to_exprs['" + param.as_str() + "']");
        }
        return Expression::Identifier(param.as_str());
    }
    if (param.is_sequence()) {
        if (param.items().empty()) return Expression::Empty();
        if (depth >= kMaxNestingDepth)
            throw ApplicationException("PARAMS-NESTED-TOO-DEEPLY", "Parameter lists nested more than " +
                                                                       std::to_string(kMaxNestingDepth) +
                                                                       " levels deep.");
        Value elements = Value::list();
        elements.items().reserve(param.items().size());
        for (const Value& item : param.items()) elements.items().emplace_back(param_at(item, ids_to_exprs, depth + 1));
        return std::make_shared<ArrayExpr>(elements);
    }
    throw TypeError("param must be str, list, or None, not " + param.type_name() + ": " + py_repr(param));
}

int64_t position_int(const Value& v) {
    if (v.is_int() || v.is_bool()) return v.as_int();
    if (v.is_str()) {
        Value read = parse_integer_text(v.as_str());
        if (read.is_int()) return read.as_int();
    }
    throw ValueError("a position must be an integer, not " + py_repr(v));
}

Value location_value(const Value& line, const Value& column) {
    return Value(std::make_shared<Location>(position_int(line), position_int(column)));
}

}  // namespace

ExprPtr param_to_expr(const Value& param, const Dict& ids_to_exprs) { return param_at(param, ids_to_exprs, 0); }

std::string get_canonical_function_name(std::string_view function_name) {
    return function_registry()->get_canonical_function_name(function_name);
}

Value extract_location(const Dict& antlr_feature) { return extract_location(RecordRef(antlr_feature)); }

Value extract_location(const RecordRef& antlr_feature) {
    auto entry = [&](RecordKey key) {
        const Value* v = antlr_feature.get(key);
        return v != nullptr ? *v : Value();
    };
    const Value start_line = entry(RecordKey::start_line);
    const Value start_column = entry(RecordKey::start_column);
    const Value stop_line = entry(RecordKey::stop_line);
    const Value stop_column = entry(RecordKey::stop_column);
    if (start_line.is_none() || start_column.is_none()) return Value::list();
    if (start_line == stop_line && start_column == stop_column)
        return Value::list({location_value(start_line, start_column)});
    if (!stop_line.is_none() && !stop_column.is_none())
        return Value::list({location_value(start_line, start_column), location_value(stop_line, stop_column)});
    return Value::list();
}

namespace {

// Entries that one name calls with different arguments: the SQL function
// WIDTH_BUCKET takes either the bounds of its buckets or a range and a
// bucket count, and the two forms are two entries.
struct RoutedCall {
    std::string_view name;
    size_t argument_count;
    std::string_view entry;
};
constexpr RoutedCall kRoutedByArgumentCount[] = {{"WIDTH_BUCKET", 4, "WIDTH_BUCKET_REGULAR"}};

// The library-call form, for a name the registry found as `found`.
FunctionCall library_call(const RecordRef& antlr_feature, const std::string& written, ConstFunctionConfigPtr found,
                   const Value& params, const Dict& ids_to_exprs, const std::string& feature_name,
                   Placer<Dict>* maps = nullptr) {
    ValueList& arguments = arguments_of(params);
    for (const RoutedCall& routed : kRoutedByArgumentCount)
        if (found->name == routed.name && arguments.size() == routed.argument_count)
            found = require_function_config(std::string(routed.entry));
    const std::string& canonical = found->name;
    // The positions are read in place from the function's configuration, which
    // the pointer keeps alive: a copy of the list cost a string per position.
    // An alias is looked up again by its function's own name, which a
    // request's function of that name stands in for.
    const ConstFunctionConfigPtr config = canonical == written ? found : require_function_config(canonical);
    const std::vector<std::string>& positions = config->positions;
    if (arguments.size() > positions.size())
        throw invalid_argument_count(canonical, static_cast<int64_t>(positions.size()),
                                     static_cast<int64_t>(arguments.size()), extract_location(antlr_feature),
                                     feature_name);
    arguments.resize(positions.size());
    auto named = maps ? maps->make() : std::make_shared<Dict>();
    named->reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        Value expr(param_to_expr(arguments[i], ids_to_exprs));
        // A configuration names each position once, as a rule: such a name
        // is appended without a search of the map for it. One written twice
        // keeps its first place and takes the later argument, as set() does.
        const auto earlier = positions.begin() + static_cast<std::ptrdiff_t>(i);
        if (std::find(positions.begin(), earlier, positions[i]) == earlier)
            named->append_new(Value(positions[i]), std::move(expr));
        else
            named->set(Value(positions[i]), std::move(expr));
    }
    return FunctionCall{Value(canonical), Value(std::move(named)), canonical != written ? Value(written) : Value()};
}

FunctionCall udf_call(const RecordRef& antlr_feature, const Value& params, const Dict& ids_to_exprs) {
    const std::string written =
        Codec<std::string>::from(required_entry(antlr_feature, RecordKey::function), ArgSite{"function"});
    // The grammar reads (A, B) as a call without a name; nothing can be
    // called by the empty name, and the walk over dependencies would meet it
    // as a feature without a name.
    if (written.empty())
        throw UserException("PARENTHESIZED-LIST-NOT-SUPPORTED",
                            "A list in parentheses cannot stand as a value: write ROW(...) for a row or ARRAY[...] "
                            "for an array",
                            extract_location(antlr_feature));
    // A quoted name may hold what no macro's or function's name can (a blank,
    // a dash): the lookup of the macro would refuse it as its own fault.
    if (!std::all_of(written.begin(), written.end(), is_name_character))
        throw UserException("INVALID-FEATURE-NAME",
                            invalid_feature_name_message(written),
                            extract_location(antlr_feature));
    Value named = make_dict({{"function", Value(Expression::Identifier(written))}});
    const ValueList& arguments = arguments_of(params);
    for (size_t i = 0; i < arguments.size(); ++i)
        named.as_dict().set(Value("position_" + std::to_string(i)), Value(param_to_expr(arguments[i], ids_to_exprs)));
    return FunctionCall{Value("POTENTIAL_MACRO_OR_UDF"), std::move(named), Value()};
}

}  // namespace

Value FunctionCall::to_dict() const {
    auto out = std::make_shared<Dict>();
    out->reserve(3);
    out->append_new(record_keys::function, function);
    out->append_new(record_keys::params, params);
    if (!original_function_name.is_none())
        out->append_new(record_keys::original_function_name, original_function_name);
    return Value(std::move(out));
}

Value extract_library_call(const Dict& antlr_feature, const Value& params, const Dict& ids_to_exprs,
                           const std::string& feature_name) {
    const std::string written = Codec<std::string>::from(required(antlr_feature, "function"), ArgSite{"function"});
    ConstFunctionConfigPtr found = function_registry()->find(written);
    if (!found) get_canonical_function_name(written);  // the refusal of an unknown name
    return library_call(RecordRef(antlr_feature), written, found, params, ids_to_exprs, feature_name).to_dict();
}

Value extract_udf_call(const Dict& antlr_feature, const Value& params, const Dict& ids_to_exprs) {
    return udf_call(RecordRef(antlr_feature), params, ids_to_exprs).to_dict();
}

FunctionCall extract_function_call_parts(const Value& antlr_feature, const Dict& ids_to_exprs,
                                         const std::string& feature_name) {
    if (!antlr_feature.is_dict()) throw TypeError("antlr_feature must be a dict, not " + antlr_feature.type_name());
    const Dict& record = antlr_feature.as_dict();
    const Value& params = required(record, "params");
    return extract_function_call_parts(record, params, required(record, "function"), ids_to_exprs, feature_name);
}

FunctionCall extract_function_call_parts(const Dict& record, const Value& params, const Value& function_entry,
                                         const Dict& ids_to_exprs, const std::string& feature_name) {
    return extract_function_call_parts(RecordRef(record), params, function_entry, ids_to_exprs, feature_name);
}

FunctionCall extract_function_call_parts(const RecordRef& record, const Value& params, const Value& function_entry,
                                         const Dict& ids_to_exprs, const std::string& feature_name, Placer<Dict>* maps) {
    const std::string function = Codec<std::string>::from(function_entry, ArgSite{"function"});
    // One lookup tells a library call and gives its configuration.
    if (ConstFunctionConfigPtr found = function_registry()->find(function))
        return library_call(record, function, found, params, ids_to_exprs, feature_name, maps);
    return udf_call(record, params, ids_to_exprs);
}

Value extract_function_call(const Value& antlr_feature, const Dict& ids_to_exprs, const std::string& feature_name) {
    return extract_function_call_parts(antlr_feature, ids_to_exprs, feature_name).to_dict();
}

}  // namespace velmora
