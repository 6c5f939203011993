#include "platform/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace pf {

Trace::~Trace() {
    if (fd_ >= 0) close(fd_);
}

void Trace::Open(const char* path) {
    if (fd_ >= 0 || path == nullptr || *path == '\0') return;
    // Non-blocking, so that a FIFO without a reader cannot hold the program up;
    // only a regular file is kept, since a pipe could end it with SIGPIPE.
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return;
    }
    fd_ = fd;
}

void Trace::Write(const char* format, ...) {
    char line[64];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (length <= 0 || length >= static_cast<int>(sizeof line) - 1) return;
    line[length] = '\n';
    // One write per line; a failed or short write only loses trace.
    const ssize_t written = write(fd_, line, static_cast<std::size_t>(length) + 1);
    (void)written;
}

void Trace::WindowOpened(int width, int height) {
    if (fd_ < 0) return;
    Write("open %dx%d", width, height);
}

void Trace::Presented() {
    if (fd_ < 0) return;
    Write("present %llu", static_cast<unsigned long long>(++presents_));
}

void Trace::Handled(const SysEvent& event) {
    if (fd_ < 0) return;
    switch (event.kind) {
        case SysEvent::Kind::KeyDown:
            Write("key down %d%s", event.key, event.repeat ? " repeat" : "");
            break;
        case SysEvent::Kind::KeyUp:
            Write("key up %d", event.key);
            break;
        case SysEvent::Kind::FocusLost:
            Write("focus out");
            break;
        case SysEvent::Kind::FocusGained:
            Write("focus in");
            break;
        case SysEvent::Kind::CloseRequest:
            Write("close request");
            break;
        case SysEvent::Kind::WindowGone:
            Write("window gone");
            break;
        case SysEvent::Kind::TimerTick:
        case SysEvent::Kind::Other:
            break;
    }
}

}  // namespace pf
