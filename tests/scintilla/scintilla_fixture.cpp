/*
 * Creates the editors the Scintilla tests use, each one shown and made the active view, and
 * removes them with the shared dialog at teardown.
 */
#include "tests/scintilla/scintilla_fixture.h"

#include "platform/scintilla/find_replace_dlg.h"
#include "tests/gui_environment.h"

#include <QCoreApplication>

void ScintillaTest::TearDown() {
    // The dialog is held at class level by CScintillaView, so it is deleted here before the next
    // test starts.
    if (CScintillaFindReplaceDlg* dialog = CScintillaView::GetFindReplaceDialog())
        delete dialog;
    editors.clear();
    ProcessEvents();
}

TestEditor* ScintillaTest::NewEditor() {
    editors.push_back(std::make_unique<TestEditor>(&printer));
    TestEditor* view = editors.back().get();
    view->resize(400, 300);
    view->show();
    view->OnActivated();
    ProcessEvents();
    return view;
}

void ScintillaTest::ProcessEvents() {
    ProcessPendingEvents();
}
