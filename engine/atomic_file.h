#ifndef QV_ENGINE_ATOMIC_FILE_H
#define QV_ENGINE_ATOMIC_FILE_H

#include <cstdio>
#include <functional>
#include <string>

// Fills a whole file so that a failure never costs the old one: `write` fills a new file in the
// same folder, which takes the old one's place only once every byte has reached the disk. A
// save through a symbolic link keeps the link and replaces its target. The new file keeps the
// old one's mode; a new name gets 0666 less the umask. A target that is no regular file (a pipe,
// a device) is written in place, since there is nothing on disk to keep.
//
// `write` reports failure by its result, with the reason in errno or the stream's error
// indicator. Returns 0, or the error number of the first failure (EIO when none was given); then
// the old file is as it was and no temporary file is left.
int WriteFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write);

#endif
