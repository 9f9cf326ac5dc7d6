/*
 * Copies the game manager's version string into the label once, at start; later changes are not
 * followed.
 */
#include "menus/version_text.h"

#include "flow/game_manager.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

void VersionText::Start() {
    GameManager* game = GameManager::instance.get();
    wk::Text* label = gameObject().GetComponent<wk::Text>();
    if (game && label) label->text = game->version;
}

WK_COMPONENT(VersionText)
