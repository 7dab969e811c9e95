// sql.aggregate: the dispersions, correlations, regressions and the
// approximate percentile.
#include "translator/functions/catalogue/sql_aggregate_shared.hpp"

namespace velmora::catalogue::aggregate {

namespace {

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

void declare_statistics(CatalogueModule& m) {
    int64_t order = 100;
    for (const char* x : {"STDDEV_POP", "STDDEV_SAMP", "VAR_POP", "VAR_SAMP"}) {
        m.add(lower_case(x) + "_operator", [x = std::string(x), order] { return operator_entry(dispersion(x, order)); });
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

}  // namespace velmora::catalogue::aggregate
