#include "translator/query/template_functions.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <iterator>
#include <mutex>

#include "datamodel/expr_and_features/expr.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/request_context.hpp"
#include "shared/template/template_runtime.hpp"
#include "translator/rewrites/constant_evaluation.hpp"
#include "translator/sql/literal_rendering.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

const Value* call_arg(const ValueList& args, const Dict& kwargs, size_t index, std::string_view name) {
    if (index < args.size()) return &args[index];
    return kwargs.empty() ? nullptr : kwargs.get_text(name);
}

namespace {

Value callable(std::string name, Callable::Fn fn) {
    return Value(std::static_pointer_cast<Object>(std::make_shared<Callable>(std::move(name), std::move(fn))));
}

std::string text_of_call(const Value& fn, const std::string& text) {
    if (!fn.is_object()) throw TypeError("'" + fn.type_name() + "' object is not callable");
    return py_str(fn.as_object()->call({Value(text)}, Dict()));
}

std::string quoted(const std::string& s) { return py_repr(Value(s)); }

std::string class_name(const Value& v) { return v.is_object() ? v.as_object()->type_name() : v.type_name(); }

// The fixed text of an array node: its elements through the nested renderer.
const char* const kArrayTemplate =
    "ARRAY[{% for e in elements %}{{ jexpr(e) }}{{ ',' if not loop.last }}{% endfor %}]";

Value zip_values(const ValueList& args) {
    std::vector<ValueList> seqs;
    size_t n = args.empty() ? 0 : SIZE_MAX;
    for (const Value& a : args) {
        ValueList items;
        tmpl::iterate_value(a, items);
        n = std::min(n, items.size());
        seqs.push_back(std::move(items));
    }
    Value out = Value::list();
    for (size_t i = 0; i < n; ++i) {
        ValueList row;
        for (auto& s : seqs) row.push_back(s[i]);
        out.items().push_back(Value::tuple(std::move(row)));
    }
    return out;
}

std::mutex setting_mutex;
std::string& bind_keys_table_setting() {
    static std::string table = "test_velmora_odp.tutorial1_mdim_orders";
    return table;
}
NestedQueryRunner& nested_runner() {
    static NestedQueryRunner runner;
    return runner;
}

class EnumClass : public Object {
public:
    std::string type_name() const override { return "EnumType"; }
    std::string repr() const override { return "<enum 'LanguageEnum'>"; }
    bool get_attr(std::string_view name, Value& out) const override {
        auto m = enum_from_name<LanguageEnum>(name);
        if (!m) return false;
        out = enum_value(*m);
        return true;
    }
    bool get_item(const Value& key, Value& out) const override {
        return key.is_text() && get_attr(key.as_str(), out);
    }
};

TypePtr type_object(const Value& node, const LocalFeatures& lf) {
    if (node.is_str()) return get_feature_type(node.as_str(), lf);
    if (ExprPtr e = expr_of_value(node)) {
        if (e->is_identifier()) return get_feature_type(feature_name_text(e->get_value()), lf);
        if (e->is_literal() || e->is_array() || e->is_row()) return e->get_type();
    }
    throw UserException("NODE-NOT-LITERAL-OR-IDENTIFIER",
                        "node=" + py_repr(node) + " should be either a LITERAL or IDENTIFIER, not type(node)=" +
                            "<class '" + class_name(node) + "'>");
}

// Inline expansions in progress on this thread, and the name of the feature
// the outermost one writes (the parts nested in it have generated names): the
// caller's own text, which outlives every expansion nested in it.
thread_local int expansion_depth = 0;
thread_local const std::string* outermost_expansion = nullptr;

class ExpansionDepth {
public:
    ExpansionDepth(const std::string& name, const LocalFeatures& local_features) {
        if (expansion_depth >= kMaxInlineExpansionDepth) {
            // Where the feature that went too deep was written, else the
            // feature being written.
            Value location = feature_name_to_location(name, &local_features);
            if (location.items().empty()) location = feature_name_to_location(*outermost_expansion, &local_features);
            throw UserException("JEXPR-NESTED-TOO-DEEPLY",
                                "Writing feature " + py_repr(Value(*outermost_expansion)) + " nests more than " +
                                    std::to_string(kMaxInlineExpansionDepth) +
                                    " expressions inside one another (at identifier=" + py_repr(Value(name)) +
                                    "): name some of its parts as features of their own.",
                                std::move(location));
        }
        if (expansion_depth == 0) outermost_expansion = &name;
        ++expansion_depth;
    }
    ~ExpansionDepth() { --expansion_depth; }
    ExpansionDepth(const ExpansionDepth&) = delete;
    ExpansionDepth& operator=(const ExpansionDepth&) = delete;
};

// What the renderer's template function is bound to: its settings, and the
// function itself, which an inline expansion that would make a renderer
// bound to the same settings hands its template instead of a new one.
struct JexprBinding {
    std::shared_ptr<const JexprSettings> settings;
    std::weak_ptr<Object> function;
};

// The template function p(param_name) of one feature's template: the
// feature is the one get_feature_param would look up by its name in the
// container, taken as it is. A function of its own rather than a Callable:
// one is made for every inline expansion, and this is one allocation where
// a Callable wrapping a capturing closure is two.
class FeatureParams final : public Object {
public:
    // The name is read from the identifier node, which this holds: no copy
    // of the name per expansion.
    FeatureParams(ExprPtr identifier, FeaturePtr feature)
        : identifier_(std::move(identifier)), feature_(std::move(feature)) {}
    std::string type_name() const override { return "function"; }
    std::string repr() const override { return "<function p>"; }
    Value call(const ValueList& args, const Dict& kwargs) const override {
        const Value* param = call_arg(args, kwargs, 0, "param_name");
        if (!param) throw TypeError("p() missing 1 required positional argument: 'param_name'");
        // The parameter's name read in place: a template asks for several per feature.
        if (!param->is_text()) (void)feature_name_text(*param);  // refused as any other name is
        return Value(std::static_pointer_cast<Object>(
            get_param_of_feature(*feature_, identifier_->value().as_str(), param->as_str())));
    }

private:
    ExprPtr identifier_;
    FeaturePtr feature_;
};

void render_node(const JexprSettings& s, const Value& node, const JexprCall& call, const JexprBinding* self,
                 std::string& out);
Value call_jexpr(const JexprBinding& binding, const ValueList& args, const Dict& kwargs);
void write_jexpr(const JexprBinding& binding, const ValueList& args, const Dict& kwargs, std::string& out);

}  // namespace

struct JexprHelpers {
    // The helpers made for `container` in `language`, kept as long as these
    // helpers are; null for a renderer of another container or dialect,
    // which makes its own. Made once, then read without the lock.
    const Dict* for_renderer(const LocalFeaturesPtr& container, LanguageEnum language) {
        const Dict* ready = ready_.load(std::memory_order_acquire);
        if (!ready) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!values_) {
                container_ = container;
                language_ = language;
                values_ = make(container, language);
                ready_.store(values_.get(), std::memory_order_release);
            }
            ready = values_.get();
        }
        return container_ == container && language_ == language ? ready : nullptr;
    }

    // The template of `function` through `getter`, looked up once per
    // function: the renderers sharing these helpers share their getter, and
    // one request's SQL writes the same few functions for many features.
    // Only found templates are kept, so a lookup that fails fails each time.
    // A kept template lives as long as these helpers; `owner` holds one that
    // is not kept.
    const FunctionTemplate* template_of(const std::string& function, const FunctionTemplateGetter& getter,
                                        FunctionTemplatePtr& owner) {
        // Entries are written once, before the count that publishes them.
        const size_t kept = kept_.load(std::memory_order_acquire);
        for (size_t i = 0; i < kept; ++i)
            if (templates_[i].first == function) return templates_[i].second.get();
        owner = getter(function);
        if (owner) {
            std::lock_guard<std::mutex> lock(mutex_);
            const size_t n = kept_.load(std::memory_order_relaxed);
            for (size_t i = 0; i < n; ++i)
                if (templates_[i].first == function) return templates_[i].second.get();
            if (n < templates_.size()) {
                templates_[n] = {function, owner};
                kept_.store(n + 1, std::memory_order_release);
            }
        }
        return owner.get();
    }

    // The helper named `name` in helpers made by for_renderer(), or null:
    // looked up among the fixed names rather than in the map, which each
    // inline expansion asks for several of its names.
    static const Value* find(const Dict& helpers, std::string_view name) {
        const size_t i = names().index_of(name);
        return i == TextKeys::npos ? nullptr : &helpers.items()[i].second;
    }

private:
    // The helpers' names, in the order make() stores them.
    static const TextKeys& names() {
        static const TextKeys keys{"ne",    "gt",   "gtf",  "gto",          "gta",     "gie", "ks",
                                   "wi",    "qvlh", "local_features", "is_list", "zip", "language",
                                   "LanguageEnum", "bound_column"};
        return keys;
    }

    static std::shared_ptr<const Dict> make(const LocalFeaturesPtr& container, LanguageEnum language) {
        static const Value is_list = callable("is_list", [](const ValueList& args, const Dict&) {
            return Value(!args.empty() && args[0].is_list());
        });
        // In the order of names(): find() reads a helper at its name's place.
        const Value values[] = {ne_function(),
                                get_type_factory(language, "str", container),
                                get_type_factory(LanguageEnum::OLVEX, "str", container),
                                get_type_factory(language, "object", container),
                                get_type_factory(LanguageEnum::DATAFUSION_ARROW, "str", container),
                                get_inner_exprs_factory(container),
                                get_bind_keys_query_factory(language, container),
                                wi_sql_factory(language),
                                query_vl_helper_factory(language, false, container),
                                Value(std::static_pointer_cast<Object>(container)),
                                is_list,
                                zip_function(),
                                enum_value(language),
                                language_enum_object(),
                                bound_column_factory(language)};
        if (names().size() != std::size(values))
            throw ApplicationException("JEXPR-HELPERS-MISMATCH", "the renderer's helpers and their names differ in number");
        auto helpers = std::make_shared<Dict>();
        helpers->reserve(std::size(values));
        for (size_t i = 0; i < std::size(values); ++i) helpers->set(Value(std::string(names().text(i))), values[i]);
        return helpers;
    }

    std::mutex mutex_;
    LocalFeaturesPtr container_;
    LanguageEnum language_{};
    std::shared_ptr<const Dict> values_;
    std::atomic<const Dict*> ready_{nullptr};  // values_ once made
    // One request's SQL writes a few functions; past these, each lookup asks
    // the getter.
    std::array<std::pair<std::string, FunctionTemplatePtr>, 32> templates_;
    std::atomic<size_t> kept_{0};
};

// ------------------------------------------------------------------ explicit names

ExplicitNames::ExplicitNames(std::vector<std::string> names, std::shared_ptr<const ExplicitNames> parent)
    : own_(std::move(names)), parent_(std::move(parent)) {
    std::sort(own_.begin(), own_.end());
    own_.erase(std::unique(own_.begin(), own_.end()), own_.end());
}

bool ExplicitNames::contains(const std::string& name) const {
    // A parent chain is as long as the inline nesting, which the renderer bounds.
    for (const ExplicitNames* names = this; names; names = names->parent_.get())
        if (std::binary_search(names->own_.begin(), names->own_.end(), name)) return true;
    return false;
}

// ------------------------------------------------------------------ ne

bool ne(const Value& node) {
    ExprPtr e = expr_of_value(node);
    if (!e) return node.truthy();
    TypePtr t = e->get_type();
    if (t && t->is_empty()) return false;
    return !e->is_empty();
}

Value ne_function() {
    static const Value fn = callable("ne", [](const ValueList& args, const Dict& kwargs) {
        const Value* node = call_arg(args, kwargs, 0, "node");
        if (!node) throw TypeError("ne() missing 1 required positional argument: 'node'");
        return Value(ne(*node));
    });
    return fn;
}

// ------------------------------------------------------------------ jexpr

std::string jexpr_render(const JexprSettings& s, const Value& node, const JexprCall& call) {
    std::string text;
    render_node(s, node, call, nullptr, text);
    return text;
}

namespace {

// The parameter a template written "{{ jexpr(p('name')) }}" writes, whole,
// or nothing for any other template.
std::optional<std::string_view> passed_on_param(std::string_view source) {
    constexpr std::string_view head = "{{ jexpr(p('", tail = "')) }}";
    if (source.size() <= head.size() + tail.size() || !source.starts_with(head) || !source.ends_with(tail)) return {};
    const std::string_view name = source.substr(head.size(), source.size() - head.size() - tail.size());
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return {};
    return name;
}

// Appends the node's SQL to `sql`, which a template's output is written
// into: the text of a feature written inline is not made as a value of its
// own first. `self`, when given, is the template function bound to `s`.
void render_node(const JexprSettings& s, const Value& node, const JexprCall& call, const JexprBinding* self,
                 std::string& sql) {
    const Value& wrapper = call.identifier_wrapper ? *call.identifier_wrapper : s.identifier_wrapper;
    std::optional<LanguageEnum> language = s.language ? s.language : s.local_features->language();
    if (!language)
        throw ApplicationException("JEXPR-LANGUAGE-REQUIRED", "language must be set on jexpr_factory or on local_features");
    if (node.is_sequence() && !node.is_tuple())
        throw ApplicationException("JEXPR-SHOULD-NOT-BE-A-LIST", "node=" + py_repr(node) + " should not be a list!");
    ExprPtr e = expr_of_value(node);
    if (!e)
        throw ApplicationException("JEXPR-MUST-BE-AN-EXPR", "node=" + py_repr(node) + " must be a Expr! Not type(node)=" +
                                                                "<class '" + class_name(node) + "'>");
    const LocalFeatures& lf = *s.local_features;
    if (e->is_array()) {
        JexprSettings nested = s;
        nested.identifier_wrapper = wrapper;
        JexprCall inner = call;
        inner.identifier_wrapper = wrapper;
        Dict params;
        params.set(Value("elements"), get_inner_exprs_universal(node, &lf));
        params.set(Value("jexpr"), callable("jexpr", [nested, inner](const ValueList& args, const Dict&) {
                       return Value(jexpr_render(nested, args.at(0), inner));
                   }));
        static const TemplateCompiled array_template(kArrayTemplate);
        sql += array_template.render(params);
        return;
    }
    if (e->is_row()) throw ApplicationException("JEXPR-SHOULD-NOT-BE-ROW", "node=" + py_repr(node) + " should not be a row!");
    if (e->is_empty()) return;
    if (e->is_literal()) {
        sql += display_literal_token(node, *language);
        return;
    }
    if (!e->is_identifier())
        throw UserException("NODE-NOT-LITERAL-OR-IDENTIFIER", "node=" + py_repr(node) +
                                                                  " should be either a LITERAL or IDENTIFIER, not type(node)=" +
                                                                  "<class '" + class_name(node) + "'>");
    // Borrowed from the node, which `e` holds to the end of the writing.
    const std::string& N = e->value().as_str();
    auto listed = [&N](const std::vector<std::string>& v) { return std::find(v.begin(), v.end(), N) != v.end(); };
    // The container's own feature, when the feature test finds one: the
    // inline form below takes it rather than looking the name up again.
    FeaturePtr held;
    auto is_feature_here = [&] {
        held = lf.get(N);
        return held || is_feature(N, lf);
    };
    bool reference = listed(call.forced_explicit_nodes) ||
                     (call.check_explicit_node && s.explicit_nodes && s.explicit_nodes->contains(N)) ||
                     !is_feature_here();
    if (!reference && s.layer_for_feature_min) {
        const Value* l = s.layer_for_feature_min->get_text(N);
        reference = l && !(*l == Value(call.layer));
    }
    if (reference && !call.force_display_recursively) {
        if (wrapper.is_none())
            sql += sql_identifier(N, *language);
        else
            sql += text_of_call(wrapper, sql_identifier(N, *language));
        return;
    }

    // Inline: the feature's own template, with a renderer for its parameters.
    // A chain of features written inline nests one rendering per feature, so
    // the depth is bounded rather than left to the call stack.
    ExpansionDepth depth(N, lf);
    FeaturePtr feature = get_feature(N, std::move(held), lf);
    const std::string& function = feature->function;
    if (!s.get_function_template_func)
        throw ApplicationException("JEXPR-TEMPLATE-FACTORY-REQUIRED", "get_function_template_func is required");
    // The local fields of a list transformation come with its own writer;
    // until then its template sees the request's container.
    const LocalFeaturesPtr& container = s.local_features;

    const Dict* helpers = s.helpers ? s.helpers->for_renderer(container, *language) : nullptr;
    // Helpers of this expansion alone, when those of `s` are for another
    // container or dialect.
    std::shared_ptr<JexprHelpers> own_helpers;
    if (!helpers) {
        own_helpers = std::make_shared<JexprHelpers>();
        helpers = own_helpers->for_renderer(container, *language);
    }
    const std::shared_ptr<JexprHelpers>& cache = own_helpers ? own_helpers : s.helpers;
    // The getter belongs to `s`: only helpers bound to `s` keep its templates.
    FunctionTemplatePtr tpl_owner;
    const FunctionTemplate* tpl =
        !own_helpers ? s.helpers->template_of(function, *s.get_function_template_func, tpl_owner)
                     : (tpl_owner = (*s.get_function_template_func)(function)).get();
    // A macro has no SQL of its own: its calls become features of their own
    // before the query is written, and a feature that reads it as a value
    // (an alias of it, an array of it) is the user's mistake.
    if (!tpl && function == "MACRO")
        throw UserException("MACRO-NOT-CALLED",
                            "Feature " + N + " is a MACRO read as a value: call it with its inputs, " + N + "(...).",
                            feature_name_to_location(N, container.get()));
    // A constant formula has no SQL either: the constant evaluation computes
    // it, and one it left as it was is refused with the reason.
    if (!tpl && function == "EVAL_CONST") refuse_unevaluated_constants({N}, *container);
    if (!tpl) throw ApplicationException("JEXPR-CANNOT-FIND-TEMPLATE", "Can't find template for identifier=" + quoted(N));

    if (tpl->is_not_supported() || tpl->source().starts_with("[***"))
        throw ApplicationException("EARLY-SQL-EVALUATION-FAILURE", "SQL output for identifier=" + quoted(N) +
                                                                       " will fail during SQL evaluation. Template: " +
                                                                       tpl->source() + ".");
    // What belongs to this feature, made when the template first asks for it
    // (a template asks for each name at most once); the renderer's helpers
    // are looked up after it.
    auto nested_settings = [&] {
        JexprSettings nested;
        nested.local_features = container;
        nested.language = language;
        nested.explicit_nodes = call.forced_explicit_nodes.empty()
                                    ? s.explicit_nodes
                                    : std::make_shared<const ExplicitNames>(call.forced_explicit_nodes, s.explicit_nodes);
        nested.layer_for_feature_min = s.layer_for_feature_min;
        nested.get_function_template_func = s.get_function_template_func;
        nested.identifier_wrapper = wrapper;
        nested.helpers = cache;
        return nested;
    };
    // A nested renderer bound to what `s` holds is this renderer itself.
    const bool same_renderer = self && call.forced_explicit_nodes.empty() && !call.identifier_wrapper && s.language &&
                               cache == s.helpers;
    const Dict& shared = *helpers;
    auto find = [&](const std::string& text, Value& out) {
        // Compared as views: lengths first, without measuring the literals.
        const std::string_view name = text;
        using namespace std::string_view_literals;
        if (name == "jexpr"sv) {
            std::shared_ptr<Object> own = same_renderer ? self->function.lock() : nullptr;
            out = own ? Value(std::move(own)) : jexpr_factory(nested_settings());
        } else if (name == "try_jexpr"sv) {
            JexprCall try_call;
            try_call.layer = call.layer;
            try_call.check_explicit_node = call.check_explicit_node;
            out = callable("try_jexpr", [nested = nested_settings(), try_call](const ValueList& args, const Dict& kwargs) {
                const Value* param = call_arg(args, kwargs, 0, "param");
                if (!param) throw TypeError("try_jexpr() missing 1 required positional argument: 'param'");
                if (!ne(*param)) return Value("None");
                return Value("Some(" + jexpr_render(nested, *param, try_call) + ")");
            });
        } else if (name == "p"sv) {
            out = Value(std::static_pointer_cast<Object>(std::make_shared<FeatureParams>(e, feature)));
        } else if (name == "identifier"sv) {
            out = Value(N);
        } else if (name == "function"sv) {
            out = Value(function);
        } else if (name == "signature"sv) {
            out = feature->signature ? Value(*feature->signature) : Value();
        } else {
            const Value* found = JexprHelpers::find(shared, name);
            if (!found) return false;
            out = *found;
        }
        return true;
    };
    // A feature that passes one of its parameters on unchanged (a value, an
    // alias) writes that parameter: the template's one call is made here,
    // without a rendering around it.
    if (const std::optional<std::string_view> passed = passed_on_param(tpl->source())) {
        auto write = [&] {
            const Value param(std::static_pointer_cast<Object>(get_param_of_feature(*feature, N, *passed)));
            if (std::shared_ptr<Object> own = same_renderer ? self->function.lock() : nullptr)
            {
                std::string text;
                render_node(*self->settings, param, JexprCall(), self, text);
                return text;
            }
            const Value renderer = jexpr_factory(nested_settings());
            return renderer.as_object()->call({param}, Dict()).as_str();
        };
        // Held by one reference, as the lookup below: no allocation per expansion.
        sql += text_logged_as_rendering(tpl->source(), [&write] { return write(); });
        return;
    }
    // Held by one reference, the lookup fits in the function object itself.
    const ParamLookup lookup = [&find](const std::string& name, Value& out) { return find(name, out); };
    tpl->render_to(lookup, sql);
}

// The node and the call's settings as a template passes them.
const Value& jexpr_arguments(const ValueList& args, const Dict& kwargs, JexprCall& call) {
    const Value* node = call_arg(args, kwargs, 0, "node");
    if (!node) throw TypeError("jexpr() missing 1 required positional argument: 'node'");
    if (const Value* v = call_arg(args, kwargs, 1, "layer")) {
        if (!v->is_int()) throw TypeError("layer must be an int, not " + v->type_name());
        call.layer = v->as_int();
    }
    if (const Value* v = call_arg(args, kwargs, 2, "check_explicit_node")) call.check_explicit_node = v->truthy();
    if (const Value* v = call_arg(args, kwargs, 3, "force_display_recursively"))
        call.force_display_recursively = v->truthy();
    if (const Value* v = call_arg(args, kwargs, 4, "forced_explicit_nodes"))
        call.forced_explicit_nodes = names_of(*v, "forced_explicit_nodes");
    if (const Value* v = call_arg(args, kwargs, 5, "identifier_wrapper"))
        if (!v->is_none()) call.identifier_wrapper = *v;
    return *node;
}

Value call_jexpr(const JexprBinding& binding, const ValueList& args, const Dict& kwargs) {
    JexprCall call;
    const Value& node = jexpr_arguments(args, kwargs, call);
    std::string text;
    render_node(*binding.settings, node, call, &binding, text);
    return Value(std::move(text));
}

void write_jexpr(const JexprBinding& binding, const ValueList& args, const Dict& kwargs, std::string& out) {
    JexprCall call;
    const Value& node = jexpr_arguments(args, kwargs, call);
    render_node(*binding.settings, node, call, &binding, out);
}

}  // namespace

Value jexpr_factory(JexprSettings settings) {
    if (!settings.local_features) throw TypeError("jexpr_factory() missing 1 required argument: 'local_features'");
    if (!settings.helpers) settings.helpers = std::make_shared<JexprHelpers>();
    auto binding = std::make_shared<JexprBinding>();
    binding->settings = std::make_shared<const JexprSettings>(std::move(settings));
    // Written into a template's output in place where the template writes
    // the call's result; called for its value elsewhere.
    auto function = std::make_shared<Callable>(
        "jexpr", [binding](const ValueList& args, const Dict& kwargs) { return call_jexpr(*binding, args, kwargs); },
        [binding](const ValueList& args, const Dict& kwargs, std::string& out) {
            write_jexpr(*binding, args, kwargs, out);
        });
    binding->function = function;
    return Value(std::static_pointer_cast<Object>(std::move(function)));
}

// ------------------------------------------------------------------ helpers

Value get_inner_exprs_factory(LocalFeaturesPtr lf) {
    return callable("gie", [lf](const ValueList& args, const Dict& kwargs) {
        const Value* expr = call_arg(args, kwargs, 0, "expr");
        if (!expr) throw TypeError("gie() missing 1 required positional argument: 'expr'");
        return get_inner_exprs_universal(*expr, lf.get());
    });
}

Value get_type_factory(LanguageEnum language, const std::string& output_format, LocalFeaturesPtr lf) {
    if (output_format == "object")
        return callable("gto", [lf](const ValueList& args, const Dict& kwargs) {
            const Value* node = call_arg(args, kwargs, 0, "node");
            if (!node) throw TypeError("gto() missing 1 required positional argument: 'node'");
            TypePtr t = type_object(*node, *lf);
            return t ? type_value(t) : Value();
        });
    return callable("gt", [language, lf](const ValueList& args, const Dict& kwargs) {
        const Value* node = call_arg(args, kwargs, 0, "node");
        if (!node) throw TypeError("gt() missing 1 required positional argument: 'node'");
        const Value* include = call_arg(args, kwargs, 1, "include_parameters");
        TypePtr t = type_object(*node, *lf);
        if (!t) return Value("None");
        return Value(t->serialize(language, include ? include->truthy() : true));
    });
}

void set_bind_keys_table(std::string table) {
    std::lock_guard<std::mutex> lock(setting_mutex);
    bind_keys_table_setting() = std::move(table);
}

std::string bind_keys_table() {
    std::lock_guard<std::mutex> lock(setting_mutex);
    return bind_keys_table_setting();
}

Value get_bind_keys_query_factory(LanguageEnum language, LocalFeaturesPtr) {
    return callable("ks", [language](const ValueList& args, const Dict& kwargs) {
        static const char* const names[] = {"entity", "quantity", "quantity_type", "selection_type", "date_constraint", "date"};
        ExprPtr e[6];
        for (size_t i = 0; i < 6; ++i) {
            const Value* v = call_arg(args, kwargs, i, names[i]);
            if (!v) throw TypeError(std::string("ks() missing 1 required positional argument: '") + names[i] + "'");
            e[i] = require_expr(*v, names[i]);
        }
        const std::string date = e[5]->get_value_str();
        // The call's values are copied into a line comment, where a line break
        // would end the comment and let the rest run as SQL: they are made
        // inert there; the date in the query itself is a quoted text.
        std::string comment = " for entity=" + py_str(e[0]->get_value()) + ", quantity=" + py_str(e[1]->get_value()) +
                              ", quantity_type=" + py_str(e[2]->get_value()) +
                              ", selection_type=" + py_str(e[3]->get_value()) +
                              ", date_constraint=" + py_str(e[4]->get_value()) + ", date=" + date;
        std::replace(comment.begin(), comment.end(), '\n', ' ');
        std::replace(comment.begin(), comment.end(), '\r', ' ');
        std::string out = "\n        --  language= " + enum_debug_form(enum_value(language).as_enum()) + comment;
        out += "\n        SELECT order_id FROM " + bind_keys_table() + " WHERE ds_update='" +
               sql_literal_string(Value(date), language) + "' LIMIT " + std::to_string(e[1]->get_value_int());
        out += "\n    ";
        return Value(out);
    });
}

Value bound_column_factory(LanguageEnum language) {
    return callable("bound_column", [language](const ValueList& args, const Dict& kwargs) {
        const Value* query = call_arg(args, kwargs, 0, "query");
        const Value* name = call_arg(args, kwargs, 1, "name");
        if (!query || !name) throw TypeError("bound_column() takes a query and a name");
        auto text = [](const Value& v, const char* what) {
            if (v.is_text()) return v.as_str();
            const Value inner = require_expr(v, what)->get_value();
            return inner.is_text() ? inner.as_str() : py_str(inner);
        };
        return Value(bound_column_identifier(text(*query, "query"), text(*name, "name"), language));
    });
}

NestedQueryRunner install_nested_query_runner(NestedQueryRunner runner) {
    std::lock_guard<std::mutex> lock(setting_mutex);
    std::swap(nested_runner(), runner);
    return runner;
}

Value query_vl_helper_factory(LanguageEnum language, bool debug_mode, LocalFeaturesPtr local_features) {
    return callable("qvlh", [language, debug_mode, local_features](const ValueList& args, const Dict& kwargs) {
        const Value* query = call_arg(args, kwargs, 0, "query");
        const Value* reference = call_arg(args, kwargs, 1, "reference");
        if (!query || !reference) throw TypeError("qvlh() takes the arguments 'query' and 'reference'");
        const std::string ref = feature_name_text(*reference);
        if (!query->is_none()) {
            NestedQueryRunner runner;
            {
                std::lock_guard<std::mutex> lock(setting_mutex);
                runner = nested_runner();
            }
            if (!runner)
                throw ApplicationException("NESTED-QUERY-RUNNER-NOT-INSTALLED", "No nested query runner is installed.");
            return Value(runner(feature_name_text(*query), language, debug_mode, ref));
        }
        // A feature typed by a nested query holds that query's SQL.
        if (local_features)
            if (const FeaturePtr feature = local_features->get(ref); feature && feature->nested_query_sql)
                return Value(*feature->nested_query_sql);
        const std::string key = "default." + ref;
        // Else the SQL of a nested query that ran under the reference is an
        // output of its level. The output data may be the host's own map: look the level up in
        // whichever form it has.
        const Value data = get_output_data();
        Value entry;
        bool found = false;
        auto look_up = [&](const std::string& level) {
            if (data.is_dict()) {
                if (const Value* hit = data.as_dict().get(Value(level))) entry = *hit, found = true;
            } else if (data.is_object()) {
                found = data.as_object()->get_item(Value(level), entry);
            }
        };
        // The nested request ran under one of the open levels, which begin
        // with "default" only for a request sent under that reference: the
        // innermost level that holds it wins.
        std::vector<std::string> levels = output_level_names();
        for (; !found && !levels.empty(); levels.pop_back()) {
            std::string level;
            for (const auto& name : levels) level += name + ".";
            look_up(level + ref);
        }
        if (!found) look_up(key);
        if (!found) {
            Value keys = Value::list();
            const Value copy = read_output_data();
            if (copy.is_dict())
                for (const auto& item : copy.as_dict().items()) keys.items().push_back(item.first);
            throw ApplicationException("REFERENCE-NOT-FOUND",
                                       "Reference " + key + " not found in list(response.keys())=" + py_repr(keys));
        }
        return tmpl::get_subscript(entry, Value("query_sql"));
    });
}

Value language_enum_object() {
    static const Value object(std::static_pointer_cast<Object>(std::make_shared<EnumClass>()));
    return object;
}

Value zip_function() {
    static const Value fn = callable("zip", [](const ValueList& args, const Dict&) { return zip_values(args); });
    return fn;
}

}  // namespace velmora
