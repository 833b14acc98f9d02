#ifndef QV_APP_ABOUT_DLG_H
#define QV_APP_ABOUT_DLG_H

#include "platform/framework/dialog.h"

#include <QString>

class QLabel;

// The About box: program icon, version, the web site link and the authors.
class CAboutDlg : public CDialog {
    Q_OBJECT
public:
    static constexpr unsigned kLinkColor = 0xEE0000; // 0xBBGGRR: blue 238

    explicit CAboutDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnLinkClicked();
    // The link turns to the highlight colour while the mouse is over it.
    void SetHover(bool hover);
    bool IsHover() const { return m_bHover; }

    QString m_strLink;

protected:
    void CreateControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_bHover = false;
    QLabel* m_pLink = nullptr;
};

#endif
