#include "native_syntax/ast_builder/lexer_edges.hpp"

#include <array>
#include <atomic>
#include <memory>

#include "atn/LexerActionExecutor.h"
#include "atn/LexerChannelAction.h"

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

size_t EdgeTableLexerSimulator::channel_only(const std::shared_ptr<antlr4::atn::LexerActionExecutor>& executor) {
    for (const KnownActions& known : known_actions_)
        if (known.executor.get() == executor.get()) return known.channel;
    size_t channel = kNotChannelOnly;
    for (const std::shared_ptr<antlr4::atn::LexerAction>& action : executor->getLexerActions()) {
        if (action->getActionType() != antlr4::atn::LexerActionType::CHANNEL) {
            channel = kNotChannelOnly;
            break;
        }
        channel = static_cast<size_t>(static_cast<const antlr4::atn::LexerChannelAction&>(*action).getChannel());
    }
    known_actions_.push_back({executor, channel});
    return channel;
}

void EdgeTableLexerSimulator::accept(antlr4::CharStream* input,
                                     const std::shared_ptr<antlr4::atn::LexerActionExecutor>& executor,
                                     size_t startIndex, size_t index, size_t line, size_t charPos) {
    if (executor != nullptr && _recog != nullptr) {
        const size_t channel = channel_only(executor);
        if (channel != kNotChannelOnly) {
            input->seek(index);
            _line = line;
            _charPositionInLine = charPos;
            _recog->setChannel(channel);
            return;
        }
    }
    LexerATNSimulator::accept(input, executor, startIndex, index, line, charPos);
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

namespace velmora::native_syntax {

std::unique_ptr<antlr4::Token> TabledOlvexLexer::nextToken() {
    // The mark keeps an unbuffered stream's text of the token; released
    // however the token ends.
    struct Release {
        antlr4::CharStream* input;
        ssize_t marker;
        ~Release() { input->release(marker); }
    } release{_input, _input->mark()};
    while (true) {
    next_token:
        if (hitEOF) {
            emitEOF();
            return std::move(token);
        }
        token.reset();
        channel = antlr4::Token::DEFAULT_CHANNEL;
        tokenStartCharIndex = _input->index();
        tokenStartCharPositionInLine = simulator_->getCharPositionInLine();
        tokenStartLine = simulator_->getLine();
        _text = "";
        do {
            type = antlr4::Token::INVALID_TYPE;
            size_t matched;
            try {
                matched = simulator_->match(_input, mode);
            } catch (antlr4::LexerNoViableAltException& e) {
                notifyListeners(e);
                recover(e);
                matched = SKIP;
            }
            if (_input->LA(1) == antlr4::Token::EOF) hitEOF = true;
            if (type == antlr4::Token::INVALID_TYPE) type = matched;
            if (type == SKIP) goto next_token;
        } while (type == MORE);
        if (token == nullptr) emit();
        return std::move(token);
    }
}

size_t LexedTokenStream::fetch(size_t n) {
    if (_fetchedEOF) return 0;
    size_t i = 0;
    while (i < n) {
        std::unique_ptr<antlr4::Token> token = _tokenSource->nextToken();
        if (token != nullptr) static_cast<antlr4::CommonToken*>(token.get())->setTokenIndex(_tokens.size());
        _tokens.push_back(std::move(token));
        ++i;
        if (_tokens.back()->getType() == antlr4::Token::EOF) {
            _fetchedEOF = true;
            break;
        }
    }
    return i;
}

antlr4::Token* LexedTokenStream::LB(size_t k) {
    if (k != 1) return CommonTokenStream::LB(k);
    if (_p != before_at_ || _tokens.size() != before_count_) {
        before_ = CommonTokenStream::LB(1);
        before_at_ = _p;
        before_count_ = _tokens.size();
    }
    return before_;
}

}  // namespace velmora::native_syntax
