/*
 * Works in two steps on the same container. The first replaces an external feature by a query
 * feature, whose SQL gains a packed column, and an extract feature that reads this column under
 * the old name, so readers of that name need no change. The second turns the query feature's join
 * condition from a reference to a feature into SQL text. It needs feature types and finds its work
 * by the function names the first step assigns, so it has to run afterwards.
 */
#include "translator/rewrites/external_call_rewrite.hpp"

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/enums.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/list_utils.hpp"
#include "shared/text.hpp"
#include "translator/dependencies.hpp"
#include "translator/missing_argument.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/rewrites/rewrite_support.hpp"
#include "translator/sql/feature_patterns.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

using rewrites::inner_exprs;
using rewrites::make_feature;
using rewrites::printed_list;

namespace {

// DataFusion names the fields of a ROW(...) c0, c1, ... and casts one struct
// to another by field name, so there the row is packed under its fields'
// names, each read by the name the query gives its column.
const char* const kWrapQuery =
    "\n                SELECT {{ 'AS STRUCT ' if language == LanguageEnum.BIGQUERY else '' }}*, "
    "{% if named %}named_struct("
    "{% for field in fields %}{{ field }}{% if not loop.last %}, {% endif %}{% endfor %})"
    "{% else %}{{ 'STRUCT' if language == LanguageEnum.BIGQUERY else 'ROW' }}"
    "({% for field in fields %}{{ field }}{% if not loop.last %},{% endif %}{% endfor %}){% endif %} AS final_row "
    "FROM ({{ query }})\n            ";

// The fields the request's EXTRACT features read from `source`, lower-cased,
// each once in the order first read.
std::vector<std::string> fields_read_from(const std::string& source, LocalFeatures& lf) {
    // Given EXTRACT features that read B from the source and then the array [a, b], the result is
    // b, a: names are lower-cased first, so spellings that differ in case count as one field.
    Value fields = Value::list();
    for (const auto& [name, feature] : lf.all_items()) {
        if (feature->function != "EXTRACT") continue;
        ExprPtr base = get_feature_param(name, "base", lf);
        // An EXTRACT whose base is a computed expression, or another feature, says nothing about
        // this source.
        if (!base->is_identifier() || base->get_value_identifier() != source) continue;
        ExprPtr read = get_feature_param(name, "fields", lf);
        if (read->is_empty()) continue;
        if (read->is_array()) {
            for (const ExprPtr& item : inner_exprs(read, lf)) fields.items().push_back(Value(to_lower(item->get_value_str())));
        } else {
            fields.items().push_back(Value(to_lower(read->get_value_str())));
        }
    }
    std::vector<std::string> out;
    const Value distinct = deduplicate_preserve_order(fields);
    for (const Value& v : distinct.items()) out.push_back(v.as_str());
    return out;
}

// Whether the name is among the container's final nodes; final nodes that are unset or no sequence
// count as none, and entries that are not text are passed over.
bool is_final_node(const std::string& name, const LocalFeatures& lf) {
    if (!lf.final_nodes.is_sequence()) return false;
    for (const Value& v : lf.final_nodes.items())
        if (v.is_str() && v.as_str() == name) return true;
    return false;
}

}  // namespace

// For a feature EXT declared as ROW(a, b) of which the request reads only b, DuckDB gets SELECT *,
// ROW(b) AS final_row FROM (the query) in EXT_QUERY, and EXT becomes the extract typed as a row of
// b alone. The packed fields and the row type are both built from the same list, in the same
// order, and must stay in step.
void external_call_rewrite(LocalFeatures& lf) {
    if (!rewrites::any_feature_calls(lf, {"EXTERNAL_SQL", "EXTERNAL_VIEW"})) return;
    for (const auto& [name, feature] : lf.all_items()) {
        if (feature->function != "EXTERNAL_SQL" && feature->function != "EXTERNAL_VIEW") continue;
        ExprPtr query = get_feature_param(name, "query", lf);
        ExprPtr on_condition = get_feature_param(name, "on_condition", lf);
        ExprPtr type_param = get_feature_param(name, "type", lf);

        // Checked before the value is read below, so a missing type is reported as a missing
        // argument and not as a wrong type.
        require_argument(name, "type", lf);
        const Value location = feature_name_to_location(name, &lf);
        const Value extensions = make_dict({{"feature_name", Value(name)}});
        // What is no type at all is refused as a type that is no row.
        TypePtr declared = type_from_value(type_param->get_value());
        if (!declared || !declared->is_row())
            throw UserException("EXTERNAL-INVALID-TYPE",
                                "The type returned by EXTERNAL functions must be ROW, not " +
                                    (declared ? declared->serialize(LanguageEnum::OLVEX) : std::string("None")) + ".",
                                location, extensions);
        const bool view = feature->function == "EXTERNAL_VIEW";
        const std::string query_name = to_upper(name + "_query");
        const std::string extract_name = to_upper(name + "_extract");

        // Declared fields by lower-cased name; a repeated name keeps its first
        // place and takes the later type.
        std::vector<std::string> declared_names;
        // Keyed by lower-cased name because the fields read are looked up in lower case too;
        // ROW(Id BIGINT) is found as id.
        Dict declared_types;
        for (const RowFieldPtr& field : declared->get_row_inner_type()) {
            const std::string lower = to_lower(field->name());
            if (!declared_types.contains(Value(lower))) declared_names.push_back(lower);
            declared_types.set(Value(lower), type_value(field->field_type()));
        }
        std::vector<std::string> selected;
        // A final node is an output of the request itself, so its row keeps the declared fields in
        // their declared order. Otherwise the row shrinks to what the EXTRACT features read, which
        // may be nothing.
        if (is_final_node(name, lf)) {
            for (const RowFieldPtr& field : declared->get_row_inner_type()) selected.push_back(to_lower(field->name()));
        } else {
            selected = fields_read_from(name, lf);
        }
        RowFields row;
        for (const auto& field : selected) {
            const Value* type = declared_types.get(Value(field));
            // Reached when an EXTRACT asks for a field the type does not declare; the message
            // lists the declared names to choose from.
            if (!type)
                throw UserException("FIELD-NOT-FOUND",
                                    "Field " + field + " not found in type_param. Please choose among dict_keys(" +
                                        printed_list(declared_names) + ")",
                                    location, extensions);
            row.push_back(RowField::make(field, type_from_value(*type)));
        }

        // Of the original properties only is_impure is carried over, and both halves of the split
        // receive it.
        Value properties = Value(std::make_shared<Dict>());
        if (const Value* impure = feature->properties ? feature->properties->get(Value("is_impure")) : nullptr)
            properties.as_dict().set(Value("is_impure"), *impure);

        // Built under a name ending in _EXTRACT and renamed to the input's own name at the end.
        // Its source is the query feature's name and its column is the alias final_row written by
        // the wrapping template, so these texts have to change together.
        FeaturePtr extract = make_feature(extract_name, view ? "EXTERNAL_VIEW_EXTRACT" : "EXTERNAL_SQL_EXTRACT",
                                          {{"source", Expression::Identifier(query_name)},
                                           {"column", Expression::LiteralVarchar("final_row")},
                                           {"type", Expression::LiteralType(RowType::make(std::move(row)))}},
                                         properties);

        Dict values;
        // A field that is no plain name (a dot, a reserved word) is quoted, as
        // the columns of inline rows that it reads are.
        Value fields = Value::list();
        // Quoting needs a definite dialect, so an unset language is treated as DuckDB here. The
        // template below still receives None for it and then takes the ROW form, which agrees.
        const LanguageEnum language = lf.language().value_or(LanguageEnum::DUCKDB);
        // With no fields selected there is nothing to name, and the template falls back to an
        // empty ROW().
        const bool named = language == LanguageEnum::DATAFUSION && !selected.empty();
        for (const auto& field : selected) {
            if (named) {
                // One entry holds two arguments of named_struct: the field name as an escaped
                // string literal, then the column as an identifier. A field id gives 'id',
                // followed by the column that holds it.
                fields.items().push_back(Value("'" + sql_literal_string(Value(field), language) + "', " +
                                               bound_column_identifier(query->get_value_str(), field, language)));
            } else {
                fields.items().push_back(Value(identifier_when_needed(field, language)));
            }
        }
        values.set(Value("fields"), fields);
        values.set(Value("named"), Value(named));
        values.set(Value("query"), Value(query->get_value_str()));
        values.set(Value("language"), lf.language() ? enum_value(*lf.language()) : Value());
        values.set(Value("LanguageEnum"), language_enum_object());
        const std::string wrapped = TemplateCompiled(kWrapQuery).render(values);
        // The source table is optional on the incoming feature; when absent, the query feature
        // carries an empty expression in its place.
        const Value* source_table = feature->params->get(Value("source_table"));
        FeaturePtr query_feature =
            make_feature(query_name, view ? "EXTERNAL_VIEW_QUERY" : "EXTERNAL_SQL_QUERY",
                         {{"query", Expression::LiteralVarchar(wrapped)},
                          {"on_condition", on_condition},
                          {"source_table", source_table ? require_expr(*source_table, "source_table")
                                                        : Expression::Empty()}},
                         properties);

        // The old feature goes first, then the extract takes over its name. Renaming the object
        // before setting it keeps the feature's own name equal to its key in the container.
        lf.pop(name);
        lf.set(query_name, query_feature);
        extract->name = name;
        lf.set(name, extract);
    }
}

// Replaces a condition that names a feature by SQL text rendered from that feature and what it
// depends on. Once rewritten the parameter is a text literal and no longer an identifier, so a
// second run leaves it alone.
void write_join_conditions(LocalFeatures& lf, LanguageEnum language) {
    if (!rewrites::any_feature_calls(lf, {"EXTERNAL_SQL_QUERY", "EXTERNAL_VIEW_QUERY"})) return;
    const std::optional<FunctionTemplateGetter> templates = matching_function_template(language);
    // A language without a matching set of function templates cannot be rendered, and the
    // conditions keep their feature references.
    if (!templates) return;
    for (const auto& [name, feature] : lf.all_items()) {
        if (feature->function != "EXTERNAL_SQL_QUERY" && feature->function != "EXTERNAL_VIEW_QUERY") continue;
        const ExprPtr condition = feature->param("on_condition");
        // Conditions already given as text, and absent ones, need no rendering.
        if (!condition || !condition->is_identifier()) continue;
        const std::string condition_name = condition->get_value_identifier();
        const FeaturePtr condition_feature = lf.get(condition_name);
        // Rendering relies on types, so a condition feature that is missing, untyped or of unknown
        // type is left for a run on a typed container.
        if (!condition_feature || !condition_feature->feature_type || condition_feature->feature_type->is_unknown())
            continue;

        // The inputs are the source CTE's columns; everything computed from
        // them is written out.
        std::vector<std::string> inputs;
        Value references = Value::dict();
        std::vector<std::string> reached = get_upstream_dependencies(ValueList{Value(condition_name)}, lf, nullptr, false);
        // The condition is added to its own dependencies because it may itself be an input, such
        // as a boolean column used directly as the join condition.
        reached.push_back(condition_name);
        for (const auto& reached_name : reached) {
            const FeaturePtr f = lf.get(reached_name);
            if (!f || (f->function != "INPUT" && f->function != "INPUT_TRANSFORM_L")) continue;
            inputs.push_back(reached_name);
            // Keyed by the identifier as the dialect writes it, since that is the text the wrapper
            // below is handed during rendering.
            references.as_dict().set(Value(sql_identifier(reached_name, language)), Value(feature_pattern_text(reached_name)));
        }
        JexprSettings settings;
        // The container must already be owned by a shared pointer here; one created on the stack
        // cannot be passed to the renderer this way.
        settings.local_features = std::static_pointer_cast<LocalFeatures>(lf.shared_from_this());
        settings.language = language;
        // Inputs are listed as explicit nodes so that they stay references, while the features
        // computed from them are expanded inline.
        settings.explicit_nodes = std::make_shared<const ExplicitNames>(inputs);
        settings.get_function_template_func = *templates;
        // Swaps the identifier of an input for its reference pattern and passes other identifiers
        // through unchanged. The map is captured by value because the lambda is stored in a
        // Callable.
        settings.identifier_wrapper =
            Value(std::make_shared<Callable>("join_reference", [references](const ValueList& args, const Dict&) {
                const Value* reference = references.as_dict().get(args.at(0));
                return reference ? *reference : args.at(0);
            }));
        const std::string text = jexpr_render(settings, Value(condition), JexprCall{});

        // The parameters are copied before the change and go into a copy of the feature, so other
        // holders of the old feature object keep the unrendered condition.
        auto params = std::make_shared<Dict>(*feature->params);
        params->set(Value("on_condition"), Value(Expression::LiteralVarchar(text)));
        Dict update;
        update.set(Value("params"), Value(params));
        lf.set(name, feature->model_copy(update));
    }
}

}  // namespace velmora
