// The one error channel of the platform.
//
// Operations that can fail (loading a picture, creating a timer, opening the
// window) return an empty result and leave the reason, naming the file or the
// cause, in LastError(). A game turns such a failure into an orderly stop
// with Stop(), which the start-up catches: message on stderr, window closed,
// non-zero exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace pf {

// Thrown by Stop(); carries the message for the user.
class StopError : public std::runtime_error {
  public:
    explicit StopError(const std::string& message) : std::runtime_error(message) {}
};

// Ends the program in an orderly way with `message`.
[[noreturn]] void Stop(const std::string& message);

// The reason of the last failed platform operation on this thread.
const std::string& LastError();
void SetLastError(std::string message);

// Returns `object`, or stops the program with LastError() when it is empty.
template <class T>
T Require(T object) {
    if (!object) Stop(LastError());
    return object;
}

}  // namespace pf
