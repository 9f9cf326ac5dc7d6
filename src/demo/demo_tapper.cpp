// Demo scenes: taps objects on its own, over and over, so a showcase keeps its machines moving
// without a player.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"

namespace app {

// Every `interval` seconds of game time (the first time after `delay`) taps each object of
// `targets` in turn, `spacing` seconds apart, as a finger would: every component hears it.
class DemoTapper : public wk::Component {
  public:
    std::vector<wk::Handle<wk::GameObject>> targets;
    double delay = 1;
    double interval = 3;
    double spacing = 0;

    static void Describe(wk::TypeBuilder<DemoTapper>& t) {
        t.Setting("targets", &DemoTapper::targets)
            .Setting("delay", &DemoTapper::delay)
            .Setting("interval", &DemoTapper::interval)
            .Setting("spacing", &DemoTapper::spacing);
    }
    void Start() override { StartRoutine(Loop()); }

  private:
    wk::Routine Loop() {
        co_await wk::WaitSeconds(delay);
        for (;;) {
            double used = 0;
            for (auto& target : targets) {
                if (wk::GameObject* obj = target.get(); obj && obj->activeInHierarchy()) {
                    std::vector<wk::Handle<wk::Component>> comps;
                    for (auto& c : obj->components()) comps.emplace_back(c.get());
                    for (auto& h : comps)
                        if (h) h->OnTap();
                }
                if (spacing > 0) {
                    co_await wk::WaitSeconds(spacing);
                    used += spacing;
                }
            }
            co_await wk::WaitSeconds(interval > used ? interval - used : 0.02);
        }
    }
};

}  // namespace app

using app::DemoTapper;
WK_COMPONENT(DemoTapper)
