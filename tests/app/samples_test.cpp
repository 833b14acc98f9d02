/*
 * Tests the Samples commands against the fixture's samples file: start-up loads its first sample,
 * Next and Previous step through the samples and build each, a menu choice loads an entry by
 * catalog index, and a modified document is kept while a new one opens beside it. From the indices
 * used here the catalog runs First (0), Second (1), a separator (2), Sub (3) holding First (4) and
 * Third (5), Fourth (6) and -Included (7). The last test checks that the Samples popup is rebuilt
 * only after the file changes, counted by the frame's samples generation.
 */
#include "tests/app/app_fixture.h"

#include "engine/build_context.h"
#include "script/sample_catalog.h"

#include <QAction>

using SampleCommandsTest = AppTest;

namespace {

// A build stores the editor's text with LF line ends; loading leaves CR LF.
std::string Script(CFractalDoc* doc) {
    std::string text = doc->GetScriptText().Text();
    // Every carriage return is erased, lone ones included, so the comparisons hold whichever line
    // ends the text has.
    std::erase(text, '\r');
    return text;
}

} // namespace

TEST_F(SampleCommandsTest, StartUpLoadsTheFirstSampleAndPreviousNextWalkTheSamples) {
    CFractalDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "First");
    EXPECT_EQ(Script(doc), "echo \"first\";\nbuild A;\n");
    EXPECT_TRUE(doc->fromSample);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(frame->windowTitle(), "Quorvane - First");

    // Starting at First, Next gives Second, then the First inside Sub, Third, Fourth, and Fourth
    // again: Next past Fourth stays there and never reaches -Included.
    const char* walk[] = {"Second", "First", "Third", "Fourth", "Fourth"};
    for (const char* title : walk) {
        frame->Run(CommandId::BuildNextSample);
        ASSERT_TRUE(WaitForBuilds()) << "Previous and Next build the sample";
        EXPECT_EQ(ActiveDoc()->GetTitle(), title);
    }
    EXPECT_EQ(Script(ActiveDoc()), "echo \"fourth\";\n");
    // Previous from Fourth steps back to Third in the same document.
    frame->Run(CommandId::BuildPrevSample);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Third");
    EXPECT_EQ(Documents().size(), 1u) << "an unmodified sample document is reused";
}

TEST_F(SampleCommandsTest, MenuChoiceThenNextAndModifiedDocumentsAreKept) {
    frame->OnSample(4); // "First" in "Sub", the third sample
    EXPECT_EQ(Script(ActiveDoc()), "echo \"first in sub\";\n");
    ASSERT_TRUE(WaitForBuilds());
    frame->Run(CommandId::BuildNextSample);
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Third");

    // Marking the sample as edited makes the next sample choice open a second document instead of
    // replacing this one.
    ActiveDoc()->SetModifiedFlag();
    CFractalDoc* edited = ActiveDoc();
    frame->OnSample(1);
    ASSERT_EQ(Documents().size(), 2u) << "edits are never replaced by a sample";
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Second");
    EXPECT_EQ(edited->GetTitle(), "Third");

    // Index 7 is the include entry: a document titled after it opens, but with fromSample false.
    frame->OnSample(7);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "-Included") << "an include is titled but not loaded";
    EXPECT_FALSE(ActiveDoc()->fromSample);
}

TEST_F(SampleCommandsTest, SampleChosenWithNoDocumentOpensOne) {
    // After the last document closes, choosing a sample creates a fresh document for it.
    ActiveDoc()->OnCloseDocument();
    ProcessEvents();
    ASSERT_TRUE(Documents().empty());
    frame->OnSample(5);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Third");
}

TEST_F(SampleCommandsTest, WithoutSamplesFileTheStartDocumentIsEmptyAffineSystem) {
    // A restart with the samples file removed starts with an empty script titled "Affine System".
    StopApp();
    QFile::remove(dir.filePath("Quorvane.samples"));
    ASSERT_TRUE(StartApp());
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Affine System");
    EXPECT_STREQ(ActiveDoc()->GetScriptText().Text(), "");
}

TEST_F(SampleCommandsTest, SamplesPopupIsRebuiltOnceAfterTheFileChanges) {
    QMenu* popup = OpenPopup("&Samples");
    ASSERT_NE(popup, nullptr);
    QList<QAction*> items = popup->actions();
    // Six top-level actions, the separator among them with empty text; Sub carries a submenu of
    // two.
    ASSERT_EQ(items.size(), 6);
    const QStringList expected = {"First", "Second", "", "Sub", "Fourth", "-Included"};
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->text(), expected[i]) << i;
    // Each item names its catalog entry.
    EXPECT_EQ(items[0]->data().toInt(), 0);
    EXPECT_EQ(items[4]->data().toInt(), 6);
    ASSERT_NE(items[3]->menu(), nullptr);
    const QList<QAction*> sub = items[3]->menu()->actions();
    ASSERT_EQ(sub.size(), 2);
    EXPECT_EQ(sub[1]->data().toInt(), 5);
    // Saved so later steps can show how many rebuilds happened.
    const int generation = frame->GetSamplesGeneration();

    QAction* firstItem = items[0];
    OpenPopup("&Samples");
    // The same QAction pointer in the first slot proves the popup was not rebuilt.
    EXPECT_EQ(popup->actions().value(0), firstItem) << "no change, no rebuild";
    EXPECT_EQ(frame->GetSamplesGeneration(), generation);

    // Rewriting the file gives one sample and one separator, so the rebuilt popup holds two
    // actions and the generation rises by exactly one.
    WriteSamples("[sample=\"Only\"]\nbuild A;\n[separator]\n");
    OpenPopup("&Samples");
    ASSERT_EQ(popup->actions().size(), 2);
    EXPECT_EQ(popup->actions()[0]->text(), "Only");
    EXPECT_EQ(frame->GetSamplesGeneration(), generation + 1);
    firstItem = popup->actions()[0];
    OpenPopup("&Samples");
    EXPECT_EQ(popup->actions()[0], firstItem);

    // The other menu bar's popup catches up once, on its own first opening.
    ActiveDoc()->OnCloseDocument();
    ProcessEvents();
    QMenu* mainPopup = OpenPopup("&Samples");
    ASSERT_NE(mainPopup, nullptr);
    ASSERT_EQ(mainPopup->actions().size(), 2);
    EXPECT_EQ(mainPopup->actions()[0]->text(), "Only");
    // The generation stays at one more than before: it counts changes of the file, not popups
    // rebuilt.
    EXPECT_EQ(frame->GetSamplesGeneration(), generation + 1);
}
