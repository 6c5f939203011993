/*
 * Reads a whole regular file into memory and explains any failure in a short cause string;
 * LoadError wraps path and cause into one message. ReadFileBytes opens the file, uses fstat to
 * refuse directories, other non-regular files, empty files and files over the limit, then sizes
 * the buffer once and reads until it is full or the file ends. FileHandle closes the descriptor on
 * every return path.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace pf {

namespace {

// Owns one descriptor and closes it when destroyed; copying is deleted so that it is closed
// exactly once.
class FileHandle {
  public:
    explicit FileHandle(int fd) : fd(fd) {}
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd;
};

std::string OpenCause(int error) {
    switch (error) {
        // A missing path component yields ENOENT or ENOTDIR, so both share one message; any other
        // code uses the system's text.
        case ENOENT:
        case ENOTDIR:
            return "no such file";
        case EACCES:
            return "permission denied";
        default:
            return std::strerror(error);
    }
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::int64_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& cause) {
    // O_CLOEXEC keeps the descriptor out of any program this process executes.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        cause = OpenCause(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        cause = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        cause = "is a directory";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        cause = "not a regular file";
        return false;
    }
    // These checks use fstat's size before any allocation, so empty or oversized files cost no
    // memory.
    if (info.st_size == 0) {
        cause = "empty file";
        return false;
    }
    if (info.st_size > maxBytes) {
        cause = "file too large (" + std::to_string(info.st_size) + " bytes, limit " +
                std::to_string(maxBytes) + ")";
        return false;
    }
    try {
        // Resizing can throw bad_alloc for a large file, which is reported as a cause instead of
        // escaping.
        bytes.resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        cause = "out of memory";
        return false;
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            cause = std::strerror(errno);
            return false;
        }
        if (n == 0) break;  // the file shrank while we read it
        got += static_cast<std::size_t>(n);
    }
    // Trims the buffer to the bytes actually read; a file that shrank to nothing is reported as
    // empty.
    bytes.resize(got);
    if (got == 0) {
        cause = "empty file";
        return false;
    }
    return true;
}

std::string LoadError(const std::string& path, const std::string& cause) {
    return "cannot load \"" + path + "\": " + cause;
}

}  // namespace pf
