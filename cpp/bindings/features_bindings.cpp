// The expression and feature model, LocalFeatures, positions, SELECT clauses
// and the stored form of features, as the interpreter sees them:
// _core.datamodel.expr_and_features, .misc and .features.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/container_views.hpp"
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

// ------------------------------------------------------------ conversions

py::object type_object(const TypePtr& t) { return from_value(type_value(t)); }

TypePtr type_arg(py::handle h, const char* what) {
    if (h.is_none()) return nullptr;
    TypePtr t = type_from_value(to_value(h));
    if (!t) throw TypeError(std::string(what) + " must be a Type or None, not " + to_value(h).type_name());
    return t;
}

LocalFeaturesPtr container_arg(py::handle h) {
    if (h.is_none()) return nullptr;
    auto lf = local_features_of_value(to_value(h));
    if (!lf) throw TypeError("local_features must be a LocalFeatures or None, not " + to_value(h).type_name());
    return lf;
}

FeaturePtr feature_arg(py::handle h) {
    auto f = feature_of_value(to_value(h));
    if (!f) throw TypeError("expected a Feature, not " + to_value(h).type_name());
    return f;
}

ExprPtr expr_arg(py::handle h) { return require_expr(to_value(h), "expr"); }

std::string text_arg(py::handle h, const char* what) {
    Value v = to_value(h);
    if (!v.is_text()) throw TypeError(std::string(what) + " must be a str, not " + v.type_name());
    return v.as_str();
}

std::vector<std::string> names_arg(py::handle h, const char* what) {
    Value v = to_value(h);
    if (!v.is_sequence()) throw TypeError(std::string(what) + " must be a list, not " + v.type_name());
    std::vector<std::string> out;
    for (const auto& item : v.items()) {
        if (!item.is_text()) throw TypeError(std::string(what) + " must hold str, not " + item.type_name());
        out.push_back(item.as_str());
    }
    return out;
}

py::object uuid_class() { return py::module_::import("uuid").attr("UUID"); }

// A field value as the engine holds it: ids as their text.
Value feature_field_value(std::string_view field, py::handle h) {
    if (field == "id" && py::isinstance(h, uuid_class())) return Value(py::str(h).cast<std::string>());
    return to_value(h);
}

py::object feature_field_object(const Feature& f, const std::string& field) {
    if (field == "id") return f.id.is_none() ? py::none() : uuid_class()(f.id.as_str());
    return view_of(f.get_field(field));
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

Dict keyword_values(const py::kwargs& kwargs) {
    Dict kw;
    for (auto [k, v] : kwargs) kw.set(Value(k.cast<std::string>()), to_value(v));
    return kw;
}

// Calls a method through the Object face, arguments and result converted.
py::object invoke(Object& self, const char* method, const py::args& args, const py::kwargs& kwargs) {
    ValueList a;
    for (auto arg : args) a.push_back(to_value(arg));
    return view_of(self.call_method(method, a, keyword_values(kwargs)));
}

template <class C>
void forward(C& cls, const char* method) {
    cls.def(method, [method](typename C::type& self, const py::args& a, const py::kwargs& k) {
        return invoke(self, method, a, k);
    });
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
    expr.def_property_readonly("kind", [](const Expr& e) { return from_value(enum_value(e.kind())); })
        .def_property_readonly("value", [](const Expr& e) { return view_of(e.value()); })
        .def_property(
            "type", [](const Expr& e) { return type_object(e.type()); },
            [](Expr& e, py::handle t) { e.set_type(type_arg(t, "type")); })
        .def_property(
            "stylistic_details", [](const Expr& e) { return view_of(e.stylistic_details); },
            [](Expr& e, py::handle d) {
                Value v = to_value(d);
                if (!v.is_none() && !v.is_dict()) throw TypeError("stylistic_details must be a dict or None");
                e.stylistic_details = v;
            })
        .def("set_type", [](Expr& e, py::handle t) { e.set_type(type_arg(t, "type")); }, py::arg("type"))
        .def("to_dict", [](const Expr& e) { return from_value(e.to_dict()); })
        .def("to_json", &Expr::to_json)
        .def("__eq__", &same_object_kind_equal<Expr>)
        .def("__ne__", [](const Expr& e, py::handle o) { return !same_object_kind_equal(e, o); })
        .def("__hash__", &Expr::hash)
        .def("__deepcopy__", [](const Expr& e, py::handle) { return deep_copy_of(e); });
    for (const char* method :
         {"is_identifier", "is_literal", "is_array", "is_row", "is_empty", "is_not_empty", "get_value",
          "get_value_identifier", "get_value_str", "get_value_int", "get_value_bool", "get_value_type",
          "get_value_feature", "get_value_feature_name", "get_inner_exprs", "get_inner_values", "get_type"})
        forward(expr, method);

    py::class_<IdentifierExpr, Expr, std::shared_ptr<IdentifierExpr>>(m, "IdentifierExpr")
        .def(py::init([](py::handle value, py::handle type) {
                 return std::make_shared<IdentifierExpr>(text_arg(value, "IdentifierExpr value"),
                                                         type_arg(type, "type"));
             }),
             py::kw_only(), py::arg("value"), py::arg("type") = py::none());
    py::class_<LiteralExpr, Expr, std::shared_ptr<LiteralExpr>>(m, "LiteralExpr")
        .def(py::init([](py::handle value, py::handle type) {
                 return std::make_shared<LiteralExpr>(to_value(value), type_arg(type, "type"));
             }),
             py::kw_only(), py::arg("value"), py::arg("type") = py::none());
    py::class_<ArrayExpr, Expr, std::shared_ptr<ArrayExpr>>(m, "ArrayExpr")
        .def(py::init([](py::handle value, py::handle type) {
                 Value v = value.is_none() ? Value::list() : to_value(value);
                 // The node gets a list of its own, as a plain list would give.
                 if (v.is_sequence()) v = Value::list(v.items());
                 return std::make_shared<ArrayExpr>(v, type_arg(type, "type"));
             }),
             py::kw_only(), py::arg("value") = py::none(), py::arg("type") = py::none());
    py::class_<EmptyExpr, Expr, std::shared_ptr<EmptyExpr>>(m, "EmptyExpr")
        .def(py::init([](py::handle type) { return std::make_shared<EmptyExpr>(type_arg(type, "type")); }),
             py::kw_only(), py::arg("type") = py::none());

    py::class_<Expression>(m, "Expression")
        .def_static("Empty", &Expression::Empty)
        .def_static("Identifier", [](py::handle name) { return Expression::Identifier(text_arg(name, "name")); },
                    py::arg("name"))
        .def_static("IdentifierList",
                    [](py::handle names) { return Expression::IdentifierList(names_arg(names, "names")); },
                    py::arg("names"))
        .def_static(
            "Literal", [](py::handle value, py::handle type_) { return Expression::Literal(to_value(value), to_value(type_)); },
            py::arg("value"), py::arg("type_"))
        .def_static("LiteralType", [](py::handle type) { return Expression::LiteralType(type_arg(type, "type")); },
                    py::arg("type"))
        .def_static("LiteralVarchar",
                    [](py::handle value) { return Expression::LiteralVarchar(text_arg(value, "value")); },
                    py::arg("value"))
        .def_static(
            "LiteralBigint",
            [](py::handle value) {
                Value v = to_value(value);
                if (!v.is_int() || v.is_bool()) throw TypeError("LiteralBigint value must be an int, not " + v.type_name());
                return Expression::LiteralBigint(v.as_int());
            },
            py::arg("value"))
        .def_static("LiteralFeature", [](py::handle f) { return Expression::LiteralFeature(feature_arg(f)); },
                    py::arg("feature"))
        .def_static("LiteralField", [](py::handle name) { return Expression::LiteralField(text_arg(name, "name")); },
                    py::arg("name"))
        .def_static("LiteralFieldList",
                    [](py::handle names) { return Expression::LiteralFieldList(names_arg(names, "names")); },
                    py::arg("names"));

    m.def(
        "feature_names_to_expr",
        [](py::handle names) { return feature_names_to_expr(names_arg(names, "feature_names")); },
        py::arg("feature_names"));
    m.def(
        "expr_to_feature_names", [](py::handle e) { return expr_to_feature_names(*expr_arg(e)); }, py::arg("expr"));
    m.def(
        "deserialize_interval", [](py::handle v) { return from_value(deserialize_interval(to_value(v))); },
        py::arg("interval"));
    m.def(
        "standardize_identifier", [](py::handle v) { return standardize_identifier(text_arg(v, "identifier")); },
        py::arg("identifier"));
}

// ------------------------------------------------------------ features

void bind_feature(py::module_& m) {
    py::class_<Feature, Object, std::shared_ptr<Feature>> feature(m, "Feature");
    feature.def(py::init([](const py::kwargs& kwargs) { return Feature::from_fields(feature_fields(kwargs)); }))
        .def("to_dict", [](const Feature& f) { return from_value(f.to_dict()); })
        .def("is_empty", &Feature::is_empty)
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
    for (const auto& field : Feature::field_names()) {
        feature.def_property(
            field.c_str(), [field](const Feature& f) { return feature_field_object(f, field); },
            [field](Feature& f, py::handle v) { f.set_field(field, feature_field_value(field, v)); });
    }
    m.attr("Feature").attr("model_fields") = py::cast(Feature::field_names());

    m.def("create_feature_or_raise",
          [](const py::kwargs& kwargs) { return create_feature_or_raise(feature_fields(kwargs)); });
}

// ------------------------------------------------------------ LocalFeatures

void bind_local_features(py::module_& m) {
    using LF = LocalFeatures;
    py::class_<LF, Object, std::shared_ptr<LF>> lf(m, "LocalFeatures");
    lf.def(py::init([](py::handle features) {
               if (features.is_none()) return std::make_shared<LF>();
               Value v = to_value(features);
               if (auto other = local_features_of_value(v)) return std::make_shared<LF>(*other->features());
               if (!v.is_dict()) throw TypeError("features must be a dict of Feature, not " + v.type_name());
               return std::make_shared<LF>(v.as_dict());
           }),
           py::arg("features") = py::none())
        .def("__len__", &LF::size)
        .def("__bool__", &LF::truthy)
        .def("__contains__",
             [](const LF& s, py::handle name) {
                 Value v = to_value(name);
                 return v.is_text() && s.contains(v.as_str());
             })
        .def("__getitem__",
             [](const LF& s, py::handle name) {
                 std::string n = text_arg(name, "feature name");
                 const Value* v = s.features()->get(Value(n));
                 if (!v) throw py::key_error(n);
                 return from_value(*v);
             })
        .def("__setitem__",
             [](LF& s, py::handle name, py::handle f) { s.set(text_arg(name, "feature name"), feature_arg(f)); })
        .def("__delitem__",
             [](LF& s, py::handle name) {
                 std::string n = text_arg(name, "feature name");
                 if (!s.features()->erase(Value(n))) throw py::key_error(n);
             })
        .def("__iter__", [](const LF& s) { return py::iter(py::cast(s.keys())); })
        .def("__or__", [](const LF& a, py::handle b) {
            auto other = container_arg(b);
            if (!other) throw TypeError("unsupported operand for |: LocalFeatures and NoneType");
            return a.union_with(*other);
        })
        .def("__deepcopy__", [](const LF& s, py::handle) { return s.clone(); })
        .def("to_dict", [](const LF& s) { return from_value(s.to_dict()); })
        .def_property_readonly("features", [](const LF& s) { return view_of(Value(s.features())); })
        .def_property(
            "_suppress_refresh", [](const LF& s) { return s.suppress_refresh; },
            [](LF& s, bool v) { s.suppress_refresh = v; })
        .def_property_readonly("const_values", [](const LF& s) { return view_of(s.const_values); });
    for (const char* list_setting : {"final_nodes", "options", "intermediary_nodes", "isolated_features"}) {
        std::string name = list_setting;
        lf.def_property(
            list_setting,
            [name](const LF& s) {
                Value v;
                s.get_attr(name, v);
                return view_of(v);
            },
            [name](LF& s, py::handle h) {
                Value v = to_value(h);
                if (!v.is_sequence()) throw TypeError(name + " must be a list, not " + v.type_name());
                Value own = Value::list(v.items());
                if (name == "final_nodes") s.final_nodes = own;
                else if (name == "options") s.options = own;
                else if (name == "intermediary_nodes") s.intermediary_nodes = own;
                else s.isolated_features = own;
            });
    }
    for (const char* method :
         {"keys", "values", "items", "all_items", "get", "pop", "update", "available_features_named", "subset",
          "clone", "get_language", "set_language", "set_final_nodes", "set_options", "set_const_values",
          "get_const_values", "_is_refresh_suppressed"})
        forward(lf, method);
    lf.def(
        "update_feature_property",
        [](LF& s, py::handle name, py::handle field, py::handle value) {
            std::string f = text_arg(field, "property_name");
            s.update_feature_property(text_arg(name, "feature_name"), f, feature_field_value(f, value));
        },
        py::arg("feature_name"), py::arg("property_name"), py::arg("value"));
    py::module_::import("collections.abc").attr("Mapping").attr("register")(m.attr("LocalFeatures"));

    m.def(
        "local_features_to_readable_format",
        [](py::handle h) {
            auto lf = container_arg(h);
            if (!lf) throw TypeError("local_features_to_readable_format needs a LocalFeatures");
            return from_value(readable_snapshot(*lf));
        },
        py::arg("local_features"));
    m.def(
        "compare_local_features_readable",
        [](py::handle previous, py::handle current) {
            return from_value(compare_readable_snapshots(to_value(previous), to_value(current)));
        },
        py::arg("previous"), py::arg("current"));
}

// ------------------------------------------------------------ misc records

void bind_misc(py::module_& m) {
    py::class_<Location, Object, std::shared_ptr<Location>>(m, "Location")
        .def(py::init<int64_t, int64_t>(), py::arg("line"), py::arg("column"))
        .def_property_readonly("line", &Location::line)
        .def_property_readonly("column", &Location::column)
        .def("model_dump", [](const Location& l) { return from_value(l.model_dump()); })
        .def("__eq__", &same_object_kind_equal<Location>)
        .def("__ne__", [](const Location& l, py::handle o) { return !same_object_kind_equal(l, o); })
        .def("__hash__", &Location::hash)
        .def("__deepcopy__", [](const Location& l, py::handle) { return std::make_shared<Location>(l); });
    m.def(
        "position_info_to_locations", [](py::handle info) { return from_value(position_info_to_locations(to_value(info))); },
        py::arg("position_info"));
    m.def(
        "feature_name_to_location",
        [](py::handle name, py::handle lf) {
            auto c = container_arg(lf);
            return from_value(feature_name_to_location(text_arg(name, "feature_name"), c.get()));
        },
        py::arg("feature_name"), py::arg("local_features"));
    m.def(
        "param_name_to_location",
        [](py::handle name, py::handle param, py::handle lf) {
            auto c = container_arg(lf);
            return from_value(
                param_name_to_location(text_arg(name, "feature_name"), text_arg(param, "param_name"), c.get()));
        },
        py::arg("feature_name"), py::arg("param_name"), py::arg("local_features"));

    py::class_<QueryAttributes, Object, std::shared_ptr<QueryAttributes>> qa(m, "QueryAttributes");
    qa.def(py::init([](const py::kwargs& kwargs) { return QueryAttributes::from_keywords(keyword_values(kwargs)); }))
        .def("model_dump", [](const QueryAttributes& q) { return from_value(q.model_dump()); });
    for (const auto& clause : QueryAttributes::clause_names()) {
        qa.def_property(
            clause.c_str(), [clause](const QueryAttributes& q) { return from_value(Value(q.clause(clause))); },
            [clause](QueryAttributes& q, py::handle v) { q.set_clause(clause, to_value(v)); });
    }
}

// ------------------------------------------------------------ stored form

void bind_stored_form(py::module_& m) {
    m.def(
        "expr_to_dict", [](py::handle e) { return from_value(expr_to_dict(to_value(e))); }, py::arg("expr"));
    m.def(
        "dict_to_expr", [](py::handle d) { return dict_to_expr(to_value(d)); }, py::arg("expr_as_dict"));
    m.def(
        "params_expr_to_params_dict", [](py::handle p) { return from_value(params_expr_to_params_dict(to_value(p))); },
        py::arg("params"));
    m.def(
        "params_dict_to_params_expr", [](py::handle p) { return from_value(params_dict_to_params_expr(to_value(p))); },
        py::arg("params"));
    m.def(
        "feature_to_features_row",
        [](py::handle f, const std::string& project_id) {
            return from_value(feature_to_features_row(*feature_arg(f), project_id));
        },
        py::arg("feature"), py::arg("project_id"));
    m.def(
        "feature_to_features_computed_row",
        [](py::handle f, py::handle lf, const std::string& project_id) {
            auto c = container_arg(lf);
            return from_value(feature_to_features_computed_row(*feature_arg(f), c.get(), project_id));
        },
        py::arg("feature"), py::arg("local_features"), py::arg("project_id"));
    m.def(
        "feature_from_rows",
        [](py::handle row, py::handle computed_row) { return feature_from_rows(to_value(row), to_value(computed_row)); },
        py::arg("features_row"), py::arg("features_computed_row"));
    m.def(
        "_is_input_feature",
        [](py::handle name, py::handle lf) {
            auto c = container_arg(lf);
            return is_input_feature(text_arg(name, "dep_name"), c.get());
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
