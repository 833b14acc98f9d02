#ifndef QV_APP_LANGUAGE_PAGE_H
#define QV_APP_LANGUAGE_PAGE_H

#include "platform/framework/property_sheet.h"

class COptionsPropertySheet;
class QComboBox;

// The Options page on which the user chooses the language; the choice shows
// in the sheet at once, reaches the menus with OK and is taken back by Cancel.
class CLanguagePage : public CPropertyPage {
public:
    static constexpr UINT IDD = 155;
    static constexpr UINT IDC_LANGUAGE_COMBOBOX = 1020;
    static constexpr UINT IDC_LANGUAGE_LABEL = 1021;

    explicit CLanguagePage(COptionsPropertySheet* sheet);

    bool DoDataExchange(bool save) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSelChangeLanguage();

    QComboBox* ComboBox() const { return m_comboBox; }

protected:
    void CreateControls() override;

private:
    QComboBox* m_comboBox = nullptr;
    int m_nStartLanguage = 0;
    COptionsPropertySheet* m_pSheet;
};

#endif
