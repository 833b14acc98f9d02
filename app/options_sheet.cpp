#include "app/options_sheet.h"

#include "app/language_page.h"
#include "i18n/translator.h"
#include "video/options/video_codec_options_page.h"

#include <QWidget>

std::function<void()> g_translateMenus;

namespace {

constexpr int kLanguageDialog = 155;
constexpr int kCodecDialog = 154;
constexpr int kTabTextMax = 255;

CTranslator* translator() {
    return g_pTranslator ? g_pTranslator : GetTranslator();
}

} // namespace

COptionsPropertySheet::COptionsPropertySheet(QWidget* parent)
    : CPropertySheet(QStringLiteral("Options"), parent), m_pLanguagePage(new CLanguagePage(this)),
      m_pCodecPage(new CVideoCodecOptionsPage) {
    AddPage(m_pLanguagePage);
    AddPage(m_pCodecPage);
    SetActivePage(g_nOptionsTab);
}

bool COptionsPropertySheet::OnInitDialog() {
    const bool result = CPropertySheet::OnInitDialog();
    for (UINT id : {ID_APPLY_NOW, ID_HELP_BUTTON})
        if (QWidget* button = GetDlgItem(id))
            button->hide();
    Translate();
    return result;
}

void COptionsPropertySheet::Translate() {
    CTranslator* t = translator();
    t->TranslateWindow(this, "OPTIONS_DLG");
    const int dialogs[] = {kLanguageDialog, kCodecDialog};
    for (int tab = 0; tab < 2; ++tab) {
        const char* key = t->GetIdName(dialogs[tab]);
        if (!key)
            continue;
        const QString text = GetTabText(tab).left(kTabTextMax);
        const char16_t* read = Utf16Of(text);
        const char16_t* found = t->Translate(key, "CAPTION", read, read);
        if (found != read)
            SetTabText(tab, QStringOf(found));
    }
    for (int tab = 0; tab < 2; ++tab)
        if (CPropertyPage* page = GetPage(tab); page && page->IsCreated())
            t->TranslateDialog(page, dialogs[tab]);
}

void COptionsPropertySheet::OnDestroy() {
    g_nOptionsTab = GetActiveIndex();
}
