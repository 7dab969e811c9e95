#include "translator/query/transform_u.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/functions/function_accessors.hpp"
#include "datamodel/types.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "shared/value_codec.hpp"
#include "translator/dependencies.hpp"
#include "translator/inference/nested_generators.hpp"
#include "translator/query/cte_writers.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/rewrites/rewrite_support.hpp"
#include "translator/query/template_functions.hpp"
#include "translator/sql/array_slice.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

std::mutex runner_mutex;
NestedRequestRunner& runner() {
    static NestedRequestRunner installed;
    return installed;
}

}  // namespace

Value run_nested_request(const NestedRequest& request) {
    NestedRequestRunner run;
    {
        std::lock_guard lock(runner_mutex);
        run = runner();
    }
    if (!run)
        throw ApplicationException("NESTED-REQUEST-RUNNER-NOT-INSTALLED",
                                   "No runner of nested requests is installed for reference " + request.reference + ".");
    return run(request);
}

namespace {

Value detail(const Value& details, const char* key) {
    if (!details.is_dict()) throw ApplicationException("DATA-NOT-FOUND", "The nested request returned no outputs.");
    const Value* v = details.as_dict().get(Value(key));
    if (!v) throw KeyError(key);
    return *v;
}

std::vector<ExprPtr> inner(const ExprPtr& expr, const LocalFeatures* lf) { return rewrites::inner_exprs(expr, *lf); }

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

FeaturePtr simple_feature(const std::string& name, const std::string& function, std::shared_ptr<Dict> params) {
    Dict fields;
    fields.set(Value("name"), Value(name));
    fields.set(Value("function"), Value(function));
    fields.set(Value("params"), Value(std::move(params)));
    return create_feature_or_raise(fields);
}

FeaturePtr typed_input(const std::string& name, const TypePtr& type) {
    auto params = std::make_shared<Dict>();
    params->set(Value("type"), Value(Expression::LiteralType(type ? type : unknown_type())));
    return simple_feature(name, "INPUT", params);
}

RowFields row_fields_of(const std::string& feature_name, const LocalFeatures& lf) {
    TypePtr type = get_feature_type(feature_name, lf);
    if (!type || !type->is_array_of_rows())
        throw UserException("TRANSFORM-FROM-NOT-ARRAY-OF-ROWS",
                            "The array of feature_name=" + feature_name + " is not an array of rows.");
    return type->get_array_inner_type()->get_row_inner_type();
}

void add_entities(LocalFeatures& out, const RowFields& fields) {
    for (const RowFieldPtr& field : fields)
        if (auto entity = field->field_type()->get_entity(); entity && !entity->empty())
            out.set(upper(*entity), simple_feature(upper(*entity), "ENTITY", std::make_shared<Dict>()));
}

// The USING query as written: it is parsed again by the nested request, which
// reads its quoted strings itself.
std::string query_text(const std::string& feature_name, LocalFeatures& lf) {
    return py_str(get_feature_param(feature_name, "raw_query", lf)->get_value());
}

std::vector<std::string> import_names(const std::string& feature_name, LocalFeatures& lf) {
    std::vector<std::string> out;
    for (const auto& e : inner(get_feature_param(feature_name, "imports", lf), &lf)) out.push_back(py_str(e->get_value()));
    return out;
}

Value container_value(const LocalFeaturesPtr& lf) { return Value(std::static_pointer_cast<Object>(lf)); }

Value callable(std::string name, Callable::Fn fn) {
    return Value(std::static_pointer_cast<Object>(std::make_shared<Callable>(std::move(name), std::move(fn))));
}

LocalFeaturesPtr parsed_arg(const ValueList& args, const Dict& kwargs) {
    const Value* v = call_arg(args, kwargs, 0, "local_features");
    LocalFeaturesPtr lf = v ? local_features_of_value(*v) : nullptr;
    if (!lf) throw TypeError("the local-features hook takes a LocalFeatures");
    return lf;
}

}  // namespace

// imports | parsed | injected: a later container's feature replaces an
// earlier one of the same name; the parsed container keeps its settings.
LocalFeaturesPtr merged_with_parsed(const LocalFeatures& imports, const LocalFeaturesPtr& parsed,
                                    const LocalFeatures& injected) {
    // The injected inputs replace what the query defines under their names,
    // so a definition there (SELECT v * 10 AS v over a field v) would be
    // dropped without a word: it is refused instead, as a feature defined
    // from itself is at the top level.
    for (const auto& name : injected.keys()) {
        if (!parsed->contains(name)) continue;
        const std::string defined = get_feature_function(name, *parsed);
        if (defined != get_feature_function(name, injected))
            throw UserException("TRANSFORM-INPUT-REDEFINED",
                                "The USING query of a TRANSFORM defines " + name +
                                    ", which is already an input of that query (a field of the elements or a "
                                    "carried feature). Give the output another name");
    }
    LocalFeaturesPtr merged = parsed->union_with(LocalFeatures());
    auto ordered = imports.union_with(*parsed)->union_with(injected);
    for (const auto& name : merged->keys()) merged->pop(name);
    merged->update(*ordered);
    return merged;
}

NestedRequestRunner install_nested_request_runner(NestedRequestRunner run) {
    std::lock_guard lock(runner_mutex);
    NestedRequestRunner before = std::move(runner());
    runner() = std::move(run);
    return before;
}

// ------------------------------------------------------------------ inference

LocalFeaturesPtr transform_function_for_transform_u_inference(const std::string& feature_name, LocalFeatures& lf) {
    const RowFields fields = row_fields_of(get_feature_param(feature_name, "from", lf)->get_value_identifier(), lf);
    auto out = std::make_shared<LocalFeatures>();
    add_entities(*out, fields);
    for (const RowFieldPtr& field : fields) out->set(upper(field->name()), typed_input(upper(field->name()), field->field_type()));
    return out;
}

void check_import_purity(const std::string& feature_name, const std::vector<std::string>& dependencies,
                         LocalFeatures& lf) {
    std::set<std::string> known(dependencies.begin(), dependencies.end());
    std::set<std::string> expanded;
    // Each pass only adds names, and each EXTEND feature is expanded once,
    // so the passes end.
    for (bool added = true; added;) {
        added = false;
        std::vector<std::string> list{feature_name};
        list.insert(list.end(), known.begin(), known.end());
        for (const auto& name : list) {
            FeaturePtr f = get_feature(name, lf);
            if (f->function != "EXTEND" || expanded.count(name)) continue;
            expanded.insert(name);
            for (const char* param : {"features", "binding_features"}) {
                ExprPtr e = f->param(param);
                if (!e || !e->is_not_empty()) continue;
                std::vector<std::string> names;
                for (const auto& x : inner(e, &lf))
                    if (x->is_identifier() && !known.count(x->get_value_identifier()))
                        names.push_back(x->get_value_identifier());
                if (names.empty()) continue;
                ValueList nodes;
                for (const auto& n : names) nodes.push_back(Value(n));
                std::set<std::string> fresh(names.begin(), names.end());
                for (auto& n : get_upstream_dependencies(nodes, lf, nullptr, true)) fresh.insert(std::move(n));
                for (const auto& n : fresh)
                    if (known.insert(n).second) added = true;
            }
        }
    }
    std::vector<std::string> all{feature_name};
    all.insert(all.end(), known.begin(), known.end());
    for (const auto& name : all) {
        const Value* impure = get_feature(name, lf)->properties->get(Value("is_impure"));
        if (impure && impure->truthy())
            throw UserException("TRANSFORM-IMPORT-FEATURE-NOT-PURE",
                                "Imported feature " + feature_name +
                                    " is not pure and cannot be used in a TRANSFORM function. Use EXTEND() to import "
                                    "the result of " +
                                    feature_name + " as a field before applying the TRANSFORM.");
    }
}

LocalFeaturesPtr determine_imports_and_their_dependencies(const std::vector<std::string>& imports, LocalFeatures& lf,
                                                          const LocalFeatures* provided) {
    auto out = std::make_shared<LocalFeatures>();
    // A feature the nested request receives as an input holds the outer
    // row's value: what the outer query computed it from (its bindings and
    // sources among them) must not come in, or the nested query reads those
    // as a second source and pairs every element with every outer row.
    LocalFeaturesPtr walk = provided ? lf.union_with(*provided) : nullptr;
    for (const auto& name : imports) {
        out->set(name, get_feature(name, lf));
        const std::vector<std::string> deps = get_upstream_dependencies({Value(name)}, lf, nullptr, true);
        check_import_purity(name, deps, lf);
        if (!walk) {
            for (const auto& d : deps) out->set(d, get_feature(d, lf));
            continue;
        }
        for (const auto& d : get_upstream_dependencies({Value(name)}, *walk, nullptr, true))
            out->set(d, get_feature(d, *walk));
    }
    return out;
}

std::vector<std::string> additional_dependencies_transform_u(const std::string& feature_name, const LocalFeatures& lf) {
    std::vector<std::string> out;
    FeaturePtr f = get_feature(feature_name, lf);
    if (ExprPtr keys = f->param("feature_keys"))
        for (const auto& e : inner(keys, &lf)) out.push_back(e->get_value_identifier());
    return out;
}

TypePtr query_transform_u_return_output_type(const std::string& feature_name, LocalFeatures& lf) {
    const auto language = lf.language();
    if (!language) throw ApplicationException("LANGUAGE-NOT-SET", "Language is not set in local_features");
    NestedRequest request;
    request.query = query_text(feature_name, lf);
    LocalFeaturesPtr injected = transform_function_for_transform_u_inference(feature_name, lf);
    LocalFeaturesPtr imports = determine_imports_and_their_dependencies(import_names(feature_name, lf), lf, injected.get());
    request.language = *language;
    request.reference = "inference_for_" + feature_name;
    request.options = {"transform_u", "inference_only"};
    request.transform_funcs = make_dict(
        {{"local_features_parsing", callable("local_features_parsing", [imports, injected](const ValueList& args,
                                                                                          const Dict& kwargs) {
              return container_value(merged_with_parsed(*imports, parsed_arg(args, kwargs), *injected));
          })}});
    const Value outputs = detail(run_nested_request(request), "query_outputs");
    RowFields fields;
    for (const Value& pair : outputs.items()) {
        if (!pair.is_sequence() || pair.items().size() != 2)
            throw ValueError("an output of the nested request must be a (name, type) pair");
        fields.push_back(RowField::make(py_str(pair.items()[0]), deserialize_type(py_str(pair.items()[1]))));
    }
    return array_type(RowType::make(std::move(fields)));
}

// ------------------------------------------------------------------ the CTE

namespace {

const char* const kTransformU =
    "WITH\n"
    "{{ unnest_cte_name }} AS (\n"
    "{{ unnest_text }}\n"
    "),\n"
    "TRANSFORMATION AS (\n"
    "{{ final_query }}\n"
    "{% if features_key %}"
    "),\n"
    "PACKING AS (\n"
    "SELECT\n"
    "{{ packing_keys }}\n"
    "{{ packed }}\n"
    "FROM TRANSFORMATION\n"
    "GROUP BY {% for k in features_key %}{{ wi(k) }}{{ ', ' if not loop.last }}{% endfor %}\n"
    ")\n"
    "SELECT\n"
    "{% for k in features_key %}s.{{ wi(k) }}, {% endfor %}\n"
    "{% for a in features_any_value %}s.{{ wi(a) }}, {% endfor %}\n"
    "{{ packed_or_empty }} AS {{ feature_final_sql }}\n"
    "FROM {{ cte_source_name }} s\n"
    "LEFT JOIN PACKING p ON {% for k in features_key %}(p.{{ wi(k) }} IS NOT DISTINCT FROM s.{{ wi(k) }})"
    "{{ ' AND ' if not loop.last }}{% endfor %}"
    "{% else %}"
    ")\n"
    "SELECT\n"
    "{% for a in features_any_value %}s.{{ wi(a) }}, {% endfor %}\n"
    "{{ packed_or_empty }} AS {{ feature_final_sql }}\n"
    "FROM {{ cte_source_name }} s\n"
    "CROSS JOIN (\n"
    "SELECT\n"
    "{{ packed }}\n"
    "FROM TRANSFORMATION\n"
    ") p"
    "{% endif %}";

// The nested SQL carries neither OFFSET nor LIMIT: they cut the packed array.
// Without them the array passes through a slice from its first element.
const std::string kPacked =
    std::string("{% if sliced %}") + kArraySliceOpen + "{% else %}{{ slice_name }}({% endif %}\n"
    "    ARRAY_AGG(\n"
    "        {{ struct_text }}\n"
    "        {% if ne(internal_query_attributes.order_by) %}ORDER BY "
    "{% for k, d, n in zip(internal_query_attributes.order_by.get_inner_exprs(local_features=local_features), "
    "internal_query_attributes.order_by_asc_desc.get_inner_exprs(local_features=local_features), "
    "internal_query_attributes.order_by_nulls.get_inner_exprs(local_features=local_features)) %}"
    "{{ jexpr(k) }}{% if ne(d) %} {{ jexpr(d) }}{% endif %}{% if ne(n) %} NULLS {{ jexpr(n) }}{% endif %}"
    "{{ ', ' if not loop.last }}{% endfor %}{% endif %}\n"
    "    )"
    "{% if sliced %}" + kArraySliceClose + "{% else %},\n    {{ default_start }},\n    9999999\n){% endif %}"
    " AS {{ feature_final_sql }}";

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
    return out;
}

std::string wi_text(const Value& wi, const std::string& name) { return py_str(wi.as_object()->call({Value(name)}, Dict())); }

// A name these texts write bare stays bare where the dialect reads it as it
// stands; any other name is quoted, and on DataFusion, which folds bare names
// to lower case, every name is.
std::string name_text(LanguageEnum language, const Value& wi, const std::string& name) {
    return language != LanguageEnum::DATAFUSION && is_plain_identifier(name, language) ? name : wi_text(wi, name);
}

// A field of the unnested element: the struct's own (lower-case) field name
// on DataFusion.
std::string element_field(LanguageEnum language, const Value& wi, const std::string& name) {
    if (is_plain_identifier(name, language)) return "st." + name;
    return "st." + wi_text(wi, language == LanguageEnum::DATAFUSION ? lower(name) : name);
}

// The rows whose arrays are unnested. The keys are every INPUT the array
// reads, so rows with equal keys hold equal arrays: unnesting each of them
// would pack its elements once per row into the one group the keys share.
// One row per key tuple is read instead, and one row in all for a constant
// array. An explicit KEY groups the elements of all its rows on purpose, so
// every row is read.
std::string unnest_source(LanguageEnum language, const Value& wi, const std::vector<std::string>& keys,
                          const std::vector<std::string>& any_value, const std::string& base, bool explicit_key,
                          const std::string& previous) {
    if (explicit_key) return previous;
    const std::string any = language == LanguageEnum::DATAFUSION ? "FIRST_VALUE" : "ANY_VALUE";
    std::vector<std::string> group;
    for (const auto& k : keys) group.push_back(wi_text(wi, k));
    std::vector<std::string> columns = group;
    for (const auto& a : any_value)
        if (a != base) columns.push_back(any + "(" + wi_text(wi, a) + ") AS " + wi_text(wi, a));
    if (std::find(keys.begin(), keys.end(), base) == keys.end()) {
        const std::string b = language == LanguageEnum::DUCKDB ? wi_text(wi, base) : name_text(language, wi, base);
        columns.push_back(any + "(" + b + ") AS " + b);
    }
    std::string out = "(\nSELECT " + joined(columns, ", ") + "\nFROM " + previous;
    if (!group.empty()) out += "\nGROUP BY " + joined(group, ", ");
    return out + "\n) AS src";
}

std::string unnest_text(LanguageEnum language, const Value& wi, const std::vector<std::string>& carried_names,
                        const std::string& base, const RowFields& fields, const std::string& source) {
    std::string carried;
    for (const auto& n : carried_names) carried += wi_text(wi, n) + ", ";
    std::vector<std::string> field_list;
    for (const RowFieldPtr& f : fields)
        // The nested query reads each field as an input named in upper case;
        // only DataFusion tells the case of a quoted name apart (a stored
        // array's fields come back in lower case).
        field_list.push_back(element_field(language, wi, f->name()) + " as " +
                             name_text(language, wi, language == LanguageEnum::DATAFUSION ? upper(f->name()) : f->name()));
    const std::string base_sql = name_text(language, wi, base);
    switch (language) {
        case LanguageEnum::DUCKDB:
            // Each element is spread one level into its fields: a recursive
            // unnest would spread a field that is itself a row as well.
            return "SELECT\n" + carried + "\nUNNEST(st)\nFROM (\nSELECT " + carried + "UNNEST(" + wi_text(wi, base) +
                   ") AS st\nFROM " + source + "\n)";
        case LanguageEnum::TRINO:
            return "SELECT\n" + carried + "\nt.*\nFROM " + source + "\nLEFT JOIN UNNEST(" + base_sql + ") as t ON TRUE";
        case LanguageEnum::BIGQUERY:
            return "SELECT\n" + carried + "\n" + joined(field_list, ", ") + "\nFROM " + source + ", UNNEST(" + base_sql +
                   ") as st";
        case LanguageEnum::DATAFUSION:
            return "WITH\nUNNESTING AS (\nSELECT\n" + carried + "\nunnest(" + base_sql + ") as st\nFROM " + source +
                   "\n)\nSELECT\n" + carried + "\n" + joined(field_list, ", ") + "\nFROM UNNESTING";
        default:
            return "LANGUAGE NOT SUPPORTED: " + py_str(enum_value(language));
    }
}

std::string struct_text(LanguageEnum language, const Value& wi, const RowFields& fields) {
    std::vector<std::string> a, b;
    switch (language) {
        case LanguageEnum::DUCKDB:
            for (const auto& f : fields)
                a.push_back(identifier_when_needed(lower(f->name()), language) + " := " + wi_text(wi, f->name()));
            return "STRUCT_PACK(" + joined(a, ", ") + ")";
        case LanguageEnum::TRINO:
            for (const auto& f : fields) {
                a.push_back(wi_text(wi, f->name()));
                b.push_back(identifier_when_needed(lower(f->name()), language) + " " +
                            f->field_type()->serialize(LanguageEnum::TRINO));
            }
            return "CAST(ROW(" + joined(a, ", ") + ") AS ROW(" + joined(b, ", ") + "))";
        case LanguageEnum::BIGQUERY:
            for (const auto& f : fields)
                a.push_back(wi_text(wi, f->name()) + " AS " + identifier_when_needed(lower(f->name()), language));
            return "STRUCT(" + joined(a, ", ") + ")";
        case LanguageEnum::DATAFUSION:
            // DataFusion cannot cast a struct to one with other field names,
            // so the fields are named where the struct is built.
            for (const auto& f : fields)
                a.push_back("'" + sql_literal_string(Value(lower(f->name())), LanguageEnum::DATAFUSION) + "', CAST(" +
                            wi_text(wi, f->name()) + " AS " + f->field_type()->serialize(LanguageEnum::DATAFUSION) + ")");
            return "named_struct(" + joined(a, ", ") + ")";
        default:
            return "UNKNOWN LANGUAGE";
    }
}

// The integer of an OFFSET or LIMIT clause of the USING query, or none when
// the clause is not given.
std::optional<int64_t> clause_integer(const QueryAttributes& attributes, const char* clause, const Value& jexpr) {
    const ExprPtr e = attributes.clause(clause);
    if (!e || e->is_empty()) return std::nullopt;
    const std::string text = py_str(jexpr.as_object()->call({Value(std::static_pointer_cast<Object>(e))}, Dict()));
    int64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 0)
        throw ApplicationException("TRANSFORM-SLICE-NOT-INTEGER",
                                   std::string("The ") + clause + " of a TRANSFORM query must be a non-negative integer, not " + text);
    return n;
}

// The packed array of a row of the previous layer. A NULL array stays NULL
// and an empty one empty: nothing of the USING query reaches them, neither
// an aggregate's one row over no elements nor the all-NULL row Trino's outer
// unnest gives an empty or NULL array. Without an explicit KEY the keys
// determine the array, so the row's own array decides; under a KEY the
// array packs the elements of every row sharing the key, and only a row that
// finds no elements there is told apart by its own array.
std::string packed_or_empty(LanguageEnum language, const std::string& packed, const std::string& array,
                            bool explicit_key) {
    if (explicit_key) return "COALESCE(" + packed + ", CASE WHEN " + array + " IS NOT NULL THEN ARRAY[] END)";
    const char* length = language == LanguageEnum::DUCKDB     ? "len"
                         : language == LanguageEnum::BIGQUERY ? "ARRAY_LENGTH"
                                                              : "cardinality";
    return "CASE WHEN " + array + " IS NULL THEN NULL WHEN " + length + "(" + array + ") = 0 THEN ARRAY[] ELSE COALESCE(" +
           packed + ", ARRAY[]) END";
}

// The keys as the packing selects them. DataFusion's hash join derives a
// filter from the bounds of its build side's keys and pushes it into the
// other side, and it cannot compare two equal arrays or rows there: the
// join fails ("Uncomparable values") once the rows hold one such key twice
// and the packing orders its elements. A key read through FIRST_VALUE is an
// aggregate's result, below which no filter is pushed; over its own group
// it is the key itself.
std::string packing_keys(LanguageEnum language, const Value& wi, const std::vector<std::string>& keys,
                         const LocalFeatures& lf) {
    bool nested = false;
    if (language == LanguageEnum::DATAFUSION)
        for (const auto& k : keys) {
            const TypePtr type = get_feature_type(k, lf);
            nested = nested || (type && !type->is_scalar());
        }
    std::string out;
    for (const auto& k : keys) {
        const std::string name = wi_text(wi, k);
        out += (nested ? "FIRST_VALUE(" + name + ") AS " + name : name) + ", ";
    }
    return out;
}

std::string slice_name(LanguageEnum language) {
    switch (language) {
        case LanguageEnum::TRINO: return "SLICE";
        case LanguageEnum::DUCKDB:
        case LanguageEnum::BIGQUERY:
        case LanguageEnum::DATAFUSION: return "ARRAY_SLICE";
        default: return "UNKNOWN LANGUAGE";
    }
}

}  // namespace

std::string query_transform_u(const std::string& T, const std::vector<std::string>& features_to_report,
                              const StageParams& jinja_params, const std::string& /*reference*/,
                              const LocalFeaturesPtr& lf) {
    std::vector<std::string> keys;
    for (const auto& e : inner(get_feature_param(T, "feature_keys", *lf), lf.get())) keys.push_back(e->get_value_feature_name());
    std::vector<std::string> report;
    for (const auto& list : {features_to_report, keys})
        for (const auto& n : list)
            if (std::find(report.begin(), report.end(), n) == report.end()) report.push_back(n);
    std::vector<std::string> any_value;
    for (const auto& n : features_to_report)
        if (std::find(keys.begin(), keys.end(), n) == keys.end()) any_value.push_back(n);

    const auto language = lf->language();
    if (!language) throw ApplicationException("LANGUAGE-NOT-SET", "Language is not set in local_features");
    const std::string base = get_feature_param(T, "from", *lf)->get_value_identifier();
    const RowFields base_fields = row_fields_of(base, *lf);
    jinja_params.require(StageParam::WI);
    const Value& wi = jinja_params.wi;
    const std::string source_cte = name_text(*language, wi, "CTE_SOURCE_" + T);

    // The features of the nested request: the entities, the carried features
    // and the element's fields as INPUT features, bound to the source CTE.
    auto injected = std::make_shared<LocalFeatures>();
    add_entities(*injected, base_fields);
    std::vector<std::string> input_names;
    for (const auto& r : report) {
        injected->set(upper(r), typed_input(upper(r), get_feature_type(r, *lf)));
        input_names.push_back(upper(r));
    }
    for (const RowFieldPtr& f : base_fields) {
        injected->set(upper(f->name()), typed_input(upper(f->name()), f->field_type()));
        input_names.push_back(upper(f->name()));
    }
    std::vector<std::string> quoted;
    for (const auto& n : input_names) quoted.push_back("\"" + n + "\"");
    const std::string source_sql = std::string("SELECT ") + (*language == LanguageEnum::BIGQUERY ? "AS STRUCT " : "") +
                                   joined(quoted, ", ") + "\nFROM " + source_cte;
    auto bind_params = std::make_shared<Dict>();
    bind_params->set(Value("query"), Value(Expression::Literal(Value(source_sql), Value("QUERY"))));
    bind_params->set(Value("features"), Value(Expression::IdentifierList(input_names)));
    injected->set("SOURCE_IMPORT", simple_feature("SOURCE_IMPORT", "BIND_SQL", bind_params));

    LocalFeaturesPtr imports = determine_imports_and_their_dependencies(import_names(T, *lf), *lf, injected.get());
    NestedRequest request;
    request.query = query_text(T, *lf);
    request.language = *language;
    request.reference = T;
    request.options = {"transform_u"};
    request.transform_funcs = make_dict(
        {{"local_features_parsing",
          callable("local_features_parsing",
                   [imports, injected, keys](const ValueList& args, const Dict& kwargs) {
                       LocalFeaturesPtr parsed = parsed_arg(args, kwargs);
                       LocalFeaturesPtr merged = merged_with_parsed(*imports, parsed, *injected);
                       // Every aggregation is computed per key value, every
                       // window partitioned by the keys.
                       for (const auto& [name, f] : parsed->all_items()) {
                           const std::string fn = get_feature_function(name, *parsed);
                           const char* param = is_aggregate_function(fn) ? "group_by"
                                               : is_window_function(fn) ? "partition_by"
                                                                        : nullptr;
                           if (!param) continue;
                           ExprPtr grouping = get_feature_param(name, param, *parsed);
                           // A window written without PARTITION BY has no
                           // list to add the keys to: they become its partition.
                           if (!grouping->is_array()) {
                               f->params->set(Value(param), Value(std::make_shared<ArrayExpr>()));
                               grouping = get_feature_param(name, param, *parsed);
                           }
                           ValueList& items = grouping->get_inner_exprs(parsed.get()).items();
                           for (const auto& k : keys) items.push_back(Value(std::make_shared<IdentifierExpr>(k)));
                       }
                       return container_value(merged);
                   })},
         {"query_attributes", callable("query_attributes", [lf, keys](const ValueList& args, const Dict& kwargs) {
              const Value* qa = call_arg(args, kwargs, 0, "query_attributes");
              auto attributes = qa ? object_as<QueryAttributes>(*qa) : nullptr;
              if (!attributes) throw TypeError("the query-attributes hook takes a QueryAttributes");
              // The packing reads only the keys from the transformed rows; the
              // carried features come from the previous layer. Selecting them
              // here too would make an aggregation of the USING query group
              // by them as well, finer than by its key.
              ValueList& items = attributes->clause("select")->get_inner_exprs(lf.get()).items();
              for (const auto& k : keys) items.push_back(Value(std::make_shared<IdentifierExpr>(k)));
              return *qa;
          })}});
    const Value details = run_nested_request(request);
    const Value sql = detail(details, "query_sql");
    if (!sql.is_str()) throw TypeError("the nested request's query_sql must be a str");
    auto internal = object_as<QueryAttributes>(detail(details, "query_attributes"));
    if (!internal) throw TypeError("the nested request's query_attributes must be a QueryAttributes");

    // The rows the transform joins back to: one per row of the previous layer
    // (the source CTE holds one per element and would repeat them).
    jinja_params.require(StageParam::CTE_PREFIX);
    jinja_params.require(StageParam::LAYER);
    const std::string previous_cte = jinja_params.cte_prefix + std::to_string(jinja_params.layer - 1);
    const bool explicit_key = !is_empty_expr_universal(*get_feature_param(T, "by", *lf), *lf);
    Dict params;
    params.set(Value("internal_query_attributes"), Value(std::static_pointer_cast<Object>(internal)));
    params.set(Value("final_query"), sql);
    params.set(Value("final_feature_name"), Value(T));
    params.set(Value("feature_final_sql"), Value(name_text(*language, wi, T)));
    params.set(Value("unnest_cte_name"), Value(source_cte));
    params.set(Value("cte_source_name"), Value(previous_cte));
    params.set(Value("features_key"), names_value(keys));
    params.set(Value("packing_keys"), Value(packing_keys(*language, wi, keys, *lf)));
    params.set(Value("features_any_value"), names_value(any_value));
    params.set(Value("feature_base_name"), Value(base));
    params.set(Value("unnest_text"),
               Value(unnest_text(*language, wi, [&] {
                         std::vector<std::string> c = any_value;
                         c.insert(c.end(), keys.begin(), keys.end());
                         return c;
                     }(), base, base_fields,
                                       unnest_source(*language, wi, keys, any_value, base, explicit_key, previous_cte))));
    params.set(Value("packed_or_empty"), Value(packed_or_empty(*language, "p." + name_text(*language, wi, T),
                                                               "s." + wi_text(wi, base), explicit_key)));
    params.set(Value("struct_text"), Value(struct_text(*language, wi, row_fields_of(T, *lf))));
    params.set(Value("slice_name"), Value(slice_name(*language)));
    params.set(Value("default_start"), Value(*language == LanguageEnum::BIGQUERY ? "0" : "1"));
    jinja_params.require(StageParam::JEXPR);
    const Value& jexpr = jinja_params.jexpr;
    const std::optional<int64_t> offset = clause_integer(*internal, "offset", jexpr);
    const std::optional<int64_t> limit = clause_integer(*internal, "limit", jexpr);
    params.set(Value("sliced"), Value(offset.value_or(0) > 0 || limit.has_value()));
    params.set(Value("slice_offset"), Value(offset.value_or(0)));
    params.set(Value("slice_limit"), limit ? Value(*limit) : Value());
    params.set(Value("local_features"), Value(std::static_pointer_cast<Object>(lf)));
    static const TemplateCompiled packed(kPacked);
    params.set(Value("packed"), Value(jinja_params.render(packed, &params)));
    static const TemplateCompiled tpl(kTransformU);
    return jinja_params.render(tpl, &params);
}

void install_transform_u_generators() {
    inference::NestedTypeGenerators generators = inference::nested_type_generators();
    generators.query_transform_u_return_output_type = [](const std::string& name, LocalFeatures& lf) {
        return query_transform_u_return_output_type(name, lf);
    };
    inference::install_nested_type_generators(generators);
}

}  // namespace velmora
