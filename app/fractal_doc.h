#ifndef QV_APP_FRACTAL_DOC_H
#define QV_APP_FRACTAL_DOC_H

#include "app/build_signals.h"
#include "platform/framework/wnd.h"
#include "platform/scintilla/scintilla_doc.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>

class BuildContext;
class BuildSession;
class Digraph;
class QPainter;
class QTimer;
class CFractalBitmapView;
class CFractalScriptView;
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

    bool IsBuilding() const { return worker != nullptr; }
    // The engine of the last build, or null (the session owns it).
    Digraph* GetEngine() const;

    // The build protocol: Build (F7), Stop (Shift+F7), and the watchdog that
    // every close goes through. True from StopBuild when no worker runs any
    // more; false only when the user chose Cancel, offered when askCancel is set.
    void OnBuild();
    void OnStopBuild();
    bool StopBuild(bool askCancel);
    // The run that every build's session gets; tests put a stand-in here (a worker that ignores the
    // stop flag, say).
    static BuildSession::RunFunction s_runScript;

    // Status texts: the text, stage Idle, and a refresh of the main frame's status
    // (sent when sendNow, else posted). Interface thread.
    void SetStatus(const char* text, bool sendNow);
    // The 250 ms status timer of the main frame, and a refresh now. Interface thread.
    void StartProgressTimer();
    // What the main frame shows for the document: progress and status, or the title while minimised.
    QString GetProgressText();
    QString GetStatusText() const;
    // A new image: opens or updates the image window.
    void ShowImageWindow();

    // Recording of animation builds: asks for the AVI file and opens the recorder on the interface
    // thread, before the worker starts, which then records into it; a failed start starts no build.
    bool StartVideo();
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

    // Non-null exactly while a build runs. Interface thread only: the worker's end clears it
    // through a queued signal, or the watchdog when the thread has ended.
    QThread* worker = nullptr;
    // The document's builds: the build context and the engine of the last build. Shared with the
    // running build's worker, which keeps it alive when the document lets go.
    std::shared_ptr<BuildSession> session;
    // The session's build context, sharing the session's lifetime.
    std::shared_ptr<BuildContext> context;
    // The image view, not owned; null while the document has none.
    CFractalBitmapView* bitmapView = nullptr;
    // The recorder of an animation build, owned from the file's choice until the worker starts,
    // which takes it over.
    VideoRecorder* recorder = nullptr;
    // Frames recorded so far by the running animation build; -1 while none records.
    std::int32_t recordedFrames = -1;
    // The display copy of the image.
    QImage displayBitmap;
    std::int32_t displayWidth = 1;
    std::int32_t displayHeight = 1;
    bool imageShown = false;
    // The requested size comes from the size commands, not from the image window.
    bool fixedSize = false;
    QString statusText;
    // The main frame's handle, taken at every Build.
    HWND mainFrameWnd = 0;
    struct {
        std::int32_t x = 0;
        std::int32_t y = 0;
    } scrollPosition;
    std::int32_t sizeCommand = 32765;
    // The text came from a sample and has not been saved since.
    bool fromSample = false;
    // Counts the builds started; a build given up also moves it on, and the events of a build
    // whose number is no longer this one are dropped.
    std::uint32_t buildSerial = 0;

private:
    void StartWorker();
    // The build's events, on the interface thread.
    void OnBuildFinished(std::uint32_t serial, const BuildReport& report);
    void OnWorkerEnded(QThread* thread);
    // A new session, for the first build or after the document let the last one go.
    void NewSession();
    // Lets the running worker go on alone; the document takes fresh state at once.
    void AbandonBuild();
    // Keeps a Stop alive until the run has seen it (the run clears the stop flag when it begins).
    void RepeatStopRequest();

    std::shared_ptr<BuildSignals> m_build;
    // Receives the build's signals on the interface thread; what is still on its way goes with it.
    QObject m_buildReceiver;
    std::shared_ptr<const FrameCopy> m_frameCopy;
    std::unique_ptr<QTimer> m_stopRepeat;
};

// Inserts "Icon Files (*.ico)|*.ico|" into a file-dialog filter at the position (clamped to it).
QString AddIconFilter(const QString& filter, qsizetype position);
// A document's title without its extension, as the default name of an exported file.
QString DefaultImageName(const QString& title);

// The document whose view was activated last; the status bar shows its progress.
extern CFractalDoc* g_pActiveDoc;
// Set while the interface thread waits for a worker to end; the log then only collects text.
extern std::atomic<bool> g_bStopWait;

#endif
