/*
 * Builds the text that reads an array of rows element by element, runs it as a nested request to
 * learn the result's type, and wraps a finished query so that its rows come back as one array.
 * Typing has a side effect: the nested request's SQL is stored on the feature. The wrapper works
 * from StageParams alone, with one template for Trino and another for the other dialects. Both
 * output-type functions are handed to the type inference by the installer at the end.
 */
#include "translator/query/transform_c.hpp"

#include "datamodel/types.hpp"
#include "registry/expression_types.hpp"
#include "registry/feature_lookup.hpp"
#include "shared/enums.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/inference/nested_generators.hpp"
#include "translator/query/cte_writers.hpp"
#include "translator/query/query_plan.hpp"
#include "translator/query/transform_a.hpp"
#include "translator/query/transform_u.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

// An identifier names a feature, so its type is looked up by that name; any other expression works
// out its own type with the local features as context. The caller has to handle a null result.
TypePtr type_of_node(const ExprPtr& node, const LocalFeatures& lf) {
    if (node->is_identifier()) return get_feature_type(node->get_value_identifier(), lf);
    return node->get_type(&lf);
}

// A scalar by its name; an array or a row by its whole text, so that the
// input declares the element column's full type.
std::string type_name(const Type& type) {
    if (auto scalar = dynamic_cast<const ScalarType*>(&type)) return scalar->name();
    return type.serialize(LanguageEnum::OLVEX);
}

// The fields' names in `language` (bare when plain, else quoted), each after
// `before`.
std::string joined(const RowFields& fields, const std::string& before, const std::string& separator,
                   LanguageEnum language) {
    // The separator goes before each name but the first: fields a and b with "UNNEST." and ", "
    // give "UNNEST.a, UNNEST.b". No fields give an empty text.
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i ? separator : "") + before + identifier_when_needed(fields[i]->name(), language);
    return out;
}

// The UNNEST query of the dialect that yields one row per element.
std::string unnest_query(LanguageEnum language, const std::string& array, const RowFields& fields) {
    switch (language) {
        case LanguageEnum::DUCKDB:
        case LanguageEnum::DATAFUSION:
            return "\nSELECT " + joined(fields, "UNNEST.", ", ", language) + " FROM UNNEST(" + array + ")\n        ";
        // Trino's UNNEST spreads a row over several columns, so the alias list has to name every
        // field, in the row's order.
        case LanguageEnum::TRINO:
            return "\nSELECT u.* FROM UNNEST(" + array + ") AS u(" + joined(fields, "", ", ", language) + ")\n        ";
        case LanguageEnum::BIGQUERY:
            return "\nSELECT AS STRUCT " + joined(fields, "", ", ", language) + " FROM UNNEST(" + array + ")\n        ";
        // A dialect without an UNNEST form above stops the translation here, with its name in the
        // error.
        default:
            throw KeyError("LanguageEnum." + enum_name(language));
    }
}

// Folds the rows of the wrapped query into one array. DuckDB's form
// (STRUCT_PACK, ARRAY_SLICE) serves every dialect but Trino, which has
// neither and writes typed rows and `slice` instead. The wrapped query has
// already applied its OFFSET and LIMIT, so the slice starts at the first
// row whatever the offset.
#define VL_TRANSFORM_C_ORDER_BY                                                                               \
    "{% if query_attributes.order_by.is_not_empty() %}ORDER BY "                                            \
    "{% for k, d, n in zip(query_attributes.order_by.get_inner_exprs(local_features=local_features), "        \
    "query_attributes.order_by_asc_desc.get_inner_exprs(local_features=local_features), "                     \
    "query_attributes.order_by_nulls.get_inner_exprs(local_features=local_features)) %}{{ jexpr(k) }}"        \
    "{% if ne(d) %} {{ jexpr(d) }}{% endif %}{% if ne(n) %} NULLS {{ jexpr(n) }}{% endif %}"                  \
    "{{ ', ' if not loop.last }}{% endfor %}{% endif %}"
// The last argument is an inclusive end for DuckDB's ARRAY_SLICE but a length for Trino's slice.
// Counted from 1 the two are the same number, so LIMIT 5 gives "1, 5" in both. Without a LIMIT the
// fixed large number stands in as the bound.
#define VL_TRANSFORM_C_SLICE_END                                                                              \
    "\n                    ),\n                    {{ slice_start }},\n                    "                    \
    "{% if query_attributes.limit.is_not_empty() %}{{ jexpr(query_attributes.limit) }}{% else %}999999999"    \
    "{% endif %}\n                ) AS {{ final_feature_sql }}\n            FROM TRANSFORMATION\n        "

// The ORDER BY is repeated inside ARRAY_AGG because SQL does not promise that rows read from a CTE
// keep their order. select_items and packed_fields are paired by position, so they must have the
// same length and order.
const char* const kWrapper =
    "\n            WITH TRANSFORMATION AS (\n                {{ final_query }}"
    "\n            )\n            SELECT\n                ARRAY_SLICE(\n                    ARRAY_AGG(\n"
    "                        STRUCT_PACK({% for s, f in zip(select_items, packed_fields) %}{{ f }} := {{ jexpr(s) }}"
    "{{ ', ' if not loop.last }}{% endfor %})\n                        " VL_TRANSFORM_C_ORDER_BY VL_TRANSFORM_C_SLICE_END;

// Trino's ROW constructor takes values without names, so the CAST supplies each field's name and
// type. Both lists run over the same select_items and therefore line up.
const char* const kWrapperTrino =
    "\n            WITH TRANSFORMATION AS (\n                {{ final_query }}"
    "\n            )\n            SELECT\n                slice(\n                    array_agg(\n"
    "                        CAST(ROW({% for s in select_items %}{{ jexpr(s) }}{{ ', ' if not loop.last }}{% endfor %})"
    " AS ROW({% for s in select_items %}{{ wi(s.get_value()|lower) }} {{ gt(s) }}{{ ', ' if not loop.last }}"
    "{% endfor %}))\n                        " VL_TRANSFORM_C_ORDER_BY VL_TRANSFORM_C_SLICE_END;

}  // namespace

// Joins three pieces: an INPUT declaration per row field, a BIND_SQL that fills those inputs, and
// the feature's raw query. For an array xs with fields a and b under DuckDB, (a, b) is bound to
// SELECT UNNEST.a, UNNEST.b FROM UNNEST(xs).
std::string compute_transform_c_olvex_mapping_part_in_with(const std::string& feature_name, LanguageEnum language,
                                                           const LocalFeatures& lf) {
    ExprPtr from = get_feature_param(feature_name, "from", lf);
    TypePtr type = type_of_node(from, lf);
    if (!type || !type->is_array_of_rows())
        throw UserException("TRANSFORM-FROM-NOT-ARRAY-OF-ROWS",
                            "The array of feature_name=" + feature_name + " is not an array of rows.");
    const RowFields fields = type->get_array_inner_type()->get_row_inner_type();
    // The query inside BIND_SQL is quoted for the target dialect, while the declared names around
    // it are quoted for the language itself. Mixing the two would break names that need quotes.
    const std::string query =
        unnest_query(language, identifier_when_needed(from->get_value_identifier(), language), fields);
    std::string text = "\nWITH\n";
    for (const RowFieldPtr& field : fields)
        text += identifier_when_needed(field->name(), LanguageEnum::OLVEX) + " := INPUT(" +
                type_name(*field->field_type()) + "),\n";
    text += "\n(" + joined(fields, "", ", ", LanguageEnum::OLVEX) + ") := BIND_SQL(\n    " + query + "\n)";
    const std::string raw = py_str(get_feature_param(feature_name, "raw_query", lf)->get_value());
    // The text already opened a WITH, so the raw query's own one is cut off (5 characters) and its
    // definitions continue the list after a comma. "WITH y := a SELECT y" goes on as "y := a
    // SELECT y".
    if (raw.rfind("WITH ", 0) == 0) return text + ", \n" + raw.substr(5);
    return text + "\n" + raw;
}

// Errors from the mapping part or the nested request are not caught here, so they reach the caller
// as they are.
TypePtr nested_transform_output_type(const std::string& feature_name, LocalFeatures& lf,
                                     const TransformMappingPart& mapping_part, const std::string& option) {
    // The mapping part is written for one dialect, so the language must be known before it is
    // called.
    const auto language = lf.language();
    if (!language) throw ApplicationException("LANGUAGE-NOT-SET", "Language is not set in local_features");
    NestedRequest request;
    request.query = mapping_part(feature_name, *language, lf);
    request.language = *language;
    request.debug_mode = false;
    request.reference = feature_name;
    request.options = {option};
    // The pointers taken below point into this value, so it has to live until the last of them has
    // been read.
    const Value details = run_nested_request(request);
    // The feature keeps the nested query's SQL, which its template embeds.
    if (const Value* sql = details.is_dict() ? details.as_dict().get(Value("query_sql")) : nullptr;
        sql && sql->is_text())
        if (const FeaturePtr feature = lf.get(feature_name)) feature->nested_query_sql = sql->as_str();
    // Missing SQL is tolerated above, but without the outputs there is no type to build, so their
    // absence is an error.
    const Value* outputs = details.is_dict() ? details.as_dict().get(Value("query_outputs")) : nullptr;
    if (!outputs) throw KeyError("query_outputs");
    if (!outputs->is_sequence()) throw TypeError("the nested request's query_outputs is no sequence");
    RowFields fields;
    for (const Value& pair : outputs->items()) {
        if (!pair.is_sequence() || pair.items().size() != 2)
            throw ValueError("an output of the nested request must be a (name, type) pair");
        // A pair such as ("total", "BIGINT") becomes a field total of scalar type BIGINT. Fields
        // keep the order of the outputs.
        fields.push_back(RowField::make(py_str(pair.items()[0]), scalar_type(py_str(pair.items()[1]))));
    }
    return array_type(RowType::make(std::move(fields)));
}

TypePtr query_transform_c_return_output_type(const std::string& feature_name, LocalFeatures& lf) {
    return nested_transform_output_type(feature_name, lf, compute_transform_c_olvex_mapping_part_in_with, "transform_c");
}

std::string query_final_wrapper_transform_c(const StageParams& jp, const std::string& final_query,
                                            const Value& reference) {
    // Function-local statics compile each template once, on the first call, and later calls reuse
    // them.
    static const TemplateCompiled generic(kWrapper);
    static const TemplateCompiled trino(kWrapperTrino);
    // These checks come first because query_attributes and local_features are used below without a
    // test.
    jp.require(StageParam::LANGUAGE);
    jp.require(StageParam::QUERY_ATTRIBUTES);
    jp.require(StageParam::LOCAL_FEATURES);
    const LanguageEnum language = jp.language;
    const LocalFeaturesPtr& lf = jp.local_features;
    ExprPtr s = jp.query_attributes->clause("select");
    Dict params;
    params.set(Value("final_query"), Value(final_query));
    params.set(Value("final_feature_name"), reference);
    // A stored feature's name holds its namespace's dots.
    const std::string final_name = py_str(reference);
    params.set(Value("final_feature_sql"), Value(identifier_when_needed(final_name, language)));
    // A query without a select clause gives an empty list, and then packed_fields is empty too.
    Value items = s ? s->get_inner_exprs(lf.get()) : Value::list();
    // The struct's fields take the selected names in lower case, quoted
    // unless plain.
    Value packed = Value::list();
    // One packed name is added per item, which keeps the two lists in step for the template's zip.
    // A selected Total is packed as total.
    for (const Value& item : items.items()) {
        const std::string field = to_lower(py_str(expr_of_value(item)->get_value()));
        packed.items().push_back(Value(identifier_when_needed(field, language)));
    }
    // The loop above reads items, so moving it into the params has to wait until here.
    params.set(Value("select_items"), std::move(items));
    params.set(Value("packed_fields"), std::move(packed));
    // BigQuery counts array positions from 0, the other dialects from 1.
    params.set(Value("slice_start"), Value(language == LanguageEnum::BIGQUERY ? "0" : "1"));
    return jp.render(language == LanguageEnum::TRINO ? trino : generic, &params);
}

void install_transform_ac_generators() {
    // Starts from the generators already installed and replaces two of them, so those set by
    // another installer, such as the one for TRANSFORM_L, are kept.
    inference::NestedTypeGenerators generators = inference::nested_type_generators();
    generators.query_transform_c_return_output_type = [](const std::string& name, LocalFeatures& lf) {
        return query_transform_c_return_output_type(name, lf);
    };
    generators.query_transform_a_return_output_type = [](const std::string& name, LocalFeatures& lf) {
        return query_transform_a_return_output_type(name, lf);
    };
    inference::install_nested_type_generators(generators);
}

}  // namespace velmora
