/*
 * Plays one named effect through the sound manager, either the stored name when the component
 * starts or a name passed to an operation. The random operations draw 0 to 99, map the draw to a
 * digit and append it to the name.
 */
#include "sound/sound_play.h"

#include "sound/sound_manager.h"
#include "sound/sound_random.h"

void SoundPlay::Describe(wk::TypeBuilder<SoundPlay>& t) {
    t.Setting("soundName", &SoundPlay::soundName)
        .Setting("playOnAwake", &SoundPlay::playOnAwake)
        .Setting("loop", &SoundPlay::loop)
        .Op("PlaySound", &SoundPlay::PlaySound)
        .Op("PlaySoundRnd", &SoundPlay::PlaySoundRnd)
        .Op("PlaySoundRnd2", &SoundPlay::PlaySoundRnd2);
}

void SoundPlay::Start() {
    if (!soundName.empty() && playOnAwake) Play(soundName, loop);
}

void SoundPlay::Play(const std::string& clip, bool looping) {
    // A level run on its own has no sound manager: it is simply silent.
    if (SoundManager* m = SoundManager::instance.get())
        m->PlayFX(clip, SoundFXChannel::First, looping, "sound", {0, 0, 0}, 1);
}

void SoundPlay::PlaySound(const std::string& name) {
    Play(name.empty() ? soundName : name, false);
}

// Draws 0 to 33 give 1, so it gets 34 of 100; 2 and 3 get 33 each.
int SoundPlay::RndSuffix(int r) {
    if (r <= 33) return 1;
    if (r <= 66) return 2;
    return 3;
}

// Draws 16 to 33 and 76 to 99 reach the last line, so 6 gets 42 of 100.
int SoundPlay::Rnd2Suffix(int r) {
    if (r <= 15) return 1;
    if (r >= 34 && r <= 45) return 3;
    if (r >= 46 && r <= 60) return 4;
    if (r >= 61 && r <= 75) return 5;
    return 6;
}

void SoundPlay::PlaySoundRnd(const std::string& name) {
    Play(name + std::to_string(RndSuffix(SoundRandom::Range(0, 100))), false);
}

void SoundPlay::PlaySoundRnd2(const std::string& name) {
    Play(name + std::to_string(Rnd2Suffix(SoundRandom::Range(0, 100))), false);
}

WK_COMPONENT(SoundPlay)
