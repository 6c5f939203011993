// make_assets GAME OUTDIR: writes the pictures of GAME below OUTDIR
// (e.g. OUTDIR/img/back.jpg), the folder the game's program runs in.
#include <cstdio>
#include <exception>
#include <string>

#include "assets/generator.h"

namespace {

void PrintUsage() {
    std::string games;
    // Names come out in the map's sorted key order, joined by '|', e.g. "a|b" for games a and b.
    for (const auto& [name, make] : assets::Generators())
        games += (games.empty() ? "" : "|") + name;
    std::fprintf(stderr, "usage: make_assets %s OUTDIR\n", games.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two arguments; both failure paths above exit with 1 after printing the usage line.
    if (argc != 3) {
        std::fprintf(stderr, "make_assets: expected a game and an output folder\n");
        PrintUsage();
        return 1;
    }
    const std::string game = argv[1];
    const std::string outDir = argv[2];
    const auto found = assets::Generators().find(game);
    if (found == assets::Generators().end()) {
        std::fprintf(stderr, "make_assets: unknown game '%s'\n", game.c_str());
        PrintUsage();
        return 1;
    }
    // Checked only after the game is found, so a bad game name is reported first.
    if (outDir.empty()) {
        std::fprintf(stderr, "make_assets: the output folder is empty\n");
        return 1;
    }
    // Only std::exception and its subclasses are caught; each becomes exit code 1 with the game's
    // name in front of the message.
    try {
        found->second(outDir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_assets %s: %s\n", game.c_str(), error.what());
        return 1;
    }
    return 0;
}
