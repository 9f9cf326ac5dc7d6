/*
 * Plays looping music and short-lived effects, and keeps the music and effects switches in the
 * preferences. One instance survives scene loads; the static entry points go through it and play
 * nothing without it. PlayFX creates an object per effect and files it in one of three channel
 * lists; the recurring Sweep applies the SoundCell flags set by other calls and destroys finished
 * objects. Muting works on mixer volumes, so sources already playing run on silently.
 */
#include "sound/sound_manager.h"

#include "platform/audio/audio_mixer.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "sound/sound_cell.h"
#include "sound/sound_random.h"

using wk::AudioSource;
using wk::GameObject;
using wk::Handle;

const std::vector<std::string>& SoundManager::GameClipNames() {
    static const std::vector<std::string> names = {"music",
                                                   "gameMusic",
                                                   "button_1",
                                                   "button_2",
                                                   "MoveOut",
                                                   "ui_star",
                                                   "ui_award",
                                                   "contact_alarmy_0",
                                                   "contact_alarmy_1",
                                                   "contact_alarmy_2",
                                                   "contact_alarmy_3",
                                                   "contact_stone",
                                                   "contact_sand",
                                                   "break_ice",
                                                   "contact_ice",
                                                   "break_sand",
                                                   "contact_wood",
                                                   "fan_on",
                                                   "fan_off",
                                                   "elevator_click",
                                                   "spike_on",
                                                   "spike_off",
                                                   "electricity_on",
                                                   "electricity_off",
                                                   "physic_button_1",
                                                   "physic_button_2",
                                                   "portal_jump"};
    return names;
}

void SoundManager::Describe(wk::TypeBuilder<SoundManager>& t) {
    // Created before the other objects of its scene so their first moments see the switches.
    t.Order(-50)
        .Setting("sounds", &SoundManager::sounds)
        .Setting("musicGroup", &SoundManager::musicGroup)
        .Setting("sfxGroup", &SoundManager::sfxGroup)
        .Setting("fxGroup1", &SoundManager::fxGroup1)
        .Setting("fxGroup2", &SoundManager::fxGroup2)
        .Setting("uiFxGroup", &SoundManager::uiFxGroup)
        .Setting("playMusicOnStart", &SoundManager::playMusicOnStart)
        .Setting("deleayPlayMusicOnStart", &SoundManager::deleayPlayMusicOnStart)
        .Setting("startMusic", &SoundManager::startMusic)
        .Op("StopMusic", &SoundManager::StopMusic)
        .Op("StopFX", &SoundManager::StopFX)
        .Op("StopAllFX", &SoundManager::StopAllFX)
        .Op("ClearSounds", &SoundManager::ClearSounds)
        .Op("Pause", &SoundManager::Pause)
        .Op("MuteMusic", &SoundManager::MuteMusic)
        .Op("UnMuteMusic", &SoundManager::UnMuteMusic)
        .Op("MuteSFX", &SoundManager::MuteSFX)
        .Op("UnMuteSFX", &SoundManager::UnMuteSFX)
        .Op("PlayOnStart", &SoundManager::PlayOnStart);
}

wk::AudioSystem& SoundManager::Audio() {
    return engine().Service<wk::AudioSystem>();
}

// Indexes match SoundFXChannel's values: 0 First, 1 Second, 2 Third. Callers dereference the
// result unchecked, so their loops must stay within 0 to 2.
std::vector<Handle<GameObject>>* SoundManager::Lists(int i) {
    switch (i) {
        case 0:
            return &soundClips_ch1;
        case 1:
            return &soundClips_ch2;
        case 2:
            return &soundClips_ch3;
        default:
            return nullptr;
    }
}

// ------------------------------------------------------------------ life

void SoundManager::Awake() {
    if (instance && instance.get() != this) {
        // The main scene was loaded again: the first manager goes on undisturbed.
        engine().Destroy(&gameObject());
        // Returning here keeps the duplicate from exposing the groups, creating a second music
        // object or registering a sweep.
        return;
    }
    instance = this;
    engine().DontDestroyOnLoad(gameObject());

    wk::AudioMixer& mixer = Audio().mixer();
    // Exposing ties the parameter name to the group, and the mute methods then set the volume by
    // that name. A missing group is only logged and setup goes on.
    if (!mixer.Expose(kVolumeMusic, musicGroup))
        wk::Log::Write("SoundManager: no mixer group \"" + musicGroup + "\" for " + kVolumeMusic);
    if (!mixer.Expose(kVolumeSFX, sfxGroup))
        wk::Log::Write("SoundManager: no mixer group \"" + sfxGroup + "\" for " + kVolumeSFX);
    // Missing clips are reported now rather than at their first play.
    for (const auto& name : sounds) Audio().LoadClip(name);

    // A child of the manager, so it goes along with it across scenes. It is in none of the channel
    // lists, so Sweep, StopAllFX and ClearSounds never touch it.
    GameObject& music = engine().CreateObject("Music", &gameObject());
    AudioSource* player = music.AddComponent<AudioSource>();
    player->SetOutput(musicGroup);
    player->SetLoop(true);
    music.AddComponent<SoundCell>();
    musicAudioOut = player;

    soundClips_ch1.clear();
    soundClips_ch2.clear();
    soundClips_ch3.clear();
    // The stored switches hold from creation, so nothing made before Start slips through.
    ApplyStoredSwitches();
    // The callback captures this, so OnDestroy must remove it through the returned id.
    sweep_ = Audio().AddSweep(*this, [this] { Sweep(); });
}

void SoundManager::Start() {
    ApplyStoredSwitches();
    if (playMusicOnStart) Invoke("PlayOnStart", deleayPlayMusicOnStart);
}

void SoundManager::OnDestroy() {
    if (sweep_) Audio().RemoveSweep(sweep_);
    sweep_ = 0;
    if (instance.get() == this) instance.reset();
}

// Goes through the mute methods so that flag, preference and mixer agree. This also rewrites the
// stored value: any non-zero number becomes 1.
void SoundManager::ApplyStoredSwitches() {
    if (engine().prefs().GetInt(kSfxKey) != 0)
        MuteSFX();
    else
        UnMuteSFX();
    if (engine().prefs().GetInt(kMusicKey) != 0)
        MuteMusic();
    else
        UnMuteMusic();
}

// ------------------------------------------------------------------ clips and music

wk::AudioClip SoundManager::GetClip(const std::string& name) {
    // Only names listed in sounds resolve; others give an empty clip, which PlayMusic and PlayFX
    // treat as nothing to play.
    for (const auto& s : sounds)
        if (s == name) return Audio().LoadClip(s);
    return {};
}

void SoundManager::PlayMusic(const std::string& music, bool /*loop: music always loops*/) {
    AudioSource* player = musicAudioOut.get();
    if (!player) return;
    // Stopped before the lookup, so an unknown name leaves silence rather than the old track.
    player->Stop();
    wk::AudioClip clip = GetClip(music);
    if (!clip) return;
    player->SetClip(clip);
    player->SetLoop(true);
    player->Play();
}

void SoundManager::StopMusic() {
    if (AudioSource* player = musicAudioOut.get()) player->Stop();
}

void SoundManager::PlayOnStart() {
    PlayMusic(startMusic, false);
}

// ------------------------------------------------------------------ effects

void SoundManager::PlayFX(const std::string& clip, SoundFXChannel channel, bool loop,
                          const std::string& ID, SoundPosition position, float volume) {
    // An unknown clip returns before an object exists, leaving nothing to clean up. sfxMute is not
    // checked here but in the static entry points, so a direct call creates its object even when
    // muted.
    wk::AudioClip found = GetClip(clip);
    if (!found) return;
    GameObject& obj = engine().CreateObject("sound_" + clip);
    obj.SetPosition({position.x, position.y});
    obj.z = position.z;
    auto* player = obj.AddComponent<AudioSource>();
    auto* cell = obj.AddComponent<SoundCell>();
    cell->ID = ID;
    player->SetLoop(loop);
    player->SetVolume(volume);
    switch (channel) {
        case SoundFXChannel::Third:
            // Each branch must file the object in a list: RemoveMarked finds only listed objects,
            // so an unlisted one would outlive its sound.
            soundClips_ch3.emplace_back(&obj);
            player->SetOutput(uiFxGroup);
            break;
        case SoundFXChannel::Second:
            soundClips_ch2.emplace_back(&obj);
            obj.SetParent(&gameObject(), true);
            player->SetOutput(fxGroup2);
            break;
        case SoundFXChannel::First:
        default:
            soundClips_ch1.emplace_back(&obj);
            player->SetOutput(fxGroup1);
            break;
    }
    player->SetClip(found);
    player->Play();
}

// Stops the effects sharing the ID, in all three channels. The objects stay until a Sweep finds
// them no longer playing; one held by Pause stays until released. Click and PlaySfxAtPoint use the
// ID "sound", so stopping that ID stops their effects too.
void SoundManager::StopFX(const std::string& ID) {
    for (int i = 0; i < 3; ++i)
        for (auto& h : *Lists(i)) {
            GameObject* obj = h.get();
            SoundCell* cell = obj ? obj->GetComponent<SoundCell>() : nullptr;
            if (!cell || cell->ID != ID) continue;
            if (auto* player = obj->GetComponent<AudioSource>()) player->Stop();
            cell->stoped = true;
        }
}

void SoundManager::StopAllFX() {
    for (int i = 0; i < 3; ++i)
        for (auto& h : *Lists(i)) {
            GameObject* obj = h.get();
            if (!obj) continue;
            if (auto* player = obj->GetComponent<AudioSource>()) player->Stop();
            if (auto* cell = obj->GetComponent<SoundCell>()) cell->stoped = true;
        }
}

// Marks the effects of all channels, held ones included, then removes them at once instead of
// waiting for the next Sweep.
void SoundManager::ClearSounds() {
    for (int i = 0; i < 3; ++i)
        for (auto& h : *Lists(i))
            if (GameObject* obj = h.get())
                if (auto* cell = obj->GetComponent<SoundCell>()) cell->toRemove = true;
    RemoveMarked();
}

// Music is paused directly, while effects only get a flag that the next Sweep carries out.
void SoundManager::Pause(bool value) {
    if (AudioSource* music = musicAudioOut.get()) {
        if (value)
            music->Pause();
        else
            music->UnPause();
    }
    // Interface clicks (Third) are never held.
    for (int i = 0; i < 2; ++i)
        for (auto& h : *Lists(i)) {
            GameObject* obj = h.get();
            SoundCell* cell = obj ? obj->GetComponent<SoundCell>() : nullptr;
            if (!cell) continue;
            if (!value) {
                cell->pause = false;
            } else if (auto* player = obj->GetComponent<AudioSource>();
                       player && player->isPlaying()) {
                // Only a playing effect is held; a finished one stays unheld so that Sweep can
                // remove it. A repeated Pause(true) leaves the flag of effects already held as it
                // is.
                cell->pause = true;
            }
        }
}

void SoundManager::Sweep() {
    for (int i = 0; i < 3; ++i)
        for (auto& h : *Lists(i)) {
            GameObject* obj = h.get();
            if (!obj) continue;
            auto* cell = obj->GetComponent<SoundCell>();
            auto* player = obj->GetComponent<AudioSource>();
            if (!cell || !player || cell->toRemove) continue;
            // Pausing and resuming come before the isPlaying test below. A just released effect
            // would otherwise still read as not playing and be destroyed.
            if (cell->pause)
                player->Pause();
            else
                player->UnPause();
            // A held effect is not playing either, so the pause flag is what separates it from a
            // finished one.
            if (!player->isPlaying() && !cell->pause) cell->toRemove = true;
        }
    RemoveMarked();
}

void SoundManager::RemoveMarked() {
    for (int i = 0; i < 3; ++i) {
        auto& list = *Lists(i);
        // In place, front to back; the walk stays at an index whose element was removed.
        for (std::size_t at = 0; at < list.size();) {
            GameObject* obj = list[at].get();
            // An object destroyed elsewhere (its scene unloaded) or stripped of its parts has
            // nothing left to manage.
            SoundCell* cell = obj ? obj->GetComponent<SoundCell>() : nullptr;
            bool sweepable = cell && obj->GetComponent<AudioSource>();
            if (sweepable && !cell->toRemove) {
                ++at;
                continue;
            }
            // obj is null when the object is already gone; then only the list entry is dropped.
            if (obj) engine().Destroy(obj);
            // With A, B, C and B marked, erasing index 1 moves C into it; advancing the index as
            // well would skip C.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
}

// ------------------------------------------------------------------ switches

void SoundManager::MuteMusic() {
    // Flag, preference and mixer volume change together: the button reads the flag, the next
    // launch the preference. The player is not stopped, so the track runs on inaudibly and
    // unmuting picks it up further along.
    musicMute = true;
    engine().prefs().SetInt(kMusicKey, 1);
    Audio().mixer().SetFloat(kVolumeMusic, kMutedDb);
}

void SoundManager::UnMuteMusic() {
    musicMute = false;
    engine().prefs().SetInt(kMusicKey, 0);
    Audio().mixer().SetFloat(kVolumeMusic, 0);
}

// Effects already playing run on unheard and are swept as usual; PlaySfx and PlaySfxAtPoint start
// no new ones while the flag is set.
void SoundManager::MuteSFX() {
    sfxMute = true;
    engine().prefs().SetInt(kSfxKey, 1);
    Audio().mixer().SetFloat(kVolumeSFX, kMutedDb);
}

void SoundManager::UnMuteSFX() {
    sfxMute = false;
    engine().prefs().SetInt(kSfxKey, 0);
    Audio().mixer().SetFloat(kVolumeSFX, 0);
}

// ------------------------------------------------------------------ static entry points

void SoundManager::PlaySfx(const std::string& name, float v, const std::string& ID, bool loop,
                           int channel) {
    SoundManager* m = instance.get();
    if (!m || m->sfxMute) return;
    // Callers count channels from 1, the enum from 0: 3 becomes SoundFXChannel::Third, while 0 or
    // 4 plays nothing.
    if (channel < 1 || channel > 3) return;
    m->PlayFX(name, static_cast<SoundFXChannel>(channel - 1), loop, ID, {0, 0, 0}, v);
}

void SoundManager::PlaySfxAtPoint(const std::string& name, SoundPosition position, float volume) {
    SoundManager* m = instance.get();
    if (!m || m->sfxMute) return;
    m->PlayFX(name, SoundFXChannel::First, false, "sound", position, volume);
}

void SoundManager::StopSfx(const std::string& ID) {
    if (SoundManager* m = instance.get()) m->StopFX(ID);
}

void SoundManager::StopAllSfx() {
    if (SoundManager* m = instance.get()) m->StopAllFX();
}

// The number completes the clip name, 1 giving "button_1". Channel 3 is Third, so a click still
// sounds while Pause holds the other channels.
void SoundManager::Click() {
    int n = SoundRandom::Range(1, 3);
    PlaySfx("button_" + std::to_string(n), 1, "sound", false, 3);
}

WK_COMPONENT(SoundManager)
