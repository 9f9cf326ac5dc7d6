/*
 * Set-up and tear-down calls append "id.Moment" entries to one shared journal, while the per-frame
 * calls only raise counters and so leave the journal short enough to compare whole. Describe
 * offers the fields and operations by name, which lets scene JSON fill them and bind events to
 * them.
 */
#pragma once
// A component that records every moment the engine calls on it, for the life-cycle tests.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/registry.h"

namespace probe {

// Being inline, the function shares one vector among the test files that include it; entries stay
// until a test clears them.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public wk::Component {
  public:
    std::string id;
    int count = 0;
    float speed = 0;
    wk::Handle<wk::GameObject> target;
    wk::Event onPing;

    static void Describe(wk::TypeBuilder<Probe>& t) {
        t.Setting("id", &Probe::id)
            .Setting("count", &Probe::count)
            .Setting("speed", &Probe::speed)
            .Setting("target", &Probe::target)
            .Setting("onPing", &Probe::onPing)
            .Op("Ping", &Probe::Ping)
            .Op("Add", &Probe::Add);
    }
    void Ping() { Log("Ping"); }
    void Add(int n) { count += n; }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixedUpdates; }

    int updates = 0, fixedUpdates = 0;

  private:
    void Log(const std::string& what) { Journal().push_back(id + "." + what); }
};

// Same moments, but set up before every other type.
class EarlyProbe : public Probe {
  public:
    // Lower numbers are set up first.
    static void Describe(wk::TypeBuilder<EarlyProbe>& t) {
        t.Setting("id", &EarlyProbe::id).Order(-100);
    }
};

}  // namespace probe
