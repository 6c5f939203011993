/*
 * Makes uniquely named scratch folders under the system temp directory, optionally switching into
 * them, and writes files into them.
 */
#include "tests/support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gamestest-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable buffer.
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("cannot make a scratch folder");
    root = made;
}

TempDir::~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// previous_ is saved after TempDir's constructor has made root and before the switch.
WorkingDir::WorkingDir() : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(root);
}

WorkingDir::~WorkingDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
