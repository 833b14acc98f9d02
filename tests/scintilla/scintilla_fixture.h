#ifndef QV_TESTS_SCINTILLA_SCINTILLA_FIXTURE_H
#define QV_TESTS_SCINTILLA_SCINTILLA_FIXTURE_H

#include "platform/scintilla/scintilla_ctrl.h"
#include "platform/scintilla/scintilla_doc.h"
#include "platform/scintilla/scintilla_view.h"
#include "tests/platform/framework_fixture.h"

// The framework's test application with a second template whose documents
// are shown in an editor view.
class ScintillaTest : public FrameworkTest {
protected:
    void SetUp() override;
    // A new document's editor view, in a child frame of the main frame.
    CScintillaView* NewEditor();
    // The state the command's update handler gives it.
    static CTestCmdUI Update(CCmdTarget& target, UINT id);

    CDocTemplate* editorTemplate = nullptr;
};

#endif
