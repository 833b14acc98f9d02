#ifndef QV_PLATFORM_SCINTILLA_SCINTILLA_VIEW_H
#define QV_PLATFORM_SCINTILLA_SCINTILLA_VIEW_H

#include <QString>
#include <QWidget>
#include <functional>

class CScintillaCtrl;
class CScintillaFindReplaceDlg;
class QPainter;
class QPrinter;
class QRect;

// Answers the print dialog (preview false) or stands in for the preview window (preview true) in
// place of the user (for tests): may set up the printer and returns true to print. An empty
// handler restores the dialogs.
using PrintDialogHandler = std::function<bool(QPrinter& printer, bool preview)>;
void SetPrintDialogHandler(PrintDialogHandler handler);
PrintDialogHandler GetPrintDialogHandler();

// A view that is one Scintilla control filling the view. It handles the Edit
// commands (Undo, Cut, Copy, Paste, Select All, Find, Find Next, Replace),
// and Print, Print Direct and Print Preview of the editor's text with a
// header ("%1 - Printed on %2": title and date, string 130) and a footer
// ("Page %1") on every page.
class CScintillaView : public QWidget {
    Q_OBJECT
public:
    explicit CScintillaView(QWidget* parent = nullptr);
    ~CScintillaView() override;

    CScintillaCtrl& GetCtrl() const { return *m_pEdit; }

    // The view's window became the active one: it owns an open Find or Replace dialog.
    virtual void OnActivated();
    // The title in the printed header, and the printer that printing uses.
    virtual QString DocumentTitle() const;
    virtual QPrinter* Printer();

    // Printing: preparing asks for the printer (false cancels), then the
    // pages are printed between beginning and ending.
    virtual bool OnPreparePrinting(QPrinter& printer, bool direct);
    virtual void OnBeginPrinting(QPrinter& printer);
    virtual void OnEndPrinting(QPrinter& printer);
    // Prints the editor's text (the printer's page range, when one is set);
    // the number of pages printed.
    int PrintTo(QPrinter& printer);
    QString GetPrintHeader() const;
    QString GetPrintFooter(int page) const;

    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();

    void OnEditFind();
    void OnEditReplace();
    // Find Next: the last search again, or the Find dialog when there was none.
    void OnEditRepeat();

    // Requests of the Find and Replace dialogs.
    void OnFindNext(const CScintillaFindReplaceDlg& dialog);
    void OnReplaceSel(const CScintillaFindReplaceDlg& dialog);
    void OnReplaceAll(const CScintillaFindReplaceDlg& dialog);
    // Searches from the selection and selects the match; false (after the
    // not-found signal) when there is none.
    bool FindText(const QString& text, bool down, int flags);
    // The search found nothing: beeps.
    virtual void OnTextNotFound(const QString& text);
    // The Find or Replace dialog is about to show, made anew or shown again;
    // the place to put its texts into the interface language. Does nothing here.
    virtual void OnShowFindReplaceDialog(CScintillaFindReplaceDlg& dialog);

    // The dialog that is open, if any.
    static CScintillaFindReplaceDlg* GetFindReplaceDialog();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void ShowFindReplaceDialog(bool findOnly);
    void Print(bool direct);
    void PrintPage(QPainter& painter, QRect& area, int page, bool drawing) const;
    void RememberSearch(const CScintillaFindReplaceDlg& dialog);

    CScintillaCtrl* m_pEdit;
};

#endif
