#include "native_syntax/ast_builder/lexer_edges.hpp"

#include <algorithm>
#include <array>
#include <new>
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

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

// An ASCII text's code points are its bytes; any other text is decoded by
// the runtime, which also drops a byte order mark.
CodePointStream::CodePointStream(std::string_view text) {
    if (!is_ascii(text)) {
        load(std::string(text));
        return;
    }
    _data.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) _data[i] = static_cast<char32_t>(static_cast<unsigned char>(text[i]));
    p = 0;
}

bool EdgeTableLexerSimulator::match_known(CodePointStream& input, size_t mode, size_t& type) {
    if (mode >= kModes || mode >= _decisionToDFA.size() || _recog == nullptr) return false;
    const DFAState* state = _decisionToDFA[mode].s0;
    if (state == nullptr) return false;
    const char32_t* text = input.code_points();
    const size_t end = input.length();
    const DFAState* const error = ERROR.get();
    size_t at = input.position();
    size_t line = _line;
    size_t column = _charPositionInLine;
    // The last accepting state passed, and where the input stood after it.
    const DFAState* accepted = state->isAcceptState ? state : nullptr;
    size_t accepted_at = at;
    size_t accepted_line = line;
    size_t accepted_column = column;
    // No lexer rule matches the end of input, so there the runtime's walk
    // meets the error state, as it does on an edge to it.
    while (at < end) {
        const char32_t c = text[at];
        const int number = state->stateNumber;
        if (c >= kSymbols || number < 0 || static_cast<size_t>(number) >= kStatesPerMode) return false;
        const Row* row = rows[mode][number].load(std::memory_order_acquire);
        if (row == nullptr) return false;
        const DFAState* target = row->target[c].load(std::memory_order_acquire);
        if (target == nullptr) return false;
        if (target == error) break;
        if (c == U'\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
        ++at;
        if (target->isAcceptState) {
            accepted = target;
            accepted_at = at;
            accepted_line = line;
            accepted_column = column;
        }
        state = target;
    }
    if (accepted == nullptr) return false;  // the runtime reports it, or matches the end of input
    if (accepted->lexerActionExecutor != nullptr) {
        const size_t channel = channel_only(accepted->lexerActionExecutor);
        if (channel == kNotChannelOnly) return false;
        _recog->setChannel(channel);
    }
    _mode = mode;
    _startIndex = input.position();
    input.move_to(accepted_at);
    _line = accepted_line;
    _charPositionInLine = accepted_column;
    type = accepted->prediction;
    return true;
}

void EdgeTableLexerSimulator::match_one(CodePointStream& input, size_t mode) {
    _mode = mode;
    _startIndex = input.position();
    input.move_to(_startIndex + 1);
    ++_charPositionInLine;
}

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

void EdgeTableLexerSimulator::addDFAEdge(DFAState* p, size_t t, DFAState* q) {
    LexerATNSimulator::addDFAEdge(p, t, q);
    const int state = p->stateNumber;
    if (t >= kSymbols || _mode >= kModes || state < 0 || static_cast<size_t>(state) >= kStatesPerMode) return;
    row_of(_mode, static_cast<size_t>(state))->target[t].store(q, std::memory_order_release);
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

TabledOlvexLexer::TabledOlvexLexer(CodePointStream* input) : OlvexLexer(input), chars_(input) {
    auto* generated = getInterpreter<Simulator>();
    auto* tabled = new EdgeTableLexerSimulator(this, getATN(), generated->_decisionToDFA,
                                               generated->getSharedContextCache());
    delete _interpreter;  // the generated destructor deletes whatever is set
    _interpreter = tabled;
    simulator_ = tabled;
    const char32_t* text = input->code_points();
    for (size_t at = input->length(); at >= 2; --at) {
        if (text[at - 2] == U'*' && text[at - 1] == U'/') {
            last_comment_close_ = at - 2;
            break;
        }
    }
}

bool TabledOlvexLexer::opens_unclosed_comment(size_t at) const {
    const char32_t* text = chars_->code_points();
    if (at + 1 >= chars_->length() || text[at] != U'/' || text[at + 1] != U'*') return false;
    // The opener's star cannot begin its close: "/*/" is not a comment.
    return last_comment_close_ == SIZE_MAX || last_comment_close_ < at + 2;
}

TabledOlvexLexer::~TabledOlvexLexer() {
    token.reset();  // before its memory goes
    for (const Block& block : blocks_) ::operator delete(block.memory);
}

void TabledOlvexLexer::emit_token(size_t token_type, size_t token_channel, size_t start, size_t stop, size_t line,
                                  size_t column) {
    if (blocks_.empty() || used_ == blocks_.back().capacity) {
        // A token takes some three characters of text on average.
        const size_t capacity = blocks_.empty() ? std::max<size_t>(64, chars_->length() / 3 + 2)
                                                : 2 * blocks_.back().capacity;
        blocks_.push_back(Block{::operator new(capacity * sizeof(LexedToken)), capacity});
        used_ = 0;
    }
    void* memory = static_cast<LexedToken*>(blocks_.back().memory) + used_++;
    token.reset(new (memory) LexedToken(this, _input, token_type, token_channel, start, stop, line, column));
}

}  // namespace velmora::native_syntax

namespace velmora::native_syntax {

std::unique_ptr<antlr4::Token> TabledOlvexLexer::nextToken() {
    // The stream holds the whole text, so the runtime's mark and release of
    // it do nothing and are left out.
    while (true) {
    next_token:
        if (hitEOF) {
            const size_t at = chars_->position();
            emit_token(antlr4::Token::EOF, antlr4::Token::DEFAULT_CHANNEL, at, at - 1, simulator_->getLine(),
                       simulator_->getCharPositionInLine());
            return std::move(token);
        }
        token.reset();
        channel = antlr4::Token::DEFAULT_CHANNEL;
        tokenStartCharIndex = chars_->position();
        tokenStartCharPositionInLine = simulator_->getCharPositionInLine();
        tokenStartLine = simulator_->getLine();
        _text.clear();
        do {
            type = antlr4::Token::INVALID_TYPE;
            size_t matched;
            // No other rule matches more than the slash there, and the slash
            // comes before the catch-all rule of one character.
            if (mode == DEFAULT_MODE && opens_unclosed_comment(chars_->position())) {
                simulator_->match_one(*chars_, mode);
                matched = SLASH;
            } else if (!simulator_->match_known(*chars_, mode, matched)) {
                try {
                    matched = simulator_->match(_input, mode);
                } catch (antlr4::LexerNoViableAltException& e) {
                    notifyListeners(e);
                    recover(e);
                    matched = SKIP;
                }
            }
            if (chars_->position() >= chars_->length()) hitEOF = true;
            if (type == antlr4::Token::INVALID_TYPE) type = matched;
            if (type == SKIP) goto next_token;
        } while (type == MORE);
        if (token == nullptr) {
            emit_token(type, channel, tokenStartCharIndex, chars_->position() - 1, tokenStartLine,
                       tokenStartCharPositionInLine);
        }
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

// Once the whole text is read, the next token on the stream's channel is
// found among the tokens (the end of input stops the search, as the
// runtime's does) without the runtime's checks and virtual calls per token.
void LexedTokenStream::consume() {
    lazyInit();
    if (!_fetchedEOF || _p + 1 >= _tokens.size()) {
        CommonTokenStream::consume();
        return;
    }
    size_t at = _p + 1;
    for (;;) {
        const antlr4::Token* token = _tokens[at].get();
        const LexedToken* lexed = LexedToken::of(token);
        if ((lexed != nullptr ? lexed->channel() : token->getChannel()) == channel) break;
        if ((lexed != nullptr ? lexed->type() : token->getType()) == antlr4::Token::EOF) break;
        ++at;
    }
    _p = at;
}

antlr4::Token* LexedTokenStream::LT(ssize_t k) {
    if (k != 1) return CommonTokenStream::LT(k);
    lazyInit();
    return _tokens[_p].get();
}

size_t LexedTokenStream::LA(ssize_t i) { return LT(i)->getType(); }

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
