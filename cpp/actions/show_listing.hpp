// What every SHOW listing shares: the columns that a statement's options
// choose, the defaults of its filter, ordering and limit, and the nested
// request that translates its listing query (an Olvex text) into DuckDB SQL.
//
// A statement's options, ordering and values reach the listing query as
// Olvex text. Only what the statement's parse keeps balanced (its WHERE
// condition) goes in as written; column names are checked against the
// listing's columns, aliases must be plain names, and every value the
// dispatcher writes into a filter is a text literal of the language, so
// nothing a statement holds can add clauses to the query.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/value.hpp"

namespace velmora {

// A column of a listing: its name and the alias it is shown under (none
// for its own name).
using ListingColumn = std::pair<std::string, std::optional<std::string>>;
using ListingColumns = std::vector<ListingColumn>;

struct ColumnsToDisplay {
    // The base or chosen columns, the included ones, then the dependency
    // columns, without the excluded ones (dependency columns always stay),
    // each pair once.
    ListingColumns computed;
    // The base or chosen columns, then the included ones, without the
    // excluded ones; pairs may repeat.
    ListingColumns displayed;
};

// `options`: the statement's options (a dict): "COLUMNS" replaces the base
// columns, "INCLUDE" adds columns after them (both lists of (name, alias
// or none) pairs), "EXCLUDE" names columns to leave out (entries whose
// first member is the name). A value of another shape is a TypeError.
ColumnsToDisplay compute_columns_to_display(const Value& options, const std::vector<std::string>& base_columns,
                                            const std::vector<std::string>& dependency_columns);

// How one listing's query is made.
struct ListingSpec {
    // The nested request's reference ("show_functions", ...).
    std::string reference;
    // The Jinja template of the listing query: it reads "where",
    // "order_by", "limit" and "final_columns_computed" or
    // "final_columns_displayed", and whatever the listing adds.
    const std::string* query_template = nullptr;
    // Every column the listing query defines, in the listing's order: the
    // names that options and ORDER BY may use.
    std::vector<std::string> columns;
    std::vector<std::string> base_columns;
    std::vector<std::string> dependency_columns;
    // The features listing selects the displayed columns, the others the
    // computed ones.
    bool selects_displayed = false;
    // Ordering of a statement without one: (column, "ASC" or "DESC").
    std::vector<std::pair<std::string, std::string>> default_order;
    int64_t default_limit = 0;
};

struct ListingQuery {
    std::string query_sql;
    // (column name, type text) pairs, as the nested request reports them.
    Value query_outputs;
};

// Renders the listing query for the statement's record `action` (a dict:
// "options", "where", "order_by", "limit"; a default stands for each that
// is absent, none, empty or zero) with `extra_params` added, and has a
// nested request translate it into DuckDB SQL under `spec.reference`.
// A column of the options or of ORDER BY that the listing does not define is
// the UserException "SHOW-UNKNOWN-COLUMN"; an alias that is not a plain name,
// that the listing query defines already, or that two columns share is
// "SHOW-INVALID-COLUMN-ALIAS" (an alias equal to the column's own name is
// dropped). A failed translation is the nested request's
// "INTERNAL-NESTED-QUERY-FAILED".
ListingQuery translate_listing(const ListingSpec& spec, const Value& action, const Dict& extra_params = Dict());

// A text literal of Olvex holding the text a statement record keeps of a
// quoted text (the inner text of its literal, single quotes doubled): the
// record's text between single quotes, with any single quote that stands
// alone doubled too, so the literal always ends where it should.
std::string olvex_text_literal(std::string_view record_text);

// A template text given as (indentation, text) lines joined by line feeds.
std::string template_lines(std::initializer_list<std::pair<int, const char*>> rows);

// `head` (the WITH clause of a listing query) followed by the part every
// listing query ends with: the columns of the template parameter `columns`
// (pairs of name and alias), the filter, the ordering and the limit.
std::string with_listing_tail(std::string_view columns, std::string head);

}  // namespace velmora
