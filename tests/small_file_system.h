#ifndef QV_TESTS_SMALL_FILE_SYSTEM_H
#define QV_TESTS_SMALL_FILE_SYSTEM_H

// A tmpfs of a few KiB for one test, to run saves into a full disk. It is mounted in a mount
// namespace of the test process's own, so it goes away with the process whatever the test does;
// programs the test starts share it. Mounting needs root; where that is impossible the test is
// told why and skips.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes) {
        if (geteuid() != 0) {
            reason_ = "mounting a small file system needs root";
            return;
        }
        if (const int error = PrivateNamespace()) {
            reason_ = std::string("no mount namespace of our own: ") + std::strerror(error);
            return;
        }
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("qv_small_fs_" + std::to_string(getpid()) + "_" + std::to_string(++serial));
        std::filesystem::create_directories(path_);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            std::filesystem::remove(path_);
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem() {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Reason() const { return reason_; }
    const std::filesystem::path& Path() const { return path_; }

    // Takes all free room with the file `name`, then gives back about `bytesFree`.
    bool Fill(const std::string& name, std::size_t bytesFree) {
        const std::string filler = (path_ / name).string();
        const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const std::vector<char> block(4096, 'f');
        std::size_t written = 0;
        for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;)
            written += static_cast<std::size_t>(n);
        const bool full = errno == ENOSPC;
        const bool ok =
            full && ftruncate(fd, static_cast<off_t>(written - std::min(written, bytesFree))) == 0;
        close(fd);
        return ok;
    }

    bool MakeReadOnly() {
        return mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // The names in the file system's top folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    // New mounts must not reach the machine's own namespace, so ours is made private throughout.
    static int PrivateNamespace() {
        static const int error = [] {
            if (unshare(CLONE_NEWNS) != 0)
                return errno;
            if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return errno;
            return 0;
        }();
        return error;
    }

    std::filesystem::path path_;
    std::string reason_;
    bool mounted_ = false;
};

#endif
