/*
 * Compares the store's latest repair with the one last announced and switches its own panel on for
 * a new one.
 */
#include "menus/progress_notice.h"

#include "platform/core/engine.h"
#include "platform/prefs/prefs.h"
#include "sound/sound_manager.h"

void ProgressNotice::ShowIfRepaired() {
    const wk::Prefs::Repair& repair = engine().prefs().Recovery();
    if (repair.kind != wk::Prefs::Repair::Kind::Repaired ||
        (shownFor_ && *shownFor_ == repair.aside))
        return;
    // Remembered in memory only, before the player presses OK.
    shownFor_ = repair.aside;
    gameObject().SetActive(true);
}

void ProgressNotice::BT_OK() {
    SoundManager::Click();
    gameObject().SetActive(false);
}

WK_COMPONENT(ProgressNotice)
