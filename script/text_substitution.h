#ifndef QV_SCRIPT_TEXT_SUBSTITUTION_H
#define QV_SCRIPT_TEXT_SUBSTITUTION_H

#include <cstdint>

// A substitution "name := body;" is kept as the place where its body starts, so that every use
// re-reads the body from the text itself (FractalLexer's ALIAS rule).
struct AliasDef {
    std::uint32_t mark;  // input offset of the first character after ":="
    std::int32_t column; // column of that character
    std::int32_t line;   // line of that character
    AliasDef* active;    // the record itself while its body is being read, else null
    std::uint32_t length = 0; // of the body with its ";", once the definition has been read
};

// One expansion in progress: where reading resumes once the body's ";" is reached.
struct AliasFrame {
    std::uint32_t mark;
    std::int32_t column;
    std::int32_t line;
    AliasDef* def;
};

#endif
