/*
 * Cycles the sound switches on a press and shows the matching icon. The state lives in
 * SoundManager, not here: BT_Click changes it and sets the icon directly, while ManualUpdate
 * derives the icon from the manager's flags, as happens on enabling. Both end in SetMute.
 */
#include "sound/sound_button.h"

#include "sound/sound_manager.h"

void SoundButton::Describe(wk::TypeBuilder<SoundButton>& t) {
    t.Setting("iconMusic", &SoundButton::iconMusic)
        .Setting("iconSound", &SoundButton::iconSound)
        .Setting("iconMute", &SoundButton::iconMute)
        .Op("BT_Click", &SoundButton::BT_Click)
        .Op("ManualUpdate", &SoundButton::ManualUpdate)
        .Op("SetMute", &SoundButton::SetMute);
}

void SoundButton::BT_Click() {
    SoundManager* m = SoundManager::instance.get();
    if (!m) return;  // nothing to switch
    // From all on, the first press takes this branch, the second reaches the last one and mutes
    // the effects too, and the third finds both muted and restores them.
    if (!m->musicMute) {
        m->MuteMusic();
        SetMute(1);
    } else if (m->sfxMute) {
        m->UnMuteSFX();
        m->UnMuteMusic();
        SetMute(2);
    } else {
        m->MuteSFX();
        SetMute(0);
    }
    SoundManager::Click();  // silent after muting the effects
}

void SoundButton::ManualUpdate() {
    SoundManager* m = SoundManager::instance.get();
    if (!m) return;
    if (m->musicMute && m->sfxMute)
        SetMute(0);
    else if (m->musicMute)
        SetMute(1);
    else if (!m->sfxMute)
        SetMute(2);
    // Music on with effects muted: the button never makes this state; leave the icons.
}

void SoundButton::SetMute(int type) {
    if (type < 0 || type > 2) return;
    // An icon that is unset or gone is skipped; the others still switch.
    auto show = [](const wk::Handle<wk::GameObject>& icon, bool on) {
        if (wk::GameObject* o = icon.get()) o->SetActive(on);
    };
    show(iconMute, type == 0);
    show(iconSound, type == 1);
    show(iconMusic, type == 2);
}

WK_COMPONENT(SoundButton)
