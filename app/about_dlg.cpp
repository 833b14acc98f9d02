/*
 * Builds the About dialog: the constructor stacks the icon, version, link, description, authors, a
 * fixed line and an OK button in a vertical layout, then calls Retranslate to fill the caption and
 * the two translated labels. A LanguageChange event runs Retranslate again. The link label is a
 * plain QLabel made to act like a hyperlink. The dialog filters its events, recolouring it through
 * SetHover on enter and leave, and opening m_strLink with ShellOpen on a mouse release.
 */
#include "app/about_dlg.h"

#include "i18n/text_tags.h"
#include "i18n/translator.h"
#include "platform/system/shell_open.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kDescription[] = "Graph-directed fractals in three dimensions";
const char kAuthors[] = "Written by the Quorvane developers";

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent), m_strLink(QStringLiteral("https://quorvane.example/")) {
    setWindowTitle(QStringLiteral("About Quorvane"));
    TagText(this, "ABOUTBOX", "CAPTION");
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel;
    icon->setPixmap(QIcon(QStringLiteral(":/res/quorvane.png")).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    m_pVersion = new QLabel(QStringLiteral("Quorvane Version 1.7.6"));
    layout->addWidget(m_pVersion);
    m_pLink = new QLabel(m_strLink);
    m_pLink->setCursor(Qt::PointingHandCursor);
    // The dialog filters the label's events, so hover and click are handled in eventFilter without
    // a label subclass.
    m_pLink->installEventFilter(this);
    layout->addWidget(m_pLink);
    m_pDescription = new QLabel;
    layout->addWidget(m_pDescription);
    m_pAuthors = new QLabel;
    layout->addWidget(m_pAuthors);
    layout->addWidget(new QLabel(QStringLiteral("Scripts in, pictures out.")));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    SetHover(false);
    // Runs last, because it writes the description and authors labels created above.
    Retranslate();
}

void CAboutDlg::Retranslate() {
    RetranslateTexts(this);
    const bool russian = g_nLangID == unsigned(kLangIdRussian);
    m_pDescription->setText(russian ? QStringLiteral("Графо-направленные фракталы в трёх измерениях")
                                    : QString::fromLatin1(kDescription));
    m_pAuthors->setText(russian ? QStringLiteral("Авторы: разработчики Quorvane")
                                : QString::fromLatin1(kAuthors));
}

QString CAboutDlg::VersionText() const {
    return m_pVersion->text();
}
QString CAboutDlg::DescriptionText() const {
    return m_pDescription->text();
}
QString CAboutDlg::AuthorsText() const {
    return m_pAuthors->text();
}

void CAboutDlg::SetHover(bool hover) {
    m_bHover = hover;
    QPalette palette = m_pLink->palette();
    // The constant keeps red in the low byte: 0xEE0000 unpacks to red 0, green 0, blue 0xEE.
    const QColor normal(kLinkColor & 0xFF, (kLinkColor >> 8) & 0xFF, (kLinkColor >> 16) & 0xFF);
    palette.setColor(QPalette::WindowText, hover ? palette.color(QPalette::Highlight) : normal);
    m_pLink->setPalette(palette);
}

void CAboutDlg::OnLinkClicked() {
    ShellOpen(m_strLink);
}

void CAboutDlg::changeEvent(QEvent* event) {
    // The texts are redone before the base class sees the event.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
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
            // Returning true consumes the release; Enter and Leave still go on to the base filter
            // below.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
