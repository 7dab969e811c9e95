// The one place that reads the native parser (native_syntax): it runs a
// parse, hands over its errors, warnings, hidden tokens and trace as plain
// structs, turns its node records into a ParseTree, tells the
// interpreter-side converter which accessors and labels a grammar class has,
// and writes records as debug maps. Nothing else in the engine includes
// native_syntax headers, so a change of the records stays in this file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native_syntax/ast_builder/node_table.hpp"
#include "native_syntax/ast_builder/parse_records.hpp"
#include "parser/tree/parse_tree.hpp"
#include "shared/value.hpp"

namespace velmora {

// A syntax error, a grammar warning or the failure of a parse run, and a
// token off the default channel (white space or a comment): the native
// parser's own records.
using ParseProblem = native_syntax::ParseError;
using HiddenTokenInfo = native_syntax::HiddenToken;

// Reads the tree of a long "multiStatement" text on the calling thread while
// the text is parsed, one child of the root at a time.
class StatementFollower {
public:
    virtual ~StatementFollower() = default;
    // The root's next child, in the Child view, now that its subtree is
    // complete; `root` (Record view) has its kind and class name only until
    // the parse is over. The tree grows between calls, and the parse may
    // still turn out faulty or be done again (NativeParse::followed says).
    // Must not throw.
    virtual void child_ready(const ParseNode& root, const ParseNode& child) = 0;
};

// The outcome of one native parse. Its node records are read only when asked.
class NativeParse {
public:
    struct Result;
    explicit NativeParse(std::shared_ptr<const Result> result);

    // The parse's own lists, read in place.
    const std::vector<ParseProblem>& errors() const;
    const std::vector<ParseProblem>& warnings() const;
    const std::vector<HiddenTokenInfo>& hidden_tokens() const;
    const std::string& trace_output() const;
    size_t node_count() const;
    // The tree over the node records (its root absent when there is none).
    // A long "multiStatement" text's tree is assembled while the text is
    // parsed, and the first call hands it out; later calls build it anew.
    std::shared_ptr<ParseTree> tree() const;
    // Whether a follower was shown the children of the root of the tree that
    // `tree` handed out (the first call), and none of another parse.
    bool followed() const;
    // Every node record as a map (`native_record_dict`), in the parser's order.
    Value node_dicts() const;

private:
    std::shared_ptr<const Result> result_;
};

// Parses `text` from the start rule "multiStatement", "singleStatement" or
// "expression", with error recovery; `trace` asks for the parser's trace.
// While a long untraced "multiStatement" text is parsed on a parse thread,
// the calling thread assembles its tree from the statements parsed so far.
// A follower, when given, is shown the tree as it is assembled.
NativeParse run_native_parse(std::string_view text, std::string_view rule, bool trace,
                             StatementFollower* follower = nullptr);

// Runs `task` on a parse thread without waiting, and destroys it there (on
// the calling thread when no parse thread can be had): for freeing large
// structures a request has done with. What it frees must hold no host objects.
void run_on_parse_thread_detached(std::function<void()> task);

// A node record as the interpreter holds it: a view of a record of a parse
// result.
using NativeRecord = std::shared_ptr<native_syntax::NodeTable::Ref>;

// One tree over records in the parser's order. The root is the first record
// without a parent; none (or no record) leaves the root absent. Links name
// records by id; ids the records lack are left out. The tree keeps the
// records and reads their texts when asked.
std::shared_ptr<ParseTree> build_native_tree(std::vector<NativeRecord> records);

// The record behind a node of a tree built from records; null for any other tree.
NativeRecord native_record_of(const ParseNode& node);

// The record as a map of its fields, names in alphabetical order.
Value native_record_dict(const native_syntax::ASTNode& record);

// One element label or accessor of a grammar context class, as records carry it.
struct GrammarMember {
    std::string_view name;
    MemberSource source;
    bool is_vector;
    bool is_terminal;
};

// The labels (declaration order) then the accessors of the class whose key is
// `class_key` (the class name without "Context"); empty for an unknown class.
std::span<const GrammarMember> grammar_members(std::string_view class_key);

// How a stored value text reads against the tree's node map: its shape, the
// nodes it names and, for a text that is no JSON, the node with that id.
MemberValue decode_reference(const ParseTree& tree, const std::string& text);

// A token leaf's stop column as the native records give it: its column plus
// the length of its text in bytes.
int32_t terminal_stop_column(int32_t column, std::string_view text);

}  // namespace velmora
