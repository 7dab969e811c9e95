#include "native_syntax/ast_builder/prediction.hpp"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <type_traits>

#include "OlvexParser.h"

namespace velmora::native_syntax {

namespace {

using antlr4::atn::ATN;
using antlr4::atn::ATNState;
using antlr4::atn::Transition;

// The state at which an alternative first matches a token or enters a rule,
// following the plain epsilon steps before it.
const ATNState* first_step(const ATNState* state) {
    for (int guard = 0; guard < 64 && state->transitions.size() == 1; ++guard) {
        const Transition* step = state->transitions[0];
        const auto type = step->getSerializationType();
        if (type == Transition::ATOM || type == Transition::RULE || !step->isEpsilon()) return state;
        state = step->target;
    }
    return state;
}

}  // namespace

// The decision of primaryExpression between its alternatives, and which of
// them is the parenthesised expression: LEFT_PAREN, then the rule expression.
struct ParenthesisDecision {
    size_t decision = 0;
    size_t expression = 0;  // the alternative LEFT_PAREN expression RIGHT_PAREN
    size_t subquery = 0;    // the alternative LEFT_PAREN query RIGHT_PAREN
    antlr4::misc::IntervalSet query_start;  // tokens that can begin a query
};

namespace {

ParenthesisDecision find_parenthesis_decision(const ATN& atn) {
    ParenthesisDecision found;
    for (const antlr4::atn::DecisionState* state : atn.decisionToState) {
        if (state->ruleIndex != OlvexParser::RulePrimaryExpression) continue;
        for (size_t k = 0; k < state->transitions.size(); ++k) {
            const ATNState* open = first_step(state->transitions[k]->target);
            if (open->transitions.size() != 1 || open->transitions[0]->getSerializationType() != Transition::ATOM ||
                !open->transitions[0]->label().contains(static_cast<size_t>(OlvexParser::LEFT_PAREN))) {
                continue;
            }
            const ATNState* inside = first_step(open->transitions[0]->target);
            if (inside->transitions.size() != 1 || inside->transitions[0]->getSerializationType() != Transition::RULE) {
                continue;
            }
            const size_t rule = inside->transitions[0]->target->ruleIndex;
            if (rule == OlvexParser::RuleExpression) found.expression = k + 1;
            if (rule == OlvexParser::RuleQuery) found.subquery = k + 1;
            found.decision = static_cast<size_t>(state->decision);
        }
    }
    if (found.expression == 0 || found.subquery == 0) {
        throw std::logic_error("the grammar has no parenthesised expression or subquery");
    }
    found.query_start = atn.nextTokens(atn.ruleToStartState[OlvexParser::RuleQuery]);
    return found;
}

const ParenthesisDecision& parenthesis_decision(const ATN& atn) {
    static const ParenthesisDecision decision = find_parenthesis_decision(atn);
    return decision;
}

}  // namespace

// A keyword that is also a function name begins two alternatives of the same
// decision of primaryExpression: its own construct (through featureExpression,
// the lower alternative) and the generic call. For the keywords here the
// construct matches every argument list the generic call matches, or every
// one but "()": both read to the same ")" and end the expression alike, so
// the runtime reads ahead to that ")" (at every level of a nesting) only to
// take the construct. The keywords are checked against the grammar at start.
struct KeywordCallDecision {
    enum Answer : uint8_t {
        Unknown,    // left to the runtime's prediction
        Construct,  // the construct, whatever the arguments
        Arguments,  // the construct when an argument follows "(", else the generic call
        Aggregate,  // the construct when an argument follows "(", else left to the runtime
    };
    size_t decision = 0;
    size_t construct = 0;  // the alternative featureExpression
    size_t generic = 0;    // the alternative functionIdentifier "(" arguments ")"
    std::vector<Answer> by_token;
};

namespace {

// The keywords whose construct takes the generic call's argument lists: all
// of them, or all but the empty one. Others (aggregates and window functions,
// which read on after the ")", casts, EXTRACT, POSITION, ...) are not here.
constexpr std::pair<size_t, KeywordCallDecision::Answer> kKeywordCalls[] = {
    {OlvexParser::COALESCE, KeywordCallDecision::Arguments},
    {OlvexParser::LEAST, KeywordCallDecision::Arguments},
    {OlvexParser::GREATEST, KeywordCallDecision::Arguments},
    {OlvexParser::ALL, KeywordCallDecision::Arguments},
    {OlvexParser::ANY, KeywordCallDecision::Arguments},
    {OlvexParser::CONCAT, KeywordCallDecision::Construct},
    {OlvexParser::CONCAT_WS, KeywordCallDecision::Construct},
    {OlvexParser::ARRAY_CONCAT, KeywordCallDecision::Construct},
};

// The symbols of an argument list, as the check below reads them: a token
// type, or a rule entered (its index, negated and less one).
using Symbol = ptrdiff_t;
Symbol rule_symbol(size_t rule) { return -static_cast<Symbol>(rule) - 1; }

// The states reached from `from` by steps that match nothing, stopping at
// `end`; whether `end` is among them.
bool close_over(std::vector<const ATNState*>& states, const ATNState* end) {
    bool reached = false;
    for (size_t i = 0; i < states.size(); ++i) {
        const ATNState* state = states[i];
        if (state == end) {
            reached = true;
            continue;
        }
        for (const Transition* step : state->transitions) {
            if (!step->isEpsilon() || step->getSerializationType() == Transition::RULE) continue;
            if (std::find(states.begin(), states.end(), step->target) == states.end()) states.push_back(step->target);
        }
    }
    return reached;
}

// Whether the part of an alternative from `from` to `end` matches the symbols.
bool matches(const ATNState* from, const ATNState* end, const std::vector<Symbol>& symbols, size_t max_token) {
    std::vector<const ATNState*> states{from};
    bool at_end = close_over(states, end);
    for (const Symbol symbol : symbols) {
        std::vector<const ATNState*> next;
        for (const ATNState* state : states) {
            for (const Transition* step : state->transitions) {
                const bool rule = step->getSerializationType() == Transition::RULE;
                const ATNState* target = nullptr;
                if (rule && symbol == rule_symbol(step->target->ruleIndex)) {
                    target = static_cast<const antlr4::atn::RuleTransition*>(step)->followState;
                } else if (!rule && !step->isEpsilon() && symbol >= 0 &&
                           step->matches(static_cast<size_t>(symbol), 0, max_token)) {
                    target = step->target;
                }
                if (target != nullptr && std::find(next.begin(), next.end(), target) == next.end()) {
                    next.push_back(target);
                }
            }
        }
        states = std::move(next);
        if (states.empty()) return false;
        at_end = close_over(states, end);
    }
    return at_end;
}

// The symbols met on the way from `from` to `end`.
std::vector<Symbol> alphabet(const ATNState* from, const ATNState* end) {
    std::vector<Symbol> symbols;
    std::vector<const ATNState*> seen{from};
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == end) continue;
        for (const Transition* step : seen[i]->transitions) {
            const ATNState* target = step->target;
            if (step->getSerializationType() == Transition::RULE) {
                symbols.push_back(rule_symbol(target->ruleIndex));
                target = static_cast<const antlr4::atn::RuleTransition*>(step)->followState;
            } else if (!step->isEpsilon()) {
                for (const ssize_t token : step->label().toList()) symbols.push_back(token);
            }
            if (std::find(seen.begin(), seen.end(), target) == seen.end()) seen.push_back(target);
        }
    }
    std::sort(symbols.begin(), symbols.end());
    symbols.erase(std::unique(symbols.begin(), symbols.end()), symbols.end());
    return symbols;
}

// The state after the "(" that follows the alternative's first token or rule.
const ATNState* after_parenthesis(const ATNState* alternative) {
    const ATNState* first = first_step(alternative);
    if (first->transitions.size() != 1) return nullptr;
    const Transition* step = first->transitions[0];
    const ATNState* next = step->getSerializationType() == Transition::RULE
                               ? static_cast<const antlr4::atn::RuleTransition*>(step)->followState
                               : step->target;
    const ATNState* open = first_step(next);
    if (open->transitions.size() != 1 || open->transitions[0]->getSerializationType() != Transition::ATOM ||
        !open->transitions[0]->label().contains(static_cast<size_t>(OlvexParser::LEFT_PAREN))) {
        return nullptr;
    }
    return open->transitions[0]->target;
}

const antlr4::atn::BlockStartState* rule_block(const ATN& atn, size_t rule) {
    const ATNState* state = first_step(atn.ruleToStartState[rule]);
    return dynamic_cast<const antlr4::atn::BlockStartState*>(state);
}

// Whether `keyword` begins the alternatives `a` and `b` (counted from 1) of
// the decision at `block`, and no other.
bool begins_only(const ATN& atn, const ATNState* block, size_t keyword, size_t a, size_t b) {
    for (size_t k = 0; k < block->transitions.size(); ++k) {
        const bool begins = atn.nextTokens(block->transitions[k]->target).contains(keyword);
        if (begins != (k + 1 == a || k + 1 == b)) return false;
    }
    return true;
}

// Whether the construct's part from `construct` to `construct_end` matches
// every list of up to five of `symbols` that the generic call's part from
// `generic` to `generic_end` matches; "()" aside when `but_empty`.
bool takes_every_list(const ATNState* generic, const ATNState* generic_end, const ATNState* construct,
                      const ATNState* construct_end, const std::vector<Symbol>& symbols, size_t max_token,
                      bool but_empty) {
    std::vector<size_t> digits;
    for (size_t length = 0; length <= 5; ++length) {
        digits.assign(length, 0);
        for (;;) {
            std::vector<Symbol> list;
            for (const size_t digit : digits) list.push_back(symbols[digit]);
            const bool empty_list = list.size() == 1 && list[0] == OlvexParser::RIGHT_PAREN;
            if (!(but_empty && empty_list) && matches(generic, generic_end, list, max_token) &&
                !matches(construct, construct_end, list, max_token)) {
                return false;
            }
            size_t at = 0;
            while (at < length && ++digits[at] == symbols.size()) digits[at++] = 0;
            if (at == length) break;
        }
    }
    return true;
}

}  // namespace

// An aggregate keyword begins two constructs, the aggregate and the window
// function, told apart only by whether OVER follows the ")". Where it also
// names a function, the aggregate takes every argument list but "()" that the
// generic call takes; "()" is left to the runtime, since the window function
// takes it too. The keywords are those that begin the aggregate: derived, not
// listed, and only those that begin nothing else of primaryExpression.
struct AggregateCallDecision {
    size_t decision = 0;   // of featureExpression
    size_t aggregate = 0;  // its alternative that reads an aggregate call
    size_t window = 0;     // and a window call
    std::vector<bool> by_token;  // the keywords that begin both and nothing else
};

namespace {

bool enters(const ATNState* from, size_t rule) {
    const ATNState* first = first_step(from);
    return first->transitions.size() == 1 && first->transitions[0]->getSerializationType() == Transition::RULE &&
           first->transitions[0]->target->ruleIndex == rule;
}

// The state after the ")" that closes the list of the alternative whose
// list begins at `inside`, found as the target of the only ")" step reached
// from it without entering a rule or reading another ")".
const ATNState* after_closing(const ATNState* inside, const ATNState* end) {
    const ATNState* found = nullptr;
    std::vector<const ATNState*> seen{inside};
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] == end) continue;
        for (const Transition* step : seen[i]->transitions) {
            const ATNState* target = step->target;
            if (step->getSerializationType() == Transition::RULE) {
                target = static_cast<const antlr4::atn::RuleTransition*>(step)->followState;
            } else if (!step->isEpsilon() && step->label().contains(static_cast<size_t>(OlvexParser::RIGHT_PAREN))) {
                if (found != nullptr && found != target) throw std::logic_error("an aggregate list closes twice");
                found = target;
                continue;
            }
            if (std::find(seen.begin(), seen.end(), target) == seen.end()) seen.push_back(target);
        }
    }
    if (found == nullptr) throw std::logic_error("an aggregate list does not close");
    return found;
}

AggregateCallDecision find_aggregate_call_decision(const ATN& atn) {
    AggregateCallDecision found;
    const antlr4::atn::BlockStartState* constructs = rule_block(atn, OlvexParser::RuleFeatureExpression);
    if (constructs == nullptr) throw std::logic_error("no aggregate call decision");
    found.decision = static_cast<size_t>(constructs->decision);
    for (size_t k = 0; k < constructs->transitions.size(); ++k) {
        const ATNState* alternative = constructs->transitions[k]->target;
        if (enters(alternative, OlvexParser::RuleAggregationFunctions)) found.aggregate = k + 1;
        if (enters(alternative, OlvexParser::RuleWindowFunctions)) found.window = k + 1;
    }
    if (found.aggregate == 0 || found.window == 0 || found.aggregate > found.window) {
        throw std::logic_error("no aggregate and window alternatives, or not in that order");
    }
    // The window call reads OVER right after its ")", and nothing else in
    // the grammar reads OVER: a call followed by it is a window call.
    const ATNState* window_list = after_parenthesis(constructs->transitions[found.window - 1]->target);
    if (window_list == nullptr) throw std::logic_error("the window call takes no parenthesis");
    if (!enters(after_closing(window_list, constructs->endState), OlvexParser::RuleOver)) {
        throw std::logic_error("the window call is not followed by its OVER clause");
    }
    size_t over_steps = 0;
    for (const ATNState* state : atn.states) {
        if (state == nullptr) continue;
        for (const Transition* step : state->transitions) {
            if (step->getSerializationType() == Transition::RULE && step->target->ruleIndex == OlvexParser::RuleOver) {
                ++over_steps;
            } else if (!step->isEpsilon() && step->label().contains(static_cast<size_t>(OlvexParser::OVER)) &&
                       state->ruleIndex != OlvexParser::RuleOver) {
                throw std::logic_error("OVER is read outside its clause");
            }
        }
    }
    if (over_steps != 1) throw std::logic_error("the OVER clause is entered from elsewhere");
    found.by_token.assign(atn.maxTokenType + 1, false);
    for (const ssize_t keyword : atn.nextTokens(constructs->transitions[found.aggregate - 1]->target).toList()) {
        if (keyword < 0 || static_cast<size_t>(keyword) > atn.maxTokenType) continue;
        if (!begins_only(atn, constructs, static_cast<size_t>(keyword), found.aggregate, found.window))
            throw std::logic_error("aggregate keyword " + std::to_string(keyword) + " begins another construct");
        found.by_token[static_cast<size_t>(keyword)] = true;
    }
    return found;
}

const AggregateCallDecision& aggregate_call_decision(const ATN& atn) {
    static const AggregateCallDecision decision = find_aggregate_call_decision(atn);
    return decision;
}

// The aggregate keywords that also name a function, and begin nothing else of
// primaryExpression, take the construct at its decision when the aggregate
// takes every argument list of the generic call but "()".
void add_aggregate_calls(const ATN& atn, KeywordCallDecision& found, const ATNState* generic,
                         const std::vector<Symbol>& generic_symbols) {
    const AggregateCallDecision& aggregates = aggregate_call_decision(atn);
    const antlr4::atn::DecisionState* primary = atn.getDecisionState(found.decision);
    const auto* primary_block = dynamic_cast<const antlr4::atn::BlockStartState*>(primary);
    const antlr4::atn::BlockStartState* constructs = rule_block(atn, OlvexParser::RuleFeatureExpression);
    const ATNState* construct = after_parenthesis(constructs->transitions[aggregates.aggregate - 1]->target);
    if (construct == nullptr) throw std::logic_error("the aggregate call takes no parenthesis");
    const size_t max_token = atn.maxTokenType;
    for (size_t keyword = 0; keyword < aggregates.by_token.size(); ++keyword) {
        if (!aggregates.by_token[keyword] || found.by_token[keyword] != KeywordCallDecision::Unknown) continue;
        // Not a function name, or a name of something else too.
        if (!begins_only(atn, primary, keyword, found.construct, found.generic)) continue;
        if (!takes_every_list(generic, primary_block->endState, construct, constructs->endState, generic_symbols,
                              max_token, true)) {
            throw std::logic_error("aggregate keyword " + std::to_string(keyword) +
                                   " does not take every argument list of a call");
        }
        found.by_token[keyword] = KeywordCallDecision::Aggregate;
    }
}

// Every keyword listed begins exactly the construct and the generic call among
// the decision's alternatives, and one alternative of featureExpression; and
// every argument list of up to five symbols that the generic call matches, the
// construct matches too (but "()" where an argument is wanted).
KeywordCallDecision find_keyword_call_decision(const ATN& atn) {
    KeywordCallDecision found;
    found.decision = parenthesis_decision(atn).decision;
    const antlr4::atn::DecisionState* primary = atn.getDecisionState(found.decision);
    const auto* primary_block = dynamic_cast<const antlr4::atn::BlockStartState*>(primary);
    const antlr4::atn::BlockStartState* constructs = rule_block(atn, OlvexParser::RuleFeatureExpression);
    if (primary_block == nullptr || constructs == nullptr) throw std::logic_error("no keyword call decision");
    for (size_t k = 0; k < primary->transitions.size(); ++k) {
        const ATNState* first = first_step(primary->transitions[k]->target);
        if (first->transitions.size() != 1 || first->transitions[0]->getSerializationType() != Transition::RULE) {
            continue;
        }
        const size_t rule = first->transitions[0]->target->ruleIndex;
        if (rule == OlvexParser::RuleFeatureExpression) found.construct = k + 1;
        if (rule == OlvexParser::RuleFunctionIdentifier) found.generic = k + 1;
    }
    if (found.construct == 0 || found.generic == 0) throw std::logic_error("no keyword call decision");
    const ATNState* generic = after_parenthesis(primary->transitions[found.generic - 1]->target);
    if (generic == nullptr) throw std::logic_error("the generic call takes no parenthesis");
    const std::vector<Symbol> generic_symbols = alphabet(generic, primary_block->endState);
    const size_t max_token = atn.maxTokenType;
    found.by_token.assign(max_token + 1, KeywordCallDecision::Unknown);
    for (const auto& [keyword, answer] : kKeywordCalls) {
        const auto fail = [keyword = keyword](const char* what) {
            return std::logic_error("keyword call " + std::to_string(keyword) + ": " + what);
        };
        if (!begins_only(atn, primary, keyword, found.construct, found.generic))
            throw fail("begins another alternative of primaryExpression, or not both");
        const ATNState* construct = nullptr;
        for (const Transition* alternative : constructs->transitions) {
            if (!atn.nextTokens(alternative->target).contains(keyword)) continue;
            if (construct != nullptr) throw fail("begins two constructs");
            construct = after_parenthesis(alternative->target);
            if (construct == nullptr) throw fail("takes no parenthesis");
        }
        if (construct == nullptr) throw fail("has no construct");
        if (!takes_every_list(generic, primary_block->endState, construct, constructs->endState, generic_symbols,
                              max_token, answer == KeywordCallDecision::Arguments)) {
            throw fail("has a construct that does not take every argument list of a call");
        }
        found.by_token[keyword] = answer;
    }
    add_aggregate_calls(atn, found, generic, generic_symbols);
    return found;
}

const KeywordCallDecision& keyword_call_decision(const ATN& atn) {
    static const KeywordCallDecision decision = find_keyword_call_decision(atn);
    return decision;
}

// What a new DFA state adds to the caches.
antlr4::dfa::DFAState* counted(antlr4::dfa::DFAState* added, antlr4::dfa::DFAState* offered) {
    if (added == offered && added != antlr4::atn::ATNSimulator::ERROR.get() && added->configs != nullptr) {
        PredictionCaches::instance().grew(added->configs->size());
    }
    return added;
}

}  // namespace

ParenthesisMap::ParenthesisMap(const std::vector<ParseTreeData::Token>& tokens, const ATN& atn)
    : query_start_(&parenthesis_decision(atn).query_start) {
    const size_t count = tokens.size();
    by_index_.resize(count);
    types_.resize(count);
    ptrdiff_t depth = 0;  // of parentheses alone
    for (size_t i = 0; i < count; ++i) {
        types_[i] = tokens[i].channel == antlr4::Token::DEFAULT_CHANNEL ? tokens[i].type : -1;
        if (types_[i] == OlvexParser::LEFT_PAREN) ++depth;
        if (types_[i] == OlvexParser::RIGHT_PAREN && --depth < 0) parentheses_match_ = false;
    }
    if (depth != 0) parentheses_match_ = false;
    std::vector<size_t> open;  // indices of the "(" and "[" not closed yet
    for (size_t i = 0; i < count && balanced_; ++i) {
        switch (types_[i]) {
            case OlvexParser::LEFT_PAREN:
            case OlvexParser::LEFT_BRACKET:
                open.push_back(i);
                break;
            case OlvexParser::RIGHT_PAREN:
            case OlvexParser::RIGHT_BRACKET: {
                const int32_t opener = types_[i] == OlvexParser::RIGHT_PAREN ? OlvexParser::LEFT_PAREN
                                                                              : OlvexParser::LEFT_BRACKET;
                if (open.empty() || types_[open.back()] != opener) {
                    balanced_ = false;  // no map for a text whose brackets do not nest
                    break;
                }
                by_index_[open.back()].close = static_cast<int32_t>(i);
                open.pop_back();
                break;
            }
            case OlvexParser::COMMA:
                if (!open.empty()) by_index_[open.back()].comma = true;
                break;
            default:
                break;
        }
    }
    if (!balanced_ || !open.empty()) {
        balanced_ = false;
        return;
    }
    std::vector<int32_t> next(count, -1);  // the next token of the default channel
    for (size_t i = count, following = SIZE_MAX; i-- > 0;) {
        if (following != SIZE_MAX) next[i] = static_cast<int32_t>(following);
        if (tokens[i].channel == antlr4::Token::DEFAULT_CHANNEL) following = i;  // the end of input too
    }
    for (size_t i = count; i-- > 0;) {
        if (types_[i] != OlvexParser::LEFT_PAREN) continue;
        Parenthesis& parenthesis = by_index_[i];
        const int32_t after = next[i];
        if (after >= 0 && types_[static_cast<size_t>(after)] == OlvexParser::LEFT_PAREN) {
            const Parenthesis& inner = by_index_[static_cast<size_t>(after)];
            parenthesis.first_inside = inner.first_inside;
            parenthesis.closes_together = inner.closes_together && parenthesis.close >= 0 && inner.close >= 0 &&
                                          next[static_cast<size_t>(inner.close)] == parenthesis.close;
        } else {
            parenthesis.first_inside = after;
        }
    }
}

ptrdiff_t ParenthesisMap::after_close(size_t index) const {
    if (!balanced_ || index >= by_index_.size() || types_[index] != OlvexParser::LEFT_PAREN) return -1;
    const int32_t close = by_index_[index].close;
    if (close < 0) return -1;
    for (size_t i = static_cast<size_t>(close) + 1; i < types_.size(); ++i) {
        if (types_[i] >= 0 || i + 1 == types_.size()) return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

ptrdiff_t ParenthesisMap::first_unopened_close() const {
    size_t depth = 0;
    for (size_t i = 0; i < types_.size(); ++i) {
        if (types_[i] == OlvexParser::LEFT_PAREN) {
            ++depth;
        } else if (types_[i] == OlvexParser::RIGHT_PAREN) {
            if (depth == 0) return static_cast<ptrdiff_t>(i);
            --depth;
        }
    }
    return -1;
}

ptrdiff_t ParenthesisMap::first_deeper_than(size_t limit) const {
    size_t depth = 0;
    for (size_t i = 0; i < types_.size(); ++i) {
        if (types_[i] == OlvexParser::LEFT_PAREN || types_[i] == OlvexParser::LEFT_BRACKET) {
            if (++depth > limit) return static_cast<ptrdiff_t>(i);
        } else if ((types_[i] == OlvexParser::RIGHT_PAREN || types_[i] == OlvexParser::RIGHT_BRACKET) && depth > 0) {
            --depth;
        }
    }
    return -1;
}

// An expression: a comma directly inside would separate the arguments of a
// call without a name, and "()" is such a call, while a run of "(" that ends
// on a token beginning a query may also be a query. A query: the run ends on
// SELECT or RETURN and is closed by a run of ")", so the text reads as a query
// in parentheses and as parenthesised expressions around it, and the query
// comes first among the alternatives. Everything else is left to the runtime.
ParenthesisMap::Reading ParenthesisMap::reading(size_t index) const {
    if (!balanced_ || index >= by_index_.size()) return Reading::Unknown;
    const Parenthesis& parenthesis = by_index_[index];
    if (parenthesis.close < 0 || parenthesis.first_inside < 0) return Reading::Unknown;
    const int32_t first = types_[static_cast<size_t>(parenthesis.first_inside)];
    if (first == OlvexParser::SELECT || first == OlvexParser::RETURN) {
        return parenthesis.closes_together ? Reading::Subquery : Reading::Unknown;
    }
    if (parenthesis.comma || first < 0 || first == OlvexParser::RIGHT_PAREN ||
        query_start_->contains(static_cast<ssize_t>(first))) {
        return Reading::Unknown;
    }
    return Reading::Expression;
}

DfaEdgeTable::DfaEdgeTable(size_t decisions)
    : decisions_(decisions),
      blocks_(std::make_unique<std::atomic<Block*>[]>(decisions)),
      precedence_starts_(std::make_unique<std::atomic<antlr4::dfa::DFAState*>[]>(decisions * kPrecedences)) {
    for (size_t i = 0; i < decisions; ++i) blocks_[i].store(nullptr, std::memory_order_relaxed);
    for (size_t i = 0; i < decisions * kPrecedences; ++i)
        precedence_starts_[i].store(nullptr, std::memory_order_relaxed);
}

DfaEdgeTable::~DfaEdgeTable() {
    for (size_t i = 0; i < decisions_; ++i) {
        Block* block = blocks_[i].load(std::memory_order_relaxed);
        if (block == nullptr) continue;
        for (std::atomic<Row*>& row : block->rows) delete row.load(std::memory_order_relaxed);
        delete block;
    }
}

bool DfaEdgeTable::in_bounds(size_t decision, size_t decisions, const antlr4::dfa::DFAState* state, size_t token) {
    const size_t symbol = token + 1;  // the end of input (all ones) comes to 0
    return decision < decisions && symbol < kSymbols && state->stateNumber >= 0 &&
           static_cast<size_t>(state->stateNumber) < kStatesPerDecision;
}

antlr4::dfa::DFAState* DfaEdgeTable::find(size_t decision, const antlr4::dfa::DFAState* state, size_t token) const {
    if (!in_bounds(decision, decisions_, state, token)) return nullptr;
    const Block* block = blocks_[decision].load(std::memory_order_acquire);
    if (block == nullptr) return nullptr;
    const Row* row = block->rows[static_cast<size_t>(state->stateNumber)].load(std::memory_order_acquire);
    if (row == nullptr) return nullptr;
    return row->target[token + 1].load(std::memory_order_acquire);
}

void DfaEdgeTable::remember(size_t decision, const antlr4::dfa::DFAState* state, size_t token,
                            antlr4::dfa::DFAState* target) {
    if (!in_bounds(decision, decisions_, state, token)) return;
    // Made by the first parse that needs it; a parse that loses the race uses the winner's.
    auto made = [](auto& slot) {
        using T = std::remove_pointer_t<typename std::remove_reference_t<decltype(slot)>::value_type>;
        T* current = slot.load(std::memory_order_acquire);
        if (current != nullptr) return current;
        auto fresh = std::make_unique<T>();
        if (slot.compare_exchange_strong(current, fresh.get(), std::memory_order_acq_rel)) return fresh.release();
        return current;
    };
    Block* block = made(blocks_[decision]);
    std::atomic<Row*>& slot = block->rows[static_cast<size_t>(state->stateNumber)];
    if (slot.load(std::memory_order_acquire) == nullptr &&
        rows_made_.fetch_add(1, std::memory_order_relaxed) >= kMaxRows)
        return;
    Row* row = made(slot);
    row->target[token + 1].store(target, std::memory_order_release);
}

DecisionCache::DecisionCache(const ATN& atn) : edges(atn.getNumberOfDecisions()) {
    dfas.reserve(atn.getNumberOfDecisions());
    for (size_t i = 0; i < atn.getNumberOfDecisions(); ++i) dfas.emplace_back(atn.getDecisionState(i), i);
}

PredictionCaches& PredictionCaches::instance() {
    static PredictionCaches* caches = new PredictionCaches();  // outlives every parse thread
    return *caches;
}

PredictionCaches::Lease PredictionCaches::lease(const ATN& atn) {
    std::shared_lock lock(mutex_);
    while (caches_ == nullptr) {
        lock.unlock();
        {
            std::unique_lock exclusive(mutex_);
            if (caches_ == nullptr) caches_ = std::make_unique<Pair>(atn);
        }
        lock.lock();
    }
    return Lease{std::move(lock), &caches_->fast, &caches_->full};
}

void PredictionCaches::trim(const ATN& atn, size_t limit) {
    if (configurations_ <= limit) return;
    std::unique_lock exclusive(mutex_);  // waits for the parses that use them
    if (configurations_ <= limit) return;
    caches_ = std::make_unique<Pair>(atn);
    configurations_ = 0;
}

FastPrediction::FastPrediction(antlr4::Parser* parser, DecisionCache& cache, const ParenthesisMap& parentheses)
    : ParserATNSimulator(parser, parser->getATN(), cache.dfas, cache.contexts),
      parentheses_(parentheses),
      edges_(cache.edges),
      parenthesis_(parenthesis_decision(atn)),
      // Found here, where a grammar that no longer fits the lists fails the
      // parse, rather than in a prediction, whose failure would only send
      // every text to the second pass.
      keyword_calls_(keyword_call_decision(atn)),
      aggregate_calls_(aggregate_call_decision(atn)) {
    setPredictionMode(antlr4::atn::PredictionMode::SLL);
}

antlr4::dfa::DFAState* FastPrediction::addDFAState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* D) {
    return counted(ParserATNSimulator::addDFAState(dfa, D), D);
}

// Where the map knows the reading, the prediction that would read ahead to
// the closing parenthesis is not run: for text that parses, it would choose
// the same alternative, and text that does not parse goes to the second pass.
size_t FastPrediction::adaptivePredict(antlr4::TokenStream* input, size_t decision,
                                       antlr4::ParserRuleContext* outer) {
    decision_ = decision;
    const ParenthesisDecision& parenthesis = parenthesis_;
    if (decision == parenthesis.decision && input->LA(1) == OlvexParser::LEFT_PAREN) {
        switch (parentheses_.reading(input->index())) {
            case ParenthesisMap::Reading::Expression: return parenthesis.expression;
            case ParenthesisMap::Reading::Subquery: return parenthesis.subquery;
            case ParenthesisMap::Reading::Unknown: break;
        }
    }
    if (const size_t known = keyword_call(input, decision); known != ATN::INVALID_ALT_NUMBER) return known;
    if (const size_t known = aggregate_call(input, decision); known != ATN::INVALID_ALT_NUMBER) return known;
    if (work_budget_ == SIZE_MAX) {
        if (const size_t known = predict_from_known_edges(input, decision, outer); known != ATN::INVALID_ALT_NUMBER)
            return known;
    }
    return ParserATNSimulator::adaptivePredict(input, decision, outer);
}

// The same for a keyword's construct against the generic call: for text that
// parses, the runtime's reading ahead would end in their conflict at the ")"
// and take the construct, the lower alternative.
size_t FastPrediction::keyword_call(antlr4::TokenStream* input, size_t decision) {
    const KeywordCallDecision& calls = keyword_calls_;
    if (decision != calls.decision) return ATN::INVALID_ALT_NUMBER;
    const size_t keyword = input->LA(1);
    if (keyword >= calls.by_token.size() || input->LA(2) != OlvexParser::LEFT_PAREN) return ATN::INVALID_ALT_NUMBER;
    switch (calls.by_token[keyword]) {
        case KeywordCallDecision::Construct: return calls.construct;
        case KeywordCallDecision::Arguments:
            return input->LA(3) == OlvexParser::RIGHT_PAREN ? calls.generic : calls.construct;
        case KeywordCallDecision::Aggregate:
            if (input->LA(3) != OlvexParser::RIGHT_PAREN) return calls.construct;
            break;
        case KeywordCallDecision::Unknown: break;
    }
    return ATN::INVALID_ALT_NUMBER;
}

// An aggregate keyword's call against its window call: the window call when
// OVER follows the matching ")", else the aggregate. "()" and calls whose ")"
// the map does not know are left to the runtime.
size_t FastPrediction::aggregate_call(antlr4::TokenStream* input, size_t decision) {
    const AggregateCallDecision& aggregates = aggregate_calls_;
    if (decision != aggregates.decision) return ATN::INVALID_ALT_NUMBER;
    const size_t keyword = input->LA(1);
    if (keyword >= aggregates.by_token.size() || !aggregates.by_token[keyword] ||
        input->LA(2) != OlvexParser::LEFT_PAREN || input->LA(3) == OlvexParser::RIGHT_PAREN) {
        return ATN::INVALID_ALT_NUMBER;
    }
    const size_t open = static_cast<size_t>(input->LT(2)->getTokenIndex());
    const ptrdiff_t after = parentheses_.after_close(open);
    if (after < 0) return ATN::INVALID_ALT_NUMBER;
    const std::vector<int32_t>& types = parentheses_.types();
    return types[static_cast<size_t>(after)] == OlvexParser::OVER ? aggregates.window : aggregates.aggregate;
}

// Most predictions of a warm cache follow known edges of the decision's DFA
// to an accepting state: walked here from the edge table, that costs a small
// part of the runtime's set-up and tear-down around the same walk. The
// runtime's walk would reach the same state, since a known edge never
// changes. Anything else (no start state yet, an edge not known here, the
// error state, predicates, the end of input before a decision) is left to
// the runtime: INVALID_ALT_NUMBER.
size_t FastPrediction::predict_from_known_edges(antlr4::TokenStream* input, size_t decision,
                                                antlr4::ParserRuleContext* outer) {
    if (decision >= decisionToDFA.size()) return ATN::INVALID_ALT_NUMBER;
    antlr4::dfa::DFA& dfa = decisionToDFA[decision];
    antlr4::dfa::DFAState* state = nullptr;
    if (dfa.isPrecedenceDfa()) {
        const int precedence = parser->getPrecedence();
        state = edges_.precedence_start(decision, precedence);
        if (state == nullptr) {
            // Another parse may be adding a start state to the same map.
            _edgeLock.readLock();
            state = dfa.getPrecedenceStartState(precedence);
            _edgeLock.readUnlock();
            if (state != nullptr) edges_.remember_precedence_start(decision, precedence, state);
        }
    } else {
        state = dfa.s0;
    }
    if (state == nullptr) return ATN::INVALID_ALT_NUMBER;
    // The tokens ahead are read from the map's copy of their types, without
    // moving the stream: the stream stands at a token of the default channel.
    const std::vector<int32_t>& types = parentheses_.types();
    const size_t end_of_input = types.size() - 1;
    size_t at = input->index();
    if (types.size() != input->size() || types.empty() || at > end_of_input || (at < end_of_input && types[at] < 0))
        return ATN::INVALID_ALT_NUMBER;
    for (;;) {
        const size_t token = at == end_of_input ? antlr4::Token::EOF : static_cast<size_t>(types[at]);
        state = edges_.find(decision, state, token);
        if (state == nullptr || state == ERROR.get()) return ATN::INVALID_ALT_NUMBER;
        if (state->isAcceptState) {
            return state->predicates.empty() ? state->prediction : predicted_by_predicates(*state, outer);
        }
        if (at == end_of_input) return ATN::INVALID_ALT_NUMBER;
        do ++at;
        while (at < end_of_input && types[at] < 0);
    }
}

// An accepting state with predicates: the operator loops of the
// left-recursive rules end in one whose predicates compare precedences. The
// runtime evaluates them all, with the stream at the prediction's start
// (where it stands here), and takes the one alternative whose predicate
// holds; anything else (none, or several, which it reports) is left to it.
size_t FastPrediction::predicted_by_predicates(const antlr4::dfa::DFAState& state,
                                               antlr4::ParserRuleContext* outer) {
    size_t predicted = ATN::INVALID_ALT_NUMBER;
    for (const antlr4::dfa::DFAState::PredPrediction* prediction : state.predicates) {
        const auto alternative = static_cast<size_t>(prediction->alt);
        const bool holds = prediction->pred == antlr4::atn::SemanticContext::NONE ||
                           evalSemanticContext(prediction->pred, outer, alternative, false);
        if (!holds || alternative == predicted) continue;
        if (predicted != ATN::INVALID_ALT_NUMBER) return ATN::INVALID_ALT_NUMBER;
        predicted = alternative;
    }
    return predicted;
}

// Every state reached in one prediction belongs to the decision's DFA.
antlr4::dfa::DFAState* FastPrediction::getExistingTargetState(antlr4::dfa::DFAState* previous, size_t t) {
    antlr4::dfa::DFAState* found = edges_.find(decision_, previous, t);
    if (found == nullptr) {
        found = ParserATNSimulator::getExistingTargetState(previous, t);
        if (found != nullptr) edges_.remember(decision_, previous, t, found);
    }
    if (found != nullptr && work_budget_ != SIZE_MAX)
        spend_on(found, work_spent_, work_budget_, _input->index() - _startIndex);
    return found;
}

antlr4::dfa::DFAState* FastPrediction::computeTargetState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous,
                                                          size_t t) {
    antlr4::dfa::DFAState* state = ParserATNSimulator::computeTargetState(dfa, previous, t);
    if (work_budget_ != SIZE_MAX) spend_on(state, work_spent_, work_budget_, _input->index() - _startIndex);
    return state;
}

size_t work_weight(size_t lookahead) { return 1 + lookahead / kLookaheadPerWeight; }

void spend_on(const antlr4::dfa::DFAState* state, size_t& spent, size_t budget, size_t lookahead) {
    if (state == nullptr || state == antlr4::atn::ATNSimulator::ERROR.get() || state->configs == nullptr) return;
    spent += state->configs->size() * work_weight(lookahead);
    if (spent > budget) throw WorkBudgetSpent();
}

FullPrediction::FullPrediction(antlr4::Parser* parser, DecisionCache& cache, size_t work_budget)
    : ParserATNSimulator(parser, parser->getATN(), cache.dfas, cache.contexts), work_budget_(work_budget) {}

// Every configuration a closure visits passes here, the first of each closure
// too. Raising here leaves the shared caches whole: a DFA state or edge is
// added only once its closure is complete, and the full-context simulation
// adds none.
void FullPrediction::closureCheckingStopState(std::shared_ptr<antlr4::atn::ATNConfig> const& config,
                                              antlr4::atn::ATNConfigSet* configs,
                                              antlr4::atn::ATNConfig::Set& closure_busy, bool collect_predicates,
                                              bool full_context, int depth, bool treat_eof_as_epsilon) {
    if (full_context && (work_spent_ += work_weight(_input->index() - _startIndex)) > work_budget_)
        throw WorkBudgetSpent();
    ParserATNSimulator::closureCheckingStopState(config, configs, closure_busy, collect_predicates, full_context,
                                                 depth, treat_eof_as_epsilon);
}

antlr4::dfa::DFAState* FullPrediction::addDFAState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* D) {
    return counted(ParserATNSimulator::addDFAState(dfa, D), D);
}

size_t FullPrediction::adaptivePredict(antlr4::TokenStream* input, size_t decision,
                                       antlr4::ParserRuleContext* outer) {
    path_.clear();
    resolved_ = false;
    return ParserATNSimulator::adaptivePredict(input, decision, outer);
}

void FullPrediction::record(antlr4::dfa::DFAState* state) {
    if (state != nullptr && state != ERROR.get()) path_.push_back(Step{state, _input->index()});
    spend_on(state, work_spent_, work_budget_, _input->index() - _startIndex);
}

antlr4::dfa::DFAState* FullPrediction::getExistingTargetState(antlr4::dfa::DFAState* previous, size_t t) {
    antlr4::dfa::DFAState* state = ParserATNSimulator::getExistingTargetState(previous, t);
    record(state);
    return state;
}

antlr4::dfa::DFAState* FullPrediction::computeTargetState(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* previous,
                                                          size_t t) {
    antlr4::dfa::DFAState* state = ParserATNSimulator::computeTargetState(dfa, previous, t);
    record(state);
    return state;
}

namespace {

// No predicate, and (unless `may_leave_rule`) every configuration still within
// the decision's rule.
bool plain_configurations(const antlr4::atn::ATNConfigSet& configs, bool may_leave_rule) {
    for (const auto& config : configs.configs) {
        if (config->semanticContext != antlr4::atn::SemanticContext::NONE) return false;
        if (!may_leave_rule && config->getOuterContextDepth() > 0) return false;
    }
    return true;
}

}  // namespace

// The conflict at the end of the path is one that the full-context simulation
// would only confirm (see the class comment). Up to the last token it would
// follow the same configurations, with the parser's context below their
// stacks. At the last token, configurations that leave the decision's rule
// all do so from its end with an empty stack, whatever their alternative:
// where the simulation follows the parser's context instead of every rule's
// context, it finds the same alternatives together, and so the same
// ambiguity.
// Both are read for every state of a path, and the paths of the predictions
// at the levels of a nesting run through the same states, each as long as
// the rest of the nesting: found once per state, they cost the pass no more
// than the runtime's walk of the paths.
const FullPrediction::StateFacts& FullPrediction::facts(const antlr4::dfa::DFAState* state) const {
    auto [at, added] = facts_.try_emplace(state);
    if (added) {
        at->second.within_rule = plain_configurations(*state->configs, false);
        at->second.single_alternative = antlr4::atn::PredictionModeClass::resolvesToJustOneViableAlt(
            antlr4::atn::PredictionModeClass::getConflictingAltSubsets(state->configs.get()));
    }
    return at->second;
}

bool FullPrediction::confirmed_conflict() const {
    if (_dfa == nullptr || _dfa->isPrecedenceDfa() || _dfa->s0 == nullptr || path_.empty()) return false;
    if (!plain_configurations(*_dfa->s0->configs, false)) return false;
    for (size_t i = 0; i + 1 < path_.size(); ++i) {
        if (!facts(path_[i].state).within_rule) return false;
    }
    const antlr4::dfa::DFAState* conflict = path_.back().state;
    if (!conflict->predicates.empty() || !plain_configurations(*conflict->configs, true)) return false;
    if (_input->get(path_.back().token_index)->getType() == antlr4::Token::EOF) return false;
    const std::vector<antlrcpp::BitSet> subsets =
        antlr4::atn::PredictionModeClass::getConflictingAltSubsets(conflict->configs.get());
    return antlr4::atn::PredictionModeClass::allSubsetsConflict(subsets) &&
           antlr4::atn::PredictionModeClass::allSubsetsEqual(subsets);
}

std::unique_ptr<antlr4::atn::ATNConfigSet> FullPrediction::computeStartState(antlr4::atn::ATNState* p,
                                                                             antlr4::RuleContext* ctx,
                                                                             bool full_context) {
    // Called for the full-context simulation just before it runs: when the
    // conflict is resolved here, it needs no start state.
    if (full_context && confirmed_conflict()) {
        resolved_ = true;
        return std::make_unique<antlr4::atn::ATNConfigSet>(true);
    }
    return ParserATNSimulator::computeStartState(p, ctx, full_context);
}

size_t FullPrediction::execATNWithFullContext(antlr4::dfa::DFA& dfa, antlr4::dfa::DFAState* D,
                                              antlr4::atn::ATNConfigSet* s0, antlr4::TokenStream* input,
                                              size_t start_index, antlr4::ParserRuleContext* outer) {
    if (!resolved_) return ParserATNSimulator::execATNWithFullContext(dfa, D, s0, input, start_index, outer);
    resolved_ = false;
    // The simulation would stop at the first token after which every state
    // and stack has the same lowest alternative, and report the ambiguity there.
    size_t stop_index = path_.back().token_index;
    for (const Step& step : path_) {
        if (facts(step.state).single_alternative != antlr4::atn::ATN::INVALID_ALT_NUMBER) {
            stop_index = step.token_index;
            break;
        }
    }
    reportAmbiguity(dfa, D, start_index, stop_index, false, D->configs->getAlts(), D->configs.get());
    return D->prediction;
}

}  // namespace velmora::native_syntax
