#ifndef QV_APP_FRACTAL_DOC_H
#define QV_APP_FRACTAL_DOC_H

#include "platform/framework/wnd.h"
#include "platform/scintilla/scintilla_doc.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class BuildContext;
class BuildJob;
class Digraph;
class QPainter;
class QTimer;
class CFractalBitmapView;
class CFractalScriptView;
class Corvex;
class QThread;
class RefStringBuffer;
class VideoRecorder;

// One recorded frame as the image window shows it, copied out of the pixel buffer that the worker
// goes on rendering into.
struct FrameCopy {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 24;
    std::uint32_t stride = 4;
    std::vector<unsigned char> pixels; // rows bottom-up, as in the build context
};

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
    // The worker's body; 1 when an animation build ended before its run, else 0.
    static unsigned BuildThreadProc(BuildJob& job);
    // The run itself; tests put a stand-in here (a worker that ignores the stop flag, say).
    using RunFunction = bool (*)(Digraph& engine);
    static RunFunction s_runScript;

    // Status texts: the text, stage Idle, and a refresh of the main frame's status
    // (sent when sendNow, else posted). Interface thread; the worker goes through its job.
    void SetStatus(const char* text, bool sendNow);
    // The 250 ms status timer of the main frame, and a refresh now. Any thread; never waits.
    void StartProgressTimer();
    // What the main frame shows for the document: progress and status, or the title while minimised.
    QString GetProgressText();
    QString GetStatusText() const;
    // IMAGE_READY: opens or updates the image window.
    void ShowImageWindow();
    // True while the messages of the build with this number are still wanted.
    bool IsCurrentBuild(std::uint32_t serial) const { return serial == buildSerial; }

    // Recording of animation builds; a failed start ends the build before its run.
    // StartVideo() asks for the AVI file and opens the recorder on the interface thread, before
    // the worker starts; StartVideo(job) hands the frames to it on the worker.
    bool StartVideo();
    static bool StartVideo(BuildJob& job);
    static void StopVideo(BuildJob& job);
    // The last recorded frame, or null: the image window shows it in place of the pixel buffer.
    void SetFrameCopy(std::shared_ptr<const FrameCopy> copy);
    std::shared_ptr<const FrameCopy> GetFrameCopy() const;

    // The image window's side of the document: the display copy, drawing and the selection.
    void UpdateImageBuffer();
    void ClearImageBuffer();
    bool DrawImage(QPainter& painter);
    void DrawSelection(QPainter* painter);
    void ShowSelection(bool show);
    void OnSelectionStart(QPoint point, int button);
    void OnSelectionDrag(QPoint point, int flags);
    void OnSelectionEnd();
    QString GetPointInfo(int x, int y) const;

    // Image Size: fixed sizes, the custom size dialog, or the image window's size.
    void OnImageSize(UINT id);
    void OnUpdateImageSize(CCmdUI* ui);

    // Samples: Previous (32802), Next (32803) and the Samples menu items
    // (34000 + catalog entry). Also called with a new document by the
    // application when no document is open.
    void OnSample(UINT id);
    void LoadFirstSample();
    void OnUpdateSampleNav(CCmdUI* ui);
    void ResetForSample();

    // Save Bitmap As (32812): the image of the last build as a BMP, PNG or ICO file.
    void OnSaveBitmapAs();
    void OnUpdateSaveBitmapAs(CCmdUI* ui);

    void OnUpdateFileSave(CCmdUI* ui);
    void OnUpdateBuild(CCmdUI* ui);
    void OnUpdateStopBuild(CCmdUI* ui);

    // Non-null exactly while a build runs.
    std::atomic<QThread*> worker{nullptr};
    // Engine of the last build, owned.
    Corvex* engine = nullptr;
    // Shared with the running build's worker, which keeps it alive when the document lets go.
    std::shared_ptr<BuildContext> context;
    // The image view, not owned; null while the document has none.
    CFractalBitmapView* bitmapView = nullptr;
    // The recorder of an animation build, owned from the file's choice until the worker starts,
    // which takes it over.
    VideoRecorder* recorder = nullptr;
    // Frames recorded so far by the running animation build; -1 while none records.
    std::atomic<std::int32_t> recordedFrames{-1};
    // The display copy of the image.
    QImage displayBitmap;
    std::int32_t displayWidth = 1;
    std::int32_t displayHeight = 1;
    bool imageShown = false;
    // The requested size comes from the size commands, not from the image window.
    bool fixedSize = false;
    // Written by the worker (through SetStatus) and read by the interface: guarded by statusLock.
    QString statusText;
    mutable std::mutex statusLock;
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
    // Counts the builds started; a build given up also moves it on.
    std::uint32_t buildSerial = 0;

private:
    void StartWorker();
    // Lets the running worker go on alone; the document takes fresh state at once.
    void AbandonBuild();
    // Keeps a Stop alive until the run has seen it (the run clears the stop flag when it begins).
    void RepeatStopRequest();

    std::shared_ptr<BuildJob> m_job;
    mutable std::mutex m_frameCopyLock;
    std::shared_ptr<const FrameCopy> m_frameCopy;
    std::unique_ptr<QTimer> m_stopRepeat;
};

// The build's TextChangedCallback: the engine rewrote the script (user data: the build's job).
void OnScriptTextChanged(void* job);
// The renderer's memory budget from the physical memory: the larger of the available and a
// quarter of the total, at least 102400 bytes.
std::int64_t BuildMemoryBudget(std::uint64_t totalPhys, std::uint64_t availPhys);
// Inserts "Icon Files (*.ico)|*.ico|" into a file-dialog filter at the position (clamped to it).
QString AddIconFilter(const QString& filter, qsizetype position);
// A document's title without its extension, as the default name of an exported file.
QString DefaultImageName(const QString& title);

// The document whose view was activated last; the status bar shows its progress.
extern CFractalDoc* g_pActiveDoc;
// Set while the interface thread waits for a worker to end; the log then only collects text.
extern std::atomic<bool> g_bStopWait;

#endif
