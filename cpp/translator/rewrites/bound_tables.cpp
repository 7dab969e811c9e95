// The road from bindings and external SQL sources to the source layer, for
// as long as no other rewrite is installed for these two steps:
// - EXTERNAL_SQL / EXTERNAL_VIEW are split into a query feature (the
//   declared SQL, each row also packing the needed fields as "final_row")
//   and an extract feature that reads that row;
// - the features read from outside rows (bound features and external
//   extracts) become EXTRACT_FROM_TABLE reads of one EXTERNAL_WITH_BINDINGS
//   table (or, for a lone binding, of the binding itself), whose catalog the
//   source query builder turns into the SOURCE layer.
#include "translator/rewrites/bound_tables.hpp"

#include <algorithm>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/name_hash.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/dependencies.hpp"
#include "translator/fetch.hpp"

namespace velmora {

namespace {

bool is_one_of(const std::string& s, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return s == n; });
}

bool is_binding(const std::string& f) { return is_one_of(f, {"BIND_VALUES", "BIND_SQL", "BIND_SQL_OR", "BIND_COLUMNS"}); }

FeaturePtr make_feature(const std::string& name, const std::string& function, const std::shared_ptr<Dict>& params,
                        const std::shared_ptr<Dict>& properties = nullptr) {
    Dict fields;
    fields.set(Value("name"), Value(name));
    fields.set(Value("function"), Value(function));
    fields.set(Value("params"), Value(params));
    if (properties) fields.set(Value("properties"), Value(properties));
    return create_feature_or_raise(fields);
}

std::vector<std::string> bound_names(const Feature& binding, const LocalFeatures& lf) {
    std::vector<std::string> names;
    for (const auto& item : binding.param("features")->get_inner_exprs(&lf).items())
        names.push_back(require_expr(item, "a bound feature")->get_value_feature_name());
    return names;
}

// One EXTRACT_FROM_TABLE per name, reading its column of `table`.
LocalFeatures extract_reads(const std::string& table, const std::vector<std::string>& names, const LocalFeatures& lf) {
    LocalFeatures out;
    for (const auto& name : names) {
        const TypePtr type = get_feature_type(name, lf);
        auto params = std::make_shared<Dict>();
        params->set(Value("feature"), Value(Expression::Literal(Value(name), Value("FEATURE"))));
        params->set(Value("table"), Value(Expression::Identifier(table)));
        params->set(Value("type"), Value(Expression::LiteralType(type)));
        params->set(Value("source"), Value(Expression::LiteralFeature(get_feature(name, lf))));
        // The read keeps the type the feature had: the query is written
        // after these features were typed.
        FeaturePtr read = make_feature(name, "EXTRACT_FROM_TABLE", params);
        read->feature_type = type;
        out.set(name, read);
    }
    return out;
}

}  // namespace

void gather_bound_sources(LocalFeatures& lf, LanguageEnum language) {
    std::vector<std::string> members;
    for (const auto& [name, f] : lf.all_items())
        if (is_binding(f->function) ||
            is_one_of(f->function, {"EXTERNAL_SQL_EXTRACT", "EXTERNAL_VIEW_EXTRACT", "EXTERNAL_SQL_QUERY",
                                    "EXTERNAL_VIEW_QUERY"}))
            members.push_back(name);

    if (members.size() >= 2) {
        // An external query may read inputs, bindings, sources and constants,
        // never a computed feature.
        for (const auto& m : members) {
            const std::string function = lf.at(m)->function;
            if (function != "EXTERNAL_SQL_QUERY" && function != "EXTERNAL_VIEW_QUERY") continue;
            for (const auto& dep : compute_direct_dependencies(m, lf, nullptr, false)) {
                FeaturePtr d = lf.get(dep);
                if (d && !is_one_of(d->function, {"INPUT", "BIND_VALUES", "BIND_SQL", "BIND_SQL_OR", "BIND_COLUMNS",
                                                  "SOURCE_JDBC", "SOURCE_HTTP", "SOURCE_REDIS", "VALUE"}))
                    throw UserException("ARGUMENT-SHOULD-BE-LITERAL",
                                        "Please use metaprogramming instructions instead of this.");
            }
        }
        const std::string table_name = "EXTERNAL_WITH_BINDINGS_" + alphanum_hash_of_text("ONLY_ONE");
        LocalFeatures table;
        std::vector<std::string> reads, sources;
        for (const auto& m : members) {
            FeaturePtr member = lf.get(m);
            if (!member)
                throw UserException("FEATURE-NOT-FOUND-IN-LOCAL-FEATURES", "Feature " + m + " not found in local_features.");
            table.set(m, member);
            if (is_one_of(member->function, {"EXTERNAL_SQL_EXTRACT", "EXTERNAL_VIEW_EXTRACT"})) {
                reads.push_back(m);
                continue;
            }
            sources.push_back(m);
            if (!is_binding(member->function)) continue;
            const std::vector<std::string> bound = bound_names(*member, lf);
            for (const auto& b : bound) {
                if (!lf.contains(b))
                    throw UserException("FEATURE-OVERWRITTEN-BY-TABLE-NOT-FOUND",
                                        "Feature " + b + " overwritten by a table was not found in local_features.");
                reads.push_back(b);
                table.set(b, lf.get(b));
            }
            if (member->function == "BIND_VALUES") {
                // The rows of the array, translated on their own.
                ValueList names;
                for (const auto& k : table.keys()) names.push_back(Value(k));
                LocalFeaturesPtr both = lf.union_with(table);
                std::vector<std::string> upstream = get_upstream_dependencies(names, *both, nullptr, false);
                Dict nested_map;
                for (const auto& u : upstream)
                    if (FeaturePtr f = lf.get(u)) nested_map.set(Value(u), Value(f));
                LocalFeaturesPtr nested = LocalFeatures(nested_map).union_with(table);
                FetchSqlQueryArgs args;
                args.query_attributes = std::make_shared<QueryAttributes>();
                args.query_attributes->set_clause("select", Value(Expression::IdentifierList(bound)));
                args.local_features_specific = nested;
                args.language = language;
                args.reference = "rewrite_table";
                member->params->set(Value("query"), Value(Expression::LiteralVarchar(fetch_sql_query(args)->query)));
            }
        }
        auto params = std::make_shared<Dict>();
        params->set(Value("key"), Value(Expression::Identifier("ONLY_ONE")));
        params->set(Value("sources"), Value(Expression::IdentifierList(sources)));
        params->set(Value("features"), Value(Expression::IdentifierList(reads)));
        params->set(Value("dependencies"), Value(Expression::Empty()));
        ValueList catalog;
        for (const auto& [_, f] : table.all_items()) catalog.push_back(Value(Expression::LiteralFeature(f)));
        params->set(Value("catalog"), Value(std::static_pointer_cast<Expr>(std::make_shared<ArrayExpr>(
                                          Value::list(std::move(catalog)), ScalarType::make("FEATURE")))));
        lf.set(table_name, make_feature(table_name, "EXTERNAL_WITH_BINDINGS", params));
        lf.update(extract_reads(table_name, reads, lf));
        for (const auto& s : sources) lf.pop(s);
        return;
    }
    // A lone binding is its own table.
    for (const auto& [name, f] : lf.all_items())
        if (is_binding(f->function)) lf.update(extract_reads(name, bound_names(*f, lf), lf));
}

namespace {

// What these steps do not handle is still refused, as when no step is there.
void refuse_unhandled(const LocalFeatures& lf, const char* rewrite, std::initializer_list<std::string_view> functions) {
    for (const auto& [name, f] : lf.all_items())
        if (is_one_of(f->function, functions))
            throw ApplicationException("REWRITE-NOT-AVAILABLE", std::string("The rewrite ") + rewrite +
                                                                    " is not available yet: feature " + name +
                                                                    " calls " + f->function);
}

}  // namespace

void install_bound_source_fallbacks() {
    auto fallback = [](const char* name, FetchRewriteStep step) {
        if (FetchRewriteStep previous = install_fetch_rewrite(name, std::move(step)))
            install_fetch_rewrite(name, std::move(previous));
    };
    fallback("rewrite_features_tables", [](LocalFeatures& lf, const FetchRewriteContext& context) {
        refuse_unhandled(lf, "rewrite_features_tables", {"TABLE", "TABLES", "BATCH_TABLE_LITERAL"});
        gather_bound_sources(lf, context.language);
        return Value();
    });
}

}  // namespace velmora
