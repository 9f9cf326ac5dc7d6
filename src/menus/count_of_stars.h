#pragma once
// Shows the star total of all stages on the text label of its own object, each time it is shown.
//   {"type": "CountOfStars"}   beside a "Text"
#include "platform/core/handle.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

class CountOfStars : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<CountOfStars>&) {}
    void Awake() override { label_ = gameObject().GetComponent<wk::Text>(); }
    void OnEnable() override;

  private:
    wk::Handle<wk::Text> label_;
};
