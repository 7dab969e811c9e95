/*
 * Takes query text through a parse, a tree and a listener walk to action records. Both
 * parse_actions overloads end in parse_query, whose steps run in a fixed order: parse errors throw
 * before the tree is asked for, and a tree without root throws before the walk. A walk that ran
 * beside the parse is finished only after those checks; otherwise the whole tree is walked then.
 * Large leftovers are handed to another thread at the end.
 */
#include "parser/bridge/native_parse.hpp"

#include <optional>

#include "parser/bridge/parse_records.hpp"
#include "parser/bridge/source_positions.hpp"
#include "parser/query_text.hpp"
#include "shared/output_data.hpp"
#include "shared/trace.hpp"

namespace velmora {

namespace {

constexpr std::string_view kTracer = "velmora._engine.components.parser.syntax_bridge";

// Trees from this many nodes on are freed on a parse thread; a smaller one
// costs less to free than handing it over.
constexpr size_t kFreeElsewhereNodes = 4096;

Value problem_dicts(const std::vector<ParseProblem>& problems) {
    Value out = Value::list();
    for (const auto& p : problems) out.items().push_back(parse_error_dict(p));
    return out;
}

Value hidden_token_dicts(const std::vector<HiddenTokenInfo>& tokens) {
    Value out = Value::list();
    for (const auto& t : tokens) out.items().push_back(hidden_token_dict(t));
    return out;
}

}  // namespace

UserException syntax_error(const ParseProblem& error) {
    Value extensions = Value::dict();
    if (!error.expected_tokens.empty()) extensions.as_dict().set(Value("expected_tokens"), Value(error.expected_tokens));
    if (!error.rule_stack.empty()) extensions.as_dict().set(Value("rule_stack"), Value(error.rule_stack));
    if (!error.offending_symbol.empty()) extensions.as_dict().set(Value("offending_symbol"), Value(error.offending_symbol));
    std::string message = "Syntax error at line " + std::to_string(error.line) + ":" + std::to_string(error.column) +
                          " - " + error.message;
    if (!error.offending_symbol.empty()) message += " (offending symbol: '" + error.offending_symbol + "')";
    Value location = parse_error_locations(error);
    return UserException("SYNTAX-ERROR/" + error.code, message, location.items().empty() ? Value() : location,
                         extensions.as_dict().empty() ? Value() : extensions);
}

ParsedQuery parse_query(std::string_view query, bool debug_mode) {
    return parse_query(query, clean_query(query), debug_mode);
}

ParsedQuery parse_query(std::string_view query, std::string cleaned_text, bool debug_mode) {
    Span span(kTracer, "parse_query_cpp");
    const std::string cleaned = std::move(cleaned_text);
    std::optional<NativeParse> parse;
    ParsedQuery out;
    // The statement listener walks a long text's statements while the rest
    // is parsed; the caller would otherwise wait for the parse.
    std::optional<FollowingWalk> following;
    // Being declared after parse, this object is destroyed before it on every way out, including
    // the throws below. It stays empty when such a walk is not possible, and the parse then gets a
    // null pointer.
    if (FollowingWalk::possible(debug_mode)) following.emplace();
    {
        Span internal(kTracer, "parse_query_cpp_internal");
        parse.emplace(run_native_parse(cleaned, "multiStatement", debug_mode, following ? &*following : nullptr));
        if (!parse->errors().empty()) {
            // The output data is written before the throw because the exception carries the first
            // error only.
            add_output_data("cpp_errors", problem_dicts(parse->errors()));
            add_output_data("cpp_warnings", problem_dicts(parse->warnings()));
            add_output_data("cpp_trace", Value(parse->trace_output()));
            // This is a copy, so moving its position leaves the parse's own record as it was
            // reported. An error whose line is 0 or less has no position to map, and
            // parse_error_locations gives it no location either.
            ParseProblem first = parse->errors().front();
            if (first.line > 0) {
                TextPosition at = SourcePositions(query, cleaned).original({first.line, first.column});
                first.line = static_cast<int32_t>(at.line);
                first.column = static_cast<int32_t>(at.column);
            }
            throw syntax_error(first);
        }
        // Without hidden tokens this is still a list, not a null Value, since parse_actions calls
        // items() on it.
        out.comment_tokens = parse->hidden_tokens().empty() ? Value::list() : extract_comment_tokens(parse->hidden_tokens());
        if (debug_mode) {
            add_output_data("cpp_nodes", parse->node_dicts());
            add_output_data("cpp_warnings", problem_dicts(parse->warnings()));
            add_output_data("cpp_trace", Value(parse->trace_output()));
            if (!parse->hidden_tokens().empty()) add_output_data("cpp_hidden_tokens", hidden_token_dicts(parse->hidden_tokens()));
        }
        internal.set_attribute("num_nodes", Value(static_cast<int64_t>(parse->node_count())));
        internal.set_attribute("num_warnings", Value(static_cast<int64_t>(parse->warnings().size())));
    }
    std::shared_ptr<ParseTree> tree;
    {
        Span build(kTracer, "build_tree");
        tree = parse->tree();
        if (!tree->root()) {
            throw UserException("PARSE-ERROR", "Building the AST tree from the native parser's nodes failed: no root node");
        }
    }
    WalkedActions walked;
    {
        Span walk(kTracer, "build_actions");
        // The walk reads the cleaned text; what it refuses is shown where the
        // user wrote it, as the syntax errors above are.
        try {
            // Having a following walk is not enough: the parse must also report that it was
            // followed. In all other cases the full walk starts from the root with fresh contexts.
            walked = following && parse->followed()
                         ? following->finish(tree->root())
                         : build_actions(debug_mode, tree->root(), std::make_shared<CppContexts>(), true, true);
        } catch (...) {
            // No exception is passed along, so this call depends on being made inside the handler,
            // while the caught one is still current.
            rethrow_at_original_positions(query, cleaned);
        }
        // Only the results are moved out here; walked.state stays behind for the freeing step
        // below.
        out.actions = std::move(walked.actions);
        out.debug_log = std::move(walked.debug_log);
    }
    // A long text's tree, parse and walk state take a good part of the
    // request to free: that is done on a parse thread while it goes on.
    if (tree->size() >= kFreeElsewhereNodes && walked.state != nullptr) {
        // The closure takes over all three objects, so nothing after this point may use them. A
        // tree of 4096 nodes goes this way, while one of 4095, or a walk without state, is freed
        // on return.
        run_on_parse_thread_detached(
            [tree = std::move(tree), parse = std::move(parse), state = std::move(walked.state)]() mutable {
                // The explicit resets fix the order as walk state, tree, parse; the destruction
                // order of the captures alone is not something to rely on.
                state.reset();
                tree.reset();
                parse.reset();
            });
    }
    return out;
}

AntlrActions parse_actions(std::string_view query, const ParserOpts& opts) {
    return parse_actions(query, clean_query(query), opts);
}

AntlrActions parse_actions(std::string_view query, std::string cleaned, const ParserOpts& opts) {
    ParsedQuery parsed = parse_query(query, std::move(cleaned), opts.debug);
    std::optional<std::string> debug_log;
    // Outside debug mode the log stays nullopt, which differs from an empty log.
    if (opts.debug) debug_log = std::move(parsed.debug_log);
    // An empty comment list becomes a null Value here, so the actions see either null or at least
    // one comment.
    Value comments = parsed.comment_tokens.items().empty() ? Value() : parsed.comment_tokens;
    return AntlrActions::from_dict_list(parsed.actions, std::move(debug_log), std::move(comments));
}

}  // namespace velmora
