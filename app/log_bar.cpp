/*
 * Routes std::cout and std::cerr into a dock window's read-only text control, and turns double
 * clicks on error and warning lines into jumps to the script position. CLogBar is the stream
 * buffer for both streams: overflow and xsputn fill a fixed put area under m_lock, which drains
 * through a UTF-8 decoder into m_pending when it fills or on sync. RequestShow then shows the
 * pending text directly on the interface thread or queues one call there. InsertDisplayText
 * appends it, trims the oldest lines and characters, and keeps the user's selection or follows the
 * end.
 */
#include "app/log_bar.h"

#include "app/fractal_doc.h"
#include "app/fractal_script_view.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cwchar>
#include <iostream>

// Cleared by the destructor only while it still names that bar.
CLogBar* g_pLogBar = nullptr;

CMyEdit::CMyEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    // One log line is one control line.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Read-only text still looks like a normal text area.
    QPalette colours = palette();
    // setColor without a colour group sets every group, so an inactive window shows the active
    // colours too.
    colours.setColor(QPalette::Base, colours.color(QPalette::Active, QPalette::Base));
    colours.setColor(QPalette::Text, colours.color(QPalette::Active, QPalette::Text));
    setPalette(colours);
}

namespace {

// Reads a decimal number at text[pos], leaving pos after it; values beyond
// int stay at INT_MAX, which no script reaches.
int ReadNumber(const QString& text, qsizetype& pos) {
    long long value = 0;
    while (pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
        // Clamping after each digit keeps value * 10 + 9 far inside long long.
        value = std::min<long long>(value * 10 + (text[pos].unicode() - '0'), INT_MAX);
        ++pos;
    }
    return int(value);
}

} // namespace

bool CMyEdit::ParseScriptPosition(const QString& logLine, int& line, int& column) {
    // Only the start of a line can hold the position.
    const QString head = logLine.left(29);
    qsizetype pos;
    if (head.startsWith(QLatin1String("error: line ")))
        pos = 12;
    else if (head.startsWith(QLatin1String("warning: line ")))
        pos = 14;
    else
        return false;
    // isDigit also accepts digits of other scripts, which lie above '9'; only ASCII digits pass,
    // since ReadNumber reads only those.
    if (pos >= head.size() || !head[pos].isDigit() || head[pos].unicode() > '9')
        return false;
    line = ReadNumber(head, pos);
    column = 0;
    if (pos < head.size() && head[pos] == QLatin1Char(':')) {
        ++pos;
        column = ReadNumber(head, pos);
    }
    return true;
}

void CMyEdit::OnLButtonDblClk(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint point) {
    if (buttons != Qt::LeftButton || (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    // With wrapping off, the clicked block is exactly one log line.
    const QString text = cursorForPosition(point).block().text();
    int line = 0;
    int column = 0;
    if (ParseScriptPosition(text, line, column))
        GoToScriptLine(line, column);
}

void CMyEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    OnLButtonDblClk(event->buttons(), event->modifiers(), event->position().toPoint());
    // The control's own behaviour (selecting the word) follows in every case.
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

CLogBar::CLogBar(QWidget* parent) : QDockWidget(QStringLiteral("Log"), parent) {
    // Its place, size and visibility are kept with the main window's state.
    setObjectName(QStringLiteral("LogBar"));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    // The put pointers stay empty: every write reaches overflow or xsputn,
    // where the lock keeps writers on several threads apart.
    setp(nullptr, nullptr);
    g_pLogBar = this;
    if (parent)
        setFont(parent->font());
    m_pEdit = new CMyEdit(this);
    setWidget(m_pEdit);
    // Both streams share this one buffer, so their output interleaves in write order; the previous
    // buffers are kept for OnDestroy.
    m_pSavedOutBuf = std::cout.rdbuf(this);
    std::cout.clear();
    m_pSavedErrBuf = std::cerr.rdbuf(this);
    std::cerr.clear();
    m_font = QFont(QStringLiteral("Courier New"));
    m_font.setPixelSize(13);
    m_font.setWeight(QFont::Normal);
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
    m_pEdit->setFont(m_font);
}

CLogBar::~CLogBar() {
    // Restoring the streams first stops new writes from reaching this object.
    OnDestroy();
    // A writer still inside the buffer finishes before the object goes.
    std::lock_guard<std::mutex> guard(m_lock);
    if (g_pLogBar == this)
        g_pLogBar = nullptr;
}

void CLogBar::OnDestroy() {
    if (m_pSavedOutBuf) {
        std::cout.rdbuf(m_pSavedOutBuf);
        std::cout.clear();
        m_pSavedOutBuf = nullptr;
    }
    if (m_pSavedErrBuf) {
        std::cerr.rdbuf(m_pSavedErrBuf);
        std::cerr.clear();
        m_pSavedErrBuf = nullptr;
    }
}

QString CLogBar::GetPendingText() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_pending;
}

void CLogBar::AppendLocked(const QString& text) {
    // Only called with m_lock held.
    m_pending += text;
}

void CLogBar::AppendText(const QString& text) {
    if (text.isEmpty())
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        AppendLocked(text);
    }
    RequestShow();
}

void CLogBar::AppendText(const wchar_t* text, int length) {
    // A negative length means the text ends at its NUL: (L"ab", -1) appends two characters.
    if (length < 0)
        length = text ? int(std::wcslen(text)) : 0;
    if (length == 0 || !text)
        return;
    AppendText(QString::fromWCharArray(text, length));
}

void CLogBar::AppendNarrow(const char* text, int length) {
    if (length <= 0 || !text)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The decoder keeps an incomplete UTF-8 sequence from one call and completes it with the
        // next bytes, so it is only used under the lock.
        AppendLocked(m_decoder.decode(QByteArrayView(text, length)));
    }
    RequestShow();
}

void CLogBar::DrainPutAreaLocked() {
    if (m_putCount == 0)
        return;
    AppendLocked(m_decoder.decode(QByteArrayView(m_putArea, m_putCount)));
    m_putCount = 0;
}

CLogBar::int_type CLogBar::overflow(int_type ch) {
    // An eof character only asks for a flush; success returns a value other than eof, as streambuf
    // requires.
    if (traits_type::eq_int_type(ch, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(ch) : traits_type::eof();
    bool full;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // m_putCount is below kPutAreaSize here, because the area drains the moment it fills.
        m_putArea[m_putCount++] = traits_type::to_char_type(ch);
        full = m_putCount == kPutAreaSize;
        if (full)
            DrainPutAreaLocked();
    }
    // The show happens after the lock is released, since ShowPending takes the same lock and
    // std::mutex is not recursive.
    if (full)
        RequestShow();
    return ch;
}

std::streamsize CLogBar::xsputn(const char* text, std::streamsize count) {
    bool drained = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Example: 450 bytes into an empty area go in as 200, 200 and 50, draining twice; the last
        // 50 wait for the next fill or sync.
        for (std::streamsize done = 0; done < count;) {
            const std::streamsize piece = std::min<std::streamsize>(count - done, kPutAreaSize - m_putCount);
            std::copy(text + done, text + done + piece, m_putArea + m_putCount);
            m_putCount += int(piece);
            done += piece;
            if (m_putCount == kPutAreaSize) {
                DrainPutAreaLocked();
                drained = true;
            }
        }
    }
    if (drained)
        RequestShow();
    return count;
}

int CLogBar::sync() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        DrainPutAreaLocked();
        if (m_pending.isEmpty())
            return 0;
    }
    // Also shows what collected while the interface waited for a worker.
    RequestShow();
    return 0;
}

void CLogBar::RequestShow() {
    if (QThread::currentThread() == thread()) {
        ShowPending();
        return;
    }
    // exchange keeps at most one queued call in flight; ShowPending clears the flag under the
    // lock, so text appended after that asks again.
    if (!m_showQueued.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { ShowPending(); }, Qt::QueuedConnection);
}

void CLogBar::ShowPending() {
    QString display;
    int lineBreaks = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_showQueued = false;
        if (g_bStopWait || m_pending.isEmpty() || !m_pEdit)
            return;
        lineBreaks = int(m_pending.count(QLatin1Char('\n')));
        // A final line break waits for the next text, so the last line is never empty.
        if (m_pending.endsWith(QLatin1Char('\n'))) {
            // Example: pending "a\nb\n" shows "a\nb" with one line break and keeps "\n", which the
            // next text then follows.
            display = m_pending.chopped(1);
            --lineBreaks;
            m_pending = QStringLiteral("\n");
        } else {
            display = std::move(m_pending);
            m_pending.clear();
        }
    }
    // Carriage returns are dropped, so "\r\n" ends a line just like "\n".
    display.remove(QLatin1Char('\r'));
    if (!display.isEmpty())
        InsertDisplayText(std::move(display), lineBreaks);
}

namespace {

// The text after its first `count` line breaks.
QString AfterLineBreaks(const QString& text, int count) {
    // With count 0 the whole text is returned; each step moves past the next break.
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i)
        pos = text.indexOf(QLatin1Char('\n'), pos) + 1;
    return text.mid(pos);
}

} // namespace

void CLogBar::InsertDisplayText(QString display, int lineBreaks) {
    QTextDocument* doc = m_pEdit->document();
    bool removeAll = false;
    // Text that alone overfills the log keeps only its newest lines and characters.
    if (lineBreaks >= kMaxLines) {
        // Example: 250 line breaks skip the first 51 lines, leaving 199 breaks and so 200 lines,
        // which replace everything shown.
        display = AfterLineBreaks(display, lineBreaks - kMaxLines + 1);
        lineBreaks = kMaxLines - 1;
        removeAll = true;
    }
    if (display.size() > kTextLimit) {
        // The cut moves on to the start of the next full line so that no partial line shows; the
        // line breaks are then counted again.
        QString tail = display.right(kTextLimit);
        const qsizetype firstBreak = tail.indexOf(QLatin1Char('\n'));
        if (firstBreak >= 0)
            tail = tail.mid(firstBreak + 1);
        display = std::move(tail);
        lineBreaks = int(display.count(QLatin1Char('\n')));
        removeAll = true;
    }

    QTextCursor selection = m_pEdit->textCursor();
    int anchor = selection.anchor();
    int position = selection.position();
    const int lineCount = doc->blockCount();
    // The view keeps following the end when the selection starts on the last line.
    bool follow = doc->findBlock(std::min(anchor, position)).blockNumber() == lineCount - 1;
    int firstVisible = m_pEdit->verticalScrollBar()->value();

    // characterCount includes the document's final paragraph separator, hence minus one.
    const int length = doc->characterCount() - 1;
    const int room = kTextLimit - int(display.size());
    int remove = 0;
    if (length > room)
        remove = doc->findBlock(length - room).blockNumber() + 1;
    // Example: 190 lines plus 15 breaks would make 205, so at least 5 lines go.
    if (lineCount + lineBreaks > kMaxLines)
        remove = std::max(remove, lineCount + lineBreaks - kMaxLines);
    if (removeAll)
        remove = lineCount;
    if (remove > 0) {
        QTextCursor cut(doc);
        // Removing every line takes all the text; otherwise the cut runs to the start of the first
        // kept block.
        const int removed = remove >= lineCount ? length : doc->findBlockByNumber(remove).position();
        cut.setPosition(removed, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
        // The scroll value of a plain text edit counts lines, so it drops by the number of lines
        // removed.
        firstVisible = firstVisible < remove ? 0 : firstVisible - remove;
        // A selection that started in the removed part cannot be kept, so the view follows the end
        // instead.
        if (std::min(anchor, position) >= removed && remove < lineCount) {
            anchor -= removed;
            position -= removed;
        } else {
            follow = true;
        }
    }

    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.insertText(display);

    if (follow) {
        ScrollToEnd();
    } else {
        // Anchor and position are restored before the scroll value, because setTextCursor may
        // scroll to the caret.
        QTextCursor restored(doc);
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        m_pEdit->setTextCursor(restored);
        m_pEdit->verticalScrollBar()->setValue(firstVisible);
    }
}

void CLogBar::ScrollToEnd() {
    if (!m_pEdit)
        return;
    QTextCursor cursor(m_pEdit->document()->lastBlock());
    m_pEdit->setTextCursor(cursor);
    m_pEdit->ensureCursorVisible();
}

void CLogBar::Clear() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only a held-back final line break is dropped; other pending text still shows later.
        if (m_pending == QLatin1String("\n"))
            m_pending.clear();
    }
    if (m_pEdit)
        m_pEdit->clear();
}
