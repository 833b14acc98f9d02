// The parser's token replay buffer. Loops re-read their tokens by returning to marked positions,
// so every token from the oldest held mark onward stays here; without marks, read tokens are
// dropped in batches.
#include "script/FractalParser.hpp"

#include "script/script_values.h"

#include <antlr/MismatchedTokenException.hpp>
#include <antlr/SemanticException.hpp>

ANTLR_USE_NAMESPACE(antlr) RefToken FractalParser::LT(unsigned int i) {
    const std::size_t k = cursor + i - 1;
    if (k >= replay.size())
        fetch(k);
    return replay[k].token;
}

unsigned int FractalParser::mark() {
    ++marks;
    return replayBase + static_cast<std::uint32_t>(cursor);
}

void FractalParser::rewind(unsigned int position) {
    revisit(position);
    if (marks > 0)
        --marks;
}

// Positions are counted modulo 2^32 from the start of the stream; only their distance to
// replayBase matters, and that never exceeds the replay limit.
void FractalParser::revisit(unsigned int position) {
    cursor = static_cast<std::uint32_t>(position - replayBase);
}

void FractalParser::leaveLoop(unsigned int end, int marksHeld) {
    revisit(end);
    marks = marks > marksHeld ? marks - marksHeld : 0;
}

void FractalParser::fetch(std::size_t index) {
    ANTLR_USE_NAMESPACE(antlr) TokenBuffer& source = inputState->getInput();
    while (replay.size() <= index) {
        if (marks > 0 && replay.size() >= maxReplayTokens)
            semanticError("loop too long", replay.back().token);
        // The lexer goes on producing tokens while a substitution expands; after a stop only a
        // bounded amount of further text is read.
        if (engine && engine->stop && ++tokensAfterStop > maxTokensAfterStop)
            semanticError("canceled by user", replay.empty() ? source.LT(1) : replay.back().token);
        ANTLR_USE_NAMESPACE(antlr) RefToken token = source.LT(1);
        source.consume();
        const int type = token->getType();
        const double number = type == INTEGER || type == DOUBLE ? ParseNumber(token->getText()) : 0;
        replay.push_back({type, token->getLine(), number, token});
    }
}

void FractalParser::compact() {
    const std::size_t drop = std::min(cursor, replay.size());
    replay.erase(replay.begin(), replay.begin() + static_cast<std::ptrdiff_t>(drop));
    replayBase += static_cast<std::uint32_t>(drop);
    cursor -= drop;
}

void FractalParser::mismatch(int expected) {
    throw ANTLR_USE_NAMESPACE(antlr)
        MismatchedTokenException(getTokenNames(), getNumTokens(), LT(1), expected, false, getFilename());
}
