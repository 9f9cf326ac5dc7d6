#pragma once
// The ad network's panels, real interface objects on a canvas above every other one: the top
// banner strip, the full-screen house advertisement, the rewarded video with its countdown and
// the mediation debugger. They are made on first need in the scene "AdPanels" (again after a
// single scene load took it away) and follow the network's state every frame. A full-screen
// panel takes every press while it shows; headless runs have the same objects, so a tap script
// closes an ad by pressing its button, e.g. "12:ui:AdPanels/AdCanvas/Interstitial/BT_Close".
#include <string>

#include "platform/core/handle.h"
#include "platform/core/object.h"

namespace wk {

class AdNetwork;
class Canvas;
class Engine;
class Text;

class AdPanels {
  public:
    static constexpr const char* kScene = "AdPanels";
    static constexpr int kSortOrder = 10000;

    AdPanels(Engine& engine, AdNetwork& network);
    void Sync();

  private:
    void Build();
    GameObject* Child(const std::string& path) const;
    void Listen(const std::string& button, void (AdPanels::*fn)());
    void Close();
    void Click();
    std::string DebuggerText() const;

    Engine& engine_;
    AdNetwork& network_;
    Handle<GameObject> root_;
};

}  // namespace wk
