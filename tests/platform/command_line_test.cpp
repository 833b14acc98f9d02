/*
 * Checks how command-line arguments become a shell command with a file name and a printer name. It
 * also checks that processing the command fails for a file that cannot be opened, while an empty
 * command line creates a new numbered document.
 */
#include "tests/platform/framework_fixture.h"

// Trace of the table: no argument gives FileNew, a lone path gives FileOpen, "/p" and a file give
// FilePrint, "-pt" with a file and a printer gives FilePrintTo, and "-dde" gives FileDDE.
TEST(CommandLine, ArgumentsBecomeShellCommands) {
    const struct {
        QStringList args;
        CCommandLineInfo::ShellCommand command;
        const char* file;
        const char* printer;
    } cases[] = {
        {{}, CCommandLineInfo::FileNew, "", ""},
        {{"/home/u/tree.qvrb"}, CCommandLineInfo::FileOpen, "/home/u/tree.qvrb", ""},
        {{"/p", "a.qvrb"}, CCommandLineInfo::FilePrint, "a.qvrb", ""},
        {{"-pt", "a.qvrb", "Laser"}, CCommandLineInfo::FilePrintTo, "a.qvrb", "Laser"},
        {{"-dde"}, CCommandLineInfo::FileDDE, "", ""},
    };
    CWinApp app("Test");
    for (const auto& c : cases) {
        CCommandLineInfo info;
        app.ParseCommandLine(info, c.args);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(info.m_strPrinterName, c.printer);
    }
}

using ShellCommandTest = FrameworkTest;

TEST_F(ShellCommandTest, OpenFailsForFileThatCannotBeOpened) {
    CCommandLineInfo info;
    app->ParseCommandLine(info, {dir.filePath("missing.qvrb")});
    EXPECT_FALSE(app->ProcessShellCommand(info));
    // info is reset to defaults, so the second parse starts from empty fields.
    app->ParseCommandLine(info = CCommandLineInfo(), {});
    EXPECT_TRUE(app->ProcessShellCommand(info));
    // The first command failed because TestDoc refuses paths ending in "missing.qvrb". The new
    // document takes the first number.
    EXPECT_EQ(frame->GetActiveDocument()->GetTitle(), "Fractal1");
}
