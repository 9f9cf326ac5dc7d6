/*
 * Writes the label once per enabling, so a stage or level change while shown waits for the next
 * enabling.
 */
#include "menus/curr_level.h"

#include <string>

#include "flow/game_manager.h"

void CurrLevel::OnEnable() {
    wk::Text* t = label_.get();
    const GameManager* gm = GameManager::instance.get();
    if (t && gm)
        t->SetText(std::to_string(gm->currentStage) + "-" + std::to_string(gm->currentLevel));
}

WK_COMPONENT(CurrLevel)
