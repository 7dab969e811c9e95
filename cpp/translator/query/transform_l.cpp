/*
 * Turns a lambda transform's USING query into params of the feature, then turns those params into
 * a CTE that computes the new array. Completion reads the query through a nested request, refuses
 * what the element query cannot express, and stores the fields, the selection and the other
 * clauses. The later functions read these params back, so a transform written as a query has to be
 * completed before its local fields, explicit fields or SQL are asked for. The local fields
 * combine the row's fields, as inputs, with the stored ones, and both typing and SQL generation
 * can draw on them.
 */
#include "translator/query/transform_l.hpp"

#include <algorithm>
#include <set>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/definition_locations.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "datamodel/types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"
#include "translator/dependencies.hpp"
#include "translator/fetch.hpp"
#include "translator/query/cte_writers.hpp"
#include "translator/inference/nested_generators.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/query/transform_u.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

namespace {

// The pointer is dereferenced at once, so lf must not be null.
std::vector<ExprPtr> inner(const ExprPtr& expr, const LocalFeatures* lf) { return rewrites::inner_exprs(expr, *lf); }

// A feature whose dependencies have not been set gives an empty list, the same as one that reads
// nothing.
std::vector<std::string> dependency_names(const Feature& feature) {
    std::vector<std::string> out;
    if (feature.dependencies)
        for (const auto& [key, _] : feature.dependencies->items()) out.push_back(py_str(key));
    return out;
}

// Keeps the order of first appearance, which a sorted set would lose: adding b, a, b gives b, a.
void push_once(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// Layer 3 reads from the CTE of layer 2, names the source array intermediary_array, and runs the
// element query on that. The element query must therefore yield a column feature_transformed as
// well as every non-affected column, since the outer SELECT reads them from it. query_transform_l
// does not set layer, last_layer or cte_prefix, so they must come from the StageParams it renders
// with. The comma is left out after the last layer, where no further CTE follows.
const char* const kTransformL =
    "\n{{ cte_prefix }}{{ layer }} AS (\nWITH\nsource_transform AS (\n    SELECT\n        "
    "{% for n in features_non_affected %}\n\t{{ wi(n) }}, {% endfor %}"
    "\n        {{ feature_from }} as intermediary_array\n    FROM {{ cte_prefix }}{{ layer - 1 }}\n),\n"
    "transform_queries AS (\n    {{ indent(external_sql, 2) }}\n)\nSELECT\n    "
    "{% for n in features_non_affected %}\n\t{{ wi(n) }} AS {{ wi(n) }}, {% endfor %}"
    "\n    feature_transformed AS {{ feature_final }}\nFROM transform_queries\n)"
    "{% if layer != last_layer %}, \n{% endif %}";

Value callable(std::string name, Callable::Fn fn) {
    return Value(std::static_pointer_cast<Object>(std::make_shared<Callable>(std::move(name), std::move(fn))));
}

// A param counts as not given when it is absent, when its expression is empty, or when it is an
// array without elements, so an empty key list is not mistaken for a KEY clause.
bool is_given(const Feature& feature, const char* param, const LocalFeatures& lf) {
    const Value* held = feature.params->get(Value(param));
    const ExprPtr expr = held ? expr_of_value(*held) : nullptr;
    if (!expr || expr->is_empty()) return false;
    return !expr->is_array() || !inner(expr, &lf).empty();
}

// Builds a feature called `name` that does nothing but read the feature `read`, which lets one
// value be reached under two names.
FeaturePtr alias_of(const std::string& name, const std::string& read) {
    auto params = std::make_shared<Dict>();
    params->set(Value("feature"), Value(Expression::Identifier(read)));
    Dict fields;
    fields.set(Value("name"), Value(name));
    fields.set(Value("function"), Value("ALIAS"));
    fields.set(Value("params"), Value(params));
    return create_feature_or_raise(fields);
}

Value location_of(const std::string& feature_final, const LocalFeatures& lf) {
    return feature_name_to_location(feature_final, &lf);
}

// A lambda transform's USING query as written: its own features, before any
// rewrite, and the clauses of its SELECT.
struct UsingQuery {
    LocalFeaturesPtr features;
    std::shared_ptr<QueryAttributes> clauses;
};

// The USING query is read by a nested request that knows the element's
// fields as inputs (`injected`, named as the query names them), as the
// unnest method's query is: its parse gives the query's own features and
// its SELECT the clauses, and its typing refuses what the query cannot mean.
UsingQuery read_using_query(const std::string& feature_final, LocalFeatures& lf, const LocalFeaturesPtr& injected,
                            LanguageEnum language) {
    // The hooks run inside the nested request and their return values go to it, so they pass their
    // findings back through these shared boxes. Each box holds null until its hook has run.
    auto parsed = std::make_shared<LocalFeaturesPtr>();
    auto attributes = std::make_shared<std::shared_ptr<QueryAttributes>>();
    auto no_imports = std::make_shared<LocalFeatures>();
    NestedRequest request;
    request.query = py_str(get_feature_param(feature_final, "raw_query", lf)->get_value());
    request.language = language;
    request.reference = "lambda_for_" + feature_final;
    request.options = {"inference_only"};
    request.transform_funcs = make_dict(
        {{"local_features_parsing",
          callable("local_features_parsing",
                   [parsed, injected, no_imports](const ValueList& args, const Dict& kwargs) {
                       const Value* given = call_arg(args, kwargs, 0, "local_features");
                       LocalFeaturesPtr container = given ? local_features_of_value(*given) : nullptr;
                       if (!container) throw TypeError("the local-features hook takes a LocalFeatures");
                       *parsed = container->clone();
                       // The copy for the caller was taken before this merge, so it holds the
                       // query's features without the injected inputs. The request itself goes on
                       // with the merged set, where the element's fields can be resolved.
                       return Value(std::static_pointer_cast<Object>(
                           merged_with_parsed(*no_imports, container, *injected)));
                   })},
         {"query_attributes", callable("query_attributes", [attributes](const ValueList& args, const Dict& kwargs) {
              // An object of another class casts to null and is refused below. The argument is
              // handed back unchanged, because this hook only looks at it.
              const Value* given = call_arg(args, kwargs, 0, "query_attributes");
              if (given && given->is_object())
                  *attributes = std::dynamic_pointer_cast<QueryAttributes>(given->as_object());
              if (!*attributes) throw TypeError("the query-attributes hook takes a QueryAttributes");
              return *given;
          })}});
    // The response itself is not needed; what counts is what the hooks stored. If either of them
    // was never called, its box is still null and the check below reports it.
    run_nested_request(request);
    if (!*parsed || !*attributes)
        throw ApplicationException("TRANSFORM-L-QUERY-NOT-READ",
                                   "The USING query of " + feature_final + " gave no features or no SELECT.");
    return {*parsed, *attributes};
}

// Whether the feature `name` reads `target`, itself or through the
// query's own features.
bool reads_feature(const std::string& name, const std::string& target, const LocalFeatures& features) {
    // Walks the dependencies with a stack instead of recursion. With avg2 := total / 2, asking
    // whether avg2 reads total takes avg2 off the stack, pushes total, and finds it on the next
    // turn. A feature also counts as reading itself.
    std::vector<std::string> pending{name};
    std::set<std::string> seen;
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        if (at == target) return true;
        // Skipping names already visited ends the walk on circular definitions and saves work on
        // shared ones.
        if (!seen.insert(at).second) continue;
        const FeaturePtr f = features.get(at);
        // A name the query does not define, such as an input of the element, has nothing further
        // to follow.
        if (!f) continue;
        for (const auto& [_, param] : f->params->items())
            if (ExprPtr e = expr_of_value(param))
                for (const auto& read : extract_dependencies_from_expr(*e, features, false)) pending.push_back(read);
    }
    return false;
}

// What the element query cannot carry is refused where the TRANSFORM is
// written. Its SQL cuts the array from its first element and sorts NULLs
// first (last for a descending key), whatever the query asks, so an OFFSET
// or a NULLS placement would be dropped without a word; and it folds the
// elements with one aggregate at most, which every selected field must
// then read (the unnest method takes all of these).
void refuse_what_an_element_query_cannot_do(const std::string& feature_final, const UsingQuery& query,
                                            const LocalFeatures& lf) {
    const QueryAttributes& clauses = *query.clauses;
    bool placed = false;
    // The list can hold empty entries for keys that ask for no placement, so the entries are
    // tested one by one, not the list as a whole. One key with a placement is enough for a
    // refusal.
    for (const ExprPtr& nulls : inner(clauses.clause("order_by_nulls"), &lf)) placed = placed || nulls->is_not_empty();
    if (clauses.clause("offset")->is_not_empty() || placed)
        throw UserException("TRANSFORM-LAMBDA-CLAUSE-NOT-SUPPORTED",
                            std::string("TRANSFORM with METHOD LAMBDA does not take ") +
                                (placed ? "NULLS FIRST or NULLS LAST" : "OFFSET") +
                                " in its query; METHOD UNNEST (the default) does",
                            location_of(feature_final, lf));
    // Every aggregate among the query's own features is counted, selected or not, so one that only
    // another clause uses counts as well.
    std::vector<std::string> aggregates;
    for (const auto& [name, f] : query.features->all_items())
        if (is_aggregate_function(f->function)) aggregates.push_back(name);
    if (aggregates.size() > 1)
        throw UserException("TRANSFORM-LAMBDA-AGGREGATES-NOT-SUPPORTED",
                            "The query of a TRANSFORM with METHOD LAMBDA computes one aggregate at most, not " +
                                std::to_string(aggregates.size()) + "; METHOD UNNEST (the default) takes several",
                            location_of(feature_final, lf));
    // Without an aggregate nothing is folded, so the remaining checks do not apply.
    if (aggregates.empty()) return;
    // The element fold sums the values it collects, whatever the aggregate:
    // COUNT, MIN or AVG there would answer their sum.
    const std::string& function = query.features->get(aggregates.front())->function;
    // The message drops the four characters of the prefix, so AGG_MIN is reported as MIN.
    if (function != "AGG_SUM")
        throw UserException("TRANSFORM-LAMBDA-AGGREGATES-NOT-SUPPORTED",
                            "The query of a TRANSFORM with METHOD LAMBDA computes SUM only, not " +
                                (function.starts_with("AGG_") ? function.substr(4) : function) + "; METHOD UNNEST (the default) computes it",
                            location_of(feature_final, lf));
    // With total := SUM(x), selecting total or total / 2 passes, but selecting x beside total is
    // refused: x has one value per element while total has one for all of them.
    for (const ExprPtr& item : inner(clauses.clause("select"), &lf))
        if (!reads_feature(item->get_value_identifier(), aggregates.front(), *query.features))
            throw UserException("TRANSFORM-LAMBDA-AGGREGATES-NOT-SUPPORTED",
                                "The query of a TRANSFORM with METHOD LAMBDA selects " + item->get_value_identifier() +
                                    " of each element beside the aggregate " + aggregates.front() + " over them",
                                location_of(feature_final, lf));
}

}  // namespace

// Changes the feature in place, but writes its params only at the end, after every refusal has had
// its chance. A transform refused on the way does not end up with half of its clauses set here.
void complete_transform_l_from_query(const std::string& feature_final, LocalFeatures& lf) {
    FeaturePtr feature = get_feature(feature_final, lf);
    // Each element is computed from that element alone: there is nothing to
    // group by a key nor any outer feature to bring into its query.
    if (is_given(*feature, "by", lf) || is_given(*feature, "imports", lf))
        throw UserException("TRANSFORM-LAMBDA-CLAUSE-NOT-SUPPORTED",
                            "TRANSFORM with METHOD LAMBDA computes each element of the array from that element "
                            "alone: it takes no KEY and no IMPORT clause",
                            location_of(feature_final, lf));
    const std::optional<LanguageEnum> language = lf.language();
    if (!language) throw ApplicationException("LANGUAGE-NOT-SET", "Language is not set in local_features");
    // The element query needs the dialect's lambdas: without them the
    // transform is refused where it is written, not when its CTE is.
    try {
        check_array_mode_language(language);
    } catch (const UserException& e) {
        // The language check is not told which feature it serves, so its code and message are
        // thrown again together with the feature's location.
        throw UserException(e.code(), e.message(), location_of(feature_final, lf));
    }
    // These inputs are used twice: the nested request types the query with them, and further down
    // their order pairs the query's names with the row's fields.
    LocalFeaturesPtr injected = transform_function_for_transform_u_inference(feature_final, lf);
    const UsingQuery query = read_using_query(feature_final, lf, injected, *language);
    refuse_what_an_element_query_cannot_do(feature_final, query, lf);

    // The query's features, then what it reads of the element: the element
    // inputs are named as the row's fields, which the query reads under the
    // names it gives them, so each such name that differs reads its field.
    Value literals = Value::list();
    // Wraps a feature as a literal of type FEATURE, the form from which the local-fields function
    // later unpacks it.
    auto add = [&literals](const FeaturePtr& f) {
        literals.items().emplace_back(std::make_shared<LiteralExpr>(Value(f), scalar_type("FEATURE")));
    };
    // Names that are also injected are passed over here. Entities among them are added in the next
    // loop, and the element's inputs are created anew from the row's type when the local fields
    // are computed.
    for (const auto& [name, f] : query.features->all_items())
        if (!injected->contains(name)) add(f);
    // The injected inputs come one per field, in the row's order, after the
    // entities the fields are annotated with.
    std::vector<std::string> read_as;
    for (const auto& [name, f] : injected->all_items()) {
        if (f->function == "ENTITY") add(f);
        else read_as.push_back(name);
    }
    const TypePtr from_type = get_feature_param_type(feature_final, "from", lf);
    const RowFields& row = from_type->get_array_inner_type()->get_row_inner_type();
    // Pairs names by position. If the row's second field is Price and the query reads it as price,
    // an alias price that reads Price is added. Equal names need no alias, and a name the query
    // defines itself must not get a second definition.
    for (size_t i = 0; i < row.size() && i < read_as.size(); ++i)
        if (read_as[i] != row[i]->name() && !query.features->contains(read_as[i]))
            add(alias_of(read_as[i], row[i]->name()));

    // Each selected feature names a field of the transformed rows, as it is
    // named (its alias is its own name: the field keeps a dotted name whole).
    // A field of the element selected as it is is that element input.
    Value selected = Value::list(), aliases = Value::list();
    for (const ExprPtr& item : inner(query.clauses->clause("select"), &lf)) {
        std::string name = item->get_value_identifier();
        // A name that is not found gives the list's size, which the next test rules out. With
        // read_as holding id and price, selecting price gives 1, so the row's own name for that
        // field, say Price, is stored as both selection and alias. If the query defines a feature
        // of that name, the feature wins and the name stays.
        const size_t at = static_cast<size_t>(std::find(read_as.begin(), read_as.end(), name) - read_as.begin());
        if (at < read_as.size() && at < row.size() && !query.features->contains(name)) name = row[at]->name();
        selected.items().emplace_back(Expression::Identifier(name));
        aliases.items().emplace_back(Expression::LiteralVarchar(name));
    }
    feature->params->set(Value("fields"), Value(std::make_shared<ArrayExpr>(literals)));
    feature->params->set(Value("select"), Value(std::make_shared<ArrayExpr>(selected)));
    feature->params->set(Value("select_alias"), Value(std::make_shared<ArrayExpr>(aliases)));
    // The select clause is skipped because its adapted form was stored just above and would be
    // overwritten. Empty clauses are not copied, so they do not replace a param the feature
    // already has.
    for (const std::string& clause : QueryAttributes::clause_names())
        if (clause != "select" && query.clauses->clause(clause)->is_not_empty())
            feature->params->set(Value(clause), Value(query.clauses->clause(clause)));
}

// The type is stated outright, so that even an empty list is a typed array of text.
ExprPtr new_name_list_param(const std::vector<std::string>& names) {
    return Expression::Literal(names_value(names), Value("ARRAYVARCHAR"));
}

// Looks one level deep and not at the field itself. With total := SUM(v) and share := total / 2,
// share gives true but total gives false, since total reads only v.
bool has_aggregate_dependencies(const std::string& field_name, const LocalFeatures& lf) {
    for (const auto& dep : dependency_names(*get_feature(field_name, lf)))
        if (is_aggregate_function(get_feature_function(dep, lf))) return true;
    return false;
}

// Goes one level deep and lists each name once: if a reads x and y, and b reads y and z, the
// result is x, y, z.
std::vector<std::string> get_direct_dependencies(const std::vector<std::string>& field_names, const LocalFeatures& lf) {
    std::vector<std::string> out;
    for (const auto& name : field_names)
        for (const auto& dep : dependency_names(*get_feature(name, lf))) push_once(out, dep);
    return out;
}

// Works on a set of its own: one input per field of the row, then the fields stored on the
// feature, all prepared as a query. The row's fields have to be there, because the stored fields
// refer to them by name.
LocalFeaturesPtr compute_local_fields_with_inferred_attributes_transform_l(const std::string& feature_final,
                                                                           const LocalFeatures& lf) {
    const std::string function = get_feature_function(feature_final, lf);
    if (function != "TRANSFORM_L")
        throw UserException("FUNCTION-NOT-TRANSFORM-L", "Function for feature_final='" + feature_final +
                                                            "' should be TRANSFORM_L, not " + function + ".");
    // The type is taken apart below without a test, so `from` must already be known to be an array
    // of rows.
    TypePtr from_type = get_feature_param_type(feature_final, "from", lf);
    LocalFeatures inputs;
    for (const RowFieldPtr& field : from_type->get_array_inner_type()->get_row_inner_type()) {
        auto params = std::make_shared<Dict>();
        params->set(Value("type"), Value(Expression::LiteralType(field->field_type())));
        Dict fields;
        fields.set(Value("name"), Value(field->name()));
        fields.set(Value("function"), Value("INPUT_TRANSFORM_L"));
        fields.set(Value("params"), Value(params));
        // A row field without a name is filed under UNKNOWN, while the feature made for it keeps
        // its empty name.
        inputs.set(field->name().empty() ? "UNKNOWN" : field->name(), create_feature_or_raise(fields));
    }
    LocalFeatures own;
    for (const auto& e : inner(get_feature_param(feature_final, "fields", lf), &lf)) {
        // Each entry must hold a feature, as the entries written by the completion step do;
        // anything else is a TypeError.
        FeaturePtr field = feature_of_value(e->get_value());
        if (!field) throw TypeError("a TRANSFORM_L field must hold a feature");
        own.set(field->name, field);
    }
    // The steps below alter the set, so they work on a clone of the union.
    LocalFeaturesPtr both = inputs.union_with(own)->clone();
    both->set_language(lf.language());
    // Every key is made a final node, including inputs and fields that are not selected. This and
    // the language are set before prepare_query, which works on the set as it then stands.
    both->set_final_nodes(names_value(both->keys()));
    both->prepare_query();
    return both;
}

// Sorts the selected names into the lists that later stages take. With total := SUM(v) and share
// := total / 2 both selected, total is plain and also an aggregate, while share goes with the
// fields that read aggregates. The lists become total for WHERE and GROUP BY, total and share for
// HAVING and ORDER BY, total for the aggregates, and v for their direct dependencies.
Dict compute_explicit_fields_transform_l(const std::string& feature_final, const LocalFeatures& lf) {
    LocalFeatures fields;
    for (const auto& e : inner(get_feature_param(feature_final, "fields", lf), &lf)) {
        FeaturePtr field = e->get_value_feature(&lf);
        fields.set(field->name, field);
    }
    LocalFeaturesPtr both = lf.union_with(fields);
    const auto selected = inner(get_feature_param(feature_final, "select", *both), &lf);
    const auto aliases = inner(get_feature_param(feature_final, "select_alias", *both), &lf);
    std::vector<std::string> plain, with_aggregates, aggregates;
    for (size_t i = 0; i < selected.size() && i < aliases.size(); ++i) {
        const Value alias = aliases[i]->get_value();
        // The alias is used when it is a non-empty text, otherwise the selected value itself. The
        // name is then looked up among the transform's own fields, not in the outer features.
        const std::string name =
            alias.is_str() && !alias.as_str().empty() ? alias.as_str() : py_str(selected[i]->get_value());
        (has_aggregate_dependencies(name, fields) ? with_aggregates : plain).push_back(name);
        if (is_aggregate_function(get_feature_function(name, fields))) aggregates.push_back(name);
    }
    Dict out;
    // With nothing selected the result has no keys at all, which differs from having keys with
    // empty lists.
    if (plain.empty() && with_aggregates.empty()) return out;
    // Plain names come first whatever the order of selection, so selecting share before total
    // still gives total, share.
    std::vector<std::string> having = plain;
    having.insert(having.end(), with_aggregates.begin(), with_aggregates.end());
    out.set(Value("explicit_fields_for_select"), Value(new_name_list_param({})));
    out.set(Value("explicit_fields_for_where_and_groupby"), Value(new_name_list_param(plain)));
    out.set(Value("explicit_fields_for_having_and_orderby"), Value(new_name_list_param(having)));
    out.set(Value("fields_for_aggregates"), Value(new_name_list_param(aggregates)));
    out.set(Value("fields_for_direct_dependencies_of_aggregates"),
            Value(new_name_list_param(get_direct_dependencies(aggregates, fields))));
    return out;
}

// Checks its arguments, lets fetch_sql_query write the element query from the feature's params and
// local fields, and sets the result into the layer's CTE. The feature itself must be complete by
// then, since its clauses are read straight from its params.
std::string query_transform_l(const std::string& feature_final, const StageParams& jinja_params,
                              const LocalFeaturesPtr& lf,
                              const std::optional<std::vector<std::string>>& features_non_affected,
                              std::optional<LanguageEnum> language) {
    if (!language) throw ApplicationException("LANGUAGE-NOT-SET", "language should not be None.");
    if (!features_non_affected)
        throw ApplicationException("FEATURES-NON-AFFECTED-NOT-SET", "features_non_affected should not be None.");
    // Refuses a dialect without the lambdas that the element query is built on, before any work is
    // done.
    check_array_mode_language(language);
    const std::string feature_from = py_str(get_feature_param(feature_final, "from", *lf)->get_value());
    LocalFeaturesPtr fields = compute_local_fields_with_inferred_attributes_transform_l(feature_final, *lf);
    auto attributes = QueryAttributes::from_keywords(*get_feature(feature_final, *lf)->params);
    if (attributes->clause("select")->is_empty())
        throw UserException("TRANSFORM-L-SELECT-EMPTY",
                            "The TRANSFORM_L function requires at least one field to be selected.");
    ExprPtr order_by = attributes->clause("order_by"), directions = attributes->clause("order_by_asc_desc"),
            nulls = attributes->clause("order_by_nulls");
    // The counts are compared only when all three lists are given. The entries belong together by
    // position, so two keys with a single direction are refused; otherwise a key would be left
    // without its partner.
    if (order_by->is_not_empty() && directions->is_not_empty() && nulls->is_not_empty()) {
        const size_t n = inner(order_by, lf.get()).size();
        if (n != inner(directions, lf.get()).size() || n != inner(nulls, lf.get()).size())
            throw ApplicationException("ORDER-BY-AND-ORDER-BY-ASC-DESC-MISMATCH",
                                       "The number of elements in order_by and order_by_asc_desc should be the same.");
    }
    FetchSqlQueryArgs args;
    args.query_attributes = attributes;
    // The fetch gets a clone, so whatever it does to the set stays away from the one computed
    // here.
    args.local_features_specific = fields->clone();
    // The outer SELECT takes these columns from transform_queries, so the element query has to
    // carry them through.
    args.features_non_affected = features_non_affected;
    args.language = language;
    // This is the same option text that TRANSFORM_A passes to its nested request, so code that
    // acts on it serves both paths.
    args.options = std::vector<std::string>{"transform_a"};
    args.reference = "transform";
    const std::string external_sql = fetch_sql_query(args)->query;

    // Compiled on the first call and reused after that; the params are built anew each time.
    static const TemplateCompiled tpl(kTransformL);
    Dict params;
    params.set(Value("external_sql"), Value(external_sql));
    params.set(Value("features_non_affected"), names_value(*features_non_affected));
    params.set(Value("feature_final"), Value(feature_final));
    params.set(Value("feature_from"), Value(feature_from));
    return jinja_params.render(tpl, &params);
}

void install_transform_l_generators() {
    // Replaces three entries in a copy of the installed set and puts the copy back. Starting from
    // an empty set would drop the TRANSFORM_A and TRANSFORM_C entries if they had been installed
    // earlier.
    inference::NestedTypeGenerators generators = inference::nested_type_generators();
    generators.compute_local_fields_with_inferred_attributes_transform_l =
        [](const std::string& name, const LocalFeaturesPtr& lf) {
            // The pointer is dereferenced here, so the type inference must pass local features
            // that are not null.
            return compute_local_fields_with_inferred_attributes_transform_l(name, *lf);
        };
    generators.complete_transform_l_from_query = [](const std::string& name, LocalFeatures& lf) {
        complete_transform_l_from_query(name, lf);
    };
    generators.compute_explicit_fields_transform_l = [](const std::string& name, LocalFeatures& lf) {
        return compute_explicit_fields_transform_l(name, lf);
    };
    inference::install_nested_type_generators(generators);
}

}  // namespace velmora
