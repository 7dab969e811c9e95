#include "translator/query/transform_l.hpp"

#include <algorithm>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/misc/query_attributes.hpp"
#include "datamodel/types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"
#include "translator/fetch.hpp"
#include "translator/query/cte_writers.hpp"
#include "translator/inference/nested_generators.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/rewrites/rewrite_support.hpp"

namespace velmora {

namespace {

std::vector<ExprPtr> inner(const ExprPtr& expr, const LocalFeatures* lf) { return rewrites::inner_exprs(expr, *lf); }

std::vector<std::string> dependency_names(const Feature& feature) {
    std::vector<std::string> out;
    if (feature.dependencies)
        for (const auto& [key, _] : feature.dependencies->items()) out.push_back(py_str(key));
    return out;
}

void push_once(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

const char* const kTransformL =
    "\n{{ cte_prefix }}{{ layer }} AS (\nWITH\nsource_transform AS (\n    SELECT\n        "
    "{% for n in features_non_affected %}\n\t{{ wi(n) }}, {% endfor %}"
    "\n        {{ feature_from }} as intermediary_array\n    FROM {{ cte_prefix }}{{ layer - 1 }}\n),\n"
    "transform_queries AS (\n    {{ indent(external_sql, 2) }}\n)\nSELECT\n    "
    "{% for n in features_non_affected %}\n\t{{ wi(n) }} AS {{ wi(n) }}, {% endfor %}"
    "\n    feature_transformed AS {{ feature_final }}\nFROM transform_queries\n)"
    "{% if layer != last_layer %}, \n{% endif %}";

}  // namespace

ExprPtr new_name_list_param(const std::vector<std::string>& names) {
    return Expression::Literal(names_value(names), Value("ARRAYVARCHAR"));
}

bool has_aggregate_dependencies(const std::string& field_name, const LocalFeatures& lf) {
    for (const auto& dep : dependency_names(*get_feature(field_name, lf)))
        if (is_aggregate_function(get_feature_function(dep, lf))) return true;
    return false;
}

std::vector<std::string> get_direct_dependencies(const std::vector<std::string>& field_names, const LocalFeatures& lf) {
    std::vector<std::string> out;
    for (const auto& name : field_names)
        for (const auto& dep : dependency_names(*get_feature(name, lf))) push_once(out, dep);
    return out;
}

LocalFeaturesPtr compute_local_fields_with_inferred_attributes_transform_l(const std::string& feature_final,
                                                                           const LocalFeatures& lf) {
    const std::string function = get_feature_function(feature_final, lf);
    if (function != "TRANSFORM_L")
        throw UserException("FUNCTION-NOT-TRANSFORM-L", "Function for feature_final='" + feature_final +
                                                            "' should be TRANSFORM_L, not " + function + ".");
    TypePtr from_type = get_feature_param_type(feature_final, "from", lf);
    LocalFeatures inputs;
    for (const RowFieldPtr& field : from_type->get_array_inner_type()->get_row_inner_type()) {
        auto params = std::make_shared<Dict>();
        params->set(Value("type"), Value(Expression::LiteralType(field->field_type())));
        Dict fields;
        fields.set(Value("name"), Value(field->name()));
        fields.set(Value("function"), Value("INPUT_TRANSFORM_L"));
        fields.set(Value("params"), Value(params));
        inputs.set(field->name().empty() ? "UNKNOWN" : field->name(), create_feature_or_raise(fields));
    }
    LocalFeatures own;
    for (const auto& e : inner(get_feature_param(feature_final, "fields", lf), &lf)) {
        FeaturePtr field = feature_of_value(e->get_value());
        if (!field) throw TypeError("a TRANSFORM_L field must hold a feature");
        own.set(field->name, field);
    }
    LocalFeaturesPtr both = inputs.union_with(own)->clone();
    both->set_language(lf.language());
    both->set_final_nodes(names_value(both->keys()));
    both->prepare_query();
    return both;
}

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
        const std::string name =
            alias.is_str() && !alias.as_str().empty() ? alias.as_str() : py_str(selected[i]->get_value());
        (has_aggregate_dependencies(name, fields) ? with_aggregates : plain).push_back(name);
        if (is_aggregate_function(get_feature_function(name, fields))) aggregates.push_back(name);
    }
    Dict out;
    if (plain.empty() && with_aggregates.empty()) return out;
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

std::string query_transform_l(const std::string& feature_final, const Dict& jinja_params,
                              const LocalFeaturesPtr& lf,
                              const std::optional<std::vector<std::string>>& features_non_affected,
                              std::optional<LanguageEnum> language) {
    if (!language) throw ApplicationException("LANGUAGE-NOT-SET", "language should not be None.");
    if (!features_non_affected)
        throw ApplicationException("FEATURES-NON-AFFECTED-NOT-SET", "features_non_affected should not be None.");
    check_array_mode_language(language);
    const std::string feature_from = py_str(get_feature_param(feature_final, "from", *lf)->get_value());
    LocalFeaturesPtr fields = compute_local_fields_with_inferred_attributes_transform_l(feature_final, *lf);
    auto attributes = QueryAttributes::from_keywords(*get_feature(feature_final, *lf)->params);
    if (attributes->clause("select")->is_empty())
        throw UserException("TRANSFORM-L-SELECT-EMPTY",
                            "The TRANSFORM_L function requires at least one field to be selected.");
    ExprPtr order_by = attributes->clause("order_by"), directions = attributes->clause("order_by_asc_desc"),
            nulls = attributes->clause("order_by_nulls");
    if (order_by->is_not_empty() && directions->is_not_empty() && nulls->is_not_empty()) {
        const size_t n = inner(order_by, lf.get()).size();
        if (n != inner(directions, lf.get()).size() || n != inner(nulls, lf.get()).size())
            throw ApplicationException("ORDER-BY-AND-ORDER-BY-ASC-DESC-MISMATCH",
                                       "The number of elements in order_by and order_by_asc_desc should be the same.");
    }
    FetchSqlQueryArgs args;
    args.query_attributes = attributes;
    args.local_features_specific = fields->clone();
    args.features_non_affected = features_non_affected;
    args.language = language;
    args.options = std::vector<std::string>{"transform_a"};
    args.reference = "transform";
    const std::string external_sql = fetch_sql_query(args)->query;

    static const TemplateCompiled tpl(kTransformL);
    Dict params = jinja_params;
    params.set(Value("external_sql"), Value(external_sql));
    params.set(Value("features_non_affected"), names_value(*features_non_affected));
    params.set(Value("feature_final"), Value(feature_final));
    params.set(Value("feature_from"), Value(feature_from));
    return tpl.render(params);
}

void install_transform_l_generators() {
    inference::NestedTypeGenerators generators = inference::nested_type_generators();
    generators.compute_local_fields_with_inferred_attributes_transform_l =
        [](const std::string& name, const LocalFeaturesPtr& lf) {
            return compute_local_fields_with_inferred_attributes_transform_l(name, *lf);
        };
    generators.compute_explicit_fields_transform_l = [](const std::string& name, LocalFeatures& lf) {
        return compute_explicit_fields_transform_l(name, lf);
    };
    inference::install_nested_type_generators(generators);
}

}  // namespace velmora
