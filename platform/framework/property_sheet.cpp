/*
 * Shows a modal dialog of tabbed pages and builds each page in two stages. A page's controls are
 * made when the sheet makes its own, and its OnInitDialog runs the first time the page becomes
 * current. Until the tab widget exists, the active index lives in m_nStartPage; after that, the
 * tab widget's current index is the only record. Pages must be added before CreateControls,
 * because tabs are made once, from the pages present at that moment. OK checks every created page
 * before any of them applies its data. Cancel reaches only pages that were created.
 */
#include "platform/framework/property_sheet.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QTabWidget>

CPropertyPage::CPropertyPage(UINT templateId, const QString& caption)
    : QWidget(nullptr), CWnd(this), m_nIDTemplate(templateId) {
    SetDlgCtrlID(templateId);
    setWindowTitle(caption);
}

void CPropertyPage::CreateControls() {}

void CPropertyPage::EnsureControls() {
    if (m_bControlsMade)
        return;
    // The flag is set before CreateControls runs, so a re-entrant call cannot build the controls
    // twice.
    m_bControlsMade = true;
    CreateControls();
}

void CPropertyPage::EnsureCreated() {
    if (m_bCreated)
        return;
    // Marked before OnInitDialog runs, so that a tab change caused from inside initialisation does
    // not initialise the page again.
    m_bCreated = true;
    EnsureControls();
    OnInitDialog();
}

bool CPropertyPage::OnInitDialog() {
    // By default the page's data is loaded into its controls.
    DoDataExchange(false);
    return true;
}

void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
bool CPropertyPage::OnSetActive() {
    return true;
}
bool CPropertyPage::OnKillActive() {
    // By default the controls are saved back into the data, so a DoDataExchange override that
    // returns false keeps the user on the page and blocks OK.
    return DoDataExchange(true);
}
bool CPropertyPage::DoDataExchange(bool) {
    return true;
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int startPage)
    : CDialog(0, parent), m_nStartPage(startPage) {
    setWindowTitle(caption);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->m_pSheet = this;
    // The sheet becomes the page's Qt parent, which is how it comes to own the page. The page
    // stays hidden until addTab takes it in.
    page->setParent(this);
    page->hide();
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    // Returns null for any index outside 0..count-1, so callers use it as their range check.
    return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

int CPropertySheet::GetActiveIndex() const {
    // Before the tabs exist, this reports the start page as it was asked for, even if it is out of
    // range; OnInitDialog falls back to 0 in that case.
    return m_pTabs ? m_pTabs->currentIndex() : m_nStartPage;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(GetActiveIndex());
}

bool CPropertySheet::SetActivePage(int index) {
    if (!GetPage(index))
        return false;
    if (!m_pTabs) {
        m_nStartPage = index;
        return true;
    }
    // If the index differs from the current one, the change signal creates the page and activates
    // it.
    m_pTabs->setCurrentIndex(index);
    return true;
}

QString CPropertySheet::GetTabText(int index) const {
    if (m_pTabs)
        return m_pTabs->tabText(index);
    // Before the tabs exist, the page title is returned; it is the same text that addTab later
    // uses.
    return GetPage(index) ? GetPage(index)->windowTitle() : QString();
}

void CPropertySheet::SetTabText(int index, const QString& text) {
    // Only an existing tab widget keeps the text.
    if (m_pTabs)
        m_pTabs->setTabText(index, text);
}

void CPropertySheet::CreateControls() {
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    layout->addWidget(m_pTabs);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    layout->addLayout(buttons);
    for (auto [id, text] : {std::pair{UINT(IDOK), "OK"}, std::pair{UINT(IDCANCEL), "Cancel"},
                            std::pair{ID_APPLY_NOW, "&Apply"}, std::pair{ID_HELP_BUTTON, "Help"}}) {
        // Buttons are direct children of the sheet, in this order, like the controls of a dialog.
        QPushButton* button = AddButton(id, QString::fromLatin1(text), id == UINT(IDOK));
        // Each button is taken out of the vertical layout and put in the row after the stretch, so
        // the buttons sit right-aligned in the order listed.
        layout->removeWidget(button);
        buttons->addWidget(button);
    }
    // Every page has its controls from the start, so that the sheet is sized for
    // the largest one; a page is still initialised only when first shown.
    for (CPropertyPage* page : m_pages) {
        page->EnsureControls();
        m_pTabs->addTab(page, page->windowTitle());
    }
    // Connected only after all tabs are added, because adding the first tab already makes index 0
    // current. That early change must not initialise page 0 during CreateControls.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (CPropertyPage* page = GetPage(index)) {
            page->EnsureCreated();
            page->OnSetActive();
        }
    });
}

bool CPropertySheet::OnInitDialog() {
    // A start page out of range falls back to 0; with no pages, nothing is initialised. Example:
    // startPage 5 with 3 pages gives 0.
    const int start = GetPage(m_nStartPage) ? m_nStartPage : 0;
    if (CPropertyPage* page = GetPage(start)) {
        page->EnsureCreated();
        m_pTabs->setCurrentIndex(start);
        // With a start of 0, the tab widget is already on that page and emits no change, so
        // OnSetActive is called directly here.
        page->OnSetActive();
    }
    return true;
}

void CPropertySheet::OnOK() {
    // Every shown page checks its data before any page applies it, so that a
    // refusal leaves nothing half done; the refusing page comes to the front.
    std::vector<int> order{GetActiveIndex()};
    // The check order is the active page first, then the rest by index. Example: active 1 of 3
    // gives the order 1, 0, 2.
    for (int i = 0; i < GetPageCount(); ++i)
        if (i != order.front())
            order.push_back(i);
    for (int index : order) {
        CPropertyPage* page = GetPage(index);
        // Pages never shown are not asked. The first refusal stops the loop, and no page's OnOK
        // has run yet.
        if (page && page->IsCreated() && !page->OnKillActive()) {
            SetActivePage(index);
            return;
        }
    }
    // Pages apply their data in index order, whatever order they were checked in.
    for (CPropertyPage* page : m_pages)
        if (page->IsCreated())
            page->OnOK();
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
    for (CPropertyPage* page : m_pages)
        if (page->IsCreated())
            page->OnCancel();
    EndDialog(IDCANCEL);
}

void CPropertySheet::OnDestroy() {}

int CPropertySheet::DoModal() {
    const int result = CDialog::DoModal();
    // Runs after the modal loop returns, however the sheet closed.
    OnDestroy();
    return result;
}
