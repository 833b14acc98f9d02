#ifndef QV_PLATFORM_SCINTILLA_SCINTILLA_CTRL_H
#define QV_PLATFORM_SCINTILLA_SCINTILLA_CTRL_H

#include <QByteArray>
#include <cstdint>
#include <QString>
#include <Qsci/qsciscintillabase.h>

// The Scintilla editor control. Raw SCI_* messages go to Call (on the interface thread) or to
// CallFromAnyThread; the named members are
// thin wrappers over the same messages. The control works in UTF-8, so
// positions and lengths count bytes. A click in a sensitive margin toggles the
// fold of the clicked line.
class CScintillaCtrl : public QsciScintillaBase {
    Q_OBJECT
public:
    using Color = long; // 0xBBGGRR

    explicit CScintillaCtrl(QWidget* parent = nullptr);

    // A raw message, answered on the calling (interface) thread.
    long Call(unsigned message, unsigned long wParam = 0, long lParam = 0) const;
    // The same from any thread: another thread waits for the interface thread to answer.
    long CallFromAnyThread(unsigned message, unsigned long wParam = 0, long lParam = 0);

    // Text
    int GetLength() const;
    int GetTextLength() const { return GetLength(); }
    // length - 1 bytes and a NUL into buffer (length counts the NUL).
    int GetText(int length, char* buffer) const;
    QByteArray GetText() const;
    void SetText(const char* text);
    void SetText(const QByteArray& text) { SetText(text.constData()); }
    void ClearAll();
    void ReplaceSel(const char* text);
    QByteArray GetSelText() const;

    // Undo and clipboard
    void Undo();
    bool CanUndo() const;
    void EmptyUndoBuffer();
    void Cut();
    void Copy();
    void Paste();
    bool CanPaste() const;
    void SelectAll();

    // Positions and lines
    int GetLineCount() const;
    int PositionFromLine(int line) const;
    int LineFromPosition(int position) const;
    int GetLineEndPosition(int line) const;
    int GetCurrentPos() const;
    int GetColumn(int position) const;
    int GetSelectionStart() const;
    int GetSelectionEnd() const;
    void SetSel(int anchor, int caret);
    void GotoPos(int position);
    void GotoLine(int line);
    void EnsureVisibleEnforcePolicy(int line);

    // Lexer and styles
    void SetCodePage(int codePage);
    void SetLexer(int lexer);
    int GetLexer() const;
    void SetKeyWords(int keywordSet, const char* keyWords);
    void SetProperty(const char* key, const char* value);
    QByteArray GetProperty(const char* key) const;
    void StyleSetFore(int style, Color fore);
    void StyleSetBack(int style, Color back);
    void StyleSetSize(int style, int points);
    void StyleSetFont(int style, const char* fontName);
    void StyleSetBold(int style, bool bold);
    void StyleClearAll();
    Color StyleGetFore(int style) const;
    Color StyleGetBack(int style) const;
    bool StyleGetBold(int style) const;
    int StyleGetSize(int style) const;
    QByteArray StyleGetFont(int style) const;
    int GetStyleAt(int position) const;
    // Styles the text up to the position now rather than when it is painted.
    void Colourise(int start, int end);

    // Margins
    void SetMarginWidthN(int margin, int pixels);
    int GetMarginWidthN(int margin) const;
    void SetMarginTypeN(int margin, int type);
    int GetMarginTypeN(int margin) const;
    void SetMarginMaskN(int margin, int mask);
    int GetMarginMaskN(int margin) const;
    void SetMarginSensitiveN(int margin, bool sensitive);
    bool GetMarginSensitiveN(int margin) const;

    // Markers and folding
    void MarkerDefine(int marker, int symbol);
    int MarkerSymbolDefined(int marker) const;
    void MarkerSetFore(int marker, Color fore);
    void MarkerSetBack(int marker, Color back);
    int MarkerGet(int line) const;
    int MarkerAdd(int line, int marker);
    void MarkerDelete(int line, int marker);
    int MarkerNext(int lineStart, int mask) const;
    int MarkerPrevious(int lineStart, int mask) const;
    void ToggleFold(int line);
    bool GetFoldExpanded(int line) const;
    int GetFoldLevel(int line) const;

    // Searching: selects the next match from the selection in the direction,
    // without wrapping; false when there is none. flags: SCFIND_*.
    bool FindAndSelect(const QByteArray& text, int flags, bool down);
    // Replaces every match in the whole text; the number replaced.
    int ReplaceAll(const QByteArray& text, const QByteArray& replacement, int flags);
    // Replaces the selection when it is a match of the text.
    bool ReplaceSelIfMatch(const QByteArray& text, const QByteArray& replacement, int flags);

private:
    void OnMarginClick(int position, int modifiers, int margin);
    // Searches [start, end) (end < start searches backward); the match start or -1.
    int SearchRange(const QByteArray& text, int flags, int start, int end);
};

#endif
