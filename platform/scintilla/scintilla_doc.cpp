/*
 * Finds the document's first view that is an editor view, skipping views of other kinds.
 */
#include "platform/scintilla/scintilla_doc.h"

#include "platform/scintilla/scintilla_view.h"

CScintillaView* CScintillaDoc::GetView() const {
    for (CView* view : GetViews())
        if (auto* editor = dynamic_cast<CScintillaView*>(view))
            return editor;
    return nullptr;
}
