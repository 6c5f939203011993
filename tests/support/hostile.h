// Files that must be refused: shortened copies, and one loop over a table of
// them that checks the message names the file and the cause.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tests/support/scratch.h"

namespace testing_support {

// The first `size` bytes of `bytes`.
template <typename Bytes>
Bytes Cut(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// For every case of `cases` (fields name, bytes, fragment and path): writes its
// bytes to a file of its own in `dir` ending in `extension` unless it names a
// path, calls `load` with the path, and expects the message it returns to
// start with `cannot load "PATH": ` and to hold the case's fragment.
template <typename Cases, typename Load>
void ExpectEachRefused(const TempDir& dir, const Cases& cases, const std::string& extension,
                       Load load) {
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.path;
        if (path.empty()) {
            path = dir.Path("case" + std::to_string(n++) + extension);
            WriteBytes(path, std::string(c.bytes.begin(), c.bytes.end()));
        }
        const std::string error = load(path);
        EXPECT_EQ(error.rfind("cannot load \"" + path + "\": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

}  // namespace testing_support
