/*
 * Tests the script editor view: its styles and margins, keyword highlighting checked against the
 * token list, bookmark search, margin toggles, the line and column pane, text moving between the
 * editor and the document's script text, reload, GoToScriptLine and activating a view.
 * ScriptViewTest takes the active document's script view in SetUp. Load stores text in the
 * document's script text and then copies it into the editor with LoadScriptText, as loading a file
 * or sample does.
 */
#include "tests/app/build_support.h"

#include "app/child_frame.h"
#include "app/fractal_script_view.h"
#include "engine/build_context.h"

#include <QFile>
#include <QRegularExpression>
#include <set>

using Ctrl = CScintillaCtrl;

class ScriptViewTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NE(ActiveDoc(), nullptr);
        view = ActiveDoc()->GetScriptView();
        ASSERT_NE(view, nullptr);
    }
    CScintillaCtrl& Edit() const { return view->GetCtrl(); }
    // Zero-based line of the caret, as the editor numbers lines.
    int CaretLine() const { return Edit().LineFromPosition(Edit().GetCurrentPos()); }
    // Loads the text as a file or sample would, with the document's build context.
    void Load(const char* text) {
        // The text must be stored before LoadScriptText, which copies the document's script text
        // into the editor.
        ActiveDoc()->GetScriptText().AssignText(text);
        LoadScriptText(view);
    }

    CFractalScriptView* view = nullptr;
};

TEST_F(ScriptViewTest, Appearance_FollowsTheScriptLanguagesTable) {
    CScintillaCtrl& edit = Edit();
    EXPECT_EQ(edit.GetLexer(), 3);
    EXPECT_EQ(edit.StyleGetFont(Ctrl::STYLE_DEFAULT), "Courier New");
    EXPECT_EQ(edit.StyleGetSize(Ctrl::STYLE_DEFAULT), 11);
    struct Style {
        int style;
        long fore;
        bool bold;
    };
    // Each listed style must have this foreground colour and bold flag, plus a white background
    // and Courier New, as the loop checks.
    const Style styles[] = {{0, 0x000000, false},  {1, 0x008000, false},  {2, 0x008000, false},
                            {3, 0x008000, false},  {15, 0x008000, false}, {17, 0x008000, false},
                            {18, 0x008000, false}, {4, 0x808000, false},  {5, 0x800000, true},
                            {6, 0x800080, false},  {11, 0x000000, false}, {9, 0x000080, false},
                            {10, 0x008080, false}, {7, 0x000000, false}};
    for (const Style& s : styles) {
        EXPECT_EQ(edit.StyleGetFore(s.style), s.fore) << "style " << s.style;
        EXPECT_EQ(edit.StyleGetBack(s.style), 0xFFFFFF) << "style " << s.style;
        EXPECT_EQ(edit.StyleGetBold(s.style), s.bold) << "style " << s.style;
        EXPECT_EQ(edit.StyleGetFont(s.style), "Courier New") << "style " << s.style;
    }

    // Margin 0 starts hidden at width 0, margin 1 holds symbols, and margin 2 is a clickable
    // symbol margin.
    EXPECT_EQ(edit.GetMarginWidthN(0), 0);
    EXPECT_EQ(edit.GetMarginWidthN(1), 16);
    EXPECT_EQ(edit.GetMarginWidthN(2), 16);
    EXPECT_TRUE(edit.GetMarginSensitiveN(2));
    EXPECT_EQ(edit.GetMarginTypeN(2), Ctrl::SC_MARGIN_SYMBOL);
    // The mask 0xFE000000 sets the top seven bits, so the fold margin shows markers 25 through 31,
    // the ones listed below.
    EXPECT_EQ(unsigned(edit.GetMarginMaskN(2)), 0xFE000000u);
    EXPECT_EQ(edit.GetProperty("fold"), "1");
    struct Marker {
        int number;
        int symbol;
        long back;
    };
    const Marker markers[] = {{31, 7, 0xFF0000}, {30, 8, 0}, {29, 5, 0}, {28, 5, 0},
                              {25, 5, 0},        {26, 5, 0}, {27, 5, 0}};
    for (const Marker& m : markers)
        EXPECT_EQ(edit.MarkerSymbolDefined(m.number), m.symbol) << "marker " << m.number;
}

TEST_F(ScriptViewTest, Highlighting_ShowsListedWordsAsKeywordsAndOthersAsIdentifiers) {
    const char* text = "camera { fov 30; } metal 0.5; // c\n";
    Load(text);
    // Colourise(0, -1) styles the whole text now instead of waiting for painting.
    Edit().Colourise(0, -1);
    const QByteArray bytes(text);
    struct Case {
        const char* at;
        int style;
    };
    // Each string's style is read at its first occurrence; "metal" is not in the keyword list, so
    // it must not get the keyword style that camera and fov get.
    for (const Case& c : {Case{"camera", 5}, Case{"fov", 5}, Case{"30", 4}, Case{"metal", 11}, Case{"{", 10},
                          Case{"// c", 2}})
        EXPECT_EQ(Edit().GetStyleAt(int(bytes.indexOf(c.at))), c.style) << c.at;
}

TEST_F(ScriptViewTest, ScriptKeywords_AreSeventyTwoWordsOfTheLanguage) {
    // ScriptKeywords is one space-separated string of 502 characters holding 72 words, with "rnd"
    // listed twice.
    const QString list = QString::fromLatin1(ScriptKeywords);
    EXPECT_EQ(list.size(), 502);
    const QStringList words = list.split(QLatin1Char(' '));
    EXPECT_EQ(words.size(), 72);
    EXPECT_EQ(words.count(QStringLiteral("rnd")), 2);

    QFile tokens(QStringLiteral(QV_FIXTURES_DIR "/../../script/fractal_tokens.txt"));
    ASSERT_TRUE(tokens.open(QIODevice::ReadOnly));
    std::set<QString> keywords;
    // Captures the quoted word of lines shaped like LITERAL_NAME="word"=..., so each keyword must
    // be a literal token of the language.
    const QRegularExpression literal(QStringLiteral("^LITERAL_\\w+=\"(\\w+)\"="));
    for (const QByteArray& line : tokens.readAll().split('\n'))
        if (auto match = literal.match(QString::fromLatin1(line)); match.hasMatch())
            keywords.insert(match.captured(1));
    for (const QString& word : words)
        EXPECT_TRUE(keywords.count(word)) << word.toStdString();
}

TEST_F(ScriptViewTest, Bookmarks_ToggleAndSearchWithoutWrapping) {
    // Five lettered lines plus the empty line after the last newline, numbered 0 to 5 in the
    // editor.
    Load("a\nb\nc\nd\ne\n");
    CScintillaCtrl& edit = Edit();
    edit.GotoLine(1);
    frame->Run(CommandId::EditToggleMarker);
    // Bit 1 of MarkerGet is marker 0, the bookmark; the same command toggles it on and off.
    EXPECT_EQ(edit.MarkerGet(1) & 1, 1);
    frame->Run(CommandId::EditToggleMarker);
    EXPECT_EQ(edit.MarkerGet(1) & 1, 0);

    edit.MarkerAdd(1, 0);
    edit.MarkerAdd(3, 0);
    edit.GotoLine(0);
    frame->Run(CommandId::EditFindNextMarker);
    EXPECT_EQ(CaretLine(), 1);
    frame->Run(CommandId::EditFindNextMarker);
    EXPECT_EQ(CaretLine(), 3);
    EXPECT_EQ(edit.GetCurrentPos(), edit.PositionFromLine(3));
    frame->Run(CommandId::EditFindNextMarker); // none after the last: the caret stays
    EXPECT_EQ(CaretLine(), 3);
    frame->Run(CommandId::EditFindPrevMarker);
    EXPECT_EQ(CaretLine(), 1);
    frame->Run(CommandId::EditFindPrevMarker);
    EXPECT_EQ(CaretLine(), 1);

    // On line 1 there is nothing before, even with a bookmark at the end.
    edit.MarkerAdd(0, 0);
    edit.MarkerAdd(5, 0);
    edit.GotoLine(0);
    frame->Run(CommandId::EditFindPrevMarker);
    EXPECT_EQ(CaretLine(), 0);
}

TEST_F(ScriptViewTest, MarginToggles_SwitchWidthAndCheckMark) {
    struct Case {
        CommandId id;
        int margin;
        int shownWidth;
        bool startsShown;
    };
    // Line numbers start hidden and show at width 32; the other two margins start shown at 16.
    // Running the command twice restores the first width.
    const Case cases[] = {{CommandId::ViewLineNumbers, 0, 32, false},
                          {CommandId::ViewSelectionMargin, 1, 16, true},
                          {CommandId::ViewFoldMargin, 2, 16, true}};
    for (const Case& c : cases) {
        const char* name = CommandOf(c.id).name;
        EXPECT_EQ(ActionOf(c.id)->isChecked(), c.startsShown) << name;
        frame->Run(c.id);
        EXPECT_EQ(Edit().GetMarginWidthN(c.margin), c.startsShown ? 0 : c.shownWidth) << name;
        EXPECT_EQ(ActionOf(c.id)->isChecked(), !c.startsShown) << name;
        frame->Run(c.id);
        EXPECT_EQ(Edit().GetMarginWidthN(c.margin), c.startsShown ? c.shownWidth : 0) << name;
    }
}

TEST_F(ScriptViewTest, LineColumnPane_CountsFromOneWithTabsExpanded) {
    Load("first\n\tx = 1;\n");
    Edit().GotoPos(0);
    // The first check calls ShowCaretPosition directly; the second relies on the editor reporting
    // the caret move, hence the wait.
    view->ShowCaretPosition();
    EXPECT_EQ(frame->GetCaretPaneText(), QStringLiteral("Ln 1, Col 1"));
    // The pane follows the caret as the editor reports its moves.
    Edit().GotoPos(Edit().PositionFromLine(1) + 1);
    ASSERT_TRUE(WaitFor([this] { return frame->GetCaretPaneText() == QStringLiteral("Ln 2, Col 9"); }))
        << frame->GetCaretPaneText().toStdString();
}

TEST_F(ScriptViewTest, StoreScriptText_GivesTheContextLfLineEndsAndUtf8) {
    struct Case {
        const char* editor;
        const char* stored;
    };
    // CR LF becomes LF; a lone CR stays, so CR CR LF ends as CR LF; UTF-8 bytes pass through
    // unchanged; empty stays empty.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb\r\r\n", "a\rb\r\n"},
        {"x = \xc3\xa9t\xc3\xa9;\n", "x = \xc3\xa9t\xc3\xa9;\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        Edit().SetText(c.editor);
        StoreScriptText(view);
        EXPECT_STREQ(ActiveDoc()->GetScriptText().Text(), c.stored) << c.editor;
    }
    // Both functions accept a null view.
    StoreScriptText(nullptr);
    LoadScriptText(nullptr);
}

TEST_F(ScriptViewTest, ConvertCrLfToLf_KeepsLoneCarriageReturns) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Conversion is in place; only a CR directly followed by LF loses its CR, so "\n\r" is left
    // alone.
    for (const Case& c : {Case{"", ""}, Case{"\r\n\r\n", "\n\n"}, Case{"\r", "\r"}, Case{"\r\r\n", "\r\n"},
                          Case{"a\n\rb", "a\n\rb"}}) {
        std::string text = c.in;
        ConvertCrLfToLf(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST_F(ScriptViewTest, Reload_ShowsTheRewrittenTextWithNothingToUndoAndMarksItUnsaved) {
    Edit().SetText("camera {}\n");
    ActiveDoc()->SetModifiedFlag(false);
    Edit().ReplaceSel("// typed\n");
    EXPECT_TRUE(ActiveDoc()->IsModified());
    // Typing set the modified flag; it is cleared so the reload alone decides it.
    ActiveDoc()->SetModifiedFlag(false);

    ActiveDoc()->GetScriptText().AssignText("camera { position 1 2 3; }\n");
    // ReloadText replaces the editor text with the script text, leaves nothing to undo, and marks
    // the document modified when the text differs.
    view->ReloadText();
    EXPECT_EQ(Edit().GetText(), "camera { position 1 2 3; }\n");
    EXPECT_FALSE(Edit().CanUndo());
    EXPECT_TRUE(ActiveDoc()->IsModified()) << "the rewritten camera is not saved yet";

    // The same text again changes nothing that needs saving.
    ActiveDoc()->SetModifiedFlag(false);
    view->ReloadText();
    EXPECT_FALSE(ActiveDoc()->IsModified());
}

TEST_F(ScriptViewTest, GoToScriptLine_PutsTheCaretOnTheLineAndColumn) {
    Load("line one\nline two\nthird\n");
    const int lines = Edit().GetLineCount();
    struct Case {
        int line;
        int column;
        int position; // -1: the caret stays where it was
    };
    const Case cases[] = {
        {1, 1, 0},      {2, 5, 13}, {2, 0, 9},          {2, -3, 9},  {3, 99, 23},
        {lines, 1, 24}, {0, 1, -1}, {lines + 1, 1, -1}, {-1, 1, -1},
    };
    for (const Case& c : cases) {
        Edit().GotoPos(4);
        GoToScriptLine(c.line, c.column);
        EXPECT_EQ(Edit().GetCurrentPos(), c.position < 0 ? 4 : c.position) << c.line << ":" << c.column;
    }
    // With no active document GoToScriptLine leaves the caret alone.
    g_pActiveDoc = nullptr;
    Edit().GotoPos(4);
    GoToScriptLine(1, 1);
    EXPECT_EQ(Edit().GetCurrentPos(), 4);
}

TEST_F(ScriptViewTest, ActivatingAScriptView_MakesItsDocumentActive) {
    CFractalDoc* first = ActiveDoc();
    frame->Run(CommandId::FileNew);
    ProcessEvents();
    CFractalDoc* second = ActiveDoc();
    ASSERT_NE(first, second);
    EXPECT_EQ(g_pActiveDoc, second);
    // Activating the first document's frame makes g_pActiveDoc follow it back.
    first->GetScriptView()->GetParentChildFrame()->ActivateFrame();
    ProcessEvents();
    EXPECT_EQ(g_pActiveDoc, first);
}
