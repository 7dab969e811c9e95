/*
 * Runs the evaluation plan of a text and writes the results back into it.
 * evaluate_const_blocks_and_tokens builds the plan, hands its query to the given evaluate
 * function, substitutes the tokens of the processed text with the returned values and keeps the
 * remaining constants for later steps. The result row is looked up by name, a value under its name
 * and its type under the name plus "_TYPE", and literal_text turns such a pair into source text.
 * When the query fails, the error is traced to one entry and reported at the place where the user
 * wrote it.
 */
#include "meta/evaluation.hpp"

#include <algorithm>
#include <exception>

#include "datamodel/expr_and_features/expression_factory.hpp"
#include "datamodel/misc/location.hpp"
#include "datamodel/types.hpp"
#include "meta/const_tokens.hpp"
#include "meta/meta_host.hpp"
#include "meta/meta_values.hpp"
#include "shared/exceptions.hpp"
#include "shared/host_interrupt.hpp"
#include "shared/output_data.hpp"
#include "shared/printed.hpp"
#include "shared/string_utils.hpp"
#include "shared/text.hpp"
#include "translator/sql/literal_rendering.hpp"

namespace velmora {

using namespace meta_values;

namespace {

// The positional arguments an engine error was made with, as one text.
std::string error_text_form(const EngineException& error) {
    return py_repr(Value::tuple({Value(error.code()), Value(error.message())}));
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// ------------------------------------------------------------ literals

// A value as DuckDB gave it, as a literal expression of its type: the
// elements of an array and the fields of a row (in the type's order) as
// literals of their own types, NULL as the empty expression, an interval as
// its nine parts.
ExprPtr literal_of(const Value& value, const TypePtr& type) {
    if (value.is_none()) return Expression::Empty();
    // Containers recurse with the declared inner types, so nested NULLs and intervals get the same
    // treatment as outer ones.
    if (type->is_array()) {
        Value elements = Value::list();
        for (const Value& element : items_of(value))
            elements.items().push_back(Value(literal_of(element, type->get_array_inner_type())));
        return Expression::Literal(elements, type_value(type));
    }
    if (type->is_row()) {
        const ValueList given = value.is_sequence() ? value.items() : ValueList{};
        Value fields = Value::list();
        size_t position = 0;
        for (const RowFieldPtr& field : type->get_row_inner_type()) {
            // Stays none when the row offers nothing for this field, which makes the field NULL
            // instead of shifting the following ones.
            Value field_value;
            if (value.is_sequence()) {
                if (position < given.size()) field_value = given[position];
            } else if (has(value, field->name())) {
                field_value = item(value, field->name());
            } else {
                // Reached when the exact field name is missing: the keys are compared again
                // without regard to case, so a field "Id" also finds the key "ID".
                for (const Value& key : items_of(value))
                    if (key.is_text() && to_upper(key.as_str()) == to_upper(field->name()))
                        field_value = item(value, key.as_str());
            }
            ++position;
            fields.items().push_back(Value(literal_of(field_value, field->field_type())));
        }
        return Expression::Literal(fields, type_value(type));
    }
    if (type->is_interval() && value.is_object()) {
        Value days, seconds, micros;
        const auto& object = *value.as_object();
        // All three attributes are needed; an object that lacks one falls through to the plain
        // literal at the end.
        if (object.get_attr("days", days) && object.get_attr("seconds", seconds) &&
            object.get_attr("microseconds", micros)) {
            const Value zero(int64_t{0});
            // Days go in the third place, seconds in the sixth and microseconds in the eighth. A
            // value of 2 days, 30 seconds and 5 microseconds becomes 0, 0, 2, 0, 0, 30, 0, 5, 0.
            return Expression::Literal(Value::list({zero, zero, days, zero, zero, seconds, zero, micros, zero}),
                                       type_value(type));
        }
    }
    return Expression::Literal(value, type_value(type));
}

// Looks through arrays as well, so an array of rows gets the cast in literal_text just as a single
// row does.
bool holds_row(const Type& type) {
    if (type.is_row()) return true;
    return type.is_array() && holds_row(*type.get_array_inner_type());
}

// The type a cast writes: a field or element DuckDB typed NULL (it held
// NULL only) is read as VARCHAR, as the translator writes such a NULL; the
// language has no name for the type of NULL.
TypePtr written_type(const TypePtr& type) {
    if (type->is_unspecified() || type->is_unknown()) return ScalarType::make("VARCHAR");
    if (type->is_array()) {
        const TypePtr& inner = type->get_array_inner_type();
        const TypePtr written = written_type(inner);
        // The comparison is by pointer: written_type hands back the same object when nothing
        // inside had to change, so untouched types are reused and not rebuilt.
        return written == inner ? type : ArrayType::make(written, type->stylistic_details());
    }
    if (type->is_row()) {
        RowFields fields;
        bool changed = false;
        for (const RowFieldPtr& field : type->get_row_inner_type()) {
            const TypePtr written = written_type(field->field_type());
            changed = changed || written != field->field_type();
            fields.push_back(written == field->field_type() ? field : RowField::make(field->name(), written));
        }
        // One changed field is enough to rebuild the row, with the other fields shared and the
        // order and names kept. A row of an INTEGER and a field typed NULL comes back with that
        // second field as VARCHAR.
        return changed ? RowType::make(std::move(fields), type->stylistic_details()) : type;
    }
    return type;
}

// ------------------------------------------------------------ failures

// The entry whose evaluation fails: the one the failure's position names in
// the query, the only one, or the first whose evaluation together with the
// entries before it fails (found by halving).
size_t failing_entry(const EngineException& error, const EvaluationPlan& plan, const EvaluateFunction& evaluate) {
    const Value& locations = error.location();
    if (locations.is_sequence() && !locations.items().empty() && locations.items()[0].is_object()) {
        if (const auto* at = dynamic_cast<const Location*>(locations.items()[0].as_object().get())) {
            // The line and column count within the evaluation query, not the user's text, so they
            // are converted against plan.query before the spans are asked.
            const size_t offset = CodePoints(plan.query).byte_offset_at(at->line(), at->column());
            if (offset != kNoPosition) {
                const size_t entry = plan.entry_at(offset);
                if (entry != kNoPosition) return entry;
            }
        }
    }
    // Without a usable position a single entry must be the culprit, and no further evaluation is
    // spent on it.
    if (plan.entries.size() == 1) return 0;
    auto fails = [&](size_t count) {
        // A prefix that selects no name has no query and counts as not failing. Exceptions other
        // than EngineException leave the search.
        const std::string query = plan.query_of_entries(count);
        if (query.empty()) return false;
        try {
            evaluate(query);
            return false;
        } catch (const EngineException&) {
            return true;
        }
    };
    // The smallest failing count lies between low and high; the full plan is already known to
    // fail, so it is not run again. With four entries and the third one faulty, count 2 passes and
    // low becomes 3, count 3 fails and high becomes 3, and the answer is index 2. The halving
    // relies on a prefix that fails continuing to fail when entries are added.
    size_t low = 1, high = plan.entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (fails(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low - 1;
}

[[noreturn]] void report_failure(const EngineException& error, const EvaluationPlan& plan,
                                 const EvaluateFunction& evaluate, const TextOrigin& origin) {
    // The search may throw and catch errors of its own, but those handlers are finished when it
    // returns, so the exception nested below is again the caller's original failure.
    const size_t index = failing_entry(error, plan, evaluate);
    const EvaluationEntry& entry = plan.entries[index];
    // Called while the failure is handled: it stays attached as the cause.
    std::throw_with_nested(UserException(error.code(),
                                         entry.described() + " at " + origin.where(entry.position) +
                                             " cannot be evaluated: " + error.message(),
                                         origin.location(entry.position), error.extensions()));
}

// The scanner counts bytes while the record counts code points, so both ends are converted: after
// one two-byte character, byte offset 2 is index 1.
Value code_point_record(const CodePoints& points, size_t start, size_t end) {
    return make_dict({{"start", Value(points.index(start))}, {"end", Value(points.index(end))}});
}

}  // namespace

// Gives the source text of a value in the Olvex dialect. A NULL carries its type in a cast, since
// the bare word would lose it; only a NULL whose type is itself unknown stays "NULL".
std::string literal_text(const Value& value, const std::string& type_text) {
    const TypePtr type = deserialize_type(type_text);
    if (value.is_none()) {
        if (type->is_unspecified() || type->is_unknown()) return "NULL";
        return "CAST(NULL AS " + type->serialize(LanguageEnum::OLVEX) + ")";
    }
    const std::string literal = display_literal_token(Value(literal_of(value, type)), LanguageEnum::OLVEX);
    // A row literal lists its values alone: the cast gives back the names of
    // its fields.
    return holds_row(*type) ? "CAST(" + literal + " AS " + written_type(type)->serialize(LanguageEnum::OLVEX) + ")"
                            : literal;
}

// Works in two steps: a nested request translates the query to SQL, then the host runs that SQL on
// DuckDB. The translation and the check for missing SQL stand outside the try, so their errors
// pass on as they are, while errors of the run are wrapped together with the SQL that caused them.
Value evaluate_query(const std::string& query) {
    const MetaHost host = meta_host();
    const Value response = host.nested_request(query, "meta_evaluation");
    const Value details = host.response_details(response);
    const Value sql = item(details, "query_sql");
    if (!sql.is_text())
        throw ApplicationException("META-EVALUATION-WITHOUT-SQL",
                                   "The evaluation query gave no SQL (query_sql is " + py_repr(sql) + "): " + query);
    const std::string& query_sql = sql.as_str();
    try {
        const Value rows = host.query_duckdb(query_sql);
        const ValueList records = items_of(rows);
        // The query selects constants without a table and should give one row, which is returned
        // as the record; none or several are an error.
        if (records.size() == 1) return records.front();
        throw UserException("META-QUERY-EVALUATION-UNEXPECTED-RESULT",
                            "Expected 1 row, got " + std::to_string(records.size()));
    } catch (const EngineException& error) {
        std::throw_with_nested(ApplicationException(
            "META-QUERY-EVALUATION-FAILED",
            "Meta query evaluation failed for query: " + query_sql + " with error: " + error_text_form(error)));
    } catch (const std::exception& error) {
        // An interrupt from the host is passed on untouched, because wrapping it would make a
        // cancelled run look like a failed evaluation.
        if (is_host_interrupt(std::current_exception())) throw;
        std::throw_with_nested(ApplicationException(
            "META-QUERY-EVALUATION-FAILED",
            "Meta query evaluation failed for query: " + query_sql + " with error: " + error.what()));
    }
}

// Expects a text whose tokens hold just names, as the plan leaves them, and looks each name up in
// `results`. The replacements are worked out first and the text is put together afterwards, so a
// refusal leaves `edits` without entries from this call.
std::string replace_at_tokens_with_results(std::string_view text, const Value& results,
                                           const std::vector<Value>* token_locations, TextEdits* edits) {
    const MetaScan scan(text);
    const TextOrigin own(text, text);
    refuse_overlapping_tokens(scan, own, false);
    std::vector<const MetaToken*> tokens;
    // Bind-keyset tokens stay in the text. The index into `tokens` is also the index into
    // `token_locations`, so a caller must leave out the same kind when it builds that list.
    for (const MetaToken& token : scan.tokens())
        if (token.kind != MetaToken::BIND_KEYSET) tokens.push_back(&token);
    if (tokens.empty()) return std::string(text);

    std::vector<std::string> replacements(tokens.size());
    // From the last token to the first: the refusal of the last faulty one
    // comes first, as the edits would meet it.
    for (size_t t = tokens.size(); t-- > 0;) {
        const MetaToken& token = *tokens[t];
        const std::string content(text.substr(token.open + 1, token.close - token.open - 1));
        const std::string name(strip_unicode_space(content));
        const std::string word = token.kind == MetaToken::ECHO ? "@echo" : "@literal";
        // Without a matching location the error is raised with an empty one.
        const Value location = token_locations && t < token_locations->size() ? (*token_locations)[t] : Value();
        auto refuse = [&](const char* code, const std::string& message) {
            throw UserException(code, message, location);
        };
        // Both the value and its type must be present before either is read: the type decides
        // below how the value may be written.
        if (!has(results, name)) refuse("META-UNDEFINED-CONSTANT", "Undefined constant: " + name);
        const std::string type_name = name + "_TYPE";
        if (!has(results, type_name))
            refuse("META-MISSING-TYPE-EVALUATION-RESULT", "Type information for " + name +
                                                              " not found in evaluation results for " + word + "(" +
                                                              content + ")");
        const Value value = item(results, name);
        const std::string type = text_form(item(results, type_name));
        if (token.kind == MetaToken::ECHO) {
            // An @echo value goes into the text raw, without quotes, so only a VARCHAR that is not
            // NULL is accepted; a number has to be converted in the expression itself.
            if (type != "VARCHAR")
                refuse("META-ECHO-NOT-VARCHAR",
                       "@echo(" + content + ") error: " + text_form(value) + " is " + type + ", not VARCHAR");
            if (value.is_none())
                refuse("META-ECHO-NULL", "@echo(" + content + ") error: the value is NULL; @echo inserts a text");
            replacements[t] = text_form(value);
        } else if (type == "VARCHAR") {
            // Quotes inside the value are doubled so that it stays one literal: it's becomes
            // 'it''s'. A NULL keeps its type through the cast.
            replacements[t] = value.is_none() ? "CAST(NULL AS VARCHAR)" : "'" + replace_all(text_form(value), "'", "''") + "'";
        } else {
            replacements[t] = literal_text(value, type);
        }
    }
    std::string out;
    size_t from = 0;
    // Runs forward, copying the text between tokens. The recorded offsets are those of the input
    // text, before any replacement.
    for (size_t t = 0; t < tokens.size(); ++t) {
        out.append(text, from, tokens[t]->start - from);
        out += replacements[t];
        if (edits) edits->replace(tokens[t]->start, tokens[t]->close + 1, replacements[t].size());
        from = tokens[t]->close + 1;
    }
    out.append(text, from);
    return out;
}

// Returns the final text, the constants that later steps may read, and the edits that lead from
// the scanned text to the final one. With `record` set, the intermediate stages are added to the
// debug output as well.
ConstEvaluation evaluate_const_blocks_and_tokens(const MetaScan& scan, const EvaluateFunction& evaluate,
                                                 const TextOrigin& origin, bool record) {
    const EvaluationPlan plan = process_const_blocks_and_tokens(scan, origin);
    // The processed text is returned even though nothing is evaluated, because it may differ from
    // the input, for instance by an empty CONST block that was cut out.
    if (plan.query.empty()) {
        if (record) add_output_data("metaprogramming_debug", make_dict({{"no_query", Value("No constants or tokens to process")}}));
        return {plan.processed_text, Value::dict(), plan.edits};
    }

    Value results;
    try {
        results = evaluate(plan.query);
    } catch (const EngineException& error) {
        // Does not return, so `results` is set whenever the code below is reached. It has to be
        // called inside this handler, since it attaches the exception being handled.
        report_failure(error, plan, evaluate, origin);
    }

    // Where the user wrote each token, in the order the processed text
    // holds them (cutting the CONST blocks moves none past another).
    std::vector<Value> locations;
    // Uses the same filter as replace_at_tokens_with_results, which pairs locations and tokens by
    // index; a difference would move every later error to the wrong token.
    for (const MetaToken& token : scan.tokens())
        if (token.kind != MetaToken::BIND_KEYSET) locations.push_back(origin.location(token.start));
    TextEdits substituted;
    const std::string final_text = replace_at_tokens_with_results(plan.processed_text, results, &locations, &substituted);
    std::vector<TextEdits> edits = plan.edits;
    // The order matters, as each step's offsets refer to the text that the step before it
    // produced: first the replacements and cuts, then the collapsed blank lines, last the
    // substituted values.
    edits.push_back(std::move(substituted));

    Value const_values = Value::dict();
    if (results.is_dict()) {
        for (const auto& [key, value] : results.as_dict().items()) {
            const std::string name = text_form(key);
            // Types and generated token names have served their purpose in the substitution and
            // are left out. The keys of bind-keyset arguments pass the filter, and must, because
            // get_bind_keyset_arg_values looks them up among these constants.
            if (!ends_with(name, "_TYPE") && !starts_with(name, "UNNAMED_")) const_values.as_dict().set(key, value);
        }
    } else {
        // A result row that is not a dict is read through its keys, with the same filter on the
        // names.
        for (const Value& key : items_of(results)) {
            const std::string name = text_form(key);
            if (!ends_with(name, "_TYPE") && !starts_with(name, "UNNAMED_"))
                const_values.as_dict().set(key, item(results, name));
        }
    }

    if (record) {
        // Built from the scanned text because the block and token records carry offsets into it,
        // not into the processed text.
        const CodePoints points(scan.text());
        Value blocks = Value::list();
        for (const ConstBlockRecord& block : extract_const_blocks(scan)) {
            Value entry = code_point_record(points, block.start, block.end);
            entry.as_dict().set(Value("content"), Value(block.content));
            blocks.items().push_back(entry);
        }
        Value tokens = Value::list();
        for (const AtTokenRecord& token : extract_at_tokens(scan)) {
            Value entry = code_point_record(points, token.start, token.end);
            entry.as_dict().set(Value("content"), Value(token.content));
            entry.as_dict().set(Value("mode"), Value(token.mode));
            tokens.items().push_back(entry);
        }
        Value variables = Value::list();
        for (const std::string& name : plan.select_variables) variables.items().push_back(Value(name));
        add_output_data("metaprogramming_debug", make_dict({{"original_text", Value(std::string(scan.text()))},
                                                            {"const_blocks_found", blocks},
                                                            {"at_tokens_found", tokens},
                                                            {"processed_text", Value(plan.processed_text)},
                                                            {"evaluation_query", Value(plan.query)},
                                                            {"select_variables", variables},
                                                            {"evaluation_results", results},
                                                            {"const_values_extracted", const_values},
                                                            {"final_text", Value(final_text)}}));
    }
    return {final_text, const_values, std::move(edits)};
}

}  // namespace velmora
