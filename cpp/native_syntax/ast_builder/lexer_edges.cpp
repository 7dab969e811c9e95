#include "native_syntax/ast_builder/lexer_edges.hpp"

#include <array>
#include <atomic>
#include <memory>

namespace velmora::native_syntax {

namespace {

using antlr4::dfa::DFAState;
using Simulator = antlr4::atn::LexerATNSimulator;

constexpr size_t kSymbols = Simulator::MAX_DFA_EDGE + 1;
// DFA states of one mode given a row of the table; states past it, and modes
// past the last, are read through the runtime only.
constexpr size_t kStatesPerMode = 4096;
constexpr size_t kModes = 4;

struct Row {
    std::array<std::atomic<DFAState*>, kSymbols> target{};
};

// Rows are made on a state's first edge and kept for the process, like the
// DFAs they mirror.
std::atomic<Row*> rows[kModes][kStatesPerMode];

Row* row_of(size_t mode, size_t state) {
    std::atomic<Row*>& slot = rows[mode][state];
    Row* row = slot.load(std::memory_order_acquire);
    if (row != nullptr) return row;
    auto made = std::make_unique<Row>();
    if (slot.compare_exchange_strong(row, made.get(), std::memory_order_acq_rel)) return made.release();
    return row;  // another thread's
}

}  // namespace

DFAState* EdgeTableLexerSimulator::getExistingTargetState(DFAState* s, size_t t) {
    const int state = s->stateNumber;
    if (t >= kSymbols || _mode >= kModes || state < 0 || static_cast<size_t>(state) >= kStatesPerMode)
        return LexerATNSimulator::getExistingTargetState(s, t);
    Row* row = row_of(_mode, static_cast<size_t>(state));
    if (DFAState* known = row->target[t].load(std::memory_order_acquire)) return known;
    DFAState* found = LexerATNSimulator::getExistingTargetState(s, t);
    if (found != nullptr) row->target[t].store(found, std::memory_order_release);
    return found;
}

TabledOlvexLexer::TabledOlvexLexer(antlr4::CharStream* input) : OlvexLexer(input) {
    auto* generated = getInterpreter<Simulator>();
    auto* tabled = new EdgeTableLexerSimulator(this, getATN(), generated->_decisionToDFA,
                                               generated->getSharedContextCache());
    delete _interpreter;  // the generated destructor deletes whatever is set
    _interpreter = tabled;
    simulator_ = tabled;
}

}  // namespace velmora::native_syntax
