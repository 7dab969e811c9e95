/*
 * Builds the SELECT that joins the sources of a binding feature into one FROM clause.
 * create_source_query reads the template parameters and has create_source_query_adapt turn the
 * feature's catalog into a description: the join order plus maps, keyed by source name, of SQL
 * text, join condition, exposed columns and kind. create_source_query_generate then renders that
 * description with the template. References to features inside the SQL are resolved after the last
 * source has been read, because a source may refer to columns that another one exposes.
 */
#include "translator/sources/source_query.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/log.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/rewrites/external_table.hpp"
#include "translator/sql/feature_patterns.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

constexpr const char* kSourcePrefix = "source_";

// The constants subquery opens the FROM clause, so the sources can follow as joins in the order of
// `sources`: bindings by CROSS JOIN, external ones by LEFT JOIN with their condition. That order
// matters, since a LATERAL subquery or an ON condition can refer only to what was joined before
// it. The template indexes column_reads, preprocessing and on_condition by source name, so the
// maps must agree on their keys.
constexpr const char* kSourceSelect = R"(
    SELECT
    /* {% for feature in non_affected_features %}{{ wi(feature) }} as {{ wi(feature, hashed=True) }},{% endfor %} */
    {%- set all_columns = [] %}
    {%- for source, columns in column_aliases.items() %}
        {%- for column, alias in columns.items() %}
            {%- set _ = all_columns.append(wi(source_prefix, source) ~ '.' ~ column_reads[source][column] ~ ' AS ' ~ wi(alias)) %}
        {%- endfor %}
    {%- endfor %}
    {{ all_columns|join(', ') }}

    FROM (
        {{ indent(preprocessing['CONSTANTS'], 1) }}
    ) {{ wi(source_prefix, 'CONSTANTS') }}
    {% for source in sources %}
    {% if nature.get(source) == 'BINDING' %}
        CROSS JOIN (
            {{ indent(preprocessing[source], 1) }}
        ) {{ wi(source_prefix, source) }}
    {% elif nature.get(source) == 'EXTERNAL' %}
        {% if language in [LanguageEnum.BIGQUERY, LanguageEnum.DATAFUSION] %}
        LEFT JOIN (
            {{ indent(preprocessing[source], 1) }}
        ) {{ wi(source_prefix, source) }}
        ON {{ on_condition[source] }}
        {% else %}
        LEFT JOIN LATERAL (
            {{ indent(preprocessing[source], 1) }}
        ) {{ wi(source_prefix, source) }}
        ON {{ on_condition[source] }}
        {% endif %}
    {% else %}
        -- This should not happen: source: {{ source }}, nature: {{ nature.get(source) }}, preprocessing: {{ preprocessing[source] }}
    {% endif %}
    {% endfor %}
    )";

std::vector<ExprPtr> inner_exprs(const ExprPtr& e, const LocalFeatures& lf) {
    std::vector<ExprPtr> out;
    for (const auto& item : e->get_inner_exprs(&lf).items()) out.push_back(require_expr(item, "an array element"));
    return out;
}

// A text value is taken as it is; for other values the expression's own printed form is used.
std::string value_text(const ExprPtr& e) {
    const Value v = e->get_value();
    return v.is_text() ? v.as_str() : e->get_value_str();
}

// Ordered map helpers: assigning to an existing key keeps its position.
Value& sub_dict(Value& parent, const std::string& key) {
    // The returned reference leads into `parent`, so what callers set through it ends up in the
    // parent's entry.
    if (!parent.as_dict().contains(Value(key))) parent.as_dict().set(Value(key), Value::dict());
    return *parent.as_dict().get(Value(key));
}

// "SELF." in any letter case, outside quoted texts and names, becomes the
// source's alias followed by a dot.
std::string replace_self(std::string_view text, const std::string& alias) {
    // With alias source_T, "self.id = 'SELF.id'" becomes "source_T.id = 'SELF.id'": the quoted
    // part is copied untouched. If a quote is not closed, the rest of the text is copied as it
    // stands.
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0;  // a doubled quote closes and reopens
            continue;
        }
        if (c == '\'' || c == '"' || c == '`') {
            quote = c;
            out += c;
            continue;
        }
        if (i + 5 <= text.size() && (c == 'S' || c == 's')) {
            std::string word(text.substr(i, 5));
            std::transform(word.begin(), word.end(), word.begin(), ::toupper);
            // The preceding character decides whether this is a word of its own: "MYSELF.x" and
            // "t.self.x" stay as they are.
            const bool word_start = i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                                                text[i - 1] == '_' || text[i - 1] == '.');
            if (word == "SELF." && word_start) {
                out += alias + ".";
                // Four here and one from the loop step over the five characters of "SELF.".
                i += 4;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The reference to a column of a source's derived table.
std::string column_reference(const std::string& source, const std::string& column, LanguageEnum language) {
    std::string col = column;
    // On BigQuery a dotted column A.B is addressed as A__B; the other languages keep the dot
    // inside the identifier.
    if (language == LanguageEnum::BIGQUERY) {
        std::string dotted;
        for (char c : col) dotted += c == '.' ? std::string("__") : std::string(1, c);
        col = dotted;
    }
    return sql_identifier(kSourcePrefix + source, language) + "." + sql_identifier(col, language);
}

// The DataFusion rename of dotted quoted names in a join condition, except
// for the columns of the joined source itself: its derived table keeps the
// names as written ("X.Y"), so a reference to one of them must keep its dots.
std::string replace_dots_outside_own_columns(std::string_view text, const std::string& own_alias) {
    const std::string own = own_alias + ".";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // Tested before the general quote branch, because an alias that is itself quoted would
        // otherwise be read as a name and have its dots replaced. With own alias source_T,
        // source_T."a.b" = "x.y" becomes source_T."a.b" = "x__y".
        if (text.substr(i, own.size()) == own && i + own.size() < text.size() && text[i + own.size()] == '"') {
            const size_t close = text.find('"', i + own.size() + 1);
            if (close != std::string_view::npos) {
                out.append(text.substr(i, close + 1 - i));
                i = close + 1;
                continue;
            }
        }
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            // Without a closing quote there is no name to rename, so the rest is copied unchanged.
            if (close == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            out += replace_dots_in_double_quotes(text.substr(i, close + 1 - i));
            i = close + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

std::string replace_dots_in_double_quotes(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            // Quotes are taken in pairs, so "a.b".c becomes "a__b".c with the outer dot kept. A
            // doubled quote inside a name ends one pair and starts the next, and both halves are
            // still renamed.
            size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            for (size_t k = i; k <= close; ++k) out += text[k] == '.' ? std::string("__") : std::string(1, text[k]);
            i = close + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

Value create_source_query_adapt(const std::string& bws_feature_name, const std::string& source_base,
                                const LocalFeatures& local_features, LanguageEnum language) {
    // 1-2. The catalog and the sources of the binding feature.
    Dict catalog;
    // Catalog elements hold whole features, not names. They are keyed by feature name, so of two
    // with the same name the later one counts.
    for (const auto& e : inner_exprs(get_feature_param(bws_feature_name, "catalog", local_features), local_features)) {
        FeaturePtr f = feature_of_value(e->get_value());
        if (!f) throw ApplicationException("SOURCES-CATALOG-NOT-FEATURE", "A catalog element holds no feature.");
        catalog.set(Value(f->name), Value(f));
    }
    // From here on the sources and their parameters are looked up in `internal`, the features
    // carried by the binding feature; `local_features` serves only to read the binding feature
    // itself.
    const LocalFeatures internal(catalog);
    std::vector<std::string> bws_sources;
    for (const auto& e : inner_exprs(get_feature_param(bws_feature_name, "sources", local_features), local_features))
        bws_sources.push_back(value_text(e));

    // 3. Tables that external sources read, for choosing among keyset queries.
    std::set<std::string> external_tables;
    // Collected in a pass of its own, because a BIND_SQL_OR may be listed before the external
    // source whose table decides its query. Only EXTERNAL_SQL_QUERY sources contribute, and an
    // empty source_table is left out.
    for (const auto& name : bws_sources)
        if (get_feature_function(name, internal) == "EXTERNAL_SQL_QUERY") {
            ExprPtr table = get_feature_param(name, "source_table", internal);
            if (table->is_not_empty()) external_tables.insert(table->get_value_str());
        }

    Value preprocessing = Value::dict(), on_condition = Value::dict(), column_aliases = Value::dict(),
          nature = Value::dict();
    std::vector<std::string> order;
    std::map<std::string, int> priority;
    std::vector<std::string> exceptions;

    for (const auto& name : bws_sources) {
        const std::string function = get_feature_function(name, internal);
        // A source listed twice is joined once, at its first position.
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        // Externals stay at 0 and bindings are raised to 1 below; the final sort puts the higher
        // number first.
        priority[name] = 0;
        if (function == "EXTERNAL_SQL_QUERY" || function == "EXTERNAL_VIEW_QUERY") {
            nature.as_dict().set(Value(name), Value("EXTERNAL"));
            // The query is the source's SQL as written; quotes are left as
            // they are, so literals inside it keep their meaning.
            preprocessing.as_dict().set(Value(name), Value(get_feature_param(name, "query", internal)->get_value_str()));
            ExprPtr cond = get_feature_param(name, "on_condition", internal);
            // A LEFT JOIN needs an ON clause, so a source without a condition gets TRUE, which
            // pairs its rows with every row joined so far.
            std::string condition = "TRUE";
            if (cond->is_not_empty())
                condition = replace_self(cond->get_value_str(),
                                         olvex_identifier_to_flexible_sql(kSourcePrefix + name, language));
            on_condition.as_dict().set(Value(name), Value(condition));
            // The extract features name their source, not the other way round, so the whole
            // catalog is searched for those that point to this one.
            std::vector<std::string> extracts;
            for (const auto& [fname, f] : internal.all_items())
                if ((f->function == "EXTERNAL_SQL_EXTRACT" || f->function == "EXTERNAL_VIEW_EXTRACT") &&
                    f->params->contains(Value("source")) && f->param("source")->get_value() == Value(name))
                    extracts.push_back(fname);
            for (const auto& extract : extracts) {
                const std::string column = get_feature_param(extract, "column", internal)->get_value_str();
                // The key is the column's name in the source and the value the feature name it is
                // selected as. A source without extracts gets no entry here: it is still joined
                // but adds no columns to the SELECT.
                sub_dict(column_aliases, name).as_dict().set(Value(column), Value(extract));
            }
        } else if (function == "BIND_SQL" || function == "BIND_SQL_OR" || function == "BIND_COLUMNS" ||
                   function == "BIND_VALUES") {
            std::vector<std::string> bound;
            for (const auto& e : inner_exprs(get_feature_param(name, "features", internal), internal))
                bound.push_back(e->get_value_feature_name());
            // A binding exposes a column under the feature's own name, so key and alias are the
            // same. The SQL chosen below has to name its columns accordingly.
            for (const auto& b : bound) sub_dict(column_aliases, name).as_dict().set(Value(b), Value(b));
            std::string text;
            if (function == "BIND_SQL_OR") {
                const auto queries = inner_exprs(get_feature_param(name, "queries", internal), internal);
                const auto tables = inner_exprs(get_feature_param(name, "tables_per_query", internal), internal);
                // Query 0 is the fallback when no table list matches. With external table t1 and
                // the lists "t9" and "t1, t2", the first misses and the second hits on its first
                // part, so query 1 is taken. The first hit ends the search.
                size_t selected = 0;
                for (size_t i = 0; i < tables.size(); ++i) {
                    const std::string list = tables[i]->get_value_str();
                    if (list.empty()) continue;
                    bool hit = false;
                    size_t start = 0;
                    while (start <= list.size() && !hit) {
                        size_t comma = list.find(',', start);
                        std::string part = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                        // For a blank part the first erase removes everything, as no other
                        // character is found; the second then starts at npos + 1, which is 0, and
                        // has nothing left to do.
                        part.erase(0, part.find_first_not_of(" \t\n\r"));
                        part.erase(part.find_last_not_of(" \t\n\r") + 1);
                        hit = external_tables.count(part) > 0;
                        if (comma == std::string::npos) break;
                        start = comma + 1;
                    }
                    if (hit) {
                        selected = i;
                        log("velmora._engine.components.translator.sources", LogLevel::DEBUG,
                            "BIND_SQL_OR: Selected query " + std::to_string(i) + " because tables " + list +
                                " match external tables");
                        break;
                    }
                }
                // The position comes from the table lists, which may be longer than the query
                // list; an empty query list is caught here too.
                if (selected >= queries.size())
                    throw UserException("BIND-SQL-OR-QUERY-MISSING",
                                        "BIND_SQL_OR source " + name + " has no query at position " +
                                            std::to_string(selected) + ".");
                text = queries[selected]->get_value_str();
            } else if (function == "BIND_COLUMNS") {
                std::vector<std::string> columns;
                for (const auto& e : inner_exprs(get_feature_param(name, "columns", internal), internal))
                    columns.push_back(e->get_value_str());
                const std::string source_type = get_feature_param(name, "source_type", internal)->get_value_str();
                const std::string content = get_feature_param(name, "source_content", internal)->get_value_str();
                // Columns and features are paired by position up to the shorter list. Columns a
                // and b + 1 with features F and G give "a AS F, b + 1 AS G", the feature names
                // being written by sql_identifier.
                const size_t pairs = std::min(columns.size(), bound.size());
                if (source_type == "TABLE" || source_type == "SQL") {
                    std::string items;
                    for (size_t i = 0; i < pairs; ++i)
                        items += (i ? ", " : "") + columns[i] + " AS " + sql_identifier(bound[i], language);
                    // A table name can follow FROM directly, while a query has to be wrapped in
                    // parentheses and given an alias.
                    text = source_type == "TABLE" ? "SELECT " + items + " FROM " + content
                                                  : "SELECT " + items + " FROM (" + content + ") AS _source";
                } else if (source_type == "CSV" || source_type == "JSON") {
                    std::vector<TypePtr> types;
                    // One type per bound feature, in the order of `bound`, so that types line up
                    // with the columns by position.
                    for (const auto& b : bound) types.push_back(get_feature_type(b, internal));
                    const Value location = feature_name_to_location(name, &internal);
                    auto [from, base_items] =
                        source_type == "CSV"
                            ? parse_csv_to_source(content, columns, types, name, location, language)
                            : parse_json_to_source(content, columns, types, name, location, language);
                    std::vector<std::string> items;
                    for (size_t i = 0; i < std::min(base_items.size(), bound.size()); ++i) {
                        const std::string& item = base_items[i];
                        const std::string id = sql_identifier(bound[i], language);
                        // The last " AS " is the one before the alias, since a CAST has one of its
                        // own: "CAST(x AS INT) AS c" is cut after the closing parenthesis and
                        // becomes "CAST(x AS INT) AS " plus the feature's identifier.
                        size_t cut = item.rfind(" AS ");
                        // An item equal to the feature name needs no alias, a CAST swaps its alias
                        // for the feature's, and anything else gets the alias appended.
                        if (item == bound[i]) items.push_back(id);
                        else if (item.rfind("CAST(", 0) == 0 && cut != std::string::npos)
                            items.push_back(item.substr(0, cut) + " AS " + id);
                        else items.push_back(item + " AS " + id);
                    }
                    text = render_select_query(language == LanguageEnum::BIGQUERY ? "SELECT AS STRUCT" : "SELECT",
                                               items, from);
                } else {
                    throw UserException("BIND-COLUMNS-UNSUPPORTED-SOURCE", "BIND_COLUMNS does not support source type '" +
                                                                               source_type +
                                                                               "'. Use TABLE, SQL, CSV, or JSON.");
                }
            } else {
                // For BIND_SQL and BIND_VALUES the query is taken as written.
                text = get_feature_param(name, "query", internal)->get_value_str();
            }
            preprocessing.as_dict().set(Value(name), Value(text));
            nature.as_dict().set(Value(name), Value("BINDING"));
            priority[name] = 1;
        } else {
            // Collected rather than thrown at once, so that the exception after the loop lists the
            // unknown functions together, one per line.
            exceptions.push_back("Source source=" + py_repr_string(name) +
                                 " has an unknown function source_function=" + py_repr_string(function));
        }
        // The constants subquery, after each source.
        if (FeaturePtr constants = internal.get("SQL_QUERY_CONSTANTS")) {
            // Parsed without exceptions: malformed text gives a discarded value, which is no
            // object and so fails the test that follows.
            auto parsed = nlohmann::json::parse(get_feature_param("SQL_QUERY_CONSTANTS", "value", internal)->get_value_str(),
                                                nullptr, false);
            if (!parsed.is_object() || !parsed.contains("query") || !parsed["query"].is_string())
                throw ApplicationException("SOURCES-CONSTANTS-INVALID",
                                           "The constants of the query are not a JSON object with a query.");
            preprocessing.as_dict().set(Value("CONSTANTS"), Value(parsed["query"].get<std::string>()));
            // Repeating this for later sources changes nothing: an existing key keeps its place,
            // so CONSTANTS stays right behind the first source. When references are resolved, its
            // columns therefore win over that source's and lose to those of later ones.
            Value& aliases = sub_dict(column_aliases, "CONSTANTS");
            if (parsed.contains("columns") && parsed["columns"].is_array())
                for (const auto& c : parsed["columns"])
                    if (c.is_string()) aliases.as_dict().set(Value(c.get<std::string>()), Value(c.get<std::string>()));
        } else {
            // One row, so cross joining the bindings to it neither adds nor drops rows.
            preprocessing.as_dict().set(Value("CONSTANTS"), Value("SELECT 1"));
        }
    }
    if (!exceptions.empty()) {
        std::string message;
        for (size_t i = 0; i < exceptions.size(); ++i) message += (i ? "\n" : "") + exceptions[i];
        throw UserException("SOURCES-EXCEPTIONS", message);
    }

    // 6-7. Feature references inside the SQL texts become column references
    // of the source that exposes them (the later source wins).
    std::vector<std::pair<std::string, std::string>> replacements;
    for (const auto& [source, columns] : column_aliases.as_dict().items())
        for (const auto& [column, _] : columns.as_dict().items()) {
            // The searched name is the column's name in the source, not the alias it is selected
            // as. For an external source the two may differ.
            const std::string ref = column_reference(source.as_str(), column.as_str(), language);
            auto it = std::find_if(replacements.begin(), replacements.end(),
                                   [&](const auto& p) { return p.first == column.as_str(); });
            if (it == replacements.end()) replacements.emplace_back(column.as_str(), ref);
            else it->second = ref;
        }
    // The texts are overwritten in place, the constants query among them. This has to follow the
    // source loop, as `replacements` needs the columns of all sources.
    for (auto& [key, text] : preprocessing.as_dict().items())
        text = Value(replace_feature_patterns_in_sql(text.as_str(), replacements));
    for (auto& [key, text] : on_condition.as_dict().items()) {
        std::string replaced = replace_feature_patterns_in_sql(text.as_str(), replacements);
        // Runs after the feature references are filled in, so that dotted names in the references
        // just inserted are renamed as well.
        if (language == LanguageEnum::DATAFUSION)
            replaced = replace_dots_outside_own_columns(
                replaced, olvex_identifier_to_flexible_sql(kSourcePrefix + key.as_str(), language));
        text = Value(replaced);
    }

    // 8. The previous layer first, then bindings, then external sources.
    std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
        // Sources E1, B1, CTE_0, B2 with source_base CTE_0 get the keys 0, 1, 9, 1 and come out as
        // CTE_0, B1, B2, E1. The sort is stable, so the listed order is kept within a group.
        auto key = [&](const std::string& n) { return n == source_base ? 9 : priority[n]; };
        return key(a) > key(b);
    });
    Value result = Value::dict();
    Value sources = Value::list();
    for (const auto& n : order) sources.items().push_back(Value(n));
    result.as_dict().set(Value("sources"), sources);
    result.as_dict().set(Value("preprocessing"), preprocessing);
    result.as_dict().set(Value("on_condition"), on_condition);
    result.as_dict().set(Value("column_aliases"), column_aliases);
    result.as_dict().set(Value("nature"), nature);
    return result;
}

std::string create_source_query_generate(const Value& sources, const Value& preprocessing, const Value& on_condition,
                                         const Value& column_aliases, const Value& nature, LanguageEnum language) {
    if (!sources.is_sequence() || sources.items().empty())
        throw UserException("SOURCES-AT-LEAST-ONE-SOURCE-REQUIRED", "At least one source is required.");
    const TemplateCompiled tpl(kSourceSelect);
    Dict p;
    p.set(Value("sources"), sources);
    p.set(Value("preprocessing"), preprocessing);
    p.set(Value("on_condition"), on_condition);
    p.set(Value("column_aliases"), column_aliases);
    p.set(Value("nature"), nature);
    // How each column is read from its source: by the name that a binding's
    // own query gives it, which on DataFusion may differ from the feature's
    // in case (bound_column_identifier).
    Value column_reads = Value::dict();
    if (column_aliases.is_dict())
        for (const auto& [source, columns] : column_aliases.as_dict().items()) {
            Value reads = Value::dict();
            const Value* text = preprocessing.is_dict() ? preprocessing.as_dict().get(source) : nullptr;
            const Value* kind = nature.is_dict() ? nature.as_dict().get(source) : nullptr;
            // CONSTANTS has no entry in `nature` and externals carry another kind, so both fall to
            // plain quoting of the column name.
            const bool binding = text && text->is_text() && kind && kind->is_text() && kind->as_str() == "BINDING";
            if (columns.is_dict())
                for (const auto& [column, _] : columns.as_dict().items()) {
                    // The printed form serves only to build the identifier; the entry keeps the
                    // original key, since the template looks it up by that.
                    const std::string name = column.is_text() ? column.as_str() : py_str(column);
                    reads.as_dict().set(column, Value(binding ? bound_column_identifier(text->as_str(), name, language)
                                                              : sql_identifier(name, language)));
                }
            column_reads.as_dict().set(source, reads);
        }
    p.set(Value("column_reads"), column_reads);
    p.set(Value("source_prefix"), Value(kSourcePrefix));
    p.set(Value("indent"), indent_function());
    p.set(Value("wi"), wi_sql_factory(language));
    // Passed as an enum value, not a text, because the template compares it with members of
    // LanguageEnum.
    p.set(Value("language"), enum_value(language));
    p.set(Value("LanguageEnum"), language_enum_object());
    return tpl.render(p);
}

std::string create_source_query(const Dict& jinja_params, const LocalFeaturesPtr& local_features) {
    const Value* identifiers = jinja_params.get(Value("identifiers"));
    const Value* language_v = jinja_params.get(Value("language"));
    // When both parameters are missing, 'identifiers' is the one reported.
    if (!identifiers || !language_v) throw KeyError(identifiers ? "'language'" : "'identifiers'");
    auto language = enum_from_value<LanguageEnum>(*language_v);
    if (!language) throw TypeError("language must be a LanguageEnum");
    const Value layer = jinja_params.get_or(Value("layer"));
    // The layer below supplies the base: layer 3 reads from CTE_2, and no layer counts as CTE_0.
    // The name affects nothing but the join order, and has no effect if no source is called that.
    const std::string source_base = layer.is_none() ? "CTE_0" : "CTE_" + std::to_string(layer.as_int() - 1);
    if (!identifiers->is_sequence() || identifiers->items().empty())
        throw ApplicationException("SOURCES-NO-BINDING-FEATURE", "The source layer names no binding feature.");
    const Value& first = identifiers->items()[0];
    // The first identifier names the binding feature; further ones are not read.
    const std::string bws = first.is_text() ? first.as_str() : require_expr(first, "an identifier")->get_value_str();
    Value description = create_source_query_adapt(bws, source_base, *local_features, *language);
    // Added for the recorded output; the generating step gets the converted enum as its own
    // argument.
    description.as_dict().set(Value("language"), *language_v);
    // Recorded before rendering, so the description has been handed over even if the template
    // fails.
    add_output_data("create_source_query_adapt", description);
    const Dict& d = description.as_dict();
    // These keys are set by create_source_query_adapt on each normal return, so the lookups can be
    // dereferenced directly. A key renamed there must be renamed here too.
    return create_source_query_generate(*d.get(Value("sources")), *d.get(Value("preprocessing")),
                                        *d.get(Value("on_condition")), *d.get(Value("column_aliases")),
                                        *d.get(Value("nature")), *language);
}

}  // namespace velmora
