// The pictures and sounds of ballshoot (placeholder: none yet).
#include "assets/generator.h"

namespace {

void MakeBallshoot(const std::filesystem::path& /*outDir*/) {}

[[maybe_unused]] const bool registered = assets::RegisterGenerator("ballshoot", &MakeBallshoot);

}  // namespace
