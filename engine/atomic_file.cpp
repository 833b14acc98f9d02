#include "engine/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Longer file names leave the temporary's name short enough for any file system.
constexpr std::size_t kTemporaryNameBytes = 200;
// Following more links than this is a loop, as the system itself counts them.
constexpr int kMaxLinks = 40;

struct Target {
    std::string path; // the file itself, links followed
    bool exists = false;
    struct stat status {};
};

// Follows symbolic links to the file they end in, which may not exist yet (a new name, or a link
// to a file still to be made).
int FindTarget(const std::string& path, Target& target) {
    fs::path current = path;
    for (int links = 0;; ++links) {
        if (lstat(current.c_str(), &target.status) != 0) {
            if (errno != ENOENT)
                return errno;
            target.path = current.string();
            return 0;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.path = current.string();
            target.exists = true;
            return 0;
        }
        if (links == kMaxLinks)
            return ELOOP;
        std::error_code error;
        const fs::path link = fs::read_symlink(current, error);
        if (error)
            return error.value();
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
}

std::string Folder(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// A new, hidden name beside the target; the file is opened for writing with the usual mode.
int CreateTemporary(const std::string& target, std::string& name, int& fd) {
    const std::string base = fs::path(target).filename().string().substr(0, kTemporaryNameBytes);
    const std::string prefix = (fs::path(Folder(target)) / ("." + base + ".")).string();
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<int> letter(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[letter(random)];
        fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return 0;
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// Runs `write` on the stream and closes it; the first failure's error number, or 0.
int FillAndClose(std::FILE* stream, const std::function<bool(std::FILE*)>& write, bool sync) {
    int error = 0;
    auto fail = [&error] {
        if (!error)
            error = errno ? errno : EIO;
    };
    errno = 0;
    if (!write(stream) || std::ferror(stream))
        fail();
    if (!error && std::fflush(stream) != 0)
        fail();
    // Only data on the disk may replace the old file; a file system that cannot sync says EINVAL.
    if (!error && sync && fsync(fileno(stream)) != 0 && errno != EINVAL)
        fail();
    errno = 0;
    if (std::fclose(stream) != 0)
        fail();
    return error;
}

// Pipes and devices hold no contents of their own to keep, and must not become plain files.
int WriteInPlace(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    if (!stream)
        return errno ? errno : EIO;
    return FillAndClose(stream, write, false);
}

} // namespace

int WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write) {
    Target target;
    if (int error = FindTarget(path, target))
        return error;
    if (target.exists) {
        if (S_ISDIR(target.status.st_mode))
            return EISDIR;
        if (!S_ISREG(target.status.st_mode))
            return WriteInPlace(target.path, write);
        // Renaming would get round a file the user may not write.
        if (access(target.path.c_str(), W_OK) != 0)
            return errno;
    }

    std::string temporary;
    int fd = -1;
    if (int error = CreateTemporary(target.path, temporary, fd))
        return error;
    if (target.exists) {
        // Only root may give the file away; anyone else keeps it as their own.
        if (target.status.st_uid != geteuid() || target.status.st_gid != getegid())
            (void)!fchown(fd, target.status.st_uid, target.status.st_gid);
        fchmod(fd, target.status.st_mode & 07777);
    }
    std::FILE* stream = fdopen(fd, "wb");
    int error = 0;
    if (!stream) {
        error = errno;
        close(fd);
    } else {
        error = FillAndClose(stream, write, true);
    }
    if (!error && std::rename(temporary.c_str(), target.path.c_str()) != 0)
        error = errno ? errno : EIO;
    if (error) {
        unlink(temporary.c_str());
        return error;
    }
    // The new name itself lasts only once the folder is on the disk too.
    const int folder = open(Folder(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}
