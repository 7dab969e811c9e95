// The aggregate functions. Each surface form X(...) [FILTER (WHERE c)]
// [GROUP BY f, ...] is two entries: AGG_X_OP, which users see documented,
// and AGG_X, which the engine types, writes and prints. The templates write
// the call and its filter only: the aggregate query writer applies the
// grouping. AGGREGATE gathers several aggregations of one grouping; the
// aggregation rewrites create it and the writer builds its SQL itself.
#include "translator/functions/catalogue/sql_aggregate_shared.hpp"
#include "translator/sql/array_slice.hpp"

#include "shared/data_types.hpp"

namespace velmora::catalogue {

namespace aggregate {

DocParamPtr condition_param() {
    return optional_param("condition", "BOOLEAN", "The condition to filter the values before aggregation");
}
DocParamPtr feature_param() {
    return optional_param("feature", "FEATURE", "The features to group by (many features are supported)");
}

// A documented call form ending in the filter and the grouping.
DocSignaturePtr grouped(std::vector<DocParamPtr> own, DocReturnPtr result, std::vector<DocGenericTypePtr> generics) {
    own.push_back(condition_param());
    own.push_back(feature_param());
    return DocSignature::make(DocSignatureSpec{
        .parameters = std::move(own), .return_type = std::move(result), .generics_types = std::move(generics)});
}

std::vector<DocGenericTypePtr> numeric_t() { return {DocGenericType::of("T", DocGenericTypeFamily::NUMERIC)}; }

std::string notes_of(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty()) out += "\n";
        out += "- " + std::string(line);
    }
    return out;
}

Declaration operator_entry(const Member& m) {
    Op op("AGG_" + m.x + "_OP");
    op.display_name(m.x + "() GROUP BY ...")
        .category(m.category)
        .doc(OperatorDoc::create(OperatorDocSpec{.description = m.description,
                                                 .display_order = m.display_order,
                                                 .railroad_diagram = generate_aggregation_railroad(m.x),
                                                 .signatures = m.signatures,
                                                 .notes = notes_of(m.notes)}));
    if (!m.examples.empty()) op.examples(m.examples);
    return op;
}

Value texts(std::initializer_list<std::string> items) {
    ValueList out;
    for (const std::string& item : items) out.push_back(Value(item));
    return Value::list(std::move(out));
}

// AGG_X with the generated templates; `expr_params` are printed always,
// `optional` only when given.
// `own` replaces the generated text of a dialect.
Fn function_entry(const std::string& x, C category, std::initializer_list<std::string> expr_params,
                  std::initializer_list<std::string> optional,
                  std::vector<std::pair<LanguageEnum, std::string>> own) {
    Fn fn("AGG_" + x);
    std::vector<std::pair<std::string, Value>> keywords;
    if (optional.size() > 0) keywords.emplace_back("optional_params", texts(optional));
    fn.category(category).operator_form_factory("format_aggregation", {Value(x), texts(expr_params)},
                                                std::move(keywords));
    for (auto [language, text] : generate_all_aggregation_templates("AGG_" + x)) {
        for (const auto& [replaced, replacement] : own)
            if (replaced == language) text = replacement;
        fn.text_for(language, text);
    }
    return fn;
}

// DataFusion has neither MAX_BY nor MIN_BY, and its MAX and MIN take no
// count: the value at the extreme key is the first of the values ordered
// by that key, and the N extremes are the first N of them. Rows whose key is
// NULL are left out, as the other engines leave them. The key is ordered in
// parentheses: DataFusion reads a bare integer there as the number of a
// column, so MIN_BY(v, 4) would order by a fourth column that is not there.
std::string datafusion_extreme(bool largest, bool by_key) {
    const std::string value = jexpr_of("expr");
    const std::string key = by_key ? jexpr_of("expr_min_max") : value;
    const std::string ordered = value + " ORDER BY (" + key + ")" + (largest ? " DESC" : " ASC") + ")";
    const std::string kept = filter_of_keyed_rows(key);
    // Grouped, DataFusion's MIN and MAX of FLOAT or DOUBLE values answer the
    // largest finite value for an infinity (MIN of +inf gave 1.8e308) and
    // pass over NaN in MAX: such values are ordered instead, NaN after every
    // number as the other engines order it.
    const std::string first = "first_value(" + ordered + kept;
    const std::string one = by_key ? first
                                   : "{% if gto(p('expr')).is_xxxfloat() %}" + first + "{% else %}" +
                                         std::string(largest ? "MAX" : "MIN") + "(" + kept_by_filter("expr") + "){% endif %}";
    return "CAST({% if ne(p('num_values')) %}array_slice(array_agg(" + ordered + kept +
           ", 1, {{ jexpr(p('num_values')) }}){% else %}" + one + "{% endif %}" + kCast;
}

// DuckDB's MAX_BY and MIN_BY skip the rows whose value is NULL, so a NULL at
// the extreme key gave the value of the next row instead. ARG_MAX_NULL and
// ARG_MIN_NULL keep that NULL; the N extremes are the first N values ordered
// by the key, NULLs among them. Rows whose key is NULL stay out.
std::string duckdb_extreme_by(bool largest) {
    const std::string value = jexpr_of("expr");
    const std::string key = jexpr_of("expr_min_max");
    const std::string kept = filter_of_keyed_rows(key);
    return "CAST({% if ne(p('num_values')) %}list_slice(list(" + value + " ORDER BY " + key +
           (largest ? " DESC" : " ASC") + ")" + kept + ", 1, {{ jexpr(p('num_values')) }}){% else %}" +
           (largest ? "ARG_MAX_NULL(" : "ARG_MIN_NULL(") + value + ", " + key + ")" + kept + "{% endif %}" + kCast;
}

// BigQuery's MAX, MIN, MAX_BY and MIN_BY take no count: the N extremes are
// the first N values ordered by the key, of the rows that the FILTER, if
// any, keeps. MAX and MIN pass over NULL values. MAX_BY and MIN_BY leave out
// the rows without a key but keep a NULL value, carried in a STRUCT through
// IGNORE NULLS. A group with nothing to order gives NULL, as an ARRAY_AGG of
// no row does.
std::string bigquery_extreme(bool largest, bool by_key) {
    const std::string x = std::string(largest ? "MAX" : "MIN") + (by_key ? "_BY" : "");
    const std::string one = generate_aggregation_templates("AGG_" + x, LanguageEnum::BIGQUERY);
    const std::string key = kept_by_filter(by_key ? "expr_min_max" : "expr");
    const std::string kept = by_key ? "IF(" + key + " IS NULL, NULL, STRUCT(" + jexpr_of("expr") + " AS extreme))" : key;
    const std::string n_extremes = "IF(COUNT(" + key + ") = 0, NULL, ARRAY(SELECT " +
                                   (by_key ? "kept.extreme" : "kept") + " FROM UNNEST(ARRAY_AGG(" + kept +
                                   " IGNORE NULLS ORDER BY " + key + (largest ? " DESC" : " ASC") +
                                   ")) AS kept WITH OFFSET AS rank WHERE rank < {{ jexpr(p('num_values')) }} ORDER BY rank))";
    return "{% if ne(p('num_values')) %}CAST(" + n_extremes + kCast + "{% else %}" + one + "{% endif %}";
}

FunctionDocPtr hidden_doc() { return FunctionDoc::create(FunctionDocSpec{.tags = {Tag::SKIP_DOC_GENERATION}}); }

Fn& finish(Fn& fn) { return fn.inference(InferenceModeEnum::DYNAMIC).doc(hidden_doc()); }

// expr, group_by, where: the positions of the one-argument members.
Declaration single(const std::string& x, C category, std::vector<std::pair<LanguageEnum, std::string>> own) {
    Fn fn = function_entry(x, category, {"expr"}, {}, std::move(own));
    fn.positions({"expr", "group_by", "where"});
    return finish(fn);
}

// Every engine answers NULL for BOOL_AND and BOOL_OR over no value (an empty
// group, a FILTER that keeps no row, only NULLs), where the documented answer
// is TRUE (every one of no values is true) and FALSE (none is).
std::vector<std::pair<LanguageEnum, std::string>> empty_group_is(const std::string& x, std::string_view answer) {
    std::vector<std::pair<LanguageEnum, std::string>> out;
    const std::string tail = kCast;
    for (LanguageEnum language : aggregation_template_languages()) {
        std::string call = generate_aggregation_templates("AGG_" + x, language);
        call = "CAST(COALESCE(" + call.substr(5, call.size() - 5 - tail.size()) + ", " + std::string(answer) + ")" + tail;
        out.emplace_back(language, std::move(call));
    }
    return out;
}

Value out(std::string value, D type) { return Value::tuple({Value(std::move(value)), enum_value(type)}); }

std::string zip_call(std::string_view values, std::string_view select) {
    return "ZIP(ARRAY[" + std::string(values) + "] AS value).TRANSFORM(SELECT " + std::string(select) +
           ").UNWRAP_ONE()";
}

// ---- arbitrary value and arrays

Member any_value() {
    return {"ANY_VALUE", C::GROUP_BY__COLLECTION, 100, "Returns an arbitrary value from the group.",
            {grouped({param("expr", "T", "The expression to evaluate")},
                     returns("T", "An arbitrary (non-deterministic) value from the group"))},
            {"The result is non-deterministic and may differ between runs",
             "Returns NULL if all values in the group are NULL", "Supports FILTER (WHERE condition) and GROUP BY",
             "Useful when every value of the group is known to be the same",
             "Cheaper than MIN or MAX when any value will do",
             "Use MIN_BY or MAX_BY when the value must come from a particular row"},
            {catalogue::example(zip_call("1, 1, 1", "ANY_VALUE(value)"), "1", out("1", D::BIGINT), "Any value from the group")}};
}

Member array_agg() {
    return {"ARRAY_AGG", C::GROUP_BY__COLLECTION, 100, "Returns an array of the values in the group.",
            {grouped({param("expr", "T", "The expression to aggregate into an array")},
                     returns("ARRAY<T>", "Array containing all values from the group"))},
            {"Collects all values of the group into one array", "ORDER BY orders the elements of the result",
             "LIMIT restricts the number of elements", "A FILTER (WHERE condition) applies before aggregation",
             "NULL values are included in the array", "Returns an empty array for a group without values",
             "With GROUP BY, one array per group"},
            {catalogue::example(zip_call("1, 2, 3, 4, 5", "ARRAY_AGG(value)"), "ARRAY[1, 2, 3, 4, 5]",
                     out("[1, 2, 3, 4, 5]", D::ARRAYBIGINT), "Array of values")}};
}

// LIMIT and OFFSET cut the aggregated array, ordered by its ORDER BY, whose
// keys DataFusion reads in parentheses: bare, an integer would be the number
// of a column.
// The engines give NULL for a group that FILTER leaves without rows, and
// for no rows at all: the function gives an empty array there. BigQuery has
// no FILTER clause, and an array holding NULL cannot leave a BigQuery query:
// the filtered values are the ones kept, the others left out as NULLs.
const std::string kArrayAgg =
    std::string("{% set slice_offset = p('offset').get_value() if ne(p('offset')) and p('offset') is not none else 0 %}"
                "{% set slice_limit = p('limit').get_value() if ne(p('limit')) and p('limit') is not none else none %}"
                "{% set sliced = slice_limit is not none or slice_offset > 0 %}"
                "{% set if_kept = ne(p('where')) and language == LanguageEnum.BIGQUERY %}"
                "\n            COALESCE({% if sliced %}") +
    kArraySliceOpen + "{% endif %}\n"
    "                ARRAY_AGG(\n"
    "                    {% if if_kept %}IF({{ jexpr(p('where')) }}, {{ jexpr(p('expr')) }}, NULL) IGNORE NULLS"
    "{% else %}{{ jexpr(p('expr')) }}{% endif %}\n"
    "                    {% if ne(p('order_by')) %}ORDER BY {% for ob, obac, obnull in zip(gie(p('order_by')), "
    "gie(p('order_by_asc_desc')), gie(p('order_by_nulls'))) %}"
    "{% if language == LanguageEnum.DATAFUSION %}({{ jexpr(ob) }}){% else %}{{ jexpr(ob) }}{% endif %}"
    "{{ ' ' + jexpr(obac) if ne(obac) else "
    "'' }}{{ ' NULLS ' + jexpr(obnull) if ne(obnull) else '' }}{{ ', ' if not loop.last }}{% endfor %}{% endif %}\n"
    "                )\n"
    "                {% if ne(p('where')) and not if_kept %}FILTER (WHERE {{ jexpr(p('where')) }}){% endif %}\n"
    "            {% if sliced %}" + kArraySliceClose + "{% endif %},\n"
    "            CAST({% if language == LanguageEnum.TRINO %}ARRAY[]{% elif language == LanguageEnum.DATAFUSION %}"
    "make_array(){% else %}[]{% endif %}" + kCast + ")\n"
    "        ";

// ---- counting, averaging and extreme values

Member avg() {
    return {"AVG", C::GROUP_BY__NUMERIC, 200, "Returns the average of the values in the group.",
            {grouped({param("expr", "T", "The numeric expression to average")},
                     returns("T", "The arithmetic mean of all non-NULL values"), numeric_t())},
            {"Computes the arithmetic mean (sum divided by count) of the values", "NULL values are ignored",
             "Returns NULL if all values are NULL or the group is empty", "The result type is the input type",
             "Supports FILTER (WHERE condition) and GROUP BY"},
            {catalogue::example(zip_call("1, 2, 3, 4", "AVG(value)"), "2.5e0",
                     Value::tuple({Value("2.5"), enum_value(D::DOUBLE), Value(int64_t{5})}), "Average of values"),
             catalogue::example(zip_call("1, NULL::BIGINT, 3, NULL::BIGINT", "AVG(value)"), "2e0",
                     Value::tuple({Value("2.0"), enum_value(D::DOUBLE), Value(int64_t{5})}),
                     "Average of values excluding NULLs")}};
}

Member bool_and() {
    return {"BOOL_AND", C::GROUP_BY__BOOLEAN, 200, "Returns TRUE if all values in the group are true.",
            {grouped({param("expr", "BOOLEAN", "The boolean expression to evaluate")},
                     returns("BOOLEAN", "TRUE if all values are TRUE, FALSE otherwise"))},
            {"Computes the logical AND of all values in the group", "Returns FALSE if any value is FALSE",
             "Returns TRUE if all values are TRUE", "NULL values are ignored",
             "Returns TRUE for an empty group (vacuous truth)", "Supports FILTER (WHERE condition) and GROUP BY"},
            {catalogue::example(zip_call("TRUE, FALSE, TRUE", "BOOL_AND(value)"), "FALSE", out("FALSE", D::BOOLEAN),
                     "AND of values"),
             catalogue::example(zip_call("TRUE, TRUE, TRUE", "BOOL_AND(value)"), "TRUE", out("TRUE", D::BOOLEAN),
                     "AND of values")}};
}

Member bool_or() {
    return {"BOOL_OR", C::GROUP_BY__BOOLEAN, 300, "Returns TRUE if any value in the group is true.",
            {grouped({param("expr", "BOOLEAN", "The boolean expression to evaluate")},
                     returns("BOOLEAN", "TRUE if any value is TRUE, FALSE otherwise"))},
            {"Computes the logical OR of all values in the group", "Returns TRUE if any value is TRUE",
             "Returns FALSE if all values are FALSE", "NULL values are ignored", "Returns FALSE for an empty group",
             "Supports FILTER (WHERE condition) and GROUP BY"},
            {catalogue::example(zip_call("TRUE, FALSE, TRUE", "BOOL_OR(value)"), "TRUE", out("TRUE", D::BOOLEAN), "OR of values"),
             catalogue::example(zip_call("FALSE, FALSE, FALSE", "BOOL_OR(value)"), "FALSE", out("FALSE", D::BOOLEAN),
                     "OR of values")}};
}

Member count() {
    return {"COUNT", C::GROUP_BY__COUNTING, 100, "Returns the number of values in the group.",
            {grouped({param("expr", "T", "The expression to count")},
                     returns("BIGINT", "The number of non-NULL values in the group"))},
            {"Counts the non-NULL values in the group", "NULL values are not counted",
             "Returns 0 for an empty group", "Supports FILTER (WHERE condition) and GROUP BY"},
            {catalogue::example(zip_call("1, 2, 3, 4, 5", "COUNT(value)"), "5", out("5", D::BIGINT), "Count of values"),
             catalogue::example(zip_call("1, NULL::BIGINT, 3, NULL::BIGINT, 5", "COUNT(value)"), "3", out("3", D::BIGINT),
                     "Count of values excluding NULLs")}};
}

Member count_if() {
    return {"COUNT_IF", C::GROUP_BY__COUNTING, 200, "Returns the number of values in the group that are true.",
            {grouped({param("expr", "BOOLEAN", "The boolean condition to evaluate")},
                     returns("BIGINT", "The number of TRUE values in the group"))},
            {"Counts the values that evaluate to TRUE", "Equivalent to COUNT(CASE WHEN expr THEN 1 END)",
             "NULL and FALSE values are not counted", "Returns 0 if no value is TRUE",
             "Supports FILTER (WHERE condition) and GROUP BY"},
            {catalogue::example("ZIP(ARRAY[1,2,3,4,5] AS value).TRANSFORM(SELECT COUNT_IF(value % 2 = 0)).UNWRAP_ONE()", "2",
                     out("2", D::BIGINT), "Count of even values")}};
}

Member count_distinct() {
    return {"COUNT_DISTINCT", C::GROUP_BY__COUNTING, 300, "Returns the number of distinct values in the group.",
            {grouped({param("expr", "T", "The expression to count distinct values of")},
                     returns("BIGINT", "The number of distinct non-NULL values"))},
            {"Counts each distinct value once", "NULL values are not counted", "Returns 0 for an empty group",
             "Supports FILTER (WHERE condition) and GROUP BY"},
            {}};
}

Member extreme(bool largest) {
    const std::string word = largest ? "maximum" : "minimum";
    return {largest ? "MAX" : "MIN", C::GROUP_BY__NUMERIC, 300, "Returns the " + word + " value in the group.",
            {grouped({param("expr", "T", "The expression to find the " + word + " value of")},
                     returns("T", "The " + word + " value"))},
            {largest ? "Returns the largest value in the group" : "Returns the smallest value in the group",
             "Works with numeric, string and date types", "NULL values are ignored",
             "Returns NULL if all values are NULL or the group is empty",
             largest ? "With num_values, returns an array of the N largest values"
                     : "With num_values, returns an array of the N smallest values",
             "Supports FILTER (WHERE condition) and GROUP BY"},
            {}};
}

// COUNT(DISTINCT ...) is SQL syntax, not a function name, so the generated
// templates cannot write it.
void count_distinct_templates(Fn& fn) {
    const std::string expr = jexpr_of("expr");
    const std::string plain = "CAST(COUNT(DISTINCT " + expr +
                              ") {% if ne(p('where')) %}FILTER (WHERE {{ jexpr(p('where')) }}) {% endif %}" + kCast;
    fn.trino(plain).duckdb(plain);
    const std::string unfiltered = "CAST(COUNT(DISTINCT " + kept_by_filter("expr") + ")" + kCast;
    fn.datafusion(unfiltered);
    fn.bigquery(unfiltered);
}

// ---- by-value, sum, distinct estimate and dispersion

Member extreme_by(bool largest) {
    const std::string word = largest ? "maximum" : "minimum";
    const std::string verb = largest ? "maximize" : "minimize";
    auto value = [] { return param("expr", "V", "The value expression to return"); };
    auto key = [&] { return param("expr_min_max", "K", "The expression to " + verb); };
    return {largest ? "MAX_BY" : "MIN_BY",
            C::GROUP_BY__COLLECTION,
            largest ? 400 : 300,
            "Returns the " + word + " value in the group by the given expression.",
            {grouped({value(), key()}, returns("V", "The value of expr where expr_min_max is " + word)),
             doc_signature({value(), key(), param("num_values", "BIGINT", "Number N of values to return")},
                           returns("ARRAY<V>", largest ? "Array of the N largest values" : "Array of the N smallest values"))},
            {largest ? "Returns the value of expr at the row where expr_min_max is largest (such as the name of the "
                       "highest scorer)"
                     : "Returns the value of expr at the row where expr_min_max is smallest (such as the name of the "
                       "lowest scorer)",
             "Rows where expr_min_max is NULL are ignored", "Returns NULL if all values are NULL or the group is empty",
             largest ? "With num_values, returns an array of the values at the N largest keys"
                     : "With num_values, returns an array of the values at the N smallest keys",
             "Supports FILTER (WHERE condition) and GROUP BY"},
            {}};
}

Member sum() {
    return {"SUM", C::GROUP_BY__NUMERIC, 100, "Returns the sum of the values in the group.",
            {grouped({param("expr", "T", "The numeric expression to sum")},
                     returns("T", "The sum of all non-NULL values"), numeric_t())},
            {"Adds up the numeric values in the group", "NULL values are ignored",
             "Returns NULL if all values are NULL or the group is empty",
             "The result has the input type; a DECIMAL(p, s) sums to a DECIMAL(38, s)",
             "A large sum may overflow, depending on the database", "Supports FILTER (WHERE condition) and GROUP BY"},
            {}};
}

Member approx_distinct() {
    auto expr = [] { return param("expr", "T", "The expression to count distinct values of"); };
    return {"APPROX_DISTINCT", C::GROUP_BY__COUNTING, 400,
            "Returns the approximate number of distinct values in the group.",
            {grouped({expr()}, returns("BIGINT", "Approximate count of distinct values")),
             doc_signature({expr(), param("precision", "DOUBLE", "Precision parameter for accuracy control")},
                           returns("BIGINT", "Approximate count of distinct values"))},
            {"Estimates the distinct count with HyperLogLog, much faster than COUNT(DISTINCT) on large data",
             "The error is controllable", "NULL values are not counted",
             "The precision trades accuracy against memory", "Typically within 2-3% of the exact count",
             "Returns 0 for an empty group", "Supports FILTER (WHERE condition) and GROUP BY"},
            {}};
}

Declaration operator_of(const Member& m) { return operator_entry(m); }

}  // namespace aggregate

using namespace aggregate;

void declare_sql_aggregate(CatalogueModule& m) {
    m.add("aggregate_function", [] {
        return Fn("AGGREGATE")
            .category(C::INTERNAL)
            .sql(no_template)
            .positions({"group_by", "features"}, E::DYNAMIC_ARRAY)
            .inference(InferenceModeEnum::DYNAMIC);
    });

    m.add("any_value_operator", [] { return operator_of(any_value()); });
    m.add("any_value_function", [] {
        Fn fn = function_entry("ANY_VALUE", C::GROUP_BY__COLLECTION, {"expr"});
        fn.positions({"expr", "group_by", "where"}).aliases({"AGG_ARBITRARY"});
        return Declaration(finish(fn));
    });
    m.add("array_agg_operator", [] { return operator_of(array_agg()); });
    m.add("array_agg_function", [] {
        return Fn("AGG_ARRAY_AGG")
            .category(C::GROUP_BY__COLLECTION)
            .operator_form("format_aggregation_array_agg")
            .sql(kArrayAgg)
            .positions({"expr", "group_by", "where"})
            .positions({"order_by", "order_by_asc_desc", "order_by_nulls"}, E::DYNAMIC_ARRAY)
            .positions({"limit", "offset"})
            .signatures("{hashable}, {aggregate}, {where}, [ARRAYROW | EMPTY], [ARRAYVARCHAR | EMPTY], "
                        "[ARRAYVARCHAR | EMPTY], [BIGINT | EMPTY], [BIGINT | EMPTY] -> [ARRAYBIGINT | ARRAYVARCHAR]",
                        [](const std::vector<DataTypeEnum>& inputs, DataTypeEnum output) {
                            return output == type_to_typelist(inputs.front());
                        })
            .doc(hidden_doc());
    });
    m.add("avg_operator", [] { return operator_of(avg()); });
    // DataFusion averages a DECIMAL in a DECIMAL of a few more digits and
    // rounds the mean to them before the cast: the mean is a DOUBLE, so the
    // values are averaged as DOUBLE there.
    m.add("avg_function", [] {
        const std::string doubled = "CAST(AVG(CAST(" + kept_by_filter("expr") + " AS DOUBLE))" + kCast;
        return single("AVG", C::GROUP_BY__NUMERIC, {{LanguageEnum::DATAFUSION, doubled}});
    });
    m.add("bool_and_operator", [] { return operator_of(bool_and()); });
    m.add("bool_and_function", [] { return single("BOOL_AND", C::GROUP_BY__BOOLEAN, empty_group_is("BOOL_AND", "TRUE")); });
    m.add("bool_or_operator", [] { return operator_of(bool_or()); });
    m.add("bool_or_function", [] { return single("BOOL_OR", C::GROUP_BY__BOOLEAN, empty_group_is("BOOL_OR", "FALSE")); });
    m.add("count_operator", [] { return operator_of(count()); });
    m.add("count_function", [] { return single("COUNT", C::GROUP_BY__COUNTING); });
    m.add("count_if_operator", [] { return operator_of(count_if()); });
    // DataFusion has no COUNT_IF, and DuckDB's answers NULL instead of 0 when
    // no value is true: a CASE without ELSE counts the same rows.
    m.add("count_if_function", [] {
        const std::string counted =
            "CAST(COUNT(CASE WHEN {% if ne(p('where')) %}({{ jexpr(p('where')) }}) AND {% endif %}(" + jexpr_of("expr") +
            ") THEN 1 END)" + kCast;
        return single("COUNT_IF", C::GROUP_BY__COUNTING,
                      {{LanguageEnum::DATAFUSION, counted}, {LanguageEnum::DUCKDB, counted}, {LanguageEnum::BIGQUERY, counted}});
    });
    m.add("count_distinct_operator", [] { return operator_of(count_distinct()); });
    m.add("count_distinct_function", [] {
        Fn fn("AGG_COUNT_DISTINCT");
        fn.category(C::GROUP_BY__COUNTING)
            .operator_form_factory("format_aggregation", {Value("COUNT_DISTINCT"), texts({"expr"})});
        count_distinct_templates(fn);
        fn.positions({"expr", "group_by", "where"});
        return Declaration(finish(fn));
    });
    for (bool largest : {true, false}) {
        const std::string x = largest ? "MAX" : "MIN";
        const std::string lower = largest ? "max" : "min";
        m.add(lower + "_operator", [largest] { return operator_of(extreme(largest)); });
        m.add(lower + "_function", [x, largest] {
            Fn fn = function_entry(x, C::GROUP_BY__NUMERIC, {"expr"}, {"num_values"},
                                   {{LanguageEnum::DATAFUSION, datafusion_extreme(largest, false)},
                                    {LanguageEnum::BIGQUERY, bigquery_extreme(largest, false)}});
            fn.positions({"expr", "group_by", "where", "num_values"});
            return Declaration(finish(fn));
        });
    }
    for (bool largest : {true, false}) {
        const std::string x = largest ? "MAX_BY" : "MIN_BY";
        const std::string lower = largest ? "max_by" : "min_by";
        m.add(lower + "_operator", [largest] { return operator_of(extreme_by(largest)); });
        m.add(lower + "_function", [x, largest] {
            Fn fn = function_entry(x, C::GROUP_BY__COLLECTION, {"expr", "expr_min_max"}, {"num_values"},
                                   {{LanguageEnum::DATAFUSION, datafusion_extreme(largest, true)},
                                    {LanguageEnum::DUCKDB, duckdb_extreme_by(largest)},
                                    {LanguageEnum::BIGQUERY, bigquery_extreme(largest, true)}});
            fn.position("expr").position("group_by", E::DYNAMIC_ARRAY).position("where");
            fn.position("expr_min_max").position("num_values");
            return Declaration(finish(fn));
        });
    }
    m.add("case_when_operator", [] { return operator_of(sum()); });
    m.add("sum_function", [] { return single("SUM", C::GROUP_BY__NUMERIC); });
    m.add("approx_distinct_operator", [] { return operator_of(approx_distinct()); });
    m.add("approx_distinct_function", [] {
        // DuckDB spells it APPROX_COUNT_DISTINCT.
        std::string duckdb = generate_aggregation_templates("AGG_APPROX_DISTINCT", LanguageEnum::DUCKDB);
        const std::string word = "APPROX_DISTINCT(";
        duckdb.replace(duckdb.find(word), word.size(), "APPROX_COUNT_DISTINCT(");
        Fn fn = function_entry("APPROX_DISTINCT", C::GROUP_BY__COUNTING, {"expr"}, {"precision"},
                               {{LanguageEnum::DUCKDB, duckdb}});
        fn.positions({"expr", "group_by", "where", "precision"});
        return Declaration(finish(fn));
    });
    aggregate::declare_statistics(m);
}

}  // namespace velmora::catalogue
