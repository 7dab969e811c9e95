// The window functions. Each surface form X(...) OVER (...) is two entries:
// WF_X_OP, which users see documented, and WF_X, which the engine types,
// writes and prints. Every WF_X takes the same ten positions: the
// arguments, the partition, the ORDER BY keys with their directions and null
// orderings, and the frame (unit, start bound and its offset, end bound and
// its offset).
#include "translator/functions/catalogue/sql_window_shared.hpp"

namespace velmora::catalogue {

namespace window {

namespace {

// Builds the catalogue entries of the window functions from a table of Member records.
// declare_sql_window walks the table and add_pair registers two builders for each record:
// operator_entry makes the documented entry and function_entry the one that carries the SQL text
// of each dialect. Both derive their names, templates, positions and signatures from the record's
// function name, so that name is the key that ties a pair together. An Own record replaces or
// withdraws the generated text for one language. The statistical functions are declared last, by
// declare_statistics.
std::string notes_of(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += (out.empty() ? "- " : "\n- ") + line;
    return out;
}

// The tag is the only field set: a WF_X entry stays out of the generated documentation, since its
// WF_X_OP partner carries the description, signatures and notes.
FunctionDocPtr hidden_doc() { return FunctionDoc::create(FunctionDocSpec{.tags = {Tag::SKIP_DOC_GENERATION}}); }

// The cast to unsigned char comes first because std::tolower is undefined for negative values,
// which a plain char can hold. The text is taken by value, so the caller's name keeps its
// capitals.
std::string lower_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Only the railroad diagram uses the swapped name. The entry name, display name and signatures are
// still looked up under m.function, so WF_RANK_DENSE has to stay the key everywhere else.
Declaration operator_entry(const Member& m) {
    // DENSE_RANK's diagram is asked for under the name users write.
    const std::string railroad_name = m.function == "WF_RANK_DENSE" ? "WF_DENSE_RANK" : m.function;
    // WF_SUM becomes WF_SUM_OP here. The fields of the spec are named initialisers, which C++
    // requires in the order the struct declares them, so a new one cannot be added at just any
    // place.
    return Op(m.function + "_OP")
        .display_name(get_window_display_name(m.function))
        .category(m.category)
        .doc(OperatorDoc::create(OperatorDocSpec{
            .description = m.description,
            .display_order = m.display_order,
            .railroad_diagram = generate_window_function_railroad(railroad_name),
            .signatures = generate_doc_signatures(m.function, m.return_type, m.return_comment, m.expressions_comment),
            .notes = notes_of(m.notes)}));
}

// Starts from the generated templates and lets own change them language by language. Languages
// come from the generated set alone: an Own record for a language that is not in it has no effect.
Fn function_entry(const std::string& function, C category, const std::vector<Own>& own) {
    Fn fn(function);
    fn.operator_form_factory("format_window_function", {Value(sql_name(function))}).category(category);
    for (auto& [language, text] : generate_window_function_templates(function)) {
        // The search does not stop at the first match, so the last record for a language wins.
        // add_pair relies on this when it appends a text of its own. The pointer refers into own
        // and is used only within this pass.
        const Own* replaced = nullptr;
        for (const Own& o : own)
            if (o.language == language) replaced = &o;
        // There are three cases: a record without text marks the language unsupported, a record
        // with text replaces the template, and no record keeps the generated one. The first test
        // must come before the text is read, because it is an empty optional there.
        if (replaced && !replaced->text)
            fn.unsupported_for(language);
        else
            fn.text_for(language, replaced ? *replaced->text : text);
    }
    // Names and evaluation modes are two lists matched by index, and the loop is bounded by the
    // names alone. The mode list therefore needs at least as many items, in the same order.
    const std::vector<std::string> positions = generate_positions(function);
    const std::vector<EvaluationModeEnum> modes = generate_evaluation_mode();
    for (size_t i = 0; i < positions.size(); ++i) fn.position(positions[i], modes[i]);
    fn.inference(InferenceModeEnum::DYNAMIC).doc(hidden_doc());
    return fn;
}

// The builders capture copies of the member, because the table it comes from is a temporary that
// is gone once declare_sql_window has finished its loop. The list own is moved into the function
// builder, the only one that needs it.
void add_pair(CatalogueModule& m, const Member& member, std::vector<Own> own) {
    const std::string builder = lower_case(member.function);
    // The lower-case name keeps the two keys distinct by suffix: WF_LAG gives wf_lag_operator and
    // wf_lag_function.
    m.add(builder + "_operator", [member] { return operator_entry(member); });
    m.add(builder + "_function", [member, own = std::move(own)] {
        std::vector<Own> replaced = own;
        // BigQuery has no regression functions: formulas over those it has.
        if (member.function.starts_with("WF_REGR_"))
            replaced.push_back({LanguageEnum::BIGQUERY, generate_regr_window_templates_bigquery(member.function)});
        // The regression formula was appended last, so it takes precedence over a BigQuery text
        // passed in by the caller. It went into a copy because the captured list is const inside
        // the lambda, and so a repeated call of the builder starts from the same list.
        Fn fn = function_entry(member.function, member.category, replaced);
        // ARBITRARY(x) OVER (...) is the same call.
        if (member.function == "WF_ANY_VALUE") fn.aliases({"WF_ARBITRARY"});
        return Declaration(fn);
    });
}

namespace {

const std::string kFrames = "The frame can restrict the rows further";

std::vector<Member> navigation_and_numbering() {
    const std::string over_rows = "ORDER BY orders the rows, PARTITION BY groups them";
    const std::string default_frame = "The default frame is RANGE BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW";
    auto aggregate_notes = [&](const std::string& what) {
        return std::vector<std::string>{what + " over the rows of the frame",
                                        "PARTITION BY gives independent groups, ORDER BY orders the rows within them",
                                        default_frame, "The result has the type of the input",
                                        "NULL values are ignored"};
    };
    // LEAD and LAG differ only in direction, so one lambda writes both records and the flag picks
    // the name, the display order and the wording.
    auto offset = [&](bool lead) -> Member {
        const std::string way = lead ? "leads (follows)" : "lags (precedes)";
        return {lead ? "WF_LEAD" : "WF_LAG", C::WINDOW_FUNCTION__OFFSET, lead ? 100 : 200,
                "Returns the value from the row that " + way +
                    " the current row by a specified offset within the result set partition.",
                "VARCHAR",
                std::string("The value from the ") + (lead ? "leading" : "lagging") +
                    " row, or default_value if no such row exists",
                "Value expression to return",
                {std::string("Reads ") + (lead ? "a later" : "an earlier") + " row of the same result set",
                 "The first expression is the value returned",
                 std::string("The second (optional) is the offset in rows ") + (lead ? "forward" : "backward") +
                     ", 1 by default",
                 "The third (optional) is the value returned when the offset runs past the partition", over_rows,
                 kFrames}};
    };
    // The values follow the field order of Member: function, category, display order, description,
    // return type, return comment, expression comment, notes. An absent expression comment is
    // std::nullopt. Display orders are counted within a category, not down the list: ROW_NUMBER
    // has 100 and precedes RANK with 200, though it is listed later.
    return {
        offset(true),
        offset(false),
        {"WF_RANK", C::WINDOW_FUNCTION__NUMBERING, 200,
         "Returns the rank of the current row within its partition, with gaps. Rows with equal values for the ranking "
         "criteria receive the same rank.",
         "BIGINT", "The rank of the current row as BIGINT, with gaps for ties", std::nullopt,
         {"Rows with equal ORDER BY values get the same rank", "A tie leaves a gap (1, 2, 2, 4)",
          "ORDER BY decides the ranking", "Each partition is ranked on its own, from 1 at its first row",
          "Use WF_RANK_DENSE for ranks without gaps"}},
        {"WF_RANK_DENSE", C::WINDOW_FUNCTION__NUMBERING, 300,
         "Returns the rank of the current row within its partition, without gaps. Similar to RANK but consecutive "
         "ranks have no gaps.",
         "BIGINT", "The rank of the current row as BIGINT, without gaps", std::nullopt,
         {"Rows with equal ORDER BY values get the same rank", "No gap follows a tie (1, 2, 2, 3)",
          "ORDER BY decides the ranking", "Each partition is ranked on its own",
          "Use WF_RANK for ranks with gaps"}},
        {"WF_SUM", C::WINDOW_FUNCTION__NUMERIC, 100, "Returns the sum of values in the window frame.", "NUMERIC",
         "The sum of values in the window as a numeric type", "Numeric expression to sum", aggregate_notes("Sums the values")},
        {"WF_AVG", C::WINDOW_FUNCTION__NUMERIC, 200, "Returns the average of values in the window frame.", "NUMERIC",
         "The average of values in the window as a numeric type", "Numeric expression to average",
         aggregate_notes("Averages the values")},
        {"WF_MIN", C::WINDOW_FUNCTION__NUMERIC, 300, "Returns the minimum value in the window frame.", "NUMERIC",
         "The minimum value in the window", "Expression to find minimum of",
         {"The smallest value of the frame", default_frame, "NULL values are ignored"}},
        {"WF_MAX", C::WINDOW_FUNCTION__NUMERIC, 400, "Returns the maximum value in the window frame.", "NUMERIC",
         "The maximum value in the window", "Expression to find maximum of", aggregate_notes("Takes the largest value")},
        {"WF_COUNT", C::WINDOW_FUNCTION__COUNTING, 100, "Returns the count of rows in the window frame.", "BIGINT",
         "The count of rows in the window as BIGINT", "Expression to count",
         {"Counts the rows of the frame", default_frame, "Rows where the expression is NULL are not counted",
          "The result is always BIGINT"}},
        {"WF_ROW_NUMBER", C::WINDOW_FUNCTION__NUMBERING, 100,
         "Returns a unique sequential number for each row within its partition, starting at 1.", "BIGINT",
         "A unique row number within the partition as BIGINT", std::nullopt,
         {"Numbers the rows of each partition 1, 2, 3 and so on in ORDER BY order",
          "Always unique: no ties, unlike RANK", "No gaps"}},
        {"WF_FIRST_VALUE", C::WINDOW_FUNCTION__OFFSET, 300, "Returns the first value in the window frame.", "NUMERIC",
         "The first value in the window frame", std::nullopt,
         {"The value of the first row of the frame, as ORDER BY decides", default_frame,
          "The result has the type of the input", "NULL values are returned like any other value"}},
        {"WF_LAST_VALUE", C::WINDOW_FUNCTION__OFFSET, 400, "Returns the last value in the window frame.", "NUMERIC",
         "The last value in the window frame", std::nullopt,
         {"The value of the last row of the frame",
          "With the default frame this is the value of the last row that ties with the current row in ORDER BY",
          "The frame ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING gives the last row of the partition",
          "The result has the type of the input", "NULL values are returned like any other value"}},
        {"WF_NTILE", C::WINDOW_FUNCTION__NUMBERING, 400,
         "Returns the bucket number (1 to n) for each row in a partition, where n is the number of buckets.", "BIGINT",
         "The bucket number (1 to n) as BIGINT", std::nullopt,
         {"Divides the rows of each partition, in ORDER BY order, into n buckets numbered 1 to n",
          "The buckets are as even as possible: the earlier ones take one extra row when the rows do not divide evenly",
          "NTILE(4) gives quartiles", "The result is always BIGINT"}},
        {"WF_ANY_VALUE", C::WINDOW_FUNCTION__COLLECTION, 100,
         "Returns an arbitrary non-null value from the window frame, if one exists.", "NUMERIC",
         "An arbitrary non-null value from the window, same type as input", "Expression to get any value from",
         {"Returns some non-NULL value of the frame", "The result has the type of the input",
          "Which value may differ between executions"}},
        {"WF_APPROX_DISTINCT", C::WINDOW_FUNCTION__COUNTING, 400,
         "Returns the approximate number of distinct values in the window frame.", "BIGINT",
         "Approximate count of distinct values as BIGINT", "Expression to count distinct values of",
         {"An approximate count of the distinct values, by the HyperLogLog algorithm",
          "The typical error is about 2.3%", "The result is always BIGINT"}},
    };
}

}  // namespace

}  // namespace window

// This is the module's entry point. It registers the pairs in table order, each operator before
// its function, without any Own records for these members.
void declare_sql_window(CatalogueModule& m) {
    for (const window::Member& member : window::navigation_and_numbering()) window::add_pair(m, member);
    window::declare_statistics(m);
}

}  // namespace velmora::catalogue
