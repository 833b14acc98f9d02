#ifndef QV_APP_FRACTAL_SCRIPT_VIEW_H
#define QV_APP_FRACTAL_SCRIPT_VIEW_H

#include "platform/scintilla/scintilla_ctrl.h"
#include "platform/scintilla/scintilla_view.h"

#include <string>

class CChildFrame;
class CFractalDoc;

// The words the editor shows in the keyword style (keyword set 0 of the "cpp"
// lexer). Every word is a keyword of the script language, but not every
// keyword of the language is here.
extern const char ScriptKeywords[];

// The view in which the user writes a script: the editor with the script
// language's highlighting and fold margin, bookmarks, margin toggles and the
// caret's line and column in the status bar. The text lives in the editor
// while the user edits, and in the document's build context for a build or
// the file.
class CFractalScriptView : public CScintillaView {
    Q_OBJECT
public:
    using Color = CScintillaCtrl::Color;

    explicit CFractalScriptView(CFractalDoc* doc);

    CFractalDoc* GetDocument() const { return m_doc; }
    CChildFrame* GetParentChildFrame() const;

    // Lexer, keywords, styles, fold margin and fold markers.
    void OnInitialUpdate();
    // Makes the document the active one (the status bar and the log's jumps follow it).
    void OnActivated() override;
    QString DocumentTitle() const override;
    QPrinter* Printer() override;
    // The engine rewrote the script: the editor shows the document's text again, with nothing to undo.
    void ReloadText();

    void SetStyle(int style, Color fore, Color back = 0xFFFFFF);
    void DefineMarker(int marker, int symbol, Color fore, Color back);
    void SetScriptKeywords();
    void EnableScriptFolding();

    void OnToggleMarker();
    void OnFindNextMarker();
    void OnFindPrevMarker();
    void OnViewLineNumbers();
    void OnViewSelectionMargin();
    void OnViewFoldMargin();
    bool IsLineNumberMarginShown() const;
    bool IsSelectionMarginShown() const;
    bool IsFoldMarginShown() const;
    // The caret's line and column, 1-based.
    void ShowCaretPosition();

    // The caret to a 1-based line and column (0 or less: the line's start),
    // the window to the front and the focus to the editor; nothing for a line
    // outside the text.
    void GoToLine(int line, int column);

    // Sets the editor text without touching the document's modified flag,
    // and forgets the undo history.
    void LoadText(const char* text);

    // A new script window opens at this size (within the main window): a script's width and a page of it.
    QSize sizeHint() const override;

private:
    void ToggleMargin(int margin, int width);
    void GoToMarker(int line);
    // The document and the commands follow the text and the selection.
    void TextOrSelectionChanged();

    CFractalDoc* m_doc;
    bool m_bLoading = false;
};

// Replaces every CR LF by LF; a lone CR stays.
void ConvertCrLfToLf(std::string& text);

// The editor's text with LF line ends.
std::string ScriptEditorText(CFractalScriptView& view);
// The editor's text, with LF line ends, into the document's build context (nothing for null).
// Never while the document builds: the worker reads that text in place.
void StoreScriptText(CFractalScriptView* view);
// The build context's text into the editor, with no undo history (nothing for null).
void LoadScriptText(CFractalScriptView* view);
// The caret of the active document's script to a 1-based line and column.
void GoToScriptLine(int line, int column);

#endif
