/*
 * Holds one last-error string per thread behind LastError and SetLastError, and turns Stop into a
 * thrown StopError.
 */
#include "platform/error.h"

namespace pf {

namespace {
thread_local std::string lastError;
}

void Stop(const std::string& message) {
    throw StopError(message);
}

const std::string& LastError() {
    return lastError;
}

void SetLastError(std::string message) {
    lastError = std::move(message);
}

}  // namespace pf
