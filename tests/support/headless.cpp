#include "tests/support/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/window.h"

namespace testing_support {

Headless::Headless(int width, int height, int rate) {
    platform = std::make_unique<pf::Platform>(system);
    pf::InitFacilities();
    if (width > 0 && height > 0) {
        EXPECT_TRUE(pf::OpenWindow(width, height, 0, rate, 0));
    }
}

Headless::~Headless() = default;

pf::Surface& Headless::Back() {
    return pf::Screen().back;
}

std::uint32_t Headless::Pixel(int x, int y) {
    return Back().At(x, y);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gamestest-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("cannot make a scratch folder");
    root = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
