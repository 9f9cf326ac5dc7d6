// Anchor of the game library: the game's components register themselves from their own files.
namespace game {
void LinkGameModule() {}
}  // namespace game
