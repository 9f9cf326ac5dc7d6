/*
 * Queues award announcements onto a single banner. ShowAward raises the new-item marker and starts
 * a routine, which either fills the banner or waits and starts itself again. The animator's state
 * is the only lock: the routine sets it to 1, and Hide sets it back to 0.
 */
#include "menus/award_gui.h"

#include "localisation/localisation_manager.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/prefs/prefs.h"
#include "sound/sound_manager.h"

void AwardGUI::Describe(wk::TypeBuilder<AwardGUI>& t) {
    t.Setting("icon", &AwardGUI::icon)
        .Setting("awardName", &AwardGUI::awardName)
        .Setting("awardDescription", &AwardGUI::awardDescription)
        .Op("Hide", &AwardGUI::Hide);
}

void AwardGUI::Awake() {
    ani = gameObject().GetComponent<wk::Animator>();
}

bool AwardGUI::Showing() const {
    const wk::Animator* a = ani.get();
    return a && a->GetState() == 1;
}

void AwardGUI::ShowAward(const std::string& name, const std::string& description,
                         const std::string& picture) {
    engine().prefs().SetInt(kNewItemKey, 1);
    StartRoutine(c_ShowAward(name, description, picture));
}

void AwardGUI::Hide() {
    if (wk::Animator* a = ani.get()) a->SetState(0);
}

// The strings are taken by value because the routine can outlive the references ShowAward was
// given.
wk::Routine AwardGUI::c_ShowAward(std::string name, std::string description, std::string picture) {
    if (wk::Text* t = awardName.get()) LocalisationManager::ApplyFontRule(*t);
    if (wk::Text* t = awardDescription.get()) LocalisationManager::ApplyFontRule(*t);
    if (Showing()) {
        // Real time: the win screen announces its awards while game time is stopped.
        co_await wk::WaitRealSeconds(1.0);
        // The fresh routine checks Showing again, so an announcement may go round several times
        // before its turn.
        StartRoutine(c_ShowAward(std::move(name), std::move(description), std::move(picture)));
        co_return;
    }
    SoundManager::PlaySfx("ui_award", 1, "sound", false, 1);
    if (wk::Image* i = icon.get()) i->sprite = picture;
    if (wk::Text* t = awardName.get()) t->SetText(name);
    if (wk::Text* t = awardDescription.get()) t->SetText(description);
    // From here Showing is true and later announcements wait until Hide.
    if (wk::Animator* a = ani.get()) a->SetState(1);
}

WK_COMPONENT(AwardGUI)
