#pragma once
// The settings screen's language label: shows the current language's code ("EN", "ZH_CN", …)
// on the text label of its own object, every frame.
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

class LocalisationButton : public wk::Component {
  public:
    wk::Handle<wk::Text> label;  // found at creation

    void Awake() override;
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

    void Refresh();
};
