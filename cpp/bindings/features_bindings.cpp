// The expression and feature model, LocalFeatures, positions, SELECT clauses
// and the stored form of features, as the interpreter sees them:
// _core.datamodel.expr_and_features, .misc and .features.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/container_views.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/local_features.hpp"
#include "datamodel/expr_and_features/readable_format.hpp"
#include "datamodel/expr_and_features/value_forms.hpp"
#include "datamodel/features/stored_expression.hpp"
#include "datamodel/features/stored_feature_rows.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/misc/location.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "shared/errors.hpp"

namespace velmora::bindings {
namespace {

using LF = LocalFeatures;

// ------------------------------------------------------------ conversions

py::object uuid_class() { return py::module_::import("uuid").attr("UUID"); }

// A field value as the engine holds it: ids as their text.
Value feature_field_value(std::string_view field, py::handle h) {
    if (field == "id" && py::isinstance(h, uuid_class())) return Value(py::str(h).cast<std::string>());
    return to_value(h);
}

// Keyword arguments (or any map of field names) as the engine's fields.
Dict feature_fields(const py::dict& kwargs) {
    Dict fields;
    for (auto [k, v] : kwargs) {
        std::string field = k.cast<std::string>();
        fields.set(Value(field), feature_field_value(field, v));
    }
    return fields;
}

template <class T>
py::object deep_copy_of(const T& self) {
    DeepCopyMemo memo;
    return from_value(self.deep_copy(memo));
}

template <class T>
bool same_object_kind_equal(const T& self, py::handle other) {
    Value v = to_value(other);
    return v.is_object() && self.equals(*v.as_object());
}

// ------------------------------------------------------------ expressions

void bind_expressions(py::module_& m) {
    py::class_<Expr, Object, std::shared_ptr<Expr>> expr(m, "Expr");
    bind_members(expr, Expr::member_table());
    expr.def("__eq__", &same_object_kind_equal<Expr>)
        .def("__ne__", [](const Expr& e, py::handle o) { return !same_object_kind_equal(e, o); })
        .def("__hash__", &Expr::hash)
        .def("__deepcopy__", [](const Expr& e, py::handle) { return deep_copy_of(e); });

    py::class_<IdentifierExpr, Expr, std::shared_ptr<IdentifierExpr>>(m, "IdentifierExpr")
        .def(py::init([](const Value& value, const Value& type) {
                 return std::make_shared<IdentifierExpr>(arg<std::string>(value, "IdentifierExpr value"),
                                                         arg<TypePtr>(type, "type"));
             }),
             py::kw_only(), py::arg("value"), py::arg("type") = py::none());
    py::class_<LiteralExpr, Expr, std::shared_ptr<LiteralExpr>>(m, "LiteralExpr")
        .def(py::init([](const Value& value, const Value& type) {
                 return std::make_shared<LiteralExpr>(value, arg<TypePtr>(type, "type"));
             }),
             py::kw_only(), py::arg("value"), py::arg("type") = py::none());
    py::class_<ArrayExpr, Expr, std::shared_ptr<ArrayExpr>>(m, "ArrayExpr")
        .def(py::init([](const Value& value, const Value& type) {
                 Value v = value.is_none() ? Value::list() : value;
                 // The node gets a list of its own, as a plain list would give.
                 if (v.is_sequence()) v = Value::list(v.items());
                 return std::make_shared<ArrayExpr>(v, arg<TypePtr>(type, "type"));
             }),
             py::kw_only(), py::arg("value") = py::none(), py::arg("type") = py::none());
    py::class_<EmptyExpr, Expr, std::shared_ptr<EmptyExpr>>(m, "EmptyExpr")
        .def(py::init([](const Value& type) { return std::make_shared<EmptyExpr>(arg<TypePtr>(type, "type")); }),
             py::kw_only(), py::arg("type") = py::none());

    py::class_<Expression>(m, "Expression")
        .def_static("Empty", &Expression::Empty)
        .def_static("Identifier",
                    [](const Value& name) { return Expression::Identifier(arg<std::string>(name, "name")); },
                    py::arg("name"))
        .def_static("IdentifierList",
                    [](const Value& names) { return Expression::IdentifierList(arg<Names>(names, "names")); },
                    py::arg("names"))
        .def_static(
            "Literal", [](py::handle value, py::handle type_) { return Expression::Literal(to_value(value), to_value(type_)); },
            py::arg("value"), py::arg("type_"))
        .def_static("LiteralType",
                    [](const Value& type) { return Expression::LiteralType(arg<TypePtr>(type, "type")); },
                    py::arg("type"))
        .def_static("LiteralVarchar",
                    [](const Value& value) { return Expression::LiteralVarchar(arg<std::string>(value, "value")); },
                    py::arg("value"))
        .def_static("LiteralBigint",
                    [](const Value& value) { return Expression::LiteralBigint(arg<int64_t>(value, "LiteralBigint value")); },
                    py::arg("value"))
        .def_static("LiteralFeature",
                    [](const Value& f) { return Expression::LiteralFeature(arg<Required<Feature>>(f, "feature")); },
                    py::arg("feature"))
        .def_static("LiteralField",
                    [](const Value& name) { return Expression::LiteralField(arg<std::string>(name, "name")); },
                    py::arg("name"))
        .def_static("LiteralFieldList",
                    [](const Value& names) { return Expression::LiteralFieldList(arg<Names>(names, "names")); },
                    py::arg("names"));

    m.def(
        "feature_names_to_expr",
        [](const Value& names) { return feature_names_to_expr(arg<Names>(names, "feature_names")); },
        py::arg("feature_names"));
    m.def(
        "expr_to_feature_names",
        [](const Value& e) { return expr_to_feature_names(*arg<Required<Expr>>(e, "expr")); }, py::arg("expr"));
    m.def(
        "deserialize_interval", [](const Value& v) { return from_value(deserialize_interval(v)); },
        py::arg("interval"));
    m.def(
        "standardize_identifier",
        [](const Value& v) { return standardize_identifier(arg<std::string>(v, "identifier")); },
        py::arg("identifier"));
}

// ------------------------------------------------------------ features

void bind_feature(py::module_& m) {
    py::class_<Feature, Object, std::shared_ptr<Feature>> feature(m, "Feature");
    // The id is a UUID object for the host and its text for the engine;
    // model_copy takes such ids too.
    bind_members(feature, Feature::member_table(), {"id", "model_copy"});
    feature.def(py::init([](const py::kwargs& kwargs) { return Feature::from_fields(feature_fields(kwargs)); }))
        .def_property(
            "id", [](const Feature& f) { return f.id ? uuid_class()(*f.id) : py::none(); },
            [](Feature& f, py::handle v) { f.set_field("id", feature_field_value("id", v)); })
        .def(
            "model_copy",
            [](const Feature& f, py::handle update) {
                return f.model_copy(update.is_none() ? Dict() : feature_fields(py::dict(update.cast<py::object>())));
            },
            py::kw_only(), py::arg("update") = py::none())
        .def("__eq__", &same_object_kind_equal<Feature>)
        .def("__ne__", [](const Feature& f, py::handle o) { return !same_object_kind_equal(f, o); })
        .def("__hash__", &Feature::hash)
        .def("__deepcopy__", [](const Feature& f, py::handle) { return deep_copy_of(f); });
    m.attr("Feature").attr("model_fields") = py::cast(Feature::field_names());

    m.def("create_feature_or_raise",
          [](const py::kwargs& kwargs) { return create_feature_or_raise(feature_fields(kwargs)); });
}

// ------------------------------------------------------------ LocalFeatures

void bind_local_features(py::module_& m) {
    using LF = LocalFeatures;
    py::class_<LF, Object, std::shared_ptr<LF>> lf(m, "LocalFeatures");
    // A property set through the container may be a feature's id.
    bind_members(lf, LF::member_table(), {"update_feature_property"});
    lf.def(py::init([](const Value& features) {
               if (features.is_none()) return std::make_shared<LF>();
               if (auto other = local_features_of_value(features)) return std::make_shared<LF>(*other->features());
               if (!features.is_dict())
                   throw TypeError("features must be a dict of Feature, not " + features.type_name());
               return std::make_shared<LF>(features.as_dict());
           }),
           py::arg("features") = py::none())
        .def("__len__", &LF::size)
        .def("__bool__", &LF::truthy)
        .def("__contains__",
             [](const LF& s, const Value& name) { return name.is_text() && s.contains(name.as_str()); })
        .def("__getitem__",
             [](const LF& s, const Value& name) {
                 std::string n = arg<std::string>(name, "feature name");
                 const Value* v = s.features()->get(Value(n));
                 if (!v) throw py::key_error(n);
                 return from_value(*v);
             })
        .def("__setitem__",
             [](LF& s, const Value& name, const Value& f) {
                 s.set(arg<std::string>(name, "feature name"), arg<Required<Feature>>(f, "feature"));
             })
        .def("__delitem__",
             [](LF& s, const Value& name) {
                 std::string n = arg<std::string>(name, "feature name");
                 if (!s.features()->erase(Value(n))) throw py::key_error(n);
             })
        .def("__iter__", [](const LF& s) { return py::iter(py::cast(s.keys())); })
        .def("__or__",
             [](const LF& a, const Value& b) {
                 auto other = local_features_of_value(b);
                 if (!other) throw TypeError("unsupported operand for |: LocalFeatures and " + b.type_name());
                 return a.union_with(*other);
             })
        .def("__deepcopy__", [](const LF& s, py::handle) { return s.clone(); })
        .def(
            "update_feature_property",
            [](LF& s, const Value& name, const Value& field, py::handle value) {
                std::string f = arg<std::string>(field, "property_name");
                s.update_feature_property(arg<std::string>(name, "feature_name"), f, feature_field_value(f, value));
            },
            py::arg("feature_name"), py::arg("property_name"), py::arg("value"));
    py::module_::import("collections.abc").attr("Mapping").attr("register")(m.attr("LocalFeatures"));

    m.def(
        "local_features_to_readable_format",
        [](const Value& lf) { return from_value(readable_snapshot(*arg<Required<LF>>(lf, "local_features"))); },
        py::arg("local_features"));
    m.def(
        "compare_local_features_readable",
        [](const Value& previous, const Value& current) {
            return from_value(compare_readable_snapshots(previous, current));
        },
        py::arg("previous"), py::arg("current"));
}

// ------------------------------------------------------------ misc records

void bind_misc(py::module_& m) {
    py::class_<Location, Object, std::shared_ptr<Location>> location(m, "Location");
    bind_members(location, Location::member_table());
    location.def(py::init<int64_t, int64_t>(), py::arg("line"), py::arg("column"))
        .def("__eq__", &same_object_kind_equal<Location>)
        .def("__ne__", [](const Location& l, py::handle o) { return !same_object_kind_equal(l, o); })
        .def("__hash__", &Location::hash)
        .def("__deepcopy__", [](const Location& l, py::handle) { return std::make_shared<Location>(l); });
    m.def(
        "position_info_to_locations", [](const Value& info) { return from_value(position_info_to_locations(info)); },
        py::arg("position_info"));
    m.def(
        "feature_name_to_location",
        [](const Value& name, const Value& lf) {
            return from_value(
                feature_name_to_location(arg<std::string>(name, "feature_name"), arg<LF*>(lf, "local_features")));
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "param_name_to_location",
        [](const Value& name, const Value& param, const Value& lf) {
            return from_value(param_name_to_location(arg<std::string>(name, "feature_name"),
                                                     arg<std::string>(param, "param_name"),
                                                     arg<LF*>(lf, "local_features")));
        },
        py::arg("feature_name"), py::arg("param_name"), py::arg("local_features"));

    py::class_<QueryAttributes, Object, std::shared_ptr<QueryAttributes>> qa(m, "QueryAttributes");
    bind_members(qa, QueryAttributes::member_table());
    qa.def(py::init([](const py::kwargs& kwargs) { return QueryAttributes::from_keywords(keyword_values(kwargs)); }));
}

// ------------------------------------------------------------ stored form

void bind_stored_form(py::module_& m) {
    m.def(
        "expr_to_dict", [](const Value& e) { return from_value(expr_to_dict(e)); }, py::arg("expr"));
    m.def(
        "dict_to_expr", [](const Value& d) { return dict_to_expr(d); }, py::arg("expr_as_dict"));
    m.def(
        "params_expr_to_params_dict", [](const Value& p) { return from_value(params_expr_to_params_dict(p)); },
        py::arg("params"));
    m.def(
        "params_dict_to_params_expr", [](const Value& p) { return from_value(params_dict_to_params_expr(p)); },
        py::arg("params"));
    m.def(
        "feature_to_features_row",
        [](const Value& f, const Value& project_id) {
            return from_value(feature_to_features_row(*arg<Required<Feature>>(f, "feature"),
                                                      arg<std::string>(project_id, "project_id")));
        },
        py::arg("feature"), py::arg("project_id"));
    m.def(
        "feature_to_features_computed_row",
        [](const Value& f, const Value& lf, const Value& project_id) {
            return from_value(feature_to_features_computed_row(*arg<Required<Feature>>(f, "feature"),
                                                               arg<LF*>(lf, "local_features"),
                                                               arg<std::string>(project_id, "project_id")));
        },
        py::arg("feature"), py::arg("local_features"), py::arg("project_id"));
    m.def(
        "feature_from_rows",
        [](const Value& row, const Value& computed_row) { return feature_from_rows(row, computed_row); },
        py::arg("features_row"), py::arg("features_computed_row"));
    m.def(
        "_is_input_feature",
        [](const Value& name, const Value& lf) {
            return is_input_feature(arg<std::string>(name, "dep_name"), arg<LF*>(lf, "local_features"));
        },
        py::arg("dep_name"), py::arg("local_features"));
}

void bind(py::module_& core) {
    py::module_ datamodel = submodule(core, "datamodel");
    bind_container_views(datamodel);
    py::module_ exprs = submodule(datamodel, "expr_and_features");
    bind_expressions(exprs);
    bind_feature(exprs);
    bind_local_features(exprs);
    py::module_ misc = submodule(datamodel, "misc");
    bind_misc(misc);
    py::module_ features = submodule(datamodel, "features");
    bind_stored_form(features);
}

}  // namespace

void bind_features(py::module_& core) { bind(core); }

}  // namespace velmora::bindings
