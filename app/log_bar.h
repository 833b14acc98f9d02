#ifndef QV_APP_LOG_BAR_H
#define QV_APP_LOG_BAR_H

#include <QDockWidget>
#include <QFont>
#include <QPlainTextEdit>
#include <QString>
#include <QStringDecoder>
#include <atomic>
#include <mutex>
#include <streambuf>

// The read-only text control of the log. A double click on a line that starts
// with "error: line N" or "warning: line N", optionally followed by ":C", puts
// the caret of the active script at line N, column C.
class CMyEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CMyEdit(QWidget* parent = nullptr);

    // The line and column (0 when none) that a log line points at; false when
    // it is no error or warning line with a line number.
    static bool ParseScriptPosition(const QString& logLine, int& line, int& column);
    // The double click at the point (viewport coordinates), with Qt's button
    // and modifier state: only a plain left double click is examined.
    void OnLButtonDblClk(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The output log: a dock window whose text control shows everything written
// to std::cout and std::cerr, from any thread, while its window exists.
//
// Writers on any thread append to the pending text under a lock; the text
// control is only touched by the interface thread, which shows the pending
// text at once when it wrote it itself and soon after (a queued call) when
// another thread did, so a build's worker never waits for the interface.
// While g_bStopWait is set the text only collects. A final line break is held
// back so that the control has no empty last line. The control keeps the
// newest 200 lines and at most kTextLimit characters, trimming the oldest.
class CLogBar : public QDockWidget, public std::streambuf {
    Q_OBJECT
public:
    static constexpr int kPutAreaSize = 200;
    static constexpr int kMaxLines = 200;
    static constexpr int kTextLimit = 30000;

    // Makes the text control and takes over both standard streams.
    explicit CLogBar(QWidget* parent);
    ~CLogBar() override;

    // Gives the standard streams their previous buffers back.
    void OnDestroy();

    // Appends wide text (a negative length runs to the NUL; a null text is empty).
    void AppendText(const wchar_t* text, int length);
    void AppendText(const QString& text);
    // Appends bytes of the system's multibyte encoding (UTF-8); a character
    // split between two calls is joined.
    void AppendNarrow(const char* text, int length);
    // Empties the control; a line break held back for the last line is
    // dropped with it, so the next text starts on the first line.
    void Clear();
    // Caret to the start of the last line, scrolled into view, so that later
    // appends follow the end.
    void ScrollToEnd();
    // Shows the pending text now (interface thread); does nothing while g_bStopWait is set.
    void ShowPending();

    CMyEdit* GetEdit() const { return m_pEdit; }
    QString GetPendingText() const;

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Moves the put area into the pending text; the caller holds m_lock.
    void DrainPutAreaLocked();
    void AppendLocked(const QString& text);
    // Shows the pending text now on the interface thread, or asks that thread to.
    void RequestShow();
    void InsertDisplayText(QString display, int lineBreaks);

    CMyEdit* m_pEdit = nullptr;
    QFont m_font;
    mutable std::mutex m_lock; // guards the put area, the decoder and the pending text
    char m_putArea[kPutAreaSize];
    int m_putCount = 0;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_pending;
    std::atomic<bool> m_showQueued{false};
    std::streambuf* m_pSavedOutBuf = nullptr;
    std::streambuf* m_pSavedErrBuf = nullptr;
};

// The one log bar; set by its constructor.
extern CLogBar* g_pLogBar;

#endif
