/*
 * Turns features that describe a source by columns, aliases, types and content into features that
 * hold a finished SELECT. EXTERNAL_COLUMNS becomes EXTERNAL_SQL or EXTERNAL_VIEW with a join
 * condition and a row type, the form that the external call rewrite splits further, so it has to
 * run before that one. BIND_COLUMNS over inline CSV or JSON becomes BIND_SQL. Both send inline
 * content through the same readers and then rename the select items these return, which ties the
 * renaming code to the shape of the readers' output.
 */
#include "translator/rewrites/external_table.hpp"

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/expr_and_features/feature.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/printed.hpp"
#include "translator/fetch.hpp"
#include "translator/rewrites/rewrite_support.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

using rewrites::inner_exprs;

namespace {

// The dialect the SQL is written in; a container without a language is treated as DuckDB.
LanguageEnum target_language(const LocalFeatures& lf) { return lf.language().value_or(LanguageEnum::DUCKDB); }

// The items of an array parameter as texts, in order, so positions still match those of the
// parallel arrays.
std::vector<std::string> inner_texts(const ExprPtr& e, const LocalFeatures& lf) {
    std::vector<std::string> out;
    for (const auto& item : inner_exprs(e, lf)) out.push_back(item->get_value_str());
    return out;
}

Value text_list(const std::vector<std::string>& items) {
    Value out = Value::list();
    for (const auto& s : items) out.items().push_back(Value(s));
    return out;
}

Value expr_list(const std::vector<ExprPtr>& items) {
    Value out = Value::list();
    for (const auto& e : items) out.items().push_back(Value(e));
    return out;
}

// A text shorter than the prefix is simply unequal, since substr stops at the end of the view.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Inline rows under the target language: the reader for the source type.
std::pair<std::string, std::vector<std::string>> read_inline(const std::string& source_type, const std::string& content,
                                                             const std::vector<std::string>& columns,
                                                             const std::vector<TypePtr>& types,
                                                             const std::string& feature_name, const Value& location,
                                                             LanguageEnum language) {
    // Whatever is not CSV goes to the JSON reader, so callers check the source type first.
    if (source_type == "CSV") return parse_csv_to_source(content, columns, types, feature_name, location, language);
    return parse_json_to_source(content, columns, types, feature_name, location, language);
}

// On BigQuery the row is produced as one struct value; the other dialects get a plain SELECT.
std::string select_prefix(LanguageEnum language) {
    return language == LanguageEnum::BIGQUERY ? "SELECT AS STRUCT" : "SELECT";
}

}  // namespace

// Pairs columns and aliases by position up to the shorter list: columns id, ts with aliases id, t
// give "id" and "ts AS t". Names are written as they come, without quoting.
std::vector<std::string> build_select_items_with_aliases(const std::vector<std::string>& source_columns,
                                                         const std::vector<std::string>& aliases) {
    std::vector<std::string> items;
    for (size_t i = 0; i < std::min(source_columns.size(), aliases.size()); ++i)
        items.push_back(source_columns[i] == aliases[i] ? source_columns[i] : source_columns[i] + " AS " + aliases[i]);
    return items;
}

namespace {

// The column that a cast item of inline rows reads, CAST(<column> AS ...):
// a quoted name whole (it may hold "(" or " AS "), else the text up to the
// next "(" or " AS ".
std::string cast_item_column(const std::string& item) {
    // Starts just past the first parenthesis. With none in the text, npos + 1 wraps to 0 and the
    // scan begins at the start of the item.
    const size_t start = item.find('(') + 1;
    if (start < item.size() && (item[start] == '"' || item[start] == '`')) {
        const char quote = item[start];
        size_t i = start + 1;
        while (i < item.size()) {
            // Inside backticks a backslash escapes the next character, so both are skipped and an
            // escaped backtick does not end the name.
            if (quote == '`' && item[i] == '\\') {
                i += 2;
            } else if (item[i] == quote) {
                // In a double-quoted name a doubled quote stands for one quote character and the
                // name goes on after it.
                if (quote == '"' && i + 1 < item.size() && item[i + 1] == '"') i += 2;
                else break;
            } else {
                ++i;
            }
        }
        // The index rests on the closing quote, which is included: in CAST("a(b" AS INTEGER) the
        // name starts at 5 and closes at 9, giving the five characters "a(b". An unclosed name
        // runs to the end of the item.
        return item.substr(start, std::min(i + 1, item.size()) - start);
    }
    std::string after = item.substr(start);
    // The two cuts leave only the bare name: "ts AS VARCHAR)" has no further parenthesis and is
    // cut at " AS ", giving ts.
    after = after.substr(0, std::min(after.find('('), after.size()));
    return after.substr(0, std::min(after.find(" AS "), after.size()));
}

}  // namespace

// Renames the readers' items to the requested aliases, by position and up to the shortest of the
// three lists. With alias t and type TIMESTAMP, "CAST(ts AS TIMESTAMP) AS ts" becomes "CAST(ts AS
// TIMESTAMP) AS t", and a bare "ts" becomes "ts AS t".
std::vector<std::string> apply_aliases_to_select_items(const std::vector<std::string>& base_select_items,
                                                       const std::vector<std::string>& aliases,
                                                       const std::vector<TypePtr>& column_types,
                                                       LanguageEnum language) {
    std::vector<std::string> items;
    const size_t n = std::min({base_select_items.size(), aliases.size(), column_types.size()});
    for (size_t i = 0; i < n; ++i) {
        const std::string& item = base_select_items[i];
        // Quoted as the readers quote the columns of the content.
        const std::string alias = identifier_when_needed(aliases[i], language);
        if (item == alias) {
            items.push_back(item);
        } else if (starts_with(item, "CAST(")) {
            // The cast is rebuilt from its column and type instead of extended, because the item
            // may already end with an alias and a second one would be invalid SQL.
            items.push_back("CAST(" + cast_item_column(item) + " AS " + column_types[i]->serialize(language) +
                            ") AS " + alias);
        } else {
            items.push_back(item + " AS " + alias);
        }
    }
    return items;
}

// Texts (and any value that is not a number or a boolean) are written as
// string literals of the dialect, so a bound value cannot change the query.
std::string render_literal_on_condition(const std::string& bound_col, const Value& literal_value,
                                        LanguageEnum language) {
    // Numbers and booleans are written bare, so the value 5 for column id gives SELF.id=5.
    if (literal_value.is_bool() || literal_value.is_int() || literal_value.is_float())
        return "SELF." + bound_col + "=" + py_str(literal_value);
    // A comparison with NULL by = is never true in SQL, so a null value needs IS NULL to match
    // rows.
    if (literal_value.is_none()) return "SELF." + bound_col + " IS NULL";
    return "SELF." + bound_col + "='" + sql_literal_string(literal_value, language) + "'";
}

// Writes one equality per bound column, paired by position. Column id bound to the feature USER_ID
// gives SELF.id=%USER_ID, where SELF stands for the external source and % marks a feature
// reference. The caller checks beforehand that both lists have the same length, as surplus entries
// are not looked at here.
std::vector<std::string> build_on_conditions(const std::vector<std::string>& bound_columns,
                                             const std::vector<ExprPtr>& bound_feature_exprs,
                                             const std::string& feature_name, const LocalFeatures& local_features,
                                             LanguageEnum language, bool quote_columns) {
    std::vector<std::string> conditions;
    for (size_t i = 0; i < std::min(bound_columns.size(), bound_feature_exprs.size()); ++i) {
        const std::string& named = bound_columns[i];
        const std::string col = quote_columns ? identifier_when_needed(named, language) : named;
        const ExprPtr& e = bound_feature_exprs[i];
        if (e->is_literal()) {
            conditions.push_back(render_literal_on_condition(col, e->get_value(), language));
        } else if (e->is_identifier()) {
            const std::string name = e->get_value_str();
            FeaturePtr local = local_features.get(name);
            // A reference to a VALUE feature is replaced by the constant itself, with the same
            // quoting and null handling as a literal. A name the container does not hold stays a
            // reference.
            if (local && local->function == "VALUE") {
                conditions.push_back(render_literal_on_condition(col, local->param("value")->get_value(), language));
            } else {
                conditions.push_back("SELF." + col + "=%" + name);
            }
        } else {
            // Only a literal or a plain name has a form in this condition; a computed expression
            // has to be a feature of its own and be bound by name.
            throw UserException("EXTERNAL-TABLE-UNSUPPORTED-BOUND-EXPRESSION",
                                "BIND TO only supports literals or feature references. Got complex expression for "
                                "column '" +
                                    named + "'.",
                                feature_name_to_location(feature_name, &local_features));
        }
    }
    return conditions;
}

// Validates the parallel arrays, writes the SELECT for the kind of source, and then gives the
// feature the parameters of an external call: query, on_condition, type and source_table. The
// feature keeps its name, so references to it still hold.
void rewrite_external_table(LocalFeatures& lf) {
    const LanguageEnum language = target_language(lf);
    if (!rewrites::any_feature_calls(lf, {"EXTERNAL_COLUMNS"})) return;
    for (const auto& [name, feature] : lf.all_items()) {
        if (feature->function != "EXTERNAL_COLUMNS") continue;
        const ExprPtr source_columns_e = get_feature_param(name, "source_columns", lf);
        const ExprPtr aliases_e = get_feature_param(name, "aliases", lf);
        const ExprPtr types_e = get_feature_param(name, "types", lf);
        const ExprPtr bound_columns_e = get_feature_param(name, "bound_columns", lf);
        const ExprPtr bound_features_e = get_feature_param(name, "bound_features", lf);
        const ExprPtr source_type_e = get_feature_param(name, "source_type", lf);
        const ExprPtr source_content_e = get_feature_param(name, "source_content", lf);

        const std::vector<std::string> columns = inner_texts(source_columns_e, lf);
        // A column without an alias is selected under its own name; alias
        // entries beyond the last column are dropped.
        std::vector<std::string> effective;
        const std::vector<ExprPtr> alias_exprs = inner_exprs(aliases_e, lf);
        // Stops at the shorter list, so two columns with one alias entry leave a single name here
        // and are refused by the length check below. An empty alias entry still counts as an
        // entry.
        for (size_t i = 0; i < std::min(columns.size(), alias_exprs.size()); ++i)
            effective.push_back(alias_exprs[i]->is_empty() ? columns[i] : alias_exprs[i]->get_value_str());
        const std::vector<ExprPtr> type_exprs = inner_exprs(types_e, lf);
        std::vector<TypePtr> types;
        for (const auto& t : type_exprs) types.push_back(t->get_value_type());
        const std::vector<std::string> bound_columns =
            bound_columns_e->is_empty() ? std::vector<std::string>{} : inner_texts(bound_columns_e, lf);
        const std::vector<ExprPtr> bound_exprs =
            bound_features_e->is_empty() ? std::vector<ExprPtr>{} : inner_exprs(bound_features_e, lf);
        const std::string source_type = source_type_e->get_value_str();
        const std::string content = source_content_e->get_value_str();

        // Only too few alias entries can fail this check, as surplus ones were cut off above.
        if (columns.size() != effective.size())
            throw ApplicationException("EXTERNAL-TABLE-INVALID-COLUMNS",
                                       "Source columns and aliases must have the same length. source_columns=" +
                                           py_repr(text_list(columns)) + " aliases=" + py_repr(text_list(effective)));
        // Unlike aliases, surplus types are refused as well, because a type has no column to fall
        // back on.
        if (columns.size() != type_exprs.size())
            throw ApplicationException("EXTERNAL-TABLE-INVALID-COLUMNS",
                                       "Source columns and types must have the same length. source_columns=" +
                                           py_repr(text_list(columns)) + " type_exprs=" + py_repr(expr_list(type_exprs)));
        if (bound_columns.size() != bound_exprs.size())
            throw ApplicationException("EXTERNAL-TABLE-INVALID-COLUMNS",
                                       "Bound columns and bound features must have the same length. bound_columns=" +
                                           py_repr(text_list(bound_columns)) +
                                           " bound_feature_exprs=" + py_repr(expr_list(bound_exprs)));
        // The bound columns are what the join condition is made of; without one there would be
        // nothing to relate the source's rows to the request.
        if (bound_columns.empty()) {
            Value extensions = Value::dict();
            extensions.as_dict().set(Value("feature_name"), Value(name));
            throw UserException("EXTERNAL-TABLE-NO-BOUND-COLUMNS",
                                "At least one bound column is required in the definition of the EXTERNAL_COLUMNS "
                                "feature " +
                                    name,
                                feature_name_to_location(name, &lf), extensions);
        }

        std::string query;
        // This holds for tables, SQL text and inline rows alike; only a VIEW source changes it
        // below.
        std::string function = "EXTERNAL_SQL";
        if (source_type == "TABLE" || source_type == "VIEW" || source_type == "SQL") {
            const auto items = build_select_items_with_aliases(columns, effective);
            std::string from = content;
            if (source_type == "VIEW") {
                // A view is named by a feature reference, hence the % prefix, and the function
                // changes so that the later split produces the view variants.
                from = "%" + content;
                function = "EXTERNAL_VIEW";
            } else if (source_type == "SQL") {
                // The user's own SQL stands alone as a derived table.
                from = "(" + content + ") AS _source";
            }
            // For the table events with columns id, ts and aliases id, t, the parts are the items
            // "id" and "ts AS t" over events.
            query = render_select_query("SELECT", items, from);
        } else if (source_type == "CSV" || source_type == "JSON") {
            auto [from, base_items] = read_inline(source_type, content, columns, types, name,
                                                  feature_name_to_location(name, &lf), language);
            // The reader supplies both the FROM part and the items; the items then get the
            // effective aliases and the declared types.
            query = render_select_query(select_prefix(language),
                                        apply_aliases_to_select_items(base_items, effective, types, language), from);
        } else {
            throw ApplicationException("EXTERNAL-TABLE-UNKNOWN-SOURCE", "Unknown source type: " + source_type);
        }

        // The columns of inline rows are named as the readers wrote them.
        const bool inline_rows = source_type == "CSV" || source_type == "JSON";
        // Conditions use the bound names as given. For inline rows these are quoted where the
        // dialect needs it, to match the quoted columns in the query; for the other sources they
        // stay as the user wrote them.
        const auto conditions = build_on_conditions(bound_columns, bound_exprs, name, lf, language, inline_rows);
        std::string on_condition;
        // The parts are joined with AND, so a source row has to match on all bound columns.
        for (size_t i = 0; i < conditions.size(); ++i) on_condition += (i ? " AND " : "") + conditions[i];

        // The row type uses the effective aliases, which are also the output names of the SELECT,
        // so a field can be found in the query's result by its name.
        RowFields fields;
        for (size_t i = 0; i < std::min(effective.size(), types.size()); ++i)
            fields.push_back(RowField::make(effective[i], types[i]));

        // A fresh map replaces the old parameters, so the description by columns and aliases is
        // gone afterwards; anything needed from it must be read before this point.
        auto params = std::make_shared<Dict>();
        params->set(Value("query"), Value(Expression::LiteralVarchar(query)));
        params->set(Value("on_condition"),
                    Value(on_condition.empty() ? Expression::Empty() : Expression::LiteralVarchar(on_condition)));
        params->set(Value("type"), Value(Expression::LiteralType(RowType::make(std::move(fields)))));
        // Only tables and views have a name to record here; SQL text and inline rows leave it
        // empty.
        params->set(Value("source_table"), Value(source_type == "TABLE" || source_type == "VIEW"
                                                     ? Expression::LiteralVarchar(content)
                                                     : Expression::Empty()));
        // The feature object itself is changed, not a copy, so other containers that share the
        // object see the new function and parameters too.
        feature->function = function;
        feature->params = params;
        // These sources live outside the request and can give different rows from one run to the
        // next. Inline content is fixed in the request, so the mark is not set for it. The
        // external call split copies the mark to both of its features.
        if (source_type == "TABLE" || source_type == "VIEW" || source_type == "SQL")
            feature->properties.own()->set(Value("is_impure"), Value(true));
        lf.set(name, feature);
    }
}

namespace {

// The type a bound column is read as: the declared one when the feature is an INPUT with a type,
// otherwise the type found for the feature by get_feature_type.
TypePtr bound_feature_type(const std::string& name, const LocalFeatures& lf) {
    FeaturePtr f = lf.get(name);
    // INPUT() written without a type holds an empty one: the inference's own
    // refusal of the missing type names it to the user.
    if (f && f->function == "INPUT" && f->params->contains(Value("type")) && !f->param("type")->is_empty())
        return f->param("type")->get_value_type();
    return get_feature_type(name, lf);
}

}  // namespace

// Writes inline rows as a SELECT whose output columns carry the names of the bound features, and
// stores it in a BIND_SQL feature under the same name. Column types come from the features, since
// BIND_COLUMNS is not asked for any here.
void rewrite_bind_columns(LocalFeatures& lf) {
    const LanguageEnum language = target_language(lf);
    if (!rewrites::any_feature_calls(lf, {"BIND_COLUMNS"})) return;
    for (const auto& [name, feature] : lf.all_items()) {
        if (feature->function != "BIND_COLUMNS") continue;
        const ExprPtr columns_e = get_feature_param(name, "columns", lf);
        const ExprPtr source_type_e = get_feature_param(name, "source_type", lf);
        const ExprPtr content_e = get_feature_param(name, "source_content", lf);
        const ExprPtr features_e = get_feature_param(name, "features", lf);
        const std::string source_type = source_type_e->get_value_str();
        // Other source types are left as BIND_COLUMNS, untouched by this rewrite.
        if (source_type != "CSV" && source_type != "JSON") continue;

        const std::vector<std::string> columns = inner_texts(columns_e, lf);
        const std::string content = content_e->get_value_str();
        std::vector<std::string> bound;
        // Each bound item has to be a feature name, because it supplies both the column's type and
        // its output name.
        for (const auto& e : inner_exprs(features_e, lf)) bound.push_back(e->get_value_feature_name());
        std::vector<TypePtr> types;
        for (const auto& b : bound) types.push_back(bound_feature_type(b, lf));
        auto [from, base_items] = read_inline(source_type, content, columns, types, name,
                                              feature_name_to_location(name, &lf), language);
        // Each column is named after the feature it binds.
        std::vector<std::string> items;
        for (size_t i = 0; i < std::min(base_items.size(), bound.size()); ++i) {
            const std::string& item = base_items[i];
            const std::string feature_id = sql_identifier(bound[i], language);
            // A cast item ends with the column it reads, as its alias.
            const std::string own_alias = " AS " + identifier_when_needed(columns[i], language);
            // The column already has the feature's name, so an alias would add nothing.
            if (item == bound[i]) {
                items.push_back(item);
            } else if (starts_with(item, "CAST(") && item.ends_with(own_alias)) {
                // The old alias is cut off and the feature's put in its place: "CAST(id AS BIGINT)
                // AS id" bound to USER_ID becomes "CAST(id AS BIGINT) AS USER_ID". Appending alone
                // would leave two aliases.
                items.push_back(item.substr(0, item.size() - own_alias.size()) + " AS " + feature_id);
            } else {
                // An item without an alias of its own just gets one: "id" becomes "id AS USER_ID".
                items.push_back(item + " AS " + feature_id);
            }
        }
        const std::string query = render_select_query(select_prefix(language), items, from);

        auto params = std::make_shared<Dict>();
        // The literal is given the type QUERY, which sets it apart from an ordinary text value.
        params->set(Value("query"), Value(Expression::Literal(Value(query), Value("QUERY"))));
        // The feature list is carried over unchanged, in the order in which the select items were
        // written.
        params->set(Value("features"), Value(features_e));
        feature->function = "BIND_SQL";
        feature->params = params;
        lf.set(name, feature);
    }
}

// Connects both rewrites to their passes in the fetch driver. The context argument goes unused
// because the rewrites take the language from the container, and the empty Value returned means
// the result is the edited container itself.
void install_source_rewrites() {
    install_fetch_rewrite(RewritePass::REWRITE_EXTERNAL_TABLE, [](LocalFeatures& lf, const FetchRewriteContext&) {
        rewrite_external_table(lf);
        return Value();
    });
    install_fetch_rewrite(RewritePass::REWRITE_BIND_COLUMNS, [](LocalFeatures& lf, const FetchRewriteContext&) {
        rewrite_bind_columns(lf);
        return Value();
    });
}

}  // namespace velmora
