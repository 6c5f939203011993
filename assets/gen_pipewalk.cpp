#include "assets/generator.h"
#include "assets/picture_writer.h"
namespace {
void Make(const std::filesystem::path& outDir) {
    assets::WriteFile((outDir / "img/back.jpg").string(), assets::EncodeJpeg(pf::Surface(8, 8, 0xFF336699u)));
}
[[maybe_unused]] const bool registered = assets::RegisterGenerator("pipewalk", &Make);
}
