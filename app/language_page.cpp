#include "app/language_page.h"

#include "app/options_sheet.h"
#include "i18n/text_tags.h"
#include "i18n/translator.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr char kSection[] = "OPTIONS_LANGUAGE";

} // namespace

CLanguagePage::CLanguagePage(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(QStringLiteral("Language"))), m_comboBox(new QComboBox),
      m_nStartLanguage(TheTranslator()->GetLanguage()) {
    setWindowTitle(QStringLiteral("Select &Language"));
    TagText(this, kSection, "CAPTION");
    TagText(m_label, kSection, "LANGUAGE_LABEL");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    m_comboBox->setMaxVisibleItems(12);
    // The label and the list stay at the top left of a page that the dialog makes
    // as large as its largest page.
    layout->addWidget(m_comboBox, 0, Qt::AlignLeft);
    layout->addStretch();
    // The names are each language's own, never translated.
    for (const std::u16string& name : TheTranslator()->GetLanguageNames())
        m_comboBox->addItem(QString::fromStdU16String(name));
    m_comboBox->setCurrentIndex(TheTranslator()->GetLanguage());
    RetranslateTexts(this);
    // Connected after the list is filled: only the user's choices switch the language.
    connect(m_comboBox, &QComboBox::currentIndexChanged, this, &CLanguagePage::OnSelChangeLanguage);
}

void CLanguagePage::OnSelChangeLanguage() {
    TheTranslator()->SetLanguage(m_comboBox->currentIndex());
    emit LanguageChosen();
}

void CLanguagePage::Rejected() {
    if (TheTranslator()->GetLanguage() != m_nStartLanguage)
        TheTranslator()->SetLanguage(m_nStartLanguage);
}

void CLanguagePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        RetranslateTexts(this);
    QWidget::changeEvent(event);
}
