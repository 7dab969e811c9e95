// The first pass's table of known DFA edges: what it remembers, by decision,
// state and token (the end of input included), within its bounds.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "native_syntax/ast_builder/prediction.hpp"

namespace {

using antlr4::dfa::DFAState;
using velmora::native_syntax::DfaEdgeTable;

// With 3 decisions the valid ones are 0 to 2. The finds that miss show that decision, state and
// token must all match, since changing one of them is enough to lose the edge.
TEST(DfaEdgeTable, RemembersEdgesByDecisionStateAndTokenWithinItsBounds) {
    DfaEdgeTable table(3);
    DFAState from(5);
    DFAState to(6);
    DFAState other(7);
    // The runtime defines EOF as the largest size_t, far above the ordinary token types, so the
    // table must give it a place of its own beside the kSymbols bound checked below.
    const size_t end_of_input = antlr4::Token::EOF;
    EXPECT_EQ(table.find(1, &from, 42), nullptr);
    table.remember(1, &from, 42, &to);
    table.remember(1, &from, end_of_input, &other);
    EXPECT_EQ(table.find(1, &from, 42), &to);
    EXPECT_EQ(table.find(1, &from, end_of_input), &other);
    EXPECT_EQ(table.find(1, &from, 43), nullptr);
    EXPECT_EQ(table.find(2, &from, 42), nullptr);  // another decision's DFA
    EXPECT_EQ(table.find(1, &to, 42), nullptr);    // another state
    // Out of bounds: remembered nowhere, found nowhere.
    DFAState unnumbered(-1);
    // State numbers run from 0 to kStatesPerDecision - 1, so this is the first one past the end.
    DFAState far(static_cast<int>(DfaEdgeTable::kStatesPerDecision));
    for (DFAState* state : {&unnumbered, &far}) {
        table.remember(1, state, 42, &to);
        EXPECT_EQ(table.find(1, state, 42), nullptr);
    }
    table.remember(1, &from, DfaEdgeTable::kSymbols, &to);
    EXPECT_EQ(table.find(1, &from, DfaEdgeTable::kSymbols), nullptr);
    table.remember(3, &from, 42, &to);
    EXPECT_EQ(table.find(3, &from, 42), nullptr);
}

// A start state is looked up by decision and precedence alone, with no source state. Precedence 0
// is a valid key, and 1 stays empty between the remembered 0 and 11.
TEST(DfaEdgeTable, RemembersPrecedenceStartStatesByDecisionAndPrecedenceWithinItsBounds) {
    DfaEdgeTable table(3);
    DFAState low(1);
    DFAState high(2);
    EXPECT_EQ(table.precedence_start(1, 0), nullptr);
    table.remember_precedence_start(1, 0, &low);
    table.remember_precedence_start(1, 11, &high);
    EXPECT_EQ(table.precedence_start(1, 0), &low);
    EXPECT_EQ(table.precedence_start(1, 11), &high);
    EXPECT_EQ(table.precedence_start(1, 1), nullptr);
    EXPECT_EQ(table.precedence_start(2, 0), nullptr);  // another decision's DFA
    const int past = static_cast<int>(DfaEdgeTable::kPrecedences);
    // One case for each bound: a negative precedence, the first one too large, and decision 3 in a
    // table of 3.
    for (const auto& [decision, precedence] : {std::pair<size_t, int>{1, -1}, {1, past}, {3, 0}}) {
        table.remember_precedence_start(decision, precedence, &low);
        EXPECT_EQ(table.precedence_start(decision, precedence), nullptr);
    }
}

TEST(DfaEdgeTable, StopsMakingRowsAtItsBudget) {
    // The added one makes the pairs of decision and state outnumber the rows. With 10 rows and 4
    // states, say, 10 / 4 + 1 = 3 decisions give 12 pairs.
    const size_t decisions = DfaEdgeTable::kMaxRows / DfaEdgeTable::kStatesPerDecision + 1;
    DfaEdgeTable table(decisions);
    DFAState to(0);
    std::vector<std::unique_ptr<DFAState>> states;
    // All these numbers are within bounds, so only the budget can turn an edge away.
    for (size_t i = 0; i < DfaEdgeTable::kStatesPerDecision; ++i) states.push_back(std::make_unique<DFAState>(static_cast<int>(i)));
    size_t remembered = 0;
    for (size_t d = 0; d < decisions; ++d) {
        for (const auto& state : states) {
            table.remember(d, state.get(), 1, &to);
            remembered += table.find(d, state.get(), 1) == &to ? 1 : 0;
        }
    }
    EXPECT_EQ(remembered, DfaEdgeTable::kMaxRows);
    // A state that has its row takes further edges past the budget.
    table.remember(0, states[0].get(), 2, &to);
    EXPECT_EQ(table.find(0, states[0].get(), 2), &to);
}

}  // namespace
