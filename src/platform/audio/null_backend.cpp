/*
 * Keeps a few times per voice and works out from the clock, only when asked, whether it is still
 * playing, so nothing has to run between calls.
 */
#include "platform/audio/null_backend.h"

namespace wk {
namespace {
// The clock is a sum of frame deltas: a clip of exactly N frames must end on the Nth frame.
constexpr double kEpsilon = 1e-9;
}  // namespace

VoiceId NullBackend::Start(const ClipData& clip, bool loop, float) {
    VoiceId id = next_++;
    Voice v;
    v.length = clip.length;
    v.loop = loop;
    v.since = now_();
    voices_[id] = v;
    return id;
}

void NullBackend::Stop(VoiceId id) {
    if (auto it = voices_.find(id); it != voices_.end()) it->second.stopped = true;
}

void NullBackend::Pause(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end() || it->second.paused || it->second.stopped) return;
    it->second.played += now_() - it->second.since;
    it->second.paused = true;
}

void NullBackend::Resume(VoiceId id) {
    auto it = voices_.find(id);
    if (it == voices_.end() || !it->second.paused || it->second.stopped) return;
    it->second.since = now_();
    it->second.paused = false;
}

bool NullBackend::IsPlaying(VoiceId id) const {
    auto it = voices_.find(id);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    if (v.stopped || v.paused) return false;
    if (v.loop) return true;
    // Length 2, started at 10, paused at 10.5 and resumed at 20: played is 0.5 and since is 20, so
    // it plays at 21.4 (1.9) and has ended at 21.5 (2.0).
    return v.played + (now_() - v.since) < v.length - kEpsilon;
}

}  // namespace wk
