/*
 * Carries a formatting call across the border between engine code and host callables, in both
 * directions. When the host calls a FormattingFunction, its arguments are checked and wrapped in a
 * CallbackFormatCall before the body runs. When the engine formats through
 * call_formatting_function, an engine function gets the FormatCall directly, while a host callable
 * gets it unpacked into callbacks and values. Both directions use the same argument order, and
 * what a host callable returns as a document is checked before use.
 */
#include "translator/format/formatting_function.hpp"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "datamodel/expr_and_features/expr.hpp"
#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "translator/format/feature_lookups.hpp"
#include "translator/format/helpers.hpp"

namespace velmora::format {

// inner_exprs throws a TypeError for a value that is neither None nor a container, so a false
// value of another type has to become None first.
ValueList FormatCall::items(const Value& expr) const {
    // A container that tests false counts as none.
    return inner_exprs(expr, local_features.truthy() ? local_features : Value());
}

// Masking works on printed text, so the document is first printed at the largest width, which
// keeps line width from splitting a credential. If nothing was masked, the original document is
// returned and keeps its layout choices; otherwise the masked text replaces it as one fixed piece.
Doc FormatCall::recurse_masked(const Value& expr) const {
    Doc shown = recurse(expr);
    const std::string flat = pretty_print(shown, INT64_MAX);
    const std::string masked = mask_credentials_in_text(flat);
    return masked == flat ? shown : text(masked);
}

bool is_nonempty(const Value& expr) {
    if (ExprPtr e = expr_of_value(expr)) return !e->is_empty();
    if (expr.is_object()) {
        Value is_empty;
        // is_empty may be a method or a plain attribute; an object value is called and anything
        // else is taken as the answer. A value without the attribute counts as given.
        if (expr.as_object()->get_attr("is_empty", is_empty)) {
            Value answer = is_empty.is_object() ? is_empty.as_object()->call({}, Dict()) : is_empty;
            return !answer.truthy();
        }
    }
    return true;
}

// ------------------------------------------------------------------ FormattingFunction

FormattingFunction::FormattingFunction(std::string name, bool takes_details, Body body, Value keywords)
    : name_(std::move(name)), takes_details_(takes_details), body_(std::move(body)), keywords_(std::move(keywords)) {}

std::string FormattingFunction::repr() const {
    std::string out = "<formatting function " + name_;
    if (keywords_.is_dict())
        for (const auto& [k, v] : keywords_.as_dict().items()) out += " " + k.as_str() + "=" + py_repr(v);
    return out + ">";
}

// Two products of one factory with the same configuration format alike, so a
// catalogue entry built twice gives two equal declarations. Plain functions
// (no configuration) are single objects and compare by identity.
bool FormattingFunction::equals(const Object& other) const {
    if (this == &other) return true;
    auto* o = dynamic_cast<const FormattingFunction*>(&other);
    return o && keywords_.is_dict() && o->keywords_.is_dict() && name_ == o->name_ && keywords_ == o->keywords_;
}

// Equal configured functions share a name, so hashing the name alone agrees with equals; the same
// name with different keywords merely collides. Functions without a keyword dict compare by
// identity and keep the identity hash.
size_t FormattingFunction::hash() const {
    return keywords_.is_dict() ? std::hash<std::string>{}(name_) : Object::hash();
}

namespace {

// The order is the positional calling convention: call() reads bound[0] to bound[5] by these
// positions, and call_formatting_function builds its argument list in the same order.
constexpr std::array<const char*, 6> kParams = {"recurse",        "p",
                                                "ne",             "local_features",
                                                "stylistic_form", "chaining_operator"};

template <class E>
std::optional<E> optional_member(const Value& v, const std::string& owner, const char* param) {
    if (v.is_none()) return std::nullopt;
    // Comparing the enum's info pointer rejects a member of another enum whose index happens to be
    // valid here, which the cast alone would accept.
    if (v.is_enum() && v.as_enum().info == &enum_info<E>()) return static_cast<E>(v.as_enum().index);
    throw TypeError(owner + "() " + param + " must be a " + enum_info<E>().name + " member or None, not " +
                    v.type_name());
}

}  // namespace

Value FormattingFunction::call(const ValueList& args, const Dict& kwargs) const {
    const std::string& owner = name_;
    if (args.size() > kParams.size())
        throw TypeError(owner + "() takes " + std::to_string(kParams.size()) + " positional arguments but " +
                        std::to_string(args.size()) + " were given");
    // The optional tells an omitted argument from one given as None: None for stylistic_form is
    // accepted, leaving it out is an error.
    std::array<std::optional<Value>, 6> bound;
    for (size_t i = 0; i < args.size(); ++i) bound[i] = args[i];
    Value details;
    for (const auto& [key, value] : kwargs.items()) {
        const std::string& k = key.as_str();
        // Only functions that take details accept this key; for the others it falls through to the
        // search below and is reported as unexpected.
        if (k == "stylistic_details" && takes_details_) {
            details = value;
            continue;
        }
        size_t i = 0;
        while (i < kParams.size() && k != kParams[i]) ++i;
        if (i == kParams.size())
            throw TypeError(owner + "() got an unexpected keyword argument " + py_repr_string(k));
        // With three positional arguments, slots 0 to 2 are filled, so a keyword "p" (slot 1) is
        // refused while "local_features" (slot 3) is stored.
        if (bound[i]) throw TypeError(owner + "() got multiple values for argument " + py_repr_string(k));
        bound[i] = value;
    }
    for (size_t i = 0; i < bound.size(); ++i)
        if (!bound[i])
            throw TypeError(owner + "() missing 1 required positional argument: " + py_repr_string(kParams[i]));

    // Every slot is filled by now, so the dereferences are valid. mask_credentials is not part of
    // the convention and keeps its default, so a call from the host runs with masking on.
    CallbackFormatCall call(*bound[0], *bound[1], *bound[2]);
    call.local_features = *bound[3];
    call.stylistic_form = optional_member<StylisticFormEnum>(*bound[4], owner, "stylistic_form");
    call.chaining_operator = optional_member<ChainingOperatorEnum>(*bound[5], owner, "chaining_operator");
    if (!details.is_none() && !details.is_dict())
        throw TypeError(owner + "() stylistic_details must be a dict or None, not " + details.type_name());
    static const Dict no_details;
    return Value(std::const_pointer_cast<DocNode>(format(call, details.is_dict() ? details.as_dict() : no_details)));
}

// ------------------------------------------------------------------ callbacks as values

CallbackFormatCall::CallbackFormatCall(Value recurse_fn, Value p_fn, Value ne_fn)
    : recurse_fn_(std::move(recurse_fn)), p_fn_(std::move(p_fn)), ne_fn_(std::move(ne_fn)) {
    // Later methods call as_object() on these members without checking again. The test only asks
    // for an object; one that cannot be called shows up when it is used.
    for (const auto* fn : {&recurse_fn_, &p_fn_, &ne_fn_})
        if (!fn->is_object()) throw TypeError("formatting callbacks must be callable, not " + fn->type_name());
}

Doc CallbackFormatCall::recurse(const Value& expr, std::optional<ExprContext> ctx) const {
    ValueList args{expr};
    // Without a context the argument is left out rather than passed as None, so the callback's own
    // default applies.
    if (ctx) args.push_back(context_value(*ctx));
    return require_doc(recurse_fn_.as_object()->call(args, Dict()), "the result of recurse");
}

Value CallbackFormatCall::p(const std::string& name) const { return p_fn_.as_object()->call({Value(name)}, Dict()); }

bool CallbackFormatCall::ne(const Value& expr) const {
    Value answer = ne_fn_.as_object()->call({expr}, Dict());
    // The answer must be a real bool; a merely truthy value such as 1 is refused.
    if (!answer.is_bool()) throw TypeError("the result of ne must be a bool, not " + answer.type_name());
    return answer.as_bool();
}

// The callable refers to the call without owning it, so it must not be used after the call has
// ended; the same holds for p_callable and ne_callable.
Value recurse_callable(const FormatCall& call) {
    return Value(std::make_shared<Callable>("recurse", [&call](const ValueList& args, const Dict& kwargs) {
        const Value* ctx = kwargs.get(Value("ctx"));
        // The context may come by position or by keyword, but not both: two positional arguments
        // together with ctx= are an error.
        if (args.empty() || args.size() > 2 || (ctx && args.size() > 1))
            throw TypeError("recurse() takes an expression and an optional ExprContext");
        std::optional<ExprContext> context;
        if (args.size() == 2) context = require_context(args[1], "recurse() ctx");
        if (ctx) context = require_context(*ctx, "recurse() ctx");
        return Value(std::const_pointer_cast<DocNode>(call.recurse(args[0], context)));
    }));
}

Value p_callable(const FormatCall& call) {
    return Value(std::make_shared<Callable>("p", [&call](const ValueList& args, const Dict&) {
        if (args.size() != 1 || !args[0].is_text()) throw TypeError("p() takes one parameter name (a str)");
        return call.p(args[0].as_str());
    }));
}

Value ne_callable(const FormatCall& call) {
    return Value(std::make_shared<Callable>("ne", [&call](const ValueList& args, const Dict&) {
        if (args.size() != 1) throw TypeError("ne() takes one expression");
        return Value(call.ne(args[0]));
    }));
}

// ------------------------------------------------------------------ dispatch

FormattingFunctionPtr formatting_function_named(std::string_view name) {
    // Built once on first use and never freed. The keys are views into the names of the functions
    // that the map's values keep alive, and if two functions share a name, the first one stays.
    static const auto* index = [] {
        auto* m = new std::unordered_map<std::string_view, FormattingFunctionPtr>();
        for (const auto& fn : plain_formatting_functions()) m->emplace(fn->name(), fn);
        return m;
    }();
    auto it = index->find(name);
    return it == index->end() ? nullptr : it->second;
}

namespace {
// A static inside a function is constructed on first use, so installing the test does not depend
// on the initialisation order of other files.
std::function<bool(const Value&)>& host_details_test() {
    static std::function<bool(const Value&)> test;
    return test;
}
}  // namespace

void set_host_details_test(std::function<bool(const Value&)> test) { host_details_test() = std::move(test); }

// A name must match a plain function, otherwise it is a ValueError. An object is tried as an
// engine function first, which skips the wrapping into host values; only other objects go through
// the host convention below.
Doc call_formatting_function(const Value& fn, const FormatCall& call, const std::shared_ptr<Dict>& details) {
    static const Dict no_details;
    const Dict& held = details ? *details : no_details;
    FormattingFunctionPtr engine_fn;
    if (fn.is_str()) {
        engine_fn = formatting_function_named(fn.as_str());
        if (!engine_fn) throw ValueError("no formatting function is called " + py_repr_string(fn.as_str()));
    } else if (fn.is_object()) {
        engine_fn = std::dynamic_pointer_cast<const FormattingFunction>(fn.as_object());
    }
    if (engine_fn) return engine_fn->format(call, held);
    if (!fn.is_object()) throw TypeError("a formatting function must be callable, not " + fn.type_name());

    ValueList args{recurse_callable(call), p_callable(call), ne_callable(call), call.local_features,
                   call.stylistic_form ? enum_value(*call.stylistic_form) : Value(),
                   call.chaining_operator ? enum_value(*call.chaining_operator) : Value()};
    Dict kwargs;
    const auto& test = host_details_test();
    // With no test installed the keyword is never passed. When the test says yes, the callable
    // gets a dict even if the call has no details, so it need not handle None.
    if (test && test(fn)) kwargs.set(Value("stylistic_details"), Value(details ? details : std::make_shared<Dict>()));
    return require_doc(fn.as_object()->call(args, kwargs), "the result of a formatting function");
}

}  // namespace velmora::format
