#include "platform/system/crash_reporter.h"
#include "platform/system/file_type.h"
#include "platform/system/named_mutex.h"
#include "platform/system/program_path.h"
#include "platform/system/shell_open.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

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
    EXPECT_TRUE(QFileInfo(ModuleFilePath()).isExecutable());
}

TEST(NamedMutex, NameIsInUseExactlyWhileHeld) {
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    const QString name = QStringLiteral("QuorvaneRunningUniqueMutex");
    EXPECT_FALSE(NamedMutex::IsNameInUse(name));
    {
        NamedMutex first(name);
        NamedMutex second(name); // several instances may run
        EXPECT_TRUE(first.IsHeld());
        EXPECT_TRUE(second.IsHeld());
        EXPECT_TRUE(NamedMutex::IsNameInUse(name));
        EXPECT_TRUE(NamedMutex::PathOf(name).startsWith(dir.path()));
    }
    EXPECT_FALSE(NamedMutex::IsNameInUse(name));
}

TEST(FileType, RegistrationWritesMimeTypeAndDesktopEntry) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    FileTypeInfo info{"Quorvane.Document", "Quorvane Document",     ".qvrb",
                      "Quorvane v1.7.6",   "/opt/my apps/quorvane", ""};
    ASSERT_TRUE(RegisterFileType(info));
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
    ASSERT_TRUE(RegisterFileType(info)); // every start: unchanged files stay as they are
    EXPECT_EQ(QFileInfo(desktop.fileName()).lastModified(), written);
}

TEST(CrashReporter, AbsentLibraryLeavesReporterInactive) {
    const CrashReporterApi api = LoadCrashReporter("libquorvane-no-such-reporter.so");
    EXPECT_FALSE(api.loaded);
    EXPECT_EQ(api.installFilter, nullptr);
    EXPECT_EQ(api.setFlags, nullptr);
}

TEST(ShellOpen, PathsOpenAsFilesAndAddressesAsUrls) {
    std::vector<QUrl> opened;
    SetShellOpenHandler([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(ShellOpen("/opt/quorvane/Quorvane.html"));
    EXPECT_TRUE(ShellOpen("https://example.org/quorvane"));
    EXPECT_TRUE(ShellOpen("Quorvane.ru.html"));
    SetShellOpenHandler({});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/opt/quorvane/Quorvane.html"));
    EXPECT_EQ(opened[1].scheme(), "https");
    EXPECT_TRUE(opened[2].isLocalFile());
}
