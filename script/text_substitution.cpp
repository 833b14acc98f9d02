#include "script/text_substitution.h"

#include "script/FractalLexer.hpp"

AliasDef* FractalLexer::findAlias(const std::string& name) {
    auto it = aliases.find(name);
    return it == aliases.end() ? nullptr : &it->second;
}

// Called right after ":=": the body starts here. A later definition of the same name replaces
// the earlier one for every later use. A name redefined inside its own expansion stays marked as
// being expanded until that expansion ends; clearing the mark there would let a use inside the
// body start the expansion again and again without end.
void FractalLexer::defineAlias(const std::string& name) {
    AliasDef& def = aliases[name];
    def = AliasDef{mark(), getColumn(), getLine(), def.active};
}

// Called right after the body's ";".
void FractalLexer::endDefinition(const std::string& name) {
    AliasDef& def = aliases[name];
    def.length = mark() - def.mark;
}

// Called after the name and the blanks and comments behind it: reading resumes here once the
// body's ";" is reached. Line and column follow every jump, so positions stay true to the text.
// Bodies that use a shorter one twice double with every level, so sixty levels would never end:
// the text read through substitutions is bounded, which ends the pre-scan and the run alike.
void FractalLexer::beginExpansion(AliasDef& def, const antlr::RefToken& name) {
    if (def.active)
        throw antlr::RecognitionException("recursion found in substitution ", getFilename(), name->getLine(),
                                          name->getColumn());
    expandedText += def.length;
    if (expandedText > maxExpandedText)
        throw antlr::RecognitionException("substitutions expand too far", getFilename(), name->getLine(),
                                          name->getColumn());
    def.active = &def;
    aliasStack.push_back(AliasFrame{mark(), getColumn(), getLine(), &def});
    rewind(def.mark);
    setLine(def.line);
    setColumn(def.column);
}

void FractalLexer::endExpansion() {
    const AliasFrame frame = aliasStack.back();
    aliasStack.pop_back();
    frame.def->active = nullptr;
    rewind(frame.mark);
    setLine(frame.line);
    setColumn(frame.column);
}
