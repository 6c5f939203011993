// Reading a whole file for a loader, and the loaders' message format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// Reads a whole regular file of at most `maxBytes` bytes. On failure returns
// false and sets `cause` ("no such file", "is a directory", "empty file", ...).
bool ReadFileBytes(const std::string& path, std::int64_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& cause);

// "cannot load "PATH": CAUSE"
std::string LoadError(const std::string& path, const std::string& cause);

}  // namespace pf
