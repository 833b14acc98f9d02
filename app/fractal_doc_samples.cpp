#include "app/fractal_doc.h"

#include "app/fractal_script_view.h"
#include "app/main_frame.h"
#include "app/resource.h"
#include "engine/build_context.h"
#include "platform/framework/doc_template.h"
#include "script/build_session.h"
#include "script/sample_catalog.h"

void CFractalDoc::ResetForSample() {
    session->ReleaseEngine();
    SetModifiedFlag(false);
    ClearPathName();
}

void CFractalDoc::LoadFirstSample() {
    OnSample(ID_SAMPLES_FIRSTSAMPLE + UINT(SampleCatalog::EntryOfSample(0)));
}

void CFractalDoc::OnSample(UINT id) {
    const int count = SampleCatalog::Count();
    CFractalDoc* target = this;
    // Edits, a file of its own and a running build are never replaced by a sample.
    if (IsModified() || !GetPathName().isEmpty() || IsBuilding()) {
        CDocTemplate* docTemplate = GetDocTemplate();
        target = docTemplate ? dynamic_cast<CFractalDoc*>(docTemplate->OpenDocumentFile(QString())) : nullptr;
        if (!target)
            return;
    }
    if (g_nSampleIndex >= count)
        g_nSampleIndex = count - 1;
    int entry;
    if (id == ID_BUILD_PREV_SAMPLE) {
        if (g_nSampleIndex > 0)
            --g_nSampleIndex;
        entry = SampleCatalog::EntryOfSample(g_nSampleIndex);
    } else if (id == ID_BUILD_NEXT_SAMPLE) {
        if (g_nSampleIndex < count - 1)
            ++g_nSampleIndex;
        entry = SampleCatalog::EntryOfSample(g_nSampleIndex);
    } else {
        entry = int(id) - int(ID_SAMPLES_FIRSTSAMPLE);
        g_nSampleIndex = SampleCatalog::SampleOrdinal(entry);
    }

    target->ResetForSample();
    target->context->ClearBitmap();
    target->fromSample = SampleCatalog::LoadSampleText(target->context->text, entry);
    if (target->fromSample)
        LoadScriptText(target->GetScriptView());
    const char* name = SampleCatalog::EntryName(entry);
    target->SetTitle(name ? QString::fromLocal8Bit(name) : QStringLiteral("Affine System"));
    // Previous and Next build at once; a menu choice only when Auto Build is on.
    if (target->fromSample && (g_bAutoBuild || id < ID_SAMPLES_FIRSTSAMPLE))
        target->OnBuild();
}

void CFractalDoc::OnUpdateSampleNav(CCmdUI* ui) {
    const int count = SampleCatalog::Count();
    if (IsBuilding())
        ui->Enable(false);
    else if (ui->m_nID == ID_BUILD_PREV_SAMPLE)
        ui->Enable(g_nSampleIndex > 0);
    else
        ui->Enable(g_nSampleIndex < count - 1);
}
