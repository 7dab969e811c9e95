/*
 * Works out how a layer of features becomes a CTE and which features need a column of their own.
 * One function takes a layer's identifiers, splits them into those computed there and those only
 * reported, and picks the CTE kind from the functions of the computed ones. Another walks the
 * whole container and gathers two name lists, intermediary and isolated, from each feature's
 * function and parameters. Both read the container through a const reference, and the option
 * "transform_a" switches both into array mode. The rest prints a stage as text, exposes its fields
 * as attributes, and hands out a dialect's function templates.
 */
#include "translator/query/query_plan.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/list_utils.hpp"
#include "shared/printed.hpp"

namespace velmora {

Value names_value(const std::vector<std::string>& names) {
    Value out = Value::list();
    out.items().reserve(names.size());
    for (const auto& n : names) out.items().emplace_back(n);
    return out;
}

// The inverse of names_value for lists that come from outside: None counts as no names, while a
// non-sequence or a non-text element raises a TypeError that starts with `what`, so the caller's
// own wording tells the user which list was wrong.
std::vector<std::string> names_of(const Value& list, std::string_view what) {
    if (list.is_none()) return {};
    if (!list.is_sequence()) throw TypeError(std::string(what) + " must be a list, not " + list.type_name());
    std::vector<std::string> out;
    out.reserve(list.items().size());
    for (const Value& v : list.items()) {
        if (!v.is_text()) throw TypeError(std::string(what) + " must hold str, not " + v.type_name());
        out.push_back(v.as_str());
    }
    return out;
}

std::string cte_type_text(CteTypeEnum kind) { return "CteTypeEnum." + enum_name(kind); }

// ------------------------------------------------------------ the stage record

const MemberTable& QueryPlanStage::member_table() {
    using S = QueryPlanStage;
    // Built once, on the first call. The three list attributes go through names_value, so each
    // read builds a new list, and changing that list leaves the stage as it was.
    static const MemberTable table(
        MemberTableBuilder<S>("QueryPlanStage")
            .attribute("layer", [](const S& s) { return Value(s.layer); })
            .attribute("layer_functions", [](const S& s) { return names_value(s.layer_functions); })
            .attribute("cte_type", [](const S& s) { return enum_value(s.cte_type); })
            .attribute("fields_or_features_to_compute",
                       [](const S& s) { return names_value(s.fields_or_features_to_compute); })
            .attribute("fields_or_features_to_report",
                       [](const S& s) { return names_value(s.fields_or_features_to_report); }));
    return table;
}

namespace {

// Whether py_repr_string writes the text as it is between single quotes:
// printable ASCII without a single quote or a backslash, as names mostly are.
bool repr_as_is(std::string_view text) {
    // The test is per byte: a multi-byte UTF-8 character has bytes of 0x80 and above, so such a
    // name is left to py_repr_string. An empty name passes and is written as two quotes.
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7e || c == '\'' || c == '\\') return false;
    }
    return true;
}

// What py_repr writes for the list of the names, without making the list.
void append_names_repr(std::string& out, const std::vector<std::string>& names) {
    // The names a and b come out as ['a', 'b'], and no names as [].
    out += '[';
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) out.append(", ", 2);
        if (repr_as_is(names[i])) {
            out += '\'';
            out += names[i];
            out += '\'';
        } else {
            out += py_repr_string(names[i]);
        }
    }
    out += ']';
}

// The printed form of each stage kind, made once: a plan's template prints
// each of its stages.
const std::string& cte_type_form(CteTypeEnum type) {
    // The list is indexed by the enum's numeric value, so the values must run from 0 in the order
    // of info.members; a gap or another order would print the wrong kind or read past the end.
    static const std::vector<std::string> forms = [] {
        const EnumInfo& info = enum_info<CteTypeEnum>();
        std::vector<std::string> out;
        for (size_t i = 0; i < info.members.size(); ++i)
            out.push_back(enum_debug_form(EnumMember{&info, static_cast<int>(i)}));
        return out;
    }();
    return forms[static_cast<size_t>(type)];
}

}  // namespace

std::string QueryPlanStage::str() const {
    // Room for the whole text, so that it is not copied as it grows.
    size_t room = 192;
    // Each name is counted with 4 more characters, for its two quotes and the ", " before the
    // next; the 192 covers the labels, the layer number and the kind. A name that needs escapes
    // may take more, and then the string simply grows.
    for (const auto* names : {&layer_functions, &fields_or_features_to_compute, &fields_or_features_to_report})
        for (const std::string& name : *names) room += name.size() + 4;
    std::string out;
    out.reserve(room);
    out += "layer=";
    out += std::to_string(layer);
    out += " layer_functions=";
    append_names_repr(out, layer_functions);
    out += " cte_type=";
    out += cte_type_form(cte_type);
    out += " fields_or_features_to_compute=";
    append_names_repr(out, fields_or_features_to_compute);
    out += " fields_or_features_to_report=";
    append_names_repr(out, fields_or_features_to_report);
    return out;
}

// ------------------------------------------------------------ stage decision

namespace {

// The type of a cast's operand, or null while it has none: the plan is also
// worked out when definitions load, before their types are inferred.
TypePtr known_operand_type(const Expr& operand, const LocalFeatures& lf) {
    // A held feature without a type is answered here, before get_expr_type is asked about it. An
    // identifier the container does not hold, or any other expression, goes on to get_expr_type.
    if (const auto* identifier = dynamic_cast<const IdentifierExpr*>(&operand)) {
        FeaturePtr held = lf.get(identifier->name());
        if (held && !held->feature_type) return nullptr;
    }
    return get_expr_type(operand, lf);
}

bool holds(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Chooses between the two EXTEND kinds by the type of the one EXTEND feature's base: a non-empty
// scalar or row gives EXTEND_ROW, an array or an array of rows gives EXTEND_ARRAY_OF_ROWS. A base
// whose type is unknown or fits neither raises a UserException, with "None" shown for an unknown
// type.
CteTypeEnum extend_kind(const std::vector<std::string>& identifiers, int64_t layer, const Dict& layer_for_feature_min,
                        const LocalFeatures& lf) {
    std::vector<std::string> extends;
    for (const auto& name : identifiers) {
        // Only features first computed in this layer count: an EXTEND from another layer that is
        // merely reported here must not trip the test for exactly one.
        const Value* l = layer_for_feature_min.get(Value(name));
        if (l && l->as_int() == layer && get_feature_function(name, lf) == "EXTEND") extends.push_back(name);
    }
    if (extends.size() != 1)
        throw UserException("EXTEND-IS-MULTIPLE", "EXTEND should have one and only one feature to compute, not features=" +
                                                      py_repr(names_value(extends)));
    ExprPtr base = get_feature_param(extends[0], "base", lf);
    Value base_value = base->get_value();
    TypePtr type = get_feature_type(feature_name_text(base_value), lf);
    if (type && (type->is_scalar() || type->is_row()) && !type->is_empty()) return CteTypeEnum::EXTEND_ROW;
    if (type && (type->is_array() || type->is_array_of_rows())) return CteTypeEnum::EXTEND_ARRAY_OF_ROWS;
    throw UserException("UNSUPPORTED-TYPE-FOR-FEATURE-BASE",
                        "Unsupported type for feature_base=" + py_repr(base_value) +
                            ": feature_base_type=" + (type ? py_str(type_value(type)) : "None"));
}

}  // namespace

// Builds the stage of one layer. A feature whose number in layer_for_feature_min equals `layer` is
// computed here, and one with any other number is only reported. With layer 2 and the numbers a=1,
// b=2, the stage computes b and reports a. Both lists keep the order of `identifiers`.
QueryPlanStagePtr compute_query_plan_stage(int64_t layer, const std::vector<std::string>& identifiers,
                                           const std::vector<std::string>& options,
                                           const Dict& layer_for_feature_min, const LocalFeatures& lf) {
    auto stage = std::make_shared<QueryPlanStage>();
    stage->layer = layer;
    for (const auto& name : identifiers) {
        const Value* l = layer_for_feature_min.get(Value(name));
        if (!l) throw KeyError(py_repr_string(name));
        // A bool is refused explicitly, so that True cannot pass for layer 1.
        if (!l->is_int() || l->is_bool()) throw TypeError("layer of " + name + " must be an int, not " + l->type_name());
        (l->as_int() == layer ? stage->fields_or_features_to_compute : stage->fields_or_features_to_report).push_back(name);
    }
    // Only computed features give their functions, so a reported aggregate or UNNEST has no say in
    // the CTE's kind. A layer that only reports has no functions here and ends as STANDARD, or
    // STANDARD_ARRAY in array mode.
    std::vector<std::string> functions;
    functions.reserve(stage->fields_or_features_to_compute.size());
    for (const auto& name : stage->fields_or_features_to_compute) functions.push_back(get_feature_function(name, lf));
    if (stage->fields_or_features_to_compute.empty() && stage->fields_or_features_to_report.empty())
        throw ApplicationException("NO-FIELDS-OR-FEATURES-TO-COMPUTE-OR-REPORT", "No fields or features to compute or report.");

    const bool array_mode = holds(options, "transform_a");
    auto any_of = [&](std::initializer_list<std::string_view> names) {
        for (auto n : names)
            if (holds(functions, n)) return true;
        return false;
    };
    // The first match wins, so the order of the tests is a ranking: a layer with both BIND_VALUES
    // and UNNEST becomes KEYS_AND_INPUTS. Array mode changes the outcome for INPUT_TRANSFORM_L,
    // for aggregate functions and for the fallback; the other branches give the same kind in both
    // modes. Outside array mode INPUT_TRANSFORM_L has no branch of its own. Moving a test changes
    // the kind of layers that mix functions.
    CteTypeEnum kind;
    if (array_mode && holds(functions, "INPUT_TRANSFORM_L"))
        kind = CteTypeEnum::SOURCE_ARRAY;
    else if (any_of({"BIND_VALUES", "BIND_SQL", "BIND_SQL_OR", "BIND_COLUMNS"}))
        kind = CteTypeEnum::KEYS_AND_INPUTS;
    else if (holds(functions, "EXTERNAL_WITH_BINDINGS"))
        kind = CteTypeEnum::SOURCE;
    else if (holds(functions, "EXTEND"))
        kind = extend_kind(identifiers, layer, layer_for_feature_min, lf);
    else if (std::any_of(functions.begin(), functions.end(), [](const std::string& f) { return is_aggregate_function(f); }))
        kind = array_mode ? CteTypeEnum::AGGREGATE_ARRAY : CteTypeEnum::AGGREGATE;
    else if (holds(functions, "AGGREGATE"))
        kind = CteTypeEnum::AGGREGATE;
    else if (holds(functions, "UNNEST"))
        kind = CteTypeEnum::UNNEST;
    else if (holds(functions, "ARRAY_MERGE_JOIN_FN"))
        kind = CteTypeEnum::ARRAY_MERGE_JOIN;
    else if (holds(functions, "TRANSFORM_L"))
        kind = CteTypeEnum::TRANSFORM_L;
    else if (holds(functions, "TRANSFORM_U"))
        kind = CteTypeEnum::TRANSFORM_U;
    else
        kind = array_mode ? CteTypeEnum::STANDARD_ARRAY : CteTypeEnum::STANDARD;
    stage->cte_type = kind;
    // First occurrence order: the set of the layer's functions, shown to people only.
    for (const auto& f : functions)
        if (!holds(stage->layer_functions, f)) stage->layer_functions.push_back(f);
    return stage;
}

// Keeps the first occurrence of each name the container holds. With a and b held, the names b, a,
// b, z give b, a. The callers above can therefore push a name several times, or push one that is
// no feature.
std::vector<std::string> sanitize_nodes(const std::vector<std::string>& feature_names, const LocalFeatures& lf) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& name : feature_names)
        if (lf.contains(name) && seen.insert(name).second) out.push_back(name);
    return out;
}

// ------------------------------------------------------------ intermediary and isolated

std::pair<std::vector<std::string>, std::vector<std::string>> compute_intermediary_and_isolated_features(
    const LocalFeatures& lf, const std::vector<std::string>& options, const std::unordered_set<std::string>* left_out) {
    std::vector<std::string> I, S;
    const bool array_mode = holds(options, "transform_a");
    auto param = [&](const std::string& name, const char* p) { return get_feature_param(name, p, lf); };
    auto name_of = [](const ExprPtr& e) { return e->get_value_feature_name(); };
    auto inner = [&](const ExprPtr& e) {
        std::vector<ExprPtr> out;
        Value items = e->get_inner_exprs(&lf);
        for (const Value& v : items.items()) out.push_back(require_expr(v, "inner expression"));
        return out;
    };
    // Adds the features named by the optional feature_keys parameter. Identifiers always count; a
    // literal counts only when its type is a feature type, so that a plain constant is not taken
    // for a name. `with_container` decides whether the literal's type is worked out with the
    // container at hand.
    auto feature_keys = [&](const Feature& f, bool with_container) {
        const Value* keys = f.params->get(Value("feature_keys"));
        if (!keys) return;
        ExprPtr k = require_expr(*keys, "feature_keys");
        for (const ExprPtr& e : inner(k)) {
            if (e->is_identifier())
                I.push_back(e->get_value_identifier());
            else if (e->is_literal()) {
                TypePtr t = e->get_type(with_container ? &lf : nullptr);
                if (t && t->is_feature()) I.push_back(name_of(e));
            }
        }
    };
    // What each function asks of the walk below, found once per function:
    // the container repeats a few functions over many features, and the
    // aggregate and window checks each look the function up in the registry.
    enum : uint16_t {
        // Each family has its own bit because the tests in classify are independent and one
        // function may match several. A value of 0 means the function asks for nothing.
        kBinding = 1 << 0,
        kExternal = 1 << 1,
        kCast = 1 << 2,
        kExtendOrUnnest = 1 << 3,
        kAggregateFeature = 1 << 4,
        kMergeJoin = 1 << 5,
        kAggregateFunction = 1 << 6,
        kWindowFunction = 1 << 7,
        kTransform = 1 << 8,
        kOwnColumn = 1 << 9,
    };
    auto classify = [](const std::string& F) -> uint16_t {
        uint16_t kinds = 0;
        if (F == "BIND_VALUES" || F == "BIND_SQL" || F == "BIND_SQL_OR" || F == "BIND_COLUMNS" ||
            F == "EXTERNAL_WITH_BINDINGS")
            kinds |= kBinding;
        if (F == "EXTERNAL_SQL_EXTRACT" || F == "EXTERNAL_VIEW_EXTRACT" || F == "EXTERNAL_VIEW") kinds |= kExternal;
        if (F == "CAST" || F == "CAST_PG" || F == "TRY_CAST" || F == "UNSAFE_CAST") kinds |= kCast;
        if (F == "EXTEND" || F == "UNNEST") kinds |= kExtendOrUnnest;
        if (F == "AGGREGATE") kinds |= kAggregateFeature;
        if (F == "ARRAY_MERGE_JOIN_FN") kinds |= kMergeJoin;
        if (is_aggregate_function(F)) kinds |= kAggregateFunction;
        if (is_window_function(F)) kinds |= kWindowFunction;
        if (F == "TRANSFORM_L" || F == "TRANSFORM_C" || F == "TRANSFORM_U" || F == "TRANSFORM_A") kinds |= kTransform;
        if (F == "INPUT_TRANSFORM_L" || F == "INDEX_UNIQUE" || F == "INDEX_MULTI") kinds |= kOwnColumn;
        return kinds;
    };
    // The held names and features, read in place: nothing here changes the
    // container, and a refresh comes several times per query.
    std::vector<std::pair<const std::string*, const Feature*>> items;
    items.reserve(lf.features()->size());
    // These are pointers into the container's own keys and values, so adding or removing a feature
    // during the walk could leave them dangling.
    for (const auto& [key, value] : lf.features()->items()) items.emplace_back(&key.as_str(), feature_in_value(value));
    std::vector<uint16_t> kinds_of(items.size());
    {
        std::unordered_map<std::string_view, uint16_t> known;
        for (size_t k = 0; k < items.size(); ++k) {
            const std::string& F = items[k].second->function;
            // classify runs only when the function is new to the map: three features with the same
            // function cost one classification. The map's keys are views of the features' own
            // text, which outlives it.
            auto [at, added] = known.try_emplace(F, 0);
            if (added) at->second = classify(F);
            kinds_of[k] = at->second;
        }
    }
    // The aggregates an AGGREGATE feature lists are computed by its own CTE:
    // they need their arguments as columns, but no column or layer of their own.
    std::unordered_set<std::string> merged_members;
    // This needs a pass of its own before the main walk, since an aggregate may stand in the
    // container ahead of the AGGREGATE feature that lists it.
    for (size_t k = 0; k < items.size(); ++k) {
        if (!(kinds_of[k] & kAggregateFeature)) continue;
        for (const ExprPtr& e : inner(param(*items[k].first, "features"))) merged_members.insert(name_of(e));
    }
    // A cast whose values a binding reads is written inside the binding's
    // source, which reads no earlier layer: its operand cannot be a column
    // computed before it, and is written in place.
    std::unordered_set<std::string> bound_casts;
    // Also a separate pass, because the cast may come before the binding that reads it. The names
    // are collected without checking that they are casts; only the cast branch below looks at
    // them.
    for (size_t k = 0; k < items.size(); ++k) {
        if (!(kinds_of[k] & kBinding) || items[k].second->function != "BIND_VALUES") continue;
        const Value* array = items[k].second->params->get(Value("array"));
        if (!array) continue;
        const ExprPtr values = require_expr(*array, "array");
        if (values->is_identifier()) bound_casts.insert(values->get_value_identifier());
    }
    for (size_t k = 0; k < items.size(); ++k) {
        const std::string& N = *items[k].first;
        const Feature& f = *items[k].second;
        const std::string& F = f.function;
        const uint16_t kinds = kinds_of[k];
        // A left-out feature adds nothing on its own account, but its name can still be added by
        // another feature that refers to it, and the two passes above have read it as well.
        if (left_out && left_out->contains(N)) continue;
        // Must come before the test of `kinds`: in array mode even a feature whose function is in
        // no family is intermediary.
        if (array_mode) I.push_back(N);
        if (!kinds) continue;
        if (kinds & kBinding) {
            I.push_back(N);
            S.push_back(N);
            // The features a binding lists become intermediary along with the binding itself, but
            // only the binding is isolated. The parameter is required, and its absence raises a
            // KeyError.
            const Value* features = f.params->get(Value("features"));
            if (!features) throw KeyError("'features'");
            for (auto& n : expr_to_feature_names(*require_expr(*features, "features"))) I.push_back(n);
        }
        if (kinds & kExternal) I.push_back(N);
        if (kinds & kCast) {
            ExprPtr e = param(N, "expr");
            TypePtr t = known_operand_type(*e, lf);
            Value v = e->get_value();
            // It is the operand that gets a column, not the cast, and only for DuckDB when the
            // operand is known to be an array of rows. Literals and the text NULL are passed over.
            // While the operand's type is still unknown `t` is null and nothing is added, so the
            // answer can change once types are inferred.
            if (lf.language() == LanguageEnum::DUCKDB && !(v.is_str() && v.as_str() == "NULL") && !e->is_literal() &&
                t && t->is_array_of_rows() && !bound_casts.contains(N))
                I.push_back(feature_name_text(v));
        }
        if (kinds & kExtendOrUnnest) {
            S.push_back(N);
            I.push_back(N);
            I.push_back(name_of(param(N, "base")));
        }
        // Its members are not added here; they were put in merged_members above, and their
        // arguments are added when the walk reaches each member.
        if (kinds & kAggregateFeature) {
            S.push_back(N);
            I.push_back(N);
        }
        if (kinds & kMergeJoin) {
            S.push_back(N);
            I.push_back(N);
            for (const ExprPtr& e : inner(param(N, "expressions"))) I.push_back(name_of(e));
            feature_keys(f, false);
        }
        if (kinds & kAggregateFunction) {
            // Take an AGGREGATE feature that lists s, a SUM of x grouped by k. This branch adds
            // neither list entry for s, yet still adds x and k below, since the merged CTE reads
            // them as columns.
            if (!merged_members.contains(N)) {
                S.push_back(N);
                I.push_back(N);
            }
            std::string base = F;
            // Strips every "AGG_" so that a prefixed name is matched like the plain one: AGG_CORR
            // becomes CORR. The two-argument functions keep their inputs in expr_y and expr_x, and
            // asking them for "expr" would look up the wrong parameter.
            for (size_t at; (at = base.find("AGG_")) != std::string::npos;) base.erase(at, 4);
            static const std::vector<std::string> two_args = {"CORR", "COVAR_POP", "COVAR_SAMP",
                                                              "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2"};
            if (holds(two_args, base)) {
                for (const char* p : {"expr_y", "expr_x"}) {
                    ExprPtr e = param(N, p);
                    if (e->is_identifier()) I.push_back(name_of(e));
                }
            } else {
                ExprPtr e = param(N, "expr");
                if (e->is_identifier()) I.push_back(name_of(e));
            }
            // Every grouping expression is added without an identifier test, whereas the arguments
            // and the WHERE are added only when they are identifiers; a literal argument needs no
            // column.
            for (const ExprPtr& e : inner(param(N, "group_by"))) I.push_back(name_of(e));
            ExprPtr where = param(N, "where");
            if (where->is_identifier()) I.push_back(name_of(where));
        }
        // A window feature is intermediary but not isolated. A parameter that is not an array is
        // skipped, and within an array only the identifiers are added.
        if (kinds & kWindowFunction) {
            I.push_back(N);
            for (const char* p : {"expressions", "partition_by", "order_by"}) {
                ExprPtr e = param(N, p);
                if (!e->is_array()) continue;
                for (const ExprPtr& x : inner(e))
                    if (x->is_identifier()) I.push_back(name_of(x));
            }
        }
        if (kinds & kTransform) {
            // TRANSFORM_C is the one transform that is not isolated; like the others it is still
            // intermediary, together with its source and its feature keys.
            if (F != "TRANSFORM_C") S.push_back(N);
            I.push_back(N);
            I.push_back(name_of(param(N, "from")));
            feature_keys(f, true);
        }
        if (kinds & kOwnColumn) I.push_back(N);
    }
    // Order is that of first mention during the walk, so it follows the container's order and the
    // order of the branches above.
    return {sanitize_nodes(I, lf), sanitize_nodes(S, lf)};
}

// ------------------------------------------------------------ dialect templates

std::optional<FunctionTemplateGetter> matching_function_template(LanguageEnum language) {
    // The language whose templates are read, which can differ from the one asked for.
    LanguageEnum served;
    switch (language) {
        case LanguageEnum::OLVEX:
        case LanguageEnum::DUCKDB:
        case LanguageEnum::TRINO:
        case LanguageEnum::BIGQUERY:
        case LanguageEnum::DATAFUSION:
            served = language;
            break;
        case LanguageEnum::QUERYPLAN:
            // A plan display has no templates of its own here and borrows Trino's.
            served = LanguageEnum::TRINO;
            break;
        default:
            // Any other language gives no getter, so a caller must test the result before using
            // it.
            return std::nullopt;
    }
    // The getter holds its own copy of `served` and looks a template up only when called, so an
    // unknown function shows up then and not here.
    return FunctionTemplateGetter([served](const std::string& f) { return get_function_template(f, served); });
}

}  // namespace velmora
