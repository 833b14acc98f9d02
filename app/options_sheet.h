#ifndef QV_APP_OPTIONS_SHEET_H
#define QV_APP_OPTIONS_SHEET_H

#include "platform/modal/modal.h" // callers run the dialog with RunModal

#include <QDialog>

class CLanguagePage;
class CVideoCodecOptionsPage;
class QPushButton;
class QTabWidget;

// The page that was active when the Options dialog last closed ("TabIndex").
extern int g_nOptionsTab;

// The Options dialog: the language page, then the video compression page, on
// tabs, with OK and Cancel. It opens on the page last closed on; a page is
// filled when it first shows, and OK and Cancel reach only the pages shown.
class COptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit COptionsDialog(QWidget* parent);
    ~COptionsDialog() override;

    // The dialog's caption and buttons, its tabs and its pages in the current language.
    void Retranslate();

    // Every shown page checks its data before any applies it, so that a refusal
    // leaves nothing half done; the page that refused comes to the front.
    void accept() override;
    void reject() override;

    QTabWidget* Tabs() const { return m_pTabs; }
    CLanguagePage* LanguagePage() const { return m_pLanguagePage; }
    CVideoCodecOptionsPage* CodecPage() const { return m_pCodecPage; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The page at the index becomes current; the codec page fills when first shown.
    void ShowPage(int index);

    QTabWidget* m_pTabs;
    CLanguagePage* m_pLanguagePage;
    CVideoCodecOptionsPage* m_pCodecPage;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};

#endif
