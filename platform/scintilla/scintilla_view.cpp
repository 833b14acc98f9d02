/*
 * Gives each editor view one Scintilla control and handles printing and Find/Replace for it. All
 * views share one Find/Replace dialog and one remembered search, so Find Next in any view repeats
 * the last search, whichever dialog set it. Printing runs prepare, begin, PrintTo and end. PrintTo
 * reserves header and footer space on each page and lets the control fit the text into the rest.
 */
#include "platform/scintilla/scintilla_view.h"

#include "platform/scintilla/find_replace_dlg.h"
#include "platform/scintilla/scintilla_ctrl.h"

#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace {

PrintDialogHandler g_printDialogHandler;

// One dialog and one remembered search for all editor views, so that Find Next
// goes on with the last search in whichever view is active.
QPointer<CScintillaFindReplaceDlg> g_findReplaceDialog;

// The last search as taken from the dialog; down true searches toward the end of the text. Only
// RememberSearch fills it; Find Next and the dialog's starting values read it.
struct SearchState {
    QString findText;
    QString replaceText;
    int flags = 0;
    bool down = true;
};
SearchState g_search;

} // namespace

void SetPrintDialogHandler(PrintDialogHandler handler) {
    g_printDialogHandler = std::move(handler);
}

PrintDialogHandler GetPrintDialogHandler() {
    return g_printDialogHandler;
}

// The control is a child of the view and fills it with no margins, and focus given to the view
// passes on to the control.
CScintillaView::CScintillaView(QWidget* parent) : QWidget(parent), m_pEdit(new CScintillaCtrl(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pEdit);
    setFocusProxy(m_pEdit);
}

// The shared dialog can outlive this view, so its owner is cleared when it still points here.
CScintillaView::~CScintillaView() {
    if (g_findReplaceDialog && g_findReplaceDialog->GetOwner() == this)
        g_findReplaceDialog->SetOwner(nullptr);
}

void CScintillaView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_pEdit->setFocus();
}

void CScintillaView::OnActivated() {
    if (g_findReplaceDialog)
        g_findReplaceDialog->SetOwner(this);
}

QString CScintillaView::DocumentTitle() const {
    return QString();
}

QPrinter* CScintillaView::Printer() {
    return nullptr;
}

CScintillaFindReplaceDlg* CScintillaView::GetFindReplaceDialog() {
    return g_findReplaceDialog.data();
}

// Direct printing skips any dialog. Otherwise the handler, when one is set, answers in place of
// the QPrintDialog, with preview false.
bool CScintillaView::OnPreparePrinting(QPrinter& printer, bool direct) {
    if (direct)
        return true;
    if (g_printDialogHandler)
        return g_printDialogHandler(printer, false);
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void CScintillaView::OnBeginPrinting(QPrinter&) {}
void CScintillaView::OnEndPrinting(QPrinter&) {}

QString CScintillaView::GetPrintHeader() const {
    // Not .arg(): a title holding "%2" must print as it is.
    QString header = QStringLiteral("%1 - Printed on %2");
    // The date is put in before the title, so the title's own text is never searched for
    // placeholders.
    header.replace(QStringLiteral("%2"), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    return header.replace(QStringLiteral("%1"), DocumentTitle());
}

QString CScintillaView::GetPrintFooter(int page) const {
    return QStringLiteral("Page %1").arg(page);
}

// Draws the header at the top of area and the footer at its bottom only when drawing. It always
// shrinks area to the space between them, leaving one line of gap on each side, so skipped pages
// lay out text like printed ones.
void CScintillaView::PrintPage(QPainter& painter, QRect& area, int page, bool drawing) const {
    QFont font(QStringLiteral("Sans Serif"), 9);
    painter.setFont(font);
    const int lineHeight = painter.fontMetrics().height();
    const QRect header(area.left(), area.top(), area.width(), lineHeight);
    const QRect footer(area.left(), area.bottom() - lineHeight, area.width(), lineHeight);
    if (drawing) {
        painter.setPen(Qt::black);
        painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, GetPrintHeader());
        painter.drawLine(header.bottomLeft() + QPoint(0, lineHeight / 4),
                         header.bottomRight() + QPoint(0, lineHeight / 4));
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter, GetPrintFooter(page));
    }
    area.setTop(header.bottom() + lineHeight);
    area.setBottom(footer.top() - lineHeight);
}

int CScintillaView::PrintTo(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    CScintillaCtrl& edit = *m_pEdit;
    // Word wrap when printing makes long lines flow onto the following lines instead of being cut
    // at the margin.
    edit.Call(CScintillaCtrl::SCI_SETPRINTWRAPMODE, CScintillaCtrl::SC_WRAP_WORD);
    const long length = edit.GetLength();
    const QRect pageArea(0, 0, printer.width(), printer.height());
    // Both are 0 when the printer has no page range; then every page is drawn until the text ends.
    const int fromPage = printer.fromPage();
    const int toPage = printer.toPage();
    long position = 0;
    int printed = 0;
    for (int page = 1; toPage == 0 || page <= toPage; ++page) {
        // Pages before fromPage are still formatted without drawing, so that position reaches the
        // start of the first printed page. Example: with range 3-4, pages 1 and 2 are formatted
        // unseen.
        const bool drawing = fromPage == 0 || page >= fromPage;
        if (drawing && printed > 0)
            printer.newPage();
        QRect area = pageArea;
        PrintPage(painter, area, page, drawing);
        // SCI_FORMATRANGE fits the text from position into area, drawing only when wParam is 1,
        // and returns the position after the last character that fit.
        const long next = edit.SendScintilla(CScintillaCtrl::SCI_FORMATRANGE, drawing ? 1UL : 0UL, &painter,
                                             area, position, length);
        if (drawing)
            ++printed;
        // A page too small for a single line would never move on.
        if (next <= position || next >= length)
            break;
        position = next;
    }
    painter.end();
    return printed;
}

void CScintillaView::Print(bool direct) {
    QPrinter* printer = Printer();
    if (!printer || !OnPreparePrinting(*printer, direct))
        return;
    OnBeginPrinting(*printer);
    PrintTo(*printer);
    OnEndPrinting(*printer);
}

void CScintillaView::OnFilePrint() {
    Print(false);
}

void CScintillaView::OnFilePrintDirect() {
    Print(true);
}

void CScintillaView::OnFilePrintPreview() {
    QPrinter* printer = Printer();
    if (!printer)
        return;
    // Here the handler stands in for the preview window: true prints straight to the printer, and
    // no preview is shown.
    if (g_printDialogHandler) {
        if (g_printDialogHandler(*printer, true)) {
            OnBeginPrinting(*printer);
            PrintTo(*printer);
            OnEndPrinting(*printer);
        }
        return;
    }
    QPrintPreviewDialog preview(printer, this);
    // The preview asks for its pages each time it needs them, so every request runs the whole
    // begin, print and end sequence.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
        OnBeginPrinting(*target);
        PrintTo(*target);
        OnEndPrinting(*target);
    });
    preview.exec();
}

void CScintillaView::ShowFindReplaceDialog(bool findOnly) {
    // A dialog of the other kind is deleted and made anew rather than switched.
    if (g_findReplaceDialog && g_findReplaceDialog->IsFindOnly() != findOnly)
        delete g_findReplaceDialog.data();
    if (!g_findReplaceDialog) {
        // The dialog is parented to the top-level window and deleted on close; the QPointer then
        // reads null and the next call builds a new one.
        g_findReplaceDialog = new CScintillaFindReplaceDlg(findOnly, window());
        g_findReplaceDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    CScintillaFindReplaceDlg& dialog = *g_findReplaceDialog;
    dialog.SetOwner(this);
    // A one-line selection is what the user wants to find; otherwise the last search.
    const QByteArray selected = m_pEdit->GetSelText();
    const QString initial =
        (!selected.isEmpty() && !selected.contains('\n')) ? QString::fromUtf8(selected) : g_search.findText;
    dialog.SetFindString(initial);
    dialog.SetReplaceString(g_search.replaceText);
    dialog.SetOptions(g_search.flags & CScintillaCtrl::SCFIND_MATCHCASE,
                      g_search.flags & CScintillaCtrl::SCFIND_WHOLEWORD,
                      g_search.flags & CScintillaCtrl::SCFIND_REGEXP, g_search.down);
    OnShowFindReplaceDialog(dialog);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void CScintillaView::OnEditFind() {
    ShowFindReplaceDialog(true);
}

void CScintillaView::OnEditReplace() {
    ShowFindReplaceDialog(false);
}

void CScintillaView::OnEditRepeat() {
    if (g_search.findText.isEmpty()) {
        OnEditFind();
        return;
    }
    FindText(g_search.findText, g_search.down, g_search.flags);
}

// Copies the dialog's current texts and options into the shared state before each request acts, so
// a later Find Next uses them.
void CScintillaView::RememberSearch(const CScintillaFindReplaceDlg& dialog) {
    g_search.findText = dialog.GetFindString();
    g_search.replaceText = dialog.GetReplaceString();
    g_search.flags = dialog.SearchFlags();
    g_search.down = dialog.SearchDown();
}

bool CScintillaView::FindText(const QString& text, bool down, int flags) {
    if (m_pEdit->FindAndSelect(text.toUtf8(), flags, down))
        return true;
    OnTextNotFound(text);
    return false;
}

void CScintillaView::OnTextNotFound(const QString&) {
    QApplication::beep();
}

void CScintillaView::OnShowFindReplaceDialog(CScintillaFindReplaceDlg&) {}

void CScintillaView::OnFindNext(const CScintillaFindReplaceDlg& dialog) {
    RememberSearch(dialog);
    FindText(g_search.findText, g_search.down, g_search.flags);
}

void CScintillaView::OnReplaceSel(const CScintillaFindReplaceDlg& dialog) {
    RememberSearch(dialog);
    // Replaces only if the selection is still a match, then always searches downward for the next
    // one, whatever direction was chosen.
    m_pEdit->ReplaceSelIfMatch(g_search.findText.toUtf8(), g_search.replaceText.toUtf8(), g_search.flags);
    FindText(g_search.findText, true, g_search.flags);
}

void CScintillaView::OnReplaceAll(const CScintillaFindReplaceDlg& dialog) {
    RememberSearch(dialog);
    // ReplaceAll returns the count; zero means nothing matched and is reported like a failed find.
    if (m_pEdit->ReplaceAll(g_search.findText.toUtf8(), g_search.replaceText.toUtf8(), g_search.flags) == 0)
        OnTextNotFound(g_search.findText);
}
