// Demo scenes: a tiny component: logs from a routine once a second of game time.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace app {

class DemoTicker : public wk::Component {
  public:
    std::string label = "demo";
    double interval = 0.5;
    static void Describe(wk::TypeBuilder<DemoTicker>& t) {
        t.Setting("label", &DemoTicker::label).Setting("interval", &DemoTicker::interval);
    }
    void Start() override {
        wk::Log::Write(label + ": started in scene " + gameObject().scene()->name);
        StartRoutine(Tick());
    }

  private:
    wk::Routine Tick() {
        // The wait comes before the log, so tick 1 appears one interval after Start rather than
        // together with the "started" line. The loop has no exit of its own.
        for (int n = 1;; ++n) {
            co_await wk::WaitSeconds(interval);
            // std::to_string writes six decimals; keeping four characters turns 1.500000 into
            // "1.50" and 12.500000 into "12.5".
            wk::Log::Write(label + ": tick " + std::to_string(n) + " at " +
                           std::to_string(engine().time().time).substr(0, 4) + " s");
        }
    }
};

}  // namespace app

using app::DemoTicker;
WK_COMPONENT(DemoTicker)
