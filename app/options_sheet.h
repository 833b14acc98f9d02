#ifndef QV_APP_OPTIONS_SHEET_H
#define QV_APP_OPTIONS_SHEET_H

#include "platform/framework/property_sheet.h"

#include <functional>

class CLanguagePage;
class CVideoCodecOptionsPage;

// The page that was active when the Options sheet last closed ("TabIndex").
extern int g_nOptionsTab;

// Brings the application's menus into the current language; start-up sets it
// to the application's menu translation.
extern std::function<void()> g_translateMenus;

// The Options dialog: the language page, then the video compression page.
class COptionsPropertySheet : public CPropertySheet {
public:
    explicit COptionsPropertySheet(QWidget* parent);

    // The sheet's caption and buttons, its tabs and the pages already shown.
    void Translate();

    bool OnInitDialog() override;
    void OnDestroy() override;

    CLanguagePage* LanguagePage() const { return m_pLanguagePage; }
    CVideoCodecOptionsPage* CodecPage() const { return m_pCodecPage; }

private:
    CLanguagePage* m_pLanguagePage;
    CVideoCodecOptionsPage* m_pCodecPage;
};

#endif
