#include "app/options_sheet.h"

#include "app/language_page.h"
#include "i18n/text_tags.h"
#include "video/options/video_codec_options_page.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr char kSection[] = "OPTIONS_DLG";

} // namespace

COptionsDialog::COptionsDialog(QWidget* parent)
    : QDialog(parent), m_pTabs(new QTabWidget), m_pLanguagePage(new CLanguagePage),
      m_pCodecPage(new CVideoCodecOptionsPage), m_pOk(new QPushButton(QStringLiteral("OK"))),
      m_pCancel(new QPushButton(QStringLiteral("Cancel"))) {
    setWindowTitle(QStringLiteral("Options"));
    TagText(this, kSection, "CAPTION");
    auto* layout = new QVBoxLayout(this);
    // Every page has its controls from the start, so that the tabs take the size of the largest.
    m_pTabs->addTab(m_pLanguagePage, m_pLanguagePage->windowTitle());
    m_pTabs->addTab(m_pCodecPage, m_pCodecPage->windowTitle());
    layout->addWidget(m_pTabs);
    auto* buttons = new QDialogButtonBox;
    TagText(m_pOk, kSection, "OK");
    TagText(m_pCancel, kSection, "CANCEL");
    buttons->addButton(m_pOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_pCancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &COptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COptionsDialog::reject);
    layout->addWidget(buttons);
    // Only once in the dialog does a button become its default, the one Enter presses.
    m_pOk->setDefault(true);
    // A remembered index that names no page opens the first.
    ShowPage(g_nOptionsTab >= 0 && g_nOptionsTab < m_pTabs->count() ? g_nOptionsTab : 0);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &COptionsDialog::ShowPage);
    connect(m_pLanguagePage, &CLanguagePage::LanguageChosen, this, &COptionsDialog::Retranslate);
    Retranslate();
}

COptionsDialog::~COptionsDialog() {
    // Kept whichever way the dialog closed.
    g_nOptionsTab = m_pTabs->currentIndex();
}

void COptionsDialog::ShowPage(int index) {
    m_pTabs->setCurrentIndex(index);
    if (m_pTabs->widget(index) == m_pCodecPage)
        m_pCodecPage->Initialise();
}

void COptionsDialog::Retranslate() {
    RetranslateTexts(this);
}

void COptionsDialog::accept() {
    if (m_pCodecPage->IsInitialised() && !m_pCodecPage->Validate()) {
        m_pTabs->setCurrentWidget(m_pCodecPage);
        return;
    }
    if (m_pCodecPage->IsInitialised())
        m_pCodecPage->Apply();
    QDialog::accept();
}

void COptionsDialog::reject() {
    m_pLanguagePage->Rejected();
    QDialog::reject();
}

void COptionsDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
}
