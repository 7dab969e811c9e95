#include "datamodel/expr_and_features/feature.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <stdexcept>
#include <typeinfo>

#include "datamodel/expr_and_features/feature_id.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"

namespace velmora {

namespace {

#if defined(__GLIBCXX__) && defined(__x86_64__)
// The size of Feature with the fields the plain-field copy lists, on the
// platform the engine is built for; other layouts skip the check.
constexpr size_t kFeatureSizeWhenListed = 560;
#endif

std::string text_field(const Value& v, std::string_view field) {
    // The common case needs no label for a refusal.
    if (const std::string* text = v.if_str()) return *text;
    return Codec<std::string>::from(v, ArgSite{"Feature." + std::string(field)});
}

// A parameter's expression. A list of expressions stands for the array of
// them and None for an omitted argument, as definitions sometimes spell them.
Value param_expr(const Value& v, const std::string& param) {
    if (expr_of_value(v)) return v;
    if (v.is_none()) return Value(std::make_shared<EmptyExpr>());
    if (v.is_sequence()) {
        bool all_exprs = true;
        for (const auto& item : v.items()) all_exprs = all_exprs && expr_of_value(item) != nullptr;
        if (all_exprs) return Value(std::make_shared<ArrayExpr>(Value::list(v.items())));
    }
    throw TypeError("Feature.params['" + param + "'] must be an Expr, not " + v.type_name());
}

void set_params(Feature& f, const Value& v) {
    if (!v.is_dict()) throw TypeError("Feature.params must be a dict, not " + v.type_name());
    const Dict& source = v.as_dict();
    auto out = std::make_shared<Dict>();
    out->reserve(source.size());
    for (const auto& [k, val] : source.items()) {
        if (!k.is_text()) throw TypeError("Feature.params keys must be str, not " + k.type_name());
        // The source's keys are distinct, their texts too (a member equals
        // its text): each is appended without looking for it.
        out->append_new(Value(k.as_str()), param_expr(val, k.as_str()));
    }
    f.params = std::move(out);
}

void set_id(Feature& f, std::optional<std::string> id) {
    f.id = id ? std::optional<std::string>(canonical_uuid(*id)) : std::nullopt;
}

FeaturePtr with_model_copy(const Feature& f, std::shared_ptr<Dict> update) {
    return f.model_copy(update ? *update : Dict());
}

// The empty map of every map field that nothing has written.
const std::shared_ptr<Dict>& empty_map() {
    static const auto* map = new std::shared_ptr<Dict>(std::make_shared<Dict>());
    return *map;
}

// How deep a map shared between copies may hold lists and maps of its own.
constexpr int kShareableDepth = 4;

bool shareable_map(const Dict& map, int depth);

// Whether a copy may hold the value itself rather than a copy of it: plain
// data, a tuple of plain data, or a tuple, list or map of such values that
// nothing but its holder holds (engine objects are changed in place: they
// are copied).
bool shareable_value(const Value& v, int depth) {
    if (!v.identity()) return true;
    if (depth == 0) return false;
    if (v.is_sequence()) {
        if (v.sequence().use_count() != 1) {
            if (!v.is_tuple()) return false;
            for (const Value& item : v.items())
                if (item.identity()) return false;
            return true;
        }
        for (const Value& item : v.items())
            if (!shareable_value(item, depth - 1)) return false;
        return true;
    }
    if (v.is_dict()) return v.dict_ptr().use_count() == 1 && shareable_map(v.as_dict(), depth - 1);
    return false;
}

bool shareable_map(const Dict& map, int depth) {
    for (const auto& [k, v] : map.items())
        if (!shareable_value(k, depth) || !shareable_value(v, depth)) return false;
    return true;
}

[[noreturn]] void shared_empty_changed() {
    throw std::logic_error("the empty map features share was changed in place");
}

}  // namespace

FeatureMap::FeatureMap() : map_(empty_map()), shared_(true) {}

FeatureMap::FeatureMap(const FeatureMap& other) {
    other.detach();
    map_ = other.map_;
}

FeatureMap& FeatureMap::operator=(const FeatureMap& other) {
    if (this == &other) return *this;
    other.detach();
    return *this = other.map_;
}

void FeatureMap::detach() const {
    if (!shared_ || !map_) return;
    if (map_ == empty_map()) {
        if (!map_->empty()) shared_empty_changed();
        map_ = std::make_shared<Dict>();
    } else if (map_.use_count() != 1) {
        DeepCopyMemo memo;
        map_ = velmora::deep_copy(map_, memo);
    }
    shared_ = false;
}

Dict* FeatureMap::own() {
    detach();
    return map_.get();
}

Value FeatureMap::handed_out() const {
    detach();
    return value();
}

FeatureMap FeatureMap::copied(DeepCopyMemo& memo) const {
    if (!map_) return nullptr;
    if (map_ == empty_map() && !map_->empty()) shared_empty_changed();
    // A map held elsewhere too (a view the host keeps, another feature's
    // field) may change behind this one's back: it is copied.
    if (shared_ || (map_.use_count() == 1 && shareable_map(*map_, kShareableDepth))) {
        shared_ = true;
        FeatureMap out(map_);
        out.shared_ = true;
        return out;
    }
    return FeatureMap(velmora::deep_copy(map_, memo));
}

const MemberTable& Feature::member_table() {
    static const MemberTable table(
        MemberTableBuilder<Feature>("Feature")
            .writable("name", &Feature::name)
            .writable("function", &Feature::function)
            .attribute("params", &Feature::params, &set_params).shares_state()
            .writable("feature_type", &Feature::feature_type)
            .writable("signature", &Feature::signature)
            .writable("restrictions", &Feature::restrictions)
            .writable("status", &Feature::status)
            .writable("description", &Feature::description)
            .attribute("id", &Feature::id, &set_id)
            .writable("meta", &Feature::meta).shares_state()
            .writable("properties", &Feature::properties).shares_state()
            .writable("computed_properties", &Feature::computed_properties).shares_state()
            .writable("unnamed_dependencies", &Feature::unnamed_dependencies).shares_state()
            .writable("dependencies", &Feature::dependencies).shares_state()
            .writable("formula", &Feature::formula)
            .writable("stylistic_form", &Feature::stylistic_form)
            .writable("stylistic_details", &Feature::stylistic_details).shares_state()
            .writable("chaining_operator", &Feature::chaining_operator)
            .writable("query_clause", &Feature::query_clause)
            .writable("declaration_order", &Feature::declaration_order)
            .method("to_dict", &Feature::to_dict)
            .method("is_empty", &Feature::is_empty)
            .method("model_copy", &with_model_copy, {keyword("update", Value())}));
    return table;
}

const std::vector<std::string>& Feature::field_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const Member* m : member_table().fields()) out.push_back(m->name());
        return out;
    }();
    return names;
}

Feature::Feature(std::string name_, std::string function_)
    : name(std::move(name_)), function(std::move(function_)), id(feature_id_for_name(name)) {}

FeaturePtr Feature::from_fields(const Dict& fields) {
    const MemberTable& table = member_table();
    // Every feature of a request is made here, from a definition of a
    // handful of fields. The fields are found by a scan over their names
    // (shorter than hashing a name), and the maps a definition gives are
    // shared at once, so that none is made empty first only to be replaced.
    struct Fields {
        // The fields by the length of their names, then by name.
        std::array<std::vector<std::pair<std::string_view, const Member*>>, 32> by_length;
        const Member* params = nullptr;
        const Member* meta = nullptr;
        const Member* properties = nullptr;
        const Member* computed_properties = nullptr;
        const Member* unnamed_dependencies = nullptr;
        const Member* dependencies = nullptr;
        const Member* stylistic_details = nullptr;
    };
    static const Fields known = [&table] {
        Fields out;
        for (const Member* m : table.fields()) {
            const std::string& n = m->name();
            if (n.size() < out.by_length.size()) out.by_length[n.size()].emplace_back(n, m);
            if (n == "params") out.params = m;
            else if (n == "meta") out.meta = m;
            else if (n == "properties") out.properties = m;
            else if (n == "computed_properties") out.computed_properties = m;
            else if (n == "unnamed_dependencies") out.unnamed_dependencies = m;
            else if (n == "dependencies") out.dependencies = m;
            else if (n == "stylistic_details") out.stylistic_details = m;
        }
        return out;
    }();
    auto member_of = [&table](const std::string& field) -> const Member* {
        if (field.size() < known.by_length.size())
            for (const auto& [name, m] : known.by_length[field.size()])
                if (value_detail::same_chars(name.data(), field.data(), name.size())) return m;
        return table.find(field);  // a method, a field of a longer name, or nothing
    };
    // The member of each field, found once: the check below and the
    // setting after it both need it. A definition names each field once,
    // so a few dozen places are room enough but for a refusal to come.
    std::array<const Member*, 32> held{};
    std::vector<const Member*> more;
    const bool spilled = fields.size() > held.size();
    if (spilled) more.resize(fields.size());
    const Member** members = spilled ? more.data() : held.data();
    const Value* name = nullptr;
    const Value* function = nullptr;
    const auto& items = fields.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& [k, v] = items[i];
        if (!k.is_text()) throw TypeError("Feature() field names must be str, not " + k.type_name());
        const std::string& field = k.as_str();
        const Member* m = member_of(field);
        if (!m || m->is_method()) throw TypeError("Feature() got an unexpected field '" + field + "'");
        members[i] = m;
        if (field == "name") name = &v;
        else if (field == "function") function = &v;
    }
    if (!name) throw TypeError("Feature() missing required field 'name'");
    if (!function) throw TypeError("Feature() missing required field 'function'");
    // A feature with every map field null, the others at their defaults
    // but the id, which each feature takes from its own name: a blank id
    // copied would be a text made only to be replaced.
    static const Feature blank = [] {
        Feature out{std::string(), std::string()};
        out.id.reset();
        return out;
    }();
    auto made = [](std::string name_text, std::string function_text) {
        auto f = std::make_shared<Feature>(blank, PlainFieldsTag{});
        f->name = std::move(name_text);
        f->function = std::move(function_text);
        f->id = feature_id_for_name(f->name);
        return f;
    };
    std::shared_ptr<Feature> f = made(text_field(*name, "name"), text_field(*function, "function"));
    bool given_params = false, given_meta = false, given_properties = false, given_computed = false,
         given_unnamed = false, given_details = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const Value& v = items[i].second;
        if (&v == name || &v == function) continue;
        const Member* m = members[i];
        // A map field takes the map itself, as its setter does; anything
        // else goes through the setter, which converts or refuses it.
        FeatureMap* map = nullptr;
        if (m == known.params) given_params = true;
        else if (m == known.meta) given_meta = true, map = &f->meta;
        else if (m == known.properties) given_properties = true, map = &f->properties;
        else if (m == known.computed_properties) given_computed = true, map = &f->computed_properties;
        else if (m == known.unnamed_dependencies) given_unnamed = true;
        else if (m == known.dependencies) map = &f->dependencies;
        else if (m == known.stylistic_details) given_details = true, map = &f->stylistic_details;
        if (m == known.params) set_params(*f, v);
        else if (map && (v.is_dict() || v.is_none())) *map = v.is_dict() ? v.dict_ptr() : std::shared_ptr<Dict>();
        else m->set(*f, v);
    }
    if (!given_params) f->params = std::make_shared<Dict>();
    if (!given_meta) f->meta = FeatureMap();
    if (!given_properties) f->properties = FeatureMap();
    if (!given_computed) f->computed_properties = FeatureMap();
    if (!given_unnamed) f->unnamed_dependencies = Value::dict();
    if (!given_details) f->stylistic_details = FeatureMap();
    return f;
}

namespace {

const Member& field_member(std::string_view field) {
    const Member* m = Feature::member_table().find(field);
    if (!m || m->is_method()) throw AttributeError("'Feature' object has no field '" + std::string(field) + "'");
    return *m;
}

}  // namespace

Value Feature::get_field(std::string_view field) const { return field_member(field).get(*this); }

Value Feature::field_for_reading(const Member& m) const {
    // The map fields by the places their names have in the table, found once.
    struct Maps {
        std::vector<std::pair<const Member*, FeatureMap Feature::*>> maps;
    };
    static const Maps known = [] {
        Maps out;
        const std::pair<std::string_view, FeatureMap Feature::*> fields[] = {
            {"meta", &Feature::meta},
            {"properties", &Feature::properties},
            {"computed_properties", &Feature::computed_properties},
            {"dependencies", &Feature::dependencies},
            {"stylistic_details", &Feature::stylistic_details}};
        for (const Member* member : member_table().fields()) {
            for (const auto& [name, field] : fields)
                if (member->name() == name) out.maps.emplace_back(member, field);
        }
        return out;
    }();
    for (const auto& [member, field] : known.maps)
        if (member == &m) return (this->*field).value();
    return m.get(*this);
}

void Feature::set_field(std::string_view field, const Value& v) { field_member(field).set(*this, v); }

ExprPtr Feature::param(std::string_view param_name) const {
    const Value* v = params->get_text(param_name);
    return v ? expr_of_value(*v) : nullptr;
}

Value Feature::to_dict() const {
    const auto& fields = member_table().fields();
    Value out = Value::dict();
    Dict& dict = out.as_dict();
    dict.reserve(fields.size());
    for (const Member* m : fields) dict.append_new(Value(m->name()), plain_model_value(field_for_reading(*m)));
    return out;
}

FeaturePtr Feature::model_copy(const Dict& update) const {
    auto copy = std::make_shared<Feature>(*this);
    for (const auto& [k, v] : update.items()) copy->set_field(text_field(k, "model_copy update key"), v);
    return copy;
}

std::string Feature::repr() const {
    return "Feature(name=" + py_repr_string(name) + ", function=" + py_repr_string(function) +
           ", params=" + py_repr(Value(params)) + ", feature_type=" + (feature_type ? feature_type->repr() : "None") +
           ")";
}

bool Feature::equals(const Object& other) const {
    auto* o = dynamic_cast<const Feature*>(&other);
    if (!o) return false;
    for (const Member* m : member_table().fields())
        if (!(field_for_reading(*m) == o->field_for_reading(*m))) return false;
    return true;
}

size_t Feature::hash() const { return std::hash<std::string>{}(name); }

// The maps are left out (not even made empty), so that a map only the
// original holds reads as held once while it is copied and stays out of the
// memo. A field added to the class must be added here: the size check below
// is there to remind of it.
Feature::Feature(const Feature& o, PlainFieldsTag)
    : name(o.name),
      function(o.function),
      params(nullptr),
      feature_type(o.feature_type),
      signature(o.signature),
      restrictions(o.restrictions),
      status(o.status),
      description(o.description),
      id(o.id),
      meta(nullptr),
      properties(nullptr),
      computed_properties(nullptr),
      unnamed_dependencies(),
      dependencies(nullptr),
      formula(o.formula),
      stylistic_form(o.stylistic_form),
      stylistic_details(nullptr),
      chaining_operator(o.chaining_operator),
      query_clause(o.query_clause),
      declaration_order(o.declaration_order),
      nested_query_sql(o.nested_query_sql) {}

Value Feature::deep_copy(DeepCopyMemo& memo) const {
#if defined(__GLIBCXX__) && defined(__x86_64__)
    static_assert(sizeof(Feature) == kFeatureSizeWhenListed, "a field of Feature is missing from the plain-field copy");
#endif
    auto out = std::make_shared<Feature>(*this, PlainFieldsTag{});
    memo.remember(memo_identity(), out);
    out->params = velmora::deep_copy(params, memo);
    out->meta = meta.copied(memo);
    out->properties = properties.copied(memo);
    out->computed_properties = computed_properties.copied(memo);
    out->unnamed_dependencies = velmora::deep_copy(unnamed_dependencies, memo);
    out->dependencies = dependencies.copied(memo);
    out->stylistic_details = stylistic_details.copied(memo);
    return Value(out);
}

Feature* feature_in_value(const Value& v) {
    if (!v.is_object()) return nullptr;
    Object* object = v.as_object().get();
    if (!object) return nullptr;
    // Every feature lookup passes here: the exact class is recognised without
    // the general cast across the object's two bases.
    if (typeid(*object) == typeid(Feature)) return static_cast<Feature*>(object);
    return dynamic_cast<Feature*>(object);
}

FeaturePtr feature_of_value(const Value& v) {
    Feature* feature = feature_in_value(v);
    return feature ? FeaturePtr(v.as_object(), feature) : nullptr;
}

FeaturePtr create_feature_or_raise(const Dict& fields) {
    // The name is read in place: only a refusal copies it.
    static const Value kNoName;
    const Value* name_entry = fields.get_text("name");
    const Value& name = name_entry ? *name_entry : kNoName;
    auto refuse = [&](const std::string& why) -> UserException {
        Value extensions = name.is_text() ? make_dict({{"feature_name", Value(name.as_str())}}) : Value();
        return UserException("INVALID-FEATURE-DEFINITION",
                             "Invalid definition of feature " + py_repr(name) + ": " + why, Value(), extensions);
    };
    if (!name.is_text() || name.as_str().empty()) throw refuse("the name must be a non-empty text");
    const Value* function = fields.get_text("function");
    if (!function || !function->is_text() || function->as_str().empty())
        throw refuse("the function must be a non-empty text");
    try {
        return Feature::from_fields(fields);
    } catch (const TypeError& e) {
        throw refuse(e.what());
    } catch (const ValueError& e) {
        throw refuse(e.what());
    }
}

}  // namespace velmora
