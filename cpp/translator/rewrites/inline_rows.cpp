// Inline CSV and JSON rows as a row source: the rows become a VALUES list (an
// UNNEST of structs on BigQuery) of string literals, and the select items
// cast each column to its declared type.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <algorithm>
#include <map>

#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/json_writer.hpp"
#include "shared/number_text.hpp"
#include "shared/printed.hpp"
#include "shared/text.hpp"
#include "translator/rewrites/external_table.hpp"
#include "translator/sql/sql_names.hpp"

namespace velmora {

namespace {

// Deeper JSON values are refused as malformed rather than walked.
constexpr size_t kMaxJsonNesting = 256;

// Rows and names are joined into the text as they stand, so each cell must already be a finished
// SQL literal and each name already quoted where needed. The row [ '1', 'a' ] with the names id
// and name gives (VALUES ('1', 'a')) AS _source(id, name). The column types do not appear here;
// the select items add them.
const TemplateCompiled& template_values_clause() {
    static const TemplateCompiled tpl(
        "(VALUES {% for row in rows %}({{ row | join(', ') }}){{ ', ' if not loop.last }}{% endfor %}) AS "
        "_source({{ column_names | join(', ') }})");
    return tpl;
}

// Here the types belong to the source itself: the whole array is cast to an ARRAY of STRUCT with
// named, typed fields. That is why the select items for BigQuery are bare names without a CAST.
const TemplateCompiled& template_bigquery_unnest() {
    static const TemplateCompiled tpl(
        "UNNEST(CAST([{% for row in rows %}STRUCT({{ row | join(', ') }}){{ ', ' if not loop.last }}{% endfor %}] "
        "AS ARRAY<STRUCT<{% for col, col_type in columns %}{{ col }} {{ col_type }}{{ ', ' if not loop.last }}"
        "{% endfor %}>>))");
    return tpl;
}

// The alias repeats the column's name, since a CAST expression would otherwise leave the output
// column without the declared name.
const TemplateCompiled& template_cast_item() {
    static const TemplateCompiled tpl("CAST({{ col }} AS {{ col_type }}) AS {{ alias }}");
    return tpl;
}

Value text_list(const std::vector<std::string>& items) {
    Value out = Value::list();
    for (const auto& s : items) out.items().push_back(Value(s));
    return out;
}

// A column with no type is written as UNKNOWN instead of dereferencing a null pointer.
std::string type_name_in(const TypePtr& type, LanguageEnum language) {
    return type ? type->serialize(language) : std::string("UNKNOWN");
}

// Returns the text for the FROM clause and the select items that read it. Both parsers end here,
// after turning every cell into a SQL literal, with the cells of each row in the order of
// source_columns; names and types are matched to them by position alone.
std::pair<std::string, std::vector<std::string>> build_source(const std::vector<Value>& rows,
                                                              const std::vector<std::string>& source_columns,
                                                              const std::vector<TypePtr>& column_types,
                                                              LanguageEnum language) {
    Value row_values = Value::list();
    for (const auto& r : rows) row_values.items().push_back(r);
    // Bounds both loops below, which read a name and its type at the same index, when the two
    // lists differ in length.
    const size_t typed = std::min(source_columns.size(), column_types.size());
    // A column name of the content is written as the dialect quotes names
    // when it is not a plain identifier: a dot or a reserved word (order)
    // would otherwise change what the SQL reads.
    std::vector<std::string> names;
    // The quoted form is used in the source's column list as well as in the select items, so both
    // sides refer to a column by the same spelling.
    for (const auto& column : source_columns) names.push_back(identifier_when_needed(column, language));
    if (language == LanguageEnum::BIGQUERY) {
        Value columns = Value::list();
        for (size_t i = 0; i < typed; ++i)
            columns.items().push_back(Value::tuple({Value(names[i]), Value(type_name_in(column_types[i], language))}));
        Dict p;
        p.set(Value("rows"), row_values);
        p.set(Value("columns"), columns);
        // The array's CAST has already given the fields their types, so the names alone serve as
        // select items.
        return {template_bigquery_unnest().render(p), names};
    }
    Dict p;
    p.set(Value("rows"), row_values);
    p.set(Value("column_names"), text_list(names));
    std::vector<std::string> items;
    for (size_t i = 0; i < typed; ++i) {
        Dict c;
        c.set(Value("col"), Value(names[i]));
        c.set(Value("col_type"), Value(type_name_in(column_types[i], language)));
        c.set(Value("alias"), Value(names[i]));
        items.push_back(template_cast_item().render(c));
    }
    return {template_values_clause().render(p), items};
}

// Strips ASCII whitespace at both ends only. For CSV this also removes blank last lines, which
// read_csv would otherwise return as records without fields and parse_csv_to_source would then
// refuse as not matching the header.
std::string trimmed(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

// RFC 4180 reading: "," separates fields, double quotes enclose a field (a
// doubled one inside stands for one, line breaks included), a record ends at
// LF or CR LF, an empty line is a record without fields. Text after a closing
// quote is kept as part of the field, a quote inside an unquoted field is an
// ordinary character; a lone CR outside quotes and an unclosed quote are
// refused.
std::vector<std::vector<std::string>> read_csv(const std::string& text, const Value& location) {
    // Throws on every call, so no code after a call to it runs, although its return type is void.
    auto fail = [&](const std::string& why) -> void {
        throw UserException("EXTERNAL-COLUMNS-CSV-PARSE-ERROR", "Failed to parse CSV content: " + why, location);
    };
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    // has_chars: the field opened a quote or holds a character; pending: a
    // comma promised one more field.
    bool in_quotes = false, has_chars = false, pending = false;
    // Used for error messages only. It goes up at the end of a record and at each line break
    // inside quotes, so it follows the lines of the trimmed text, not the number of records.
    size_t line = 1;
    auto end_field = [&] {
        record.push_back(std::move(field));
        // A moved-from string has an unspecified value, so it is cleared before it collects the
        // next field.
        field.clear();
        has_chars = pending = false;
    };
    auto end_record = [&] {
        // Decides whether the record has a last field to close. The line "1," leaves pending set
        // and gives two fields, "1" and an empty one; a blank line has none of the three signs and
        // gives a record with no fields.
        if (pending || has_chars || !record.empty()) end_field();
        records.push_back(std::move(record));
        record.clear();
        ++line;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_quotes) {
            if (c == '"') {
                // Inside quotes a doubled quote stands for one character, and the extra ++i skips
                // its second half; the field "a""b" reads as a"b. A single quote ends the quoted
                // part.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    in_quotes = false;
                }
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == ',') {
            end_field();
            // Must come after end_field, which clears pending. In the other order a comma at the
            // end of a line would lose the empty field that follows it.
            pending = true;
        } else if (c == '\n') {
            end_record();
        } else if (c == '\r') {
            // CR LF counts as one line end: the LF is skipped here, or it would close a second,
            // empty record.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                end_record();
            } else {
                fail("new-line character seen in unquoted field on line " + std::to_string(line));
            }
        } else if (c == '"' && !has_chars) {
            // has_chars is set together with in_quotes, so that "" counts as a field even though
            // it adds no character. It also makes a later quote in the same field an ordinary
            // character: "a"b" reads as ab".
            in_quotes = has_chars = true;
        } else {
            field += c;
            has_chars = true;
        }
    }
    if (in_quotes) fail("unexpected end of data: unclosed quote on line " + std::to_string(line));
    // Closes a last record that has no line break after it. If the text ended with a line break,
    // nothing is open and no extra record appears.
    if (pending || has_chars || !record.empty()) end_record();
    return records;
}

// JSON text to engine values, keys in their order, integers exact at any
// size; nesting is bounded.
class JsonToValue : public nlohmann::json_sax<nlohmann::ordered_json> {
public:
    // Set by put once a value is complete outside any container, so it is meaningful only after a
    // parse that succeeded.
    Value root;
    // Filled either by the parser's own error or by the nesting limit in open; when it is not
    // empty, the content was refused.
    std::string error;

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool number_integer(number_integer_t n) override { return put(Value(static_cast<int64_t>(n))); }
    bool number_unsigned(number_unsigned_t n) override {
        // Values up to INT64_MAX fit the signed type. A larger one, such as 9223372036854775808,
        // would turn negative in the cast and goes through its decimal text instead.
        if (n <= static_cast<number_unsigned_t>(INT64_MAX)) return put(Value(static_cast<int64_t>(n)));
        return put(parse_integer_text(std::to_string(n)));
    }
    bool number_float(number_float_t d, const string_t& raw) override {
        // The parser also reports integers too large for 64 bits here, with the double already
        // rounded. A raw text without a point or exponent is such an integer, so it is read again
        // from its digits.
        if (raw.find_first_of(".eE") == std::string::npos) return put(parse_integer_text(raw));
        return put(Value(static_cast<double>(d)));
    }
    bool string(string_t& s) override { return put(Value(s)); }
    // JSON text has no binary values; the method exists because the base class declares it pure
    // virtual.
    bool binary(binary_t&) override { return put(Value()); }
    bool start_object(std::size_t) override { return open(Value::dict()); }
    bool key(string_t& k) override {
        // Fills the slot of the innermost open object; put reads it when that key's value is
        // complete.
        keys_.back() = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::list()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        // Returning false ends the parse, and sax_parse then returns false as well.
        return false;
    }

private:
    // The containers still open, outermost first. keys_ runs parallel to it with one slot per
    // container; the slot of an array stays unused but keeps the two the same length.
    std::vector<Value> stack_;
    std::vector<std::string> keys_;

    // Places a finished value: under the current key if the innermost container is an object, at
    // the end if it is an array, or as the root if nothing is open.
    bool put(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Value& top = stack_.back();
        if (top.is_dict()) top.as_dict().set(Value(keys_.back()), std::move(v));
        else top.items().push_back(std::move(v));
        return true;
    }
    bool open(Value container) {
        // The check comes before the push, so 256 open containers are accepted and the 257th stops
        // the parse.
        if (stack_.size() >= kMaxJsonNesting) {
            error = "values nested more than " + std::to_string(kMaxJsonNesting) + " levels deep";
            return false;
        }
        stack_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    // The container leaves both stacks before it is put, so that put sees its parent on top, with
    // the key under which the parent is waiting for it. Scalars and containers thus share one
    // path.
    bool close() {
        Value done = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return put(std::move(done));
    }
};

// Gives Python's type names for the error messages. The tests run in order and the first match
// decides; whatever matches none of them is reported as NoneType.
std::string json_kind(const Value& v) {
    if (v.is_dict()) return "dict";
    if (v.is_sequence()) return "list";
    if (v.is_text()) return "str";
    if (v.is_bool()) return "bool";
    if (v.is_int() || v.is_object()) return "int";
    if (v.is_float()) return "float";
    return "NoneType";
}

}  // namespace

const TemplateCompiled& template_select_query() {
    static const TemplateCompiled tpl("{{ select_prefix }} {{ select_items | join(', ') }} FROM {{ from_clause }}");
    return tpl;
}

// The parts go into the statement as given; quoting names and escaping values is up to the caller.
std::string render_select_query(const std::string& select_prefix, const std::vector<std::string>& select_items,
                                const std::string& from_clause) {
    Dict p;
    p.set(Value("select_prefix"), Value(select_prefix));
    p.set(Value("select_items"), text_list(select_items));
    p.set(Value("from_clause"), Value(from_clause));
    return template_select_query().render(p);
}

// Turns a value into a SQL literal: none becomes the bare word NULL, and everything else a quoted
// string, numbers and booleans included, since the column's CAST gives the type later. So 5
// becomes '5', true becomes 'true', and an object or array becomes its compact JSON text in
// quotes.
std::string escape_sql_value(const Value& value, LanguageEnum language) {
    if (value.is_none()) return "NULL";
    std::string text;
    if (value.is_bool()) text = value.as_bool() ? "true" : "false";
    else if (value.is_int()) text = std::to_string(value.as_int());
    else if (value.is_float()) text = py_repr_float(value.as_double());
    else if (value.is_text()) text = value.as_str();
    else if (value.is_dict() || value.is_sequence()) text = compact_json(value);
    else text = py_str(value);
    // The dialect's escaping is applied to the content first; the enclosing quotes are added
    // afterwards so that they are not escaped themselves.
    return "'" + sql_literal_string(Value(text), language) + "'";
}

// Reads the first record as the header, finds each source column in it without regard to case, and
// picks those cells from every later record. Header columns that nobody asked for are ignored, but
// they still count towards the length of a row.
std::pair<std::string, std::vector<std::string>> parse_csv_to_source(
    std::string_view csv_content, const std::vector<std::string>& source_columns,
    const std::vector<TypePtr>& column_types, const std::string& feature_name, const Value& location,
    LanguageEnum language) {
    const std::string content = trimmed(csv_content);
    if (content.empty())
        throw UserException("EXTERNAL-COLUMNS-CSV-EMPTY",
                            "CSV content is empty in EXTERNAL_COLUMNS feature " + feature_name, location);
    auto records = read_csv(content, location);
    if (records.empty())
        throw UserException("EXTERNAL-COLUMNS-CSV-EMPTY",
                            "CSV content has no rows in EXTERNAL_COLUMNS feature " + feature_name, location);
    if (records.size() == 1)
        throw UserException("EXTERNAL-COLUMNS-CSV-NO-DATA",
                            "CSV content has no data rows (only header) in EXTERNAL_COLUMNS feature " + feature_name,
                            location);
    const auto& header = records[0];
    std::map<std::string, size_t> index;
    // If two header names differ only in case or are equal, the later one wins: with id,ID the
    // column id reads position 1.
    for (size_t i = 0; i < header.size(); ++i) index[to_lower(header[i])] = i;
    std::vector<std::string> missing;
    std::vector<size_t> positions;
    // Collects every absent column before refusing, so the message names them all. Once past the
    // check below, positions has one entry per source column, in the same order.
    for (const auto& col : source_columns) {
        auto it = index.find(to_lower(col));
        if (it == index.end()) missing.push_back(col);
        else positions.push_back(it->second);
    }
    if (!missing.empty())
        throw UserException("EXTERNAL-COLUMNS-CSV-MISSING-COLUMNS",
                            "CSV header is missing required columns: " + py_repr(text_list(missing)) +
                                ". Available columns: " + py_repr(text_list(header)),
                            location);
    std::vector<Value> rows;
    for (size_t r = 1; r < records.size(); ++r) {
        const auto& rec = records[r];
        // This check keeps rec[pos] in range below. The number shown counts data records from 1
        // without the header, and a blank line between records fails here with 0 columns.
        if (rec.size() != header.size())
            throw UserException("EXTERNAL-COLUMNS-CSV-COLUMN-MISMATCH",
                                "CSV row " + std::to_string(r) + " has " + std::to_string(rec.size()) +
                                    " columns, expected " + std::to_string(header.size()) +
                                    " columns (matching header)",
                                location);
        Value row = Value::list();
        // CSV cells are always text, so an empty cell becomes the empty string literal and not
        // NULL.
        for (size_t pos : positions) row.items().push_back(Value(escape_sql_value(Value(rec[pos]), language)));
        rows.push_back(std::move(row));
    }
    return build_source(rows, source_columns, column_types, language);
}

// Differs from the CSV form in that the columns come from the keys of all objects together: a key
// counts as present if at least one object has it.
std::pair<std::string, std::vector<std::string>> parse_json_to_source(
    std::string_view json_content, const std::vector<std::string>& source_columns,
    const std::vector<TypePtr>& column_types, const std::string& feature_name, const Value& location,
    LanguageEnum language) {
    const std::string content = trimmed(json_content);
    if (content.empty())
        throw UserException("EXTERNAL-COLUMNS-JSON-EMPTY",
                            "JSON content is empty in EXTERNAL_COLUMNS feature " + feature_name, location);
    JsonToValue reader;
    // The reader's own error is checked as well as the parser's result, and a refusal that left no
    // text is reported as invalid JSON.
    if (!nlohmann::ordered_json::sax_parse(content, &reader) || !reader.error.empty())
        throw UserException("EXTERNAL-COLUMNS-JSON-PARSE-ERROR",
                            "Failed to parse JSON content: " + (reader.error.empty() ? "invalid JSON" : reader.error),
                            location);
    const Value& data = reader.root;
    if (!data.is_sequence() || data.is_dict())
        throw UserException("EXTERNAL-COLUMNS-JSON-NOT-ARRAY",
                            "JSON content must be an array of objects, got " + json_kind(data), location);
    if (data.items().empty())
        throw UserException("EXTERNAL-COLUMNS-JSON-EMPTY-ARRAY",
                            "JSON array is empty in EXTERNAL_COLUMNS feature " + feature_name, location);
    // Lower-cased key -> the key as last written, in first-seen order.
    std::vector<std::pair<std::string, std::string>> keys;
    std::map<std::string, size_t> key_at;
    for (size_t i = 0; i < data.items().size(); ++i) {
        const Value& element = data.items()[i];
        if (!element.is_dict())
            throw UserException("EXTERNAL-COLUMNS-JSON-NOT-OBJECT",
                                "JSON array element " + std::to_string(i) + " must be an object, got " +
                                    json_kind(element),
                                location);
        for (const auto& [k, _] : element.as_dict().items()) {
            const std::string lower = to_lower(k.as_str());
            auto it = key_at.find(lower);
            if (it == key_at.end()) {
                // The size is taken before the new entry is appended, so it is that entry's index
                // in keys.
                key_at[lower] = keys.size();
                keys.emplace_back(lower, k.as_str());
            } else {
                keys[it->second].second = k.as_str();
            }
        }
    }
    std::vector<std::string> missing, chosen;
    for (const auto& col : source_columns) {
        auto it = key_at.find(to_lower(col));
        if (it == key_at.end()) missing.push_back(col);
        else chosen.push_back(keys[it->second].second);
    }
    if (!missing.empty()) {
        std::vector<std::string> available;
        for (const auto& kv : keys) available.push_back(kv.second);
        std::sort(available.begin(), available.end());  // UTF-8 byte order is code point order
        throw UserException("EXTERNAL-COLUMNS-JSON-MISSING-KEYS",
                            "JSON objects are missing required keys: " + py_repr(text_list(missing)) +
                                ". Available keys across all objects: " + py_repr(text_list(available)),
                            location);
    }
    std::vector<Value> rows;
    for (const Value& element : data.items()) {
        Value row = Value::list();
        for (const auto& key : chosen) {
            const Value* found = element.as_dict().get(Value(key));
            // An object without the key gives NULL, the same as an explicit null, so objects need
            // not all have the same keys.
            row.items().push_back(Value(found ? escape_sql_value(*found, language) : std::string("NULL")));
        }
        rows.push_back(std::move(row));
    }
    return build_source(rows, source_columns, column_types, language);
}

}  // namespace velmora
