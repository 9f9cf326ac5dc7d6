#pragma once
// Binds the text label on its own object to a text ID. Every frame it applies the language's
// font rule and then the text, so a language change shows within the frame.
//   {"type": "LocalisedText", "ID": "menu_play"}   // beside a "Text"
#include <string>

#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

class LocalisedText : public wk::Component {
  public:
    std::string ID;
    wk::Handle<wk::Text> label;  // found at creation

    static void Describe(wk::TypeBuilder<LocalisedText>& t);
    void Awake() override;
    // Also when shown, so a label activated late never draws its scene text for a frame.
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

    void Refresh();
};
