#pragma once
// Shows the game manager's current stage and level ("2-17") on the text label of its own object,
// each time it is shown.
//   {"type": "CurrLevel"}   beside a "Text"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

class CurrLevel : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<CurrLevel>&) {}
    void Awake() override { label_ = gameObject().GetComponent<wk::Text>(); }
    void OnEnable() override;

  private:
    wk::Handle<wk::Text> label_;
};
