// The Olvex formatter as `_core.format`: the layout documents, precedence,
// the expression renderer, the formatting functions and their factories,
// the strict patches and the statement layout. The host modules
// velmora._engine.components.translator.format.{doc,precedence,jexpr_format,
// helpers,strict_patch,query_layout} re-export these names.
#include <pybind11/stl.h>

#include "bindings/binding_registry.hpp"
#include "bindings/member_bindings.hpp"
#include "bindings/value_caster.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "translator/format/helpers.hpp"
#include "translator/format/query_layout.hpp"
#include "translator/format/strict_patch.hpp"

namespace velmora::bindings {
namespace {

using namespace velmora::format;
using LF = LocalFeatures;

// ------------------------------------------------------------ conversions

py::object doc_out(const Doc& d) { return py::cast(std::const_pointer_cast<DocNode>(d)); }

Doc doc_in(py::handle h, std::string_view label) { return require_doc(to_value(h), label); }

std::vector<Doc> docs_in(py::handle h, std::string_view label) {
    Value v = to_value(h);
    if (!v.is_sequence()) throw TypeError(std::string(label) + " must be a list of Doc, not " + v.type_name());
    std::vector<Doc> out;
    for (const Value& item : v.items()) out.push_back(require_doc(item, std::string(label) + " items"));
    return out;
}

py::list docs_out(const std::vector<Doc>& docs) {
    py::list out;
    for (const Doc& d : docs) out.append(doc_out(d));
    return out;
}

Names names_in(py::handle h, std::string_view label) { return arg<Names>(h, label); }

std::optional<Names> optional_names_in(py::handle h, std::string_view label) {
    if (h.is_none()) return std::nullopt;
    return arg<ListOf<std::string>>(h, label).items;
}

LocalFeaturesPtr container_in(py::handle h) { return arg<Required<LF>>(h, "local_features"); }

// The host's integer enumerations of the levels and sides (set when the
// precedence module loads); until then levels travel as plain integers.
py::object& host_enum(bool prec) {
    static auto* classes = new py::object[2];  // leaked: lives as long as the interpreter
    return classes[prec ? 0 : 1];
}

template <class E>
E level_in(py::handle h, std::string_view label, E last, const char* kind) {
    const py::object& cls = host_enum(std::is_same_v<E, Prec>);
    const bool accepted = cls ? py::isinstance(h, cls) : PyLong_Check(h.ptr()) && !PyBool_Check(h.ptr());
    if (accepted) {
        const long long v = h.cast<long long>();
        if (v >= 0 && v <= static_cast<long long>(last)) return static_cast<E>(v);
    }
    throw TypeError(std::string(label) + " must be a " + kind + ", not " +
                    py::str(py::type::handle_of(h).attr("__name__")).cast<std::string>());
}

Prec prec_in(py::handle h, std::string_view label) { return level_in(h, label, Prec::ATOM, "Prec"); }
Side side_in(py::handle h, std::string_view label) { return level_in(h, label, Side::OPERAND, "Side"); }
// A factory's level: None takes the factory's default.
Prec prec_or(py::handle h, Prec fallback, std::string_view label) { return h.is_none() ? fallback : prec_in(h, label); }

template <class E>
py::object level_out(E e, bool prec) {
    const py::object& cls = host_enum(prec);
    return cls ? cls(static_cast<int>(e)) : py::object(py::int_(static_cast<int>(e)));
}

ExprContext ctx_in(py::handle h, std::string_view label) { return require_context(to_value(h), label); }

py::object ctx_out(const ExprContext& c) { return from_value(context_value(c)); }

py::object fn_out(const FormattingFunctionPtr& f) { return py::cast(std::const_pointer_cast<FormattingFunction>(f)); }

template <class E>
std::optional<E> member_in(py::handle h, std::string_view label) {
    Value v = to_value(h);
    if (v.is_none()) return std::nullopt;
    return arg<ExactMember<E>>(v, label).value;
}

// A host callback whose KeyError and ApplicationException reach the engine
// as its own, so that the argument collection can skip a missing parameter.
Value engine_errors_of(py::handle fn) {
    // Held as an engine value, which lets go of it under the host's lock
    // wherever the callable is freed.
    auto held = std::make_shared<const PyObjectValue>(py::reinterpret_borrow<py::object>(fn));
    return Value(std::make_shared<Callable>("p", [held](const ValueList& args, const Dict&) {
        py::gil_scoped_acquire gil;
        try {
            return to_value(held->object()(from_value(args.at(0))));
        } catch (py::error_already_set& e) {
            if (e.matches(PyExc_KeyError)) throw KeyError(py::str(e.value()).cast<std::string>());
            py::object app = py::module_::import("velmora._engine.shared.exceptions").attr("ApplicationException");
            if (e.matches(app))
                throw ApplicationException(py::str(e.value().attr("code")).cast<std::string>(),
                                           py::str(e.value().attr("message")).cast<std::string>());
            throw;
        }
    }));
}

// The FormatCall of host callbacks, for the private pieces the host may call.
CallbackFormatCall host_call(py::handle recurse, py::handle p, py::handle ne, py::handle local_features) {
    CallbackFormatCall call(to_value(recurse), engine_errors_of(p), to_value(ne));
    call.local_features = to_value(local_features);
    return call;
}

// A comment map of the host (name -> record with `leading` and `trailing`).
std::optional<CommentMap> comment_map_in(py::handle h) {
    if (h.is_none()) return std::nullopt;
    if (!py::isinstance<py::dict>(h)) throw TypeError("feature_comments must be a dict or None");
    CommentMap out;
    for (auto [name, record] : h.cast<py::dict>()) {
        FeatureComments comments;
        comments.leading = arg<Names>(record.attr("leading"), "FeatureComments.leading");
        comments.trailing = arg<Names>(record.attr("trailing"), "FeatureComments.trailing");
        out.add(arg<std::string>(name, "a feature name"), std::move(comments));
    }
    return out;
}

py::object comment_record(const FeatureComments& c) {
    py::object cls = py::module_::import("velmora._engine.components.translator.format.query_layout").attr("FeatureComments");
    return cls(py::arg("leading") = py::cast(c.leading), py::arg("trailing") = py::cast(c.trailing));
}

Aliases aliases_in(py::handle h) {
    Aliases out;
    if (h.is_none()) return out;
    Value v = to_value(h);
    if (!v.is_sequence()) throw TypeError("from_aliases must be a list or None, not " + v.type_name());
    for (const Value& a : v.items()) out.push_back(arg<std::optional<std::string>>(a, "from_aliases items"));
    return out;
}

ValueList list_in(py::handle h, std::string_view label) {
    if (h.is_none()) return {};
    Value v = to_value(h);
    if (!v.is_list()) throw TypeError(std::string(label) + " must be a list or None, not " + v.type_name());
    return v.items();
}

// ------------------------------------------------------------ documents

void bind_docs(py::module_& m) {
    py::class_<DocNode, Object, std::shared_ptr<DocNode>> doc(m, "Doc");
    doc.def("__eq__", [](const DocNode& a, py::handle b) {
           Doc other = doc_of_value(to_value(b));
           return other && a.equals(*other);
       })
        .def("__ne__", [](const DocNode& a, py::handle b) {
            Doc other = doc_of_value(to_value(b));
            return !(other && a.equals(*other));
        })
        .def("__hash__", &DocNode::hash)
        .def("__repr__", &DocNode::repr);

    py::class_<TextDoc, DocNode, std::shared_ptr<TextDoc>>(m, "Text")
        .def(py::init([](const Value& value) { return std::make_shared<TextDoc>(arg<std::string>(value, "Text value")); }),
             py::arg("value"))
        .def_property_readonly("value", &DocNode::value);
    py::class_<LineDoc, DocNode, std::shared_ptr<LineDoc>>(m, "Line").def(py::init<>());
    py::class_<SoftLineDoc, DocNode, std::shared_ptr<SoftLineDoc>>(m, "SoftLine").def(py::init<>());
    py::class_<HardLineDoc, DocNode, std::shared_ptr<HardLineDoc>>(m, "HardLine").def(py::init<>());
    py::class_<ConcatDoc, DocNode, std::shared_ptr<ConcatDoc>>(m, "Concat")
        .def(py::init([](py::handle parts) { return std::make_shared<ConcatDoc>(docs_in(parts, "Concat parts")); }),
             py::arg("parts"))
        .def_property_readonly("parts", [](const DocNode& d) { return py::tuple(docs_out(d.parts())); });
    py::class_<GroupDoc, DocNode, std::shared_ptr<GroupDoc>>(m, "Group")
        .def(py::init([](py::handle c) { return std::make_shared<GroupDoc>(doc_in(c, "Group contents")); }),
             py::arg("contents"))
        .def_property_readonly("contents", [](const DocNode& d) { return doc_out(d.contents()); });
    py::class_<IndentDoc, DocNode, std::shared_ptr<IndentDoc>>(m, "Indent")
        .def(py::init([](py::handle c) { return std::make_shared<IndentDoc>(doc_in(c, "Indent contents")); }),
             py::arg("contents"))
        .def_property_readonly("contents", [](const DocNode& d) { return doc_out(d.contents()); });
    // Slots never leave a rendering; bound only so that one reaching a host
    // formatting function through `recurse` is an object of its own class.
    py::class_<SlotDoc, DocNode, std::shared_ptr<SlotDoc>>(m, "_Slot");

    m.attr("EMPTY") = doc_out(EMPTY());
    m.attr("SPACE") = doc_out(SPACE());
    m.attr("COMMA") = doc_out(COMMA());
    m.attr("LPAREN") = doc_out(LPAREN());
    m.attr("RPAREN") = doc_out(RPAREN());
    m.attr("_INDENT_SIZE") = kIndentSize;

    m.def("text", [](const Value& s) { return doc_out(text(arg<std::string>(s, "text() s"))); }, py::arg("s"));
    m.def("line", [] { return doc_out(std::make_shared<LineDoc>()); });
    m.def("softline", [] { return doc_out(std::make_shared<SoftLineDoc>()); });
    m.def("hardline", [] { return doc_out(std::make_shared<HardLineDoc>()); });
    m.def("concat", [](const py::args& parts) { return doc_out(concat(docs_in(parts, "concat() parts"))); });
    m.def("group", [](py::handle c) { return doc_out(group(doc_in(c, "group() contents"))); }, py::arg("contents"));
    m.def("indent", [](py::handle c) { return doc_out(indent(doc_in(c, "indent() contents"))); }, py::arg("contents"));
    m.def(
        "intersperse",
        [](py::handle sep, py::handle docs) {
            return doc_out(intersperse(doc_in(sep, "intersperse() sep"), docs_in(docs, "intersperse() docs")));
        },
        py::arg("sep"), py::arg("docs"));
    m.def(
        "join_with_comma_line",
        [](py::handle docs) { return doc_out(join_with_comma_line(docs_in(docs, "join_with_comma_line() docs"))); },
        py::arg("docs"));
    m.def(
        "pretty_print",
        [](py::handle d, const Value& width) {
            Doc doc = doc_in(d, "pretty_print() doc");
            const int64_t w = arg<int64_t>(width, "pretty_print() width");
            py::gil_scoped_release release;
            return pretty_print(doc, w);
        },
        py::arg("doc"), py::arg("width") = 80);
    m.def(
        "_measure_flat",
        [](py::handle d) -> py::object {
            auto w = measure_flat(doc_in(d, "_measure_flat() doc"));
            return w ? py::object(py::int_(*w)) : py::none();
        },
        py::arg("doc"));
}

// ------------------------------------------------------------ precedence

void bind_precedence(py::module_& m) {
    m.def(
        "_register_precedence_enums",
        [](py::object prec, py::object side) {
            host_enum(true) = std::move(prec);
            host_enum(false) = std::move(side);
        },
        py::arg("prec"), py::arg("side"));

    py::class_<ExprContextObject, Object, std::shared_ptr<ExprContextObject>>(m, "ExprContext")
        .def(py::init([](py::handle p, py::handle s) {
                 return std::make_shared<ExprContextObject>(
                     ExprContext{prec_in(p, "ExprContext prec"), side_in(s, "ExprContext side")});
             }),
             py::arg("prec"), py::arg("side"))
        .def_property_readonly("prec", [](const ExprContextObject& c) { return level_out(c.ctx.prec, true); })
        .def_property_readonly("side", [](const ExprContextObject& c) { return level_out(c.ctx.side, false); })
        .def("__eq__", [](const ExprContextObject& a, py::handle b) {
            Value v = to_value(b);
            return v.is_object() && a.equals(*v.as_object());
        })
        .def("__hash__", &ExprContextObject::hash)
        .def("__repr__", &ExprContextObject::repr);
    m.attr("CTX_ROOT") = ctx_out(CTX_ROOT);

    m.def("_function_precedence_rows", [] {
        py::list rows;
        for (const auto& [name, p] : function_precedence_table()) rows.append(py::make_tuple(name, level_out(p, true)));
        return rows;
    });
    m.def(
        "needs_parens", [](py::handle child, py::handle ctx) {
            return needs_parens(prec_in(child, "needs_parens() child_prec"), ctx_in(ctx, "needs_parens() ctx"));
        },
        py::arg("child_prec"), py::arg("ctx"));
}

// ------------------------------------------------------------ formatting functions

void bind_formatting_functions(py::module_& m) {
    py::class_<FormattingFunction, Object, std::shared_ptr<FormattingFunction>>(m, "FormattingFunction")
        .def("__call__",
             [](const FormattingFunction& f, const py::args& args, const py::kwargs& kwargs) {
                 return from_value(f.call(argument_values(args), keyword_values(kwargs)));
             })
        // Products of one factory with the same configuration are equal.
        .def("__eq__",
             [](const FormattingFunction& f, const py::object& other) {
                 return py::isinstance<FormattingFunction>(other) && f.equals(other.cast<const FormattingFunction&>());
             })
        .def("__hash__", &FormattingFunction::hash)
        .def_property_readonly("name", &FormattingFunction::name)
        .def_property_readonly("takes_stylistic_details", &FormattingFunction::takes_stylistic_details)
        .def_property_readonly("keywords", [](const FormattingFunction& f) {
            return f.keywords().is_none() ? py::object(py::dict()) : from_value(f.keywords());
        });

    for (const FormattingFunctionPtr& fn : plain_formatting_functions()) m.attr(fn->name().c_str()) = fn_out(fn);

    const auto text_arg = [](const Value& v, const char* label) { return arg<std::string>(v, label); };
    m.def(
        "binary_op",
        [=](const Value& symbol, const Value& has_digits, py::handle prec) {
            return fn_out(binary_op(text_arg(symbol, "binary_op() symbol"), arg<bool>(has_digits, "binary_op() has_digits"),
                                    prec_or(prec, Prec::ATOM, "binary_op() prec")));
        },
        py::arg("symbol"), py::kw_only(), py::arg("has_digits") = false, py::arg("prec") = py::none());
    m.def(
        "binary_op_named",
        [=](const Value& symbol, const Value& left, const Value& right, py::handle prec) {
            return fn_out(binary_op_named(text_arg(symbol, "binary_op_named() symbol"),
                                          text_arg(left, "binary_op_named() left"),
                                          text_arg(right, "binary_op_named() right"),
                                          prec_or(prec, Prec::ATOM, "binary_op_named() prec")));
        },
        py::arg("symbol"), py::arg("left"), py::arg("right"), py::kw_only(), py::arg("prec") = py::none());
    m.def(
        "binary_keyword",
        [=](const Value& keyword, const Value& left, const Value& right, py::handle prec) {
            return fn_out(binary_keyword(text_arg(keyword, "binary_keyword() keyword"),
                                         text_arg(left, "binary_keyword() left"),
                                         text_arg(right, "binary_keyword() right"), prec_or(prec, Prec::ATOM, "binary_keyword() prec")));
        },
        py::arg("keyword"), py::arg("left") = "expr1", py::arg("right") = "expr2", py::kw_only(),
        py::arg("prec") = py::none());
    m.def(
        "unary_prefix",
        [=](const Value& keyword, const Value& param, py::handle prec) {
            return fn_out(unary_prefix(text_arg(keyword, "unary_prefix() keyword"), text_arg(param, "unary_prefix() param"),
                                       prec_or(prec, Prec::ATOM, "unary_prefix() prec")));
        },
        py::arg("keyword"), py::arg("param") = "expr1", py::kw_only(), py::arg("prec") = py::none());
    m.def(
        "postfix_keyword",
        [=](const Value& keyword, const Value& param, py::handle prec) {
            return fn_out(postfix_keyword(text_arg(keyword, "postfix_keyword() keyword"),
                                          text_arg(param, "postfix_keyword() param"), prec_or(prec, Prec::ATOM, "postfix_keyword() prec")));
        },
        py::arg("keyword"), py::arg("param") = "expr", py::kw_only(), py::arg("prec") = py::none());
    m.def(
        "postfix_keyword_typed",
        [=](const Value& keyword, py::handle prec) {
            return fn_out(postfix_keyword_typed(text_arg(keyword, "postfix_keyword_typed() keyword"),
                                                prec_or(prec, Prec::ATOM, "postfix_keyword_typed() prec")));
        },
        py::arg("keyword"), py::kw_only(), py::arg("prec") = py::none());
    m.def(
        "between_like",
        [=](const Value& keyword, py::handle prec) {
            return fn_out(between_like(text_arg(keyword, "between_like() keyword"), prec_or(prec, Prec::PREDICATE, "between_like() prec")));
        },
        py::arg("keyword") = "BETWEEN", py::kw_only(), py::arg("prec") = py::none());
    m.def(
        "like_keyword",
        [=](const Value& keyword, py::handle prec) {
            return fn_out(like_keyword(text_arg(keyword, "like_keyword() keyword"),
                                       prec_or(prec, Prec::PREDICATE, "like_keyword() prec")));
        },
        py::arg("keyword"), py::kw_only(), py::arg("prec") = py::none());
    m.def(
        "in_list_like",
        [=](const Value& keyword, py::handle prec) {
            return fn_out(in_list_like(text_arg(keyword, "in_list_like() keyword"), prec_or(prec, Prec::PREDICATE, "in_list_like() prec")));
        },
        py::arg("keyword") = "IN", py::kw_only(), py::arg("prec") = py::none());
    m.def(
        "cast_like", [=](const Value& name) { return fn_out(cast_like(text_arg(name, "cast_like() name"))); },
        py::arg("name"));
    m.def(
        "format_variadic_op",
        [=](const Value& display_name, const Value& param_name) {
            return fn_out(format_variadic_op(text_arg(display_name, "format_variadic_op() display_name"),
                                             text_arg(param_name, "format_variadic_op() param_name")));
        },
        py::arg("display_name"), py::arg("param_name"));
    m.def(
        "format_index_function",
        [=](const Value& name) { return fn_out(format_index_function(text_arg(name, "format_index_function() name"))); },
        py::arg("name"));
    m.def(
        "format_source_with_properties",
        [=](const Value& name, const Value& dsn_param, const Value& property_params) {
            return fn_out(format_source_with_properties(
                text_arg(name, "format_source_with_properties() name"),
                text_arg(dsn_param, "format_source_with_properties() dsn_param"),
                arg<ListOf<std::string>>(property_params, "format_source_with_properties() property_params").items));
        },
        py::arg("name"), py::arg("dsn_param"), py::arg("property_params"));
    m.def(
        "format_aggregation",
        [=](const Value& display_name, const Value& expr_params, const Value& optional_params) {
            Names optional;
            if (!optional_params.is_none())
                optional = arg<ListOf<std::string>>(optional_params, "format_aggregation() optional_params").items;
            return fn_out(format_aggregation(text_arg(display_name, "format_aggregation() display_name"),
                                             arg<ListOf<std::string>>(expr_params, "format_aggregation() expr_params").items,
                                             optional));
        },
        py::arg("display_name"), py::arg("expr_params"), py::kw_only(), py::arg("optional_params") = py::none());
    m.def(
        "format_window_function",
        [=](const Value& display_name) {
            return fn_out(format_window_function(text_arg(display_name, "format_window_function() display_name")));
        },
        py::arg("display_name"));

    m.def("_render_bare_type", [](const Value& e) { return doc_out(render_bare_type(e)); }, py::arg("expr"));
    m.def(
        "_build_type_doc", [](const Value& t) { return doc_out(build_type_doc(arg<Required<const Type>>(t, "type_obj").ptr)); },
        py::arg("type_obj"));
    m.def("_render_bare_value", [](const Value& e) { return doc_out(render_bare_value(e)); }, py::arg("expr"));
    m.def(
        "_render_source_footer",
        [](const Value& source_type, const Value& source_content, py::handle recurse) {
            CallbackFormatCall call(to_value(recurse), Value(std::make_shared<Callable>("p", [](const ValueList&, const Dict&) -> Value {
                                        throw TypeError("the source footer reads no parameter");
                                    })),
                                    Value(std::make_shared<Callable>("ne", [](const ValueList& a, const Dict&) {
                                        return Value(is_nonempty(a.at(0)));
                                    })));
            return doc_out(render_source_footer(source_type, source_content, call));
        },
        py::arg("source_type"), py::arg("source_content"), py::arg("recurse"));
    m.def(
        "_build_order_by_items",
        [](py::handle p, py::handle ne, py::handle recurse, py::handle local_features) {
            return docs_out(build_order_by_items(host_call(recurse, p, ne, local_features)));
        },
        py::arg("p"), py::arg("ne"), py::arg("recurse"), py::arg("local_features"));
    m.def(
        "_render_extract_item",
        [](const Value& field, const Value& as_name) {
            return doc_out(render_extract_item(field, as_name.is_none() ? std::nullopt : std::optional<Value>(as_name)));
        },
        py::arg("field"), py::arg("as_name") = py::none());
    m.def("_mask_credentials", [](const Value& s) { return mask_credentials_in_text(arg<std::string>(s, "text")); },
          py::arg("text"));
    m.def("_is_credential_property", [](const Value& s) { return is_credential_property(arg<std::string>(s, "name")); },
          py::arg("name"));
    m.def("_holds_masked_credential",
          [](const Value& s) { return holds_masked_credential(arg<std::string>(s, "text")); }, py::arg("text"));
}

// ------------------------------------------------------------ the expression renderer

// Whether a host callable takes `stylistic_details`, read once per callable
// from its signature and kept in the host's `_ACCEPTS_KWARGS_CACHE`.
void install_details_test(py::module_& m) {
    // Leaked on purpose: the engine's hook outlives the interpreter.
    auto* cache_ref = new py::dict();
    m.attr("_ACCEPTS_KWARGS_CACHE") = *cache_ref;
    set_host_details_test([cache_ref](const Value& fn) {
        py::dict& cache = *cache_ref;
        auto* held = dynamic_cast<PyObjectValue*>(fn.as_object().get());
        if (!held) return false;
        py::gil_scoped_acquire gil;
        py::object key = held->object();
        py::object known = cache.attr("get")(key);
        if (!known.is_none()) return known.cast<bool>();
        bool accepts = false;
        try {
            py::object params = py::module_::import("inspect").attr("signature")(key).attr("parameters");
            py::object var_keyword = py::module_::import("inspect").attr("Parameter").attr("VAR_KEYWORD");
            for (auto item : params.attr("values")()) {
                if (py::str(item.attr("name")).cast<std::string>() == "stylistic_details" ||
                    py::object(item.attr("kind")).equal(var_keyword))
                    accepts = true;
            }
        } catch (py::error_already_set&) {
            accepts = false;
        }
        try {
            cache[key] = accepts;
        } catch (py::error_already_set&) {
            // An unhashable callable is asked again next time.
        }
        return accepts;
    });
}

void bind_renderer(py::module_& m) {
    install_details_test(m);
    py::class_<ExpressionRenderer, Object, std::shared_ptr<ExpressionRenderer>>(m, "ExpressionRenderer")
        .def("__call__", [](const ExpressionRenderer& r, const py::args& args, const py::kwargs& kwargs) {
            return from_value(r.call(argument_values(args), keyword_values(kwargs)));
        })
        .def_property_readonly("local_features", [](const ExpressionRenderer& r) { return r.lookup().local_features(); });

    m.def(
        "jexpr_format_factory",
        [](py::handle local_features, py::handle features_to_format, const Value& mask) {
            (void)optional_names_in(features_to_format, "features_to_format");
            return std::make_shared<ExpressionRenderer>(container_in(local_features),
                                                        arg<bool>(mask, "jexpr_format_factory() mask_credentials"));
        },
        py::arg("local_features"), py::arg("features_to_format") = py::none(), py::kw_only(),
        py::arg("mask_credentials") = true);
    m.def(
        "_jexpr_format",
        [](py::handle local_features, const Value& node, const Value& top_level, py::handle ctx) {
            ExpressionRenderer r(container_in(local_features));
            return doc_out(r.render(node, arg<bool>(top_level, "_jexpr_format() top_level"), ctx_in(ctx, "_jexpr_format() ctx")));
        },
        py::arg("local_features"), py::arg("node"), py::kw_only(), py::arg("top_level") = false,
        py::arg("ctx") = ctx_out(CTX_ROOT));
    m.def(
        "_call_formatting_function",
        [](const Value& fn, py::handle recurse, py::handle p, py::handle ne, py::handle local_features,
           py::handle stylistic_form, py::handle chaining_operator, const Value& stylistic_details) {
            CallbackFormatCall call(to_value(recurse), to_value(p), to_value(ne));
            call.local_features = to_value(local_features);
            call.stylistic_form = member_in<StylisticFormEnum>(stylistic_form, "stylistic_form");
            call.chaining_operator = member_in<ChainingOperatorEnum>(chaining_operator, "chaining_operator");
            return doc_out(call_formatting_function(
                fn, call, arg<std::shared_ptr<Dict>>(stylistic_details, "stylistic_details")));
        },
        py::arg("fn"), py::arg("recurse"), py::arg("p"), py::arg("ne"), py::arg("local_features") = py::none(),
        py::arg("stylistic_form") = py::none(), py::arg("chaining_operator") = py::none(),
        py::arg("stylistic_details") = py::none());
    m.def(
        "_quote_identifier",
        [](const Value& identifier, const Value& details) {
            return doc_out(quote_identifier(arg<std::string>(identifier, "identifier"), details));
        },
        py::arg("identifier"), py::arg("stylistic_details") = py::none());
    m.def("_display_function_name", [](const Value& name) { return display_function_name(arg<std::string>(name, "name")); },
          py::arg("name"));
    m.def("_get_positions", [](const Value& name) { return function_positions(arg<std::string>(name, "function_name")); },
          py::arg("function_name"));
    m.def("_expr_is_nonempty", [](const Value& e) { return is_nonempty(Value(require_expr(e, "expr"))); }, py::arg("expr"));
    m.def(
        "_feature_param_by_name",
        [](const Value& identifier, py::handle local_features, const Value& name) {
            FeatureLookup lookup(container_in(local_features));
            return lookup.get_feature_param(arg<std::string>(identifier, "identifier"), arg<std::string>(name, "name"));
        },
        py::arg("identifier"), py::arg("local_features"), py::arg("name"));
    m.def(
        "_jexpr_recurse",
        [](const Value& jexpr_fn, const Value& expr, py::handle ctx) {
            return doc_out(render_fn_of(jexpr_fn)(expr, false, ctx_in(ctx, "_jexpr_recurse() ctx")));
        },
        py::arg("jexpr_fn"), py::arg("expr"), py::arg("ctx") = ctx_out(CTX_ROOT));
    m.def(
        "_collect_args",
        [](const Value& positions, py::handle p, py::handle ne, py::handle recurse, py::handle local_features) {
            return docs_out(collect_args(arg<Names>(positions, "positions"), host_call(recurse, p, ne, local_features)));
        },
        py::arg("positions"), py::arg("p"), py::arg("ne"), py::arg("recurse"), py::arg("local_features"));
    m.def(
        "_build_functional",
        [](const Value& name, const Value& positions, py::handle p, py::handle ne, py::handle recurse,
           py::handle local_features) {
            return doc_out(build_functional(arg<std::string>(name, "function_name"), arg<Names>(positions, "positions"),
                                            host_call(recurse, p, ne, local_features)));
        },
        py::arg("function_name"), py::arg("positions"), py::arg("p"), py::arg("ne"), py::arg("recurse"),
        py::arg("local_features"));
    m.def(
        "_build_chained",
        [](const Value& name, py::handle chaining_operator, const Value& positions, py::handle p, py::handle ne,
           py::handle recurse, py::handle local_features) {
            return doc_out(build_chained(arg<std::string>(name, "function_name"),
                                         member_in<ChainingOperatorEnum>(chaining_operator, "chaining_operator"),
                                         arg<Names>(positions, "positions"), host_call(recurse, p, ne, local_features)));
        },
        py::arg("function_name"), py::arg("chaining_operator"), py::arg("positions"), py::arg("p"), py::arg("ne"),
        py::arg("recurse"), py::arg("local_features"));
    m.def(
        "_build_function_doc",
        [](const Value& identifier, const Value& function_name, py::handle stylistic_form, const Value& feature,
           py::handle local_features, const Value& jexpr_fn, py::handle parent_ctx) {
            RenderFn render = render_fn_of(jexpr_fn);
            RecurseFn recurse = [render](const Value& e, std::optional<ExprContext> c, bool) {
                return render(e, false, c);
            };
            return doc_out(build_function_doc(arg<std::string>(identifier, "identifier"),
                                              arg<std::string>(function_name, "function_name"),
                                              member_in<StylisticFormEnum>(stylistic_form, "stylistic_form"),
                                              *arg<Required<Feature>>(feature, "feature"), to_value(local_features),
                                              recurse, ctx_in(parent_ctx, "parent_ctx")));
        },
        py::arg("identifier"), py::arg("function_name"), py::arg("stylistic_form"), py::arg("feature"),
        py::arg("local_features"), py::arg("jexpr_fn"), py::arg("parent_ctx") = ctx_out(CTX_ROOT));
}

// ------------------------------------------------------------ strict patches and the statement layout

void bind_layout(py::module_& m) {
    m.attr("_BIND_FUNCTIONS") = py::tuple(py::cast(bind_functions()));
    m.def("apply_strict_patches", [](py::handle lf) { apply_strict_patches(*container_in(lf)); }, py::arg("local_features"));
    m.def(
        "fix_bind_positions",
        [](py::handle const_features, py::handle with_features, py::handle select_features, py::handle for_features,
           py::handle local_features) {
            names_in(const_features, "const_features");
            names_in(select_features, "select_features");
            FeatureLookup lookup(container_in(local_features));
            BindPositions out = fix_bind_positions(names_in(with_features, "with_features"),
                                                   names_in(for_features, "for_features"), lookup);
            return py::make_tuple(const_features, py::cast(out.with_features), select_features, py::cast(out.for_features));
        },
        py::arg("const_features"), py::arg("with_features"), py::arg("select_features"), py::arg("for_features"),
        py::arg("local_features"));
    m.def(
        "_get_decl_order",
        [](const Value& name, py::handle lf) {
            return declaration_order_key(arg<std::string>(name, "fname"), FeatureLookup(container_in(lf)));
        },
        py::arg("fname"), py::arg("local_features"));

    m.def(
        "format_olvex",
        [](const Value& query_attributes, py::handle local_features, py::handle const_features,
           py::handle with_features, py::handle select_features, py::handle for_features,
           py::handle features_to_format, py::handle select_feature_names, const Value& is_create, const Value& width,
           const Value& has_trace, const Value& has_for_cross, py::handle comment_tokens, py::handle from_tables,
           py::handle from_aliases, py::handle use_namespaces, const Value& mask_credentials) {
            auto qa = arg<Required<QueryAttributes>>(query_attributes, "query_attributes");
            FormatRequest r;
            r.const_features = optional_names_in(const_features, "const_features");
            r.with_features = optional_names_in(with_features, "with_features");
            r.select_features = optional_names_in(select_features, "select_features");
            r.for_features = optional_names_in(for_features, "for_features");
            r.features_to_format = optional_names_in(features_to_format, "features_to_format");
            (void)optional_names_in(select_feature_names, "select_feature_names");
            r.is_create = arg<bool>(is_create, "format_olvex() is_create");
            r.width = arg<int64_t>(width, "format_olvex() width");
            r.has_trace = arg<bool>(has_trace, "format_olvex() has_trace");
            r.has_for_cross = arg<bool>(has_for_cross, "format_olvex() has_for_cross");
            r.comment_tokens = list_in(comment_tokens, "comment_tokens");
            if (auto tables = optional_names_in(from_tables, "from_tables")) r.from_tables = *tables;
            r.from_aliases = aliases_in(from_aliases);
            r.use_namespaces = list_in(use_namespaces, "use_namespaces");
            r.mask_credentials = arg<std::optional<bool>>(mask_credentials, "format_olvex() mask_credentials");
            LocalFeaturesPtr lf = container_in(local_features);
            // Whatever calls back into the interpreter (host formatting
            // functions, the registry store) takes the lock itself.
            py::gil_scoped_release release;
            return format_olvex(*qa, lf, r);
        },
        py::arg("query_attributes"), py::arg("local_features"), py::kw_only(), py::arg("const_features") = py::none(),
        py::arg("with_features") = py::none(), py::arg("select_features") = py::none(),
        py::arg("for_features") = py::none(), py::arg("features_to_format") = py::none(),
        py::arg("select_feature_names") = py::none(), py::arg("is_create") = false, py::arg("width") = 80,
        py::arg("has_trace") = false, py::arg("has_for_cross") = false, py::arg("comment_tokens") = py::none(),
        py::arg("from_tables") = py::none(), py::arg("from_aliases") = py::none(),
        py::arg("use_namespaces") = py::none(), py::arg("mask_credentials") = py::none());

    m.def(
        "_associate_comments_with_features",
        [](py::handle tokens, py::handle ordered, py::handle local_features) {
            // A list, or the engine's own list (the comment tokens of AntlrActions).
            const Value token_list = to_value(tokens);
            if (!token_list.is_list()) throw TypeError("comment_tokens must be a list, not " + token_list.type_name());
            const Names names = arg<ListOf<std::string>>(ordered, "ordered_features").items;
            FeatureLookup lookup(container_in(local_features));
            CommentAssociation a = associate_comments(token_list.items(), names, lookup);
            py::dict comments;
            for (const auto& [name, c] : a.feature_comments.entries()) comments[py::str(name)] = comment_record(c);
            return py::make_tuple(py::cast(a.pre_query), comments);
        },
        py::arg("comment_tokens"), py::arg("ordered_features"), py::arg("local_features"));
    m.def("_compute_ref_only",
          [](py::handle with_features, py::handle for_features, py::handle) {
              return compute_ref_only(names_in(with_features, "with_features"), names_in(for_features, "for_features"));
          },
          py::arg("with_features"), py::arg("for_features"), py::arg("local_features") = py::none());
    m.def(
        "_query_clause_order",
        [](py::handle clause) { return query_clause_order(member_in<QueryClauseEnum>(clause, "clause")); },
        py::arg("clause"));
    m.def(
        "_legacy_format_sort_key",
        [](py::handle lf, const Value& name) {
            LegacySortKey k = legacy_format_sort_key(FeatureLookup(container_in(lf)), arg<std::string>(name, "fname"));
            return py::make_tuple(k.clause_rank, k.declaration_order, k.name);
        },
        py::arg("local_features"), py::arg("fname"));

    // The clause builders, each with the renderer handed in as `jexpr_fn`.
    m.def("_is_unnamed_feature", [](const Value& n) { return is_unnamed_feature(arg<std::string>(n, "name")); }, py::arg("name"));
    m.def(
        "_build_feature_def",
        [](const Value& name, py::handle lf, const Value& jexpr_fn) {
            return doc_out(build_feature_def(arg<std::string>(name, "feature_name"), FeatureLookup(container_in(lf)),
                                             render_fn_of(jexpr_fn)));
        },
        py::arg("feature_name"), py::arg("local_features"), py::arg("jexpr_fn"));
    m.def(
        "_build_const_clause",
        [](py::handle names, py::handle, const Value& jexpr_fn) {
            return doc_out(build_const_clause(names_in(names, "features"), render_fn_of(jexpr_fn)));
        },
        py::arg("features"), py::arg("local_features"), py::arg("jexpr_fn"));
    m.def(
        "_build_with_clause",
        [](py::handle names, py::handle lf, const Value& jexpr_fn, py::handle comments) {
            auto map = comment_map_in(comments);
            return doc_out(build_with_clause(names_in(names, "features"), FeatureLookup(container_in(lf)),
                                             render_fn_of(jexpr_fn), map ? &*map : nullptr));
        },
        py::arg("features"), py::arg("local_features"), py::arg("jexpr_fn"), py::arg("feature_comments") = py::none());
    m.def(
        "_build_select_clause",
        [](py::handle names, py::handle lf, const Value& jexpr_fn, const Value& keyword, py::handle ref_only,
           py::handle comments) {
            auto map = comment_map_in(comments);
            std::optional<std::set<std::string>> refs;
            if (!ref_only.is_none()) {
                refs.emplace();
                for (auto item : ref_only) refs->insert(arg<std::string>(item, "ref_only items"));
            }
            return doc_out(build_select_clause(names_in(names, "features"), FeatureLookup(container_in(lf)),
                                               render_fn_of(jexpr_fn), arg<std::string>(keyword, "keyword"),
                                               refs ? &*refs : nullptr, map ? &*map : nullptr));
        },
        py::arg("features"), py::arg("local_features"), py::arg("jexpr_fn"), py::kw_only(),
        py::arg("keyword") = "SELECT", py::arg("ref_only") = py::none(), py::arg("feature_comments") = py::none());
    m.def(
        "_build_for_clause",
        [](py::handle names, py::handle lf, const Value& jexpr_fn, const Value& is_cross, py::handle comments) {
            auto map = comment_map_in(comments);
            return doc_out(build_for_clause(names_in(names, "features"), FeatureLookup(container_in(lf)),
                                            render_fn_of(jexpr_fn), arg<bool>(is_cross, "is_cross"),
                                            map ? &*map : nullptr));
        },
        py::arg("features"), py::arg("local_features"), py::arg("jexpr_fn"), py::kw_only(), py::arg("is_cross") = false,
        py::arg("feature_comments") = py::none());
    m.def(
        "_build_clause_items",
        [](py::handle names, py::handle defs, py::handle comments) {
            auto map = comment_map_in(comments);
            return doc_out(build_clause_items(names_in(names, "features"), docs_in(defs, "defs"), map ? *map : CommentMap()));
        },
        py::arg("features"), py::arg("defs"), py::arg("feature_comments"));
    m.def(
        "_build_leading_comments",
        [](const Value& name, py::handle comments) {
            auto map = comment_map_in(comments);
            return docs_out(build_leading_comments(arg<std::string>(name, "fname"), map ? &*map : nullptr));
        },
        py::arg("fname"), py::arg("feature_comments"));
    m.def(
        "_build_trailing_comment",
        [](const Value& name, py::handle comments) -> py::object {
            auto map = comment_map_in(comments);
            Doc d = build_trailing_comment(arg<std::string>(name, "fname"), map ? &*map : nullptr);
            return d ? doc_out(d) : py::none();
        },
        py::arg("fname"), py::arg("feature_comments"));
    m.def(
        "_build_use_clause", [](py::handle entries) { return doc_out(build_use_clause(list_in(entries, "use_namespaces"))); },
        py::arg("use_namespaces"));
    m.def(
        "_from_clause_table_text",
        [](const Value& i, py::handle tables, py::handle aliases) {
            return from_clause_table_text(static_cast<size_t>(arg<int64_t>(i, "i")), names_in(tables, "tables"),
                                          aliases_in(aliases));
        },
        py::arg("i"), py::arg("tables"), py::arg("safe_aliases"));
    m.def(
        "_build_from_clause",
        [](py::handle tables, py::handle aliases) {
            return doc_out(build_from_clause(names_in(tables, "tables"), aliases_in(aliases)));
        },
        py::arg("tables"), py::arg("aliases") = py::none());
    m.def(
        "_build_where_clause",
        [](const Value& where_expr, py::handle, py::handle, const Value& jexpr_fn) {
            return doc_out(build_where_clause(where_expr, render_fn_of(jexpr_fn)));
        },
        py::arg("where_expr"), py::arg("where_features"), py::arg("local_features"), py::arg("jexpr_fn"));
    m.def(
        "_build_order_by_clause",
        [](const Value& qa, py::handle lf, const Value& jexpr_fn) {
            return doc_out(build_order_by_clause(*arg<Required<QueryAttributes>>(qa, "query_attributes"),
                                                 FeatureLookup(container_in(lf)), render_fn_of(jexpr_fn)));
        },
        py::arg("query_attributes"), py::arg("local_features"), py::arg("jexpr_fn"));
    m.def("_expr_to_str", [](const Value& e) { return expr_to_str(e); }, py::arg("expr"));
    m.def(
        "_append_tail_clauses",
        [](py::list parts, const Value& qa, py::handle lf, const Value& jexpr_fn) {
            std::vector<Doc> added;
            append_tail_clauses(added, *arg<Required<QueryAttributes>>(qa, "query_attributes"),
                                FeatureLookup(container_in(lf)), render_fn_of(jexpr_fn));
            for (const Doc& d : added) parts.append(doc_out(d));
        },
        py::arg("parts"), py::arg("query_attributes"), py::arg("local_features"), py::arg("jexpr_fn"));
}

}  // namespace

void bind_format(py::module_& core) {
    py::module_ m = submodule(core, "format");
    bind_docs(m);
    bind_precedence(m);
    bind_formatting_functions(m);
    bind_renderer(m);
    bind_layout(m);
}

}  // namespace velmora::bindings
