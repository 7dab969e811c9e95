// The plan of the constant evaluation: the CONST blocks of a text, its
// @echo and @literal tokens and the further arguments of its bind-keyset
// tokens become ONE evaluation query, an Olvex query "WITH definitions
// SELECT names" whose single row holds every value (and, for every token,
// the type of its value). The text comes back with its CONST blocks cut out
// and the expression of every token that is not a plain name replaced by the
// generated name that the row holds its value under.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "meta/meta_scan.hpp"

namespace velmora {

struct ConstBlockRecord {
    size_t start, end;    // byte offsets, the CONST word to its end
    std::string content;  // the definitions, comments blanked, trimmed
};

struct AtTokenRecord {
    size_t start, end;    // the "@" to just after the ")"
    std::string content;  // between the parentheses, as written
    std::string mode;     // "echo" or "literal"
};

std::vector<ConstBlockRecord> extract_const_blocks(const MetaScan& scan);
std::vector<AtTokenRecord> extract_at_tokens(const MetaScan& scan);

// One thing the evaluation computes, as the user wrote it: a definition of
// a CONST block, a token, or an argument of a bind-keyset token.
struct EvaluationEntry {
    enum Kind { CONSTANT, TOKEN, BIND_KEYSET_ARGUMENT } kind;
    size_t position;  // where the user wrote it, in the scanned text
    std::string text;
    std::vector<std::string> definitions;  // its parts of the WITH list
    std::vector<std::string> names;        // its names in the select list
    // What a message calls it: "the CONST entry ...", "the token ...".
    std::string described() const;
};

struct EvaluationPlan {
    std::string processed_text;
    // Empty when there is nothing to evaluate.
    std::string query;
    std::vector<std::string> select_variables;
    std::vector<EvaluationEntry> entries;

    // The query that evaluates the first `count` entries alone.
    std::string query_of_entries(size_t count) const;
    // The entry whose text in `query` covers the byte offset, or kNoPosition.
    size_t entry_at(size_t query_offset) const;

    // (begin, end, entry) of every piece of `query`.
    std::vector<std::tuple<size_t, size_t, size_t>> spans;
    // How processed_text came from the scanned text: the tokens replaced and
    // the CONST blocks cut, then the blank lines collapsed.
    std::vector<TextEdits> edits;
};

// Refuses tokens inside tokens and inside CONST blocks (see
// refuse_overlapping_tokens), placing the refusal through `origin`.
EvaluationPlan process_const_blocks_and_tokens(const MetaScan& scan, const TextOrigin& origin);

// Whether the trimmed content of a token is a plain name, which the
// evaluation selects as it is.
bool is_plain_name(std::string_view content);

}  // namespace velmora
