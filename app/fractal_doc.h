#ifndef QV_APP_FRACTAL_DOC_H
#define QV_APP_FRACTAL_DOC_H

#include "platform/framework/wnd.h"
#include "platform/scintilla/scintilla_doc.h"

#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

class BuildContext;
class CFractalBitmapView;
class CFractalScriptView;
class Corvex;
class QThread;
class RefStringBuffer;
class VideoRecorder;

// One script: its text, the build context that carries it to the engine and
// back, the engine of the last build, and the windows that show it (one script
// view, at most one image view).
class CFractalDoc : public CScintillaDoc {
public:
    CFractalDoc();
    ~CFractalDoc() override;

    void DeleteContents() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;
    bool CanCloseFrame(CFrameWnd* frame) override;

    // The first view of the document that is a script view, or null.
    CFractalScriptView* GetScriptView() const;
    // The script text as the editor stores and loads it.
    RefStringBuffer& GetScriptText();

    bool IsBuilding() const { return worker.load() != nullptr; }

    // The build protocol: Build (F7), Stop (Shift+F7), and the watchdog that
    // every close goes through. True from StopBuild when no worker runs any
    // more; false only when the user chose Cancel, offered when askCancel is set.
    void OnBuild();
    void OnStopBuild();
    bool StopBuild(bool askCancel);

    // Samples: Previous (32802), Next (32803) and the Samples menu items
    // (34000 + catalog entry). Also called with a new document by the
    // application when no document is open.
    void OnSample(UINT id);
    void LoadFirstSample();
    void OnUpdateSampleNav(CCmdUI* ui);
    void ResetForSample();

    void OnUpdateFileSave(CCmdUI* ui);
    void OnUpdateBuild(CCmdUI* ui);
    void OnUpdateStopBuild(CCmdUI* ui);

    // Non-null exactly while a build runs.
    std::atomic<QThread*> worker{nullptr};
    // Engine of the last build, owned.
    Corvex* engine = nullptr;
    std::unique_ptr<BuildContext> context;
    // The image view, not owned; null while the document has none.
    CFractalBitmapView* bitmapView = nullptr;
    // Exists only during an animation build, owned.
    VideoRecorder* recorder = nullptr;
    // The display copy of the image.
    QImage displayBitmap;
    std::int32_t displayWidth = 1;
    std::int32_t displayHeight = 1;
    bool imageShown = false;
    // The requested size comes from the size commands, not from the image window.
    bool fixedSize = false;
    QString statusText;
    // Handles of the main frame and of the script view, taken at every Build;
    // the worker posts to them.
    HWND mainFrameWnd = 0;
    HWND scriptViewWnd = 0;
    struct {
        std::int32_t x = 0;
        std::int32_t y = 0;
    } scrollPosition;
    std::atomic<bool> interrupted{false};
    std::int32_t sizeCommand = 32765;
    // The text came from a sample and has not been saved since.
    bool fromSample = false;
    // The document is closing, or the interface waits for its worker.
    std::atomic<bool> closing{false};
};

// The document whose view was activated last; the status bar shows its progress.
extern CFractalDoc* g_pActiveDoc;
// Set while the interface thread waits for a worker to end; the log then only collects text.
extern std::atomic<bool> g_bStopWait;

#endif
