// The features read from outside rows (external query and extract features,
// bindings) gathered into one table feature, each read feature replaced by
// an EXTRACT_FROM_TABLE feature reading its column from that table.
#include <algorithm>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_registry.hpp"
#include "datamodel/types.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "translator/dependencies.hpp"
#include "translator/fetch.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/rewrites/rewrite_support.hpp"
#include "translator/rewrites/table_rewrites.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

using rewrites::feature_record;
using rewrites::inner_exprs;
using rewrites::make_feature;
using rewrites::name_list;

namespace {

// How a feature takes part in the shared table decides its fate in the rewrite: an EXTRACT is
// replaced by a read of one table column, a QUERY becomes a source of the table and leaves the
// container, and a BINDING does the same while the features it binds become reads. NONE is left
// alone.
enum class TableMemberKind { NONE, EXTRACT, QUERY, BINDING };

// Matches the whole function name, so a new external or binding function stays NONE, and is
// skipped by the rewrite, until it is listed here.
TableMemberKind member_kind(std::string_view function) {
    if (function == "EXTERNAL_SQL_EXTRACT" || function == "EXTERNAL_VIEW_EXTRACT") return TableMemberKind::EXTRACT;
    if (function == "EXTERNAL_SQL_QUERY" || function == "EXTERNAL_VIEW_QUERY") return TableMemberKind::QUERY;
    if (function == "BIND_VALUES" || function == "BIND_SQL" || function == "BIND_SQL_OR" || function == "BIND_COLUMNS")
        return TableMemberKind::BINDING;
    return TableMemberKind::NONE;
}

// What an external query may read directly: inputs, bindings, sources and
// constant values, never a computed feature.
bool may_feed_external_query(std::string_view function) {
    // The four binding functions are listed here as well as in member_kind, but the external
    // extract functions are not, so a query that reads an extract directly is refused.
    static const std::vector<std::string_view> allowed{"INPUT",       "BIND_VALUES", "BIND_SQL",
                                                       "BIND_SQL_OR", "BIND_COLUMNS", "SOURCE_JDBC",
                                                       "SOURCE_HTTP", "SOURCE_REDIS", "VALUE"};
    return std::find(allowed.begin(), allowed.end(), function) != allowed.end();
}

// Goes into both the hashed table name and the table's "key" parameter. Being constant, it puts
// all the members of a container into one table whose name is the same on each run.
const std::string kGroupKey = "ONLY_ONE";

ExprPtr features_param(const std::string& member, LocalFeatures& lf) {
    return get_feature_param(member, "features", lf);
}

// Gives the names in the order of the binding's "features" parameter. It does not check that they
// exist, unlike the loop over members that builds the shared table.
std::vector<std::string> bound_names(const std::string& member, LocalFeatures& lf) {
    std::vector<std::string> names;
    for (const auto& item : inner_exprs(features_param(member, lf), lf)) names.push_back(py_str(item->get_value()));
    return names;
}

// The SQL of a BIND_VALUES binding: its bound features translated on their
// own. The nested container holds this binding, its bound features and what
// they read, so the nested translation meets one binding and never builds a
// table (and so never comes back here).
void store_bind_values_query(const std::string& member, const FeaturePtr& feature, LocalFeatures& lf,
                             LanguageEnum language) {
    // Must run while the container still holds the bound features' own definitions. Once they are
    // replaced by reads of the table, this query would select from the very table it is meant to
    // feed.
    const std::vector<std::string> bound = expr_to_feature_names(*features_param(member, lf));
    auto own = std::make_shared<LocalFeatures>();
    own->set(member, feature);
    for (const auto& name : bound) own->set(name, lf.get(name));
    // The dependency walk needs the whole container to resolve names, while the nested container
    // below keeps just what the walk reached.
    LocalFeaturesPtr walk = lf.union_with(*own);
    const std::vector<std::string> upstream = get_upstream_dependencies(name_list(own->keys()), *walk, nullptr, false);
    auto nested = std::make_shared<LocalFeatures>();
    for (const auto& name : upstream)
        if (FeaturePtr f = lf.get(name)) nested->set(name, f);
    // Merged last so that the binding and its bound features are present whatever the walk
    // returned.
    nested = nested->union_with(*own);

    auto attributes = std::make_shared<QueryAttributes>();
    // Selecting exactly the bound features, in their declared order, makes the columns of the
    // query follow the "features" parameter.
    attributes->set_clause("select", Value(Expression::IdentifierList(bound)));
    FetchSqlQueryArgs args;
    args.query_attributes = attributes;
    args.local_features_specific = nested;
    args.language = language;
    args.reference = "rewrite_table";
    const std::string sql = fetch_sql_query(args)->query;
    // Written into the shared feature object, so the table's catalog, built later from the same
    // pointer, sees the query too.
    feature->params->set(Value("query"), Value(Expression::LiteralVarchar(sql)));
}

// Trims the six ASCII whitespace characters from both ends. Text made up of nothing else gives an
// empty string, because the two indexes meet.
std::string strip(std::string_view text) {
    const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// Renders the BIND_COLUMNS template of the dialect with the feature's own parameters and stores
// the text as its "query" parameter, the same place store_bind_values_query uses.
void store_bind_columns_query(const FeaturePtr& feature, LocalFeatures& lf, LanguageEnum language) {
    ConstFunctionConfigPtr config = function_registry()->get_function("BIND_COLUMNS");
    if (!config) throw UserException("BIND-COLUMNS-NOT-REGISTERED", "BIND_COLUMNS function is not registered.");
    // A plain SQL template has to be declared even when another dialect is asked for. The check
    // after it covers a dialect that yields no template.
    if (!config->templates.declares(LanguageEnum::SQL)) throw KeyError("LanguageEnum.SQL");
    const FunctionTemplatePtr& tpl = config->templates.for_language(language);
    if (!tpl) throw KeyError("BIND_COLUMNS has no template text for its dialect");
    auto params = feature->params;
    // Names the template may use: p reads a parameter of this feature, jexpr turns an expression
    // into text, and wi and zip are the shared template helpers. The p callable holds its own
    // pointer to the parameters, so it does not depend on the local variable staying alive.
    Dict names;
    names.set(Value("p"), Value(std::static_pointer_cast<Object>(std::make_shared<Callable>(
                              "p", [params](const ValueList& args, const Dict& kwargs) {
                                  const Value* name = call_arg(args, kwargs, 0, "name");
                                  if (!name) throw TypeError("p() missing 1 required positional argument: 'name'");
                                  // A parameter that is not set gives an empty value instead of an
                                  // error, so a template can test for optional ones. Calling p
                                  // with no name at all is an error.
                                  const Value* found = params->get(*name);
                                  return found ? *found : Value();
                              }))));
    names.set(Value("jexpr"), Value(std::static_pointer_cast<Object>(std::make_shared<Callable>(
                                  "jexpr", [](const ValueList& args, const Dict& kwargs) {
                                      const Value* expr = call_arg(args, kwargs, 0, "expr");
                                      return Value(jexpr_for_bind_columns(expr ? *expr : Value()));
                                  }))));
    names.set(Value("wi"), wi_sql_factory(language));
    names.set(Value("zip"), zip_function());
    // The catalogue's template lists the columns through the container.
    names.set(Value("local_features"), Value(std::static_pointer_cast<Object>(lf.clone())));
    std::string text = strip(tpl->render(names));
    // Takes off the parentheses around the template text, then trims again for the space inside
    // them: "( SELECT a )" becomes "SELECT a".
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = strip(text.substr(1, text.size() - 2));
    feature->params->set(Value("query"), Value(Expression::LiteralVarchar(text)));
}

}  // namespace

// An expression gives its own value text. A value that is no expression falls back to its
// Python-style string form.
std::string jexpr_for_bind_columns(const Value& v) {
    if (ExprPtr e = expr_of_value(v)) return e->get_value_str();
    return py_str(v);
}

// Builds the reads in a new container and leaves merging to the caller. Each read keeps the
// original feature in "source", so this must be called before the originals are overwritten. With
// `overwrite_params`, an entry such as {"x": {"type": ...}} sets the type of x, as a serialized
// string or as a type value; a missing or unusable entry keeps the type found in the container.
LocalFeaturesPtr get_local_input_features_from_feature_names(const std::string& feature_table_name,
                                                             const std::vector<std::string>& feature_names,
                                                             LocalFeatures& local_features,
                                                             const Dict* overwrite_params) {
    auto out = std::make_shared<LocalFeatures>();
    for (const auto& name : feature_names) {
        TypePtr type = get_feature_type(name, local_features);
        if (overwrite_params) {
            const Value* overrides = overwrite_params->get(Value(name));
            const Value* given = overrides && overrides->is_dict() ? overrides->as_dict().get(Value("type")) : nullptr;
            if (given && given->is_str())
                type = deserialize_type(given->as_str());
            else if (given && type_from_value(*given))
                type = type_from_value(*given);
        }
        FeaturePtr source = get_feature(name, local_features);
        FeaturePtr read = make_feature(name, "EXTRACT_FROM_TABLE",
                                       {{"feature", Expression::Literal(Value(name), Value("FEATURE"))},
                                        {"table", Expression::Identifier(feature_table_name)},
                                        {"type", Expression::LiteralType(type ? type : unknown_type())},
                                        {"source", Expression::LiteralFeature(source)}});
        // The driver runs this after typing the container: the read keeps
        // the type of the feature it replaces.
        read->feature_type = type;
        // A refusal about the feature still shows where the user defined it.
        if (source && source->meta) read->meta = std::make_shared<Dict>(*source->meta);
        out->set(name, read);
    }
    return out;
}

// Works by the number of members. With none, nothing changes; with two or more, they are merged
// into one table; a lone binding serves as the table itself, and a lone extract or query is left
// as it is.
void rewrite_features_tables(LocalFeatures& lf, LanguageEnum language) {
    if (!rewrites::any_feature_calls_where(lf, [](const std::string& function) {
            return member_kind(function) != TableMemberKind::NONE;
        }))
        return;
    // Names are gathered up front because the steps below add, replace and remove features in the
    // container.
    std::vector<std::string> members;
    for (const auto& [name, feature] : lf.all_items())
        if (member_kind(feature->function) != TableMemberKind::NONE) members.push_back(name);

    if (members.size() >= 2) {
        const std::string table_key_name = "EXTERNAL_WITH_BINDINGS_" + alphanum_hash_of_text(kGroupKey);

        // Direct inputs of the external queries are checked before anything is changed, so a
        // refusal leaves the container as it was. Names that are not in the container are passed
        // over here.
        std::vector<std::string> direct;
        for (const auto& member : members) {
            FeaturePtr f = lf.get(member);
            if (f && member_kind(f->function) == TableMemberKind::QUERY)
                for (auto& d : compute_direct_dependencies(member, lf, nullptr, false)) direct.push_back(std::move(d));
        }
        for (const auto& name : direct) {
            FeaturePtr f = lf.get(name);
            if (f && !may_feed_external_query(f->function))
                throw UserException("ARGUMENT-SHOULD-BE-LITERAL", "Please use metaprogramming instructions instead of this.");
        }

        LocalFeatures table;
        // `read` collects the features that become columns of the table, `sources` the members
        // that supply rows and are removed afterwards. With a query q, an extract e and a binding
        // b over x, `read` holds e and x, and `sources` holds q and b.
        std::vector<std::string> read, sources;
        for (const auto& member : members) {
            if (!lf.contains(member))
                throw UserException("FEATURE-NOT-FOUND-IN-LOCAL-FEATURES",
                                    "Feature " + member + " not found in local_features.");
            FeaturePtr f = lf.get(member);
            table.set(member, f);
            switch (member_kind(f->function)) {
                case TableMemberKind::EXTRACT:
                    read.push_back(member);
                    break;
                case TableMemberKind::QUERY:
                    sources.push_back(member);
                    break;
                // Only bindings get here, since members of kind NONE were never collected.
                default: {
                    sources.push_back(member);
                    for (const auto& item : inner_exprs(features_param(member, lf), lf)) {
                        const Value bound = item->get_value();
                        const std::string bound_name = bound.is_str() ? bound.as_str() : py_str(bound);
                        // A bound item must be a string naming a feature of this container,
                        // because its definition is copied into the table and later replaced by a
                        // read.
                        if (!bound.is_str() || !lf.contains(bound_name))
                            throw UserException("FEATURE-OVERWRITTEN-BY-TABLE-NOT-FOUND",
                                                "Feature " + py_str(bound) +
                                                    " overwritten by a table was not found in local_features.");
                        read.push_back(bound_name);
                        table.set(bound_name, lf.get(bound_name));
                    }
                    // These two kinds need their SQL worked out here; the other bindings go into
                    // the table with the parameters they already have.
                    if (f->function == "BIND_VALUES") store_bind_values_query(member, f, lf, language);
                    if (f->function == "BIND_COLUMNS") store_bind_columns_query(f, lf, language);
                }
            }
        }

        // Taken after the loop, so the stored queries are included, and before the reads replace
        // the originals, so the records describe the features as they were defined.
        Value catalog = Value::list();
        for (const auto& [name, f] : table.all_items()) catalog.items().push_back(Value(feature_record(f)));
        lf.set(table_key_name,
               make_feature(table_key_name, "EXTERNAL_WITH_BINDINGS",
                            {{"key", Expression::Identifier(kGroupKey)},
                             {"sources", Expression::IdentifierList(sources)},
                             {"features", Expression::IdentifierList(read)},
                             {"dependencies", Expression::Empty()},
                             {"catalog", std::make_shared<ArrayExpr>(catalog, scalar_type("FEATURE"))}}));
        const std::string table_name = lf.at(table_key_name)->name;

        // The types are taken while the original features are still in place and passed on
        // explicitly to the reads.
        Dict overrides;
        for (const auto& name : read) {
            Dict entry;
            entry.set(Value("type"), type_value(get_feature_type(name, lf)));
            overrides.set(Value(name), Value(std::make_shared<Dict>(entry)));
        }
        // The reads are built in full from the originals before the update overwrites them. The
        // sources are removed after that, as the table's catalog now carries their definitions.
        lf.update(*get_local_input_features_from_feature_names(table_name, read, lf, &overrides));
        for (const auto& name : sources) lf.pop(name);
        for (const auto& [name, f] : lf.all_items())
            if (f->function == "BIND_VALUES")
                throw UserException("BIND_VALUES-STILL-PRESENT",
                                    "BIND_VALUES feature " + name + " is still present in local_features.");
        return;
    }
    // The table reads nothing new here: for a lone binding b over x and y, x and y become reads
    // from table b, while b stays in the container under its own name.
    if (members.size() != 1) return;
    // A lone binding is its own table: only its bound features are replaced.
    for (const auto& [name, f] : lf.all_items()) {
        // Passes over every other feature, including a lone extract or query, which needs no
        // shared table.
        if (member_kind(f->function) != TableMemberKind::BINDING) continue;
        lf.update(*get_local_input_features_from_feature_names(name, bound_names(name, lf), lf));
    }
}

}  // namespace velmora
