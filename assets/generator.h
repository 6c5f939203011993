// The picture sets that make_assets can write, one per game. Each gen_*.cpp
// registers its set with one line:
//   [[maybe_unused]] const bool registered = assets::RegisterGenerator("name", &Make);
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace assets {

// Writes every picture of one game below `outDir`; throws std::runtime_error on failure.
using Generator = void (*)(const std::filesystem::path& outDir);

// Adds a picture set under `game`; returns true so it can initialise a namespace-scope constant.
bool RegisterGenerator(const std::string& game, Generator make);
const std::map<std::string, Generator>& Generators();

}  // namespace assets
