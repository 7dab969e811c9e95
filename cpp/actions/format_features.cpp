/*
 * Turns the SELECT statements of a parsed request back into laid-out query text and makes that
 * text the request's answer. format_features picks the options and get_formatted_query does the
 * work: build_clause_lists sorts the features into CONST, WITH and FOR,
 * build_query_attributes_for_action turns each statement's properties into clauses, and
 * format::format_olvex writes one text per statement. Definitions belong to the whole query, so
 * the first statement's request carries them and later ones just learn which names are already
 * defined. Order matters when fixing is on: features are patched before the lists are built, and
 * bind features are moved before the lists are copied into requests. A request that cannot be
 * formatted is answered with its own text under a comment giving the reason.
 */
#include "actions/format_features.hpp"

#include <algorithm>
#include <tuple>

#include "actions/action_support.hpp"
#include "actions/static_data.hpp"
#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/feature_lookup.hpp"
#include "translator/feature_builder/absolute_names.hpp"
#include "shared/credentials.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "translator/format/query_layout.hpp"
#include "translator/format/strict_patch.hpp"
#include "translator/namespaces.hpp"

namespace velmora {
namespace {

// Stands in for a missing declaration order, so that such features sort behind those with a
// smaller order; among themselves they go by name.
constexpr int64_t kNoDeclarationOrder = 999999;

bool in_list(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The prefix alone decides, case-sensitively: UNNAMED_FIELD_3 counts as unnamed, MY_UNNAMED_3 does
// not. A name written by the user with one of these prefixes is treated as unnamed too.
bool is_unnamed(const std::string& name) {
    return std::any_of(format_unnamed_prefixes().begin(), format_unnamed_prefixes().end(),
                       [&](const std::string& prefix) { return name.starts_with(prefix); });
}

// The map under `key` of a record's "properties", or an empty one.
Value properties_entry(const Value& record, const char* key) {
    // A record that is not a dict, or has no usable "properties", ends in an empty dict as well,
    // so callers can use as_dict() on the result unchecked.
    const Value properties = record.is_dict() ? record.as_dict().get_or(Value("properties")) : Value();
    if (!properties.is_dict()) return Value::dict();
    Value entry = properties.as_dict().get_or(Value(key));
    return entry.is_dict() ? entry : Value::dict();
}

// An absent key reads as false; a value of another type is refused rather than converted, so 1 or
// "true" raises TypeError. The map itself must be a dict.
bool flag_of(const Value& map, const char* key) {
    const Value v = map.as_dict().get_or(Value(key), Value(false));
    if (!v.is_bool()) throw TypeError(std::string(key) + " must be a bool, not " + v.type_name());
    return v.as_bool();
}

// A list entry of `map`; none and absent give an empty list.
ValueList list_of(const Value& map, const char* key) {
    const Value v = map.as_dict().get_or(Value(key));
    if (v.is_none()) return {};
    if (!v.is_list()) throw TypeError(std::string(key) + " must be a list or None, not " + v.type_name());
    return v.items();
}

// What an id stands for as an expression: its entry in `ids_to_exprs`, else
// the id itself, as a literal.
ExprPtr expr_of_id(const Value& ids_to_exprs, const Value& id) {
    // The mapped expression has precedence; the literal forms are for ids that are plain values,
    // so an id of 10 with no entry becomes the bigint literal 10.
    const Value v = lookup_parse_id(ids_to_exprs, id);
    if (auto e = expr_of_value(v)) return e;
    if (v.is_int()) return Expression::LiteralBigint(v.as_int());
    if (v.is_str()) return Expression::LiteralVarchar(v.as_str());
    throw TypeError("an expression id must map to an Expr, not " + v.type_name());
}

// The element type is just the label given to the array; the elements are not checked against it
// here.
ExprPtr array_of(const std::string& element_type, ValueList elements) {
    return std::make_shared<ArrayExpr>(Value::list(std::move(elements)),
                                       ArrayType::make(ScalarType::make(element_type)));
}

// Refuses the whole list at the first element that is not a string; `what` is used for the error
// text alone.
std::vector<std::string> texts_of(const ValueList& values, const char* what) {
    std::vector<std::string> out;
    for (const Value& v : values) {
        if (!v.is_str()) throw TypeError(std::string(what) + " must hold str, not " + v.type_name());
        out.push_back(v.as_str());
    }
    return out;
}

// Gives one entry per value, with none kept as an empty optional, so positions survive: [none,
// "t"] becomes [nullopt, "t"]. Dropping the empty ones would shift the later aliases.
format::Aliases aliases_of(const ValueList& values) {
    format::Aliases out;
    for (const Value& v : values) {
        if (v.is_none()) out.emplace_back(std::nullopt);
        else if (v.is_str()) out.emplace_back(v.as_str());
        else throw TypeError("aliases must hold str or None, not " + v.type_name());
    }
    return out;
}

// The namespaces of the last USE statement.
ValueList used_namespaces(const AntlrActions& actions) {
    // Namespaces of several USE statements do not add up: the last statement replaces the earlier
    // ones, even when it names none.
    AntlrActions uses = actions.where_type(OlvexActionType::USE_GLOBAL_PROPERTIES);
    if (uses.actions.empty()) return {};
    const Value properties = uses.actions.back()->get(Value("properties"));
    if (!properties.is_dict()) return {};
    const Value namespaces = properties.as_dict().get_or(Value("namespace_used_multiple"), Value::list());
    if (!namespaces.is_list())
        throw TypeError("namespace_used_multiple must be a list, not " + namespaces.type_name());
    return namespaces.items();
}

// Puts the names of the INPUT features where each "*" stands and keeps the rest in order: with
// inputs x and y, [a, *, b] becomes [a, x, y, b]. Repeats are kept, so [x, *] gives [x, x, y].
// With no INPUT feature the star vanishes, which can leave the list empty.
std::vector<std::string> expand_star(std::vector<std::string> names, const LocalFeatures& local_features) {
    if (!in_list(names, "*")) return names;
    std::vector<std::string> inputs;
    for (const auto& [name, feature] : local_features.all_items())
        if (get_feature_function(name, local_features) == "INPUT") inputs.push_back(name);
    std::vector<std::string> out;
    for (std::string& name : names) {
        if (name == "*") out.insert(out.end(), inputs.begin(), inputs.end());
        else out.push_back(std::move(name));
    }
    return out;
}

// Makes the text fit on one line by writing line feeds and tabs as two-character escapes; other
// characters, backslashes included, pass through unchanged.
std::string escape_layout(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else out += c;
    }
    // This second pass reads the result of the first, which added just backslashes and the letter
    // n, so nothing is escaped twice.
    std::string tabs;
    for (char c : out) {
        if (c == '\t') tabs += "\\t";
        else tabs += c;
    }
    return tabs;
}

}  // namespace

// Unnamed features are normally left out of the clause lists; those built by one of these
// functions are listed all the same, see build_clause_lists.
const std::vector<std::string>& format_bind_functions() {
    static const std::vector<std::string> v{"BIND_VALUES", "BIND_VALUE", "BIND_SQL", "BIND_SQL_OR", "BIND_COLUMNS",
                                            "BIND_KEYSET"};
    return v;
}

const std::vector<std::string>& format_unnamed_prefixes() {
    static const std::vector<std::string> v{"UNNAMED_FEATURE_", "UNNAMED_FIELD_", "UNNAMED_", "ANONYMOUS_"};
    return v;
}

// Features of these functions may lack a query clause: build_clause_lists skips them instead of
// raising an error.
const std::vector<std::string>& format_resolved_functions() {
    static const std::vector<std::string> v{"ALIAS"};
    return v;
}

// An empty result means the request can be formatted. The first reason that holds is given, so a
// multi-statement request that also drops features is reported as multi-statement.
std::optional<std::string> formatting_unsupported_reason(const AntlrActions& actions) {
    if (actions.is_multistatement()) return "multi-statement queries are not supported";
    if (!actions.any_of_type(OlvexActionType::SELECT_FEATURES)) return "only SELECT queries can be formatted";
    if (actions.includes_any({OlvexActionType::DROP_FEATURE, OlvexActionType::DROP_FEATURES}))
        return "DROP statements cannot be formatted";
    return std::nullopt;
}

// Each list is ordered by declaration order, then by name: b and c with order 2 and a without one
// come out as b, c, a. A feature lands in one list at most. The features of the SELECT list are
// not returned, as each statement names its own.
std::array<std::vector<std::string>, 3> build_clause_lists(const LocalFeatures& local_features) {
    using Entry = std::pair<int64_t, std::string>;
    std::array<std::vector<Entry>, 3> lists;  // CONST, WITH, FOR
    for (const auto& [name, feature] : local_features.all_items()) {
        const bool unnamed = is_unnamed(name);
        const bool bind = in_list(format_bind_functions(), feature->function);
        const int64_t order = feature->declaration_order.value_or(kNoDeclarationOrder);
        Entry entry{order, name};
        // Without a clause, an unnamed bind feature goes to WITH, and other unnamed or already
        // resolved ones are skipped. A named feature here would silently vanish from the formatted
        // query, so it raises an error instead.
        if (!feature->query_clause) {
            if (unnamed && bind) lists[1].push_back(entry);
            else if (unnamed || in_list(format_resolved_functions(), feature->function)) continue;
            else
                throw UserException("FORMAT-MISSING-QUERY-CLAUSE",
                                    "Feature '" + name +
                                        "' has no query_clause assigned. This is a parser bug \xe2\x80\x94 the feature "
                                        "was not assigned to WITH, SELECT, or FOR. Function: " +
                                        feature->function + ", declaration_order: " + std::to_string(order));
            continue;
        }
        switch (*feature->query_clause) {
            // The clause lists the definitions; the parts of their values
            // are written inside them.
            case QueryClauseEnum::CONST:
                // An unnamed CONST_DEFINITION is itself a definition and must be listed; other
                // unnamed features of this clause are parts of a value.
                if (!unnamed || feature->function == "CONST_DEFINITION") lists[0].push_back(entry);
                break;
            case QueryClauseEnum::WITH:
                if (!unnamed || bind) lists[1].push_back(entry);
                break;
            case QueryClauseEnum::FOR:
                if (!unnamed || bind) lists[2].push_back(entry);
                break;
            case QueryClauseEnum::SELECT:
                // A bind feature met inside the SELECT list is listed under WITH when it is
                // unnamed; named ones are reached through the statement's own list of features.
                if (unnamed && bind) lists[1].push_back(entry);
                break;
            default: break;
        }
    }
    std::array<std::vector<std::string>, 3> out;
    for (size_t i = 0; i < lists.size(); ++i) {
        // Entries are pairs, so comparing them orders by number first and by name on a tie, which
        // keeps the output the same whatever order the features were stored in.
        std::sort(lists[i].begin(), lists[i].end());
        for (Entry& e : lists[i]) out[i].push_back(std::move(e.second));
    }
    return out;
}

// Collects the clauses of one SELECT: WHERE from "query_properties_qs", ordering, LIMIT and OFFSET
// from "query_properties_qnw", and the selected names from "features". Clauses the statement lacks
// stay unset, except "select", which is set even when empty.
std::shared_ptr<QueryAttributes> build_query_attributes_for_action(const Value& record,
                                                                   const Value& ids_to_feature_names,
                                                                   const Value& ids_to_exprs) {
    if (!record.is_dict()) throw TypeError("a statement record must be a dict, not " + record.type_name());
    const Value qs = properties_entry(record, "query_properties_qs");
    const Value qnw = properties_entry(record, "query_properties_qnw");
    auto qa = std::make_shared<QueryAttributes>();

    // A literal written in place of a feature is written back as it is: it
    // has no feature, so its name would be one the engine made up.
    auto written = [&](const Value& id) {
        if (ExprPtr literal = literal_of_id(ids_to_exprs, id)) return literal;
        return Expression::Identifier(feature_name_of_id(ids_to_feature_names, id));
    };
    if (const Value* where = qs.as_dict().get(Value("where"))) qa->set_clause("where", Value(written(*where)));
    if (ValueList ids = list_of(qnw, "order_by"); !ids.empty()) {
        ValueList elements;
        for (const Value& id : ids) elements.push_back(Value(written(id)));
        qa->set_clause("order_by", Value(array_of("FEATURE", std::move(elements))));
    }
    // Directions and null placements are arrays of their own beside "order_by", each set just when
    // its list has entries.
    for (const char* key : {"order_by_asc_desc", "order_by_nulls"}) {
        ValueList ids = list_of(qnw, key);
        if (ids.empty()) continue;
        ValueList elements;
        for (const Value& id : ids) elements.push_back(Value(expr_of_id(ids_to_exprs, id)));
        qa->set_clause(key, Value(array_of("KEYWORD", std::move(elements))));
    }
    // The value may be an expression or a bare number, and expr_of_id accepts both.
    for (const char* key : {"limit", "offset"})
        if (const Value* id = qnw.as_dict().get(Value(key))) qa->set_clause(key, Value(expr_of_id(ids_to_exprs, *id)));

    std::vector<std::string> select;
    const Value ids = record.as_dict().get_or(Value("features"));
    if (!ids.is_none()) {
        if (!ids.is_sequence()) throw TypeError("features must be a list, not " + ids.type_name());
        for (const Value& id : ids.items()) select.push_back(feature_name_of_id(ids_to_feature_names, id));
    }
    qa->set_clause("select", Value(feature_names_to_expr(select)));
    return qa;
}

// Gives nothing when the request is unsupported or when any SELECT ends up with no names;
// duplicate definitions and names with a leading underscore raise errors instead.
std::optional<std::string> get_formatted_query(const AntlrActions& actions,
                                               const GetFeatureDetailsFromAntlrActionsOutput& feature_details,
                                               int64_t width, bool escaped, const std::vector<std::string>& options,
                                               bool fix_strict, bool mask_credentials) {
    if (formatting_unsupported_reason(actions)) return std::nullopt;
    // The layout would write the last definition of a name in place of each.
    refuse_duplicate_definitions(feature_details.antlr_features);
    // The names are kept as written: the check that resolving them makes
    // for a leading underscore is made here.
    for (const std::string& name : feature_details.local_features->keys())
        if (!name.empty() && name[0] == '_' && !is_aliased_reference(name))
            throw UserException("FEATURE_NAME_UNDERSCORE", "Feature name cannot start with underscore: " + name,
                                feature_name_to_location(name, feature_details.local_features.get()));
    const Value& ids_to_feature_names = feature_details.ids_to_feature_names;
    const Value& ids_to_exprs = feature_details.ids_to_exprs;
    const LocalFeaturesPtr& local_features = feature_details.local_features;
    // Patches the feature set that feature_details points to, not a copy, so the caller sees the
    // changes too. It has to come before build_clause_lists, which reads those features.
    if (fix_strict) format::apply_strict_patches(*local_features);

    AntlrActions selects = actions.where_type(OlvexActionType::SELECT_FEATURES);
    if (selects.actions.empty()) return std::nullopt;
    auto [const_features, with_features, for_features] = build_clause_lists(*local_features);
    // Both lists are replaced together, since a feature may leave one for the other. This must
    // precede the copies made below for the first request and for `defined`.
    if (fix_strict) {
        format::BindPositions moved =
            format::fix_bind_positions(with_features, for_features, format::FeatureLookup(local_features));
        with_features = std::move(moved.with_features);
        for_features = std::move(moved.for_features);
    }
    const ValueList namespaces = used_namespaces(actions);
    const ValueList comment_tokens = actions.comment_tokens.is_list() ? actions.comment_tokens.items() : ValueList{};
    const bool transform_u = in_list(options, "transform_u");

    // The definitions of a query are the whole query's, whichever statement
    // wrote them: the first statement writes them all, as a later one that
    // wrote them again would define each a second time.
    const std::vector<std::string> none;
    // Holds WITH names followed by FOR names, taken before any request is filled.
    std::vector<std::string> defined = with_features;
    defined.insert(defined.end(), for_features.begin(), for_features.end());
    std::vector<format::FormatRequest> requests;
    for (const AntlrActionPtr& select : selects.actions) {
        std::vector<std::string> names = selected_feature_names(*select, ids_to_feature_names);
        if (transform_u) names = expand_star(std::move(names), *local_features);
        // One statement without names gives up the whole result, not just that statement.
        if (names.empty()) return std::nullopt;
        // Must be read before emplace_back, after which the vector is no longer empty. The
        // reference taken next is valid until the following emplace_back, so it must not outlive
        // this iteration.
        const bool first = requests.empty();
        format::FormatRequest& request = requests.emplace_back();
        request.const_features = first ? const_features : none;
        request.with_features = first ? with_features : none;
        request.select_features = std::move(names);
        request.for_features = first ? for_features : none;
        if (!first) request.defined_earlier = defined;
    }
    // Each comment goes with the statement that writes what it belongs to, once.
    std::vector<ValueList> comments_of{comment_tokens};
    // A single statement keeps all the comments. With several, the names each statement writes are
    // gathered first, as the split depends on them; const_features can be dereferenced because the
    // loop above sets it in every request, if only to an empty list.
    if (requests.size() > 1) {
        std::vector<std::vector<std::string>> written;
        for (const format::FormatRequest& r : requests) {
            std::vector<std::string>& features = written.emplace_back(*r.const_features);
            for (const auto* list : {&r.with_features, &r.select_features, &r.for_features})
                features.insert(features.end(), (*list)->begin(), (*list)->end());
        }
        comments_of = format::split_comments(comment_tokens, written, format::FeatureLookup(local_features));
    }

    std::vector<std::string> statements;
    // The first loop added one request per SELECT or returned, so the same index fits both lists.
    // It is a separate loop because the comments can be split only once all requests are known.
    for (size_t at = 0; at < selects.actions.size(); ++at) {
        const AntlrActionPtr& select = selects.actions[at];
        auto qa = build_query_attributes_for_action(select->data(), ids_to_feature_names, ids_to_exprs);
        const Value qs = properties_entry(select->data(), "query_properties_qs");

        format::FormatRequest& request = requests[at];
        request.width = width;
        request.has_trace = flag_of(qs, "trace");
        request.has_for_cross = flag_of(qs, "for_cross");
        request.comment_tokens = std::move(comments_of[at]);
        request.from_tables = texts_of(list_of(qs, "tables"), "tables");
        request.from_aliases = aliases_of(list_of(qs, "aliases"));
        request.use_namespaces = namespaces;
        request.mask_credentials = mask_credentials;
        std::string text = format::format_olvex(*qa, local_features, request);
        // Escaping is done per statement, before joining, so the line feed between two statements
        // stays a real one: two escaped statements give two lines.
        statements.push_back(escaped ? escape_layout(text) : std::move(text));
    }
    std::string out;
    for (size_t i = 0; i < statements.size(); ++i) {
        if (i) out += '\n';
        out += statements[i];
    }
    return out;
}

void format_features(const AntlrActions& actions, LanguageEnum language,
                     const GetFeatureDetailsFromAntlrActionsOutput& feature_details, const std::string& query,
                     const std::vector<std::string>& options) {
    std::string text;
    if (std::optional<std::string> reason = formatting_unsupported_reason(actions)) {
        // The query as written, but for the credentials it holds.
        text = "/* Formatting is not supported for this query: " + *reason + " */\n" + mask_credentials_in_text(query);
    } else {
        // The last FORMAT statement sets the options; with none, the width is 80 and both ESCAPED
        // and FIX are off.
        Value format_options = Value::dict();
        AntlrActions formats = actions.where_type(OlvexActionType::FORMAT);
        if (!formats.actions.empty()) format_options = formats.actions.back()->get(Value("format_options"), Value::dict());
        if (!format_options.is_dict())
            throw TypeError("format_options must be a dict, not " + format_options.type_name());
        const Value width = format_options.as_dict().get_or(Value("WIDTH"), Value(int64_t{80}));
        // Booleans are ruled out by name, so that WIDTH true is an error and not a number.
        if (!width.is_int() || width.is_bool()) throw TypeError("WIDTH must be an int, not " + width.type_name());
        std::optional<std::string> formatted =
            get_formatted_query(actions, feature_details, width.as_int(), flag_of(format_options, "ESCAPED"), options,
                                flag_of(format_options, "FIX"), /*mask_credentials=*/true);
        // Unsupported requests were answered above, so an empty result here means a SELECT without
        // names, for example a "*" expanded under transform_u when there is no INPUT feature.
        if (!formatted) throw UserException("FORMAT-FEATURES-NO-FEATURES", "No features to format");
        text = std::move(*formatted);
    }
    add_static_text_answer(text, language);
}

}  // namespace velmora
