/*
 * Tests the system helpers one at a time: thread priority for build and render threads, the folder
 * of a path and the program's own path, and named mutexes. It also covers file type registration
 * for the desktop, loading the crash reporter library, and opening paths or addresses in the
 * shell. Tests that write files point XDG_RUNTIME_DIR or XDG_DATA_HOME at a temporary folder.
 * Tests that change PATH put the old value back at the end.
 */
#include "platform/system/crash_reporter.h"
#include "platform/system/file_type.h"
#include "platform/system/named_mutex.h"
#include "platform/system/program_path.h"
#include "platform/system/shell_open.h"
#include "platform/system/thread_priority.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "tests/small_file_system.h"

// A render thread started by a lowered build worker inherits the worker's priority and keeps it; one
// started at normal priority comes down to it.
TEST(ThreadPriority, RenderThreadsRunAtTheBuildWorkersPriority) {
    // Niceness rises as priority falls, so a lowered worker reads higher than normal.
    const int normal = CurrentThreadNiceness();
    int worker = 0;
    int inherited = 0;
    int lowered = 0;
    std::thread([&] {
        ASSERT_TRUE(LowerCurrentThreadPriority());
        worker = CurrentThreadNiceness();
        // This thread starts at the worker's lowered niceness. LowerToBuildWorkerPriority must
        // leave it there rather than lower it again.
        std::thread([&] {
            ASSERT_TRUE(LowerToBuildWorkerPriority());
            inherited = CurrentThreadNiceness();
        }).join();
    }).join();
    // Started from the main thread at normal niceness, so the call must bring it down to the
    // worker's level.
    std::thread([&] {
        ASSERT_TRUE(LowerToBuildWorkerPriority());
        lowered = CurrentThreadNiceness();
    }).join();
    EXPECT_GT(worker, normal);
    EXPECT_EQ(inherited, worker);
    EXPECT_EQ(lowered, worker);
}

// A bare name has the folder "." and a file at the root has "/"; only the last part is cut.
TEST(ProgramPath, FolderOfPath) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/opt/quorvane/quorvane", "/opt/quorvane"},
        {"quorvane", "."},
        {"/quorvane", "/"},
        {"a/b", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
    // The test program's own path, which must name an executable file.
    EXPECT_TRUE(QFileInfo(ModuleFilePath()).isExecutable());
}

TEST(NamedMutex, NameIsInUseExactlyWhileHeld) {
    QTemporaryDir dir;
    // The lock files go under XDG_RUNTIME_DIR, so a fresh folder starts with the name unused.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QString name = QStringLiteral("QuorvaneRunningUniqueMutex");
    EXPECT_FALSE(NamedMutex::IsNameInUse(name));
    {
        NamedMutex first(name);
        // Holding is not exclusive: a second holder of the same name succeeds too.
        NamedMutex second(name); // several instances may run
        EXPECT_TRUE(first.IsHeld());
        EXPECT_TRUE(second.IsHeld());
        EXPECT_TRUE(NamedMutex::IsNameInUse(name));
        EXPECT_TRUE(NamedMutex::PathOf(name).startsWith(dir.path()));
    }
    // Leaving the block destroys both holders and frees the name.
    EXPECT_FALSE(NamedMutex::IsNameInUse(name));
}

TEST(FileType, RegistrationWritesMimeTypeAndDesktopEntry) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    FileTypeInfo info{"Quorvane.Document", "Quorvane Document",     ".qvrb",
                      "Quorvane v1.7.6",   "/opt/my apps/quorvane", ""};
    ASSERT_TRUE(RegisterFileType(info));
    // The file names and the MIME type come from the type id, lower-cased with the dot turned into
    // a dash.
    QFile xml(dir.filePath("mime/packages/quorvane-document.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString mime = QString::fromUtf8(xml.readAll());
    EXPECT_TRUE(mime.contains("type=\"application/x-quorvane-document\"")) << mime.toStdString();
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.qvrb\"/>"));
    EXPECT_TRUE(mime.contains("<comment>Quorvane Document</comment>"));
    QFile desktop(dir.filePath("applications/quorvane-document.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    EXPECT_TRUE(entry.contains("Exec=\"/opt/my apps/quorvane\" %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("MimeType=application/x-quorvane-document;\n"));

    const QDateTime written = QFileInfo(desktop.fileName()).lastModified();
    // Registering again with the same info leaves the desktop file untouched, so its modification
    // time is unchanged.
    ASSERT_TRUE(RegisterFileType(info)); // every start: unchanged files stay as they are
    EXPECT_EQ(QFileInfo(desktop.fileName()).lastModified(), written);
}

namespace {

// Returns an empty array when the file cannot be opened; that is how the tests see a file that was
// never written.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const FileTypeInfo kScriptType{"Quorvane.Document", "Quorvane Document",      ".qvrb",
                               "Quorvane v1.7.6",   "/opt/quorvane/quorvane", ""};

} // namespace

// Stand-ins for the desktop's database tools note how they were called.
TEST(FileType, RegistrationRunsTheDatabaseToolsFoundOnThePath) {
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString calls = dir.filePath(QStringLiteral("calls"));
    for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
        QFile script(bin + QLatin1Char('/') + QLatin1String(tool));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each script appends its own path and arguments to the calls file, so the expected text
        // shows both the order and the arguments.
        script.write("#!/bin/sh\necho \"$0 $*\" >> '" + QFile::encodeName(calls) + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // PATH holds only these scripts, so registration finds them and nothing else.
    qputenv("PATH", QFile::encodeName(bin));
    FileTypeInfo info = kScriptType;
    EXPECT_TRUE(RegisterFileType(info));
    // The MIME database is updated on the data mime folder before the desktop database on the
    // applications folder.
    EXPECT_EQ(QString::fromUtf8(ReadAll(calls)), bin + "/update-mime-database " + data + "/mime\n" + bin +
                                                     "/update-desktop-database " + data + "/applications\n");

    // Without the tools the files change all the same, and nothing is said.
    QFile::remove(calls);
    qputenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("nothing"))));
    // A new description forces the files to be rewritten, so the run without tools still has work
    // to do.
    info.description = QStringLiteral("Fractal Script");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(RegisterFileType(info));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(QFile::exists(calls));
    EXPECT_TRUE(
        ReadAll(data + "/mime/packages/quorvane-document.xml").contains("<comment>Fractal Script</comment>"));
    qputenv("PATH", path);
}

TEST(FileType, FullDiskKeepsTheOldRecords) {
    // A 64 KiB file system; the test is skipped when it cannot be mounted.
    SmallFileSystem disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason();
    const QString data = QString::fromStdString(disk.Path().string());
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QByteArray path = qgetenv("PATH");
    // An empty PATH keeps the database tools from running.
    qputenv("PATH", ""); // the databases would take room of their own
    FileTypeInfo info = kScriptType;
    ASSERT_TRUE(RegisterFileType(info));
    const QString xml = data + "/mime/packages/quorvane-document.xml";
    const QByteArray old = ReadAll(xml);
    ASSERT_TRUE(disk.Fill("filler", 0));

    info.description = QStringLiteral("Fractal Script");
    // With no room left the update fails, and the old record must survive byte for byte rather
    // than be cut short.
    EXPECT_FALSE(RegisterFileType(info));
    EXPECT_EQ(ReadAll(xml).toStdString(), old.toStdString());
    qputenv("PATH", path);
}

// Runs the real update-mime-database when it is installed, and checks that it records the type and
// its glob.
TEST(FileType, InstalledMimeDatabaseLearnsTheExtension) {
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    ASSERT_TRUE(RegisterFileType(kScriptType));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("mime/application/x-quorvane-document.xml"))));
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("mime/globs2")))
                    .contains("application/x-quorvane-document:*.qvrb"));
}

// A library that cannot be found leaves both entry points null and the reporter marked as not
// loaded.
TEST(CrashReporter, AbsentLibraryLeavesReporterInactive) {
    const CrashReporterApi api = LoadCrashReporter("libquorvane-no-such-reporter.so");
    EXPECT_FALSE(api.loaded);
    EXPECT_EQ(api.installFilter, nullptr);
    EXPECT_EQ(api.setFlags, nullptr);
}

TEST(ShellOpen, PathsOpenAsFilesAndAddressesAsUrls) {
    std::vector<QUrl> opened;
    // The handler takes the place of the desktop opener and records each URL. It is removed before
    // the checks so it never outlives opened.
    SetShellOpenHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(ShellOpen("/opt/quorvane/Quorvane.html"));
    EXPECT_TRUE(ShellOpen("https://example.org/quorvane"));
    // A name with no folder and no scheme still counts as a local file.
    EXPECT_TRUE(ShellOpen("Quorvane.ru.html"));
    SetShellOpenHandler({});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/opt/quorvane/Quorvane.html"));
    EXPECT_EQ(opened[1].scheme(), "https");
    EXPECT_TRUE(opened[2].isLocalFile());
}
