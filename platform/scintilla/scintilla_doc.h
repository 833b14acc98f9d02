#ifndef QV_PLATFORM_SCINTILLA_SCINTILLA_DOC_H
#define QV_PLATFORM_SCINTILLA_SCINTILLA_DOC_H

#include "platform/framework/document.h"

class CScintillaView;

// A document shown in editor views. The text lives in the views' controls;
// derived documents decide how it is read and written.
class CScintillaDoc : public CDocument {
public:
    // The first editor view of the document, or null.
    CScintillaView* GetView() const;
};

#endif
