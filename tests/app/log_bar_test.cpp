/*
 * Tests the output log bar, which serves as the stream buffer of both std::cout and std::cerr and
 * shows their text in an edit control. The tests follow text from the streams and from AppendText
 * into the control: line-end handling, 200-byte pieces that keep multibyte characters whole, the
 * 200-line and character caps, caret following, holding text while g_bStopWait is set, and writes
 * from other threads that reach the control only through queued events. They also parse error and
 * warning positions and double-click those lines to move the script caret. Each test starts from a
 * cleared log, and TearDown clears g_bStopWait so a failed test cannot leave later ones holding
 * text back.
 */
#include "tests/app/app_fixture.h"

#include "app/fractal_script_view.h"
#include "app/log_bar.h"

#include <QScrollBar>
#include <QTextBlock>
#include <iostream>
#include <set>
#include <thread>

class LogBarTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NE(g_pLogBar, nullptr);
        log = g_pLogBar;
        // The log bar belongs to the whole program and keeps earlier output, so each test clears
        // it first.
        log->Clear();
    }
    void TearDown() override {
        g_bStopWait = false;
        AppTest::TearDown();
    }
    QString Shown() const { return log->GetEdit()->toPlainText(); }
    int LineCount() const { return log->GetEdit()->document()->blockCount(); }
    static QString Lines(int first, int last) {
        QString text;
        for (int i = first; i <= last; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        return text;
    }

    CLogBar* log = nullptr;
};

TEST_F(LogBarTest, StandardStreams_ShowFlushedLinesAndHoldBackTheLastBreak) {
    std::cout << "a\n" << std::flush;
    std::cout << "b\n" << std::flush;
    // Each flush shows what was written, but the last line break stays pending so that no empty
    // line follows b.
    EXPECT_EQ(Shown(), QStringLiteral("a\nb"));
    EXPECT_EQ(log->GetPendingText(), QStringLiteral("\n"));

    std::cout << "no flush yet";
    EXPECT_EQ(Shown(), QStringLiteral("a\nb"));
    std::cerr << "error: x\n";
    // cerr shows its text without a flush. The unflushed cout text comes first because both
    // streams share this buffer.
    EXPECT_EQ(Shown(), QStringLiteral("a\nb\nno flush yeterror: x"));
}

TEST_F(LogBarTest, LineEnds_CrLfShowsAsLfAndALoneCrIsDropped) {
    log->AppendText(L"one\r\ntwo\r\n", -1);
    // A lone CR inside a line is dropped, so th\rree shows as three.
    log->AppendText(L"th\rree\n", -1);
    EXPECT_EQ(Shown(), QStringLiteral("one\ntwo\nthree"));
}

TEST_F(LogBarTest, LongWrites_ArriveInPiecesAndMultibyteCharactersStayWhole) {
    // 199 ASCII bytes and then a two-byte character split by the 200-byte piece.
    const std::string text = std::string(199, 'x') + "\xc3\xa9" + "\n";
    std::cout << text;
    // The first 200-byte piece ends inside the two-byte character, so only the 199 x show until
    // the flush completes it.
    EXPECT_EQ(Shown(), QString(199, QLatin1Char('x')));
    std::cout << std::flush;
    EXPECT_EQ(Shown(), QString(199, QLatin1Char('x')) + QChar(0xE9));
}

TEST_F(LogBarTest, AppendText_CountsLengthsAsGiven) {
    // The length counts characters from the start. Here 3 keeps abc, while 0, and a null pointer
    // with -1, add nothing.
    log->AppendText(L"abcdef", 3);
    log->AppendText(L"zzz", 0);
    log->AppendText(nullptr, -1);
    EXPECT_EQ(Shown(), QStringLiteral("abc"));
}

TEST_F(LogBarTest, LineCap_RemovesTheOldestLines) {
    log->AppendText(Lines(1, 200));
    EXPECT_EQ(LineCount(), 200);
    log->AppendText(Lines(201, 210));
    EXPECT_EQ(LineCount(), 200);
    EXPECT_EQ(log->GetEdit()->document()->firstBlock().text(), QStringLiteral("line 11"));
    EXPECT_EQ(log->GetEdit()->document()->lastBlock().text(), QStringLiteral("line 210"));
}

TEST_F(LogBarTest, OversizedAppend_KeepsItsNewestLinesInsteadOfDroppingThem) {
    log->AppendText(Lines(1, 5));
    log->AppendText(Lines(1001, 1250)); // 250 line breaks at once
    EXPECT_EQ(LineCount(), 200);
    // Five old lines plus 250 new ones exceed the cap of 200, so the old ones and the first 50 new
    // ones go, and 1250 - 200 + 1 = 1051 comes first.
    EXPECT_EQ(log->GetEdit()->document()->firstBlock().text(), QStringLiteral("line 1051"));
    EXPECT_EQ(log->GetEdit()->document()->lastBlock().text(), QStringLiteral("line 1250"));

    // More characters than the control holds: the tail from a line start.
    const QString longLine = QString(99, QLatin1Char('y')) + QLatin1Char('\n');
    // kTextLimit / 100 + 50 lines of 100 characters overrun the limit by about 5000 characters.
    // What stays must start at a full line of y.
    log->AppendText(longLine.repeated(CLogBar::kTextLimit / 100 + 50));
    const QString shown = Shown();
    EXPECT_LE(shown.size(), CLogBar::kTextLimit);
    EXPECT_TRUE(shown.startsWith(QString(99, QLatin1Char('y')) + QLatin1Char('\n')));
    EXPECT_LE(LineCount(), 200);
}

TEST_F(LogBarTest, NewText_FollowsTheEndOnlyWhileTheCaretIsOnTheLastLine) {
    CMyEdit* edit = log->GetEdit();
    edit->resize(300, 100);
    log->AppendText(Lines(1, 100));
    QTextCursor earlier(edit->document()->findBlockByNumber(10));
    earlier.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    edit->setTextCursor(earlier);
    edit->verticalScrollBar()->setValue(5);
    const int anchor = earlier.anchor();
    log->AppendText(Lines(101, 110));
    EXPECT_EQ(edit->textCursor().anchor(), anchor);
    EXPECT_EQ(edit->textCursor().selectedText(), QStringLiteral("line 11"));
    EXPECT_EQ(edit->verticalScrollBar()->value(), 5);

    // After ScrollToEnd the caret is on the last line, so new text carries it to the new last line
    // and keeps it in view.
    log->ScrollToEnd();
    log->AppendText(Lines(111, 120));
    EXPECT_EQ(edit->textCursor().block().blockNumber(), LineCount() - 1);
    EXPECT_TRUE(edit->viewport()->rect().contains(edit->cursorRect()));
}

TEST_F(LogBarTest, StopWait_CollectsTextUntilTheNextWrite) {
    log->AppendText(L"before\n", -1);
    // While the flag is set, both stream writes and AppendText are held. The next write after it
    // clears, here an empty flush, shows them in order.
    g_bStopWait = true;
    std::cout << "during 1\n" << std::flush;
    log->AppendText(L"during 2\n", -1);
    EXPECT_EQ(Shown(), QStringLiteral("before"));
    g_bStopWait = false;
    std::cout << std::flush;
    EXPECT_EQ(Shown(), QStringLiteral("before\nduring 1\nduring 2"));
}

TEST_F(LogBarTest, OtherThreads_ReachTheControlThroughTheInterfaceThread) {
    auto writer = [](const char* name) {
        for (int i = 0; i < 50; ++i)
            std::cout << (std::string(name) + " " + std::to_string(i) + "\n") << std::flush;
    };
    // Two threads write 50 lines each. Their interleaving is not fixed, so the result is compared
    // as a set.
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();
    // The writers only queued their text; the control changes on this thread.
    EXPECT_EQ(Shown(), QString());
    ProcessEvents();
    std::set<QString> expected;
    for (int i = 0; i < 50; ++i) {
        expected.insert(QStringLiteral("first %1").arg(i));
        expected.insert(QStringLiteral("second %1").arg(i));
    }
    const QStringList shown = Shown().split(QLatin1Char('\n'));
    EXPECT_EQ(std::set<QString>(shown.begin(), shown.end()), expected);
}

TEST_F(LogBarTest, ParseScriptPosition_ReadsErrorAndWarningLines) {
    struct Case {
        const char* text;
        bool found;
        int line;
        int column;
    };
    // The prefix must be lower-case error: or warning: at column zero. A missing or empty column
    // gives 0, and a line number too large for int becomes INT_MAX.
    const Case cases[] = {
        {"error: line 12:5: unexpected token", true, 12, 5},
        {"error: line 3:1: x", true, 3, 1},
        {"warning: line 7: unused", true, 7, 0},
        {"warning: line 3 text", true, 3, 0},
        {"error: line 3:: x", true, 3, 0},
        {"error: line 0:1: x", true, 0, 1},
        {"error: line x", false, 0, 0},
        {"Error: line 3:1: x", false, 0, 0},
        {" error: line 3:1: x", false, 0, 0},
        {"building: First", false, 0, 0},
        {"error: line 99999999999999999", true, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        int line = 0;
        int column = 0;
        EXPECT_EQ(CMyEdit::ParseScriptPosition(QString::fromLatin1(c.text), line, column), c.found) << c.text;
        // Positions are compared only when a match is expected.
        if (c.found) {
            EXPECT_EQ(line, c.line) << c.text;
            EXPECT_EQ(column, c.column) << c.text;
        }
    }
}

TEST_F(LogBarTest, DoubleClickOnAnErrorLine_MovesTheScriptCaret) {
    CFractalScriptView* view = ActiveDoc()->GetScriptView();
    ASSERT_NE(view, nullptr);
    view->GetCtrl().SetText("one\ntwo\nthree four\nfive\n");
    view->GetCtrl().GotoPos(0);
    log->AppendText(L"building: x\nerror: line 3:5: oops\nwarning: line 2: careful\n", -1);
    CMyEdit* edit = log->GetEdit();
    auto pointOf = [edit](int line) {
        return edit->cursorRect(QTextCursor(edit->document()->findBlockByNumber(line))).center();
    };

    // With Shift held, a double-click on the error line leaves the caret where it was.
    edit->OnLButtonDblClk(Qt::LeftButton, Qt::ShiftModifier, pointOf(1));
    EXPECT_EQ(view->GetCtrl().GetCurrentPos(), 0);
    // The building line carries no position, so the caret stays at 0.
    edit->OnLButtonDblClk(Qt::LeftButton, Qt::NoModifier, pointOf(0));
    EXPECT_EQ(view->GetCtrl().GetCurrentPos(), 0);
    edit->OnLButtonDblClk(Qt::LeftButton, Qt::NoModifier, pointOf(1));
    EXPECT_EQ(view->GetCtrl().GetCurrentPos(), 12); // line 3, column 5
    edit->OnLButtonDblClk(Qt::LeftButton, Qt::NoModifier, pointOf(2));
    // A warning without a column moves the caret to the start of its line.
    EXPECT_EQ(view->GetCtrl().GetCurrentPos(), 4); // start of line 2
}

TEST_F(LogBarTest, Destruction_GivesTheStreamsTheirBuffersBack) {
    // While the program runs, both streams write into the log bar. After it is destroyed they must
    // have a usable buffer of their own again.
    EXPECT_EQ(std::cout.rdbuf(), static_cast<std::streambuf*>(log));
    EXPECT_EQ(std::cerr.rdbuf(), static_cast<std::streambuf*>(log));
    StopApp();
    EXPECT_EQ(g_pLogBar, nullptr);
    EXPECT_NE(std::cout.rdbuf(), nullptr);
    EXPECT_NE(std::cerr.rdbuf(), nullptr);
    EXPECT_NE(std::cout.rdbuf(), static_cast<std::streambuf*>(log));
    EXPECT_TRUE(std::cout.good());
    // The program is started again so the fixture ends with a running program.
    ASSERT_TRUE(StartApp());
}
