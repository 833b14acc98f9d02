/*
 * Fills a document with one of the catalog's sample scripts. OnSample (a menu entry) and
 * OnSampleStep (previous or next) set g_nSampleIndex and go through SampleChosen. SampleChosen
 * picks the target document, resets it, loads the text into the context and the editor, sets the
 * title and builds if asked.
 */
#include "app/fractal_doc.h"

#include "app/fractal_script_view.h"
#include "app/main_frame.h"
#include "app/fractal_app.h"
#include "engine/build_context.h"
#include "script/build_session.h"
#include "script/sample_catalog.h"

void CFractalDoc::ResetForSample() {
    session->ReleaseEngine();
    SetModifiedFlag(false);
    ClearPathName();
}

void CFractalDoc::LoadFirstSample() {
    OnSample(SampleCatalog::EntryOfSample(0));
}

void CFractalDoc::OnSampleStep(int step) {
    const int count = SampleCatalog::Count();
    // A stale index is pulled inside the catalog and steps stop at both ends: with 3 samples, an
    // index of 5 becomes 2 and Next leaves it there.
    if (g_nSampleIndex >= count)
        g_nSampleIndex = count - 1;
    if (step < 0 && g_nSampleIndex > 0)
        --g_nSampleIndex;
    else if (step > 0 && g_nSampleIndex < count - 1)
        ++g_nSampleIndex;
    // Previous and Next build at once.
    SampleChosen(SampleCatalog::EntryOfSample(g_nSampleIndex), true);
}

void CFractalDoc::OnSample(int entry) {
    g_nSampleIndex = SampleCatalog::SampleOrdinal(entry);
    // A menu choice builds only when Auto Build is on.
    SampleChosen(entry, g_bAutoBuild);
}

void CFractalDoc::SampleChosen(int entry, bool build) {
    CFractalDoc* target = this;
    // Edits, a file of its own and a running build are never replaced by a sample.
    if (IsModified() || !GetPathName().isEmpty() || IsBuilding()) {
        CFractalApp* app = TheApp();
        // When no new document opens, the choice is dropped.
        target = app ? app->OpenNewDocument() : nullptr;
        if (!target)
            return;
    }
    target->ResetForSample();
    target->context->ClearBitmap();
    // The editor, the title and the build follow only a text that loaded.
    target->fromSample = SampleCatalog::LoadSampleText(target->context->text, entry);
    if (target->fromSample)
        LoadScriptText(target->GetScriptView());
    const char* name = SampleCatalog::EntryName(entry);
    target->SetTitle(name ? QString::fromLocal8Bit(name) : QStringLiteral("Affine System"));
    if (target->fromSample && build)
        target->OnBuild();
}
