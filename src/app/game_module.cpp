// Anchor of the game library: the game's components register themselves from their own files.
// The game's own layers and scene folders are named here, before any engine starts.
#include "platform/core/engine.h"

namespace game {
namespace {

const bool kGameNamed = [] {
    wk::SetLayerName(3, "Level");
    wk::SetLayerName(6, "Background");
    wk::SetLayerName(7, "FX");
    // Levels are scenes too: `wakeup run Level_1_1` finds them beside the menus' scenes.
    wk::Engine::SetDefaultSceneFolders({"scenes", "levels"});
    return true;
}();

}  // namespace

void LinkGameModule() {
    (void)kGameNamed;
}
}  // namespace game
