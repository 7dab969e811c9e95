/*
 * Splits a feature into its user-defined row and its computed row, and joins the two again.
 * Unnamed dependencies are whole features nested in the first row, so stored_dependency and
 * stored_unnamed_dependencies call each other on the way out, as read_dependency and
 * read_unnamed_dependencies do on the way in. Parameters at each level pass through the stored
 * expression form, and types pass through their text. Both writers refuse a feature without an id,
 * because the id is what ties the rows together.
 */
#include "datamodel/features/stored_feature_rows.hpp"

#include <algorithm>

#include "datamodel/expr_and_features/feature_id.hpp"
#include "datamodel/features/stored_expression.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/log.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

constexpr const char* kLogger = "velmora._engine.datamodel.features.converters";

std::string class_text(const Value& v) { return "<class '" + v.type_name() + "'>"; }

void require_id(const Feature& f) {
    if (!f.id) throw ApplicationException("FEATURE-ID-REQUIRED", "Feature ID is required");
}

// None gives a null pointer, which callers treat as having no dependencies. Otherwise the pointer
// refers into the argument's own map, so it must not outlive that value.
const Dict* unnamed_dependencies_of(const Value& v) {
    if (v.is_none()) return nullptr;
    if (!v.is_dict())
        throw ApplicationException("UNNAMED-DEPENDENCIES-MUST-BE-A-DICTIONARY",
                                   "Unnamed dependencies must be a dictionary, got " + class_text(v));
    return &v.as_dict();
}

// Declared ahead because it and stored_dependency call each other.
Value stored_unnamed_dependencies(const Value& deps);

// Every field of the dependency in declaration order, its parameters, type
// and id in their stored forms. Its own unnamed dependencies, when it has
// any, are stored the same way so that the row stays plain data.
Value stored_dependency(const Value& dep) {
    FeaturePtr f = feature_of_value(dep);
    if (!f) throw TypeError("an unnamed dependency must be a Feature, not " + dep.type_name());
    Value out = Value::dict();
    Dict& fields = out.as_dict();
    // Copies each member under its table name first; the sets that follow overwrite the few that
    // are not plain data. A field added to the member table therefore lands in the row by itself,
    // but needs its own conversion below if its value is not plain.
    for (const Member* m : Feature::member_table().fields()) fields.set(Value(m->name()), m->get(*f));
    // The fields whose stored form differs replace theirs, in place.
    fields.set(Value("params"), params_expr_to_params_dict(Value(f->params)));
    fields.set(Value("feature_type"),
               f->feature_type ? Value(stored_type_text(*f->feature_type)) : Value());
    const Value& unnamed = f->unnamed_dependencies;
    // None or an empty map is left as the loop stored it; recursion happens only when there is
    // something to convert, and ends there.
    if (unnamed.is_dict() && !unnamed.as_dict().empty())
        fields.set(Value("unnamed_dependencies"), stored_unnamed_dependencies(unnamed));
    return out;
}

Value stored_unnamed_dependencies(const Value& deps) {
    Value out = Value::dict();
    if (const Dict* d = unnamed_dependencies_of(deps))
        for (const auto& [name, dep] : d->items()) out.as_dict().set(name, stored_dependency(dep));
    return out;
}

Value read_unnamed_dependencies(const Value& stored);

// Undoes stored_dependency field by field. Each step runs only if its key is present, so a map
// lacking optional keys reaches create_feature_or_raise with them still absent.
FeaturePtr read_dependency(const Value& stored) {
    if (!stored.is_dict()) throw TypeError("a stored unnamed dependency must be a dict, not " + stored.type_name());
    Dict fields = stored.as_dict();
    if (Value* params = fields.get(Value("params"))) {
        if (!params->is_dict())
            throw TypeError("a stored dependency's params must be a dict, not " + params->type_name());
        *params = params_dict_to_params_expr(*params);
    }
    // Only text is parsed. The None that an untyped dependency is stored with is passed on
    // unchanged.
    if (Value* type = fields.get(Value("feature_type")); type && type->is_text())
        *type = type_value(deserialize_type(type->as_str()));
    // The id may be held as an object or as text; both end up as text for canonical_uuid, so the
    // feature gets one spelling of the id.
    if (Value* id = fields.get(Value("id")); id && !id->is_none())
        *id = Value(canonical_uuid(id->is_object() ? id->as_object()->str() : id->as_str()));
    if (Value* unnamed = fields.get(Value("unnamed_dependencies"));
        unnamed && unnamed->is_dict() && !unnamed->as_dict().empty())
        *unnamed = read_unnamed_dependencies(*unnamed);
    return create_feature_or_raise(fields);
}

Value read_unnamed_dependencies(const Value& stored) {
    Value out = Value::dict();
    if (const Dict* d = unnamed_dependencies_of(stored))
        for (const auto& [name, dep] : d->items()) out.as_dict().set(name, Value(read_dependency(dep)));
    return out;
}

// Checks the row on each access, so feature_from_rows needs no separate check of its two
// arguments.
Value column(const Value& row, const char* name) {
    if (!row.is_dict()) throw TypeError(std::string("a stored row must be a dict, not ") + row.type_name());
    return row.as_dict().get_or(Value(name));
}

}  // namespace

// Without a container, or for a name it does not hold, the answer is false. A caller that passes
// null therefore gets an empty inputs column in the computed row.
bool is_input_feature(const std::string& dep_name, const LocalFeatures* local_features) {
    if (!local_features) return false;
    FeaturePtr f = local_features->get(dep_name);
    return f && f->function == "INPUT";
}

// Dependencies are converted after the id check, so a missing id is reported ahead of malformed
// dependencies.
Value feature_to_features_row(const Feature& feature, const std::string& project_id) {
    require_id(feature);
    Value unnamed = stored_unnamed_dependencies(feature.unnamed_dependencies);
    return make_dict({{"id", as_value(feature.id)},
                      {"project_id", Value(project_id)},
                      {"name", Value(feature.name)},
                      {"function", Value(feature.function)},
                      {"params", params_expr_to_params_dict(Value(feature.params))},
                      {"meta", as_value(feature.meta)},
                      {"status", Value(enum_name(feature.status))},
                      {"description", as_value(feature.description)},
                      {"unnamed_dependencies", unnamed}});
}

Value feature_to_features_computed_row(const Feature& feature, const LocalFeatures* local_features,
                                       const std::string& project_id) {
    require_id(feature);
    if (!feature.feature_type) throw ApplicationException("FEATURE-TYPE-REQUIRED", "Feature type is required");
    if (!feature.dependencies)
        throw ApplicationException("FEATURE-DEPENDENCIES-REQUIRED", "Feature dependencies is required");

    std::vector<std::string> inputs;
    for (const auto& [name, depth] : feature.dependencies->items()) {
        if (!name.is_text()) throw TypeError("dependency names must be str, not " + name.type_name());
        // A bool is refused explicitly, so that true cannot pass for depth 1.
        if (!depth.is_int() || depth.is_bool()) throw TypeError("dependency depths must be int, not " + depth.type_name());
        // Only direct dependencies count, and the feature itself is left out. For a feature f with
        // dependencies {f: 1, a: 1, b: 2}, where a and b are both INPUT features, inputs is ["a"].
        if (depth.as_int() == 1 && name.as_str() != feature.name && is_input_feature(name.as_str(), local_features))
            inputs.push_back(name.as_str());
    }
    // Sorting makes the column independent of the order in which the dependencies are listed.
    std::sort(inputs.begin(), inputs.end());
    Value inputs_value = Value::list();
    for (const auto& n : inputs) inputs_value.items().push_back(Value(n));

    const std::string datatype = stored_type_text(*feature.feature_type);
    // The type is later rebuilt from this text alone, so the text is read back at once and
    // compared. A difference is only logged; the row is still written with the same datatype text.
    TypePtr read_back = deserialize_type(datatype);
    if (!types_equal(read_back, feature.feature_type)) {
        log(kLogger, LogLevel::WARNING,
            "Feature " + feature.name + " has feature_type_deserialized=" + read_back->repr() +
                " different from feature_type=" + feature.feature_type->repr() + ". feature_type_serialized='" +
                datatype + "'");
    }
    return make_dict({{"id", as_value(feature.id)},
                      {"project_id", Value(project_id)},
                      {"datatype", Value(datatype)},
                      {"signature", as_value(feature.signature)},
                      {"dependencies", as_value(feature.dependencies)},
                      {"restrictions", as_value(feature.restrictions)},
                      {"properties", as_value(feature.computed_properties)},
                      {"inputs", inputs_value},
                      {"formula", as_value(feature.formula)}});
}

// Takes the definition from the first row, and the type, properties and dependencies from the
// second. Nested dependencies are read first, so an error in them surfaces before one about the
// datatype. Other computed columns, such as signature, restrictions, inputs and formula, are not
// read.
FeaturePtr feature_from_rows(const Value& features_row, const Value& features_computed_row) {
    Value unnamed = read_unnamed_dependencies(column(features_row, "unnamed_dependencies"));
    Value datatype = column(features_computed_row, "datatype");
    if (datatype.is_none()) {
        throw ApplicationException("SQLM-FEATURE-COMPUTED-DATATYPE-IS-NONE",
                                   "sqlm_feature_computed.datatype is None for sqlm_feature.name='" +
                                       py_str(column(features_row, "name")) + "'");
    }
    if (!datatype.is_text()) throw TypeError("datatype must be a str, not " + datatype.type_name());
    Value id = column(features_row, "id");
    // An id held as an object is turned into its text before it goes into the field map.
    if (id.is_object()) id = Value(id.as_object()->str());
    Value properties = column(features_computed_row, "properties");
    // None and an empty value both become an empty map, so the feature is built with a map of
    // properties in either case.
    if (!properties.truthy()) properties = Value::dict();

    Dict fields;
    fields.set(Value("name"), column(features_row, "name"));
    fields.set(Value("function"), column(features_row, "function"));
    // The text is parsed and wrapped as a type value, the same form that read_dependency gives to
    // a nested feature's type.
    fields.set(Value("feature_type"), type_value(deserialize_type(datatype.as_str())));
    fields.set(Value("params"), params_dict_to_params_expr(column(features_row, "params")));
    fields.set(Value("status"), column(features_row, "status"));
    fields.set(Value("description"), column(features_row, "description"));
    fields.set(Value("id"), id);
    fields.set(Value("unnamed_dependencies"), unnamed);
    fields.set(Value("computed_properties"), properties);
    fields.set(Value("dependencies"), column(features_computed_row, "dependencies"));
    return Feature::from_fields(fields);
}

}  // namespace velmora
