/*
 * Turns the action record of a listing statement into SQL: translate_listing checks the record
 * against a ListingSpec, fills the spec's query template with the result and runs the rendered
 * text through the query helper. Column names go through checked_options first, which rewrites
 * them in the listing's own spelling; compute_columns_to_display then compares names exactly and
 * relies on that. The template builders at the end write the closing SELECT whose loop and clauses
 * read the parameters translate_listing sets. Bad user input raises a UserException, a record of
 * the wrong shape a TypeError.
 */
#include "actions/show_listing.hpp"

#include <algorithm>
#include <cctype>

#include "actions/orchestrator.hpp"
#include "shared/errors.hpp"
#include "shared/exceptions.hpp"
#include "shared/jinja.hpp"
#include "shared/printed.hpp"
#include "shared/sql_text.hpp"
#include "shared/text.hpp"

namespace velmora {
namespace {

ListingColumns plain_columns(const std::vector<std::string>& names) {
    ListingColumns out;
    out.reserve(names.size());
    for (const std::string& name : names) out.emplace_back(name, std::nullopt);
    return out;
}

// A list of (name, alias or none) pairs, as the parse records COLUMNS and INCLUDE.
ListingColumns column_pairs(const Value& value, const char* option) {
    // The option name serves only the error texts. An empty list passes and gives no pairs.
    if (!value.is_sequence())
        throw TypeError(std::string("the ") + option + " option must be a list of column pairs, not " + value.type_name());
    ListingColumns out;
    for (const Value& pair : value.items()) {
        if (!pair.is_sequence() || pair.items().size() != 2 || !pair.items()[0].is_str() ||
            !(pair.items()[1].is_str() || pair.items()[1].is_none()))
            throw TypeError(std::string("every column of the ") + option +
                            " option must be a pair of a name and an alias or None, not " + pair.type_name());
        const Value& alias = pair.items()[1];
        out.emplace_back(pair.items()[0].as_str(),
                         alias.is_none() ? std::nullopt : std::optional<std::string>(alias.as_str()));
    }
    return out;
}

// Accepts a bare name or a sequence whose first item is the name; anything after that item, such
// as an alias, is ignored. This lets it read both the written option and the (name, none) tuples
// that checked_options puts in its place.
std::vector<std::string> excluded_names(const Value& value) {
    if (!value.is_sequence())
        throw TypeError("the EXCLUDE option must be a list, not " + value.type_name());
    std::vector<std::string> out;
    for (const Value& entry : value.items()) {
        // An empty sequence has no first item, so it stands for itself here and the str check
        // below refuses it.
        const Value first = entry.is_sequence() && !entry.items().empty() ? entry.items()[0] : entry;
        if (!first.is_str()) throw TypeError("every column of the EXCLUDE option must name a column");
        out.push_back(first.as_str());
    }
    return out;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// An entry of the record counts as given only when it is neither none, nor
// empty, nor zero.
const Value* given(const Dict& action, const char* key) {
    // Callers treat a null result as "use the default": a limit of 0 therefore gives
    // default_limit, and an empty where gives TRUE.
    const Value* value = action.get_text(key);
    if (!value || !value->truthy()) return nullptr;
    return value;
}

// The listing's own spelling of a column the statement names.
std::string listing_column(const ListingSpec& spec, const std::string& written) {
    // Matching ignores case, but the returned text is the spec's spelling, so "name" finds a
    // column declared as NAME and comes back as NAME. An unknown name throws, and the message
    // lists the columns that exist.
    const std::string wanted = to_upper(written);
    for (const std::string& column : spec.columns)
        if (to_upper(column) == wanted) return column;
    std::string known;
    for (const std::string& column : spec.columns) known += (known.empty() ? "" : ", ") + column;
    throw UserException("SHOW-UNKNOWN-COLUMN", "Unknown column " + py_repr_string(written) + " for the listing " +
                                                   spec.reference + ": its columns are " + known + ".");
}

// The tail of the listing query writes an alias unquoted after AS, so only ASCII letters, digits
// and underscores may pass. A digit may not come first: "x1" is accepted, "1x" and the empty
// string are not.
bool is_plain_name(std::string_view name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!(letter || (i > 0 && c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Every name the listing query defines (its columns and the definitions
// they are read from), upper-cased: an alias that takes one of them would
// define it a second time.
std::vector<std::string> defined_names(const ListingSpec& spec) {
    std::vector<std::string> out;
    const std::string& text = *spec.query_template;
    size_t line = 0;
    // Reads the template line by line and takes a name only where it starts the line, after
    // spaces, and is followed by exactly " := ". A line "    rows := ..." gives ROWS; a ":="
    // further along a line is not seen, nor is one without the spaces around it.
    while (line < text.size()) {
        size_t end = text.find('\n', line);
        if (end == std::string::npos) end = text.size();
        size_t at = text.find_first_not_of(' ', line);
        if (at < end) {
            size_t name_end = at;
            // isalnum is undefined for negative char values, hence the cast to unsigned char.
            while (name_end < end && (std::isalnum(static_cast<unsigned char>(text[name_end])) || text[name_end] == '_'))
                ++name_end;
            if (name_end > at && text.compare(name_end, 4, " := ") == 0)
                out.push_back(to_upper(text.substr(at, name_end - at)));
        }
        line = end + 1;
    }
    for (const std::string& column : spec.columns) out.push_back(to_upper(column));
    return out;
}

// Always throws. The reason is appended to "The alias ... of the column ...", so it must start
// with a verb.
[[noreturn]] void refuse_alias(const std::string& alias, const std::string& column, const std::string& why) {
    throw UserException("SHOW-INVALID-COLUMN-ALIAS",
                        "The alias " + py_repr_string(alias) + " of the column " + py_repr_string(column) + " " + why);
}

// Returns the pairs in their written order, with columns in the listing's spelling and aliases as
// written.
ListingColumns checked_pairs(const ListingSpec& spec, const ListingColumns& pairs) {
    ListingColumns out;
    for (const auto& [name, alias] : pairs) {
        if (alias && !is_plain_name(*alias))
            refuse_alias(*alias, name, "must be a plain name: letters, digits and underscores.");
        const std::string column = listing_column(spec, name);
        // A column shown under its own name needs no alias (the listing
        // would define it twice).
        if (alias && to_upper(*alias) == to_upper(column)) {
            out.emplace_back(column, std::nullopt);
            continue;
        }
        if (alias && contains(defined_names(spec), to_upper(*alias)))
            refuse_alias(*alias, name, "is a name the listing " + spec.reference +
                                           " already gives to something else: choose another.");
        out.emplace_back(column, alias);
    }
    return out;
}

// Two different columns shown under one name.
void refuse_shared_aliases(const ListingColumns& pairs) {
    // Compares upper-cased shown names, the alias if there is one and the column name if not. "A
    // AS x, B AS X" is refused, while the same column listed twice under one name passes.
    for (size_t i = 0; i < pairs.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const std::string shown_i = to_upper(pairs[i].second.value_or(pairs[i].first));
            const std::string shown_j = to_upper(pairs[j].second.value_or(pairs[j].first));
            if (shown_i == shown_j && pairs[i].first != pairs[j].first)
                refuse_alias(shown_i, pairs[i].first,
                             "is also the name the column " + py_repr_string(pairs[j].first) + " is shown under.");
        }
}

// A missing alias becomes a none value, which the template tests with "is not none" and
// column_pairs reads back as no alias.
Value pairs_value(const ListingColumns& pairs) {
    Value out = Value::list();
    for (const auto& [name, alias] : pairs)
        out.items().push_back(Value::tuple({Value(name), alias ? Value(*alias) : Value()}));
    return out;
}

// The options with every column they name written as the listing spells it.
Value checked_options(const ListingSpec& spec, const Value& options) {
    Value out = Value::dict();
    // Gathers the pairs of COLUMNS and INCLUDE together, so an alias used in both is caught
    // whichever option comes first.
    ListingColumns shown;
    for (const auto& [key, value] : options.as_dict().items()) {
        const std::string option = key.is_str() ? key.as_str() : std::string();
        if (option == "COLUMNS" || option == "INCLUDE") {
            const ListingColumns pairs = checked_pairs(spec, column_pairs(value, option.c_str()));
            shown.insert(shown.end(), pairs.begin(), pairs.end());
            refuse_shared_aliases(shown);
            out.as_dict().set(key, pairs_value(pairs));
        } else if (option == "EXCLUDE") {
            Value names = Value::list();
            for (const std::string& name : excluded_names(value))
                names.items().push_back(Value::tuple({Value(listing_column(spec, name)), Value()}));
            out.as_dict().set(key, names);
        } else {
            // Other options, and keys that are not a str, are copied unchanged.
            out.as_dict().set(key, value);
        }
    }
    return out;
}

Value order_item(const std::string& column, const std::string& order) {
    return make_dict({{"column", Value(column)}, {"order", Value(order)}});
}

// Written items replace the default order entirely rather than adding to it. Each column must be
// one of the listing's own names; an alias given in COLUMNS is not looked up here.
Value ordering(const ListingSpec& spec, const Dict& action) {
    Value out = Value::list();
    const Value* written = given(action, "order_by");
    if (!written) {
        for (const auto& [column, order] : spec.default_order) out.items().push_back(order_item(column, order));
        return out;
    }
    if (!written->is_sequence()) throw TypeError("order_by must be a list, not " + written->type_name());
    for (const Value& item : written->items()) {
        if (!item.is_dict()) throw TypeError("every ordering item must be a dict, not " + item.type_name());
        const Value column = item.as_dict().get_or(Value("column"));
        if (!column.is_str()) throw TypeError("an ordering item's column must be a str, not " + column.type_name());
        const Value order = item.as_dict().get_or(Value("order"));
        // A direction that is missing or not a str becomes "". The tail writes a direction only
        // for DESC, so upper-casing makes "desc" work and every other value sorts without a
        // keyword.
        out.items().push_back(
            order_item(listing_column(spec, column.as_str()), order.is_str() ? to_upper(order.as_str()) : ""));
    }
    return out;
}

}  // namespace

// COLUMNS replaces the base columns, INCLUDE adds to them and EXCLUDE removes from both. A
// dependency column stays computed even when excluded, but is not displayed: with base A, B,
// dependency B and EXCLUDE B, computed is A, B and displayed is A.
ColumnsToDisplay compute_columns_to_display(const Value& options, const std::vector<std::string>& base_columns,
                                            const std::vector<std::string>& dependency_columns) {
    if (!options.is_dict()) throw TypeError("options must be a dict, not " + options.type_name());
    const Dict& chosen = options.as_dict();
    ListingColumns base = plain_columns(base_columns);
    if (const Value* columns = chosen.get_text("COLUMNS")) base = column_pairs(*columns, "COLUMNS");
    ListingColumns included;
    if (const Value* include = chosen.get_text("INCLUDE")) included = column_pairs(*include, "INCLUDE");
    std::vector<std::string> excluded;
    if (const Value* exclude = chosen.get_text("EXCLUDE")) excluded = excluded_names(*exclude);

    ColumnsToDisplay out;
    auto keep = [&](const ListingColumn& column, bool dependency_stays) {
        return !contains(excluded, column.first) || (dependency_stays && contains(dependency_columns, column.first));
    };
    for (const ListingColumns* part : {&base, &included})
        for (const ListingColumn& column : *part) {
            // Repeats are judged by the whole pair, so A and "A AS x" are both computed. Only
            // computed drops repeats; displayed keeps them.
            if (keep(column, true) &&
                std::find(out.computed.begin(), out.computed.end(), column) == out.computed.end())
                out.computed.push_back(column);
            if (keep(column, false)) out.displayed.push_back(column);
        }
    // Adds each dependency under its own name. One chosen only as "B AS x" does not count as
    // present, so plain B is added beside it.
    for (const ListingColumn& column : plain_columns(dependency_columns))
        if (std::find(out.computed.begin(), out.computed.end(), column) == out.computed.end())
            out.computed.push_back(column);
    return out;
}

ListingQuery translate_listing(const ListingSpec& spec, const Value& action, const Dict& extra_params) {
    if (!action.is_dict()) throw TypeError("action must be a dict, not " + action.type_name());
    const Dict& record = action.as_dict();
    Value options = Value::dict();
    if (const Value* written = given(record, "options")) {
        if (!written->is_dict()) throw TypeError("options must be a dict, not " + written->type_name());
        options = checked_options(spec, *written);
    }
    // The tail always writes a WHERE clause, so a statement without a condition needs one that
    // keeps every row.
    Value where = Value("TRUE");
    if (const Value* written = given(record, "where")) {
        if (!written->is_str()) throw TypeError("where must be a str, not " + written->type_name());
        where = *written;
    }
    Value limit = Value(spec.default_limit);
    if (const Value* written = given(record, "limit")) {
        // A bool is refused explicitly, so true cannot pass as a limit.
        if (!written->is_int() || written->is_bool()) throw TypeError("limit must be an int, not " + written->type_name());
        limit = *written;
    }
    const ColumnsToDisplay columns = compute_columns_to_display(options, spec.base_columns, spec.dependency_columns);

    // The extra parameters are copied first, so where, order_by, limit and the column list win
    // over any of the same name.
    Dict params = extra_params;
    params.set(Value("where"), where);
    params.set(Value("order_by"), ordering(spec, record));
    params.set(Value("limit"), limit);
    // Only one of the two lists is set. The name that the template's column loop reads must agree
    // with selects_displayed.
    if (spec.selects_displayed)
        params.set(Value("final_columns_displayed"), pairs_value(columns.displayed));
    else
        params.set(Value("final_columns_computed"), pairs_value(columns.computed));
    const std::string text = TemplateCompiled(*spec.query_template).render(params);

    QueryRequest request;
    request.query = text;
    request.language = LanguageEnum::DUCKDB;
    request.reference = unused_nested_reference(spec.reference);
    const Value details = get_details_from_response(safe_query_vl_helper(request));
    ListingQuery out;
    // Both results are checked before returning, so a caller never gets a ListingQuery with a
    // missing query text or an outputs value that is not a list.
    const Value sql = lookup_item(details, Value("query_sql"));
    if (!sql.is_str()) throw TypeError("the listing query gave no query_sql but " + sql.type_name());
    out.query_sql = sql.as_str();
    out.query_outputs = lookup_item(details, Value("query_outputs"));
    if (!out.query_outputs.is_list())
        throw TypeError("the listing query gave no query_outputs list but " + out.query_outputs.type_name());
    return out;
}

// Wraps the text in single quotes and writes each quote inside it doubled. A pair that is already
// doubled is taken as one quote, so it's and it''s both give 'it''s'.
std::string olvex_text_literal(std::string_view record_text) {
    std::string out = "'";
    for (size_t i = 0; i < record_text.size(); ++i) {
        out += record_text[i];
        if (record_text[i] != '\'') continue;
        if (i + 1 < record_text.size() && record_text[i + 1] == '\'') ++i;
        out += '\'';
    }
    return out + "'";
}

// Joins the rows with newlines, each indented by its number of spaces, and puts none after the
// last row.
std::string template_lines(std::initializer_list<std::pair<int, const char*>> rows) {
    std::string out;
    bool first = true;
    for (const auto& [spaces, text] : rows) {
        // A flag is used rather than testing for empty output, because a first row with no spaces
        // and no text leaves the output empty yet still needs its newline.
        if (!first) out += '\n';
        first = false;
        out.append(static_cast<size_t>(spaces), ' ');
        out += text;
    }
    return out;
}

// Here columns is the name of the template variable to loop over, not a list of columns. The tail
// contains no FROM, so the head must supply the source of the rows. It starts with its own
// newline, so the head needs none at its end.
std::string with_listing_tail(std::string_view columns, std::string head) {
    const std::string loop = "{% for col, alias in " + std::string(columns) + " -%}";
    // Each column is followed by a comma, the last one too, which DuckDB accepts before WHERE.
    const std::pair<int, std::string> tail[] = {
        {8, "SELECT"},
        {12, loop},
        {12, "{{ col }}{% if alias is not none %} AS {{ alias }}{% endif %},"},
        {12, "{% endfor %}"},
        {8, "WHERE ({{ where }}) -- \"CRITERIA\""},
        {8, "{% if order_by is not none %}ORDER BY {% for item in order_by %}{{item.column}}{{ ' DESC' if "
            "item.order=='DESC' }}{{ ', ' if not loop.last }}{% endfor %}{% endif %}"},
        {8, "LIMIT {{limit}}"},
        {4, ""},
    };
    for (const auto& [spaces, text] : tail) {
        head += '\n';
        head.append(static_cast<size_t>(spaces), ' ');
        head += text;
    }
    return head;
}

}  // namespace velmora
