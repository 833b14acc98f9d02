// The script language: token vocabulary, lexer and parser.
//
// ANTLR 2 generates FractalParser, FractalLexer and FractalParserTokenTypes from this file at
// build time (script/CMakeLists.txt). The token numbers, the keywords and the names quoted in
// error messages come from the vocabulary fractal_tokens.txt, imported by the parser and shared
// with the lexer, so that no rule added here can renumber a token.

header "pre_include_hpp" {
#include "script/str_buffer.h"
#include "script/text_substitution.h"

#include <map>
#include <string>
#include <vector>
}

options {
    language = "Cpp";
}

class FractalParser extends Parser;
options {
    k = 2;
    importVocab = Fractal;
    buildAST = false;
    defaultErrorHandler = false;
}

program
    :   EOF
    ;

class FractalLexer extends Lexer;
options {
    k = 2;
    exportVocab = FractalParser;
    charVocabulary = '\u0001'..'\u00FF';
    caseSensitive = true;
    caseSensitiveLiterals = true;
    // Only identifiers are looked up in the keyword table (rule IDENT).
    testLiterals = false;
    defaultErrorHandler = false;
}
{
public:
    // The token loop asks for look-ahead many times per character; over a StrBuffer that is a
    // direct read instead of two virtual calls.
    [[gnu::always_inline]] int LA(unsigned int i) final {
        return strInput ? strInput->StrBuffer::LA(i) : CharScanner::LA(i);
    }

    // The substitution of that name, or null when none is defined.
    AliasDef* findAlias(const std::string& name);

    // Defined names, with records that never move while the lexer lives (frames point to them).
    std::map<std::string, AliasDef> aliases;
    // Expansions in progress, the innermost last.
    std::vector<AliasFrame> aliasStack;

private:
    StrBuffer* const strInput = dynamic_cast<StrBuffer*>(&getInputBuffer());

    void defineAlias(const std::string& name);
    void beginExpansion(AliasDef& def, const ANTLR_USE_NAMESPACE(antlr)RefToken& name);
    void endExpansion();
}

// Rule order decides the order in which nextToken tries the characters that more than one rule
// can start: two-character operators first, so that "<=" is never "<" and "=".

LPAREN      : '(' ;
RPAREN      : ')' ;
LCURLY      : '{' ;
RCURLY      : '}' ;
LBRACKET    : '[' ;
RBRACKET    : ']' ;
COMMA       : ',' ;
QUESTION    : '?' ;
COLON       : ':' ;
BNOT        : '~' ;

// The ";" that ends a substitution's body returns to where the name was used; it is no token.
SEMI
    :   ';'
        {
            if (!aliasStack.empty()) {
                endExpansion();
                $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP);
            }
        }
    ;

ARROW           : "->" ;
EQUAL           : "==" ;
NOT_EQUAL       : "!=" ;
LE              : "<=" ;
GE              : ">=" ;
DIV_ASSIGN      : "/=" ;
PLUS_ASSIGN     : "+=" ;
INC             : "++" ;
MINUS_ASSIGN    : "-=" ;
DEC             : "--" ;
STAR_ASSIGN     : "*=" ;
MOD_ASSIGN      : "%=" ;
SHIFT_RIGHT     : ">>" ;
SHIFT_LEFT      : "<<" ;
POW_ASSIGN      : "^=" ;
LAND            : "&&" ;
LOR             : "||" ;
BAND_ASSIGN     : "&=" ;
BOR_ASSIGN      : "|=" ;

ASSIGN  : '=' ;
LT      : '<' ;
GT      : '>' ;
DIV     : '/' ;
PLUS    : '+' ;
MINUS   : '-' ;
STAR    : '*' ;
MOD     : '%' ;
POW     : '^' ;
LNOT    : '!' ;
BAND    : '&' ;
BOR     : '|' ;

// One character or line end per pass of the token loop. Bytes 127..255 count as blanks, so text
// in a multi-byte encoding outside strings and comments only separates tokens.
WHITESPACE
    :   ( WS | NEWLINE )
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

protected
WS
    :   '\u0003'..'\t' | '\u000B' | '\f' | '\u000E'..' ' | '\u007F'..'\u00FF'
    ;

// CR LF is one line end, LF CR two.
protected
NEWLINE
    :   (   options { generateAmbigWarnings = false; }
        :   "\r\n"
        |   '\r'
        |   '\n'
        )
        { newline(); }
    ;

// Line comments need their line end, also on the last line.
BASH_COMMENT
    :   '#' ( ~( '\n' | '\r' ) )* NEWLINE
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

SL_COMMENT
    :   "//" ( ~( '\n' | '\r' ) )* NEWLINE
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// Block comments do not nest; a star is part of the comment unless a "/" follows it.
ML_COMMENT
    :   "/*"
        (   options { generateAmbigWarnings = false; }
        :   { LA(2) != '/' && LA(2) != EOF_CHAR }? '*'
        |   NEWLINE
        |   ~( '*' | '\n' | '\r' )
        )*
        "*/"
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

// The quotes are dropped; the only escape is a backslash before the closing quote, and both
// characters stay in the text. Line ends inside a string are counted like any other.
STRING
    :   '"'!
        (   '\\' '"'
        |   NEWLINE
        |   ~( '"' | '\\' | '\n' | '\r' )
        )*
        '"'!
    ;

QSTRING
    :   '\''!
        (   '\\' '\''
        |   NEWLINE
        |   ~( '\'' | '\\' | '\n' | '\r' )
        )*
        '\''!
    ;

protected
DIGIT
    :   '0'..'9'
    ;

protected
EXPONENT
    :   ( 'e' | 'E' ) ( '+' | '-' )? ( DIGIT )+
    ;

// Numbers keep their text as written; the parser converts it. A lone "." is DOT, and a letter e
// right after a number always starts an exponent.
DOT
    :   '.'
        (   options { greedy = true; }
        :   ( options { greedy = true; } : DIGIT )+
            ( options { greedy = true; } : EXPONENT )?
            { $setType(DOUBLE); }
        )?
    |   ( options { greedy = true; } : DIGIT )+
        { $setType(INTEGER); }
        (   options { greedy = true; }
        :   '.' ( options { greedy = true; } : DIGIT )*
            { $setType(DOUBLE); }
        )?
        (   options { greedy = true; }
        :   EXPONENT
            { $setType(DOUBLE); }
        )?
    ;

// "0x" is dropped from the text; an upper-case X is no prefix.
HEXNUMBER
    :   "0x"! ( options { greedy = true; } : '0'..'9' | 'A'..'F' | 'a'..'f' )+
    ;

protected
IDENT
    options { testLiterals = true; }
    :   ( 'A'..'Z' | 'a'..'z' | '_' )
        ( options { greedy = true; } : 'A'..'Z' | 'a'..'z' | '_' | '0'..'9' )*
    ;

// Every identifier, with the blanks and comments behind it, so that a following ":=" is seen:
//   name := body ;    defines a substitution (never for a keyword) and makes no token;
//   name              of a defined substitution reads its body in place and makes no token;
// any other identifier or keyword is a token of its own type with the name alone as its text.
// A body is passed over unlexed up to the first ";" outside comments; quotes are not seen there.
ALIAS
    :   name:IDENT
        (   options { greedy = true; }
        :   SL_COMMENT
        |   ML_COMMENT
        |   WHITESPACE
        |   BASH_COMMENT
        )*
        (   options { generateAmbigWarnings = false; }
        :   { name->getType() == IDENT && LA(2) == '=' }? ":="
            { defineAlias(name->getText()); }
            (   options { greedy = true; }
            :   NEWLINE
            |   BASH_COMMENT
            |   ~( '\n' | '\r' | '#' | '/' | ';' )
            |   (   options { generateAmbigWarnings = false; }
                :   SL_COMMENT
                |   ML_COMMENT
                |   { LA(2) != EOF_CHAR }? '/'
                )
            )*
            ';'
            { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
        |   {
                AliasDef* def = name->getType() == IDENT ? findAlias(name->getText()) : nullptr;
                if (def) {
                    beginExpansion(*def, name);
                    $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP);
                } else {
                    $setType(name->getType());
                    $setText(name->getText());
                }
            }
        )
    ;
