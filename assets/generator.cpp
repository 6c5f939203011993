/*
 * Keeps one process-wide map from game name to generator; registering a name again replaces the
 * earlier generator.
 */
#include "assets/generator.h"

namespace assets {

namespace {
std::map<std::string, Generator>& Registry() {
    // A function-local static is built on first call, so registrations from other files' static
    // initialisers always find it ready.
    static std::map<std::string, Generator> registry;
    return registry;
}
}  // namespace

bool RegisterGenerator(const std::string& game, Generator make) {
    Registry()[game] = make;
    return true;
}

const std::map<std::string, Generator>& Generators() {
    return Registry();
}

}  // namespace assets
