/*
 * Tests WriteFileAtomically, which takes a path and a writer that fills a FILE* and returns 0 or
 * an error number. The tests expect it to replace the file without disturbing a reader that
 * already has it open, to fail on a full disk without harming the old file or leaving a temporary,
 * to follow symbolic links and replace their target, to keep a file's mode and give new files the
 * umask's mode, and to write a pipe in place. Each fixture test works in its own temporary folder,
 * made in SetUp and removed in TearDown.
 */
#include "engine/atomic_file.h"

#include "tests/small_file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A writer of `text` in one checked piece.
std::function<bool(std::FILE*)> Text(const std::string& text) {
    // The writer reports success only when fwrite took every byte; on a full disk, buffered bytes
    // may still fail later, when the stream is flushed.
    return [text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); };
}

std::vector<std::string> Names(const fs::path& folder) {
    // Sorted so that the comparisons below do not depend on the order the folder lists its entries
    // in.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned Mode(const fs::path& path) {
    // The return of stat is not checked; the zeroed status makes a missing path give 0.
    struct stat status {};
    stat(path.c_str(), &status);
    // 07777 keeps the permission bits and the set-user, set-group and sticky bits and drops the
    // file type.
    return status.st_mode & 07777;
}

// A picture's worth of bytes that differ from place to place.
std::string Pattern(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
    return bytes;
}

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep runs started in parallel, and the tests themselves, out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("atomic_file_test_" + std::to_string(getpid()) + "_" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

} // namespace

// Writers that check each write and writers that leave it to the stream's error indicator (as
// the icon writer does) must both fail, and neither may cost the old file or leave a temporary.
TEST(AtomicFileFullDiskTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    struct Case {
        const char* name;
        std::function<bool(std::FILE*)> write;
    };
    const std::string big = Pattern(20000, 'n');
    // The second writer ignores each fwrite result and still returns true, so the failure must be
    // found through the stream's error indicator or when it is flushed or closed; the third writes
    // 3000 bytes, which the case name takes to fit in the stream's buffer, so no write fails
    // before the flush.
    const Case cases[] = {
        {"one checked piece", Text(big)},
        {"unchecked small pieces",
         [&big](std::FILE* f) {
             for (std::size_t at = 0; at < big.size(); at += 100)
                 std::fwrite(big.data() + at, 1, 100, f);
             return true;
         }},
        {"short enough for the stream's buffer", Text(Pattern(3000, 's'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 64 KiB file system of its own; the case is skipped when it cannot be mounted.
        SmallFileSystem disk(64 * 1024);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.Reason();
        const fs::path old = disk.Path() / "picture.bmp";
        const std::string oldBytes = Pattern(5000, 'o');
        WriteFile(old, oldBytes);
        ASSERT_TRUE(disk.Fill("filler", 0));

        // Both replacing an existing file and making a new one must report ENOSPC.
        EXPECT_EQ(WriteFileAtomically(old.string(), c.write), ENOSPC);
        EXPECT_TRUE(ReadFile(old) == oldBytes) << "the old file changed";
        EXPECT_EQ(WriteFileAtomically((disk.Path() / "new.bmp").string(), c.write), ENOSPC);
        // No temporary and no new.bmp may be left behind after the failed saves.
        EXPECT_EQ(disk.Names(), (std::vector<std::string>{"filler", "picture.bmp"}));
    }
}

TEST_F(AtomicFileTest, ReplacesTheFileWhileAReaderKeepsTheOldContents) {
    const fs::path path = dir / "scene.qvrb";
    WriteFile(path, "old text");
    // Opened before the save so that it holds the old file.
    std::ifstream reader(path, std::ios::binary);

    EXPECT_EQ(WriteFileAtomically(path.string(), Text("new text, longer")), 0);
    std::stringstream seen;
    seen << reader.rdbuf();
    // The reader still seeing the old text shows the path now names a new file, not the old one
    // rewritten in place.
    EXPECT_EQ(seen.str(), "old text") << "the other program still reads the file it opened";
    EXPECT_EQ(ReadFile(path), "new text, longer");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"scene.qvrb"});
}

TEST_F(AtomicFileTest, SymbolicLinksStayAndTheirTargetIsReplaced) {
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "links");
    WriteFile(dir / "real/target.bmp", "old");
    // The relative link is resolved from the links folder, not from the working folder; chain.bmp
    // points at that link, so two links must be followed.
    fs::create_symlink("../real/target.bmp", dir / "links/relative.bmp");
    fs::create_symlink(dir / "links/relative.bmp", dir / "links/chain.bmp");
    fs::create_symlink("../real/later.bmp", dir / "links/dangling.bmp");

    for (const char* link : {"links/relative.bmp", "links/chain.bmp"}) {
        SCOPED_TRACE(link);
        const std::string text = std::string("through ") + link;
        EXPECT_EQ(WriteFileAtomically((dir / link).string(), Text(text)), 0);
        EXPECT_TRUE(fs::is_symlink(dir / link));
        EXPECT_EQ(ReadFile(dir / "real/target.bmp"), text);
    }
    EXPECT_EQ(WriteFileAtomically((dir / "links/dangling.bmp").string(), Text("made")), 0);
    EXPECT_TRUE(fs::is_symlink(dir / "links/dangling.bmp"));
    // The dangling link's target does not exist yet and must be created through the link, with the
    // link itself kept.
    EXPECT_EQ(ReadFile(dir / "real/later.bmp"), "made") << "a link to a file still to come makes it";
    EXPECT_EQ(Names(dir / "real"), (std::vector<std::string>{"later.bmp", "target.bmp"}));
    EXPECT_EQ(Names(dir / "links"), (std::vector<std::string>{"chain.bmp", "dangling.bmp", "relative.bmp"}));
}

TEST_F(AtomicFileTest, KeepsTheModeAndGivesNewFilesTheUmasksMode) {
    // With umask 027 a new file gets 0666 & ~027 = 0640; the old umask is put back afterwards so
    // later tests are not affected.
    const mode_t oldMask = umask(027);
    EXPECT_EQ(WriteFileAtomically((dir / "new.bmp").string(), Text("x")), 0);
    EXPECT_EQ(Mode(dir / "new.bmp"), 0640u) << "0666 less the umask, not a temporary file's 0600";
    umask(oldMask);

    std::vector<unsigned> modes = {0604, 0755};
    if (geteuid() == 0)
        modes.push_back(0444); // only root may replace a file it may not write, and keeps it so
    for (const unsigned mode : modes) {
        const fs::path path = dir / ("mode" + std::to_string(mode));
        WriteFile(path, "old");
        chmod(path.c_str(), mode);
        EXPECT_EQ(WriteFileAtomically(path.string(), Text("new")), 0);
        EXPECT_EQ(ReadFile(path), "new");
        EXPECT_EQ(Mode(path), mode);
    }
}

TEST_F(AtomicFileTest, FailuresGiveTheirErrorNumberAndTouchNothing) {
    const fs::path old = dir / "old.bmp";
    WriteFile(old, "old picture");
    fs::create_directories(dir / "folder");
    fs::create_symlink("loop", dir / "loop");
    auto failing = [](int error) {
        // Writes some bytes before failing, so the test also checks that a partial write never
        // reaches the old file.
        return [error](std::FILE* f) {
            std::fputs("half", f);
            errno = error;
            return false;
        };
    };
    struct Case {
        const char* name;
        fs::path path;
        std::function<bool(std::FILE*)> write;
        int error;
    };
    // A writer that fails with errno 0 must be reported as EIO; the other cases take their error
    // numbers from the system: a missing parent folder, a folder as target, and a link that points
    // at itself.
    const Case cases[] = {
        {"writer fails with a reason", old, failing(ERANGE), ERANGE},
        {"writer fails without one", old, failing(0), EIO},
        {"missing folder", dir / "missing/x.bmp", Text("x"), ENOENT},
        {"folder", dir / "folder", Text("x"), EISDIR},
        {"link loop", dir / "loop", Text("x"), ELOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteFileAtomically(c.path.string(), c.write), c.error);
    }
    // After all the failures the old file, the folder listing and the folder's contents must be
    // unchanged.
    EXPECT_EQ(ReadFile(old), "old picture");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"folder", "loop", "old.bmp"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST_F(AtomicFileTest, PipeIsWrittenInPlaceAndStaysAPipe) {
    const fs::path pipe = dir / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // The reader runs on another thread because opening a FIFO to write blocks until some process
    // opens it to read.
    auto reader = std::async(std::launch::async, [&] { return ReadFile(pipe); });
    EXPECT_EQ(WriteFileAtomically(pipe.string(), Text("through the pipe")), 0);
    EXPECT_EQ(reader.get(), "through the pipe");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"pipe"});
}
