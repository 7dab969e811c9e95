// sql.window: the collecting, boolean, counting, by-key, dispersion,
// correlation and regression window functions, the relative ranks and
// NTH_VALUE.
#include "translator/functions/catalogue/sql_window_shared.hpp"

namespace velmora::catalogue::window {

namespace {

// Only two_sided reads this; it states in words what the COUNT of complete pairs and the IS NOT
// NULL guards do in the two-variable templates.
const std::string kPairs = "Rows with NULL in either expression are excluded";

// Keeps a member next to its template overrides because add_pair takes the two as separate
// arguments. An empty `own` leaves the generated template in place for every language. The rows
// below fill Member by position, and its neighbouring text fields all accept a string literal, so
// reordering those fields would still compile while putting texts under the wrong heading.
struct Statistical {
    Member member;
    std::vector<Own> own;
};

// Builds the whole table afresh and returns it by value, so the caller may move parts out of it.
// The order of the rows is the order in which they are declared, while the display number counts
// within a category: WF_COUNT_DISTINCT (300) stands before WF_COUNT_IF (200), and 500 occurs under
// three categories.
std::vector<Statistical> members() {
    // Takes the name without its WF_ prefix and puts the sentences together from `kind` and
    // `measure`: "sample" and "variance" give "Returns the sample variance over the window frame."
    // `divides` is only documentation text. The name itself matters beyond the label, since the
    // DataFusion template is chosen by the STDDEV_ or VAR_ prefix and asks for two values when it
    // ends in _SAMP.
    auto dispersion = [](const std::string& x, int64_t order, const std::string& kind, const std::string& measure,
                         const std::string& divides) {
        return Statistical{{"WF_" + x, C::WINDOW_FUNCTION__STATISTICAL, order,
                            "Returns the " + kind + " " + measure + " over the window frame.", "DOUBLE",
                            "The " + kind + " " + measure + " over the window",
                            "Numeric expression to compute " + measure + " of",
                            {"Computes the " + kind + " " + measure + ", dividing by " + divides,
                             "NULL values are ignored"}},
                           {}};
    };
    // The first expression is y and the second x, and the regressions depend on that order. For
    // the (y, x) pairs (2, 1) and (4, 2), COVAR_POP is 0.5 and VAR_POP(x) is 0.25, so the slope is
    // 2 and the intercept 3 - 2 * 1.5 = 0. A new name also has to be listed under TwoVariables in
    // classify, or its template would write just the first argument.
    auto two_sided = [](const std::string& x, int64_t order, const std::string& description, const std::string& returned,
                        std::vector<std::string> notes) {
        // `notes` is taken by value so that the shared note can be added last, after the entry's
        // own.
        notes.push_back(kPairs);
        // No expressions comment is given because generate_doc_signatures has fixed texts for
        // expr_y and expr_x and would not read it.
        return Statistical{{"WF_" + x, C::WINDOW_FUNCTION__STATISTICAL, order, description, "DOUBLE", returned,
                            std::nullopt, std::move(notes)},
                           {}};
    };
    // DataFusion and BigQuery have no window form of MIN_BY and MAX_BY
    // (type inference refuses the call there).
    const std::vector<Own> no_by_key{{LanguageEnum::BIGQUERY, std::nullopt}, {LanguageEnum::DATAFUSION, std::nullopt}};
    // The capture by reference holds because the lambda is called only inside members(), while
    // no_by_key is alive; each result gets its own copy of that list.
    auto by_key = [&](bool largest) {
        const std::string word = largest ? "maximum" : "minimum";
        // Only NULL keys are said to be ignored: a row whose value is NULL can still win, which is
        // why the DuckDB template uses ARG_MIN_NULL and ARG_MAX_NULL with a filter on the key.
        return Statistical{
            {largest ? "WF_MAX_BY" : "WF_MIN_BY", C::WINDOW_FUNCTION__COLLECTION, largest ? 400 : 300,
             "Returns the value of the first expression corresponding to the " + word +
                 " value of the second expression in the window frame.",
             "NUMERIC", "Value corresponding to " + word + " key, same type as first expression", std::nullopt,
             {"Returns the value expression of the row with the " + word + " key expression",
              "The result has the type of the first expression", "NULL keys are ignored"}},
            no_by_key};
    };
    // The notes have to stay true of every dialect's template. For WF_COUNT_DISTINCT over 1, 1,
    // NULL, Trino's array_distinct keeps two elements, and the NULL is taken off again because
    // COUNT(*) is 3 and COUNT of the value 2, leaving 1.
    std::vector<Statistical> out{
        {{"WF_ARRAY_AGG", C::WINDOW_FUNCTION__COLLECTION, 200, "Returns an array of all values in the window frame.",
          "ARRAY<NUMERIC>", "Array of all values in the window", "Expression to aggregate into an array",
          {"Collects the values of the frame into an array", "The window's ORDER BY sets the order of the elements",
           "NULL values are included", "The result is an ARRAY of the input's type"}},
         {}},
        {{"WF_BOOL_AND", C::WINDOW_FUNCTION__BOOLEAN, 100,
          "Returns TRUE if all boolean values in the window frame are true.", "BOOLEAN",
          "True if all values are true, false otherwise", "Boolean expression to evaluate",
          {"The logical AND of the boolean values of the frame", "FALSE if any value is false",
           "NULL values are ignored", "The result is BOOLEAN"}},
         {}},
        {{"WF_BOOL_OR", C::WINDOW_FUNCTION__BOOLEAN, 200,
          "Returns TRUE if any boolean value in the window frame is true.", "BOOLEAN",
          "True if any value is true, false otherwise", "Boolean expression to evaluate",
          {"The logical OR of the boolean values of the frame", "TRUE if any value is true",
           "NULL values are ignored", "The result is BOOLEAN"}},
         {}},
        {{"WF_COUNT_DISTINCT", C::WINDOW_FUNCTION__COUNTING, 300,
          "Returns the count of distinct non-null values in the window frame.", "BIGINT",
          "Count of distinct non-null values as BIGINT", "Expression to count distinct values of",
          {"Counts the unique non-NULL values of the window", "NULL values are not counted", "Always BIGINT"}},
         {}},
        {{"WF_COUNT_IF", C::WINDOW_FUNCTION__COUNTING, 200,
          "Returns the count of rows where the condition is true in the window frame.", "BIGINT",
          "Count of rows where condition is true as BIGINT", "Boolean condition to evaluate",
          {"Counts the rows whose boolean expression is true", "NULL counts as false", "Always BIGINT",
           "The same as COUNT(*) FILTER (WHERE condition)"}},
         {}},
        by_key(false),
        by_key(true),
        dispersion("STDDEV_POP", 100, "population", "standard deviation", "N"),
        dispersion("STDDEV_SAMP", 200, "sample", "standard deviation", "N-1"),
        dispersion("VAR_POP", 300, "population", "variance", "N"),
        dispersion("VAR_SAMP", 400, "sample", "variance", "N-1"),
        two_sided("CORR", 500, "Returns the Pearson correlation coefficient over the window frame.",
                  "The Pearson correlation coefficient between -1 and 1",
                  {"Lies between -1 (perfect negative correlation) and 1 (perfect positive correlation)"}),
        two_sided("COVAR_POP", 600, "Returns the population covariance over the window frame.",
                  "The population covariance", {"Computes the population covariance, dividing by N"}),
        two_sided("COVAR_SAMP", 700, "Returns the sample covariance over the window frame.", "The sample covariance",
                  {"Computes the sample covariance, dividing by N-1"}),
        two_sided("REGR_SLOPE", 800, "Returns the slope of the linear regression line over the window frame.",
                  "The slope of the regression line", {"Equal to COVAR_POP(y, x) / VAR_POP(x) over the window"}),
        two_sided("REGR_INTERCEPT", 900,
                  "Returns the y-intercept of the linear regression line over the window frame.",
                  "The y-intercept of the regression line",
                  {"Equal to AVG(y) - REGR_SLOPE(y, x) * AVG(x) over the window"}),
        two_sided("REGR_R2", 1000, "Returns the coefficient of determination (R\u00b2) over the window frame.",
                  "The R\u00b2 value between 0 and 1",
                  {"Equal to POWER(CORR(y, x), 2) over the window", "Lies between 0 (no fit) and 1 (perfect fit)"}),
    };
    // Tied rows share a rank: ranks 1, 2, 2, 4, 5 give 0, 0.25, 0.25, 0.75, 1. The ranking family
    // takes no arguments, so there is no expression to describe.
    out.push_back({{"WF_PERCENT_RANK", C::WINDOW_FUNCTION__NUMBERING, 500,
                    "Returns the relative rank of the current row: (rank - 1) / (total rows - 1).", "DOUBLE",
                    "The relative rank as a DOUBLE between 0 and 1", std::nullopt,
                    {"Lies between 0 and 1 inclusive", "The first row of each partition has 0", "Needs an ORDER BY",
                     "Each partition ranks on its own"}},
                   {}});
    // Ties count in full, so the same five rows give 0.2, 0.6, 0.6, 0.8, 1; the current row counts
    // itself, which keeps the result above 0.
    out.push_back({{"WF_CUME_DIST", C::WINDOW_FUNCTION__NUMBERING, 600,
                    "Returns the cumulative distribution: (number of rows <= current row) / (total rows).", "DOUBLE",
                    "The cumulative distribution as a DOUBLE between 0 and 1", std::nullopt,
                    {"Lies above 0 and at most 1", "Needs an ORDER BY", "Each partition is distributed on its own"}},
                   {}});
    // Unlike the two ranks above, this one keeps its frame on BigQuery, as ignores_frame does not
    // list it. With a frame that ends at the current row and n = 3, the first two rows of a
    // partition get NULL.
    out.push_back({{"WF_NTH_VALUE", C::WINDOW_FUNCTION__OFFSET, 500, "Returns the value at the nth row of the window frame.",
                    "NUMERIC", "The value at the nth position in the window frame", std::nullopt,
                    {"The value of the expression at the nth row of the frame, n counted from 1",
                     "NULL when the frame has no nth row", "So the frame decides the result",
                     "With the frame ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING it is the nth row of the "
                     "whole partition"}},
                   {}});
    return out;
}

}  // namespace

// Hands each row of the table to add_pair in table order, which adds the operator entry and then
// the function entry to the module.
void declare_statistics(CatalogueModule& m) {
    // The loop keeps the returned vector alive until it ends, and the non-const reference lets
    // `own` be moved out; the member is only read.
    for (Statistical& s : members()) add_pair(m, s.member, std::move(s.own));
}

}  // namespace velmora::catalogue::window
