/*
 * Exercises the Scintilla control wrapper in an editor made by the fixture: raw messages from the
 * GUI thread and from another thread, UTF-8 text handled as bytes, lexing and folding, style and
 * margin settings, markers, search and replace. Each test takes a fresh editor's control, drives
 * it through its typed methods, and reads the state back through the matching getters.
 */
#include "tests/scintilla/scintilla_fixture.h"

#include <atomic>
#include <thread>

using Ctrl = CScintillaCtrl;

TEST_F(ScintillaTest, RawMessages_PassThroughFromAnyThread) {
    CScintillaView* view = NewEditor();
    ASSERT_NE(view, nullptr);
    CScintillaCtrl& edit = view->GetCtrl();
    EXPECT_EQ(edit.Call(Ctrl::SCI_GETCODEPAGE), Ctrl::SC_CP_UTF8);

    // "abc\ndef" is seven bytes and two lines, the counts the next calls expect.
    edit.CallFromAnyThread(Ctrl::SCI_SETTEXT, 0, reinterpret_cast<long>("abc\ndef"));
    EXPECT_EQ(edit.CallFromAnyThread(Ctrl::SCI_GETLENGTH), 7);

    std::atomic<bool> done{false};
    long lines = 0;
    std::thread worker([&] {
        lines = edit.CallFromAnyThread(Ctrl::SCI_GETLINECOUNT);
        done = true;
    });
    // Keeps this thread's event loop turning instead of blocking in join, so a call the worker
    // hands over to this thread can be answered.
    while (!done)
        ProcessEvents();
    worker.join();
    EXPECT_EQ(lines, 2);
}

TEST_F(ScintillaTest, Text_RoundTripsUtf8Bytes) {
    CScintillaCtrl& edit = NewEditor()->GetCtrl();
    const QByteArray text = QString::fromUtf8("größe = 1; // Ω\r\nnext").toUtf8();
    edit.SetText(text);
    EXPECT_EQ(edit.GetText(), text);
    // GetLength counts bytes, so the two-byte UTF-8 characters make it larger than the number of
    // characters.
    EXPECT_EQ(edit.GetLength(), text.size());
    char buffer[4];
    // With room for four bytes, three are copied and then terminated: "gr" plus the first of the
    // two UTF-8 bytes of ö, so the copy cuts that character in half.
    edit.GetText(int(sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "gr\xc3");
}

TEST_F(ScintillaTest, CppLexer_StylesKeywordsCommentsNumbersAndStrings) {
    CScintillaCtrl& edit = NewEditor()->GetCtrl();
    edit.SetLexer(3);
    edit.SetKeyWords(0, "camera set");
    const QByteArray text = "camera 12 \"s\" x; // c\n/* b */ #define q\n";
    edit.SetText(text);
    edit.Colourise(0, -1);
    EXPECT_EQ(edit.GetLexer(), 3);
    struct Case {
        const char* at;
        int style;
    };
    for (const Case& c : {Case{"camera", 5}, Case{"12", 4}, Case{"\"s\"", 6}, Case{"x;", 11}, Case{";", 10},
                          Case{"// c", 2}, Case{"/* b", 1}, Case{"#define", 9}})
        EXPECT_EQ(edit.GetStyleAt(int(text.indexOf(c.at))), c.style) << c.at;
}

TEST_F(ScintillaTest, StylesAndMargins_ReadBackWhatWasSet) {
    CScintillaCtrl& edit = NewEditor()->GetCtrl();
    edit.StyleSetFont(32, "Courier New");
    edit.StyleSetSize(32, 11);
    // StyleClearAll spreads style 32's font and size to the other styles, which is why style 7
    // reads them back below. The settings for style 5 are made after it.
    edit.StyleClearAll();
    edit.StyleSetFore(5, 0x800000);
    edit.StyleSetBold(5, true);
    EXPECT_EQ(edit.StyleGetFont(7), "Courier New");
    EXPECT_EQ(edit.StyleGetSize(7), 11);
    EXPECT_EQ(edit.StyleGetFore(5), 0x800000);
    EXPECT_TRUE(edit.StyleGetBold(5));
    EXPECT_FALSE(edit.StyleGetBold(4));

    edit.SetMarginWidthN(2, 16);
    edit.SetMarginMaskN(2, int(Ctrl::SC_MASK_FOLDERS));
    edit.SetMarginSensitiveN(2, true);
    EXPECT_EQ(edit.GetMarginWidthN(2), 16);
    // Compared as unsigned because the mask has its top bit set.
    EXPECT_EQ(unsigned(edit.GetMarginMaskN(2)), 0xFE000000u);
    EXPECT_TRUE(edit.GetMarginSensitiveN(2));
    edit.SetProperty("fold", "1");
    EXPECT_EQ(edit.GetProperty("fold"), "1");
}

TEST_F(ScintillaTest, MarginClick_TogglesTheFoldOnlyInTheFoldMargin) {
    CScintillaCtrl& edit = NewEditor()->GetCtrl();
    edit.SetLexer(3);
    edit.SetProperty("fold", "1");
    edit.SetMarginMaskN(2, int(Ctrl::SC_MASK_FOLDERS));
    edit.SetText("if (a) {\n  b;\n}\n");
    edit.Colourise(0, -1);
    ASSERT_TRUE(edit.GetFoldLevel(0) & Ctrl::SC_FOLDLEVELHEADERFLAG);

    emit edit.SCN_MARGINCLICK(0, 0, 1);
    EXPECT_TRUE(edit.GetFoldExpanded(0));
    emit edit.SCN_MARGINCLICK(2, 0, 2);
    EXPECT_FALSE(edit.GetFoldExpanded(0));
    emit edit.SCN_MARGINCLICK(0, 0, 2);
    EXPECT_TRUE(edit.GetFoldExpanded(0));
}

TEST_F(ScintillaTest, Markers_NextAndPreviousFindMarkedLines) {
    CScintillaCtrl& edit = NewEditor()->GetCtrl();
    edit.SetText("0\n1\n2\n3\n4\n");
    edit.MarkerAdd(1, 0);
    edit.MarkerAdd(3, 0);
    EXPECT_EQ(edit.MarkerGet(1), 1);
    EXPECT_EQ(edit.MarkerNext(2, 1), 3);
    EXPECT_EQ(edit.MarkerNext(4, 1), -1);
    EXPECT_EQ(edit.MarkerPrevious(2, 1), 1);
    EXPECT_EQ(edit.MarkerPrevious(0, 1), -1);
    edit.MarkerDelete(1, 0);
    EXPECT_EQ(edit.MarkerGet(1), 0);
}

TEST_F(ScintillaTest, FindAndSelect_HonoursOptionsAndDirectionWithoutWrapping) {
    CScintillaCtrl& edit = NewEditor()->GetCtrl();
    edit.SetText("Set set settle set\nx12 y3");
    struct Case {
        const char* name;
        int caret;
        const char* text;
        int flags;
        bool down;
        int start; // -1: not found
        int end;
    };
    // Positions in the text: "Set" at 0, "set" at 4, "settle" at 8, "set" at 15, the line end at
    // 18, and "x12" from 19 to 22. A whole-word search from 5 therefore passes settle and lands on
    // 15. A backward search from 14 with matching case stops at settle's "set".
    const Case cases[] = {
        {"plain from start", 0, "set", 0, true, 0, 3},
        {"match case", 0, "set", Ctrl::SCFIND_MATCHCASE, true, 4, 7},
        {"whole word skips settle", 5, "set", Ctrl::SCFIND_WHOLEWORD, true, 15, 18},
        {"backward", 14, "set", Ctrl::SCFIND_MATCHCASE, false, 8, 11},
        {"no wrap at the end", 18, "set", 0, true, -1, 0},
        {"no wrap at the start", 0, "set", 0, false, -1, 0},
        {"regular expression", 0, "[a-z][0-9]+", Ctrl::SCFIND_REGEXP | Ctrl::SCFIND_POSIX, true, 19, 22},
    };
    for (const Case& c : cases) {
        edit.SetSel(c.caret, c.caret);
        EXPECT_EQ(edit.FindAndSelect(c.text, c.flags, c.down), c.start >= 0) << c.name;
        if (c.start >= 0) {
            EXPECT_EQ(edit.GetSelectionStart(), c.start) << c.name;
            EXPECT_EQ(edit.GetSelectionEnd(), c.end) << c.name;
        } else {
            // A failed search leaves the caret where it was, which shows that the search did not
            // wrap around.
            EXPECT_EQ(edit.GetCurrentPos(), c.caret) << c.name;
        }
    }
}

TEST_F(ScintillaTest, Replace_ChangesOnlyMatchesAndIsOneUndoStep) {
    CScintillaCtrl& edit = NewEditor()->GetCtrl();
    edit.SetText("a1 b22 a1");
    edit.EmptyUndoBuffer();
    EXPECT_EQ(edit.ReplaceAll("[0-9]+", "#", Ctrl::SCFIND_REGEXP | Ctrl::SCFIND_POSIX), 3);
    EXPECT_EQ(edit.GetText(), "a# b# a#");
    edit.Undo();
    // A single Undo reverses all three replacements: "1", "22" and "1".
    EXPECT_EQ(edit.GetText(), "a1 b22 a1");

    edit.SetSel(0, 1);
    EXPECT_FALSE(edit.ReplaceSelIfMatch("b", "c", 0));
    // The selection from 0 to 1 holds "a", so only this call replaces. The selection then covers
    // the inserted "xy".
    EXPECT_TRUE(edit.ReplaceSelIfMatch("a", "xy", 0));
    EXPECT_EQ(edit.GetText(), "xy1 b22 a1");
    EXPECT_EQ(edit.GetSelText(), "xy");
}
