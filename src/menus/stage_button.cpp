/*
 * Keeps a stage's plate in step with the star total and opens the stage's levels screen when
 * pressed. ApplyLock compares the total with StarsNeeded and sets the button, lock and label to
 * match. A press goes through BT_Stage, which asks the pager first, and the screens change in
 * sh_BT_Stage behind the shutter.
 */
#include "menus/stage_button.h"

#include <string>

#include "flow/game_manager.h"
#include "flow/progress.h"
#include "menus/behind_shutter.h"
#include "menus/number_from_name.h"
#include "sound/sound_manager.h"

void StageButton::Describe(wk::TypeBuilder<StageButton>& t) {
    t.Setting("locker", &StageButton::locker)
        .Setting("plate", &StageButton::plate)
        .Setting("countOfStars", &StageButton::countOfStars)
        .Setting("swipeMenu", &StageButton::swipeMenu)
        .Op("BT_Stage", &StageButton::BT_Stage)
        .Op("sh_BT_Stage", &StageButton::sh_BT_Stage);
}

void StageButton::Awake() {
    numberOfStage = NumberFromName(gameObject().name);
    selfButton = gameObject().GetComponent<wk::Button>();
    // A pager set in the layout wins over the one found above.
    if (!swipeMenu) swipeMenu = PagerAbove(gameObject());
}

int StageButton::StarsNeeded() const {
    const GameManager* gm = GameManager::instance.get();
    if (numberOfStage <= 1 || !gm) return 0;
    // The list counts from stage 1, so stage 3 reads element 2; a stage past its end needs 0
    // stars.
    const auto index = static_cast<std::size_t>(numberOfStage - 1);
    return index < gm->starsForOpenStage.size() ? gm->starsForOpenStage[index] : 0;
}

void StageButton::ApplyLock() {
    const int needed = StarsNeeded();
    const int stars = Progress::TotalStars(0);
    const bool open = stars >= needed;
    if (wk::Button* b = selfButton.get()) b->interactable = open;
    if (open) {
        if (wk::GameObject* l = locker.get()) l->SetActive(false);
        if (wk::GameObject* p = plate.get()) p->SetActive(false);
    } else if (wk::Text* label = countOfStars.get()) {
        std::string text = std::to_string(stars) + "/" + std::to_string(needed);
        // This runs every frame, so the text is set only when it differs.
        if (label->text != text) label->SetText(std::move(text));
    }
}

void StageButton::BT_Stage() {
    if (!PagerAllowsPress(swipeMenu.get())) return;
    SoundManager::Click();
    BehindShutter(*this, &StageButton::sh_BT_Stage);
}

void StageButton::sh_BT_Stage() {
    MenuManager* m = MenuManager::instance.get();
    if (!m) return;
    // The stage number picks the levels screen, which is shown before the selection is hidden.
    MenuManager::Show(m->LevelsMenuOf(numberOfStage));
    MenuManager::Hide(m->stageMenu);
}

WK_COMPONENT(StageButton)
