// The generated templates, railroad diagrams, documented signatures and
// positions of the window entries.
//
// Every template is one cast to the feature's type (DuckDB sums BIGINT
// values as HUGEINT) of a call followed by the call's OVER clause, written
// from the ten window positions:
// - the ORDER BY keys are walked one by one and their direction and null
//   ordering read by position, so a shorter or empty list of directions
//   neither drops a key nor leaves "ORDER BY )";
// - every key's NULL placement is written out, NULLS LAST where the call
//   names none (DuckDB's and Trino's default): DataFusion puts NULLs first
//   for DESC and BigQuery for ASC otherwise;
// - the direction, null ordering, frame unit and frame bounds are written
//   from the fixed words of window_words.hpp, never from the call's text.
#include "translator/functions/catalogue/window_templates.hpp"

#include <stdexcept>

#include "translator/functions/declaration.hpp"
#include "translator/functions/window_words.hpp"

namespace velmora::catalogue::window {

namespace {

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (name == n) return true;
    return false;
}

std::string remove_all(std::string text, std::string_view what) {
    for (size_t at; (at = text.find(what)) != std::string::npos;) text.erase(at, what.size());
    return text;
}

Family classify(std::string_view function, bool railroad) {
    if (one_of(function, {"WF_LEAD", "WF_LAG"})) return Family::Offset;
    if (one_of(function, {"WF_RANK", "WF_RANK_DENSE", "WF_ROW_NUMBER", "WF_PERCENT_RANK", "WF_CUME_DIST"}) ||
        (railroad && function == "WF_DENSE_RANK"))
        return Family::Ranking;
    if (one_of(function, {"WF_MIN_BY", "WF_MAX_BY"})) return Family::ByKey;
    if (one_of(function, {"WF_CORR", "WF_COVAR_POP", "WF_COVAR_SAMP", "WF_REGR_SLOPE", "WF_REGR_INTERCEPT", "WF_REGR_R2"}))
        return Family::TwoVariables;
    if (function == "WF_NTH_VALUE") return Family::NthValue;
    if (one_of(function, {"WF_FIRST_VALUE", "WF_LAST_VALUE"})) return Family::FirstOrLast;
    if (function == "WF_NTILE") return Family::Buckets;
    return Family::Other;
}

// ---- the pieces of a template

std::string arg(int i) { return "{{ jexpr(w_args[" + std::to_string(i) + "]) }}"; }

// The argument list of the call as the entry's family reads it.
std::string arguments(Family family) {
    switch (family) {
        case Family::Offset:
            return arg(0) + "{% if w_args|length > 1 %}, " + arg(1) + "{% endif %}{% if w_args|length > 2 %}, " +
                   arg(2) + "{% endif %}";
        case Family::Ranking: return "";
        case Family::ByKey:
        case Family::TwoVariables:
        case Family::NthValue: return arg(0) + ", " + arg(1);
        default: return arg(0);
    }
}

// What every template sets before it writes anything: the arguments and the
// ORDER BY keys with their directions and null orderings, each as a list.
std::string prelude(LanguageEnum language) {
    std::string out =
        "{% set w_args = gie(p('expressions')) if ne(p('expressions')) else [] %}"
        "{% set w_keys = gie(p('order_by')) if ne(p('order_by')) else [] %}"
        "{% set w_dirs = gie(p('order_by_asc_desc')) if ne(p('order_by_asc_desc')) else [] %}"
        "{% set w_nulls = gie(p('order_by_nulls')) if ne(p('order_by_nulls')) else [] %}";
    // A RANGE frame with an offset takes exactly one key on BigQuery, so no
    // key of its own can place the NULLs there; its frames hold either NULL
    // keys or others, never both, so their placement changes nothing (type
    // inference refuses such a frame with an unbounded end).
    if (language == LanguageEnum::BIGQUERY)
        out += "{% set w_range_offset = ne(p('frame_type')) and p('frame_type').get_value()|lower == 'range' and "
               "(ne(p('frame_begin_expr')) or ne(p('frame_end_expr'))) %}";
    return out;
}

std::string order_item(LanguageEnum language) {
    const std::string read =
        "{% set w_d = w_dirs[loop.index0] if loop.index0 < w_dirs|length else none %}"
        "{% set w_n = w_nulls[loop.index0] if loop.index0 < w_nulls|length else none %}"
        "{% set w_desc = w_d is not none and ne(w_d) and w_d.get_value()|lower == 'desc' %}"
        "{% set w_first = w_n is not none and ne(w_n) and w_n.get_value()|lower == 'first' %}";
    if (language != LanguageEnum::BIGQUERY)
        return read + "{{ jexpr(k) }}{{ ' DESC' if w_desc else ' ASC' }} NULLS {{ 'FIRST' if w_first else 'LAST' }}";
    // BigQuery writes no NULLS FIRST or LAST in a window, and sorts NULLs
    // first for ASC and last for DESC: a key that wants them elsewhere is
    // preceded by whether it is NULL.
    return read +
           "{% if ((w_first and w_desc) or (not w_first and not w_desc)) and not w_range_offset %}"
           "({{ jexpr(k) }}) IS NULL{{ ' DESC' if w_first }}, {% endif %}"
           "{{ jexpr(k) }}{{ ' DESC' if w_desc }}";
}

std::string frame() {
    const std::string unit = window_word_lookup(WindowWordKind::FrameUnit, "p('frame_type')");
    const std::string begin = window_word_lookup(WindowWordKind::FrameBound, "p('frame_begin')");
    const std::string end = window_word_lookup(WindowWordKind::FrameBound, "p('frame_end')");
    return "{% if ne(p('frame_type')) %} {{ " + unit + " }}{% if ne(p('frame_end')) %} BETWEEN{% endif %}"
           "{% if ne(p('frame_begin_expr')) %} {{ jexpr(p('frame_begin_expr')) }}{% endif %} {{ " + begin + " }}"
           "{% if ne(p('frame_end')) %} AND{% if ne(p('frame_end_expr')) %} {{ jexpr(p('frame_end_expr')) }}{% endif %}"
           " {{ " + end + " }}{% endif %}{% endif %}";
}

// The OVER clause of the call; `with_frame` false drops the frame, which
// BigQuery refuses for the functions whose result no frame changes.
std::string over(LanguageEnum language, bool with_frame) {
    return " OVER ("
           "{% if ne(p('partition_by')) and gie(p('partition_by'))|length > 0 %}PARTITION BY "
           "{% for e in gie(p('partition_by')) %}{{ jexpr(e) }}{% if not loop.last %}, {% endif %}{% endfor %}{% endif %}"
           "{% if w_keys|length > 0 %} ORDER BY {% for k in w_keys %}" +
           order_item(language) + "{{ ', ' if not loop.last }}{% endfor %}{% endif %}" + (with_frame ? frame() : "") +
           ")";
}

std::string cast(const std::string& expression) { return "CAST(" + expression + " AS {{ gt(identifier) }})"; }

// ---- calls that some dialects write their own way

struct Writer {
    std::string_view function;
    LanguageEnum language;

    std::string w() const { return over(language, !(language == LanguageEnum::BIGQUERY && ignores_frame(function))); }
    std::string call(const std::string& name, const std::string& args) const { return name + "(" + args + ")" + w(); }

    // A value of a pair whose two values are there, NULL otherwise.
    std::string of_pairs(const std::string& value) const {
        return "CASE WHEN " + arg(0) + " IS NOT NULL AND " + arg(1) + " IS NOT NULL THEN " + value + " END";
    }
    std::string variance_of_pairs(int side) const { return call("VAR_POP", of_pairs(arg(side))); }
    // Whether one side of the pairs takes two values at least: exact, where
    // a variance above 0 is not (DataFusion's sliding frames leave a
    // remainder of the rows that left them).
    std::string varies(int side) const {
        return call("MIN", of_pairs(arg(side))) + " < " + call("MAX", of_pairs(arg(side)));
    }

    // A two-variable statistic as documented: NULL below two pairs (DuckDB
    // answered NaN for one, DuckDB and DataFusion 0 for COVAR_POP), a slope,
    // an intercept and a correlation NULL where every x (for CORR, or every
    // y) is the same (the engines answered NaN, or a slope from what the
    // frame's rounding left), R² NULL there and 1 where every y is the same
    // (DataFusion answered NULL).
    std::string two_variables(const std::string& statistic) const {
        std::string guarded = statistic;
        if (function == "WF_REGR_R2")
            guarded = "CASE WHEN NOT (" + varies(1) + ") THEN NULL WHEN NOT (" + varies(0) + ") THEN 1 ELSE " +
                      statistic + " END";
        else if (function == "WF_CORR")
            guarded = "CASE WHEN " + varies(1) + " AND " + varies(0) + " THEN " + statistic + " END";
        else if (function == "WF_REGR_SLOPE" || function == "WF_REGR_INTERCEPT")
            guarded = "CASE WHEN " + varies(1) + " THEN " + statistic + " END";
        return "CASE WHEN " + call("COUNT", of_pairs("1")) + " >= 2 THEN " + guarded + " END";
    }

    // The variances and means are those of the pairs alone: COVAR_POP and
    // CORR pass over a pair with a NULL themselves, VAR_POP and AVG would
    // read its other value.
    std::string regression_bigquery() const {
        const std::string slope = call("COVAR_POP", arg(0) + ", " + arg(1)) + " / NULLIF(" + variance_of_pairs(1) + ", 0)";
        if (function == "WF_REGR_SLOPE") return slope;
        if (function == "WF_REGR_INTERCEPT")
            return call("AVG", of_pairs(arg(0))) + " - (" + slope + ") * " + call("AVG", of_pairs(arg(1)));
        return "POWER(" + call("CORR", arg(0) + ", " + arg(1)) + ", 2)";
    }

    // DataFusion's sliding frames leave a remainder of the rows that left
    // them: a frame of equal values gave a dispersion above 0, or NaN.
    std::string dispersion_datafusion(const std::string& name) const {
        const std::string equal = call("MIN", arg(0)) + " = " + call("MAX", arg(0));
        const std::string enough = name.ends_with("_SAMP") ? " AND " + call("COUNT", arg(0)) + " >= 2" : "";
        return "CASE WHEN " + equal + enough + " THEN 0E0 ELSE " + call(name, arg(0)) + " END";
    }

    std::string expression() const {
        const std::string name = sql_name(function);
        const Family family = classify(function, false);
        const bool duckdb = language == LanguageEnum::DUCKDB, trino = language == LanguageEnum::TRINO,
                   bigquery = language == LanguageEnum::BIGQUERY, datafusion = language == LanguageEnum::DATAFUSION;
        if (name == "APPROX_DISTINCT") {
            // DuckDB spells it APPROX_COUNT_DISTINCT. DataFusion's runs over
            // no sliding frame and no FLOAT or DOUBLE, and BigQuery's takes no
            // OVER: the exact count is within any error of the estimate.
            if (duckdb) return call("APPROX_COUNT_DISTINCT", arg(0));
            if (trino) return call(name, arg(0));
            return call("COUNT", "DISTINCT " + arg(0));
        }
        if (name == "COUNT_DISTINCT") {
            // No engine has COUNT_DISTINCT; Trino takes no DISTINCT in a
            // window: the distinct values of the frame, one of them NULL
            // when the frame holds one.
            if (trino)
                return "COALESCE(cardinality(array_distinct(" + call("array_agg", arg(0)) + ")), 0) - IF(" +
                       call("COUNT", "*") + " > " + call("COUNT", arg(0)) + ", 1, 0)";
            return call("COUNT", "DISTINCT " + arg(0));
        }
        // DataFusion has no COUNT_IF and DuckDB's answers NULL where no value
        // is true.
        if (name == "COUNT_IF") return call("COUNT", "CASE WHEN " + arg(0) + " THEN 1 END");
        if (name == "BOOL_AND" || name == "BOOL_OR") {
            if (bigquery) return call(name == "BOOL_AND" ? "LOGICAL_AND" : "LOGICAL_OR", arg(0));
            // DataFusion's run over no sliding frame; MIN and MAX of booleans do.
            if (datafusion) return call(name == "BOOL_AND" ? "MIN" : "MAX", arg(0));
            return call(name, arg(0));
        }
        // DataFusion's ANY_VALUE runs over no sliding frame; Trino's is
        // ARBITRARY in every release.
        if (name == "ANY_VALUE" && datafusion) return "FIRST_VALUE(" + arg(0) + ") IGNORE NULLS" + w();
        if (name == "ANY_VALUE" && trino) return call("ARBITRARY", arg(0));
        // DuckDB's MIN_BY and MAX_BY pass over the rows whose value is NULL;
        // ARG_MIN_NULL and ARG_MAX_NULL keep them, and the rows without a
        // key stay out. DataFusion and BigQuery have no by-key window (type
        // inference refuses the call there).
        if ((name == "MIN_BY" || name == "MAX_BY") && duckdb)
            return std::string(name == "MIN_BY" ? "ARG_MIN_NULL(" : "ARG_MAX_NULL(") + arg(0) + ", " + arg(1) +
                   ") FILTER (WHERE " + arg(1) + " IS NOT NULL)" + w();
        // DataFusion averages a DECIMAL in a DECIMAL of a few more digits.
        if (name == "AVG" && datafusion) return call("AVG", "CAST(" + arg(0) + " AS DOUBLE)");
        if (family == Family::TwoVariables) return two_variables(call(name, arguments(family)));
        if (datafusion && (name.starts_with("STDDEV_") || name.starts_with("VAR_"))) return dispersion_datafusion(name);
        return call(name, arguments(family));
    }

    std::string text() const { return prelude(language) + cast(expression()); }
};

constexpr const char* kRailroadHead = "\nDiagram(\n  Sequence(\n    Terminal(\"";
constexpr const char* kRailroadTail =
    "Terminal(\")\"),\n    Terminal(\"OVER\"),\n    Terminal(\"(\"),\n    NonTerminal(\"over_clause\"),\n"
    "    Terminal(\")\"),\n  )\n)";

}  // namespace

Family family_of(std::string_view function) { return classify(function, false); }

std::pair<size_t, size_t> argument_bounds(std::string_view function) {
    switch (family_of(function)) {
        case Family::Offset: return {1, 3};
        case Family::Ranking: return {0, 0};
        case Family::ByKey:
        case Family::TwoVariables:
        case Family::NthValue: return {2, 2};
        default: return {1, 1};
    }
}

std::string sql_name(std::string_view function) {
    if (function == "WF_RANK_DENSE") return "DENSE_RANK";
    return remove_all(std::string(function), "WF_");
}

bool ignores_frame(std::string_view function) {
    return one_of(function, {"WF_LEAD", "WF_LAG", "WF_RANK", "WF_RANK_DENSE", "WF_ROW_NUMBER", "WF_NTILE",
                             "WF_PERCENT_RANK", "WF_CUME_DIST"});
}

const std::vector<LanguageEnum>& window_template_languages() {
    static const std::vector<LanguageEnum> languages{LanguageEnum::TRINO, LanguageEnum::DUCKDB, LanguageEnum::BIGQUERY,
                                                     LanguageEnum::DATAFUSION};
    return languages;
}

std::string generate_window_function_template(std::string_view function, LanguageEnum language) {
    for (LanguageEnum known : window_template_languages())
        if (known == language) return Writer{function, language}.text();
    return "";
}

std::vector<std::pair<LanguageEnum, std::string>> generate_window_function_templates(std::string_view function) {
    std::vector<std::pair<LanguageEnum, std::string>> out;
    for (LanguageEnum language : window_template_languages())
        out.emplace_back(language, generate_window_function_template(function, language));
    return out;
}

std::string generate_regr_window_templates_bigquery(std::string_view function) {
    if (!one_of(function, {"WF_REGR_SLOPE", "WF_REGR_INTERCEPT", "WF_REGR_R2"}))
        throw std::invalid_argument("Unknown regression window function: " + std::string(function));
    const Writer writer{function, LanguageEnum::BIGQUERY};
    return prelude(LanguageEnum::BIGQUERY) + cast(writer.two_variables(writer.regression_bigquery()));
}

std::string generate_window_function_railroad(std::string_view function_name) {
    std::string args;
    switch (classify(function_name, true)) {
        case Family::Offset: args = "NonTerminal('expr'), NonTerminal('offset'), NonTerminal('default_value'),"; break;
        case Family::Ranking: break;
        case Family::ByKey: args = "NonTerminal('expr'), NonTerminal('key'),"; break;
        case Family::TwoVariables: args = "NonTerminal('expr_y'), Terminal(','), NonTerminal('expr_x'),"; break;
        case Family::NthValue: args = "NonTerminal('expr'), Terminal(','), NonTerminal('n'),"; break;
        default: args = "NonTerminal('expr'),";
    }
    return kRailroadHead + remove_all(std::string(function_name), "WF_") + "\"),\n    Terminal(\"(\")," + args +
           kRailroadTail;
}

std::vector<DocSignaturePtr> generate_doc_signatures(std::string_view function,
                                                     const std::optional<std::string>& return_type,
                                                     const std::optional<std::string>& return_comment,
                                                     const std::optional<std::string>& expressions_comment) {
    const std::string comment =
        expressions_comment && !expressions_comment->empty() ? *expressions_comment : "Expression to evaluate";
    std::vector<DocParamPtr> params;
    switch (family_of(function)) {
        case Family::Offset:
            params = {param("expr", "EXPRESSION", comment), optional_param("offset", "BIGINT", "Offset to lead/lag"),
                      optional_param("default_value", "EXPRESSION", "Default value if offset is out of bounds")};
            break;
        case Family::Ranking: break;
        case Family::ByKey:
            params = {param("expr", "EXPRESSION", "Value expression to return for the minimum/maximum value"),
                      param("key", "EXPRESSION", "Expression to take the minimum/maximum value of")};
            break;
        case Family::TwoVariables:
            params = {param("expr_y", "EXPRESSION", "The dependent variable (y)"),
                      param("expr_x", "EXPRESSION", "The independent variable (x)")};
            break;
        case Family::NthValue:
            params = {param("expr", "EXPRESSION", "Expression to get the nth value of"),
                      param("n", "BIGINT", "The position (1-based) of the value to return")};
            break;
        case Family::FirstOrLast:
            params = {param("expr", "EXPRESSION", "Expression to get the first/last value of")};
            break;
        case Family::Buckets:
            params = {param("expr", "EXPRESSION", "Number of buckets (must be positive integer)")};
            break;
        case Family::Other: params = {param("expr", "EXPRESSION", comment)}; break;
    }
    params.push_back(param("over_clause", "OVER CLAUSE", "OVER (PARTITION BY ... ORDER BY ... [FRAME ...])"));
    return {doc_signature(std::move(params),
                          returns(return_type && !return_type->empty() ? *return_type : "EXPRESSION",
                                  return_comment && !return_comment->empty() ? *return_comment
                                                                             : "Result of the window function"))};
}

std::vector<std::string> generate_positions(std::string_view) {
    return {"expressions", "partition_by", "order_by",         "order_by_asc_desc", "order_by_nulls",
            "frame_type",  "frame_begin",  "frame_begin_expr", "frame_end",         "frame_end_expr"};
}

std::vector<EvaluationModeEnum> generate_evaluation_mode() {
    std::vector<EvaluationModeEnum> out(5, EvaluationModeEnum::DYNAMIC_ARRAY);
    out.insert(out.end(), 5, EvaluationModeEnum::DYNAMIC_FULL);
    return out;
}

std::string get_window_display_name(std::string_view function) { return sql_name(function) + "() OVER ..."; }

}  // namespace velmora::catalogue::window
