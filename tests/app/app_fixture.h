#ifndef QV_TESTS_APP_APP_FIXTURE_H
#define QV_TESTS_APP_APP_FIXTURE_H

#include "app/fractal_app.h"
#include "app/child_frame.h"
#include "app/fractal_doc.h"
#include "app/main_frame.h"
#include "engine/build_context.h"
#include "platform/modal/prompts.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QToolBar>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The whole program on Qt's offscreen platform: settings and data in a fresh
// temporary folder that also stands for the program's folder (with the test
// samples file in it), started as from the command line.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program over the same folder, with these command-line arguments.
    bool StartApp(const QStringList& arguments = {});
    // Closes the main window as the program's end does, saving the settings.
    void StopApp();

    // The shipped Russian and German files beside the program, so that a saved language holds.
    void CopyLanguageFiles();
    // The folder's samples file: the test catalog, or this text.
    void WriteSamples(const std::string& text);
    QString ProgramFolder() const { return dir.path(); }
    QString WriteFile(const QString& name, const QByteArray& content);
    static QByteArray ReadFile(const QString& path);

    CFractalDoc* ActiveDoc() const;
    std::vector<CFractalDoc*> Documents() const;
    QStringList MenuBarTitles() const;
    // Opens the menu bar's popup with this title as the user would, and returns it.
    QMenu* OpenPopup(const QString& title) const;
    // A command's action with its state as it is now.
    QAction* ActionOf(CommandId id) const;
    // The key pressed in the main window: the command that has it as a shortcut runs when enabled.
    // False when no command has the key.
    bool PressShortcut(QKeyCombination key) const;
    static void ProcessEvents();
    // Processes events until no document builds and the build's posted messages have arrived;
    // false when a build still runs after the timeout.
    bool WaitForBuilds(int timeoutMs = 60000) const;

    QTemporaryDir dir;
    std::unique_ptr<CFractalApp> app;
    CMainFrame* frame = nullptr;
    ScriptedDialogs dialogs;
};

#endif
