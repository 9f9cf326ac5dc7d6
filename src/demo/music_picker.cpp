// Sound test scene: a button per music piece plays it through the sound manager.
#include <string>

#include "platform/core/registry.h"
#include "sound/sound_manager.h"

namespace demo {

class MusicPicker : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<MusicPicker>& t) { t.Op("Play", &MusicPicker::Play); }
    void Play(const std::string& name) {
        if (SoundManager* sounds = SoundManager::instance.get()) sounds->PlayMusic(name, true);
    }
};

}  // namespace demo

using demo::MusicPicker;
WK_COMPONENT(MusicPicker)
