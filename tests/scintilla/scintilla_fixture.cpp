#include "tests/scintilla/scintilla_fixture.h"

void ScintillaTest::SetUp() {
    FrameworkTest::SetUp();
    editorTemplate = CDocTemplate::Create<CScintillaDoc, CMDIChildWnd, CScintillaView>(129);
    app->AddDocTemplate(editorTemplate);
}

CScintillaView* ScintillaTest::NewEditor() {
    auto* doc = static_cast<CScintillaDoc*>(editorTemplate->OpenDocumentFile(QString()));
    ProcessEvents();
    return doc ? doc->GetView() : nullptr;
}

CTestCmdUI ScintillaTest::Update(CCmdTarget& target, UINT id) {
    CTestCmdUI ui(id);
    target.OnCmdMsg(id, CmdCode::Update, &ui);
    return ui;
}
