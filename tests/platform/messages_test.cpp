/*
 * Exercises the message layer on widgets that double as windows. Posting queues a call for the
 * event loop. Sending runs the call at once, or from another thread blocks until the interface
 * thread handles it. Timers fire through OnTimer. Receiver maps one private message to a handler
 * that logs wParam plus lParam and returns the log length, so each result shows how many calls
 * came before it. Later tests cover message boxes, file dialogs and modal dialogs answered by the
 * fixture's scripted dialogs, and the pipe-separated filter strings that file dialogs take.
 */
#include "tests/platform/framework_fixture.h"

#include "platform/framework/file_dialog.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

constexpr UINT WM_PING = WM_USER + 11;

class Receiver : public QWidget, public CWnd {
public:
    Receiver() : CWnd(this) {
        // The result counts the calls logged so far, including this one. After posts of 1 and 2, a
        // send with 3 and 4 logs 7 and returns 3.
        MapMessage(WM_PING, [this](WPARAM w, LPARAM l) {
            received.push_back(int(w + l));
            return LRESULT(received.size());
        });
    }
    // Kills its own timer on the second tick, so the tests expect the id twice and no more.
    void OnTimer(UINT id) override {
        ticks.push_back(id);
        if (ticks.size() >= 2)
            KillTimer(id);
    }
    std::vector<int> received;
    std::vector<UINT> ticks;
};

} // namespace

using MessagesTest = FrameworkTest;

TEST_F(MessagesTest, PostedMessagesArriveInOrderAfterTheCaller) {
    Receiver r;
    r.PostMessage(WM_PING, 1, 0);
    r.PostMessage(WM_PING, 2, 0);
    // Both posts are done, yet nothing runs until the loop is pumped.
    EXPECT_TRUE(r.received.empty());
    ProcessEvents();
    EXPECT_EQ(r.received, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.SendMessage(WM_PING, 3, 4), 3);
}

// The queued call must be dropped with its window. The test passes by reaching SUCCEED without the
// handler touching the freed receiver.
TEST_F(MessagesTest, MessagesPostedToADestroyedWindowAreDropped) {
    auto* r = new Receiver;
    r->PostMessage(WM_PING, 1, 0);
    delete r;
    ProcessEvents();
    SUCCEED();
}

// The worker's SendMessage blocks until the main thread handles it. So the main thread keeps
// processing events until the result arrives; joining first would leave both threads waiting.
TEST_F(MessagesTest, OtherThreadsPostSendAndStartTimers) {
    Receiver r;
    LRESULT sent = 0;
    std::thread worker([&] {
        r.PostMessage(WM_PING, 10, 0);
        r.SetTimer(1, 5);
        sent = r.SendMessage(WM_PING, 20, 0); // waits for the interface thread
    });
    while (sent == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    // The worker's earlier post is handled before its send, giving 10 then 20. The send sees a log
    // of two and returns 2.
    EXPECT_EQ(r.received, (std::vector<int>{10, 20}));
    EXPECT_EQ(sent, 2);
    QElapsedTimer waited;
    waited.start();
    // Ticks arrive only while events are processed. The five-second limit makes a missing timer
    // fail instead of hang.
    while (r.ticks.size() < 2 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_EQ(r.ticks, (std::vector<UINT>{1, 1}));
    EXPECT_FALSE(r.HasTimer(1));
}

TEST_F(MessagesTest, MessageBoxFromWorkerThreadIsAnsweredByTheSeam) {
    dialogs.AnswerMessageBox(IDYES);
    int answer = 0;
    std::thread worker([&] {
        answer = AfxMessageBox("Calculation process does not respond!\nTerminate it?", MB_YESNOCANCEL);
    });
    worker.join();
    EXPECT_EQ(answer, IDYES);
    ASSERT_EQ(dialogs.MessageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.MessageBoxes()[0].owner, frame);
}

// With no reply scripted, a box with Cancel gets IDCANCEL and an OK-only box gets IDOK. Each one
// counts as unexpected.
TEST_F(MessagesTest, UnansweredBoxIsCancelledAndReported) {
    EXPECT_EQ(AfxMessageBox("Sure?", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("Note", MB_OK), IDOK);
    EXPECT_EQ(dialogs.Unexpected(), 2);
    dialogs.Clear();
}

// Each description|patterns pair becomes one Qt filter, and the pairs are joined by ";;".
// Semicolons between patterns become spaces, a description without a list gains the patterns in
// parentheses, and the closing "||" adds nothing.
TEST(FileDialogFilter, PipeFiltersBecomeQtFilters) {
    const struct {
        const char* pipes;
        const char* qt;
    } cases[] = {
        {"Fractal Document (*.qvrb;*.ifs)|*.qvrb; *.ifs|All Files (*.*)|*.*||",
         "Fractal Document (*.qvrb *.ifs);;All Files (*.*)"},
        {"Bitmap Files (*.bmp)|*.bmp|Png Files (*.png)|*.png||", "Bitmap Files (*.bmp);;Png Files (*.png)"},
        {"Scripts|*.qvrb||", "Scripts (*.qvrb)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFilterFromPipes(c.pipes), c.qt) << c.pipes;
}

// Index 0 yields qvrb from *.qvrb. The patterns *.*, * and log*.txt give no plain extension, and 4
// and -1 lie outside the four types, so each of those yields an empty string.
TEST(FileDialogFilter, ExtensionOfAChosenTypeIsItsFirstPlainPattern) {
    const QString filter =
        QStringLiteral("Scripts (*.qvrb;*.ifs)|*.qvrb; *.ifs|All Files (*.*)|*.*|Any|*|Logs|log*.txt||");
    const struct {
        int index;
        const char* extension;
    } cases[] = {{0, "qvrb"}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FilterExtension(filter, c.index), c.extension) << c.index;
}

TEST_F(MessagesTest, CancelledFileDialogReturnsCancel) {
    dialogs.AnswerFileDialog(std::nullopt);
    CFileDialog dialog(true, "qvrb");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().isEmpty());
}

namespace {

// Takes a number only: a refused accept keeps it open.
class NumberDialog : public QDialog {
public:
    NumberDialog() { edit = new QLineEdit("320", this); }
    // Returning without QDialog::accept keeps the dialog open and leaves number unchanged when the
    // text is not an integer.
    void accept() override {
        bool ok = false;
        const int value = edit->text().toInt(&ok);
        if (!ok)
            return;
        number = value;
        QDialog::accept();
    }
    int number = 320;
    QLineEdit* edit = nullptr;
};

} // namespace

TEST_F(MessagesTest, ModalDialogIsAnsweredWithItsButtonAndARefusedAcceptIsACancel) {
    NumberDialog dialog;
    dialogs.AnswerDialog([](QDialog& d) {
        auto& numbers = static_cast<NumberDialog&>(d);
        EXPECT_EQ(numbers.edit->text(), "320");
        numbers.edit->setText("640");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(RunModal(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.number, 640);

    dialogs.AnswerDialog([](QDialog& d) {
        static_cast<NumberDialog&>(d).edit->setText("1024");
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
    dialogs.AnswerDialog([](QDialog& d) {
        static_cast<NumberDialog&>(d).edit->setText("many");
        return int(QDialog::Accepted);
    });
    // accept refuses "many" and the dialog stays open, which RunModal reports as Rejected, so
    // number keeps 640.
    EXPECT_EQ(RunModal(dialog), QDialog::Rejected);
    EXPECT_EQ(dialog.number, 640);

    EXPECT_EQ(RunModal(dialog), QDialog::Rejected) << "a dialog nobody expected is cancelled";
    EXPECT_EQ(dialogs.Unexpected(), 1);
    dialogs.Clear();
}

// While a window lives, the Afx functions reach it by handle from any thread. After deletion the
// same handle reports no window, refuses timers and posts, and a send returns 0.
TEST_F(MessagesTest, HandlesReachLiveWindowsOnlyFromAnyThread) {
    auto* r = new Receiver;
    const HWND handle = r->GetSafeHandle();
    LRESULT sent = -1;
    bool posted = false;
    std::thread worker([&] {
        posted = AfxPostMessage(handle, WM_PING, 1, 0);
        AfxSetTimer(handle, 7, 1);
        sent = AfxSendMessage(handle, WM_PING, 2, 0);
    });
    while (sent == -1 || r->ticks.size() < 2)
        QCoreApplication::processEvents();
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(r->received, (std::vector<int>{1, 2}));
    EXPECT_TRUE(AfxIsWindow(handle));

    EXPECT_EQ(r->ticks, (std::vector<UINT>{7, 7}));
    delete r;
    EXPECT_FALSE(AfxIsWindow(handle));
    EXPECT_FALSE(AfxSetTimer(handle, 7, 1));
    std::thread late([&] {
        posted = AfxPostMessage(handle, WM_PING, 1, 0);
        sent = AfxSendMessage(handle, WM_PING, 2, 0);
    });
    late.join();
    EXPECT_FALSE(posted);
    EXPECT_EQ(sent, 0);
}

TEST_F(MessagesTest, SendToWindowDestroyedBeforeHandlingReturnsZero) {
    auto* r = new Receiver;
    const HWND handle = r->GetSafeHandle();
    std::atomic<LRESULT> sent{-1};
    std::thread worker([&] { sent = AfxSendMessage(handle, WM_PING, 5, 0); });
    // The call is queued by now; the window goes before the queue runs.
    QThread::msleep(20);
    delete r;
    worker.join();
    EXPECT_EQ(sent, 0);
}
