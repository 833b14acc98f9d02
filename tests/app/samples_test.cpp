#include "tests/app/app_fixture.h"

#include "app/resource.h"
#include "engine/build_context.h"
#include "script/sample_catalog.h"

#include <QAction>

using SampleCommandsTest = AppTest;

namespace {

// A build stores the editor's text with LF line ends; loading leaves CR LF.
std::string Script(CFractalDoc* doc) {
    std::string text = doc->GetScriptText().Text();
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

    const char* walk[] = {"Second", "First", "Third", "Fourth", "Fourth"};
    for (const char* title : walk) {
        frame->OnCommand(ID_BUILD_NEXT_SAMPLE);
        ASSERT_TRUE(WaitForBuilds()) << "Previous and Next build the sample";
        EXPECT_EQ(ActiveDoc()->GetTitle(), title);
    }
    EXPECT_EQ(Script(ActiveDoc()), "echo \"fourth\";\n");
    frame->OnCommand(ID_BUILD_PREV_SAMPLE);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Third");
    EXPECT_EQ(Documents().size(), 1u) << "an unmodified sample document is reused";
}

TEST_F(SampleCommandsTest, MenuChoiceThenNextAndModifiedDocumentsAreKept) {
    frame->OnCommand(ID_SAMPLES_FIRSTSAMPLE + 4); // "First" in "Sub", the third sample
    EXPECT_EQ(Script(ActiveDoc()), "echo \"first in sub\";\n");
    ASSERT_TRUE(WaitForBuilds());
    frame->OnCommand(ID_BUILD_NEXT_SAMPLE);
    ASSERT_TRUE(WaitForBuilds());
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Third");

    ActiveDoc()->SetModifiedFlag();
    CFractalDoc* edited = ActiveDoc();
    frame->OnCommand(ID_SAMPLES_FIRSTSAMPLE + 1);
    ASSERT_EQ(Documents().size(), 2u) << "edits are never replaced by a sample";
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Second");
    EXPECT_EQ(edited->GetTitle(), "Third");

    frame->OnCommand(ID_SAMPLES_FIRSTSAMPLE + 7);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "-Included") << "an include is titled but not loaded";
    EXPECT_FALSE(ActiveDoc()->fromSample);
}

TEST_F(SampleCommandsTest, SampleChosenWithNoDocumentOpensOne) {
    ActiveDoc()->OnCloseDocument();
    ProcessEvents();
    ASSERT_TRUE(Documents().empty());
    frame->OnCommand(ID_SAMPLES_FIRSTSAMPLE + 5);
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Third");
}

TEST_F(SampleCommandsTest, WithoutSamplesFileTheStartDocumentIsEmptyAffineSystem) {
    StopApp();
    QFile::remove(dir.filePath("Quorvane.samples"));
    ASSERT_TRUE(StartApp());
    ASSERT_NE(ActiveDoc(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Affine System");
    EXPECT_STREQ(ActiveDoc()->GetScriptText().Text(), "");
}

TEST_F(SampleCommandsTest, SamplesPopupIsRebuiltOnceAfterTheFileChanges) {
    CMenu popup = OpenPopup("&Samples");
    ASSERT_EQ(popup.GetMenuItemCount(), 6);
    const QStringList expected = {"First", "Second", "", "Sub", "Fourth", "-Included"};
    for (int i = 0; i < popup.GetMenuItemCount(); ++i)
        EXPECT_EQ(popup.GetMenuString(i), expected[i]) << i;
    EXPECT_EQ(popup.GetMenuItemID(0), ID_SAMPLES_FIRSTSAMPLE);
    EXPECT_EQ(popup.GetMenuItemID(4), ID_SAMPLES_FIRSTSAMPLE + 6);
    CMenu sub = popup.GetSubMenu(3);
    ASSERT_EQ(sub.GetMenuItemCount(), 2);
    EXPECT_EQ(sub.GetMenuItemID(1), ID_SAMPLES_FIRSTSAMPLE + 5);
    const int generation = frame->GetSamplesGeneration();

    QAction* firstItem = popup.GetItem(0);
    OpenPopup("&Samples");
    EXPECT_EQ(popup.GetItem(0), firstItem) << "no change, no rebuild";
    EXPECT_EQ(frame->GetSamplesGeneration(), generation);

    WriteSamples("[sample=\"Only\"]\nbuild A;\n[separator]\n");
    OpenPopup("&Samples");
    ASSERT_EQ(popup.GetMenuItemCount(), 2);
    EXPECT_EQ(popup.GetMenuString(0), "Only");
    EXPECT_EQ(frame->GetSamplesGeneration(), generation + 1);
    firstItem = popup.GetItem(0);
    OpenPopup("&Samples");
    EXPECT_EQ(popup.GetItem(0), firstItem);

    // The other menu bar's popup catches up once, on its own first opening.
    ActiveDoc()->OnCloseDocument();
    ProcessEvents();
    CMenu mainPopup = OpenPopup("&Samples");
    ASSERT_EQ(mainPopup.GetMenuItemCount(), 2);
    EXPECT_EQ(mainPopup.GetMenuString(0), "Only");
    EXPECT_EQ(frame->GetSamplesGeneration(), generation + 1);
}
