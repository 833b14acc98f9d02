/*
 * The script editor view, built on a Scintilla control, and the free functions that move text
 * between it and the document's build context. OnInitialUpdate sets the lexer, styles and fold
 * markers once. The constructor's signal handlers mark the document modified and keep the status
 * bar and the actions current. StoreScriptText and LoadScriptText copy the text with LF line ends,
 * and LoadText's m_bLoading flag keeps a load from counting as an edit.
 */
#include "app/fractal_script_view.h"

#include "app/child_frame.h"
#include "app/fractal_app.h"
#include "app/fractal_doc.h"
#include "app/main_frame.h"
#include "engine/build_context.h"
#include "i18n/translator.h"
#include "platform/scintilla/find_replace_dlg.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <algorithm>

using Ctrl = CScintillaCtrl;

const char ScriptKeywords[] =
    "camera position direction vertical fov stereo antialiasing ambient tracing_depth section screen_size "
    "weight power background reflect_background background_opacity clear_lights light color spot_angles "
    "attenuation shadows attachment diffuse specular metall do echo else for if while build set randState "
    "rnd save_frame fps angles degree radian id scale rotate translate reflect matrix affine2d stretch "
    "inverse bound empty sin cos tan atan atan2 arg ln log exp sqrt abs rnd sign max min int PI E true false";

namespace {

// Bookmarks use marker 0; MarkerGet, MarkerNext and MarkerPrevious take its bit.
constexpr int kBookmark = 0;
constexpr int kBookmarkMask = 1 << kBookmark;
constexpr int kLineNumberMargin = 0;
constexpr int kSymbolMargin = 1;
constexpr int kFoldMargin = 2;
constexpr int kDefaultFontPoints = 11;
// What a new script window shows of the text.
constexpr int kVisibleColumns = 80;
constexpr int kVisibleLines = 30;

} // namespace

CFractalScriptView::CFractalScriptView(CFractalDoc* doc) : m_doc(doc) {
    // Any change of the text by the user makes the document modified.
    connect(&GetCtrl(), &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                // Only inserts and deletes count, and none made while LoadText sets the text.
                if (!m_bLoading && (type & (Ctrl::SC_MOD_INSERTTEXT | Ctrl::SC_MOD_DELETETEXT)) && m_doc)
                    m_doc->SetModifiedFlag();
            });
    // Undo, Cut, Copy, Select All and the caret's pane follow the text and the selection.
    connect(&GetCtrl(), &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { TextOrSelectionChanged(); });
}

CChildFrame* CFractalScriptView::GetParentChildFrame() const {
    return qobject_cast<CChildFrame*>(parentWidget());
}

void CFractalScriptView::TextOrSelectionChanged() {
    CMainFrame* main = TheMainFrame();
    // Only the view of the active child frame updates the status bar and the actions.
    if (!main || !main->ActiveChild() || main->ActiveChild()->GetView() != this)
        return;
    ShowCaretPosition();
    main->UpdateActions();
}

QString CFractalScriptView::DocumentTitle() const {
    return m_doc ? m_doc->GetTitle() : QString();
}

QPrinter* CFractalScriptView::Printer() {
    return TheApp() ? TheApp()->GetPrinter() : nullptr;
}

bool CFractalScriptView::IsLineNumberMarginShown() const {
    return GetCtrl().GetMarginWidthN(kLineNumberMargin) != 0;
}

bool CFractalScriptView::IsSelectionMarginShown() const {
    return GetCtrl().GetMarginWidthN(kSymbolMargin) != 0;
}

bool CFractalScriptView::IsFoldMarginShown() const {
    return GetCtrl().GetMarginWidthN(kFoldMargin) != 0;
}

void CFractalScriptView::OnInitialUpdate() {
    CScintillaCtrl& edit = GetCtrl();
    edit.SetLexer(Ctrl::SCLEX_CPP);
    SetScriptKeywords();

    edit.StyleSetFore(Ctrl::STYLE_DEFAULT, 0x000000);
    edit.StyleSetBack(Ctrl::STYLE_DEFAULT, 0xFFFFFF);
    edit.StyleSetSize(Ctrl::STYLE_DEFAULT, kDefaultFontPoints);
    edit.StyleSetFont(Ctrl::STYLE_DEFAULT, "Courier New");
    // StyleClearAll copies the default style to every style, so it comes after the default's
    // settings and before the colours below.
    edit.StyleClearAll();

    constexpr Color kComment = 0x008000;
    // Style numbers are the cpp lexer's. Colours are 0xBBGGRR, so 0x800000 is dark blue.
    SetStyle(0, 0x000000);  // default
    SetStyle(1, kComment);  // block comment
    SetStyle(2, kComment);  // line comment
    SetStyle(3, kComment);  // doc comment
    SetStyle(15, kComment); // doc line comment
    SetStyle(17, kComment); // doc comment keyword
    SetStyle(18, kComment); // doc comment keyword error
    SetStyle(4, 0x808000);  // number
    SetStyle(5, 0x800000);  // keyword
    edit.StyleSetBold(5, true);
    SetStyle(6, 0x800080);  // string
    SetStyle(11, 0x000000); // identifier
    SetStyle(9, 0x000080);  // preprocessor line
    SetStyle(10, 0x008080); // operator

    // 16 pixels wide, clickable, and showing only the fold markers.
    edit.SetMarginWidthN(kFoldMargin, 16);
    edit.SetMarginSensitiveN(kFoldMargin, true);
    edit.SetMarginTypeN(kFoldMargin, Ctrl::SC_MARGIN_SYMBOL);
    edit.SetMarginMaskN(kFoldMargin, int(Ctrl::SC_MASK_FOLDERS));
    EnableScriptFolding();

    // A blue minus on an open block, a black plus on a folded one, no lines for the body.
    DefineMarker(Ctrl::SC_MARKNUM_FOLDEROPEN, Ctrl::SC_MARK_MINUS, 0xFFFFFF, 0xFF0000);
    DefineMarker(Ctrl::SC_MARKNUM_FOLDER, Ctrl::SC_MARK_PLUS, 0xFFFFFF, 0x000000);
    DefineMarker(Ctrl::SC_MARKNUM_FOLDERSUB, Ctrl::SC_MARK_EMPTY, 0xFFFFFF, 0x000000);
    DefineMarker(Ctrl::SC_MARKNUM_FOLDERTAIL, Ctrl::SC_MARK_EMPTY, 0xFFFFFF, 0x000000);
    DefineMarker(Ctrl::SC_MARKNUM_FOLDEREND, Ctrl::SC_MARK_EMPTY, 0xFFFFFF, 0x000000);
    DefineMarker(Ctrl::SC_MARKNUM_FOLDEROPENMID, Ctrl::SC_MARK_EMPTY, 0xFFFFFF, 0x000000);
    DefineMarker(Ctrl::SC_MARKNUM_FOLDERMIDTAIL, Ctrl::SC_MARK_EMPTY, 0xFFFFFF, 0x000000);
}

QSize CFractalScriptView::sizeHint() const {
    const QFontMetrics metrics(QFont(QStringLiteral("Courier New"), kDefaultFontPoints));
    // Room for the margins and the scroll bars.
    constexpr int margins = 64;
    // 80 widths of 'M' and 30 line spacings of the editor's font, plus 64 pixels on each axis.
    return {kVisibleColumns * metrics.horizontalAdvance(QLatin1Char('M')) + margins,
            kVisibleLines * metrics.lineSpacing() + margins};
}

void CFractalScriptView::SetStyle(int style, Color fore, Color back) {
    GetCtrl().StyleSetFore(style, fore);
    GetCtrl().StyleSetBack(style, back);
}

void CFractalScriptView::DefineMarker(int marker, int symbol, Color fore, Color back) {
    GetCtrl().MarkerDefine(marker, symbol);
    GetCtrl().MarkerSetFore(marker, fore);
    GetCtrl().MarkerSetBack(marker, back);
}

void CFractalScriptView::SetScriptKeywords() {
    GetCtrl().SetKeyWords(0, ScriptKeywords);
}

void CFractalScriptView::EnableScriptFolding() {
    GetCtrl().SetProperty("fold", "1");
}

void CFractalScriptView::OnActivated() {
    if (m_doc) {
        g_pActiveDoc = m_doc;
        // A build of this document keeps its progress shown after switching windows.
        if (m_doc->IsBuilding())
            m_doc->StartProgressTimer();
    }
    ShowCaretPosition();
    CScintillaView::OnActivated();
}

void CFractalScriptView::ReloadText() {
    CFractalDoc* doc = m_doc;
    if (!doc)
        return;
    const char* rewritten = doc->GetScriptText().Text();
    // Compared before loading, since afterwards the two texts are equal. A null text counts as
    // empty.
    const bool changed = ScriptEditorText(*this) != (rewritten ? rewritten : "");
    LoadScriptText(this);
    // The camera the build wrote into the script is a change the user has not saved.
    if (changed)
        doc->SetModifiedFlag();
}

void CFractalScriptView::LoadText(const char* text) {
    // The flag is up only during SetText, so the SCN_MODIFIED handler skips this change. Clearing
    // the undo history keeps undo from bringing back the old text.
    m_bLoading = true;
    GetCtrl().SetText(text ? text : "");
    GetCtrl().EmptyUndoBuffer();
    m_bLoading = false;
}

void CFractalScriptView::OnToggleMarker() {
    CScintillaCtrl& edit = GetCtrl();
    const int line = edit.LineFromPosition(edit.GetCurrentPos());
    if (edit.MarkerGet(line) & kBookmarkMask)
        edit.MarkerDelete(line, kBookmark);
    else
        edit.MarkerAdd(line, kBookmark);
}

void CFractalScriptView::GoToMarker(int line) {
    // The marker searches give -1 when no line has the bookmark.
    if (line < 0) {
        QApplication::beep();
        return;
    }
    CScintillaCtrl& edit = GetCtrl();
    edit.GotoLine(line);
}

void CFractalScriptView::OnFindNextMarker() {
    CScintillaCtrl& edit = GetCtrl();
    // The search starts one line below the caret, so the caret's own bookmark is not found again.
    GoToMarker(edit.MarkerNext(edit.LineFromPosition(edit.GetCurrentPos()) + 1, kBookmarkMask));
}

void CFractalScriptView::OnFindPrevMarker() {
    CScintillaCtrl& edit = GetCtrl();
    const int line = edit.LineFromPosition(edit.GetCurrentPos()) - 1;
    // Line -1 would search from the end of the text.
    GoToMarker(line < 0 ? -1 : edit.MarkerPrevious(line, kBookmarkMask));
}

void CFractalScriptView::ToggleMargin(int margin, int width) {
    CScintillaCtrl& edit = GetCtrl();
    // Toggles between hidden (0) and the given width.
    edit.SetMarginWidthN(margin, edit.GetMarginWidthN(margin) == 0 ? width : 0);
}

void CFractalScriptView::OnViewLineNumbers() {
    ToggleMargin(kLineNumberMargin, 32);
}

void CFractalScriptView::OnViewSelectionMargin() {
    ToggleMargin(kSymbolMargin, 16);
}

void CFractalScriptView::OnViewFoldMargin() {
    ToggleMargin(kFoldMargin, 16);
}

void CFractalScriptView::ShowCaretPosition() {
    const CScintillaCtrl& edit = GetCtrl();
    const int position = edit.GetCurrentPos();
    if (CMainFrame* main = TheMainFrame())
        main->ShowCaretPosition(edit.LineFromPosition(position) + 1, edit.GetColumn(position) + 1);
}

void CFractalScriptView::GoToLine(int line, int column) {
    CScintillaCtrl& edit = GetCtrl();
    if (line < 1 || line > edit.GetLineCount())
        return;
    int position = edit.PositionFromLine(line - 1);
    // A column past the line's end (tabs counted wider than a byte) stays on the line.
    if (column >= 1)
        position = std::min(position + (column - 1), edit.GetLineEndPosition(line - 1));
    edit.GotoPos(position);
    if (CChildFrame* frame = GetParentChildFrame())
        frame->ActivateFrame();
    edit.setFocus();
}

void ConvertCrLfToLf(std::string& text) {
    std::string::size_type out = 0;
    // Compacts in place; out never passes in. "a\r\nb" becomes "a\nb".
    for (std::string::size_type in = 0; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n')
            continue;
        text[out++] = text[in];
    }
    text.resize(out);
}

std::string ScriptEditorText(CFractalScriptView& view) {
    CScintillaCtrl& edit = view.GetCtrl();
    const int length = edit.GetLength();
    std::string text(std::size_t(length) + 1, '\0');
    // GetText writes at most length bytes plus a terminator. The resize cuts at the first NUL, so
    // any text after an embedded NUL is lost.
    edit.GetText(length + 1, text.data());
    text.resize(std::char_traits<char>::length(text.c_str()));
    ConvertCrLfToLf(text);
    return text;
}

void StoreScriptText(CFractalScriptView* view) {
    if (!view)
        return;
    CFractalDoc* doc = view->GetDocument();
    if (!doc)
        return;
    const std::string text = ScriptEditorText(*view);
    RefStringBuffer& target = doc->GetScriptText();
    // One extra byte for the terminator AssignText copies.
    target.Reserve(std::uint64_t(text.size()) + 1);
    target.AssignText(text.c_str());
}

void LoadScriptText(CFractalScriptView* view) {
    if (!view)
        return;
    CFractalDoc* doc = view->GetDocument();
    view->LoadText(doc ? doc->GetScriptText().Text() : "");
}

void GoToScriptLine(int line, int column) {
    // The active document's script view; nothing without one.
    if (!g_pActiveDoc)
        return;
    if (CFractalScriptView* view = g_pActiveDoc->GetScriptView())
        view->GoToLine(line, column);
}
