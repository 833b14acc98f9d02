/*
 * Builds a two-page sheet whose pages log initialisation, OK and Cancel by their titles, and whose
 * OnDestroy keeps the index of the page active at the close. Answers from the fixture's scripted
 * dialogs drive each modal run. With them the tests check that pages are created only when shown,
 * and that buttons, tabs and page controls are reachable by id and index.
 */
#include "tests/platform/framework_fixture.h"

#include "platform/framework/controls.h"
#include "platform/framework/property_sheet.h"

#include <QComboBox>

namespace {

struct Page : CPropertyPage {
    Page(UINT id, const char* caption, std::vector<std::string>& log)
        : CPropertyPage(id, caption), log(log) {}
    // Control 1020 exists only once the page is created, which lets the second test tell a shown
    // page from an unshown one.
    void CreateControls() override { combo = AddControl(1020, new QComboBox); }
    bool OnInitDialog() override {
        log.push_back("init " + windowTitle().toStdString());
        return CPropertyPage::OnInitDialog();
    }
    void OnOK() override { log.push_back("ok " + windowTitle().toStdString()); }
    void OnCancel() override { log.push_back("cancel " + windowTitle().toStdString()); }
    std::vector<std::string>& log;
    QComboBox* combo = nullptr;
};

struct Sheet : CPropertySheet {
    // start picks the page shown first; Video has index 1.
    Sheet(int start, std::vector<std::string>& log) : CPropertySheet("Options", nullptr, start), log(log) {
        AddPage(new Page(155, "Language", log));
        AddPage(new Page(154, "Video", log));
    }
    void OnDestroy() override { closedOn = GetActiveIndex(); }
    std::vector<std::string>& log;
    int closedOn = -1;
};

} // namespace

using PropertySheetTest = FrameworkTest;

TEST_F(PropertySheetTest, OnlyPagesShownAreInitialisedAndConfirmed) {
    std::vector<std::string> log;
    Sheet sheet(1, log);
    dialogs.AnswerDialog([](CDialog&) { return IDOK; });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // Only Video was shown, so only Video is initialised and gets OK.
    EXPECT_EQ(log, (std::vector<std::string>{"init Video", "ok Video"}));
    EXPECT_EQ(sheet.closedOn, 1);

    log.clear();
    dialogs.AnswerDialog([](CDialog& d) {
        auto& s = dynamic_cast<CPropertySheet&>(d);
        s.SetActivePage(0);
        return IDCANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // Switching to page 0 initialises Language. Video, initialised in the first run, is not
    // initialised again but still gets Cancel.
    EXPECT_EQ(log, (std::vector<std::string>{"init Language", "cancel Language", "cancel Video"}));
    EXPECT_EQ(sheet.closedOn, 0) << "the page active at the close, also after Cancel";
}

TEST_F(PropertySheetTest, ButtonsAndTabsAreReachableByIdAndIndex) {
    std::vector<std::string> log;
    Sheet sheet(0, log);
    dialogs.AnswerDialog([](CDialog& d) {
        auto& s = dynamic_cast<CPropertySheet&>(d);
        std::vector<UINT> buttons;
        for (QWidget* child : ChildWindows(&s))
            if (WindowClassName(child) == "Button")
                buttons.push_back(ControlIdOf(child));
        // The buttons come in this order: OK, Cancel, Apply Now, then 9.
        EXPECT_EQ(buttons, (std::vector<UINT>{IDOK, IDCANCEL, CPropertySheet::ID_APPLY_NOW, 9}));
        s.GetDlgItem(CPropertySheet::ID_APPLY_NOW)->hide();
        EXPECT_EQ(s.GetTabText(1), "Video");
        s.SetTabText(1, "Videokompression");
        EXPECT_EQ(s.GetTabText(1), "Videokompression");
        EXPECT_NE(FindControl(s.GetPage(0), 1020), nullptr);
        // Page 1 was never shown, so it has not been created.
        EXPECT_FALSE(s.GetPage(1)->IsCreated());
        return IDOK;
    });
    sheet.DoModal();
}
