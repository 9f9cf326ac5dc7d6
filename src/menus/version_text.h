#pragma once
// The version label of the main menu: shows the game manager's version on the text label of its
// own object. Without a game manager the label keeps its scene text.
//
//   {"type": "VersionText"}   beside a "Text"
#include "platform/core/registry.h"

class VersionText : public wk::Component {
  public:
    void Start() override;
};
