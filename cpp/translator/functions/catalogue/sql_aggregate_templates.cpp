// The generated templates and railroad diagrams of the aggregate entries.
#include <cctype>
#include <stdexcept>

#include "translator/functions/catalogue/sql_aggregate_shared.hpp"

namespace velmora::catalogue {

using namespace aggregate;

namespace {

// Starts with its own comma, so it can be glued straight behind the last argument: when num_values
// is left out the whole piece renders as nothing and no stray comma stays behind.
constexpr const char* kCount = "{% if ne(p('num_values')) %}, {{ jexpr(p('num_values')) }}{% endif %}";

// Compares whole upper-case names, so the AGG_ or WF_ prefix must already be gone when a name gets
// here.
bool is_two_sided(std::string_view name) {
    for (std::string_view s : {"CORR", "COVAR_POP", "COVAR_SAMP", "REGR_SLOPE", "REGR_INTERCEPT", "REGR_R2"})
        if (name == s) return true;
    return false;
}


// The search starts again from the front after each erase, so a match formed by joining the two
// remaining sides goes as well. The searched text must not be empty: an empty one is found at 0
// for ever and the loop would not end.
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

// Expects the bare name. The branches differ in which arguments take the condition, and both texts
// of a pair must list the same arguments in the same order.
Arguments arguments_of(const std::string& name) {
    if (name == "MIN" || name == "MAX")
        return {jexpr_of("expr") + kCount, filtered("expr") + kCount};
    // Putting the condition on the key is enough: a row whose key is NULL is passed over, whatever
    // its value, so expr stays plain.
    if (name == "MIN_BY" || name == "MAX_BY")
        return {jexpr_of("expr") + ", " + jexpr_of("expr_min_max") + kCount,
                jexpr_of("expr") + ", " + filtered("expr_min_max") + kCount};
    if (is_two_sided(name))
        return {jexpr_of("expr_y") + ", " + jexpr_of("expr_x"), filtered("expr_y") + ", " + filtered("expr_x")};
    if (name == "APPROX_PERCENTILE")
        return {jexpr_of("expr") + ", " + jexpr_of("percentile"), filtered("expr") + ", " + jexpr_of("percentile")};
    // A name that no branch above knows is treated as an aggregate of one argument.
    return {jexpr_of("expr"), filtered("expr")};
}


// Names without a BigQuery spelling of their own pass through unchanged.
std::string bigquery_name(const std::string& name) {
    if (name == "BOOL_AND") return "LOGICAL_AND";
    if (name == "BOOL_OR") return "LOGICAL_OR";
    if (name == "APPROX_DISTINCT") return "APPROX_COUNT_DISTINCT";
    return name;
}

// Ends inside an open string: railroad() writes the name next and then closes the quote and the
// parenthesis.
constexpr const char* kRailroadHead = "\nDiagram(\n  Sequence(\n    Terminal(\"";
constexpr const char* kRailroadTail =
    "\n    Terminal(\")\"),\n    Choice(0, Skip(),\n      Sequence(\n        Terminal(\"FILTER\"),\n"
    "        Terminal(\"(\"),\n        Terminal(\"WHERE\"),\n        NonTerminal(\"condition\"),\n"
    "        Terminal(\")\")\n      )\n    ),\n    Choice(0, Skip(),\n      Sequence(\n"
    "        Terminal(\"GROUP BY\"),\n        OneOrMore(NonTerminal(\"feature\"), Terminal(\",\"))\n      )\n"
    "    )\n  )\n)";

// For expr_y and expr_x the middle part becomes NonTerminal("expr_y"), Terminal(","),
// NonTerminal("expr_x"). Every piece ends in a comma because the tail goes on with further
// terminals.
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

// AGG_SUM and WF_SUM both become SUM, so the two forms share one template. The parenthesis opened
// by CAST( is left for kCast to close.
std::string generate_aggregation_templates(std::string_view function, LanguageEnum language) {
    const std::string name = remove_all(remove_all(std::string(function), "AGG_"), "WF_");
    const Arguments args = arguments_of(name);
    switch (language) {
        case LanguageEnum::DUCKDB:
        case LanguageEnum::TRINO:
            // These two dialects take a real FILTER clause, so the arguments stay plain and
            // when_filtered is not used.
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
            // An empty text stands for a dialect without a template; the dialects listed in
            // aggregation_template_languages() do not reach this branch.
            return "";
    }
}

// Built on the first call and kept until the program ends, so the reference stays valid. A dialect
// added here needs a case in generate_aggregation_templates() too, or its template is empty.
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

// The name is drawn as given: unlike the templates, the diagrams strip no prefix.
std::string generate_aggregation_railroad(std::string_view function_name) {
    return railroad(function_name, {"expr"});
}

// The y side comes first, as in the argument texts of the two-sided statistics.
std::string generate_aggregation_railroad_two_args(std::string_view function_name) {
    return railroad(function_name, {"expr_y", "expr_x"});
}

std::string generate_aggregation_railroad_approx_percentile() {
    return railroad("APPROX_PERCENTILE", {"expr", "percentile"});
}

}  // namespace velmora::catalogue
