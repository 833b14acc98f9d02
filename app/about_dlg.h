#ifndef QV_APP_ABOUT_DLG_H
#define QV_APP_ABOUT_DLG_H

#include "platform/modal/modal.h" // callers run the dialog with RunModal

#include <QDialog>
#include <QString>

class QLabel;

// The About box: program icon, version, the web site link and the authors.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned kLinkColor = 0xEE0000; // 0xBBGGRR: blue 238

    explicit CAboutDlg(QWidget* parent = nullptr);

    void OnLinkClicked();
    // The link turns to the highlight colour while the mouse is over it.
    void SetHover(bool hover);
    bool IsHover() const { return m_bHover; }

    QString VersionText() const;
    QString DescriptionText() const;
    QString AuthorsText() const;
    QLabel* Link() const { return m_pLink; }

    QString m_strLink;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The caption from the language files; the two lines below the link have a Russian text of their own.
    void Retranslate();

    bool m_bHover = false;
    QLabel* m_pVersion = nullptr;
    QLabel* m_pLink = nullptr;
    QLabel* m_pDescription = nullptr;
    QLabel* m_pAuthors = nullptr;
};

#endif
