#include "datamodel/expr_and_features/local_features.hpp"

#include "datamodel/call_args.hpp"
#include "datamodel/datamodel_init.hpp"
#include "datamodel/expr_and_features/readable_format.hpp"
#include "shared/local_features_services.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

FeaturePtr require_feature(const Value& v, const std::string& name) {
    auto f = feature_of_value(v);
    if (!f) throw TypeError("LocalFeatures['" + name + "'] must be a Feature, not " + v.type_name());
    return f;
}

std::string require_name(const Value& v) {
    if (!v.is_text()) throw TypeError("feature names must be str, not " + v.type_name());
    return v.as_str();
}

Value names_list(const Value& names, std::string_view what) {
    if (!names.is_sequence()) throw TypeError(std::string(what) + " must be a list, not " + names.type_name());
    return Value::list(names.items());
}

std::vector<std::string> names_of(const Value& names) {
    std::vector<std::string> out;
    for (const auto& n : names_list(names, "names").items()) out.push_back(require_name(n));
    return out;
}

Value pairs_value(const std::vector<std::pair<std::string, FeaturePtr>>& pairs) {
    Value out = Value::list();
    for (const auto& [n, f] : pairs) out.items().push_back(Value::tuple({Value(n), Value(f)}));
    return out;
}

Value strings_value(const std::vector<std::string>& names) {
    Value out = Value::list();
    for (const auto& n : names) out.items().push_back(Value(n));
    return out;
}

[[noreturn]] void not_held(std::string_view name, const LocalFeatures& lf) {
    throw ApplicationException("FEATURE-NOT-IN-LOCAL-FEATURES", "Feature " + py_repr_string(name) +
                                                                    " is not in local_features=" + lf.repr());
}

}  // namespace

LocalFeatures::LocalFeatures(const Dict& features) {
    for (const auto& [k, v] : features.items()) {
        std::string name = require_name(k);
        set(name, require_feature(v, name));
    }
}

bool LocalFeatures::contains(std::string_view name) const { return features_->contains(Value(std::string(name))); }

FeaturePtr LocalFeatures::get(std::string_view name) const {
    const Value* v = features_->get(Value(std::string(name)));
    return v ? feature_of_value(*v) : nullptr;
}

FeaturePtr LocalFeatures::at(std::string_view name) const {
    const Value* v = features_->get(Value(std::string(name)));
    if (!v) throw KeyError(py_repr_string(name));
    return feature_of_value(*v);
}

void LocalFeatures::set(const std::string& name, FeaturePtr feature) { features_->set(Value(name), Value(feature)); }

FeaturePtr LocalFeatures::pop(std::string_view name) {
    FeaturePtr f = get(name);
    features_->erase(Value(std::string(name)));
    return f;
}

std::vector<std::string> LocalFeatures::keys() const {
    std::vector<std::string> out;
    out.reserve(features_->size());
    for (const auto& [k, v] : features_->items()) out.push_back(k.as_str());
    return out;
}

std::vector<std::pair<std::string, FeaturePtr>> LocalFeatures::all_items() const {
    std::vector<std::pair<std::string, FeaturePtr>> out;
    out.reserve(features_->size());
    for (const auto& [k, v] : features_->items()) out.emplace_back(k.as_str(), feature_of_value(v));
    return out;
}

void LocalFeatures::update(const LocalFeatures& other) {
    for (const auto& [name, f] : other.all_items()) set(name, f);
}

void LocalFeatures::update(const Dict& features) {
    LocalFeatures checked(features);
    update(checked);
}

void LocalFeatures::update_feature_property(std::string_view name, std::string_view field, const Value& value) {
    FeaturePtr f = get(name);
    if (!f) not_held(name, *this);
    f->set_field(field, value);
}

LocalFeaturesPtr LocalFeatures::subset(const std::vector<std::string>& names) const {
    auto out = std::make_shared<LocalFeatures>();
    for (const auto& n : names) {
        FeaturePtr f = get(n);
        if (!f) not_held(n, *this);
        out->set(n, f);
    }
    out->language_ = language_;
    out->final_nodes = Value::list(final_nodes.items());
    out->options = Value::list(options.items());
    out->const_values = velmora::deep_copy(const_values);
    return out;
}

LocalFeaturesPtr LocalFeatures::union_with(const LocalFeatures& other) const {
    auto out = std::make_shared<LocalFeatures>();
    out->update(*this);
    out->update(other);
    out->language_ = language_;
    out->final_nodes = Value::list(final_nodes.items());
    out->options = Value::list(options.items());
    out->const_values = velmora::deep_copy(const_values);
    out->intermediary_nodes = Value::list(intermediary_nodes.items());
    out->isolated_features = Value::list(isolated_features.items());
    out->suppress_refresh = suppress_refresh;
    return out;
}

LocalFeaturesPtr LocalFeatures::clone() const {
    DeepCopyMemo memo;
    return local_features_of_value(deep_copy(memo));
}

Value LocalFeatures::deep_copy(DeepCopyMemo& memo) const {
    auto out = std::make_shared<LocalFeatures>();
    memo.copies.emplace(memo_identity(), Value(out));
    for (const auto& [k, v] : features_->items()) out->features_->set(k, velmora::deep_copy(v, memo));
    out->language_ = language_;
    out->final_nodes = velmora::deep_copy(final_nodes, memo);
    out->options = velmora::deep_copy(options, memo);
    out->const_values = velmora::deep_copy(const_values, memo);
    out->intermediary_nodes = velmora::deep_copy(intermediary_nodes, memo);
    out->isolated_features = velmora::deep_copy(isolated_features, memo);
    out->suppress_refresh = suppress_refresh;
    return Value(out);
}

void LocalFeatures::set_final_nodes(const Value& names) { final_nodes = names_list(names, "final_nodes"); }

void LocalFeatures::set_options(const Value& opts) {
    options = opts.is_none() ? Value::list() : names_list(opts, "options");
}

void LocalFeatures::set_const_values(const Value& values) {
    if (values.is_none()) {
        const_values = Value::dict();
        return;
    }
    if (!values.is_dict()) throw TypeError("const_values must be a dict, not " + values.type_name());
    Value copy = Value::dict();
    for (const auto& [k, v] : values.as_dict().items()) copy.as_dict().set(k, v);
    const_values = copy;
}

Value LocalFeatures::to_dict() const {
    Value out = Value::dict();
    for (const auto& [name, f] : all_items()) out.as_dict().set(Value(name), f ? f->to_dict() : Value());
    return out;
}

std::string LocalFeatures::repr() const {
    std::string out = "LocalFeatures(features=" + py_repr(strings_value(keys()));
    out += ", language=" + (language_ ? enum_debug_form(enum_value(*language_).as_enum()) : std::string("None"));
    out += ", final_nodes=" + py_repr(final_nodes) + ")";
    return out;
}

bool LocalFeatures::get_attr(std::string_view name, Value& out) const {
    if (name == "features") out = Value(features_);
    else if (name == "final_nodes") out = final_nodes;
    else if (name == "options") out = options;
    else if (name == "intermediary_nodes") out = intermediary_nodes;
    else if (name == "isolated_features") out = isolated_features;
    else if (name == "const_values") out = const_values;
    else if (name == "_suppress_refresh") out = Value(suppress_refresh);
    else return false;
    return true;
}

Value LocalFeatures::call_method(std::string_view method, const ValueList& args, const Dict& kwargs) {
    auto none = [&] { CallArgs(method, args, kwargs, {}); };
    if (method == "keys" || method == "available_features_named") return none(), strings_value(keys());
    if (method == "items" || method == "all_items") return none(), pairs_value(all_items());
    if (method == "values") {
        none();
        Value out = Value::list();
        for (const auto& [k, v] : features_->items()) out.items().push_back(v);
        return out;
    }
    if (method == "get") {
        CallArgs a(method, args, kwargs, {"name", "default"});
        const Value* v = features_->get(Value(require_name(a.required("name"))));
        return v ? *v : a.get("default");
    }
    if (method == "pop") {
        CallArgs a(method, args, kwargs, {"name", "default"});
        std::string n = require_name(a.required("name"));
        const Value* v = features_->get(Value(n));
        if (!v) return a.get("default");
        Value out = *v;
        features_->erase(Value(n));
        return out;
    }
    if (method == "update") {
        CallArgs a(method, args, kwargs, {"other"});
        Value other = a.required("other");
        if (auto lf = local_features_of_value(other)) update(*lf);
        else if (other.is_dict()) update(other.as_dict());
        else throw TypeError("update takes a LocalFeatures or a dict, not " + other.type_name());
        return Value();
    }
    if (method == "update_feature_property") {
        CallArgs a(method, args, kwargs, {"feature_name", "property_name", "value"});
        Value field = a.required("property_name");
        update_feature_property(require_name(a.required("feature_name")), require_name(field), a.required("value"));
        return Value();
    }
    if (method == "subset") {
        CallArgs a(method, args, kwargs, {"feature_names"});
        return Value(subset(names_of(a.required("feature_names"))));
    }
    if (method == "clone") return none(), Value(clone());
    if (method == "get_language") return none(), language_ ? enum_value(*language_) : Value();
    if (method == "set_language") {
        CallArgs a(method, args, kwargs, {"language"});
        Value v = a.required("language");
        if (v.is_none()) set_language(std::nullopt);
        else if (auto lang = enum_from_value<LanguageEnum>(v)) set_language(*lang);
        else throw TypeError("language must be a LanguageEnum member or None, not " + py_repr(v));
        return Value();
    }
    auto single = [&](const char* param) { return CallArgs(method, args, kwargs, {param}).required(param); };
    if (method == "set_final_nodes") return set_final_nodes(single("final_nodes")), Value();
    if (method == "set_options") return set_options(single("options")), Value();
    if (method == "set_const_values") return set_const_values(single("const_values")), Value();
    if (method == "get_const_values") return none(), const_values;
    if (method == "_is_refresh_suppressed") return none(), Value(suppress_refresh);
    if (method == "to_dict") return none(), to_dict();
    return Object::call_method(method, args, kwargs);
}

LocalFeaturesPtr local_features_of_value(const Value& v) {
    if (!v.is_object()) return nullptr;
    return std::dynamic_pointer_cast<LocalFeatures>(v.as_object());
}

void initialize_datamodel() {
    install_local_features_services(
        {[] { return Value(std::make_shared<LocalFeatures>()); },
         [](const Value& container) {
             auto lf = local_features_of_value(container);
             if (!lf) throw TypeError("expected a LocalFeatures, not " + container.type_name());
             return readable_snapshot(*lf);
         },
         [](const Value& previous, const Value& current) { return compare_readable_snapshots(previous, current); }});
}

}  // namespace velmora
