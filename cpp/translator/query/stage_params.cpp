/*
 * Keeps the parameters of a query's templates as typed fields plus a word of bits telling which of
 * them are held, and lets templates read them by name. One enumeration ties it together: an
 * entry's number is its place in the name table, its bit in `present_` and its place in the member
 * table. Values come in through the request's fields and `set_stage`, or through `from_dict` for a
 * host's map. They go out through `find`, which `lookup` wraps for a rendering.
 */
#include "translator/query/stage_params.hpp"

#include <array>
#include <unordered_map>

#include "shared/errors.hpp"
#include "shared/printed.hpp"
#include "shared/value_codec.hpp"
#include "translator/query/query_plan.hpp"

namespace velmora {

namespace {

using S = StageParams;
using P = StageParam;

// Position is the only link to `StageParam`, so both lists must change together. A missing name at
// the end would still compile and leave an empty text there.
constexpr std::array<std::string_view, STAGE_PARAM_COUNT> kNames = {
    "jexpr",          "ne",         "wi",    "gt",       "gto",      "gie",          "ks",
    "qvlh",           "cte_prefix", "last_layer", "where_by_layer", "layer_for_feature_min",
    "local_features", "query_attributes", "indent", "zip", "language", "LanguageEnum", "query_plan",
    "layer",          "identifiers", "nodes", "cte_type"};

// Built on first use and then only read. The keys are views of the literals in `kNames`, so they
// stay valid for the whole run.
const std::unordered_map<std::string_view, P>& param_index() {
    static const std::unordered_map<std::string_view, P> index = [] {
        std::unordered_map<std::string_view, P> m;
        for (std::size_t i = 0; i < STAGE_PARAM_COUNT; ++i) m.emplace(kNames[i], static_cast<P>(i));
        return m;
    }();
    return index;
}

std::optional<P> param_named(std::string_view name) {
    const auto& index = param_index();
    const auto it = index.find(name);
    if (it == index.end()) return std::nullopt;
    return it->second;
}

// A null pointer becomes a none value instead of an object value around null.
Value object_or_none(const std::shared_ptr<Object>& o) { return o ? Value(o) : Value(); }

// The entry as a template sees it; the record holds it.
Value entry(const S& s, P param) {
    // Typed fields are turned into values at each read, so a template sees what the record holds
    // at that moment.
    switch (param) {
        case P::JEXPR: return s.jexpr;
        case P::NE: return s.ne;
        case P::WI: return s.wi;
        case P::GT: return s.gt;
        case P::GTO: return s.gto;
        case P::GIE: return s.gie;
        case P::KS: return s.ks;
        case P::QVLH: return s.qvlh;
        case P::CTE_PREFIX: return Value(s.cte_prefix);
        case P::LAST_LAYER: return Value(s.last_layer);
        case P::WHERE_BY_LAYER: return s.where_by_layer;
        case P::LAYER_FOR_FEATURE_MIN: return s.layer_for_feature_min;
        case P::LOCAL_FEATURES: return object_or_none(s.local_features);
        case P::QUERY_ATTRIBUTES: return object_or_none(s.query_attributes);
        case P::INDENT: return s.indent;
        case P::ZIP: return s.zip;
        case P::LANGUAGE: return enum_value(s.language);
        case P::LANGUAGE_ENUM: return s.language_enum;
        case P::QUERY_PLAN: return s.query_plan;
        case P::LAYER: return Value(s.layer);
        case P::IDENTIFIERS: return names_value(s.identifiers);
        case P::NODES: return object_or_none(s.nodes);
        case P::CTE_TYPE: return enum_value(s.cte_type);
    }
    // Reached only for a number outside the enumeration, as the switch covers each entry.
    return Value();
}

template <class T>
T converted(const Value& v, P param) {
    // Names the entry in a conversion error, for example jinja_params['layer'].
    const std::string label = "jinja_params[" + py_repr_string(stage_param_name(param)) + "]";
    return Codec<T>::from(v, ArgSite{label});
}

// Sets the field of `param` from a host's value.
void set_entry(S& s, P param, const Value& v) {
    switch (param) {
        // Entries kept as plain values are stored without a check of their kind; only the typed
        // fields go through `converted`.
        case P::JEXPR: s.jexpr = v; return;
        case P::NE: s.ne = v; return;
        case P::WI: s.wi = v; return;
        case P::GT: s.gt = v; return;
        case P::GTO: s.gto = v; return;
        case P::GIE: s.gie = v; return;
        case P::KS: s.ks = v; return;
        case P::QVLH: s.qvlh = v; return;
        case P::CTE_PREFIX: s.cte_prefix = converted<std::string>(v, param); return;
        case P::LAST_LAYER: s.last_layer = converted<int64_t>(v, param); return;
        case P::WHERE_BY_LAYER: s.where_by_layer = v; return;
        case P::LAYER_FOR_FEATURE_MIN: s.layer_for_feature_min = v; return;
        case P::LOCAL_FEATURES: s.local_features = converted<Required<LocalFeatures>>(v, param).ptr; return;
        case P::QUERY_ATTRIBUTES: s.query_attributes = converted<Required<QueryAttributes>>(v, param).ptr; return;
        case P::INDENT: s.indent = v; return;
        case P::ZIP: s.zip = v; return;
        case P::LANGUAGE: s.language = converted<LanguageEnum>(v, param); return;
        case P::LANGUAGE_ENUM: s.language_enum = v; return;
        case P::QUERY_PLAN: s.query_plan = v; return;
        case P::LAYER: s.layer = converted<int64_t>(v, param); return;
        case P::IDENTIFIERS: s.identifiers = converted<std::vector<std::string>>(v, param); return;
        case P::NODES: s.nodes = converted<Required<Expr>>(v, param).ptr; return;
        case P::CTE_TYPE: s.cte_type = converted<CteTypeEnum>(v, param); return;
    }
}

}  // namespace

std::string_view stage_param_name(StageParam param) { return kNames[static_cast<std::size_t>(param)]; }

// LAYER is number 19, so this sets bits 0 to 18, the request's entries, and leaves the four stage
// bits clear. It relies on the stage's entries standing last in the enumeration.
StageParams::StageParams() : present_((std::uint32_t{1} << static_cast<unsigned>(P::LAYER)) - 1) {}

void StageParams::set_stage(int64_t stage_layer, std::vector<std::string> stage_identifiers, ExprPtr stage_nodes,
                            CteTypeEnum stage_cte_type) {
    // Overwrites the previous stage's values in place; the request's fields and their bits stay as
    // they were.
    layer = stage_layer;
    identifiers = std::move(stage_identifiers);
    nodes = std::move(stage_nodes);
    cte_type = stage_cte_type;
    for (const P param : {P::LAYER, P::IDENTIFIERS, P::NODES, P::CTE_TYPE})
        present_ |= std::uint32_t{1} << static_cast<unsigned>(param);
}

bool StageParams::holds(std::string_view name) const {
    if (others.get_text(name)) return true;
    const std::optional<P> param = param_named(name);
    // A known name whose bit is clear counts as absent, even though its field has a default value.
    return param && has(*param);
}

std::string StageParams::render(const TemplateCompiled& tpl, const Dict* in_front) const {
    return render_template_logged(*tpl.compiled(), tpl.source(), lookup(in_front));
}

std::shared_ptr<StageParams> StageParams::from_dict(const Dict& params) {
    auto out = std::make_shared<StageParams>();
    // The constructor marks the request's entries as held; a host's map must start from none, so
    // that only the keys it has are marked.
    out->present_ = 0;
    for (const auto& [key, value] : params.items()) {
        // Keys that are not text cannot name a field and go to `others` with the unknown names.
        const std::optional<P> param = key.is_text() ? param_named(key.as_str()) : std::nullopt;
        if (!param) {
            out->others.set(key, value);
            continue;
        }
        // A value of the wrong kind throws here, and the half-filled record is dropped.
        set_entry(*out, *param, value);
        out->present_ |= std::uint32_t{1} << static_cast<unsigned>(*param);
    }
    return out;
}

// Needed before reading a field directly: an unset `layer` reads 0, just like a real layer 0.
void StageParams::require(StageParam param) const {
    if (!has(param)) throw KeyError(py_repr_string(stage_param_name(param)));
}

bool StageParams::find(std::string_view name, Value& out, const Dict* in_front) const {
    // An entry in front hides one of the same name in the record, even when its value is none.
    if (in_front)
        if (const Value* v = in_front->get_text(name)) {
            out = *v;
            return true;
        }
    if (!others.empty())
        if (const Value* v = others.get_text(name)) {
            out = *v;
            return true;
        }
    const std::optional<P> param = param_named(name);
    // Not found differs from none: a held entry with a null pointer returns true with a none
    // value.
    if (!param || !has(*param)) return false;
    // The table's attributes stand in the order of the entries.
    out = member_table().fields()[static_cast<std::size_t>(*param)]->get(*this);
    return true;
}

ParamLookup StageParams::lookup(const Dict* in_front) const {
    // Captures bare pointers, so the record and `in_front` must both outlive the returned
    // function. Later changes to the record show through it.
    return [this, in_front](const std::string& name, Value& out) { return find(name, out, in_front); };
}

const MemberTable& StageParams::member_table() {
    static const MemberTable table([] {
        MemberTableBuilder<S> b("StageParams");
        // Attributes are added in enumeration order because `find` picks them by number.
        for (std::size_t i = 0; i < STAGE_PARAM_COUNT; ++i) {
            const P param = static_cast<P>(i);
            // Reading the attribute of an entry not held gives none, where `find` reports it as
            // missing.
            b.attribute(std::string(kNames[i]), [param](const S& s) { return s.has(param) ? entry(s, param) : Value(); });
        }
        return b;
    }());
    return table;
}

}  // namespace velmora
