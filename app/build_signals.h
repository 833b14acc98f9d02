#ifndef QV_APP_BUILD_SIGNALS_H
#define QV_APP_BUILD_SIGNALS_H

#include "script/build_session.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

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

// The desktop program's listener of one build. Its calls come on the worker: it records the frames
// of an animation there, since the pixels change with the next frame, and hands every event on as a
// signal, which queued connections bring to the interface thread. It only emits, so it may go on
// whichever thread lets it go last; the worker keeps it, and the session it runs, until it ends.
class BuildSignals : public QObject, public BuildListener {
    Q_OBJECT
public:
    BuildSignals(std::shared_ptr<BuildSession> session, std::unique_ptr<VideoRecorder> recorder);
    ~BuildSignals() override;

    void OnRunStarted() override;
    void OnScriptRewritten() override;
    bool OnFrame() override;
    void OnImageReady() override;
    // Closes the recording, if any, before the document hears that the build is over.
    void OnFinished(const BuildReport& report) override;

    const std::shared_ptr<BuildSession> session;
    // The size asked for when the build started; a document that gives the build up keeps asking
    // for it (the script may change the context's while it runs).
    std::int32_t requestedWidth = 0;
    std::int32_t requestedHeight = 0;

signals:
    void runStarted();
    void scriptRewritten();
    // A frame to show, once the recorder has had it, with how many frames the file then holds.
    void frameRecorded(std::shared_ptr<const FrameCopy> frame, std::int32_t frames);
    void imageReady();
    void finished(BuildReport report);

private:
    std::unique_ptr<VideoRecorder> m_recorder;
};

#endif
