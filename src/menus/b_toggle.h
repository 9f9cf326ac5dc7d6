#pragma once
// A page indicator dot of a pager: the lit dot `toggle` is shown exactly while isOn.
//
//   {"type": "BToggle", "toggle": "./Lit"}
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

class BToggle : public wk::Component {
  public:
    wk::Handle<wk::GameObject> toggle;

    static void Describe(wk::TypeBuilder<BToggle>& t) { t.Setting("toggle", &BToggle::toggle); }

    // Reading re-applies the stored value to the dot before answering.
    bool isOn();
    void isOn(bool value);

  private:
    void Apply();
    bool isOn_ = false;
};
