// Adaptive prediction for the two passes of the parse driver.
//
// The first pass predicts without the parser's context (SLL) and stops at the
// first syntax error; a parse that succeeds that way has the tree that
// full-context prediction gives. Only a text that fails it gets the second
// pass, with full-context prediction as the runtime does it.
//
// Both passes avoid one cost that grows with the square of the nesting: a
// parenthesis that opens an expression is either the expression's own or a
// call without a name (the tuple form), and telling these apart makes the
// runtime read ahead to the closing parenthesis, again at every level. The
// first pass avoids the same cost where a keyword that also names a function
// begins both its own construct and a generic call (COALESCE(...)), and
// where an aggregate keyword begins both an aggregate and a window call.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "antlr4-runtime.h"
#include "native_syntax/ast_builder/parse_tree_data.hpp"

namespace velmora::native_syntax {

// What the first pass answers without the runtime's prediction, found in the
// grammar once (prediction.cpp).
struct ParenthesisDecision;
struct KeywordCallDecision;
struct AggregateCallDecision;

// Where the parentheses of a token stream close, and what they hold: found
// once per parse, over the tokens of the default channel.
class ParenthesisMap {
public:
    // `tokens` holds every token of the text, by token index.
    ParenthesisMap(const std::vector<ParseTreeData::Token>& tokens, const antlr4::atn::ATN& atn);

    // How an expression that begins with the "(" at this token index reads,
    // when its tokens leave one reading as the parser would choose it:
    enum class Reading {
        Unknown,      // left to the runtime's prediction
        Expression,   // a parenthesised expression
        Subquery,     // a query in parentheses
    };
    Reading reading(size_t index) const;

    // Every "(" is closed, and by a ")" after it: the grammar admits no other
    // text, so a text without this has a syntax error.
    bool parentheses_match() const { return parentheses_match_; }

    // The index of the first token of the default channel (or the end of
    // input) after the ")" that closes the "(" at this index, or -1.
    ptrdiff_t after_close(size_t index) const;

    // The index of the first ")" that closes no "(", or -1.
    ptrdiff_t first_unopened_close() const;

    // The index of the first "(" or "[" that opens more than `limit` of them
    // at once, or -1.
    ptrdiff_t first_deeper_than(size_t limit) const;

    // Token types by token index, -1 for tokens off the default channel and
    // for the end of input, which is the last token.
    const std::vector<int32_t>& types() const { return types_; }

private:
    struct Parenthesis {
        int32_t close = -1;         // index of the matching ")"
        int32_t first_inside = -1;  // index of the first token after the run of "(" that begins here
        bool comma = false;         // a comma directly inside
        bool closes_together = true;  // the run of "(" that begins here is closed by a run of ")"
    };

    std::vector<Parenthesis> by_index_;  // meaningful at "(" tokens
    std::vector<int32_t> types_;         // token type by index (-1 for tokens off the default channel)
    bool balanced_ = true;  // brackets of both kinds nest
    bool parentheses_match_ = true;
    const antlr4::misc::IntervalSet* query_start_;  // the tokens that can begin a query
};

// The known edges of the states of a cache's decision DFAs, in flat rows
// read without a lock. The runtime keeps a state's edges in a hash map read
// under a process-wide lock, once per token of every prediction; a state's
// edge, once known, never changes while the cache lives, so each known edge
// is also written here. States and tokens past the table's bounds are read
// through the runtime only.
class DfaEdgeTable {
public:
    static constexpr size_t kStatesPerDecision = 2048;
    static constexpr size_t kSymbols = 512;  // token types shifted by one, the end of input first
    // Rows made at most (16 MB); the edges of states without one are read
    // through the runtime, so a cache that grows large costs no more here.
    static constexpr size_t kMaxRows = 4096;

    explicit DfaEdgeTable(size_t decisions);
    ~DfaEdgeTable();
    DfaEdgeTable(const DfaEdgeTable&) = delete;
    DfaEdgeTable& operator=(const DfaEdgeTable&) = delete;

    // The target of the state's edge on the token when it is known here, or null.
    antlr4::dfa::DFAState* find(size_t decision, const antlr4::dfa::DFAState* state, size_t token) const;
    void remember(size_t decision, const antlr4::dfa::DFAState* state, size_t token, antlr4::dfa::DFAState* target);

    // The start state of a precedence DFA for a precedence, when known here,
    // or null. The runtime reads it under a process-wide lock at every
    // prediction of a left-recursive rule; once set, it never changes while
    // the cache lives.
    static constexpr size_t kPrecedences = 32;
    antlr4::dfa::DFAState* precedence_start(size_t decision, int precedence) const {
        if (decision >= decisions_ || precedence < 0 || static_cast<size_t>(precedence) >= kPrecedences)
            return nullptr;
        return precedence_starts_[decision * kPrecedences + static_cast<size_t>(precedence)].load(
            std::memory_order_acquire);
    }
    void remember_precedence_start(size_t decision, int precedence, antlr4::dfa::DFAState* start) {
        if (decision >= decisions_ || precedence < 0 || static_cast<size_t>(precedence) >= kPrecedences) return;
        precedence_starts_[decision * kPrecedences + static_cast<size_t>(precedence)].store(
            start, std::memory_order_release);
    }

private:
    struct Row {
        std::atomic<antlr4::dfa::DFAState*> target[kSymbols] = {};
    };
    struct Block {
        std::atomic<Row*> rows[kStatesPerDecision] = {};
    };
    // The slot of a state's edge, or null outside the bounds.
    static bool in_bounds(size_t decision, size_t decisions, const antlr4::dfa::DFAState* state, size_t token);

    size_t decisions_;
    std::unique_ptr<std::atomic<Block*>[]> blocks_;  // by decision, made on a decision's first edge
    std::unique_ptr<std::atomic<antlr4::dfa::DFAState*>[]> precedence_starts_;  // by decision and precedence
    std::atomic<size_t> rows_made_{0};
};

// The decision DFAs of one pass, shared by all parses and filled as they run.
struct DecisionCache {
    explicit DecisionCache(const antlr4::atn::ATN& atn);

    std::vector<antlr4::dfa::DFA> dfas;
    antlr4::atn::PredictionContextCache contexts;
    DfaEdgeTable edges;  // read by the first pass
};

// The caches of both passes, one each: the two prediction modes mark
// conflicts differently, and each must find in its cache only what it would
// compute itself. A cache keeps what any parse taught it, and every new shape
// of lookahead (deeply nested text above all) adds to it; so once they hold
// more than a bound, both are dropped between parses and start afresh.
class PredictionCaches {
public:
    // The caches for the passes of one parse: valid, and not dropped, while
    // the returned lock is held.
    struct Lease {
        std::shared_lock<std::shared_mutex> lock;
        DecisionCache* fast;
        DecisionCache* full;
    };

    static PredictionCaches& instance();

    Lease lease(const antlr4::atn::ATN& atn);
    // Counts what the caches hold, in configurations of DFA states.
    void grew(size_t configurations) { configurations_ += configurations; }
    // Drops both caches when they hold more than `limit` configurations.
    // Called without a lease.
    void trim(const antlr4::atn::ATN& atn, size_t limit);

private:
    struct Pair {
        explicit Pair(const antlr4::atn::ATN& atn) : fast(atn), full(atn) {}
        DecisionCache fast;
        DecisionCache full;
    };

    std::shared_mutex mutex_;
    std::unique_ptr<Pair> caches_;
    std::atomic<size_t> configurations_{0};
};

// First pass: SLL.
class FastPrediction : public antlr4::atn::ParserATNSimulator {
public:
    FastPrediction(antlr4::Parser* parser, DecisionCache& cache, const ParenthesisMap& parentheses);

    size_t adaptivePredict(antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outer) override;

    // From here on, predictions raise WorkBudgetSpent once the work of the
    // DFA states that they step to (see spend_on) comes to more than `work`.
    // Each token is then read through the runtime's walk, whatever the edge
    // table knows, so that the count depends on the text alone.
    void limit_work(size_t work) { work_budget_ = work; }

protected:
    antlr4::dfa::DFAState* addDFAState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* D) override;
    antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* previous, size_t t) override;
    antlr4::dfa::DFAState* computeTargetState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous,
                                              size_t t) override;

private:
    size_t predict_from_known_edges(antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outer);
    size_t predicted_by_predicates(const antlr4::dfa::DFAState& state, antlr4::ParserRuleContext* outer);
    // A keyword's own construct against the generic call of the same name.
    size_t keyword_call(antlr4::TokenStream* input, size_t decision);
    // An aggregate keyword's aggregate call against its window call.
    size_t aggregate_call(antlr4::TokenStream* input, size_t decision);

    const ParenthesisMap& parentheses_;
    DfaEdgeTable& edges_;
    // Read at every prediction: held here rather than looked up each time.
    const ParenthesisDecision& parenthesis_;
    const KeywordCallDecision& keyword_calls_;
    const AggregateCallDecision& aggregate_calls_;
    size_t decision_ = 0;  // of the prediction running
    size_t work_budget_ = SIZE_MAX;  // SIZE_MAX: unlimited
    size_t work_spent_ = 0;
};

// The work of a configuration, which grows with its stack, and so with how
// far ahead of its start (`lookahead` tokens) the prediction reads.
constexpr size_t kLookaheadPerWeight = 32;
size_t work_weight(size_t lookahead);

// Adds the work of the configurations of a state that a prediction stepped
// to, `lookahead` tokens ahead, to `spent`, and raises WorkBudgetSpent past
// `budget`.
void spend_on(const antlr4::dfa::DFAState* state, size_t& spent, size_t budget, size_t lookahead);

// Raised by a prediction once its pass has spent its work budget; it ends
// the pass.
class WorkBudgetSpent : public std::runtime_error {
public:
    WorkBudgetSpent() : std::runtime_error("the parse spent its work budget") {}
};

// Second pass: full-context prediction over the generated parser's DFA cache,
// as the runtime does it, except that a conflict which the full-context
// simulation would only confirm is resolved without running it. That is a
// conflict where no configuration left the decision's rule before the last
// token, each state and stack holds the same set of alternatives, and no
// predicate takes part: the configurations' futures do not depend on the
// alternative, so the simulation would find the same ambiguity and take its
// lowest alternative. The diagnostics it would report
// are reported all the same, at the token where it would stop.
//
// The full-context simulation costs, for some short faulty texts (deeply
// nested aggregate calls above all), minutes: its work is counted, in
// configurations that its closures visit, and so are the configurations of
// the DFA states that the pass's predictions step to (what computing them
// costs where the cache does not know them), each weighed by how far ahead
// the prediction reads (see work_weight); past `work_budget` of them over
// the whole pass the prediction raises WorkBudgetSpent. The count depends on
// the text alone, not on what earlier parses left in the DFA cache: the
// full-context simulation is never cached, and a state holds the same
// configurations whether it is computed or found.
class FullPrediction : public antlr4::atn::ParserATNSimulator {
public:
    FullPrediction(antlr4::Parser* parser, DecisionCache& cache, size_t work_budget);

    // Configurations visited by full-context closures so far.
    size_t work_spent() const { return work_spent_; }

    size_t adaptivePredict(antlr4::TokenStream* input, size_t decision, antlr4::ParserRuleContext* outer) override;

protected:
    antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* previous, size_t t) override;
    antlr4::dfa::DFAState* computeTargetState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous,
                                              size_t t) override;
    std::unique_ptr<antlr4::atn::ATNConfigSet> computeStartState(antlr4::atn::ATNState* p, antlr4::RuleContext* ctx,
                                                                 bool full_context) override;
    size_t execATNWithFullContext(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* D, antlr4::atn::ATNConfigSet* s0,
                                  antlr4::TokenStream* input, size_t start_index,
                                  antlr4::ParserRuleContext* outer) override;
    antlr4::dfa::DFAState* addDFAState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* D) override;
    void closureCheckingStopState(std::shared_ptr<antlr4::atn::ATNConfig> const& config,
                                  antlr4::atn::ATNConfigSet* configs, antlr4::atn::ATNConfig::Set& closure_busy,
                                  bool collect_predicates, bool full_context, int depth,
                                  bool treat_eof_as_epsilon) override;

private:
    struct Step {
        antlr4::dfa::DFAState* state;
        size_t token_index;  // the token that led to the state
    };

    // What the resolution reads of a state's configurations, which never
    // change once the state is in a DFA.
    struct StateFacts {
        bool within_rule = false;  // no predicate, and no configuration left the decision's rule
        size_t single_alternative = 0;  // the one alternative that every state and stack has, or none
    };

    void record(antlr4::dfa::DFAState* state);
    bool confirmed_conflict() const;
    const StateFacts& facts(const antlr4::dfa::DFAState* state) const;

    std::vector<Step> path_;  // DFA states of the current prediction, in order
    // By state, for this pass: the cache's states outlive it.
    mutable std::unordered_map<const antlr4::dfa::DFAState*, StateFacts> facts_;
    bool resolved_ = false;
    size_t work_budget_;
    size_t work_spent_ = 0;
};

}  // namespace velmora::native_syntax
