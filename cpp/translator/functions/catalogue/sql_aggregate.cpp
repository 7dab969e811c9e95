// The aggregate functions. Each surface form X(...) [FILTER (WHERE c)]
// [GROUP BY f, ...] is two entries: AGG_X_OP, which users see documented,
// and AGG_X, which the engine types, writes and prints. The templates write
// the call and its filter only: the aggregate query writer applies the
// grouping. AGGREGATE gathers several aggregations of one grouping; the
// aggregation rewrites create it and the writer builds its SQL itself.
#include "translator/functions/catalogue/aggregate_templates.hpp"
#include "translator/functions/catalogue/modules.hpp"
#include "translator/sql/array_slice.hpp"

#include <cctype>
#include <stdexcept>

#include "shared/data_types.hpp"

namespace velmora::catalogue {

// ------------------------------------------------------------ generators

namespace {

std::string jexpr_of(std::string_view param) { return "{{ jexpr(p('" + std::string(param) + "')) }}"; }

// DataFusion has neither a FILTER clause nor IF: a CASE without ELSE gives
// NULL on the rows that fail the condition.
std::string filtered(std::string_view param) {
    return "CASE WHEN {{ jexpr(p('where')) }} THEN " + jexpr_of(param) + " END";
}

// The argument as an engine without a FILTER clause reads it: filtered
// under a condition, as it is without one.
std::string kept_by_filter(std::string_view param) {
    return "{% if ne(p('where')) %}" + filtered(param) + "{% else %}" + jexpr_of(param) + "{% endif %}";
}

// The condition, and the call's own FILTER condition when it has one.
std::string and_where(const std::string& condition) {
    return condition + "{% if ne(p('where')) %} AND {{ jexpr(p('where')) }}{% endif %}";
}

// The rows whose key is there and that the call's FILTER, if any, keeps.
std::string filter_of_keyed_rows(const std::string& key) {
    return " FILTER (WHERE " + and_where(key + " IS NOT NULL") + ")";
}

constexpr const char* kCount = "{% if ne(p('num_values')) %}, {{ jexpr(p('num_values')) }}{% endif %}";

bool is_two_sided(std::string_view name) {
    for (std::string_view s : {"CORR", "COVAR_POP", "COVAR_SAMP", "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2"})
        if (name == s) return true;
    return false;
}

std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string remove_all(std::string text, std::string_view what) {
    for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
    return text;
}

// The call's arguments, plain and as DataFusion writes them under a filter:
// a row that fails the condition gives NULL to the arguments that aggregates
// skip NULLs of (the value; the key of
// MIN_BY/MAX_BY; both sides of a two-sided statistic), while a count or a
// percentile stays a constant.
struct Arguments {
    std::string plain;
    std::string when_filtered;
};

Arguments arguments_of(const std::string& name) {
    if (name == "MIN" || name == "MAX")
        return {jexpr_of("expr") + kCount, filtered("expr") + kCount};
    if (name == "MIN_BY" || name == "MAX_BY")
        return {jexpr_of("expr") + ", " + jexpr_of("expr_min_max") + kCount,
                jexpr_of("expr") + ", " + filtered("expr_min_max") + kCount};
    if (is_two_sided(name))
        return {jexpr_of("expr_y") + ", " + jexpr_of("expr_x"), filtered("expr_y") + ", " + filtered("expr_x")};
    if (name == "APPROX_PERCENTILE")
        return {jexpr_of("expr") + ", " + jexpr_of("percentile"), filtered("expr") + ", " + jexpr_of("percentile")};
    return {jexpr_of("expr"), filtered("expr")};
}

constexpr const char* kCast = " AS {{ gt(identifier) }})";

std::string bigquery_name(const std::string& name) {
    if (name == "BOOL_AND") return "LOGICAL_AND";
    if (name == "BOOL_OR") return "LOGICAL_OR";
    if (name == "APPROX_DISTINCT") return "APPROX_COUNT_DISTINCT";
    return name;
}

constexpr const char* kRailroadHead = "\nDiagram(\n  Sequence(\n    Terminal(\"";
constexpr const char* kRailroadTail =
    "\n    Terminal(\")\"),\n    Choice(0, Skip(),\n      Sequence(\n        Terminal(\"FILTER\"),\n"
    "        Terminal(\"(\"),\n        Terminal(\"WHERE\"),\n        NonTerminal(\"condition\"),\n"
    "        Terminal(\")\")\n      )\n    ),\n    Choice(0, Skip(),\n      Sequence(\n"
    "        Terminal(\"GROUP BY\"),\n        OneOrMore(NonTerminal(\"feature\"), Terminal(\",\"))\n      )\n"
    "    )\n  )\n)";

std::string railroad(std::string_view name, std::initializer_list<std::string_view> arguments) {
    std::string out = kRailroadHead + std::string(name) + "\"),\n    Terminal(\"(\"),";
    bool first = true;
    for (std::string_view argument : arguments) {
        if (!first) out += "\n    Terminal(\",\"),";
        first = false;
        out += "\n    NonTerminal(\"" + std::string(argument) + "\"),";
    }
    return out + kRailroadTail;
}

}  // namespace

std::string generate_aggregation_templates(std::string_view function, LanguageEnum language) {
    const std::string name = remove_all(remove_all(std::string(function), "AGG_"), "WF_");
    const Arguments args = arguments_of(name);
    switch (language) {
        case LanguageEnum::DUCKDB:
        case LanguageEnum::TRINO:
            return "CAST(" + name + "(" + args.plain +
                   ") {% if ne(p('where')) %}FILTER (WHERE {{ jexpr(p('where')) }}) {% endif %}" + kCast;
        case LanguageEnum::BIGQUERY:
            // BigQuery has no FILTER clause either, and names a few of the
            // aggregates its own way.
            return "CAST(" + bigquery_name(name) + "({% if ne(p('where')) %}" + args.when_filtered + "{% else %}" +
                   args.plain + "{% endif %})" + kCast;
        case LanguageEnum::DATAFUSION:
            return "CAST(" + name + "({% if ne(p('where')) %}" + args.when_filtered + "{% else %}" + args.plain +
                   "{% endif %})" + kCast;
        default:
            return "";
    }
}

const std::vector<LanguageEnum>& aggregation_template_languages() {
    static const std::vector<LanguageEnum> languages{LanguageEnum::TRINO, LanguageEnum::DUCKDB,
                                                     LanguageEnum::DATAFUSION, LanguageEnum::BIGQUERY};
    return languages;
}

std::vector<std::pair<LanguageEnum, std::string>> generate_all_aggregation_templates(std::string_view function) {
    std::vector<std::pair<LanguageEnum, std::string>> out;
    for (LanguageEnum language : aggregation_template_languages())
        out.emplace_back(language, generate_aggregation_templates(function, language));
    return out;
}

std::string generate_aggregation_railroad(std::string_view function_name) {
    return railroad(function_name, {"expr"});
}

std::string generate_aggregation_railroad_two_args(std::string_view function_name) {
    return railroad(function_name, {"expr_y", "expr_x"});
}

std::string generate_aggregation_railroad_approx_percentile() {
    return railroad("APPROX_PERCENTILE", {"expr", "percentile"});
}

// ------------------------------------------------------------ entries

namespace {

using C = FunctionCategoryEnum;
using D = DataTypeEnum;
using E = EvaluationModeEnum;

// The shape every aggregate pair shares; a member fills in its own values.
struct Member {
    std::string x;
    C category;
    int64_t display_order;
    std::string description;
    std::vector<DocSignaturePtr> signatures;
    std::vector<std::string> notes;
    ValueList examples;
};

DocParamPtr condition_param() {
    return optional_param("condition", "BOOLEAN", "The condition to filter the values before aggregation");
}
DocParamPtr feature_param() {
    return optional_param("feature", "FEATURE", "The features to group by (many features are supported)");
}

// A documented call form ending in the filter and the grouping.
DocSignaturePtr grouped(std::vector<DocParamPtr> own, DocReturnPtr result,
                        std::vector<DocGenericTypePtr> generics = {}) {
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
                  std::initializer_list<std::string> optional = {},
                  std::vector<std::pair<LanguageEnum, std::string>> own = {}) {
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
Declaration single(const std::string& x, C category, std::vector<std::pair<LanguageEnum, std::string>> own = {}) {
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
             "Returns NULL if all values are NULL or the group is empty", "The result has the input type",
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

Member dispersion(const std::string& x, int64_t order) {
    const bool stddev = x.starts_with("STDDEV");
    const bool population = x.ends_with("_POP");
    const std::string measure = stddev ? "standard deviation" : "variance";
    const std::string kind = population ? "population" : "sample";
    return {x,
            C::GROUP_BY__STATISTICAL,
            order,
            "Returns the " + kind + " " + measure + " of the values in the group.",
            {grouped({param("expr", "T", "The numeric expression to compute " + measure + " of")},
                     returns("DOUBLE", "The " + kind + " " + measure))},
            {population ? "Computes the population " + measure + " (divides by N)"
                        : "Computes the sample " + measure + " (divides by N-1, Bessel's correction)",
             "NULL values are ignored",
             population ? "Returns NULL if all values are NULL or the group is empty"
                        : "Returns NULL if all values are NULL or the group has fewer than 2 values"},
            {}};
}

Declaration operator_of(const Member& m) { return operator_entry(m); }

// ---- correlation, regression and percentile

constexpr const char* kFilter = "{% if ne(p('where')) %}FILTER (WHERE {{ jexpr(p('where')) }}) {% endif %}";
// DuckDB's APPROX_QUANTILE of a decimal answers a whole number, dropping its
// digits past the point, and Trino's APPROX_PERCENTILE takes no decimal: a
// decimal is read as a double there, and the result cast back to its type.
constexpr const char* kPercentileArgs =
    "{% if gto(p('expr')).is_decimal() %}CAST({{ jexpr(p('expr')) }} AS DOUBLE){% else %}{{ jexpr(p('expr')) }}"
    "{% endif %}, CAST({{ jexpr(p('percentile')) }} AS FLOAT)";

struct Statistic {
    const char* x;
    int64_t display_order;
    const char* description;
    const char* returned;
    std::vector<std::string> notes;
};

std::vector<Statistic> statistics() {
    const std::string pairs = "Rows where either expression is NULL are ignored";
    const std::string few = "Returns NULL if there are fewer than 2 non-NULL pairs";
    return {
        {"CORR", 500, "Returns the Pearson correlation coefficient between two expressions.",
         "The Pearson correlation coefficient between -1 and 1",
         {"The result lies between -1 (perfect negative correlation) and 1 (perfect positive correlation)", pairs,
          few}},
        {"COVAR_POP", 600, "Returns the population covariance between two expressions.", "The population covariance",
         {"Computes the population covariance (divides by N)", pairs, few}},
        {"COVAR_SAMP", 700, "Returns the sample covariance between two expressions.", "The sample covariance",
         {"Computes the sample covariance (divides by N-1)", pairs, few}},
        {"REGR_SLOPE", 800, "Returns the slope of the linear regression line fitted to (x, y) pairs.",
         "The slope of the regression line",
         {"Equal to COVAR_POP(y, x) / VAR_POP(x)", pairs,
          "Returns NULL if VAR_POP(x) is zero or there are fewer than 2 non-NULL pairs"}},
        {"REGR_INTERCEPT", 900, "Returns the y-intercept of the linear regression line fitted to (x, y) pairs.",
         "The y-intercept of the regression line",
         {"Equal to AVG(y) - REGR_SLOPE(y, x) * AVG(x)", pairs,
          "Returns NULL if VAR_POP(x) is zero or there are fewer than 2 non-NULL pairs"}},
        {"REGR_R2", 1000, "Returns the coefficient of determination (R\u00b2) of the linear regression.",
         "The R\u00b2 value between 0 and 1",
         {"Equal to POWER(CORR(y, x), 2)", "Lies between 0 (no fit) and 1 (perfect fit)", pairs, few}},
    };
}

Declaration statistic_operator(const Statistic& s) {
    OperatorDocSpec doc{
        .description = s.description,
        .display_order = s.display_order,
        .railroad_diagram = generate_aggregation_railroad_two_args(s.x),
        .signatures = {grouped({param("expr_y", "T", "The dependent variable (y)"),
                                param("expr_x", "T", "The independent variable (x)")},
                               returns("DOUBLE", s.returned))},
        .notes = notes_of(s.notes)};
    return Op(std::string("AGG_") + s.x + "_OP")
        .display_name(std::string(s.x) + "() GROUP BY ...")
        .category(C::GROUP_BY__STATISTICAL)
        .doc(OperatorDoc::create(std::move(doc)));
}

// What a pair gives when both its values are there and the FILTER, if any,
// keeps its row; NULL otherwise.
std::string of_kept_pairs(const std::string& then) {
    return "CASE WHEN " + and_where(jexpr_of("expr_y") + " IS NOT NULL AND " + jexpr_of("expr_x") + " IS NOT NULL") +
           " THEN " + then + " END";
}

// The population variance of one side of the kept pairs.
std::string variance_of_pairs(const char* side) { return "VAR_POP(" + of_kept_pairs(jexpr_of(side)) + ")"; }

// A statistic's template, one cast to the feature's type, computed only where
// the condition holds: the condition goes inside that cast.
std::string computed_when(const std::string& condition, const std::string& text) {
    const std::string head = "CAST(", tail = kCast;
    if (!text.starts_with(head) || !text.ends_with(tail))
        throw std::logic_error("a statistic's template is not one cast to the feature's type: " + text);
    return head + "CASE WHEN " + condition + " THEN " + text.substr(head.size(), text.size() - head.size() - tail.size()) +
           " END" + tail;
}

// BigQuery has no regression aggregates: each is a formula over those it has.
// The variances and means are those of the pairs alone (COVAR_POP and CORR
// pass over a pair with a NULL themselves, VAR_POP and AVG would read its
// other value). R² is NULL where every x is the same and 1 where every y is,
// as the engines that have REGR_R2 answer, where POWER(CORR(...), 2) is NaN.
std::string regression_bigquery(std::string_view x) {
    const std::string y = kept_by_filter("expr_y"), xs = kept_by_filter("expr_x");
    const std::string paired_y = of_kept_pairs(jexpr_of("expr_y")), paired_x = of_kept_pairs(jexpr_of("expr_x"));
    const std::string slope = "COVAR_POP(" + y + ", " + xs + ") / NULLIF(" + variance_of_pairs("expr_x") + ", 0)";
    if (x == "REGR_SLOPE") return "CAST(" + slope + kCast;
    if (x == "REGR_INTERCEPT") return "CAST(AVG(" + paired_y + ") - (" + slope + ") * AVG(" + paired_x + ")" + kCast;
    return "CAST(CASE WHEN " + variance_of_pairs("expr_x") + " = 0 THEN NULL WHEN " + variance_of_pairs("expr_y") +
           " = 0 THEN 1 ELSE POWER(CORR(" + y + ", " + xs + "), 2) END" + kCast;
}

// BigQuery's CORR is NaN where every x or every y of the pairs is the same;
// the correlation is NULL there on the other engines. A NaN variance (from a
// value that is not finite) is no zero, and keeps CORR's own NaN.
std::string corr_bigquery(const std::string& text) {
    const auto same = [](const char* of) { return variance_of_pairs(of) + " = 0"; };
    return computed_when("NOT (" + same("expr_x") + " OR " + same("expr_y") + ")", text);
}

// The engines answer a group of one pair with NaN (DuckDB's CORR and
// REGR_SLOPE) or 0 (COVAR_POP), where the documented answer is NULL below two
// pairs: the statistic is computed only from two pairs on.
std::string from_two_pairs(const std::string& text) {
    return computed_when("COUNT(" + of_kept_pairs("1") + ") >= 2", text);
}

// DuckDB's REGR_SLOPE and CORR are NaN where every x (for CORR, or every y)
// of the pairs is the same; the slope is documented as NULL there, a
// correlation lies between -1 and 1, and both are NULL on the other engines.
std::string of_varying_values(const std::string& text, bool y_too) {
    const auto varies = [](const char* of) { return variance_of_pairs(of) + " > 0"; };
    return computed_when(varies("expr_x") + (y_too ? " AND " + varies("expr_y") : ""), text);
}

// A NaN or an infinity among the values of a dispersion, or in a pair of a
// correlation or regression, makes the answer NaN on Trino and BigQuery,
// while DuckDB aborts the query ("... is out of range") and DataFusion's CORR
// answers NULL. There the values that are not finite are left out of the call
// itself, and the answer is NaN when there was one and enough values to give
// an answer at all (`enough`: the test on the count that does). Only FLOAT and
// DOUBLE values can be NaN or infinite: `floating` tests the argument types.
std::string nan_when_not_finite(const std::string& floating, const std::string& not_finite, const std::string& enough,
                                const std::string& finite_call, const std::string& call) {
    const std::string head = "CAST(", tail = kCast;
    const auto inner = [&](const std::string& text) {
        if (!text.starts_with(head) || !text.ends_with(tail))
            throw std::logic_error("an aggregate's template is not one cast to the feature's type: " + text);
        return text.substr(head.size(), text.size() - head.size() - tail.size());
    };
    return head + "{% if " + floating + " %}CASE WHEN " + not_finite + " > 0" + enough +
           " THEN CAST('NaN' AS DOUBLE) ELSE " + inner(finite_call) + " END{% else %}" + inner(call) + "{% endif %}" +
           tail;
}

// Whether a parameter's value is finite (NULL for NULL); DataFusion has no
// isfinite, and only a finite value minus itself is 0.
std::string finite(LanguageEnum language, std::string_view param) {
    const std::string read = jexpr_of(param);
    if (language == LanguageEnum::DATAFUSION)
        return "(CAST(" + read + " AS DOUBLE) - CAST(" + read + " AS DOUBLE) = 0)";
    return "isfinite(" + read + ")";
}

// `text` with every reading of a parameter replaced by its value where
// finite, NULL otherwise.
std::string finite_only(std::string text, LanguageEnum language, std::initializer_list<std::string_view> params) {
    for (std::string_view param : params) {
        const std::string read = jexpr_of(param);
        const std::string kept = "(CASE WHEN " + finite(language, param) + " THEN " + read + " END)";
        for (size_t at = 0; (at = text.find(read, at)) != std::string::npos; at += kept.size())
            text.replace(at, read.size(), kept);
    }
    return text;
}

// STDDEV_POP, STDDEV_SAMP, VAR_POP and VAR_SAMP on DuckDB. A sample measure
// is NULL below two values whatever they are.
std::string duckdb_dispersion(const std::string& x) {
    const LanguageEnum duckdb = LanguageEnum::DUCKDB;
    const std::string call = generate_aggregation_templates("AGG_" + x, duckdb);
    const std::string not_finite = "COUNT(CASE WHEN NOT " + finite(duckdb, "expr") + " THEN 1 END) " + kFilter;
    const std::string enough = x.ends_with("_SAMP") ? " AND COUNT(" + jexpr_of("expr") + ") " + kFilter + ">= 2" : "";
    return nan_when_not_finite("gto(p('expr')).is_xxxfloat()", not_finite, enough, finite_only(call, duckdb, {"expr"}),
                               call);
}

// A two-sided statistic (`text`: its template for `language`), answered from
// two kept pairs on. Only DuckDB needs the values that are not finite kept
// out of the call.
std::string statistic_of_finite_pairs(const std::string& text, LanguageEnum language) {
    const std::string pair_not_finite = "COUNT(" + of_kept_pairs("CASE WHEN NOT (" + finite(language, "expr_y") +
                                                                 " AND " + finite(language, "expr_x") + ") THEN 1 END") +
                                        ")";
    return nan_when_not_finite("gto(p('expr_y')).is_xxxfloat() or gto(p('expr_x')).is_xxxfloat()", pair_not_finite,
                               " AND COUNT(" + of_kept_pairs("1") + ") >= 2",
                               language == LanguageEnum::DUCKDB ? finite_only(text, language, {"expr_y", "expr_x"}) : text,
                               text);
}

Declaration statistic_function(const Statistic& s) {
    const std::string x = s.x;
    Fn fn("AGG_" + x);
    fn.category(C::GROUP_BY__STATISTICAL)
        .operator_form_factory("format_aggregation", {Value(x), texts({"expr_y", "expr_x"})});
    const bool regression = x.starts_with("REGR_");
    for (const auto& [language, text] : generate_all_aggregation_templates("AGG_" + x)) {
        std::string own = regression && language == LanguageEnum::BIGQUERY ? regression_bigquery(x) : text;
        if ((x == "REGR_SLOPE" || x == "CORR") && language == LanguageEnum::DUCKDB)
            own = of_varying_values(own, x == "CORR");
        if (x == "CORR" && language == LanguageEnum::BIGQUERY) own = corr_bigquery(own);
        own = from_two_pairs(own);
        // DuckDB's COVAR_POP and COVAR_SAMP answer NaN themselves.
        if ((x != "COVAR_POP" && x != "COVAR_SAMP" && language == LanguageEnum::DUCKDB) ||
            (x == "CORR" && language == LanguageEnum::DATAFUSION))
            own = statistic_of_finite_pairs(own, language);
        fn.text_for(language, own);
    }
    fn.positions({"expr_y", "expr_x", "group_by", "where"});
    return finish(fn);
}

Declaration approx_percentile_operator() {
    OperatorDocSpec doc{
        .description = "Returns the approximate value at the given percentile.",
        .display_order = 1100,
        .railroad_diagram = generate_aggregation_railroad_approx_percentile(),
        .signatures = {grouped({param("expr", "T", "The numeric expression to compute the percentile of"),
                                param("percentile", "DOUBLE", "The percentile to compute (between 0 and 1)")},
                               returns("T", "The approximate value at the given percentile"))},
        .notes = notes_of({"Computed by an approximate algorithm",
                           "The percentile lies between 0.0 and 1.0 (0.5 is the median)", "NULL values are ignored",
                           "Returns NULL if all values are NULL or the group is empty"})};
    return Op("AGG_APPROX_PERCENTILE_OP")
        .display_name("APPROX_PERCENTILE() GROUP BY ...")
        .category(C::GROUP_BY__STATISTICAL)
        .doc(OperatorDoc::create(std::move(doc)));
}

Declaration approx_percentile_function() {
    const std::string f = kFilter;
    Fn fn("AGG_APPROX_PERCENTILE");
    fn.category(C::GROUP_BY__STATISTICAL)
        .operator_form_factory("format_aggregation", {Value("APPROX_PERCENTILE"), texts({"expr", "percentile"})})
        .duckdb("CAST(APPROX_QUANTILE(" + std::string(kPercentileArgs) + ") " + f + kCast)
        .trino("CAST(APPROX_PERCENTILE(" + std::string(kPercentileArgs) + ") " + f + kCast)
        .datafusion("CAST(APPROX_PERCENTILE_CONT(" + kept_by_filter("expr") + ", {{ jexpr(p('percentile')) }})" + kCast)
        .bigquery("CAST(APPROX_QUANTILES(" + kept_by_filter("expr") + ", 100)" +
                  "[OFFSET(CAST({{ jexpr(p('percentile')) }} * 100 AS INT64))]" + kCast)
        .positions({"expr", "percentile", "group_by", "where"});
    return finish(fn);
}

}  // namespace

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
    int64_t order = 100;
    for (const char* x : {"STDDEV_POP", "STDDEV_SAMP", "VAR_POP", "VAR_SAMP"}) {
        m.add(lower_case(x) + "_operator", [x = std::string(x), order] { return operator_of(dispersion(x, order)); });
        m.add(lower_case(x) + "_function", [x = std::string(x)] {
            return single(x, C::GROUP_BY__STATISTICAL, {{LanguageEnum::DUCKDB, duckdb_dispersion(x)}});
        });
        order += 100;
    }
    for (const Statistic& s : statistics()) {
        m.add(lower_case(s.x) + "_operator", [s] { return statistic_operator(s); });
        m.add(lower_case(s.x) + "_function", [s] { return statistic_function(s); });
    }
    m.add("approx_percentile_operator", [] { return approx_percentile_operator(); });
    m.add("approx_percentile_function", [] { return approx_percentile_function(); });
}

}  // namespace velmora::catalogue
