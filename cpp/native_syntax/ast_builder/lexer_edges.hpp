// The lexer's simulator with a flat table over the edges of its decision
// DFAs. The runtime keeps a DFA state's edges in a hash map read under a
// process-wide lock, once per character; the lexer's DFAs live as long as the
// process and a DFA state's edge, once known, never changes, so each known
// edge is also written once into this table and read from there without a
// lock. Edges not known yet are found by the runtime as before.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "OlvexLexer.h"

namespace velmora::native_syntax {

class EdgeTableLexerSimulator : public antlr4::atn::LexerATNSimulator {
public:
    using LexerATNSimulator::LexerATNSimulator;

protected:
    antlr4::dfa::DFAState* getExistingTargetState(antlr4::dfa::DFAState* s, size_t t) override;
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

// The generated lexer reading its DFAs through that simulator. The runtime
// finds its simulator by a dynamic_cast five times a token (matching, and
// the line and column at the token's start and end); this lexer keeps it.
class TabledOlvexLexer : public OlvexLexer {
public:
    explicit TabledOlvexLexer(antlr4::CharStream* input);

    // The runtime's token loop, step for step.
    std::unique_ptr<antlr4::Token> nextToken() override;
    size_t getLine() const override { return simulator_->getLine(); }
    size_t getCharPositionInLine() override { return simulator_->getCharPositionInLine(); }

private:
    EdgeTableLexerSimulator* simulator_ = nullptr;
};

// The token stream over that lexer. The runtime's fetch numbers each new
// token after a dynamic_cast to a writable token; the lexer's tokens are the
// runtime's common tokens (its default token factory makes them).
class LexedTokenStream : public antlr4::CommonTokenStream {
public:
    using CommonTokenStream::CommonTokenStream;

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
