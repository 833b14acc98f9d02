// The script language: token vocabulary, lexer and parser.
//
// ANTLR 2 generates FractalParser, FractalLexer and FractalParserTokenTypes from this file at
// build time (script/CMakeLists.txt). The token numbers, the keywords and the names quoted in
// error messages come from the vocabulary fractal_tokens.txt, imported by the parser and shared
// with the lexer, so that no rule added here can renumber a token.

header "pre_include_hpp" {
#include "engine/corvex.h"
#include "engine/digraph.h"
#include "engine/light_record.h"
#include "engine/map_record.h"
#include "engine/material_record.h"
#include "engine/random.h"
#include "script/str_buffer.h"
#include "script/text_substitution.h"
#include "script/var.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>
}

header "post_include_cpp" {
#include "engine/build_context.h"
#include "script/script_values.h"

#include <antlr/SemanticException.hpp>

#include <algorithm>
#include <cmath>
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
{
public:
    // The parser executes the script while it reads it; there is no syntax tree. Text that must
    // not run (an untaken branch, a loop whose condition failed, everything after a stop) is read
    // with SkipDepth above 0, and every action with an effect runs only when it is 0.

    // Look-ahead comes from the parser's own replay buffer (parser_tokens.cpp): a loop marks
    // positions in it and returns to them for every iteration, re-reading the tokens without
    // lexing them again.
    [[gnu::always_inline]] int LA(unsigned int i) final {
        const std::size_t k = cursor + i - 1;
        if (k >= replay.size())
            fetch(k);
        return replay[k].type;
    }
    ANTLR_USE_NAMESPACE(antlr)RefToken LT(unsigned int i) final;
    [[gnu::always_inline]] void consume() final {
        if (++cursor >= kCompactAt && marks == 0)
            compact();
    }
    using ANTLR_USE_NAMESPACE(antlr)LLkParser::match;
    [[gnu::always_inline]] void match(int t) final {
        if (LA(1) != t)
            mismatch(t);
        consume();
    }
    unsigned int mark() final;
    // Returns to a marked position and ends that mark.
    void rewind(unsigned int position) final;

    // The variable of that name; a new name is added as undefined, with a warning when executing.
    Var& lookupVariable(const std::string& name);
    // 1 when the engine counts angles in radians, else pi/180: script angles times this are radians.
    double angleUnit() const;
    // Writes an error line for every named set without edges; false when there was one.
    bool checkSetsDefined();
    // The pre-scan before a build: reads the whole text without executing anything and returns
    // the engine family that its maps need (-1 none, 0 affine, 1 Moebius). It also notes a
    // save_frame in frameSaved and the last fps literal in fps (engine_factory.cpp).
    std::int32_t detectFractalType();

    // Nonzero: only recognise, do not execute.
    std::int32_t SkipDepth = 0;
    bool detectMode = false;
    ANTLR_USE_NAMESPACE(antlr)RefToken mapToken;
    bool frameSaved = false;
    double fps = 0;
    bool cameraSeen = false;
    bool lightSeen = false;
    bool setStmtSeen = false;
    Corvex* engine = nullptr; // not owned; null in the detection pass
    std::map<std::string, Var> variables;
    std::map<std::string, SetNode*> namedSets; // nodes belong to the engine
    // Bounds for scripts that would otherwise exhaust memory or never end after a stop.
    std::size_t maxReplayTokens = kMaxReplayTokens;
    std::uint64_t maxTokensAfterStop = kMaxTokensAfterStop;

    // After a stop request SkipDepth takes this value at every statement start. It stays far above
    // the nesting limit, so no decrement of an enclosing construct can bring it back to 0.
    static constexpr std::int32_t kStoppedSkipDepth = 1 << 28;
    // Rules that recurse count their nesting; deeper scripts end with an error instead of
    // exhausting the stack.
    static constexpr int kMaxNesting = 1000;
    // While a loop holds marks, the tokens after its first mark stay in memory.
    static constexpr std::size_t kMaxReplayTokens = std::size_t{1} << 20;
    // After a stop the rest of the script is only read; a script whose substitutions expand
    // without end is cut off after this many further tokens.
    static constexpr std::uint64_t kMaxTokensAfterStop = std::uint64_t{1} << 20;

protected:
    class NestingGuard {
    public:
        explicit NestingGuard(FractalParser& parser);
        ~NestingGuard() { --parser.nesting; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        FractalParser& parser;
    };

    [[noreturn]] void semanticError(const std::string& message, const ANTLR_USE_NAMESPACE(antlr)RefToken& at);
    // Writes "warning: line N: text" on the standard output stream.
    void warning(int line, const std::string& text);

    // Loops: go back to a position whose mark is still held, and at the end continue at `end`,
    // ending the loop's marks.
    void revisit(unsigned int position);
    void leaveLoop(unsigned int end, int marksHeld);
    // Loops repeat only while executing and not asked to stop.
    bool running() const { return SkipDepth == 0 && !(engine && engine->stop); }

    // The value of the number token at LT(1).
    double numberValue() {
        LA(1);
        return replay[cursor].number;
    }
    int lineOfNextToken() {
        LA(1);
        return replay[cursor].line;
    }
    double referenceVariable(const std::string& name, int pre, int post, int line, Var*& lvalue);
    void assign(Var& target, int op, double r);
    // rnd: the next value of the build context's stream, in [0, 1).
    double nextRandom();
    void seedRandom(const ANTLR_USE_NAMESPACE(antlr)RefToken& keyword, double x);
    void echoText(const std::string& text) { echoLine += text; }
    void echoNumber(double v);
    void endEcho();

    // Scene statements run only with an engine to write to; the detection pass has none.
    bool executing() const { return SkipDepth == 0 && engine != nullptr; }
    // The syntax error of a token that no alternative takes.
    [[noreturn]] void noViableAlt();

    // Set expressions (set_expressions.cpp). Each adds edges to a receiving node given by its
    // caller; `slot` reports the named set that an expression denotes, for "=" and "+=".
    Digraph& graph();
    Digraph::Subset* linkSet(SetNode* from, SetNode* to, std::int32_t map);
    // The node at the end of the first-edge chain from `node`: where the next factor attaches.
    static SetNode* chainEnd(SetNode* node);
    Digraph::Subset* addBuildEdge(SetNode*& node);
    SetNode* openParenthesis(SetNode* x);
    void requireAfterParenthesis();
    bool nameFactor(SetNode* x, SetNode**& slot, const std::string& name,
                    const ANTLR_USE_NAMESPACE(antlr)RefToken& at);
    void mapFactor(SetNode* x, std::int32_t map);
    SetNode* assignSet(SetNode* x, SetNode** slot, int op, const ANTLR_USE_NAMESPACE(antlr)RefToken& left,
                       SetNode*& joined);
    void setEdgeWeight(SetNode* x, double w);
    void setEdgeGroup(SetNode* x, std::int32_t group);
    void clearSets();
    MaterialRecord* newMaterial(Digraph::Subset* edge);

    // save_frame (scene_frames.cpp): renders, delivers the frame and empties the scene.
    void saveFrame(const ANTLR_USE_NAMESPACE(antlr)RefToken& keyword);

    // Map primitives (map_primitives.cpp).
    static MapType mapTypeOf(int token);
    std::int32_t numberMap(const std::string& text);
    std::int32_t finishMap(MapRecord& r, int count);

private:
    // Numbers are converted once, when first read, however often a loop re-reads them.
    struct ReplayToken {
        int type;
        int line;
        double number;
        ANTLR_USE_NAMESPACE(antlr)RefToken token;
    };
    static constexpr std::size_t kCompactAt = 4096;

    void fetch(std::size_t index);
    void compact();
    [[noreturn]] void mismatch(int expected);

    std::vector<ReplayToken> replay;
    std::size_t cursor = 0;      // index of LT(1) in replay
    std::uint32_t replayBase = 0; // stream position of replay[0]
    int marks = 0;
    std::uint64_t tokensAfterStop = 0;
    int nesting = 0;
    std::string echoLine;
    MulCongruential40 ownRandom; // rnd's stream when there is no build context
    // The receiving node of set expressions in skipped text, where no node is made. Skipped text
    // then needs a receiver exactly where executed text does, so a script's syntax never
    // depends on which branches its values take. Nothing writes to it.
    SetNode skippedReceiver;
}

// A script: one or more statements up to the end of the text.
program
    {   detectMode = false; cameraSeen = false; lightSeen = false; setStmtSeen = false; }
    :   EOF
        { throw ANTLR_USE_NAMESPACE(antlr)SemanticException("Empty source file!", getFilename(), 0, 0); }
    |   statements EOF
    ;

statements
    :   { SkipDepth = 0; }
        ( statement )+
    ;

// One statement, chosen by its first token. Scene statements (settings, camera, sets, lights)
// are further alternatives here; simple statements end with ";".
statement
    {
        NestingGuard nested(*this);
        if (engine && engine->stop)
            SkipDepth = kStoppedSkipDepth;
    }
    :   expressionStatement SEMI
    |   SEMI
    |   echoStatement SEMI
    |   randomStatement SEMI
    |   cameraStatement SEMI
    |   setStatement SEMI
    |   sceneStatement SEMI
    |   settingStatement SEMI
    |   block
    |   ifStatement
    |   forStatement
    |   whileStatement
    |   doStatement
    ;

block
    :   LCURLY ( statement )* RCURLY
    ;

expressionStatement
    {   Var* lvalue = nullptr; double unused; }
    :   unused = commaExpression[lvalue]
    ;

// echo "x=", x, " y=" y;   strings and values, written directly after one another. Two values
// need a comma or a string between them. The line is written whole when the statement ends.
echoStatement
    :   "echo"
        { echoLine.clear(); }
        ( echoExpression )?
        (   ( echoString | COMMA )
            ( echoExpression )?
        )*
        { if (SkipDepth == 0) endEcho(); }
    ;

echoString
    :   s:STRING { if (SkipDepth == 0) echoText(s->getText()); }
    |   q:QSTRING { if (SkipDepth == 0) echoText(q->getText()); }
    ;

echoExpression
    {   double v; }
    :   v = expression { if (SkipDepth == 0) echoNumber(v); }
    ;

// randomize(x) seeds rnd's stream, randState(x) the engine's stream for the render.
randomStatement
    {   double x[1]; int n; ANTLR_USE_NAMESPACE(antlr)RefToken keyword = LT(1); }
    :   ( "randomize" | "randState" )
        n = exactArguments[x, 1]
        { if (SkipDepth == 0) seedRandom(keyword, x[0]); }
    ;

// An else belongs to the nearest if.
ifStatement
    {   double c; bool taken = false; }
    :   "if" LPAREN c = expression RPAREN
        {   taken = IsTrue(c); if (!taken) ++SkipDepth; }
        statement
        {   if (!taken) --SkipDepth; }
        (   options { greedy = true; }
        :   "else"
            {   if (taken) ++SkipDepth; }
            statement
            {   if (taken) --SkipDepth; }
        )?
    ;

// for (init; condition; step) body: the step is read once without running; every further
// iteration returns to the step, then to the condition, then to the body.
forStatement
    {   double c, unused; bool enter = false; unsigned int condition = 0, step = 0, body = 0, end = 0; }
    :   "for" LPAREN unused = expression SEMI
        {   condition = mark(); }
        c = expression SEMI
        {   enter = IsTrue(c); step = mark(); ++SkipDepth; }
        unused = expression
        {   --SkipDepth; }
        RPAREN
        {   body = mark(); if (!enter) ++SkipDepth; }
        statement
        {
            end = mark();
            if (!enter)
                --SkipDepth;
            else
                while (running()) {
                    revisit(step);
                    expression();
                    revisit(condition);
                    if (!IsTrue(expression()))
                        break;
                    revisit(body);
                    statement();
                }
            leaveLoop(end, 4);
        }
    ;

whileStatement
    {   double c; bool enter = false; unsigned int condition = 0, end = 0; }
    :   "while" LPAREN
        {   condition = mark(); }
        c = expression RPAREN
        {   enter = IsTrue(c); if (!enter) ++SkipDepth; }
        statement
        {
            end = mark();
            if (!enter)
                --SkipDepth;
            else
                while (running()) {
                    revisit(condition);
                    if (!IsTrue(expression()))
                        break;
                    match(RPAREN);
                    statement();
                }
            leaveLoop(end, 2);
        }
    ;

// do { ... } while (condition);   the body runs at least once and must be a block.
doStatement
    {   double c; unsigned int body = 0, condition = 0, end = 0; }
    :   "do"
        {   body = mark(); }
        block "while" LPAREN
        {   condition = mark(); }
        c = expression RPAREN SEMI
        {
            end = mark();
            while (IsTrue(c) && running()) {
                revisit(body);
                block();
                revisit(condition);
                c = expression();
            }
            leaveLoop(end, 3);
        }
    ;

// One value, without the comma operator: conditions, loop parts, echo items and arguments.
expression returns [double v = 0]
    {   Var* lvalue = nullptr; }
    :   v = assignment[lvalue]
    ;

// An unsigned number written directly, for statements that take no expression.
numberLiteral returns [double v = 0]
    :   { v = numberValue(); } ( INTEGER | DOUBLE )
    ;

integerLiteral returns [std::int32_t v = 0]
    :   { v = ParseInteger(LT(1)->getText()); } INTEGER
    ;

exactArguments [double* d, int n] returns [int count = 0]
    :   count = argumentList[d, n, n]
    ;

optionalArguments [double* d, int n] returns [int count = 0]
    :   count = argumentList[d, 0, n]
    ;

// ( a, b, ... ) into d[0..maxCount-1]; the counts are checked after every argument was read.
argumentList [double* d, int minCount, int maxCount] returns [int count = 0]
    {   double x; ANTLR_USE_NAMESPACE(antlr)RefToken open = LT(1); }
    :   LPAREN
        (   x = expression
            {   d[0] = x; count = 1; }
            (   COMMA x = expression
                {
                    if (count < maxCount)
                        d[count] = x;
                    if (count < INT32_MAX)
                        ++count;
                }
            )*
        )?
        {
            if (count < minCount)
                semanticError("too few arguments in function call", open);
            if (count > maxCount)
                semanticError("too many arguments in function call", open);
        }
        RPAREN
    ;

// Expressions, from the loosest binding to the tightest. Every rule reports through `lvalue`
// the variable that its expression denotes when it is a plain variable reference, else null.

commaExpression [Var*& lvalue] returns [double v = 0]
    :   v = assignment[lvalue]
        (   COMMA v = assignment[lvalue] { lvalue = nullptr; } )*
    ;

// a = b = c assigns c to b, then to a; the value is always the right side's, also for "+=".
assignment [Var*& lvalue] returns [double v = 0]
    {   NestingGuard nested(*this); Var* right = nullptr; int op = 0; }
    :   v = conditional[lvalue]
        (   {
                op = LA(1);
                if (SkipDepth == 0 && !lvalue)
                    semanticError("not a l-value in assigment", LT(1));
            }
            ( ASSIGN | PLUS_ASSIGN | MINUS_ASSIGN | STAR_ASSIGN | DIV_ASSIGN | MOD_ASSIGN | POW_ASSIGN )
            v = assignment[right]
            {
                if (SkipDepth == 0)
                    assign(*lvalue, op, v);
                lvalue = nullptr;
            }
        )?
    ;

// Only the chosen operand runs; the other is read with SkipDepth raised.
conditional [Var*& lvalue] returns [double v = 0]
    {   NestingGuard nested(*this); Var* ignore = nullptr; double a, b; bool c = false; }
    :   v = logicalOr[lvalue]
        (   QUESTION
            {   c = IsTrue(v); if (!c) ++SkipDepth; }
            a = commaExpression[ignore]
            {   if (!c) --SkipDepth; }
            COLON
            {   if (c) ++SkipDepth; }
            b = conditional[ignore]
            {   if (c) --SkipDepth; v = c ? a : b; lvalue = nullptr; }
        )?
    ;

// The value is the first operand that decides; later operands are only read.
logicalOr [Var*& lvalue] returns [double v = 0]
    {   double r; bool decided = false; }
    :   v = logicalAnd[lvalue]
        (   LOR
            {   decided = IsTrue(v); if (decided) ++SkipDepth; }
            r = logicalAnd[lvalue]
            {   if (decided) --SkipDepth; else v = r; lvalue = nullptr; }
        )*
    ;

logicalAnd [Var*& lvalue] returns [double v = 0]
    {   double r; bool decided = false; }
    :   v = equality[lvalue]
        (   LAND
            {   decided = !IsTrue(v); if (decided) ++SkipDepth; }
            r = equality[lvalue]
            {   if (decided) --SkipDepth; else v = r; lvalue = nullptr; }
        )*
    ;

equality [Var*& lvalue] returns [double v = 0]
    {   double r; }
    :   v = relational[lvalue]
        (   EQUAL r = relational[lvalue] { v = v == r; lvalue = nullptr; }
        |   NOT_EQUAL r = relational[lvalue] { v = v != r; lvalue = nullptr; }
        )*
    ;

relational [Var*& lvalue] returns [double v = 0]
    {   double r; }
    :   v = additive[lvalue]
        (   LT r = additive[lvalue] { v = v < r; lvalue = nullptr; }
        |   LE r = additive[lvalue] { v = v <= r; lvalue = nullptr; }
        |   GT r = additive[lvalue] { v = v > r; lvalue = nullptr; }
        |   GE r = additive[lvalue] { v = v >= r; lvalue = nullptr; }
        )*
    ;

additive [Var*& lvalue] returns [double v = 0]
    {   double r; }
    :   v = multiplicative[lvalue]
        (   PLUS r = multiplicative[lvalue] { v += r; lvalue = nullptr; }
        |   MINUS r = multiplicative[lvalue] { v -= r; lvalue = nullptr; }
        )*
    ;

// "%" is the remainder with the sign of the left operand.
multiplicative [Var*& lvalue] returns [double v = 0]
    {   double r; }
    :   v = power[lvalue]
        (   STAR r = power[lvalue] { v *= r; lvalue = nullptr; }
        |   DIV r = power[lvalue] { v /= r; lvalue = nullptr; }
        |   MOD r = power[lvalue] { v = std::fmod(v, r); lvalue = nullptr; }
        )*
    ;

// "^" binds left to right and looser than the signs: 2^3^2 is 64, -2^2 is 4.
power [Var*& lvalue] returns [double v = 0]
    {   double r; }
    :   v = unary[lvalue]
        (   POW r = unary[lvalue] { v = std::pow(v, r); lvalue = nullptr; } )*
    ;

unary [Var*& lvalue] returns [double v = 0]
    {   NestingGuard nested(*this); }
    :   PLUS v = unary[lvalue] { lvalue = nullptr; }
    |   MINUS v = unary[lvalue] { v = -v; lvalue = nullptr; }
    |   LNOT v = unary[lvalue] { v = IsTrue(v) ? 0 : 1; lvalue = nullptr; }
    |   v = primary[lvalue]
    ;

primary [Var*& lvalue] returns [double v = 0]
    :   LPAREN v = commaExpression[lvalue] RPAREN
    |   v = numberLiteral { lvalue = nullptr; }
    |   v = variable[lvalue]
    |   v = booleanLiteral { lvalue = nullptr; }
    |   v = builtinFunction { lvalue = nullptr; }
    ;

// ++x, --x, x++, x-- and plain x, also for elements such as a[i][j].
variable [Var*& lvalue] returns [double v = 0]
    {   int pre = 0, post = 0; int line = lineOfNextToken(); std::string name; }
    :   (   INC { pre = 1; }
        |   DEC { pre = -1; }
        )?
        variableName[name, post]
        { v = referenceVariable(name, pre, post, line, lvalue); }
    ;

// a[i][j] is the variable a.i.j, each index truncated toward zero.
variableName [std::string& name, int& post]
    {   double index; Var* ignore = nullptr; }
    :   id:IDENT
        { name = id->getText(); }
        (   LBRACKET index = commaExpression[ignore] RBRACKET
            { AppendIndex(name, index); }
        )*
        (   INC { post = 1; }
        |   DEC { post = -1; }
        )?
    ;

booleanLiteral returns [double v = 0]
    :   "true" { v = 1; }
    |   "false" { v = 0; }
    ;

// Angles are in degrees unless the script chose radians.
builtinFunction returns [double v = 0]
    {   double a[2] = {0, 0}; double x, y; int n; }
    :   "sin" n = argumentList[a, 1, 1] { v = std::sin(a[0] * angleUnit()); }
    |   "cos" n = argumentList[a, 1, 1] { v = std::cos(a[0] * angleUnit()); }
    |   "tan" n = argumentList[a, 1, 1] { v = std::tan(a[0] * angleUnit()); }
    |   "atan" n = argumentList[a, 1, 1] { v = std::atan(a[0]) / angleUnit(); }
    |   "atan2" n = argumentList[a, 2, 2] { v = std::atan2(a[0], a[1]) / angleUnit(); }
    |   "arg" LPAREN x = expression COMMA y = expression RPAREN { v = std::atan2(y, x) / angleUnit(); }
    |   "ln" n = argumentList[a, 1, 1] { v = std::log(a[0]); }
    |   "log" n = argumentList[a, 1, 1] { v = std::log(a[0]); }
    |   "exp" n = argumentList[a, 1, 1] { v = std::exp(a[0]); }
    |   "sqrt" n = argumentList[a, 1, 1] { v = std::sqrt(a[0]); }
    |   "abs" n = argumentList[a, 1, 1] { v = std::fabs(a[0]); }
    |   "rnd" n = argumentList[a, 1, 1] { if (SkipDepth == 0) v = a[0] * nextRandom(); }
    |   "sign" n = argumentList[a, 1, 1] { v = (a[0] > 0) - (a[0] < 0); }
    |   "max" n = argumentList[a, 2, 2] { v = std::max(a[0], a[1]); }
    |   "min" n = argumentList[a, 2, 2] { v = std::min(a[0], a[1]); }
    |   "int" n = argumentList[a, 1, 1] { v = std::trunc(a[0]); }
    |   "PI" { v = 3.141592653589793; }
    |   "E" { v = 2.718281828459045; }
    ;

// camera position(x, y, z) vertical(x, y, z), then direction(x, y, z), fov(a) and stereo(s, f) as
// needed, in any order; the last of a kind wins. Without a direction the engine aims the camera
// at the scene itself. Every executed camera statement starts without stereo and at 50 degrees.
cameraStatement
    {
        double v[3] = {0, 0, 0};
        int n;
        bool hasPosition = false, hasDirection = false, hasVertical = false;
        ANTLR_USE_NAMESPACE(antlr)RefToken keyword = LT(1);
    }
    :   {
            cameraSeen = true;
            if (executing()) {
                engine->stereo = 0;
                engine->fov = 0.8726646259944445;
            }
        }
        "camera"
        (   options { greedy = true; }
        :   "position" n = exactArguments[v, 3]
            {
                hasPosition = true;
                if (executing())
                    engine->position = Vec3{v[0], v[1], v[2]};
            }
        |   "direction" n = exactArguments[v, 3]
            {
                hasDirection = true;
                if (executing()) {
                    engine->direction = Vec3{v[0], v[1], v[2]};
                    engine->autoCamera = 0;
                }
            }
        |   "vertical" n = exactArguments[v, 3]
            {
                hasVertical = true;
                if (executing())
                    engine->vertical = Vec3{v[0], v[1], v[2]};
            }
        |   fov:"fov" n = exactArguments[v, 1]
            {
                if (executing()) {
                    // A view angle of 180 degrees or more has no finite image plane, one of 0 or
                    // less no width: the renderer would refine without end.
                    const double angle = v[0] * angleUnit();
                    if (!(angle > 0 && angle < 3.141592653589793))
                        semanticError("fov must be between 0 and 180 degrees", fov);
                    engine->fov = angle;
                }
            }
        |   "stereo" n = exactArguments[v, 2]
            {
                if (executing()) {
                    engine->stereo = 1;
                    engine->eyeSeparation = v[0];
                    engine->focalDistance = v[1];
                }
            }
        )+
        {
            if (executing() && !hasDirection)
                engine->autoCamera = 1;
            // The required parts are tested in skipped text too, so a script fails the same way
            // whichever branch its values take.
            if (!hasPosition)
                semanticError("camera position required", keyword);
            if (!hasVertical)
                semanticError("camera vertical direction required", keyword);
        }
    ;

// The statements that describe the graph of sets. They count as scene statements for the run's
// checks also where they are only read.
setStatement
    {   setStmtSeen = true; }
    :   buildStatement
    |   setDefinition
    |   clearSetsStatement
    ;

// build expression;   adds the set to the scene, through a new edge of the root set. Material
// attributes for that edge may follow the ";": build A; metal(0.8) shininess 40;
// Skipped text takes them too, so that a script's syntax never depends on its values.
buildStatement
    {
        ANTLR_USE_NAMESPACE(antlr)RefToken keyword = LT(1);
        SetNode* node = nullptr;
        Digraph::Subset* edge = nullptr;
        bool open;
    }
    :   "build"
        {
            if (executing())
                edge = addBuildEdge(node);
            else
                node = &skippedReceiver;
        }
        open = setExpression[node]
        {
            if (executing() && open)
                semanticError("wrong set expression", keyword);
        }
        (   options { greedy = true; }
        :   SEMI materialAttributes[edge]
        )?
    ;

// set expression;   defines named sets: set A = scale(0.5) A + translate(1, 0, 0) scale(0.5) A;
setDefinition
    {   ANTLR_USE_NAMESPACE(antlr)RefToken keyword = LT(1); bool open; }
    :   "set" open = setExpression[nullptr]
        {
            if (executing() && open)
                semanticError("wrong set expression", keyword);
        }
    ;

// Forgets every set and map, so that the script can describe a new graph.
clearSetsStatement
    :   "clearSets"
        {   if (executing()) clearSets(); }
    ;

// A whole set expression, adding its edges to the receiving node `x` (null for none).
setExpression [SetNode* x] returns [bool open = false]
    {   SetNode** slot = nullptr; }
    :   open = setAssignment[x, slot]
    ;

// sum, or name = expression, or name += expression, right-associative. "+=" makes the name denote
// the old set together with the right side. An expression is open when it ends in a map that
// still waits for the rest of its product.
setAssignment [SetNode* x, SetNode**& slot] returns [bool open = false]
    {
        NestingGuard nested(*this);
        ANTLR_USE_NAMESPACE(antlr)RefToken left = LT(1), right;
        SetNode** own = nullptr;
        SetNode* receiver = nullptr;
        SetNode* joined = nullptr;
        int op = 0;
    }
    :   open = setSum[x, slot]
        (   {   op = LA(1); }
            ( ASSIGN | PLUS_ASSIGN )
            {
                receiver = executing() ? assignSet(x, slot, op, left, joined) : &skippedReceiver;
                right = LT(1);
            }
            open = setAssignment[receiver, own]
            {
                if (executing()) {
                    if (open)
                        semanticError("wrong set expression", right);
                    if (op == PLUS_ASSIGN)
                        *slot = joined;
                }
                slot = nullptr;
            }
        )?
        {
            if (LA(1) != RPAREN && LA(1) != SEMI)
                noViableAlt();
        }
    ;

// Terms joined by "+". The open ends of open terms are joined by identity edges into the last
// term's end, so that a factor after the sum applies to every term: (M1 + M2) S is M1 S + M2 S.
setSum [SetNode* x, SetNode**& slot] returns [bool open = false]
    {
        SetNode* end = nullptr;
        bool term;
        ANTLR_USE_NAMESPACE(antlr)RefToken plus;
    }
    :   open = setProduct[x, slot]
        {   if (executing() && open) end = chainEnd(x); }
        (   options { greedy = true; }
        :   { x != nullptr }?
            {   plus = LT(1); }
            PLUS term = setProduct[x, slot]
            {
                if (executing()) {
                    if (term != open)
                        semanticError("can't add map to a set", plus);
                    if (term) {
                        SetNode* next = chainEnd(x);
                        linkSet(end, next, 0);
                        end = next;
                    }
                }
                slot = nullptr;
            }
        )*
    ;

// Factors side by side (or joined by "*"), each applied after the ones before it; a set name
// closes the product. The suffixes {weight} and |group belong to the edge of the last factor.
setProduct [SetNode* x, SetNode**& slot] returns [bool open = false]
    {   double w; std::int32_t group; }
    :   open = setFactor[x, slot]
        (   options { greedy = true; }
        :   { open }?
            ( STAR )?
            {   if (executing()) x = chainEnd(x); }
            open = setFactor[x, slot]
            {   slot = nullptr; }
        )*
        (   options { greedy = true; }
        :   { x != nullptr }?
            LCURLY w = expression RCURLY
            {   if (executing()) setEdgeWeight(x, w); }
        |   { x != nullptr }?
            BOR group = integerLiteral
            {   if (executing()) setEdgeGroup(x, group); }
        )*
    ;

// ( expression ) with an optional choose count "% n", a set name or a real variable (a uniform
// scaling), or a map. A parenthesis and a map need a node to link from, so neither may stand on
// the left side of a set statement: set (A) = B; is as wrong as set scale(2) = A;.
setFactor [SetNode* x, SetNode**& slot] returns [bool open = false]
    {
        SetNode* group = nullptr;
        std::int32_t n, map;
        std::string name;
        ANTLR_USE_NAMESPACE(antlr)RefToken at = LT(1);
    }
    :   { x != nullptr }?
        {   group = executing() ? openParenthesis(x) : &skippedReceiver; }
        LPAREN open = setAssignment[group, slot] RPAREN
        (   MOD n = integerLiteral
            {   if (executing()) group->choose = n; }
        |   {   requireAfterParenthesis(); }
        )
    |   setName[name]
        {   open = nameFactor(x, slot, name, at); }
    |   { x != nullptr }?
        {   slot = nullptr; }
        map = mapPrimitive
        {
            if (executing())
                mapFactor(x, map);
            open = true;
        }
    ;

// B[i][j] is the set B.i.j, as variables are named.
setName [std::string& name]
    {   double index; Var* ignore = nullptr; }
    :   id:IDENT
        {   name = id->getText(); }
        (   LBRACKET index = commaExpression[ignore] RBRACKET
            {   AppendIndex(name, index); }
        )*
    ;

// A map: a keyword with its arguments in parentheses, or a number for a uniform scaling. The
// result is the map's index in the engine's table; in the detection pass and in skipped text it
// is the engine family that the map asks for (-1 none, 0 affine, 1 Moebius).
mapPrimitive returns [std::int32_t index = -1]
    {   MapRecord r; int n; }
    :   {   if (!detectMode && executing()) index = numberMap(LT(1)->getText()); }
        ( INTEGER | DOUBLE )
    |   {   mapToken = LT(1); r.type = mapTypeOf(LA(1)); }
        (   "id" | "scale" | "translate" | "rotate" | "reflect" | "stretch" | "inverse" | "matrix"
        |   "affine2d" | "rotate_v" | "weight" | "bound" | "empty"
        )
        n = optionalArguments[r.p, MapRecord::FullCount(r.type)]
        {   index = finishMap(r, n); }
    ;

// The material of a build's edge (null in skipped text, where the attributes are only read).
materialAttributes [Digraph::Subset* edge]
    {
        MaterialRecord* m = nullptr;
        double c[3] = {0, 0, 0};
        double a[1] = {0};
        double s;
        int n;
    }
    :   {   if (edge) m = newMaterial(edge); }
        (   options { greedy = true; }
        :   "color" n = colourArguments[c]
            {
                if (m)
                    for (int i = 0; i < 3; ++i)
                        m->diffuse[i] = m->specular[i] = m->ambient[i] = c[i];
            }
        |   "diffuse" n = colourArguments[c]
            {   if (m) std::copy(c, c + 3, m->diffuse); }
        |   "specular" n = colourArguments[c]
            {   if (m) std::copy(c, c + 3, m->specular); }
        |   "ambient" n = colourArguments[c]
            {   if (m) std::copy(c, c + 3, m->ambient); }
        |   ( "metall" | "metal" ) n = colourArguments[c]
            {
                if (m)
                    for (int i = 0; i < 3; ++i) {
                        m->diffuse[i] = m->specular[i] = c[i];
                        m->ambient[i] = 0;
                    }
            }
        |   "shininess" s = numberLiteral
            {   if (m) m->shininess = s; }
        |   "reflection" n = exactArguments[a, 1]
            {   if (m) m->reflection = a[0]; }
        |   "power" n = exactArguments[a, 1]
            {   if (m) m->power = a[0]; }
        |   "weight" n = exactArguments[a, 1]
        )+
    ;

// (g), (r, g, b) or (r, g, b, k), the last scaling the other three.
colourArguments [double* colour] returns [int count = 0]
    {   double d[4] = {0, 0, 0, 0}; ANTLR_USE_NAMESPACE(antlr)RefToken open = LT(1); }
    :   count = argumentList[d, 1, 4]
        {
            if (count == 2)
                semanticError("wrong number of arguments, should be 1,3 or 4", open);
            const double k = count == 4 ? d[3] : 1;
            for (int i = 0; i < 3; ++i)
                colour[i] = (count == 1 ? d[0] : d[i]) * k;
        }
    ;

// How the scene is lit and what lies behind it.
sceneStatement
    :   lightStatement
    |   clearLightsStatement
    |   ambientStatement
    |   backgroundStatement
    |   backgroundOpacityStatement
    |   reflectBackgroundStatement
    ;

// light position(0, 10, 0) color(1);   a spot with position and direction, a point light with a
// position only, a directional light with a direction only.
lightStatement
    {
        LightRecord light;
        double v[3] = {0, 0, 0};
        int n;
        bool hasPosition = false, hasDirection = false, hasColour = false;
        ANTLR_USE_NAMESPACE(antlr)RefToken at;
    }
    :   "light"
        {   at = LT(1); }
        (   options { greedy = true; }
        :   "position" n = exactArguments[v, 3]
            {   hasPosition = true; light.position = Vec3{v[0], v[1], v[2]}; }
        |   "direction" n = exactArguments[v, 3]
            {   hasDirection = true; light.direction = Vec3{v[0], v[1], v[2]}; }
        |   "color" n = colourArguments[v]
            {   hasColour = true; std::copy(v, v + 3, light.diffuse); std::copy(v, v + 3, light.specular); }
        |   "diffuse" n = colourArguments[v]
            {   hasColour = true; std::copy(v, v + 3, light.diffuse); }
        |   "specular" n = colourArguments[v]
            {   hasColour = true; std::copy(v, v + 3, light.specular); }
        |   "attenuation" n = exactArguments[v, 3]
            {   std::copy(v, v + 3, light.attenuation); }
        |   "spot_angles" n = exactArguments[v, 2]
            {
                light.spotInner = std::cos(v[0] * angleUnit());
                light.spotOuter = std::cos(v[1] * angleUnit());
            }
        |   "beam_distribution" n = exactArguments[v, 1]
            {   light.beam = v[0]; }
        |   "shadows" n = exactArguments[v, 1]
            {   light.shadows = v[0]; }
        |   "attachment" n = exactArguments[v, 1]
            {   light.attached = IsTrue(v[0]) ? 1 : 0; }
        )+
        {
            if (executing()) {
                light.kind = hasPosition ? (hasDirection ? LightRecord::Spot : LightRecord::Point)
                                         : LightRecord::Directional;
                if (!hasColour)
                    semanticError("color required", at);
                if (!hasPosition && !hasDirection)
                    semanticError("position or direction required", at);
                engine->lights.push_back(light);
                lightSeen = true;
            }
        }
    ;

clearLightsStatement
    :   "clear_lights" LPAREN RPAREN
        {   if (executing()) engine->lights.clear(); }
    ;

ambientStatement
    {   double c[3] = {0, 0, 0}; int n; }
    :   "ambient" n = colourArguments[c]
        {   if (executing()) std::copy(c, c + 3, engine->ambient); }
    ;

backgroundStatement
    {   double c[3] = {0, 0, 0}; int n; }
    :   "background" n = colourArguments[c]
        {   if (executing()) std::copy(c, c + 3, engine->background); }
    ;

// The background turns black with that alpha; below 1 the picture gets an alpha channel.
backgroundOpacityStatement
    {   double a[1] = {0}; int n; }
    :   "background_opacity" n = exactArguments[a, 1]
        {
            if (executing()) {
                engine->background[0] = engine->background[1] = engine->background[2] = 0;
                engine->background[3] = a[0];
            }
        }
    ;

reflectBackgroundStatement
    {   double v[1] = {0}; int n; }
    :   "reflect_background" n = exactArguments[v, 1]
        {   if (executing()) engine->reflectBackground = IsTrue(v[0]) ? 1 : 0; }
    ;

// Scene-wide settings of the engine and the build context, and the frames of an animation.
settingStatement
    :   saveFrameStatement
    |   fpsStatement
    |   precisionStatement
    |   anglesStatement
    |   tracingDepthStatement
    |   antialiasingStatement
    |   sectionStatement
    |   screenSizeStatement
    ;

// Renders the scene built so far as one frame, hands it on and starts the next frame empty.
saveFrameStatement
    {   ANTLR_USE_NAMESPACE(antlr)RefToken keyword = LT(1); }
    :   "save_frame" LPAREN RPAREN
        {
            if (executing())
                saveFrame(keyword);
            else if (detectMode)
                frameSaved = true;
        }
    ;

// Read also in skipped text: the detection pass takes the frame rate from here.
fpsStatement
    {   double v = 0; }
    :   "fps" LPAREN v = numberLiteral RPAREN
        {   fps = v; }
    ;

// Accepted for older scripts; the values are not used.
precisionStatement
    {   double unused[2]; int n; }
    :   "precision" n = optionalArguments[unused, 2]
    ;

anglesStatement
    :   "angles"
        (   "degree" { if (executing()) engine->radians = 0; }
        |   "radian" { if (executing()) engine->radians = 1; }
        )
    ;

tracingDepthStatement
    {   std::int32_t v = 0; }
    :   "tracing_depth" LPAREN v = integerLiteral RPAREN
        {   if (executing()) engine->tracingDepth = v; }
    ;

// n x n samples per pixel; 0 would leave the tile sizing dividing by zero.
antialiasingStatement
    {   std::int32_t v = 0; ANTLR_USE_NAMESPACE(antlr)RefToken keyword = LT(1); }
    :   "antialiasing" LPAREN v = integerLiteral RPAREN
        {
            if (executing()) {
                if (v < 1)
                    semanticError("antialiasing must be at least 1", keyword);
                engine->antialiasing = v;
            }
        }
    ;

// The scene is cut by the plane n.p = d.
sectionStatement
    {   double v[4] = {0, 0, 0, 0}; int n; }
    :   "section" n = exactArguments[v, 4]
        {
            if (executing()) {
                engine->section = 1;
                engine->sectionNormal = Vec3{v[0], v[1], v[2]};
                engine->sectionOffset = v[3];
            }
        }
    ;

screenSizeStatement
    {   double v[2] = {0, 0}; int n; }
    :   "screen_size" n = exactArguments[v, 2]
        {
            if (executing() && engine->context)
                engine->context->SetRequestedSize(ClampToInt32(v[0]), ClampToInt32(v[1]));
        }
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
    // Bytes of substitution bodies read so far, and the most that one pass may read.
    std::uint64_t expandedText = 0;
    std::uint64_t maxExpandedText = kMaxExpandedText;
    static constexpr std::uint64_t kMaxExpandedText = std::uint64_t{1} << 22;

private:
    StrBuffer* const strInput = dynamic_cast<StrBuffer*>(&getInputBuffer());

    void defineAlias(const std::string& name);
    void endDefinition(const std::string& name);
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

// A line comment ends with its line: at a line end, or at the end of a text whose last line has
// none (the editor keeps a text as typed, a file read adds the line end).
BASH_COMMENT
    :   '#'
        ( options { greedy = true; } : ~( '\n' | '\r' ) )*
        ( options { greedy = true; } : NEWLINE )?
        { $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP); }
    ;

SL_COMMENT
    :   "//"
        ( options { greedy = true; } : ~( '\n' | '\r' ) )*
        ( options { greedy = true; } : NEWLINE )?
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
            {
                endDefinition(name->getText());
                $setType(ANTLR_USE_NAMESPACE(antlr)Token::SKIP);
            }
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
