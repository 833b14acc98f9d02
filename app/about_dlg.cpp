#include "app/about_dlg.h"

#include "app/resource.h"
#include "i18n/translator.h"
#include "platform/framework/resources.h"
#include "platform/system/shell_open.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent)
    : CDialog(IDD_ABOUTBOX, parent), m_strLink(QStringLiteral("https://quorvane.example/")) {}

void CAboutDlg::CreateControls() {
    setWindowTitle(QStringLiteral("About Quorvane"));
    // Controls join this layout in the order they are made.
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel;
    icon->setPixmap(AfxFindIcon(IDR_MAINFRAME).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    AddControl(IDC_ABOUTBOX_VERSION, new QLabel);
    m_pLink = AddControl(IDC_URL_LABEL, new QLabel);
    m_pLink->setCursor(Qt::PointingHandCursor);
    m_pLink->installEventFilter(this);
    AddControl(IDC_ABOUTBOX_VLS, new QLabel(QStringLiteral("Graph-directed fractals in three dimensions")));
    AddControl(IDC_ABOUTBOX_AUTHORS, new QLabel(QStringLiteral("Written by the Quorvane developers")));
    layout->addWidget(new QLabel(QStringLiteral("Scripts in, pictures out.")));
    AddButton(IDOK, QStringLiteral("OK"), true);
}

bool CAboutDlg::OnInitDialog() {
    SetHover(false);
    m_pLink->setText(m_strLink);
    const bool result = CDialog::OnInitDialog();
    SetDlgItemText(IDC_ABOUTBOX_VERSION, QStringLiteral("Quorvane Version 1.7.6"));
    (g_pTranslator ? g_pTranslator : GetTranslator())->TranslateItem(this, "ABOUTBOX", 0);
    if (g_nLangID == unsigned(kLangIdRussian)) {
        SetDlgItemText(IDC_ABOUTBOX_VLS, QStringLiteral("Графо-направленные фракталы в трёх измерениях"));
        SetDlgItemText(IDC_ABOUTBOX_AUTHORS, QStringLiteral("Авторы: разработчики Quorvane"));
    }
    return result;
}

void CAboutDlg::SetHover(bool hover) {
    m_bHover = hover;
    if (!m_pLink)
        return;
    QPalette palette = m_pLink->palette();
    const QColor normal(kLinkColor & 0xFF, (kLinkColor >> 8) & 0xFF, (kLinkColor >> 16) & 0xFF);
    palette.setColor(QPalette::WindowText, hover ? palette.color(QPalette::Highlight) : normal);
    m_pLink->setPalette(palette);
}

void CAboutDlg::OnLinkClicked() {
    ShellOpen(m_strLink);
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pLink) {
        switch (event->type()) {
        case QEvent::Enter:
            SetHover(true);
            break;
        case QEvent::Leave:
            SetHover(false);
            break;
        case QEvent::MouseButtonRelease:
            OnLinkClicked();
            return true;
        default:
            break;
        }
    }
    return CDialog::eventFilter(watched, event);
}
