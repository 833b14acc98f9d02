#ifndef QV_PLATFORM_FRAMEWORK_PROPERTY_SHEET_H
#define QV_PLATFORM_FRAMEWORK_PROPERTY_SHEET_H

#include "platform/framework/dialog.h"

#include <QWidget>
#include <vector>

class CPropertySheet;
class QTabWidget;

// One page of a property sheet. Its controls are made with the sheet, which
// takes the size of its largest page; OnInitDialog runs the first time the page
// is shown, and OK and Cancel reach only pages shown.
// OK first asks every shown page's OnKillActive, which may refuse and keep the
// sheet open, and only then runs their OnOK.
class CPropertyPage : public QWidget, public CWnd {
    Q_OBJECT
public:
    CPropertyPage(UINT templateId, const QString& caption);

    UINT GetTemplateId() const { return m_nIDTemplate; }
    bool IsCreated() const { return m_bCreated; }
    CPropertySheet* GetSheet() const { return m_pSheet; }

    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual bool DoDataExchange(bool save);
    bool UpdateData(bool save = true) { return DoDataExchange(save); }

    template <class T> T* AddControl(UINT id, T* control) {
        AddControlTo(this, id, control);
        return control;
    }

protected:
    virtual void CreateControls();

private:
    friend class CPropertySheet;
    void EnsureControls();
    void EnsureCreated();

    UINT m_nIDTemplate;
    bool m_bControlsMade = false;
    bool m_bCreated = false;
    CPropertySheet* m_pSheet = nullptr;
};

// A modal dialog of tabbed pages with the buttons OK (1), Cancel (2),
// Apply (12321) and Help (9). It opens on the start page; its tab texts can be
// read and replaced by index.
class CPropertySheet : public CDialog {
    Q_OBJECT
public:
    static constexpr UINT ID_APPLY_NOW = 12321;
    static constexpr UINT ID_HELP_BUTTON = 9;

    explicit CPropertySheet(const QString& caption, QWidget* parent = nullptr, int startPage = 0);

    // The sheet takes the page; it is deleted with the sheet.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    bool SetActivePage(int index);
    QString GetTabText(int index) const;
    void SetTabText(int index, const QString& text);
    QTabWidget* GetTabControl() const { return m_pTabs; }

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The sheet closes, by OK or by Cancel.
    virtual void OnDestroy();

    int DoModal() override;

protected:
    void CreateControls() override;

private:
    QTabWidget* m_pTabs = nullptr;
    std::vector<CPropertyPage*> m_pages;
    int m_nStartPage;
};

#endif
