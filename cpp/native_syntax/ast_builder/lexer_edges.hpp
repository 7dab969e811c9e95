// The lexer's simulator with a flat table over the edges of its decision
// DFAs. The runtime keeps a DFA state's edges in a hash map read under a
// process-wide lock, once per character; the lexer's DFAs live as long as the
// process and a DFA state's edge, once known, never changes, so each known
// edge is also written once into this table and read from there without a
// lock. Edges not known yet are found by the runtime as before.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "OlvexLexer.h"

namespace velmora::native_syntax {

// The text as code points, which the lexer's walk reads directly instead of
// through the stream's virtual calls, once per character.
class CodePointStream : public antlr4::ANTLRInputStream {
public:
    explicit CodePointStream(std::string_view text);

    const char32_t* code_points() const { return _data.data(); }
    size_t length() const { return _data.size(); }
    size_t position() const { return p; }
    // Where the stream's seek would walk forward one character at a time,
    // for a place whose line and column the caller keeps.
    void move_to(size_t at) { p = at; }
};

class EdgeTableLexerSimulator : public antlr4::atn::LexerATNSimulator {
public:
    using LexerATNSimulator::LexerATNSimulator;

    // The runtime's match for a token whose steps are all known edges of the
    // table and whose actions only set the channel, which is nearly every
    // token of a warm table: walked over the code points without the
    // runtime's set-up, virtual calls and shared pointers per character.
    // The match ends where the runtime's would, with the same type, line,
    // column and channel. Any other token returns false with nothing
    // changed, and is left to the runtime.
    bool match_known(CodePointStream& input, size_t mode, size_t& type);
    // The runtime's match of one character that is not a line break, for a
    // token whose type the caller knows without a walk.
    void match_one(CodePointStream& input, size_t mode);

protected:
    antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* s, size_t t) override;
    // An edge the runtime adds goes into the table at once, so that the
    // next token over it is walked here.
    void addDFAEdge(antlr4::dfa::DFAState* p, size_t t, antlr4::dfa::DFAState* q) override;
    using LexerATNSimulator::addDFAEdge;
    // The hidden-channel rules (spaces and comments) end about every other
    // token. The runtime runs their actions through a copy of each action
    // handle, a type check per action and a std::function; actions that only
    // set the channel are applied directly.
    void accept(antlr4::CharStream* input, const std::shared_ptr<antlr4::atn::LexerActionExecutor>& executor,
                size_t startIndex, size_t index, size_t line, size_t charPos) override;

private:
    static constexpr size_t kNotChannelOnly = SIZE_MAX;
    struct KnownActions {
        // Held so that no other executor is made at the same address while
        // this one is known.
        std::shared_ptr<antlr4::atn::LexerActionExecutor> executor;
        size_t channel = kNotChannelOnly;
    };
    size_t channel_only(const std::shared_ptr<antlr4::atn::LexerActionExecutor>& executor);
    std::vector<KnownActions> known_actions_;
};

// The lexer's tokens: common tokens whose memory is the lexer's. They are
// deleted as usual, through their virtual destructor, which leaves the
// memory to the lexer; so they must all be gone before the lexer is.
class LexedToken final : public antlr4::CommonToken {
public:
    LexedToken(antlr4::TokenSource* source, antlr4::CharStream* input, size_t type, size_t channel, size_t start,
               size_t stop, size_t line, size_t column)
        : CommonToken({source, input}, type, channel, start, stop) {
        _line = line;
        _charPositionInLine = column;
    }
    static void operator delete(void*) noexcept {}

    // The token as one of these, or null: the flattener reads every token's
    // fields, each through a virtual call into the runtime otherwise.
    static const LexedToken* of(const antlr4::Token* token) {
        return typeid(*token) == typeid(LexedToken) ? static_cast<const LexedToken*>(token) : nullptr;
    }
    size_t type() const { return _type; }
    size_t line() const { return _line; }
    size_t column() const { return _charPositionInLine; }
    size_t start() const { return _start; }
    size_t stop() const { return _stop; }
    size_t channel() const { return _channel; }
    size_t index() const { return _index; }
};

// The generated lexer reading its DFAs through that simulator. The runtime
// finds its simulator by a dynamic_cast five times a token (matching, and
// the line and column at the token's start and end); this lexer keeps it.
// Its tokens come from blocks of its own rather than one allocation each.
class TabledOlvexLexer : public OlvexLexer {
public:
    explicit TabledOlvexLexer(CodePointStream* input);
    ~TabledOlvexLexer() override;
    TabledOlvexLexer(const TabledOlvexLexer&) = delete;
    TabledOlvexLexer& operator=(const TabledOlvexLexer&) = delete;

    // The runtime's token loop, step for step.
    std::unique_ptr<antlr4::Token> nextToken() override;
    size_t getLine() const override { return simulator_->getLine(); }
    size_t getCharPositionInLine() override { return simulator_->getCharPositionInLine(); }

private:
    // The runtime's emit and emitEOF with the same fields, into the blocks.
    void emit_token(size_t token_type, size_t token_channel, size_t start, size_t stop, size_t line, size_t column);

    // Whether a block comment opened at `at` has no close after it. Its rule
    // would then read to the end of the text and fail, for every such opener
    // in turn, before the lexer falls back to the slash alone.
    bool opens_unclosed_comment(size_t at) const;

    EdgeTableLexerSimulator* simulator_ = nullptr;
    CodePointStream* chars_ = nullptr;
    // Where the text's last "*/" begins, or SIZE_MAX when it has none.
    size_t last_comment_close_ = SIZE_MAX;
    struct Block {
        void* memory;
        size_t capacity;
    };
    std::vector<Block> blocks_;
    size_t used_ = 0;  // tokens made in the last block
};

// The token stream over that lexer. The runtime's fetch numbers each new
// token after a dynamic_cast to a writable token; the lexer's tokens are the
// runtime's common tokens (its default token factory makes them).
class LexedTokenStream : public antlr4::CommonTokenStream {
public:
    using CommonTokenStream::CommonTokenStream;

    // The rules read the current token several times a token; the runtime's
    // answer is the token at the stream's place, found here without its loop
    // for the tokens further ahead.
    antlr4::Token* LT(ssize_t k) override;
    size_t LA(ssize_t i) override;
    // The runtime's consume, step for step, over the tokens read so far.
    void consume() override;

protected:
    // The runtime's fetch, step for step.
    size_t fetch(size_t n) override;
    // Every rule exit reads the token before the current one, which the
    // runtime finds by walking back over the hidden tokens; rules that end
    // together ask in turn, so the last answer is kept while the stream
    // stands at the same place with the same tokens.
    antlr4::Token* LB(size_t k) override;

private:
    size_t before_at_ = SIZE_MAX;
    size_t before_count_ = 0;
    antlr4::Token* before_ = nullptr;
};

}  // namespace velmora::native_syntax
