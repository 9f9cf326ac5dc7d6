/*
 * Draws one level button from stored progress and starts its level. ApplyProgress runs on enabling
 * and on each frame, and calls LookUpLevel only when the current stage has changed, which keeps
 * the scene file search and title lookup out of the per-frame work. A press goes through BT_PLay
 * to the shutter and then to sh_BT_Play, which swaps the screens and loads the level.
 */
#include "menus/level_button.h"

#include <string>

#include "flow/game_manager.h"
#include "flow/progress.h"
#include "localisation/read_json.h"
#include "menus/behind_shutter.h"
#include "menus/number_from_name.h"
#include "platform/core/engine.h"
#include "sound/sound_manager.h"

namespace {

constexpr int kLevelsPerStage = 30;

void SetShown(const wk::Handle<wk::GameObject>& obj, bool shown) {
    if (wk::GameObject* o = obj.get()) o->SetActive(shown);
}

// Walks up the parents, starting above the object itself, and takes the nearest table; null when
// no ancestor has one.
const ReadJson* TableAbove(const wk::GameObject& obj) {
    for (const wk::GameObject* o = obj.parent(); o; o = o->parent())
        if (auto* table = o->GetComponent<ReadJson>()) return table;
    return nullptr;
}

}  // namespace

int LevelButton::NumberAcrossGame(int stage, int level) {
    // Stages and levels both count from 1, so only the stage is shifted: stage 3, level 5 gives 2
    // * 30 + 5 = 65.
    return (stage - 1) * kLevelsPerStage + level;
}

void LevelButton::Describe(wk::TypeBuilder<LevelButton>& t) {
    t.Setting("number", &LevelButton::number)
        .Setting("level", &LevelButton::level)
        .Setting("plateStars", &LevelButton::plateStars)
        .Setting("star1_on", &LevelButton::star1_on)
        .Setting("star2_on", &LevelButton::star2_on)
        .Setting("star3_on", &LevelButton::star3_on)
        .Setting("locker", &LevelButton::locker)
        .Setting("title", &LevelButton::title)
        .Setting("swipeMenu", &LevelButton::swipeMenu)
        .Op("BT_PLay", &LevelButton::BT_PLay)
        .Op("sh_BT_Play", &LevelButton::sh_BT_Play);
}

void LevelButton::Awake() {
    numberOfLevel = NumberFromName(gameObject().name);
    selfButton = gameObject().GetComponent<wk::Button>();
    // A pager set in the scene wins over the one found above the button.
    if (!swipeMenu) swipeMenu = PagerAbove(gameObject());
    if (wk::Text* n = number.get()) n->SetText(std::to_string(numberOfLevel));
}

void LevelButton::LookUpLevel(int stage) {
    lookedUpStage_ = stage;
    // Must come before the early return below: the lock depends on exists_ even for a button
    // without a title label.
    exists_ = !engine().FindSceneFile(GameManager::LevelSceneName(stage, numberOfLevel)).empty();
    LocalisedText* label = title.get();
    if (!label) return;
    std::string id;
    // The table is read only for a level that exists. Otherwise the ID stays empty, which clears
    // the previous stage's title and hides the label.
    if (const ReadJson* table = TableAbove(gameObject()); table && exists_)
        id = table->GetValue(NumberAcrossGame(stage, numberOfLevel), "title").get<std::string>();
    label->ID = id;
    label->gameObject().SetActive(!id.empty());
}

void LevelButton::ApplyProgress() {
    const GameManager* gm = GameManager::instance.get();
    const int stage = gm ? gm->currentStage : 1;
    // lookedUpStage_ starts at 0, so the first pass for any stage from 1 up does the lookup.
    if (stage != lookedUpStage_) LookUpLevel(stage);
    // Both conditions are needed: stored progress may mark a level open that has no scene file.
    const bool open = exists_ && Progress::LoadLevel(stage, numberOfLevel, "open") == 1;
    if (wk::Text* n = number.get()) n->gameObject().SetActive(open);
    SetShown(level, open);
    SetShown(plateStars, open);
    SetShown(locker, !open);
    if (wk::Button* b = selfButton.get()) b->interactable = open;
    // The star objects keep their last state while locked; they are set again from progress on the
    // first pass that finds the level open.
    if (!open) return;
    SetShown(star1_on, Progress::LoadLevel(stage, numberOfLevel, "star1") == 1);
    SetShown(star2_on, Progress::LoadLevel(stage, numberOfLevel, "star2") == 1);
    SetShown(star3_on, Progress::LoadLevel(stage, numberOfLevel, "star3") == 1);
}

void LevelButton::BT_PLay() {
    // The pager can refuse a press, and then there is neither a click sound nor a shutter.
    if (!PagerAllowsPress(swipeMenu.get())) return;
    SoundManager::Click();
    BehindShutter(*this, &LevelButton::sh_BT_Play);
}

void LevelButton::sh_BT_Play() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    if (MenuManager* m = MenuManager::instance.get()) {
        // Uses currentStage, which LevelsMenu::Show set when the selection came up, to find the
        // screen to hide.
        MenuManager::Hide(m->LevelsMenuOf(gm->currentStage));
        MenuManager::Show(m->gameMenu);
    }
    if (SoundManager* s = SoundManager::instance.get()) s->PlayMusic("gameMusic", false);
    // The level has to be recorded before Load, which is given no arguments.
    gm->inLevel = true;
    gm->currentLevel = numberOfLevel;
    // The level uncovers the shutter when it starts.
    gm->Load();
}

WK_COMPONENT(LevelButton)
