/*
 * Tests main window commands and shell pieces: the Help page chosen by language and shown in one
 * shared help window with web links passed to the desktop, the messages for a help file that is
 * missing or cannot be read, the About box and its link, numbering of new documents, a saved
 * screenshot, the size of new script windows, and the status bar's lock key panes. OpenRequests
 * installs a shell open handler for its lifetime, so URL opens are recorded instead of reaching
 * the desktop.
 */
#include "tests/app/app_fixture.h"

#include "app/about_dlg.h"
#include "app/fractal_script_view.h"
#include "app/help_window.h"
#include "app/log_bar.h"
#include "platform/system/lock_keys.h"
#include "platform/system/shell_open.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QPalette>
#include <QUrl>
#include <vector>

using ShellTest = AppTest;

namespace {

// Catches the desktop's open requests while it lives.
struct OpenRequests {
    OpenRequests() {
        // Returning true reports each request as handled.
        SetShellOpenHandler([this](const QUrl& url) {
            urls.push_back(url);
            return true;
        });
    }
    // Clearing the handler on destruction keeps later tests from recording into a dead object.
    ~OpenRequests() { SetShellOpenHandler({}); }
    std::vector<QUrl> urls;
};

} // namespace

TEST_F(ShellTest, HelpShowsThePageOfTheLanguageBesideTheProgramInAWindowOfItsOwn) {
    OpenRequests opened;
    // The answer queued for the "not found" box expected next.
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    frame->Run(CommandId::Help);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text, "Help file \"" + dir.path() + "/Quorvane.html\" not found!");
    EXPECT_EQ(dialogs.MessageBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(CHelpWindow::Instance(), nullptr);

    WriteFile("Quorvane.html", "<html><head><title>Quorvane Help</title></head><body>"
                               "<a href=\"https://quorvane.example/\">site</a></body></html>");
    // A language ID is set, but only the English page exists, so it is shown.
    g_nLangID = 1049;
    frame->Run(CommandId::Help);
    CHelpWindow* help = CHelpWindow::Instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->source().toLocalFile(), dir.path() + "/Quorvane.html") << "no Russian file: English";
    EXPECT_EQ(help->windowTitle(), "Quorvane Help");
    // Emitting anchorClicked stands for a click on the page's link.
    emit help->anchorClicked(QUrl("https://quorvane.example/"));
    ASSERT_EQ(opened.urls.size(), 1u) << "web addresses go to the desktop";
    EXPECT_EQ(opened.urls[0].toString(), "https://quorvane.example/");

    // Once the localised page exists, the same language shows it in the same window.
    WriteFile("Quorvane.ru.html", "<html><head><title>Справка</title></head></html>");
    frame->Run(CommandId::Help);
    EXPECT_EQ(CHelpWindow::Instance(), help) << "one window serves every Help command";
    EXPECT_EQ(help->source().toLocalFile(), dir.path() + "/Quorvane.ru.html");
    EXPECT_EQ(help->windowTitle(), "Справка");
    // A language with no page of its own reads the English one.
    g_nLangID = 1031;
    frame->Run(CommandId::Help);
    EXPECT_EQ(help->source().toLocalFile(), dir.path() + "/Quorvane.html") << "German reads the English help";
    // Still one box: no later Help command raised a message.
    EXPECT_EQ(dialogs.MessageBoxes().size(), 1u);
}

TEST_F(ShellTest, HelpSaysWhyAPageThatCannotBeReadDoesNotOpen) {
    // A directory under the help file's name exists but cannot be read, so the message gives the
    // reason.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Quorvane.html"));
    dialogs.AnswerMessageBox(QMessageBox::Ok);
    frame->Run(CommandId::Help);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].text,
              "Help file \"" + dir.path() +
                  "/Quorvane.html\" cannot be opened:\nfile to open is a directory");
    EXPECT_EQ(dialogs.MessageBoxes()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(CHelpWindow::Instance(), nullptr);
}

TEST_F(ShellTest, AboutBoxShowsTheVersionAndOpensTheLink) {
    OpenRequests opened;
    QString version;
    // The callback runs while the About box is modal; returning Accepted closes it.
    dialogs.AnswerDialog([&](QDialog& dialog) {
        auto& about = dynamic_cast<CAboutDlg&>(dialog);
        version = about.VersionText();
        EXPECT_EQ(about.Link()->cursor().shape(), Qt::PointingHandCursor);
        // The link starts at the colour 0, 0, 238 and takes the palette's highlight colour while
        // hovered.
        EXPECT_EQ(about.Link()->palette().color(QPalette::WindowText), QColor(0, 0, 238));
        about.SetHover(true);
        EXPECT_EQ(about.Link()->palette().color(QPalette::WindowText),
                  about.Link()->palette().color(QPalette::Highlight));
        // Clicking the link sends one https request to the desktop.
        about.OnLinkClicked();
        return int(QDialog::Accepted);
    });
    frame->Run(CommandId::HelpAbout);
    EXPECT_EQ(version, "Quorvane Version 1.7.6");
    ASSERT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(opened.urls[0].scheme(), "https");
}

TEST_F(ShellTest, NewDocumentsAreEmptyAndNumbered) {
    frame->Run(CommandId::FileNew);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Fractal2") << "the start-up document took number 1";
    EXPECT_STREQ(ActiveDoc()->GetScriptText().Text(), "");
    EXPECT_FALSE(ActiveDoc()->fromSample);
    frame->Run(CommandId::FileNew);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Fractal3");
}

TEST_F(ShellTest, ScreenshotOfTheMainWindowWithADocumentAndTheLog) {
    // Log text gives the screenshot some content.
    g_pLogBar->AppendText(L"building: First\nfinished: 1 sec 500 ms\n", -1);
    frame->ActiveChild()->showMaximized();
    ProcessEvents();
    const QImage shot = frame->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), frame->size());
    // The image goes beside the output folder, so it survives the test's temporary folder.
    const QString folder = QStringLiteral(QV_OUTPUT_DIR "/../test-artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/main_window.png"));
}

TEST_F(ShellTest, NewScriptWindow_OpensLargeEnoughToShowAScript) {
    frame->resize(1400, 1100);
    ProcessEvents();
    frame->Run(CommandId::FileNew);
    ProcessEvents();
    const QWidget* editor = &ActiveDoc()->GetScriptView()->GetCtrl();
    const QFontMetrics metrics(QFont(QStringLiteral("Courier New"), 11));
    // At least 72 'M' widths across and 25 lines down in 11-point Courier New, the editor's font.
    EXPECT_GE(editor->width(), 72 * metrics.horizontalAdvance(QLatin1Char('M'))) << editor->width();
    EXPECT_GE(editor->height(), 25 * metrics.lineSpacing()) << editor->height();

    // A small main window holds the whole of a new one.
    frame->resize(600, 450);
    ProcessEvents();
    frame->Run(CommandId::FileNew);
    ProcessEvents();
    // The viewport is the room a child window must fit in.
    const QRect area = frame->GetMDIClient()->viewport()->rect();
    EXPECT_TRUE(area.contains(frame->ActiveChild()->geometry()))
        << frame->ActiveChild()->width() << "x" << frame->ActiveChild()->height();
}

TEST_F(ShellTest, StatusBar_LeavesOutTheLockKeyPanesWhereTheDisplayDoesNotReportThem) {
    // A precondition: under the offscreen platform no lock keys are reported, so only the caps and
    // num panes are absent while the line pane stays.
    ASSERT_FALSE(LockKeysReported()) << "Qt's offscreen platform tells nothing of the lock keys";
    QStatusBar* bar = frame->GetStatusBar();
    EXPECT_NE(bar->findChild<QLabel*>(QStringLiteral("linePane")), nullptr);
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("capsPane")), nullptr);
    EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("numPane")), nullptr);
}
