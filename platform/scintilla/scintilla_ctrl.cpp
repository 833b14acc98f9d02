#include "platform/scintilla/scintilla_ctrl.h"

CScintillaCtrl::CScintillaCtrl(QWidget* parent) : QsciScintillaBase(parent), CWnd(this) {
    SetCodePage(SC_CP_UTF8);
    connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this, &CScintillaCtrl::OnMarginClick);
}

LRESULT CScintillaCtrl::Call(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendScintilla(message, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

LRESULT CScintillaCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Scintilla's own messages start at 2000; the framework's are below WM_USER + 1000.
    if (msg >= 2000 && msg < 5000)
        return Call(msg, wParam, lParam);
    return CWnd::WindowProc(msg, wParam, lParam);
}

int CScintillaCtrl::GetLength() const {
    return int(Call(SCI_GETLENGTH));
}

int CScintillaCtrl::GetText(int length, char* buffer) const {
    return int(Call(SCI_GETTEXT, WPARAM(length), reinterpret_cast<LPARAM>(buffer)));
}

QByteArray CScintillaCtrl::GetText() const {
    const int length = GetLength();
    QByteArray text(length + 1, '\0');
    GetText(length + 1, text.data());
    text.truncate(length);
    return text;
}

void CScintillaCtrl::SetText(const char* text) {
    Call(SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void CScintillaCtrl::ClearAll() {
    Call(SCI_CLEARALL);
}

void CScintillaCtrl::ReplaceSel(const char* text) {
    Call(SCI_REPLACESEL, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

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
    return int(Call(SCI_POSITIONFROMLINE, WPARAM(line)));
}
int CScintillaCtrl::LineFromPosition(int position) const {
    return int(Call(SCI_LINEFROMPOSITION, WPARAM(position)));
}
int CScintillaCtrl::GetLineEndPosition(int line) const {
    return int(Call(SCI_GETLINEENDPOSITION, WPARAM(line)));
}
int CScintillaCtrl::GetCurrentPos() const {
    return int(Call(SCI_GETCURRENTPOS));
}
int CScintillaCtrl::GetColumn(int position) const {
    return int(Call(SCI_GETCOLUMN, WPARAM(position)));
}
int CScintillaCtrl::GetSelectionStart() const {
    return int(Call(SCI_GETSELECTIONSTART));
}
int CScintillaCtrl::GetSelectionEnd() const {
    return int(Call(SCI_GETSELECTIONEND));
}
void CScintillaCtrl::SetSel(int anchor, int caret) {
    Call(SCI_SETSEL, WPARAM(anchor), caret);
}
void CScintillaCtrl::GotoPos(int position) {
    Call(SCI_GOTOPOS, WPARAM(position));
}
void CScintillaCtrl::GotoLine(int line) {
    Call(SCI_GOTOLINE, WPARAM(line));
}
void CScintillaCtrl::EnsureVisibleEnforcePolicy(int line) {
    Call(SCI_ENSUREVISIBLEENFORCEPOLICY, WPARAM(line));
}

void CScintillaCtrl::SetCodePage(int codePage) {
    Call(SCI_SETCODEPAGE, WPARAM(codePage));
}
void CScintillaCtrl::SetLexer(int lexer) {
    Call(SCI_SETLEXER, WPARAM(lexer));
}
int CScintillaCtrl::GetLexer() const {
    return int(Call(SCI_GETLEXER));
}
void CScintillaCtrl::SetKeyWords(int keywordSet, const char* keyWords) {
    Call(SCI_SETKEYWORDS, WPARAM(keywordSet), reinterpret_cast<LPARAM>(keyWords));
}
void CScintillaCtrl::SetProperty(const char* key, const char* value) {
    SendScintilla(SCI_SETPROPERTY, key, value);
}
QByteArray CScintillaCtrl::GetProperty(const char* key) const {
    const long length = SendScintilla(SCI_GETPROPERTY, key, nullptr);
    QByteArray value(int(length) + 1, '\0');
    SendScintilla(SCI_GETPROPERTY, key, value.data());
    value.truncate(int(length));
    return value;
}
void CScintillaCtrl::StyleSetFore(int style, Color fore) {
    Call(SCI_STYLESETFORE, WPARAM(style), fore);
}
void CScintillaCtrl::StyleSetBack(int style, Color back) {
    Call(SCI_STYLESETBACK, WPARAM(style), back);
}
void CScintillaCtrl::StyleSetSize(int style, int points) {
    Call(SCI_STYLESETSIZE, WPARAM(style), points);
}
void CScintillaCtrl::StyleSetFont(int style, const char* fontName) {
    Call(SCI_STYLESETFONT, WPARAM(style), reinterpret_cast<LPARAM>(fontName));
}
void CScintillaCtrl::StyleSetBold(int style, bool bold) {
    Call(SCI_STYLESETBOLD, WPARAM(style), bold ? 1 : 0);
}
void CScintillaCtrl::StyleClearAll() {
    Call(SCI_STYLECLEARALL);
}
CScintillaCtrl::Color CScintillaCtrl::StyleGetFore(int style) const {
    return Color(Call(SCI_STYLEGETFORE, WPARAM(style)));
}
CScintillaCtrl::Color CScintillaCtrl::StyleGetBack(int style) const {
    return Color(Call(SCI_STYLEGETBACK, WPARAM(style)));
}
bool CScintillaCtrl::StyleGetBold(int style) const {
    return Call(SCI_STYLEGETBOLD, WPARAM(style)) != 0;
}
int CScintillaCtrl::StyleGetSize(int style) const {
    return int(Call(SCI_STYLEGETSIZE, WPARAM(style)));
}
QByteArray CScintillaCtrl::StyleGetFont(int style) const {
    QByteArray name(64, '\0');
    Call(SCI_STYLEGETFONT, WPARAM(style), reinterpret_cast<LPARAM>(name.data()));
    return QByteArray(name.constData());
}
int CScintillaCtrl::GetStyleAt(int position) const {
    return int(Call(SCI_GETSTYLEAT, WPARAM(position)));
}
void CScintillaCtrl::Colourise(int start, int end) {
    Call(SCI_COLOURISE, WPARAM(start), end);
}

void CScintillaCtrl::SetMarginWidthN(int margin, int pixels) {
    Call(SCI_SETMARGINWIDTHN, WPARAM(margin), pixels);
}
int CScintillaCtrl::GetMarginWidthN(int margin) const {
    return int(Call(SCI_GETMARGINWIDTHN, WPARAM(margin)));
}
void CScintillaCtrl::SetMarginTypeN(int margin, int type) {
    Call(SCI_SETMARGINTYPEN, WPARAM(margin), type);
}
int CScintillaCtrl::GetMarginTypeN(int margin) const {
    return int(Call(SCI_GETMARGINTYPEN, WPARAM(margin)));
}
void CScintillaCtrl::SetMarginMaskN(int margin, int mask) {
    Call(SCI_SETMARGINMASKN, WPARAM(margin), mask);
}
int CScintillaCtrl::GetMarginMaskN(int margin) const {
    return int(Call(SCI_GETMARGINMASKN, WPARAM(margin)));
}
void CScintillaCtrl::SetMarginSensitiveN(int margin, bool sensitive) {
    Call(SCI_SETMARGINSENSITIVEN, WPARAM(margin), sensitive ? 1 : 0);
}
bool CScintillaCtrl::GetMarginSensitiveN(int margin) const {
    return Call(SCI_GETMARGINSENSITIVEN, WPARAM(margin)) != 0;
}

void CScintillaCtrl::MarkerDefine(int marker, int symbol) {
    Call(SCI_MARKERDEFINE, WPARAM(marker), symbol);
}
int CScintillaCtrl::MarkerSymbolDefined(int marker) const {
    return int(Call(SCI_MARKERSYMBOLDEFINED, WPARAM(marker)));
}
void CScintillaCtrl::MarkerSetFore(int marker, Color fore) {
    Call(SCI_MARKERSETFORE, WPARAM(marker), fore);
}
void CScintillaCtrl::MarkerSetBack(int marker, Color back) {
    Call(SCI_MARKERSETBACK, WPARAM(marker), back);
}
int CScintillaCtrl::MarkerGet(int line) const {
    return int(Call(SCI_MARKERGET, WPARAM(line)));
}
int CScintillaCtrl::MarkerAdd(int line, int marker) {
    return int(Call(SCI_MARKERADD, WPARAM(line), marker));
}
void CScintillaCtrl::MarkerDelete(int line, int marker) {
    Call(SCI_MARKERDELETE, WPARAM(line), marker);
}
int CScintillaCtrl::MarkerNext(int lineStart, int mask) const {
    return int(Call(SCI_MARKERNEXT, WPARAM(lineStart), mask));
}
int CScintillaCtrl::MarkerPrevious(int lineStart, int mask) const {
    return int(Call(SCI_MARKERPREVIOUS, WPARAM(lineStart), mask));
}
void CScintillaCtrl::ToggleFold(int line) {
    Call(SCI_TOGGLEFOLD, WPARAM(line));
}
bool CScintillaCtrl::GetFoldExpanded(int line) const {
    return Call(SCI_GETFOLDEXPANDED, WPARAM(line)) != 0;
}
int CScintillaCtrl::GetFoldLevel(int line) const {
    return int(Call(SCI_GETFOLDLEVEL, WPARAM(line)));
}

void CScintillaCtrl::OnMarginClick(int position, int, int margin) {
    // Only the margin that shows fold markers folds; the others just take the click.
    if (GetMarginMaskN(margin) & SC_MASK_FOLDERS)
        ToggleFold(LineFromPosition(position));
}

int CScintillaCtrl::SearchRange(const QByteArray& text, int flags, int start, int end) {
    Call(SCI_SETTARGETSTART, WPARAM(start));
    Call(SCI_SETTARGETEND, WPARAM(end));
    Call(SCI_SETSEARCHFLAGS, WPARAM(flags));
    return int(Call(SCI_SEARCHINTARGET, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.constData())));
}

bool CScintillaCtrl::FindAndSelect(const QByteArray& text, int flags, bool down) {
    if (text.isEmpty())
        return false;
    const int found = down ? SearchRange(text, flags, GetSelectionEnd(), GetLength())
                           : SearchRange(text, flags, GetSelectionStart(), 0);
    if (found < 0)
        return false;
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
    if (SearchRange(text, flags, start, end) != start || Call(SCI_GETTARGETEND) != end)
        return false;
    const UINT replace = (flags & SCFIND_REGEXP) ? SCI_REPLACETARGETRE : SCI_REPLACETARGET;
    Call(replace, WPARAM(replacement.size()), reinterpret_cast<LPARAM>(replacement.constData()));
    SetSel(start, int(Call(SCI_GETTARGETEND)));
    return true;
}

int CScintillaCtrl::ReplaceAll(const QByteArray& text, const QByteArray& replacement, int flags) {
    if (text.isEmpty())
        return 0;
    const UINT replace = (flags & SCFIND_REGEXP) ? SCI_REPLACETARGETRE : SCI_REPLACETARGET;
    int count = 0;
    int from = 0;
    Call(SCI_BEGINUNDOACTION);
    while (SearchRange(text, flags, from, GetLength()) >= 0) {
        const int matchEnd = int(Call(SCI_GETTARGETEND));
        const int matchStart = int(Call(SCI_GETTARGETSTART));
        Call(replace, WPARAM(replacement.size()), reinterpret_cast<LPARAM>(replacement.constData()));
        from = int(Call(SCI_GETTARGETEND));
        ++count;
        // An empty match (a regular expression like "^") must still move on.
        if (matchEnd == matchStart) {
            if (from >= GetLength())
                break;
            from = int(Call(SCI_POSITIONAFTER, WPARAM(from)));
        }
    }
    Call(SCI_ENDUNDOACTION);
    return count;
}
