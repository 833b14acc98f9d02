/*
 * Wraps a QScintilla widget in typed methods. Most methods send one Scintilla message through Call
 * and convert its long result. A few combine several messages: reading text into byte arrays,
 * searching and replacing through the target range, and folding on margin clicks. Text is passed
 * as UTF-8 bytes because the constructor sets that code page. The search methods set the target
 * range and read it back after each search or replace, so the order of these messages matters.
 * CallFromAnyThread lets code on other threads send one message through the widget's thread.
 */
#include "platform/scintilla/scintilla_ctrl.h"

#include <QCoreApplication>
#include <QThread>

CScintillaCtrl::CScintillaCtrl(QWidget* parent) : QsciScintillaBase(parent) {
    // Set before any text is added, so byte positions and byte arrays are UTF-8 from the start.
    SetCodePage(SC_CP_UTF8);
    // Margin clicks reach OnMarginClick, which folds on margins that show fold markers.
    connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this, &CScintillaCtrl::OnMarginClick);
}

long CScintillaCtrl::Call(unsigned message, unsigned long wParam, long lParam) const {
    return SendScintilla(message, wParam, lParam);
}

// The calling thread blocks until the widget's thread has run the message, which needs that
// thread's event loop. The lambda writes into the caller's local by reference because the caller
// waits.
long CScintillaCtrl::CallFromAnyThread(unsigned message, unsigned long wParam, long lParam) {
    if (QThread::currentThread() == thread())
        return Call(message, wParam, lParam);
    long result = 0;
    QMetaObject::invokeMethod(this, [&] { result = Call(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

int CScintillaCtrl::GetLength() const {
    return int(Call(SCI_GETLENGTH));
}

int CScintillaCtrl::GetText(int length, char* buffer) const {
    return int(Call(SCI_GETTEXT, static_cast<unsigned long>(length), reinterpret_cast<long>(buffer)));
}

// SCI_GETTEXT takes a buffer size that includes the terminating NUL. For a length of 5, a 6-byte
// buffer receives 5 bytes and a NUL, and the array is cut back to 5.
QByteArray CScintillaCtrl::GetText() const {
    const int length = GetLength();
    QByteArray text(length + 1, '\0');
    GetText(length + 1, text.data());
    text.truncate(length);
    return text;
}

void CScintillaCtrl::SetText(const char* text) {
    // A null pointer is sent as an empty string, so the document is cleared.
    Call(SCI_SETTEXT, 0, reinterpret_cast<long>(text ? text : ""));
}

void CScintillaCtrl::ClearAll() {
    Call(SCI_CLEARALL);
}

void CScintillaCtrl::ReplaceSel(const char* text) {
    Call(SCI_REPLACESEL, 0, reinterpret_cast<long>(text ? text : ""));
}

// SCI_GETTEXTRANGE writes end minus start bytes and a NUL. A selection from 10 to 14 uses a 5-byte
// buffer and keeps 4 bytes; an empty selection gives an empty array.
QByteArray CScintillaCtrl::GetSelText() const {
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    QByteArray text(end - start + 1, '\0');
    SendScintilla(SCI_GETTEXTRANGE, long(start), long(end), text.data());
    text.truncate(end - start);
    return text;
}

void CScintillaCtrl::Undo() {
    Call(SCI_UNDO);
}
bool CScintillaCtrl::CanUndo() const {
    return Call(SCI_CANUNDO) != 0;
}
void CScintillaCtrl::EmptyUndoBuffer() {
    Call(SCI_EMPTYUNDOBUFFER);
}
void CScintillaCtrl::Cut() {
    Call(SCI_CUT);
}
void CScintillaCtrl::Copy() {
    Call(SCI_COPY);
}
void CScintillaCtrl::Paste() {
    Call(SCI_PASTE);
}
bool CScintillaCtrl::CanPaste() const {
    return Call(SCI_CANPASTE) != 0;
}
void CScintillaCtrl::SelectAll() {
    Call(SCI_SELECTALL);
}

int CScintillaCtrl::GetLineCount() const {
    return int(Call(SCI_GETLINECOUNT));
}
int CScintillaCtrl::PositionFromLine(int line) const {
    return int(Call(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}
int CScintillaCtrl::LineFromPosition(int position) const {
    return int(Call(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
}
int CScintillaCtrl::GetLineEndPosition(int line) const {
    return int(Call(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
}
int CScintillaCtrl::GetCurrentPos() const {
    return int(Call(SCI_GETCURRENTPOS));
}
int CScintillaCtrl::GetColumn(int position) const {
    return int(Call(SCI_GETCOLUMN, static_cast<unsigned long>(position)));
}
int CScintillaCtrl::GetSelectionStart() const {
    return int(Call(SCI_GETSELECTIONSTART));
}
int CScintillaCtrl::GetSelectionEnd() const {
    return int(Call(SCI_GETSELECTIONEND));
}
void CScintillaCtrl::SetSel(int anchor, int caret) {
    // The anchor is the end of the selection that stays put. An anchor after the caret gives a
    // selection made backwards.
    Call(SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}
void CScintillaCtrl::GotoPos(int position) {
    Call(SCI_GOTOPOS, static_cast<unsigned long>(position));
}
void CScintillaCtrl::GotoLine(int line) {
    Call(SCI_GOTOLINE, static_cast<unsigned long>(line));
}
void CScintillaCtrl::EnsureVisibleEnforcePolicy(int line) {
    Call(SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(line));
}

void CScintillaCtrl::SetCodePage(int codePage) {
    Call(SCI_SETCODEPAGE, static_cast<unsigned long>(codePage));
}
void CScintillaCtrl::SetLexer(int lexer) {
    Call(SCI_SETLEXER, static_cast<unsigned long>(lexer));
}
int CScintillaCtrl::GetLexer() const {
    return int(Call(SCI_GETLEXER));
}
void CScintillaCtrl::SetKeyWords(int keywordSet, const char* keyWords) {
    Call(SCI_SETKEYWORDS, static_cast<unsigned long>(keywordSet), reinterpret_cast<long>(keyWords));
}
void CScintillaCtrl::SetProperty(const char* key, const char* value) {
    SendScintilla(SCI_SETPROPERTY, key, value);
}
QByteArray CScintillaCtrl::GetProperty(const char* key) const {
    // A null buffer asks only for the value's length. A value "1" gives length 1, a 2-byte buffer
    // for the value and its NUL, and a 1-byte result.
    const long length = SendScintilla(SCI_GETPROPERTY, key, nullptr);
    QByteArray value(int(length) + 1, '\0');
    SendScintilla(SCI_GETPROPERTY, key, value.data());
    value.truncate(int(length));
    return value;
}
void CScintillaCtrl::StyleSetFore(int style, Color fore) {
    Call(SCI_STYLESETFORE, static_cast<unsigned long>(style), fore);
}
void CScintillaCtrl::StyleSetBack(int style, Color back) {
    Call(SCI_STYLESETBACK, static_cast<unsigned long>(style), back);
}
void CScintillaCtrl::StyleSetSize(int style, int points) {
    Call(SCI_STYLESETSIZE, static_cast<unsigned long>(style), points);
}
void CScintillaCtrl::StyleSetFont(int style, const char* fontName) {
    Call(SCI_STYLESETFONT, static_cast<unsigned long>(style), reinterpret_cast<long>(fontName));
}
void CScintillaCtrl::StyleSetBold(int style, bool bold) {
    Call(SCI_STYLESETBOLD, static_cast<unsigned long>(style), bold ? 1 : 0);
}
void CScintillaCtrl::StyleClearAll() {
    Call(SCI_STYLECLEARALL);
}
CScintillaCtrl::Color CScintillaCtrl::StyleGetFore(int style) const {
    return Color(Call(SCI_STYLEGETFORE, static_cast<unsigned long>(style)));
}
CScintillaCtrl::Color CScintillaCtrl::StyleGetBack(int style) const {
    return Color(Call(SCI_STYLEGETBACK, static_cast<unsigned long>(style)));
}
bool CScintillaCtrl::StyleGetBold(int style) const {
    return Call(SCI_STYLEGETBOLD, static_cast<unsigned long>(style)) != 0;
}
int CScintillaCtrl::StyleGetSize(int style) const {
    return int(Call(SCI_STYLEGETSIZE, static_cast<unsigned long>(style)));
}
QByteArray CScintillaCtrl::StyleGetFont(int style) const {
    // The name is copied into a zeroed 64-byte buffer and taken up to its first NUL byte.
    QByteArray name(64, '\0');
    Call(SCI_STYLEGETFONT, static_cast<unsigned long>(style), reinterpret_cast<long>(name.data()));
    return QByteArray(name.constData());
}
int CScintillaCtrl::GetStyleAt(int position) const {
    return int(Call(SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}
void CScintillaCtrl::Colourise(int start, int end) {
    Call(SCI_COLOURISE, static_cast<unsigned long>(start), end);
}

void CScintillaCtrl::SetMarginWidthN(int margin, int pixels) {
    Call(SCI_SETMARGINWIDTHN, static_cast<unsigned long>(margin), pixels);
}
int CScintillaCtrl::GetMarginWidthN(int margin) const {
    return int(Call(SCI_GETMARGINWIDTHN, static_cast<unsigned long>(margin)));
}
void CScintillaCtrl::SetMarginTypeN(int margin, int type) {
    Call(SCI_SETMARGINTYPEN, static_cast<unsigned long>(margin), type);
}
int CScintillaCtrl::GetMarginTypeN(int margin) const {
    return int(Call(SCI_GETMARGINTYPEN, static_cast<unsigned long>(margin)));
}
void CScintillaCtrl::SetMarginMaskN(int margin, int mask) {
    Call(SCI_SETMARGINMASKN, static_cast<unsigned long>(margin), mask);
}
int CScintillaCtrl::GetMarginMaskN(int margin) const {
    return int(Call(SCI_GETMARGINMASKN, static_cast<unsigned long>(margin)));
}
void CScintillaCtrl::SetMarginSensitiveN(int margin, bool sensitive) {
    Call(SCI_SETMARGINSENSITIVEN, static_cast<unsigned long>(margin), sensitive ? 1 : 0);
}
bool CScintillaCtrl::GetMarginSensitiveN(int margin) const {
    return Call(SCI_GETMARGINSENSITIVEN, static_cast<unsigned long>(margin)) != 0;
}

void CScintillaCtrl::MarkerDefine(int marker, int symbol) {
    Call(SCI_MARKERDEFINE, static_cast<unsigned long>(marker), symbol);
}
int CScintillaCtrl::MarkerSymbolDefined(int marker) const {
    return int(Call(SCI_MARKERSYMBOLDEFINED, static_cast<unsigned long>(marker)));
}
void CScintillaCtrl::MarkerSetFore(int marker, Color fore) {
    Call(SCI_MARKERSETFORE, static_cast<unsigned long>(marker), fore);
}
void CScintillaCtrl::MarkerSetBack(int marker, Color back) {
    Call(SCI_MARKERSETBACK, static_cast<unsigned long>(marker), back);
}
int CScintillaCtrl::MarkerGet(int line) const {
    return int(Call(SCI_MARKERGET, static_cast<unsigned long>(line)));
}
int CScintillaCtrl::MarkerAdd(int line, int marker) {
    return int(Call(SCI_MARKERADD, static_cast<unsigned long>(line), marker));
}
void CScintillaCtrl::MarkerDelete(int line, int marker) {
    Call(SCI_MARKERDELETE, static_cast<unsigned long>(line), marker);
}
int CScintillaCtrl::MarkerNext(int lineStart, int mask) const {
    return int(Call(SCI_MARKERNEXT, static_cast<unsigned long>(lineStart), mask));
}
int CScintillaCtrl::MarkerPrevious(int lineStart, int mask) const {
    return int(Call(SCI_MARKERPREVIOUS, static_cast<unsigned long>(lineStart), mask));
}
void CScintillaCtrl::ToggleFold(int line) {
    Call(SCI_TOGGLEFOLD, static_cast<unsigned long>(line));
}
bool CScintillaCtrl::GetFoldExpanded(int line) const {
    return Call(SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)) != 0;
}
int CScintillaCtrl::GetFoldLevel(int line) const {
    return int(Call(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)));
}

// The modifier keys in the middle argument are ignored.
void CScintillaCtrl::OnMarginClick(int position, int, int margin) {
    // Only the margin that shows fold markers folds; the others just take the click.
    if (GetMarginMaskN(margin) & SC_MASK_FOLDERS)
        ToggleFold(LineFromPosition(position));
}

// Returns the match start or -1, and on success leaves the target set to the match. A start after
// the end makes Scintilla search backwards. The flags are set on every call, so no earlier
// search's flags carry over.
int CScintillaCtrl::SearchRange(const QByteArray& text, int flags, int start, int end) {
    Call(SCI_SETTARGETSTART, static_cast<unsigned long>(start));
    Call(SCI_SETTARGETEND, static_cast<unsigned long>(end));
    Call(SCI_SETSEARCHFLAGS, static_cast<unsigned long>(flags));
    return int(Call(SCI_SEARCHINTARGET, static_cast<unsigned long>(text.size()), reinterpret_cast<long>(text.constData())));
}

bool CScintillaCtrl::FindAndSelect(const QByteArray& text, int flags, bool down) {
    if (text.isEmpty())
        return false;
    // Searching down from the selection end skips the current match. Searching up runs from the
    // selection start back to 0.
    const int found = down ? SearchRange(text, flags, GetSelectionEnd(), GetLength())
                           : SearchRange(text, flags, GetSelectionStart(), 0);
    if (found < 0)
        return false;
    // After a successful search the target end is the end of the match.
    const int end = int(Call(SCI_GETTARGETEND));
    SetSel(found, end);
    EnsureVisibleEnforcePolicy(LineFromPosition(found));
    return true;
}

bool CScintillaCtrl::ReplaceSelIfMatch(const QByteArray& text, const QByteArray& replacement, int flags) {
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    if (text.isEmpty() || start == end)
        return false;
    // The selection must be exactly a match. If "foobar" is selected while searching for "foo",
    // the match starts at the selection but ends 3 bytes early, so nothing is replaced.
    if (SearchRange(text, flags, start, end) != start || Call(SCI_GETTARGETEND) != end)
        return false;
    // The RE variant fills \1 to \9 in the replacement from the groups of the last
    // regular-expression search.
    const unsigned replace = (flags & SCFIND_REGEXP) ? SCI_REPLACETARGETRE : SCI_REPLACETARGET;
    Call(replace, static_cast<unsigned long>(replacement.size()), reinterpret_cast<long>(replacement.constData()));
    // After a replace the target covers the new text, so the new text ends up selected.
    SetSel(start, int(Call(SCI_GETTARGETEND)));
    return true;
}

int CScintillaCtrl::ReplaceAll(const QByteArray& text, const QByteArray& replacement, int flags) {
    if (text.isEmpty())
        return 0;
    const unsigned replace = (flags & SCFIND_REGEXP) ? SCI_REPLACETARGETRE : SCI_REPLACETARGET;
    int count = 0;
    int from = 0;
    // Grouping the replacements as one undo action lets a single Undo restore them all.
    Call(SCI_BEGINUNDOACTION);
    // The length is read again each round because each replacement changes it.
    while (SearchRange(text, flags, from, GetLength()) >= 0) {
        const int matchEnd = int(Call(SCI_GETTARGETEND));
        const int matchStart = int(Call(SCI_GETTARGETSTART));
        Call(replace, static_cast<unsigned long>(replacement.size()), reinterpret_cast<long>(replacement.constData()));
        // The search resumes after the inserted text, so a replacement that contains the search
        // text is not matched again; replacing "a" with "aa" moves past both letters.
        from = int(Call(SCI_GETTARGETEND));
        ++count;
        // An empty match (a regular expression like "^") must still move on.
        if (matchEnd == matchStart) {
            // An empty match at the end of the text cannot move any further, so the loop ends.
            if (from >= GetLength())
                break;
            // Without this step, an empty replacement of "^" would leave from at the same empty
            // match forever. POSITIONAFTER steps over a whole UTF-8 character, not one byte.
            from = int(Call(SCI_POSITIONAFTER, static_cast<unsigned long>(from)));
        }
    }
    Call(SCI_ENDUNDOACTION);
    return count;
}
