/*
 * Writes one-line trace records to a regular file and, on each written line, checks stop rules
 * that can pause the process. WindowOpened, Presented and Handled format the lines through Write,
 * and do nothing until Open has kept a file. SetStops parses entries of the form
 * text@occurrence+after, separated by ';'. A stop anchors on its text's occurrence-th matching
 * line and fires at once or after that many more present lines, calling stopAction_ or raising
 * SIGSTOP.
 */
#include "platform/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pf {

namespace {

void StopProcess() {
    raise(SIGSTOP);
}

// A whole decimal number, all of `text`, below 2^32.
bool Count(const std::string& text, std::uint64_t& value) {
    std::uint32_t number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end) return false;
    value = number;
    return true;
}

}  // namespace

Trace::~Trace() {
    if (fd_ >= 0) close(fd_);
}

void Trace::Open(const char* path) {
    // Only the first successful Open takes effect; later calls keep the file already open.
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
    // Passing 63 and rejecting length >= 63 caps a line at 62 characters, leaving index `length`
    // free for the newline.
    const int length = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    // Too-long lines are dropped whole, not cut, so they are never checked, and a stop text over
    // 62 characters can never match.
    if (length <= 0 || length >= static_cast<int>(sizeof line) - 1) return;
    line[length] = '\n';
    // One write per line; a failed or short write only loses trace.
    const ssize_t written = write(fd_, line, static_cast<std::size_t>(length) + 1);
    (void)written;
    // The newline overwrote the terminator, so it is restored before Check compares the line.
    line[length] = '\0';
    if (!stops_.empty()) Check(line);
}

void Trace::SetStops(const char* spec) {
    stops_.clear();
    if (spec == nullptr) return;
    const std::string all = spec;
    std::size_t from = 0;
    // Using `<=` also parses the entry after the last ';'. Empty entries fail parsing and are
    // skipped.
    while (from <= all.size()) {
        std::size_t end = all.find(';', from);
        if (end == std::string::npos) end = all.size();
        const std::string entry = all.substr(from, end - from);
        from = end + 1;
        // Searching from the right lets the text itself contain '@' or '+'. For example, "key down
        // 27@2+3" gives text "key down 27", occurrence 2 and after 3.
        const std::size_t at = entry.rfind('@');
        const std::size_t plus = entry.rfind('+');
        Stop stop;
        if (at == std::string::npos || at == 0 || plus == std::string::npos || plus < at ||
            !Count(entry.substr(at + 1, plus - at - 1), stop.occurrence) ||
            !Count(entry.substr(plus + 1), stop.after) || stop.occurrence == 0) {
            continue;
        }
        stop.text = entry.substr(0, at);
        stops_.push_back(stop);
    }
}

void Trace::Check(const char* line) {
    bool due = false;
    for (Stop& stop : stops_) {
        if (stop.done) continue;
        // If presents_ is 5 with after 3, at becomes 8. The `continue` stops the anchoring line
        // from also counting as a present line.
        if (!stop.anchored && stop.text == line && ++stop.seen == stop.occurrence) {
            stop.anchored = true;
            stop.at = presents_ + stop.after;
            if (stop.after == 0) {
                stop.done = true;
                due = true;
            }
            continue;
        }
        // A present line: the stops anchored before it may be due now.
        if (stop.anchored && stop.after > 0 && stop.at == presents_ &&
            std::strncmp(line, "present ", 8) == 0) {
            stop.done = true;
            due = true;
        }
    }
    // Several stops due on the same line trigger the action only once.
    if (due) (stopAction_ != nullptr ? stopAction_ : StopProcess)();
}

void Trace::WindowOpened(int width, int height) {
    if (fd_ < 0) return;
    Write("open %dx%d", width, height);
}

void Trace::Presented() {
    if (fd_ < 0) return;
    // The count is incremented before writing, so during Check presents_ equals the number in the
    // line.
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
