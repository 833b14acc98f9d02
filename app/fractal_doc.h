#ifndef QV_APP_FRACTAL_DOC_H
#define QV_APP_FRACTAL_DOC_H

#include "app/build_signals.h"
#include "app/commands.h"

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
class CChildFrame;
class CFractalBitmapView;
class CFractalScriptView;
class QThread;
class RefStringBuffer;
class VideoRecorder;

// One script: its title, path and modified flag, its text, the build context that carries it to
// the engine and back, the engine of the last build, and the windows that show it (one script
// view, at most one image view). It tells the main window when its state changes, so that the
// commands follow.
class CFractalDoc : public QObject {
    Q_OBJECT
public:
    CFractalDoc();
    ~CFractalDoc() override;

    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Sets the path and, from its file name, the title; adds it to the recent files when asked.
    void SetPathName(const QString& path, bool addToRecent = true);
    // Forgets the path (the title stays).
    void ClearPathName() { m_strPathName.clear(); }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true);

    // The views and their windows, in the order they were made.
    void AddView(QWidget* view);
    void RemoveView(QWidget* view);
    std::vector<CChildFrame*> Frames() const;
    // The views show the document anew (a new image, say).
    void UpdateAllViews();
    // The titles of the document's windows and of the main window.
    void UpdateFrameTitles();

    bool OnNewDocument();
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // Closes every window of the document, stops its build and deletes it.
    void OnCloseDocument();
    void DeleteContents();
    // Asked before a window closes: the last script window asks to save and stops the build.
    bool CanCloseFrame(CChildFrame* frame);
    bool IsLastScriptFrame(const CChildFrame* frame) const;
    // Asks "Save changes to ...?" when modified: Yes saves, No goes on, Cancel stops.
    bool SaveModified();
    // Saves to the path, or asks for one (Save As) when there is none; true when saved.
    bool DoFileSave();
    bool DoSave(const QString& path, bool replace = true);
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileClose();

    // The script view, or null.
    CFractalScriptView* GetScriptView() const { return scriptView; }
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
    void OnImageSize(CommandId id);

    // Samples: Previous (-1) and Next (+1), and a Samples menu item (its catalog entry). Also
    // called with a new document by the application when no document is open.
    void OnSampleStep(int step);
    void OnSample(int entry);
    void LoadFirstSample();
    void ResetForSample();

    // Save Bitmap As: the image of the last build as a BMP, PNG or ICO file.
    void OnSaveBitmapAs();

    // Non-null exactly while a build runs. Interface thread only: the worker's end clears it
    // through a queued signal, or the watchdog when the thread has ended.
    QThread* worker = nullptr;
    // The document's builds: the build context and the engine of the last build. Shared with the
    // running build's worker, which keeps it alive when the document lets go.
    std::shared_ptr<BuildSession> session;
    // The session's build context, sharing the session's lifetime.
    std::shared_ptr<BuildContext> context;
    // The views, not owned; null while the document has none.
    CFractalScriptView* scriptView = nullptr;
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
    struct {
        std::int32_t x = 0;
        std::int32_t y = 0;
    } scrollPosition;
    CommandId sizeCommand = CommandId::SizeUseWindow;
    // The text came from a sample and has not been saved since.
    bool fromSample = false;
    // Counts the builds started; a build given up also moves it on, and the events of a build
    // whose number is no longer this one are dropped.
    std::uint32_t buildSerial = 0;

signals:
    // The modified flag, the title, a build's start or end, or the image changed.
    void stateChanged();

private:
    void StartWorker();
    void SampleChosen(int entry, bool build);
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
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    bool m_bClosing = false;
    // Views in the order they were made.
    std::vector<QWidget*> m_views;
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
