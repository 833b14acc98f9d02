#include "app/language_page.h"

#include "app/options_sheet.h"
#include "i18n/translator.h"
#include "platform/framework/controls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

namespace {

CTranslator* translator() {
    return g_pTranslator ? g_pTranslator : GetTranslator();
}

} // namespace

CLanguagePage::CLanguagePage(COptionsPropertySheet* sheet)
    : CPropertyPage(IDD, QStringLiteral("Select &Language")), m_pSheet(sheet) {}

void CLanguagePage::CreateControls() {
    AddControl(IDC_LANGUAGE_LABEL, new QLabel(QStringLiteral("Language")));
    auto* combo = AddControl(IDC_LANGUAGE_COMBOBOX, new QComboBox);
    combo->setMaxVisibleItems(12);
    // The label and the list stay at the top left of a page that the sheet makes
    // as large as its largest page.
    layout()->setAlignment(combo, Qt::AlignLeft);
    static_cast<QBoxLayout*>(layout())->addStretch();
}

bool CLanguagePage::DoDataExchange(bool) {
    m_comboBox = qobject_cast<QComboBox*>(FindControl(this, IDC_LANGUAGE_COMBOBOX));
    return true;
}

bool CLanguagePage::OnInitDialog() {
    m_nStartLanguage = translator()->GetLanguage();
    const bool result = CPropertyPage::OnInitDialog();
    translator()->TranslateDialog(this, int(IDD));
    for (const std::u16string& name : translator()->GetLanguageNames())
        m_comboBox->addItem(QString::fromStdU16String(name));
    m_comboBox->setCurrentIndex(translator()->GetLanguage());
    // Connected after the list is filled: only the user's choices switch the language.
    connect(m_comboBox, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeLanguage(); });
    return result;
}

void CLanguagePage::OnSelChangeLanguage() {
    translator()->SetLanguage(m_comboBox->currentIndex());
    m_pSheet->Translate();
}

void CLanguagePage::OnOK() {
    if (translator()->GetLanguage() != m_nStartLanguage && g_translateMenus)
        g_translateMenus();
}

void CLanguagePage::OnCancel() {
    if (translator()->GetLanguage() != m_nStartLanguage)
        translator()->SetLanguage(m_nStartLanguage);
}
